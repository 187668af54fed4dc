// Registry helpers shared by both libraries: the adapter model table and model
// identification, registry paths and port naming, and the walk over installed devices.
//
// Every string this module produces goes into a caller's buffer of kMaxPath (256) bytes,
// 255 characters and the terminator. Registry key names may be up to 255 characters each,
// so a path built from several of them can be longer than a buffer; such paths are never
// cut short (a cut path would name a different key). Each routine documents what it does
// instead.
#include "comm.h"
#include "linvhost/resources.h"
#include "reglayout.h"

#include <cstring>
#include <string>

const _AdapterTableRow kZelkorAdapterTable[kZelkorAdapterCount] = {
    {ZelkorSoloKAdapter, kClassAdapter, nullptr, 1, 921600, "Zelkor Solo K", "ZelkorSoloK"},
    {ZelkorSoloMLVAdapter, kClassAdapter, nullptr, 1, 921600, "Zelkor Solo M Linvane",
     "ZelkorSoloMLV"},
    {ZelkorSoloMAdapter, kClassAdapter, nullptr, 1, 921600, "Zelkor Solo M", "ZelkorSoloM"},
    {ZelkorSoloLVAdapter, kClassAdapter, nullptr, 1, 921600, "Zelkor Solo Linvane", "ZelkorSoloLV"},
    {ZelkorSoloQAdapter, kClassAdapter, nullptr, 1, 921600, "Zelkor Solo Q", "ZelkorSoloQ"},
    {ZelkorSoloWAdapter, kClassAdapter, nullptr, 1, 921600, "Zelkor Solo W", "ZelkorSoloW"},
    {ZelkorBendAdapter, kClassAdapter, nullptr, 1, 921600, "Zelkor Bend", "ZelkorBend"},
    {ZelkorHubZ16ShelfAdapter, kClassAdapter, nullptr, 16, 921600, "Zelkor Hub Z 16 Shelf",
     "ZelkorHubZ16Shelf"},
    {ZelkorHubZ16Adapter, kClassAdapter, nullptr, 16, 921600, "Zelkor Hub Z 16", "ZelkorHubZ16"},
    {ZelkorHubZ8Adapter, kClassAdapter, nullptr, 8, 921600, "Zelkor Hub Z 8", "ZelkorHubZ8"},
    {ZelkorHubZ4Adapter, kClassAdapter, nullptr, 4, 921600, "Zelkor Hub Z 4", "ZelkorHubZ4"},
    {ZelkorHubZ2Adapter, kClassAdapter, nullptr, 2, 921600, "Zelkor Hub Z 2", "ZelkorHubZ2"},
    {ZelkorHubDuoShelfAdapter, kClassAdapter, nullptr, 16, 921600, "Zelkor Hub Duo Shelf",
     "ZelkorHubDuoShelf"},
    {ZelkorHubDuoAdapter, kClassAdapter, nullptr, 16, 921600, "Zelkor Hub Duo", "ZelkorHubDuo"},
    {ZelkorHubAdapter, kClassAdapter, nullptr, 16, 921600, "Zelkor Hub", "ZelkorHub"},
    {ZelkorWave162Adapter, kClassAdapter, nullptr, 16, 921600, "Zelkor Wave 162", "ZelkorWave162"},
    {ZelkorWave160Adapter, kClassAdapter, nullptr, 16, 921600, "Zelkor Wave 160", "ZelkorWave160"},
    {ZelkorWave80Adapter, kClassAdapter, nullptr, 8, 921600, "Zelkor Wave 80", "ZelkorWave80"},
    {ZelkorWave32Adapter, kClassAdapter, nullptr, 32, 921600, "Zelkor Wave 32", "ZelkorWave32"},
    {ZelkorWave16Adapter, kClassAdapter, nullptr, 16, 921600, "Zelkor Wave 16", "ZelkorWave16"},
    {ZelkorWave8Adapter, kClassAdapter, nullptr, 8, 921600, "Zelkor Wave 8", "ZelkorWave8"},
    {ZelkorWave2Adapter, kClassAdapter, nullptr, 2, 921600, "Zelkor Wave 2", "ZelkorWave2"},
};

