// The mending of `linvane doctor --fix`: the three safe changes, each applied only where
// its key is still there.
#include "doctor.h"

#include "comm.h"
#include "reglayout.h"

#include "linvhost/registry.h"

#include <algorithm>
#include <cstring>

namespace linvane {

namespace {

// Opens (or, with create, creates) a key for a fix; the handle closes with the object.
class OpenKey {
  public:
    OpenKey(const char* path, bool create) {
        if ((create ? RegCreateKey : RegOpenKey)(HKEY_LOCAL_MACHINE, path, &h_) != ERROR_SUCCESS)
            h_ = 0;
    }
    ~OpenKey() { RegCloseKey(h_); }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return h_; }

  private:
    HKEY h_ = 0;
};

// Writes a string value as the system writes its strings ("length + 2").
bool SetLayoutString(HKEY h, const char* name, const std::string& text) {
    char buf[kMaxPath] = {};
    std::memcpy(buf, text.data(), std::min<size_t>(text.size(), kMaxPath - 1));
    return RegSetLayoutString(h, name, buf) == ERROR_SUCCESS;
}

} // namespace

size_t MendRegistry(DoctorReport& report) {
    size_t mended = 0;
    for (DoctorFinding& f : report.findings) {
        switch (f.fix) {
        case DoctorFix::none:
            continue;
        case DoctorFix::removeMapValue: {
            OpenKey map(kRegSerialComm, false);
            f.fixed = map.get() && RegDeleteValue(map.get(), f.fixValue.c_str()) == ERROR_SUCCESS;
            f.change = "removed " + Quoted(f.fixValue) + " from " + kRegSerialComm;
            break;
        }
        case DoctorFix::addMapValue: {
            OpenKey map(kRegSerialComm, true);
            f.fixed = map.get() && SetLayoutString(map.get(), f.fixValue.c_str(), f.fixValue);
            f.change =
                "added " + Quoted(f.fixValue) + "=" + Quoted(f.fixValue) + " to " + kRegSerialComm;
            break;
        }
        case DoctorFix::rewriteSerialComm: {
            OpenKey param(f.fixKey.c_str(), false);
            f.fixed = param.get() && SetLayoutString(param.get(), kValSerialComm, f.fixValue);
            f.change =
                "set " + f.fixKey + " " + Quoted(kValSerialComm) + " to " + Quoted(f.fixValue);
            break;
        }
        }
        if (f.fixed) {
            ++mended;
        } else {
            f.change.clear();
        }
    }
    return mended;
}

} // namespace linvane
