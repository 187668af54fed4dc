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

namespace {

// Puts `numbers` in ascending order, each once. Held COM numbers are mostly a dense range
// from COM1 up, thousands of them on a large site: marked in a bitmap of the range and
// read back in order, that is a pass over them instead of a sort. Numbers spread far
// apart (a bitmap over eight bytes a number) are sorted.
void SortUnique(std::vector<uint32_t>& numbers) {
    if (numbers.empty())
        return;
    const uint32_t highest = *std::max_element(numbers.begin(), numbers.end());
    if (uint64_t(highest) + 1 > uint64_t(numbers.size()) * 64) {
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        return;
    }
    std::vector<uint64_t> marked(highest / 64 + 1);
    for (uint32_t n : numbers)
        marked[n / 64] |= uint64_t(1) << (n % 64);
    numbers.clear();
    for (size_t word = 0; word < marked.size(); ++word)
        for (uint64_t bits = marked[word]; bits != 0; bits &= bits - 1)
            numbers.push_back(uint32_t(word * 64 + size_t(__builtin_ctzll(bits))));
}

} // namespace

std::vector<uint32_t> CollectHeldComNumbers() {
    std::vector<uint32_t> held;
    RegEnumerateDevices(kClassPorts, CollectHolder, reinterpret_cast<LPARAM>(&held));
    SortUnique(held);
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