namespace {

// Folds "a" to "z" to upper case and leaves every other character as it is.
char FoldUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// True when s begins with prefix, compared exactly.
bool BeginsWith(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// True when s holds the whole of word at its start, compared without regard to case.
bool BeginsWithWordNoCase(const char* s, const char* word) {
    size_t n = std::strlen(word);
    if (std::strncmp(s, word, n) == 0) // spelt alike, as it mostly is: no folding needed
        return true;
    return strnlen(s, n) == n && my_strncmpi(s, word, static_cast<uint32_t>(n)) == 0;
}

// Whole-string comparison without regard to case ("a" to "z" only).
bool EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (FoldUpper(*a) != FoldUpper(*b))
            return false;
    return *a == *b;
}

// Appends src to the string in dst (a kMaxPath buffer). Appends nothing and returns false
// when the result would not fit.
bool Append(char* dst, const char* src) {
    size_t have = std::strlen(dst);
    size_t add = std::strlen(src);
    if (have + add >= kMaxPath)
        return false;
    std::memcpy(dst + have, src, add + 1);
    return true;
}

// Reads figures "0" to "9" from s up to the first other character, modulo 2^32.
uint32_t ReadDecimal(const char* s) {
    uint32_t value = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        value = value * 10u + static_cast<uint32_t>(*s - '0');
    return value;
}

} // namespace

// A value that needs more than `room` bytes with its terminator counts as absent, as one
// larger than the room does: a string is never handed on cut or unterminated, and a
// refused read leaves the buffer as it was.
int16_t QueryStringValue(HKEY hkey, const char* name, char* buf, uint32_t room) {
    if (buf == nullptr || room == 0)
        return 0;
    // Read into a buffer of its own first (on the stack for the usual room of a path): a
    // value without a terminator that fills the room is refused after it was read.
    char local[kMaxPath];
    std::string large;
    char* tmp = local;
    if (room > sizeof local) {
        large.resize(room);
        tmp = large.data();
    }
    uint32_t size = room;
    if (RegQueryValueEx(hkey, name, nullptr, nullptr, tmp, &size) != ERROR_SUCCESS)
        return 0;
    // Text as the layout writes it ends in its terminator and one byte more: looked at
    // first, before searching the whole value.
    const bool terminated = (size >= 1 && tmp[size - 1] == '\0') ||
                            (size >= 2 && tmp[size - 2] == '\0') ||
                            std::memchr(tmp, '\0', size) != nullptr;
    if (!terminated) {
        if (size >= room)
            return 0;
        tmp[size++] = '\0';
    }
    std::memcpy(buf, tmp, size);
    return 1;
}

// Every string of the registry layout is written with its length plus 2 as its size: the
// text, its terminator and the byte after it in the writer's 256-byte buffer. The size is
// kept within those 256 bytes, so a 255-character text is written with its terminator only.
uint32_t RegSetLayoutString(HKEY hkey, const char* name, const char* text) {
    uint32_t size = static_cast<uint32_t>(strnlen(text, kMaxPath - 1)) + 2;
    if (size > kMaxPath)
        size = kMaxPath;
    return RegSetValueEx(hkey, name, 0, REG_SZ, text, size);
}

// Compares at most len characters, folding only "a" to "z" to upper case and comparing
// the characters as signed 8-bit numbers (0x80 and above count as negative). Returns 1
// when s2's character is the smaller, -1 when it is the larger, else 0. Only the end of
// s1 stops the comparison: an s1 that ends early without a difference compares equal,
// while the end of s2 takes part as a character of value 0. Model identification relies
// on exactly this. A null string counts as empty.
int16_t my_strncmpi(const char* s1, const char* s2, uint32_t len) {
    if (s1 == nullptr || *s1 == '\0')
        return 0;
    if (s2 == nullptr)
        s2 = "";
    for (;;) {
        if (len == 0)
            return 0;
        --len;
        auto c1 = static_cast<int8_t>(FoldUpper(*s1));
        auto c2 = static_cast<int8_t>(FoldUpper(*s2));
        if (c2 < c1)
            return 1;
        if (c2 > c1)
            return -1;
        // Equal characters: s2 cannot be at its end here, since s1 is not.
        ++s1;
        ++s2;
        if (*s1 == '\0')
            return 0;
    }
}

