// Finding the files of the text face: the first preferred family (FaceFamilies) that
// fontconfig has, in both weights. The answer is remembered in the face cache
// (face_cache.h) and taken from there while everything it was found under still holds, so
// that a process that draws text need not start fontconfig at all.
#pragma once

#include "face_cache.h"

#include <optional>
#include <string>
#include <vector>

namespace linvhost::draw {

// What decides fontconfig's answer besides files: the preferred families, the environment
// fontconfig reads, the program's name and fontconfig's version, one line each.
std::vector<std::string> FaceLookupKey();

// The record in the face cache, when it is for this key and still holds.
std::optional<FaceRecord> CachedFaceRecordNow();
// Its answer.
std::optional<FaceFiles> CachedFaceFilesNow();

// The face's files and what they measure, from the cache when it still holds, else the
// files asked of fontconfig (and then remembered) and no measures. The files are all ""
// when fontconfig fails or has none of the families.
struct FoundFace {
    FaceFiles files;
    FaceMeasures measures;
};
FoundFace FindFace();
// The face's files alone.
FaceFiles FindFaceFiles();

// Remembers what the face files `files` measure in the face cache, when it holds a record
// of them for this key: `measures` replace the remembered ones when their keys differ, and
// are added to them when they are the same. Nothing is written when nothing is new. Best
// effort, as RememberFaceRecord.
void RememberFaceMeasures(const FaceFiles& files, const FaceMeasures& measures);

} // namespace linvhost::draw
