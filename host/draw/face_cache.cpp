// The face cache file. Written form, one item a line, every line ending in "\n":
//
//   linvane-face-cache 2                     the format's version
//   key TEXT                                 one or more: the lookup's key, in order
//   family NAME                              the answer: NAME, FILE may be empty (no face)
//   regular FILE
//   bold FILE
//   measure TEXT                             zero or more: the measures' key, in order
//   em ASCENT DESCENT UNITS                  zero or one: the regular face's Windows ascent,
//                                            descent and em in font units
//   size regular|bold CELL HEIGHT ASCENT DESCENT LEADING AVERAGE WIDEST
//                                            zero or more: the metrics of a weight at a cell
//                                            height, in order of weight (regular first),
//                                            then of cell height, each once
//   present DEV INO SIZE MS MNS CS CNS PATH  zero or more dependencies: a path that
//   absent PATH                              existed (device, inode, size, modification and
//                                            change times in seconds and nanoseconds) or
//   end                                      did not
//
// Read form: exactly the written one. Another version, a line out of order, a number that
// does not parse, an "em" or "size" line without a "measure" line, metrics that do not add
// up (a height other than the cell's, an ascent and descent that are not the height), a
// missing "end" or anything after it and the whole file is refused (and the caller asks
// fontconfig again and rewrites it). The file is parsed whole before any dependency is
// looked at.
#include "face_cache.h"

#include "linvhost/regfile.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linvhost::draw {
namespace {

constexpr std::string_view kVersionLine = "linvane-face-cache 2";
constexpr off_t kLargestFile = 1 << 20; // far more than any real record

bool HasNewline(std::string_view s) {
    return s.find('\n') != std::string_view::npos;
}

// Splits the next line (without its "\n") off `text`; false when no whole line is left.
bool NextLine(std::string_view& text, std::string_view& line) {
    size_t end = text.find('\n');
    if (end == std::string_view::npos)
        return false;
    line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return true;
}

// The rest of `line` after "TAG ", when the line starts with it and has more.
std::optional<std::string_view> After(std::string_view line, std::string_view tag) {
    if (line.size() <= tag.size() + 1 || line.substr(0, tag.size()) != tag ||
        line[tag.size()] != ' ')
        return std::nullopt;
    return line.substr(tag.size() + 1);
}

// "TAG VALUE" with a possibly empty value: "TAG " alone is an empty one.
std::optional<std::string_view> Field(std::string_view line, std::string_view tag) {
    if (line.size() == tag.size() + 1 && line.substr(0, tag.size()) == tag && line.back() == ' ')
        return std::string_view{};
    return After(line, tag);
}

// One decimal number and the space after it.
template <typename T> bool TakeNumber(std::string_view& s, T& value) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end == s.data() || end == s.data() + s.size() || *end != ' ')
        return false;
    s.remove_prefix(size_t(end - s.data()) + 1);
    return true;
}

// Numbers separated by single spaces that make up the whole of `s`.
template <typename... T> bool TakeLastNumbers(std::string_view s, T&... values) {
    std::string text = std::string(s) + ' ';
    std::string_view rest = text;
    return (TakeNumber(rest, values) && ...) && rest.empty();
}

constexpr std::string_view kWeights[] = {"regular", "bold"};

// Metrics a face can have at that size: the cell's height, split into ascent and descent,
// with a leading inside it and letters of some width.
bool AddsUp(FaceSize at, const FontMetrics& m) {
    return at.cellHeight >= 1 && m.height == at.cellHeight && m.ascent >= 0 && m.descent >= 0 &&
           m.ascent + m.descent == m.height && m.internalLeading >= 0 &&
           m.internalLeading <= m.height && m.aveCharWidth >= 1 && m.maxCharWidth >= 0;
}

bool AddsUp(const EmParts& em) {
    return em.unitsPerEm >= 1 && em.ascent >= 0 && em.descent >= 0 && em.ascent + em.descent >= 1;
}

