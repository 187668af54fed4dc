// The device installer: device records, the driver database, and installing and removing
// devices in the registry's device tree.
#include "linvhost/devinst.h"

#include "linvhost/devices.h"
#include "linvhost/registry.h"
#include "linvhost/regstore.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

namespace linvhost::devinst {
extern const char kDriverDatabaseText[]; // the installation information, built in
} // namespace linvhost::devinst

namespace {

namespace reg = linvhost::reg;
using linvhost::devinst::DriverEntry;

constexpr char kDriverRoot[] = "System\\CurrentControlSet\\Services\\Class";

void CopyBounded(char* dst, size_t room, std::string_view src) {
    size_t n = std::min(room - 1, src.size());
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

void FreeDriverList(_DRIVER_NODE*& list) {
    while (list) {
        _DRIVER_NODE* next = list->lpNextDN;
        delete list;
        list = next;
    }
}

// Expands "{aa-bb}" in an identifier into every two-figure number of the range.
bool ExpandRange(const std::string& id, std::vector<std::string>& out) {
    size_t open = id.find('{');
    if (open == std::string::npos) {
        out.push_back(id);
        return true;
    }
    unsigned first = 0, last = 0;
    int used = 0;
    if (std::sscanf(id.c_str() + open, "{%2u-%2u}%n", &first, &last, &used) != 2 || used != 7 ||
        first > last)
        return false;
    for (unsigned n = first; n <= last; ++n) {
        char figures[3];
        std::snprintf(figures, sizeof figures, "%02u", n);
        out.push_back(id.substr(0, open) + figures + id.substr(open + used));
    }
    return true;
}

// Driver keys are numbered with four figures and leading zeros ("0000" to "9999"), then
// with as many figures as the number needs ("10000" upward), so that a site with more
// devices of a class than four figures can number still gets a driver key for each. Only
// names spelled exactly that way take a number ("0012" does; "12" and "00012" do not).
std::string DriverNumberName(size_t number) {
    char name[24];
    std::snprintf(name, sizeof name, "%04zu", number);
    return name;
}

// The first number not taken under a class key, from a look at every subkey.
size_t ScanFirstFreeNumber(const reg::Key& classKey) {
    // Of n keys at most n numbers are taken, so one of 0..n is free.
    std::vector<bool> taken(classKey.subkeys.size() + 1, false);
    for (const auto& sub : classKey.subkeys) {
        const std::string& name = sub->name;
        if (name.size() < 4 || name.size() > 9 || (name.size() > 4 && name[0] == '0'))
            continue;
        size_t number = 0;
        bool figures = true;
        for (char c : name) {
            figures = figures && c >= '0' && c <= '9';
            number = number * 10 + static_cast<size_t>(c - '0');
        }
        if (figures && number < taken.size())
            taken[number] = true;
    }
    size_t n = 0;
    while (taken[n])
        ++n;
    return n;
}

// The name of the first driver key number not yet taken under a class key. A site's class
// key holds thousands of driver keys and an adapter's ports are installed one after the
// other, so the installer remembers, for the class key it looked at last, a number below
// which every number is taken. That stays true while no key is removed (created keys only
// take more numbers), as the store's removal count tells; the next search then starts
// there and asks for each number's key by name.
std::string FirstFreeDriverNumber(const reg::Key* classKey) {
    static struct {
        const reg::Key* classKey = nullptr;
        uint64_t removals = 0;
        size_t allTakenBelow = 0;
    } known;
    if (!classKey)
        return DriverNumberName(0);
    size_t n = 0;
    if (classKey == known.classKey && reg::RemovalCount() == known.removals) {
        n = known.allTakenBelow;
        while (reg::FindChild(*classKey, DriverNumberName(n)))
            ++n;
    } else {
        n = ScanFirstFreeNumber(*classKey);
    }
    known = {classKey, reg::RemovalCount(), n};
    return DriverNumberName(n);
}

} // namespace

namespace linvhost::devinst {

// Parses installation information; bad lines are reported with their number and skipped.
std::vector<DriverEntry> ParseDriverDatabase(std::string_view text,
                                             std::vector<std::string>& errors) {
    std::vector<DriverEntry> entries;
    std::string className;
    size_t lineNo = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == ';')
            continue;
        line = line.substr(start);
        auto bad = [&](const char* why) {
            errors.push_back("line " + std::to_string(lineNo) + ": " + why);
        };
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3 || line.size() - 2 >= 32) {
                bad("a class heading is \"[Class]\"");
                continue;
            }
            className = line.substr(1, line.size() - 2);
            continue;
        }
        size_t eq = line.find('=');
        size_t q1 = line.find('"', eq == std::string::npos ? 0 : eq);
        size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
        if (className.empty() || eq == std::string::npos || q2 == std::string::npos ||
            line.find_first_not_of(" \t", q2 + 1) != std::string::npos) {
            bad("expected ID = \"description\" under a [Class] heading");
            continue;
        }
        std::string id = line.substr(0, line.find_last_not_of(" \t", eq - 1) + 1);
        std::vector<std::string> ids;
        if (id.empty() || id.size() > 255 || !ExpandRange(id, ids)) {
            bad("bad hardware identifier");
            continue;
        }
        for (auto& one : ids)
            entries.push_back({className, std::move(one), line.substr(q1 + 1, q2 - q1 - 1)});
    }
    return entries;
}

