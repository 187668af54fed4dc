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

// The answer in the face cache, when it is for this key and still holds.
std::optional<FaceFiles> CachedFaceFilesNow();

// The face's files, from the cache when it still holds, else asked of fontconfig (and
// then remembered). All "" when fontconfig fails or has none of the families.
FaceFiles FindFaceFiles();

} // namespace linvhost::draw