// "regular CELL HEIGHT ASCENT DESCENT LEADING AVERAGE WIDEST", when it adds up.
std::optional<std::pair<FaceSize, FontMetrics>> ParseSize(std::string_view rest) {
    FaceSize at;
    if (rest.starts_with("regular ")) {
        rest.remove_prefix(8);
    } else if (rest.starts_with("bold ")) {
        at.bold = true;
        rest.remove_prefix(5);
    } else {
        return std::nullopt;
    }
    FontMetrics m;
    if (!TakeLastNumbers(rest, at.cellHeight, m.height, m.ascent, m.descent, m.internalLeading,
                         m.aveCharWidth, m.maxCharWidth))
        return std::nullopt;
    if (!AddsUp(at, m))
        return std::nullopt;
    return std::pair{at, m};
}

std::optional<EmParts> ParseEm(std::string_view rest) {
    EmParts em;
    if (!TakeLastNumbers(rest, em.ascent, em.descent, em.unitsPerEm) || !AddsUp(em))
        return std::nullopt;
    return em;
}

// The measure, em and size lines from `line` on; false when one is malformed.
bool ParseMeasures(std::string_view& text, std::string_view& line, FaceMeasures& m) {
    for (auto key = After(line, "measure"); key; key = After(line, "measure")) {
        m.key.emplace_back(*key);
        if (!NextLine(text, line))
            return false;
    }
    if (auto em = After(line, "em")) {
        m.em = ParseEm(*em);
        if (!m.em || !NextLine(text, line))
            return false;
    }
    for (auto size = After(line, "size"); size; size = After(line, "size")) {
        auto parsed = ParseSize(*size);
        if (!parsed || (!m.sizes.empty() && !(m.sizes.rbegin()->first < parsed->first)))
            return false;
        m.sizes.insert(*parsed);
        if (!NextLine(text, line))
            return false;
    }
    return !m.key.empty() || (!m.em && m.sizes.empty());
}

std::optional<PathState> ParsePresent(std::string_view rest) {
    PathState st;
    st.present = true;
    if (!TakeNumber(rest, st.device) || !TakeNumber(rest, st.inode) || !TakeNumber(rest, st.size) ||
        !TakeNumber(rest, st.mtimeSec) || !TakeNumber(rest, st.mtimeNsec) ||
        !TakeNumber(rest, st.ctimeSec) || !TakeNumber(rest, st.ctimeNsec) || rest.empty())
        return std::nullopt;
    st.path = rest;
    return st;
}

std::string Number(int64_t n) {
    return std::to_string(n);
}

// The folders above the cache file made as needed, owner-only, as the cache's own folder.
bool MakeFolders(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::optional<PathState> StateOf(const std::string& path) {
    PathState s;
    s.path = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return std::nullopt;
        return s;
    }
    s.present = true;
    s.device = uint64_t(st.st_dev);
    s.inode = uint64_t(st.st_ino);
    s.size = uint64_t(st.st_size);
    s.mtimeSec = int64_t(st.st_mtim.tv_sec);
    s.mtimeNsec = int64_t(st.st_mtim.tv_nsec);
    s.ctimeSec = int64_t(st.st_ctim.tv_sec);
    s.ctimeNsec = int64_t(st.st_ctim.tv_nsec);
    return s;
}

std::optional<std::string> FaceRecordText(const FaceRecord& r) {
    std::string text{kVersionLine};
    text += '\n';
    auto line = [&](std::string_view tag, std::string_view value) {
        text.append(tag).append(" ").append(value).append("\n");
        return !HasNewline(value);
    };
    if (r.key.empty())
        return std::nullopt;
    for (const std::string& k : r.key)
        if (k.empty() || !line("key", k))
            return std::nullopt;
    if (!line("family", r.answer.family) || !line("regular", r.answer.regular) ||
        !line("bold", r.answer.bold))
        return std::nullopt;
    const FaceMeasures& m = r.measures;
    if ((m.key.empty() && (m.em || !m.sizes.empty())) || (m.em && !AddsUp(*m.em)))
        return std::nullopt;
    for (const auto& [at, fm] : m.sizes)
        if (!AddsUp(at, fm))
            return std::nullopt;
    for (const std::string& k : m.key)
        if (k.empty() || !line("measure", k))
            return std::nullopt;
    if (m.em)
        line("em",
             Number(m.em->ascent) + " " + Number(m.em->descent) + " " + Number(m.em->unitsPerEm));
    for (const auto& [at, fm] : m.sizes)
        line("size", std::string(kWeights[at.bold]) + " " + Number(at.cellHeight) + " " +
                         Number(fm.height) + " " + Number(fm.ascent) + " " + Number(fm.descent) +
                         " " + Number(fm.internalLeading) + " " + Number(fm.aveCharWidth) + " " +
                         Number(fm.maxCharWidth));
    for (const PathState& d : r.depends) {
        if (d.path.empty())
            return std::nullopt;
        bool ok = d.present ? line("present",
                                   std::to_string(d.device) + " " + std::to_string(d.inode) + " " +
                                       std::to_string(d.size) + " " + Number(d.mtimeSec) + " " +
                                       Number(d.mtimeNsec) + " " + Number(d.ctimeSec) + " " +
                                       Number(d.ctimeNsec) + " " + d.path)
                            : line("absent", d.path);
        if (!ok)
            return std::nullopt;
    }
    text += "end\n";
    return text;
}