int16_t GetAdapterInfo(const char* szRegSubkey, int16_t* lpAdaptDevType, uint32_t* lpPortCount,
                       uint32_t* lpMaxBaud, const char** lpDevDesc) {
    *lpAdaptDevType = NonZelkorDevice;
    *lpPortCount = 0;
    *lpMaxBaud = 0;
    *lpDevDesc = nullptr;
    char szHdId[kMaxPath] = "";
    if (szRegSubkey == nullptr)
        return 0;

    const char* valueName = nullptr;
    if (BeginsWith(szRegSubkey, kRegEnumRootPrefix))
        valueName = kValPortHdIdPrefix;
    else if (BeginsWith(szRegSubkey, kRegEnumMFPrefix))
        valueName = kValHardwareID;
    if (valueName != nullptr) {
        HKEY hkey = 0;
        if (RegOpenKey(HKEY_LOCAL_MACHINE, szRegSubkey, &hkey) == ERROR_SUCCESS) {
            if (!QueryStringValue(hkey, valueName, szHdId, sizeof szHdId))
                szHdId[0] = '\0';
            RegCloseKey(hkey);
        }
    }
    if (szHdId[0] == '\0')
        return 0;

    size_t idLen = std::strlen(szHdId);
    for (const _AdapterTableRow& row : kZelkorAdapterTable) {
        size_t prefixLen = std::strlen(row.portHdIdPrefix);
        if (prefixLen > idLen)
            continue;
        if (my_strncmpi(szHdId, row.portHdIdPrefix, static_cast<uint32_t>(prefixLen)) == 0) {
            *lpAdaptDevType = row.adaptDevType;
            *lpPortCount = row.numPorts;
            *lpMaxBaud = row.maxbaud;
            *lpDevDesc = row.deviceDesc;
            return 1;
        }
    }
    return 0;
}

// Writes num in decimal with leading zeros up to minlen characters. A width above 255
// characters is treated as 255, so the output always fits a kMaxPath buffer; the result
// is the number of characters written.
uint32_t DWORDToString(uint32_t num, char* str, uint16_t minlen) {
    char figures[10];
    uint32_t count = 0;
    do {
        figures[count++] = static_cast<char>('0' + num % 10u);
        num /= 10u;
    } while (num != 0);
    uint32_t width = minlen < kMaxPath - 1 ? minlen : kMaxPath - 1;
    uint32_t pos = 0;
    for (; pos + count < width; ++pos)
        str[pos] = '0';
    while (count > 0)
        str[pos++] = figures[--count];
    str[pos] = '\0';
    return pos;
}

uint32_t ParseChildNumber(const char* szRegKeyBuf) {
    if (szRegKeyBuf == nullptr)
        return 0xFFFFFFFFu;
    constexpr size_t kWordLen = 5; // "CHILD"
    size_t len = std::strlen(szRegKeyBuf);
    for (size_t i = 0; i + kWordLen <= len; ++i)
        if (my_strncmpi(szRegKeyBuf + i, "CHILD", kWordLen) == 0)
            return ReadDecimal(szRegKeyBuf + i + kWordLen);
    return 0xFFFFFFFFu;
}

uint32_t ParsePortName(const char* portname) {
    if (portname == nullptr || !BeginsWithWordNoCase(portname, "COM"))
        return 0xFFFFFFFFu;
    const char* figures = portname + 3;
    uint32_t value = 0;
    for (const char* p = figures; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return 0xFFFFFFFFu;
        value = value * 10u + static_cast<uint32_t>(*p - '0');
    }
    return value;
}

void AssemblePortKeys(char* pszPortName, char* pszDeviceDesc, char* pszFriendlyName,
                      int16_t adaptDevType, uint32_t portnum, uint32_t comnum) {
    char szNum[kMaxPath];

    std::strcpy(pszPortName, "COM");
    DWORDToString(comnum, szNum, 0);
    Append(pszPortName, szNum);

    pszDeviceDesc[0] = '\0';
    for (const _AdapterTableRow& row : kZelkorAdapterTable) {
        if (row.adaptDevType == adaptDevType) {
            Append(pszDeviceDesc, row.deviceDesc);
            break;
        }
    }
    Append(pszDeviceDesc, " Port ");
    DWORDToString(portnum, szNum, 0);
    Append(pszDeviceDesc, szNum);

    // The longest description is a display name of 21 characters, " Port " and ten
    // figures, so every piece fits.
    pszFriendlyName[0] = '\0';
    Append(pszFriendlyName, pszDeviceDesc);
    Append(pszFriendlyName, " (");
    Append(pszFriendlyName, pszPortName);
    Append(pszFriendlyName, ")");
}

