// The site file: a YAML document (JSON is YAML too) that says which adapters a machine has
// and how they and their ports are set; `linvane site export` writes one, `site plan` and
// `site apply` read one. The format is described in docs/site-file.md; the grammar:
//
//   adapters:                       a sequence (may be empty) of adapter mappings
//     - model: MODEL                required; a model `linvane models` lists (any case)
//       key: ZelkorLinvane\NNNN     the adapter's device key; optional
//       description: TEXT           the "Description" of Device Properties
//       address: A.B.C.D            required unless `key` is given
//       tcp-port: 1..65535
//       keep-alive: true|false
//       ports:                      a sequence of port mappings, each port at most once
//         - port: 1..the model's ports   required
//           name: COMn              1..256; above 256 only with allow-above-com256: true
//           allow-above-com256: true|false
//           baud: 1..4294967295
//           data-bits: 5..8
//           parity: none|odd|even|mark|space
//           stop-bits: 1|1.5|2
//           flow: none|xonxoff|hardware
//           forced-baud: 0..4294967295   0: none
//           write-immediately: true|false
//           open-when-network-down: true|false
//
// Every key is optional unless marked; a key left out keeps what the machine has. The file
// is UTF-8; its text (`key`, `description`) is held here as the registry holds text, in
// Windows-1252, and a text with a character that code page lacks is refused. The file
// is parsed whole before anything is planned: any error stops with `file:line:column:` and
// what was expected there.
#pragma once

#include "inventory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace linvane {

// A place in the site file, 1-based.
struct SitePos {
    int line = 0, column = 0;
};

// A value given in the file, with where it was written.
template <class T> struct SiteValue {
    T value{};
    SitePos pos;
};

struct SitePort {
    SitePos pos;
    uint32_t port = 0;
    std::optional<SiteValue<uint32_t>> com; // "name": the COM number
    bool aboveCom256 = false;               // "allow-above-com256"
    std::optional<SiteValue<uint32_t>> baud, dataBits, forcedBaud;
    // Choices of the line-setting lists (linesettings.h).
    std::optional<SiteValue<uint32_t>> parity, stopBits, flow;
    std::optional<SiteValue<bool>> writeImmediately, openWhenNetworkDown;
};

struct SiteAdapter {
    SitePos pos;
    ModelEntry model;
    std::optional<SiteValue<std::string>> key, description;
    std::optional<SiteValue<uint32_t>> address, tcpPort;
    std::optional<SiteValue<bool>> keepAlive;
    std::vector<SitePort> ports; // in file order
};

struct SiteFile {
    std::string name; // as messages name the file
    std::vector<SiteAdapter> adapters;

    // "file:line:column"
    std::string Where(SitePos pos) const;
};

// Parses a site file's text; false with `error` ("file:line:column: reason") on the first
// fault.
bool ParseSiteFile(const std::string& text, const std::string& name, SiteFile& site,
                   std::string& error);

// The site file's text of `site`, every given value written (positions are ignored).
std::string WriteSiteFile(const SiteFile& site);

} // namespace linvane
