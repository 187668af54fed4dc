// What every linvane command shares: the registry file it works on, the system libraries
// it loads, and its exit status.
#pragma once

#include "linvhost/regfile.h"
#include "linvhost/types.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace linvane {

enum ExitStatus : int {
    kExitOk = 0,
    kExitSystemError = 1, // the system or the registry file refused
    kExitUsage = 2,       // the command line was wrong
};

// The system libraries the tool loads: the property-page and comm-configuration provider,
// and the class installer.
inline constexpr const char kProviderLibrary[] = "liblinvprop.so";
inline constexpr const char kInstallerLibrary[] = "liblinvinst.so";

class Context {
  public:
    ~Context();

    // --registry, else LINVANE_REGISTRY, else the default file under the user's state folder.
    std::string registryOption;

    // Set by the chosen subcommand; run once the registry is open.
    std::function<int()> run;
    // Set by a read-only command that can answer from the registry file's text as it
    // stands, before anything is loaded: nullopt when it cannot, and the registry is then
    // loaded and `run` called as for any command.
    std::function<std::optional<int>(std::string_view text)> runOnText;
    // False for commands that never touch the registry.
    bool needsRegistry = true;
    // True for commands that only read the registry: they load it without the lock, never
    // wait, and create and save nothing.
    bool readOnly = false;
    // True for commands that wait for a person (or a UI script) between load and save: they
    // hold no lock meanwhile, and each save takes it and first checks that no other command
    // changed the file since (when one did, nothing is saved).
    bool editSession = false;
    // True for commands that save at each applied sheet (SaveNow) and leave unsaved what is
    // not applied when they end.
    bool savesWhenApplied = false;
    // True for the command that creates the registry file: refused when it exists.
    bool createsRegistry = false;
    // How long a changing command waits for another to let the registry go (--wait);
    // negative: as long as it takes.
    double waitSeconds = -1;
    // The command line, written into the lock file for the commands that wait.
    std::string commandLine;

    // Resolves the registry path and loads it: a missing file at the default place is the
    // embedded default (written there by changing commands); a missing file at a path the
    // user gave is refused. Prints the reason and returns false on failure.
    bool OpenRegistry();
    // Calls runOnText with the registry file's bytes, read as a read-only load reads them;
    // nullopt when there is no such call, no file to read, or the call declines.
    std::optional<int> RunOnText();
    // Saves the registry if the command changed it; prints the reason on failure.
    bool SaveRegistry();
    // A save in the middle of a dialog session (a sheet applied). False with the reason in
    // `error` when nothing was saved.
    bool SaveNow(std::string& error);
    // True once a save of this command wrote the file.
    bool SavedSomething() const { return savedSomething_; }
    const std::string& RegistryPath() const { return registryPath_; }

    // Loads a system library ("liblinvprop.so", "liblinvinst.so") from LibraryPath once;
    // prints the reason and returns null on failure.
    HINSTANCE Library(const std::string& file);
    // Address of an exported entry point of a library, or null (with a message).
    void* Entry(const std::string& file, const char* exportName);
    void* ProviderEntry(const char* exportName) { return Entry(kProviderLibrary, exportName); }
    void* InstallerEntry(const char* exportName) { return Entry(kInstallerLibrary, exportName); }

  private:
    // Sets registryPath_; true when the user named it (--registry, LINVANE_REGISTRY).
    bool ResolveRegistryPath();
    std::string registryPath_;
    bool savedSomething_ = false;
    std::unique_ptr<linvhost::regdisk::RegistrySession> session_;
    std::map<std::string, HINSTANCE> libraries_;
};

// Folder of the running program.
std::string ProgramFolder();
// Path of system library `file` ("liblinvprop.so"): beside the program in the build
// folder, else in the library folder of an installed tree (../lib/linvane from the program).
std::string LibraryPath(const std::string& file);
// The registry the tool creates on first use: a machine with two built-in serial ports.
extern const char kDefaultRegistry[];

} // namespace linvane