// The postfix is the last name of a port's key, so it is at most 255 characters; an
// adapter path whose postfix would be longer names no adapter this system installed,
// and the output stays empty, as for any other path that is not an adapter's.
void AssmMultiFcnDevPostfix(char* szDevPrefix, const char* szAdapterDeviceSubKey) {
    szDevPrefix[0] = '\0';
    if (szAdapterDeviceSubKey == nullptr)
        return;
    const char* rest = szAdapterDeviceSubKey;
    if (BeginsWith(rest, kRegEnumPrefix))
        rest += std::strlen(kRegEnumPrefix);
    if (!BeginsWith(rest, kRegRootPrefix))
        return;
    if (!Append(szDevPrefix, rest))
        return;
    for (char* p = szDevPrefix; *p != '\0'; ++p)
        if (*p == '\\')
            *p = '&';
}

// The port key of child `child` of the adapter at szAdapterSubkey:
// "Enum\MF\CHILD" and the child number in four figures or more, "\", then the adapter's
// multi-function postfix. A path that would not fit is left empty: a cut path would name
// another key.
int16_t AssmPortKeyPath(char* szPortKey, const char* szAdapterSubkey, uint32_t child) {
    szPortKey[0] = '\0';
    char postfix[kMaxPath];
    AssmMultiFcnDevPostfix(postfix, szAdapterSubkey);
    char number[kMaxPath];
    DWORDToString(child, number, 4);
    char path[kMaxPath] = "";
    if (!Append(path, kRegEnumMFPrefix) || !Append(path, "CHILD") || !Append(path, number) ||
        !Append(path, "\\") || !Append(path, postfix))
        return 0;
    std::strcpy(szPortKey, path);
    return 1;
}

// Port keys are "Enum\MF\CHILDnnnn\Root&{adapter path with & for \}". For keys of any
// other shape the output is empty, so the caller finds no parameter key to write to:
//  - no "\" after the child key name;
//  - a child key name shorter than "CHILD" (there is no child number behind it);
//  - nothing after the five characters that stand for "Root&" (the adapter path would be
//    empty);
//  - a result longer than 255 characters.
void AssmAdapterChildRegPath(char* szAdapterChildRegPath, const char* szMultiFcnChildRegPath) {
    szAdapterChildRegPath[0] = '\0';
    if (szMultiFcnChildRegPath == nullptr || !BeginsWith(szMultiFcnChildRegPath, kRegEnumMFPrefix))
        return;
    const char* childName = szMultiFcnChildRegPath + std::strlen(kRegEnumMFPrefix);
    const char* slash = std::strchr(childName, '\\');
    if (slash == nullptr)
        return;
    constexpr size_t kWordLen = 5; // "CHILD", and "Root&" of the postfix
    if (static_cast<size_t>(slash - childName) < kWordLen)
        return;
    const char* postfix = slash + 1;
    if (strnlen(postfix, kWordLen + 1) <= kWordLen)
        return;
    const char* adapterRest = postfix + kWordLen;

    char szPath[kMaxPath];
    std::strcpy(szPath, kRegEnumRootPrefix);
    size_t restStart = std::strlen(szPath);
    if (!Append(szPath, adapterRest))
        return;
    for (char* p = szPath + restStart; *p != '\0'; ++p)
        if (*p == '&')
            *p = '\\';

    // The figures stop at the "\" behind the child key name at the latest.
    char szNum[kMaxPath];
    DWORDToString(ReadDecimal(childName + kWordLen), szNum, 0);
    if (!Append(szPath, "\\") || !Append(szPath, kRegParameters) || !Append(szPath, "\\") ||
        !Append(szPath, szNum))
        return;
    std::strcpy(szAdapterChildRegPath, szPath);
}