const std::vector<DriverEntry>& DriverDatabase() {
    static const std::vector<DriverEntry> database = [] {
        std::vector<std::string> errors;
        auto entries = ParseDriverDatabase(kDriverDatabaseText, errors);
        for (const auto& e : errors)
            std::cerr << "linvane.inf: " << e << "\n";
        return entries;
    }();
    return database;
}

std::vector<std::string> ChildDevices(const std::string& devicePath) {
    std::vector<std::string> children;
    constexpr std::string_view kEnum = "Enum\\";
    if (devicePath.compare(0, kEnum.size(), kEnum) != 0)
        return children;
    std::string postfix = devicePath.substr(kEnum.size());
    for (char& c : postfix)
        if (c == '\\')
            c = '&';
    const reg::Key* mf = reg::Find("Enum\\MF");
    if (!mf)
        return children;
    for (const auto& child : mf->subkeys)
        if (const reg::Key* instance = reg::FindChild(*child, postfix))
            children.push_back(reg::PathOf(*instance));
    return children;
}

bool RemoveDevice(const std::string& devicePath) {
    reg::Key* key = reg::Find(devicePath);
    if (!key || devicePath.empty())
        return false;
    for (const std::string& child : ChildDevices(devicePath))
        RemoveDevice(child);
    key = reg::Find(devicePath);
    if (auto driver = reg::ReadString(*key, "Driver"); driver && !driver->empty())
        reg::DeleteTree(std::string(kDriverRoot) + "\\" + *driver);
    reg::Key* parent = key->parent;
    reg::DeleteTree(devicePath);
    // A device-level key left without instances goes too (Enum\MF\CHILD0003, say).
    if (parent && parent->subkeys.empty() && parent->values.empty() && parent->parent &&
        parent->parent->parent && parent->parent->parent->parent == &reg::Root())
        reg::DeleteTree(reg::PathOf(*parent));
    return true;
}

} // namespace linvhost::devinst