std::optional<FaceRecord> ParseFaceRecord(std::string_view text) {
    FaceRecord r;
    std::string_view line;
    if (!NextLine(text, line) || line != kVersionLine || !NextLine(text, line))
        return std::nullopt;
    for (auto key = After(line, "key"); key; key = After(line, "key")) {
        r.key.emplace_back(*key);
        if (!NextLine(text, line))
            return std::nullopt;
    }
    if (r.key.empty())
        return std::nullopt;
    struct Answer {
        std::string_view tag;
        std::string FaceFiles::*field;
    };
    for (Answer a : {Answer{"family", &FaceFiles::family}, Answer{"regular", &FaceFiles::regular},
                     Answer{"bold", &FaceFiles::bold}}) {
        auto value = Field(line, a.tag);
        if (!value || !NextLine(text, line))
            return std::nullopt;
        r.answer.*a.field = *value;
    }
    if (!ParseMeasures(text, line, r.measures))
        return std::nullopt;
    while (line != "end") {
        if (auto present = After(line, "present")) {
            auto st = ParsePresent(*present);
            if (!st)
                return std::nullopt;
            r.depends.push_back(std::move(*st));
        } else if (auto absent = After(line, "absent")) {
            r.depends.push_back(PathState{.path = std::string(*absent)});
        } else {
            return std::nullopt;
        }
        if (!NextLine(text, line))
            return std::nullopt;
    }
    if (!text.empty())
        return std::nullopt;
    return r;
}

bool StillHolds(const FaceRecord& record) {
    for (const PathState& d : record.depends) {
        std::optional<PathState> now = StateOf(d.path);
        if (!now || *now != d)
            return false;
    }
    return true;
}

std::string FaceCachePath() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/linvane/face-files";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.cache/linvane/face-files";
    return "";
}

std::optional<FaceRecord> CachedFaceRecord(const KeyMatch& keyMatches) {
    std::string path = FaceCachePath();
    if (path.empty())
        return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    struct stat st {};
    // Only a file of ours that no one else can write.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) == 0 && st.st_size > 0 && st.st_size <= kLargestFile) {
        text.resize(size_t(st.st_size));
        ssize_t n = ::read(fd, text.data(), text.size());
        text.resize(n < 0 ? 0 : size_t(n));
    }
    ::close(fd);
    std::optional<FaceRecord> record = ParseFaceRecord(text);
    if (!record || !keyMatches(record->key) || !StillHolds(*record))
        return std::nullopt;
    return record;
}

void RememberFaceRecord(const FaceRecord& record) {
    std::string path = FaceCachePath();
    std::optional<std::string> text = FaceRecordText(record);
    if (path.empty() || !text || !MakeFolders(path.substr(0, path.find_last_of('/'))))
        return;
    // Only a file of ours, as it is read: a link there (which the atomic writer would
    // follow) or another's file is left alone. The file is owner-only before anything is
    // written into it: the atomic writer keeps the permissions of the file it replaces.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            ((st.st_mode & 0777) != 0600 && ::chmod(path.c_str(), 0600) != 0))
            return;
    } else {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return;
        ::close(fd);
    }
    std::string error;
    regdisk::WriteFileAtomic(path, *text, error); // a cache left unwritten is asked again
}

} // namespace linvhost::draw
