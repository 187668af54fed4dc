// The help engine's file reader. A help file is a text file of topics, each opened by a
// line ".topic CONTEXT Title" and running to the next such line; docs/resources.md
// describes the format. Help files are looked up in the folder of the running program,
// where the build installs them beside the libraries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace linvhost::help {

struct HelpTopic {
    uint32_t context = 0;
    std::string title;
    std::string body; // paragraphs separated by blank lines, no trailing line feed
};

// Parses help file text; on a malformed file returns nothing and sets *error to
// "line N: reason".
std::optional<std::vector<HelpTopic>> ParseHelpFile(const std::string& text, std::string* error);

// Folder of the running program (of /proc/self/exe).
std::filesystem::path ProgramFolder();

// Text of topic `context` of help file `file`: its title, a blank line, its body.
// `file` is a plain file name looked up in ProgramFolder(), or a path containing a
// slash taken as given. Nothing when the file is missing or malformed or has no such
// topic.
std::optional<std::string> Topic(const std::string& file, uint32_t context);

} // namespace linvhost::help
