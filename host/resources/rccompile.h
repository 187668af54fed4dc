// The resource script compiler behind linvrc: reads a library's resource script
// (docs/resources.md) into a ResourceSet, refusing a malformed script with
// "file:line: reason".
#pragma once

#include "linvhost/resourceset.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace linvrc {

// What is wrong with a script; what() reads "file:line: reason".
class CompileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Output {
    linvhost::res::ResourceSet set;
    std::vector<std::filesystem::path> inputs; // files the script pulled in (bitmaps)
};

// Compiles script text. `name` stands for the script in messages; bitmap file names
// are taken relative to `dir`. Throws CompileError.
Output Compile(const std::string& text, const std::string& name, const std::filesystem::path& dir);

// Compiles the script file at `script` (messages name it as given). Throws CompileError.
Output CompileFile(const std::filesystem::path& script);

// The device-independent bitmap held in a .bmp file: its 40-byte header, its colour
// table and its pixel rows, one after the other. Empty, with `reason` set, when the file
// is not an uncompressed bottom-up bitmap of 1, 4, 8 or 24 bits per pixel.
std::vector<uint8_t> DibFromBmp(const std::vector<uint8_t>& file, std::string& reason);

} // namespace linvrc
