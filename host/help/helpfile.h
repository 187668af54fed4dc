// The help engine's file reader. A help file is a text file of topics, each opened by a
// line ".topic CONTEXT Title" and running to the next such line; docs/resources.md
// describes the format. Help files are looked up in the folder of the running program,
// where the build places them beside the libraries, else in the data folder of an
// installed tree (../share/linvane from the program).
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

// Where help file `file` is read from: a path containing a slash as given; a plain file
// name in ProgramFolder() when it is there, else in the installed data folder.
std::filesystem::path HelpFilePath(const std::string& file);

// Text of topic `context` of help file `file` (found as HelpFilePath says): its title, a
// blank line, its body. Nothing when the file is missing or malformed or has no such
// topic.
std::optional<std::string> Topic(const std::string& file, uint32_t context);

} // namespace linvhost::help
