// The remembered answer of the face lookup (face_files.h): which family and files the text
// face is, together with what the answer was found under (the key) and the state of every
// file and folder it depends on, and what the face files measure (font.h). The cache file
// holds one such record; a record is used only while its key is the caller's and every
// dependency is exactly as recorded, its measures only while their own key is the caller's
// too.
#pragma once

#include "linvhost/surface.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace linvhost::draw {

struct FaceFiles {
    std::string family, regular, bold; // all "" when no preferred family is found
};

// What a path was when the answer was found: present with these identity, size and
// times, or absent.
struct PathState {
    std::string path;
    bool present = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
    bool operator==(const PathState&) const = default;
};

// The regular face's Windows ascent and descent, and its em, in font units.
struct EmParts {
    int32_t ascent = 0, descent = 0, unitsPerEm = 0;
    bool operator==(const EmParts&) const = default;
};

// A face at one cell height: its weight and that height.
struct FaceSize {
    bool bold = false;
    int32_t cellHeight = 0;
    auto operator<=>(const FaceSize&) const = default;
};

// What the answer's face files measure. They are decided by the files (dependencies of the
// record) and by what `key` names: the font engine, its load flags and the metrics rule.
struct FaceMeasures {
    std::vector<std::string> key; // one line each; empty when nothing is measured
    std::optional<EmParts> em;
    std::map<FaceSize, FontMetrics> sizes;
    bool operator==(const FaceMeasures&) const = default;
};

struct FaceRecord {
    std::vector<std::string> key; // one line each: what decides the answer besides files
    FaceFiles answer;
    FaceMeasures measures;
    std::vector<PathState> depends;
};

// The state of `path` now (stat, following links): absent when it or a folder on its way
// does not exist; nothing when it cannot be told (no permission, any other error).
std::optional<PathState> StateOf(const std::string& path);

// The cache file's text of a record; nothing when a key line or path holds a newline, or
// its measures are unkeyed or do not add up (such a record is not cached).
std::optional<std::string> FaceRecordText(const FaceRecord& record);
// The record of a cache file's text; nothing when the text is not exactly of that form.
std::optional<FaceRecord> ParseFaceRecord(std::string_view text);
// True when every dependency of the record is as recorded.
bool StillHolds(const FaceRecord& record);

// The cache file: "$XDG_CACHE_HOME/linvane/face-files" (an absolute XDG_CACHE_HOME), else
// "$HOME/.cache/linvane/face-files"; "" when neither is known.
std::string FaceCachePath();
// The record remembered, when the cache file is ours (owner-only), well formed, its key is
// one `keyMatches` accepts, and it still holds. Anything else reads as nothing.
using KeyMatch = std::function<bool(const std::vector<std::string>& key)>;
std::optional<FaceRecord> CachedFaceRecord(const KeyMatch& keyMatches);
// Writes the record into the cache file (its folder made owner-only, the file 0600,
// replaced by a rename). Best effort: a record that cannot be written is left unwritten.
void RememberFaceRecord(const FaceRecord& record);

} // namespace linvhost::draw
