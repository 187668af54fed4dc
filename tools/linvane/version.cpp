// linvane --version: the tool's version and the file versions of the system libraries it
// loads, read from their version resources.
#include "version.h"

#include "linvhost/resourceset.h"

#include <iostream>
#include <sstream>

namespace linvane {

std::string DottedVersion(const uint16_t (&v)[4]) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
           std::to_string(v[3]);
}

std::string VersionReport(Context& ctx, int& status) {
    std::ostringstream out;
    out << "linvane " << LINV_VERSION;
    for (const char* file : {kProviderLibrary, kInstallerLibrary}) {
        HINSTANCE lib = ctx.Library(file); // says on standard error why it failed
        if (!lib) {
            status = kExitSystemError;
            continue;
        }
        const auto& v = linvhost::res::Resources(lib)->version;
        out << "\n"
            << file << " " << DottedVersion(v.fileVersion) << " " << v.moduleName << " \""
            << v.description << "\"";
    }
    return out.str();
}

} // namespace linvane