int16_t OpenRegKeysFromDevSubkey(const char* szRegSubkey, HKEY* phKeyDev, HKEY* phKeyDrv) {
    if (phKeyDev == nullptr || phKeyDrv == nullptr)
        return 0;
    *phKeyDev = 0;
    *phKeyDrv = 0;
    if (szRegSubkey == nullptr ||
        RegOpenKey(HKEY_LOCAL_MACHINE, szRegSubkey, phKeyDev) != ERROR_SUCCESS) {
        *phKeyDev = 0;
        return 0;
    }
    char szDriverPath[kMaxPath];
    std::strcpy(szDriverPath, kRegDriverPrefix);
    if (!QueryStringValue(*phKeyDev, kValDriver, szDriverPath + kRegDriverPrefixLen,
                          kMaxPath - kRegDriverPrefixLen))
        return 0;
    if (RegOpenKey(HKEY_LOCAL_MACHINE, szDriverPath, phKeyDrv) != ERROR_SUCCESS) {
        *phKeyDrv = 0;
        return 0;
    }
    return 1;
}

namespace {

// Puts "\" and name behind the first `base` characters of path (a kMaxPath buffer).
// False, with path unchanged, when the result would be longer than 255 characters.
bool SetPathTail(char* path, size_t base, const char* name) {
    size_t add = std::strlen(name);
    if (base + 1 + add >= kMaxPath)
        return false;
    path[base] = '\\';
    std::memcpy(path + base + 1, name, add + 1);
    return true;
}

// State of one walk over "Enum".
struct _EnumWalk {
    const char* pszClass;
    DeviceEnumProc pfnDevice;
    LPARAM lParam;
    char szRegDevicePath[kMaxPath];
    char szRegDriverPath[kMaxPath];
    HKEY hkeyClasses;           // the driver keys' parent, opened once for the walk; 0 when missing
    HKEY hkeyClass;             // the class key below it opened last, or 0
    char szClassName[kMaxPath]; // its name as the "Driver" value spelt it
    int16_t bRet;
};

// Opens the driver key that a "Driver" value names below the driver keys' parent; 0 when
// it does not open. A value names "<class>\<number>" and the instances of a class come in
// long runs, so the class key is opened once for a run and the number below it: the same
// key as the whole name opens, without searching the class's name again for every
// instance. Should the kept class key fail (a callback removed it, or no such driver
// key), the class key is opened afresh and the number tried once more.
HKEY OpenDriverKey(_EnumWalk& walk, const char* pszDriverName) {
    HKEY hkeyDriver = 0;
    const char* pszSlash = std::strchr(pszDriverName, '\\');
    if (pszSlash == nullptr || pszSlash == pszDriverName || pszSlash[1] == '\0') {
        // Not of that form: opened whole, as the walk always did.
        return RegOpenKey(walk.hkeyClasses, pszDriverName, &hkeyDriver) == ERROR_SUCCESS
                   ? hkeyDriver
                   : 0;
    }
    const auto classLen = static_cast<size_t>(pszSlash - pszDriverName);
    bool kept =
        walk.hkeyClass != 0 && std::strlen(walk.szClassName) == classLen &&
        (std::memcmp(walk.szClassName, pszDriverName, classLen) == 0 ||
         my_strncmpi(walk.szClassName, pszDriverName, static_cast<uint32_t>(classLen)) == 0);
    for (int attempt = kept ? 0 : 1; attempt < 2; ++attempt) {
        if (attempt == 1) {
            if (walk.hkeyClass)
                RegCloseKey(walk.hkeyClass);
            walk.hkeyClass = 0;
            std::memcpy(walk.szClassName, pszDriverName, classLen);
            walk.szClassName[classLen] = '\0';
            if (RegOpenKey(walk.hkeyClasses, walk.szClassName, &walk.hkeyClass) != ERROR_SUCCESS) {
                walk.hkeyClass = 0;
                return 0;
            }
        }
        if (RegOpenKey(walk.hkeyClass, pszSlash + 1, &hkeyDriver) == ERROR_SUCCESS)
            return hkeyDriver;
    }
    return 0;
}

// Looks at one instance key. Returns the callback's answer, or 1 when it was not called.
int16_t VisitInstance(_EnumWalk& walk, HKEY hkeyDevice) {
    char* szDrv = walk.szRegDriverPath;
    if (!QueryStringValue(hkeyDevice, kValClass, szDrv, kMaxPath) ||
        !EqualNoCase(szDrv, walk.pszClass))
        return 1;
    std::strcpy(szDrv, kRegDriverPrefix);
    if (!QueryStringValue(hkeyDevice, kValDriver, szDrv + kRegDriverPrefixLen,
                          kMaxPath - kRegDriverPrefixLen))
        return 1;
    // Opened below the driver keys' parent: the same key as the whole path names, without
    // searching the levels above it again for every instance. An empty "Driver" value
    // names no driver key (the whole path would end in "\\").
    const char* pszDriverName = szDrv + kRegDriverPrefixLen;
    HKEY hkeyDriver = 0;
    if (!walk.hkeyClasses || pszDriverName[0] == '\0' ||
        (hkeyDriver = OpenDriverKey(walk, pszDriverName)) == 0)
        return 1;
    int16_t bContinue =
        walk.pfnDevice(hkeyDevice, walk.szRegDevicePath, hkeyDriver, szDrv, walk.lParam);
    RegCloseKey(hkeyDriver);
    walk.bRet = 1;
    return bContinue;
}

// Walks the subkeys of hkeyParent, whose path fills the first `base` characters of the
// device path, down to `depth` levels more; instance keys are those at depth 1. Returns 0
// when a callback asked to stop, else 1.
int16_t WalkLevel(_EnumWalk& walk, HKEY hkeyParent, size_t base, int depth) {
    char szKey[kMaxPath];
    for (uint32_t index = 0; RegEnumKey(hkeyParent, index, szKey, sizeof szKey) == ERROR_SUCCESS;
         ++index) {
        // A key whose path would not fit the 256-byte path buffer is skipped with all
        // below it: its path could not be handed on whole.
        if (!SetPathTail(walk.szRegDevicePath, base, szKey))
            continue;
        HKEY hkey = 0;
        if (RegOpenKey(hkeyParent, szKey, &hkey) != ERROR_SUCCESS)
            continue;
        int16_t bContinue =
            depth == 1 ? VisitInstance(walk, hkey)
                       : WalkLevel(walk, hkey, std::strlen(walk.szRegDevicePath), depth - 1);
        RegCloseKey(hkey);
        if (bContinue == 0)
            return 0;
    }
    return 1;
}

} // namespace

