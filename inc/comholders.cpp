// Which COM numbers are held, and by whom.
#include "comholders.h"

#include "comm.h"
#include "reglayout.h"

#include <algorithm>
#include <strings.h>

namespace {

int16_t CollectHolder(HKEY hkeyDevice, const char* /*szRegDevicePath*/, HKEY /*hkeyDriver*/,
                      const char* /*szRegDriverPath*/, LPARAM lParam) {
    auto* held = reinterpret_cast<std::vector<uint32_t>*>(lParam);
    if (uint32_t comnum = DeviceHeldComNumber(hkeyDevice); comnum != kNoComnum)
        held->push_back(comnum);
    return 1;
}

struct HolderSearch {
    const char* selfPath;
    uint32_t comnum;
    bool found;
};

int16_t FindOtherHolder(HKEY hkeyDevice, const char* szRegDevicePath, HKEY /*hkeyDriver*/,
                        const char* /*szRegDriverPath*/, LPARAM lParam) {
    auto* search = reinterpret_cast<HolderSearch*>(lParam);
    if (strcasecmp(szRegDevicePath, search->selfPath) == 0)
        return 1;
    if (DeviceHeldComNumber(hkeyDevice) != search->comnum)
        return 1;
    search->found = true;
    return 0;
}

} // namespace

uint32_t HeldComNumber(const char* portName) {
    const uint32_t comnum = ParsePortName(portName);
    return comnum == 0 ? kNoComnum : comnum;
}

uint32_t DeviceHeldComNumber(HKEY hkeyDevice) {
    char name[kMaxPath];
    if (!QueryStringValue(hkeyDevice, kValPortName, name, sizeof name))
        return kNoComnum;
    return HeldComNumber(name);
}

std::vector<uint32_t> CollectHeldComNumbers() {
    std::vector<uint32_t> held;
    RegEnumerateDevices(kClassPorts, CollectHolder, reinterpret_cast<LPARAM>(&held));
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    return held;
}

bool IsComNumberHeld(const std::vector<uint32_t>& held, uint32_t comnum) {
    return std::binary_search(held.begin(), held.end(), comnum);
}

uint32_t NextFreeComNumber(const std::vector<uint32_t>& held, uint32_t from, uint32_t lastChecked) {
    // One search for `from`, then along the held numbers while they run on one by one: a
    // crowded registry holds thousands of numbers in a row, and searching again for each
    // would cost more than the rest of the installation's own work.
    uint32_t comnum = from;
    auto it = std::lower_bound(held.begin(), held.end(), comnum);
    while (comnum <= lastChecked && comnum != kNoComnum && it != held.end() && *it == comnum) {
        ++comnum;
        ++it;
    }
    return comnum;
}

void MarkComNumbersInUse(const std::vector<uint32_t>& held, uint8_t* inUse, uint32_t maxComnum) {
    for (uint32_t comnum : held) {
        if (comnum > maxComnum)
            break; // ascending: the rest are above the limit too
        inUse[comnum] = 1;
    }
}

int16_t ComNumberHeldByOtherPort(const char* selfPath, uint32_t comnum) {
    if (comnum == kNoComnum || selfPath == nullptr)
        return 0;
    HolderSearch search{selfPath, comnum, false};
    RegEnumerateDevices(kClassPorts, FindOtherHolder, reinterpret_cast<LPARAM>(&search));
    return search.found ? 1 : 0;
}
