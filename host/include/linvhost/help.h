// The help engine's topics: the text of a help file's topic at a context number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace linvhost::help {

// The topic of help file `file` at `context`, or nothing when the file or topic is missing.
std::optional<std::string> Topic(const std::string& file, uint32_t context);

} // namespace linvhost::help