// Calls pfnDevice for every instance key exactly three levels below "Enum" whose "Class"
// equals pszClass without regard to case and whose driver key opens. Paths longer than
// 255 characters (possible with long key names or a long "Driver" value) are never cut:
// a key whose device path would be longer is skipped with everything below it, and an
// instance whose "Driver" value does not fit behind the driver prefix is skipped as one
// without a "Driver" value.
int16_t RegEnumerateDevices(const char* pszClass, DeviceEnumProc pfnDevice, LPARAM lParam) {
    if (pszClass == nullptr || pfnDevice == nullptr)
        return 0;
    HKEY hkeyEnum = 0;
    if (RegOpenKey(HKEY_LOCAL_MACHINE, kRegEnum, &hkeyEnum) != ERROR_SUCCESS)
        return 0;
    _EnumWalk walk{};
    walk.pszClass = pszClass;
    walk.pfnDevice = pfnDevice;
    walk.lParam = lParam;
    std::strcpy(walk.szRegDevicePath, kRegEnum);
    std::strcpy(walk.szRegDriverPath, kRegDriverPrefix);
    walk.szRegDriverPath[kRegDriverPrefixLen - 1] = '\0'; // without its final "\\"
    if (RegOpenKey(HKEY_LOCAL_MACHINE, walk.szRegDriverPath, &walk.hkeyClasses) != ERROR_SUCCESS)
        walk.hkeyClasses = 0;
    WalkLevel(walk, hkeyEnum, std::strlen(kRegEnum), 3);
    if (walk.hkeyClass)
        RegCloseKey(walk.hkeyClass);
    if (walk.hkeyClasses)
        RegCloseKey(walk.hkeyClasses);
    RegCloseKey(hkeyEnum);
    return walk.bRet;
}

// Loads string ids of the own library (through gHInstance) into szBuf, cut to cbBuf - 1
// characters; the buffer is empty when the id has no text. A buffer of no room is left
// untouched.
char* SzFromIDS(uint16_t ids, char* szBuf, int16_t cbBuf) {
    if (szBuf == nullptr || cbBuf <= 0)
        return szBuf;
    szBuf[0] = '\0';
    LoadString(gHInstance, ids, szBuf, cbBuf);
    return szBuf;
}