extern "C" {

uint16_t OpenDeviceKey(_DEVICE_INFO* lpdi, HKEY* lphk, uint32_t keyType) {
    if (!lpdi || !lphk || keyType != DIREG_DEV)
        return ERR_DI_INVALID_DEVICE_ID;
    return RegOpenKey(HKEY_LOCAL_MACHINE, lpdi->szRegSubkey, lphk) == ERROR_SUCCESS
               ? 0
               : ERR_DI_INVALID_DEVICE_ID;
}

uint16_t CreateDeviceRecord(_DEVICE_INFO** lplpdi, const char* /*description*/,
                            uint32_t /*devnode*/, HKEY root, const char* path,
                            const char* className, HWND hwndParent) {
    if (!lplpdi)
        return ERR_DI_INVALID_DEVICE_ID;
    *lplpdi = nullptr;
    if (root != HKEY_LOCAL_MACHINE || !path || !className)
        return ERR_DI_INVALID_DEVICE_ID;
    auto* lpdi = new _DEVICE_INFO{};
    CopyBounded(lpdi->szRegSubkey, sizeof lpdi->szRegSubkey, path);
    CopyBounded(lpdi->szClassName, sizeof lpdi->szClassName, className);
    lpdi->hwndParent = hwndParent;
    *lplpdi = lpdi;
    return 0;
}

uint16_t BuildCompatibleDrivers(_DEVICE_INFO* lpdi) {
    if (!lpdi)
        return ERR_DI_INVALID_DEVICE_ID;
    lpdi->lpSelectedDriver = nullptr;
    FreeDriverList(lpdi->lpCompatDrvList);
    const reg::Key* key = reg::Find(lpdi->szRegSubkey);
    if (!key)
        return ERR_DI_INVALID_DEVICE_ID;
    auto hardwareId = reg::ReadString(*key, "HardwareID");
    if (!hardwareId)
        return ERR_DI_NO_DRIVER;
    _DRIVER_NODE** tail = &lpdi->lpCompatDrvList;
    for (const DriverEntry& entry : linvhost::devinst::DriverDatabase()) {
        if (!reg::NamesEqual(entry.hardwareId, *hardwareId))
            continue;
        auto* node = new _DRIVER_NODE{};
        CopyBounded(node->szClassName, sizeof node->szClassName, entry.className);
        CopyBounded(node->szHardwareID, sizeof node->szHardwareID, entry.hardwareId);
        CopyBounded(node->szDescription, sizeof node->szDescription, entry.description);
        *tail = node;
        tail = &node->lpNextDN;
    }
    return lpdi->lpCompatDrvList ? 0 : ERR_DI_NO_DRIVER;
}

uint16_t DefaultInstallDevice(_DEVICE_INFO* lpdi) {
    if (!lpdi)
        return ERR_DI_INVALID_DEVICE_ID;
    // Without a choice of the caller, the installer takes the best (first) fitting driver.
    const _DRIVER_NODE* driver =
        lpdi->lpSelectedDriver ? lpdi->lpSelectedDriver : lpdi->lpCompatDrvList;
    if (!driver)
        return ERR_DI_NO_DRIVER;
    reg::Key* device = reg::Find(lpdi->szRegSubkey);
    if (!device)
        return ERR_DI_INVALID_DEVICE_ID;

    const std::string classRoot = std::string(kDriverRoot) + "\\" + driver->szClassName;
    // A device installed before keeps its driver key.
    std::string driverName;
    if (auto old = reg::ReadString(*device, "Driver");
        old && reg::NamesEqual(old->substr(0, old->find('\\')), driver->szClassName) &&
        reg::Find(std::string(kDriverRoot) + "\\" + *old))
        driverName = *old;
    if (driverName.empty())
        driverName =
            std::string(driver->szClassName) + "\\" + FirstFreeDriverNumber(reg::Find(classRoot));

    reg::Key* driverKey = reg::Create(std::string(kDriverRoot) + "\\" + driverName);
    if (!driverKey)
        return ERR_DI_NO_DRIVER;
    reg::WriteString(*driverKey, "DriverDesc", driver->szDescription);
    reg::WriteString(*driverKey, "MatchingDeviceId", driver->szHardwareID);
    device = reg::Find(lpdi->szRegSubkey);
    reg::WriteString(*device, "Class", driver->szClassName);
    reg::WriteString(*device, "Driver", driverName);
    if (!reg::FindValue(*device, "DeviceDesc"))
        reg::WriteString(*device, "DeviceDesc", driver->szDescription);
    return 0;
}

uint16_t DestroyDeviceRecord(_DEVICE_INFO* lpdi) {
    if (!lpdi)
        return ERR_DI_INVALID_DEVICE_ID;
    FreeDriverList(lpdi->lpCompatDrvList);
    delete lpdi;
    return 0;
}

} // extern "C"
