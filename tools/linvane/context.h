// What every linvane command shares: the registry file it works on, the system libraries
// it loads, and its exit status.
#pragma once

#include "linvhost/regfile.h"
#include "linvhost/types.h"

#include <functional>
#include <memory>
#include <string>

namespace linvane {

enum ExitStatus : int {
    kExitOk = 0,
    kExitSystemError = 1, // the system or the registry file refused
    kExitUsage = 2,       // the command line was wrong
};

class Context {
  public:
    ~Context();

    // --registry, else LINVANE_REGISTRY, else the default file under the user's state folder.
    std::string registryOption;

    // Set by the chosen subcommand; run once the registry is open.
    std::function<int()> run;
    // False for commands that never touch the registry.
    bool needsRegistry = true;

    // Resolves the registry path, locks and loads it (creating it from the embedded
    // default on first use). Prints the reason and returns false on failure.
    bool OpenRegistry();
    // Saves the registry if the command changed it; prints the reason on failure.
    bool SaveRegistry();
    const std::string& RegistryPath() const { return registryPath_; }

    // Loads liblinvprop.so from the folder of this program; prints the reason and
    // returns null on failure.
    HINSTANCE Provider();
    // Address of an exported entry point of the provider, or null (with a message).
    void* ProviderEntry(const char* exportName);

  private:
    std::string registryPath_;
    std::unique_ptr<linvhost::regdisk::RegistrySession> session_;
    HINSTANCE provider_ = nullptr;
};

// Folder of the running program (where the libraries and the help file lie).
std::string ProgramFolder();
// The registry the tool creates on first use: a machine with two built-in serial ports.
extern const char kDefaultRegistry[];

} // namespace linvane
