// Finding the text face's files with fontconfig, and remembering the answer.
//
// Starting fontconfig (parsing its XML configuration, loading its font caches) costs far
// more than drawing a dialog's texts, so the answer is kept in the face cache with all it
// depends on: the key (families, environment, program name, fontconfig's version) and the
// state of every configuration file and folder fontconfig read, the folders of those
// files, the user's configuration places (read only when present), every font and cache
// folder (the font folders' subfolders included) and the two face files. A change to any
// of them (a font installed or removed changes its folder's time) refuses the cache, and
// fontconfig is asked again.
//
// fontconfig resolves a relative folder of its configuration against the working folder,
// so a record that depends on a path inside the working folder is keyed by that folder too.
//
// An answer is remembered only when it can be trusted: nothing it depends on was changed
// after the lookup began (a change during the lookup may or may not be in the answer), the
// face files are there, and no path holds a newline.
#include "face_files.h"

#include "linvhost/surface.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <strings.h>
#include <unistd.h>

namespace linvhost::draw {
namespace {

// The environment fontconfig's answer follows: its own variables, the places of the
// user's configuration, fonts and caches, and what its default pattern takes in (the
// language and the desktop).
constexpr const char* kFontconfigEnvironment[] = {
    "FONTCONFIG_FILE",
    "FONTCONFIG_PATH",
    "FONTCONFIG_SYSROOT",
    "HOME",
    "XDG_CONFIG_HOME",
    "XDG_DATA_HOME",
    "XDG_CACHE_HOME",
    "FC_LANG",
    "LC_ALL",
    "LC_CTYPE",
    "LANG",
    "XDG_CURRENT_DESKTOP",
};

// The font file of a family and weight, when fontconfig has that very family ("" when it
// would only substitute another).
std::string Match(const std::string& family, bool bold) {
    std::string name = family + (bold ? ":bold" : "");
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern)
        return "";
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    FcChar8* found = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(found), family.c_str()) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

void AddAll(std::set<std::string>& paths, FcStrList* list) {
    if (!list)
        return;
    while (FcChar8* s = FcStrListNext(list))
        paths.insert(reinterpret_cast<const char*>(s));
    FcStrListDone(list);
}

std::string Parent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The user's configuration places the system configuration includes when they are there
// (fontconfig lists only the files it read, so a file added there later would go unseen).
void AddUserConfiguration(std::set<std::string>& paths) {
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string config = xdg && xdg[0] == '/' ? xdg : home ? std::string(home) + "/.config" : "";
    if (!config.empty())
        for (const char* name : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"})
            paths.insert(config + name);
    if (home && home[0] == '/')
        for (const char* name : {"/.fonts.conf", "/.fonts.conf.d"})
            paths.insert(home + std::string(name));
}

// Everything the answer of the started fontconfig depends on.
std::set<std::string> Dependencies(const FaceFiles& answer) {
    std::set<std::string> paths;
    std::set<std::string> configFiles;
    AddAll(configFiles, FcConfigGetConfigFiles(nullptr));
    for (const std::string& file : configFiles) {
        paths.insert(file);
        paths.insert(Parent(file));
    }
    AddAll(paths, FcConfigGetConfigDirs(nullptr));
    AddAll(paths, FcConfigGetFontDirs(nullptr));
    AddAll(paths, FcConfigGetCacheDirs(nullptr));
    AddUserConfiguration(paths);
    for (const std::string* file : {&answer.regular, &answer.bold})
        if (!file->empty())
            paths.insert(*file);
    return paths;
}

// The working folder, which fontconfig resolves a relative folder of its configuration
// against.
std::string WorkingFolder() {
    std::string path(4096, '\0');
    if (!::getcwd(path.data(), path.size()))
        return "";
    path.resize(std::strlen(path.c_str()));
    return path;
}

// The key line naming the working folder, added to a record that depends on a path inside
// it: such a path may have been relative in the configuration.
std::string WorkingFolderLine(const std::string& folder) {
    return "cwd " + folder;
}

bool Inside(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || folder == "/" || path[folder.size()] == '/');
}

int64_t Nanoseconds(const timespec& t) {
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The record of a lookup begun at `start`; nothing when it cannot be trusted.
std::optional<FaceRecord> Record(std::vector<std::string> key, const FaceFiles& answer,
                                 const timespec& start) {
    // File times come from a clock that may lag the precise one by up to one of its ticks.
    timespec tick{};
    ::clock_getres(CLOCK_REALTIME_COARSE, &tick);
    const int64_t since = Nanoseconds(start) - Nanoseconds(tick);
    FaceRecord record{std::move(key), answer, {}, {}};
    const std::string folder = WorkingFolder();
    bool inFolder = folder.empty();
    for (const std::string& path : Dependencies(answer)) {
        inFolder = inFolder || Inside(path, folder);
        std::optional<PathState> state = StateOf(path);
        if (!state || (state->present && state->mtimeSec * 1000000000 + state->mtimeNsec >= since))
            return std::nullopt;
        record.depends.push_back(std::move(*state));
    }
    for (const std::string* file : {&answer.regular, &answer.bold})
        if (!file->empty() && !StateOf(*file).value_or(PathState{}).present)
            return std::nullopt;
    if (inFolder) {
        if (folder.empty())
            return std::nullopt;
        record.key.push_back(WorkingFolderLine(folder));
    }
    return record;
}

} // namespace

std::vector<std::string> FaceLookupKey() {
    std::vector<std::string> key;
    for (const std::string& family : FaceFamilies())
        key.push_back("prefer " + family);
    for (const char* name : kFontconfigEnvironment) {
        const char* value = std::getenv(name);
        key.push_back(value ? std::string("env ") + name + "=" + value
                            : std::string("unset ") + name);
    }
    key.push_back(std::string("program ") + program_invocation_short_name);
    key.push_back("fontconfig " + std::to_string(FcGetVersion()));
    return key;
}

std::optional<FaceRecord> CachedFaceRecordNow() {
    const std::vector<std::string> key = FaceLookupKey();
    return CachedFaceRecord([&](const std::vector<std::string>& recorded) {
        if (recorded.size() == key.size() + 1 && recorded.back().starts_with("cwd "))
            return std::equal(key.begin(), key.end(), recorded.begin()) &&
                   recorded.back() == WorkingFolderLine(WorkingFolder());
        return recorded == key;
    });
}

std::optional<FaceFiles> CachedFaceFilesNow() {
    if (std::optional<FaceRecord> record = CachedFaceRecordNow())
        return record->answer;
    return std::nullopt;
}

FaceFiles FindFaceFiles() {
    return FindFace().files;
}

void RememberFaceMeasures(const FaceFiles& files, const FaceMeasures& measures) {
    std::optional<FaceRecord> record = CachedFaceRecordNow();
    if (!record || record->answer.family != files.family ||
        record->answer.regular != files.regular || record->answer.bold != files.bold)
        return;
    FaceMeasures merged = measures;
    if (record->measures.key == measures.key) {
        if (!merged.em)
            merged.em = record->measures.em;
        merged.sizes.insert(record->measures.sizes.begin(), record->measures.sizes.end());
    }
    if (merged == record->measures)
        return;
    record->measures = std::move(merged);
    RememberFaceRecord(*record);
}

FoundFace FindFace() {
    if (std::optional<FaceRecord> cached = CachedFaceRecordNow())
        return {cached->answer, std::move(cached->measures)};
    std::vector<std::string> key = FaceLookupKey();
    timespec start{};
    ::clock_gettime(CLOCK_REALTIME, &start);
    if (!FcInit())
        return {};
    FaceFiles f;
    for (const std::string& family : FaceFamilies()) {
        std::string regular = Match(family, false);
        if (regular.empty())
            continue;
        std::string bold = Match(family, true);
        f = {family, regular, bold.empty() ? regular : bold};
        break;
    }
    if (std::optional<FaceRecord> record = Record(std::move(key), f, start))
        RememberFaceRecord(*record);
    // Shut down, so that fontconfig holds no memory for the rest of the process.
    FcFini();
    return {f, {}};
}

} // namespace linvhost::draw
