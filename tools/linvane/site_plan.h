// The plan of a site file: the typed changes that make the installation match the file,
// in the order `linvane site apply` carries them out. `site plan` prints it (text, or
// JSON with --json).
//
// How a file's adapter is found: by its `key` when that adapter is installed (its model
// must be the file's), else by `address` and `tcp-port` (771 when not given) among the
// adapters not yet found; else it is installed. With `prune`, every adapter the file does
// not find is removed.
//
// COM names: after the plan every COM number is held by one port at most. A name the file
// gives that another device would still hold (a port the file does not rename away, or
// another adapter's port, or a built-in port) is refused with the holder named; so is one
// name given to two ports. Ports of adapters that are removed hold nothing.
#pragma once

#include "site_file.h"
#include "site_state.h"
#include "survey.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace linvane {

enum class ChangeKind {
    InstallAdapter,
    RemoveAdapter,
    // The adapter's own properties (Device Properties).
    Description,
    Address,
    TcpPort,
    KeepAlive,
    // A port's advanced settings (Advanced Settings).
    ComName,
    ForcedBaud,
    WriteImmediately,
    OpenWhenNetworkDown,
    // A port's line settings (its default comm configuration).
    Baud,
    DataBits,
    Parity,
    StopBits,
    Flow,
};

// The site file's key of a change (an adapter's or a port's), or "install"/"remove".
const char* ChangeName(ChangeKind kind);
bool IsAdapterProperty(ChangeKind kind);
bool IsAdvancedSetting(ChangeKind kind);
bool IsLineSetting(ChangeKind kind);
// Whether the change is made on the adapter's property sheet.
inline bool IsSheetChange(ChangeKind kind) {
    return IsAdapterProperty(kind) || IsAdvancedSetting(kind);
}

struct SiteChange {
    ChangeKind kind;
    size_t adapter = 0;   // index in the file's adapters; for RemoveAdapter none
    std::string path;     // the adapter's device key ("" for one to install)
    std::string label;    // how output names the adapter
    uint32_t port = 0;    // port number for a port's change, else 0
    std::string from, to; // old and new value as the file writes them, text in Windows-1252
    uint32_t number = 0;  // the new value of a number, a choice or a switch
    std::string text;     // the new value of a text
};

struct SitePlan {
    std::vector<SiteChange> changes;
    // The file's adapters found installed: their device keys ("" for one to install).
    std::vector<std::string> found;
};

// Plans `site` against `survey`; false with `error` ("file:line:column: reason", UTF-8)
// when the file cannot be applied.
bool MakeSitePlan(const SiteFile& site, const Survey& survey, const DcbOfPort& dcbOf, bool prune,
                  SitePlan& plan, std::string& error);

// One line per change: "ZelkorLinvane\0000 port 2: name COM6 -> COM9".
void PrintPlan(const SitePlan& plan, std::ostream& out);
nlohmann::ordered_json PlanJson(const SitePlan& plan);

} // namespace linvane
