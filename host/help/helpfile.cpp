// Help file parsing and topic lookup.
#include "helpfile.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

namespace linvhost::help {

namespace {

// Any line starting with these characters is a topic header, even with no space after them;
// ".topicx" then fails the number check.
constexpr const char* kTopicMark = ".topic";

// Stripping '\r' lets files with CRLF line ends parse, and trailing blanks never reach titles or
// bodies.
std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// Drops leading and trailing blank lines of a body.
std::string Tidy(const std::vector<std::string>& lines) {
    size_t first = 0, last = lines.size();
    while (first < last && lines[first].empty())
        ++first;
    while (last > first && lines[last - 1].empty())
        --last;
    std::string out;
    for (size_t i = first; i < last; ++i) {
        if (i > first)
            out += '\n';
        out += lines[i];
    }
    return out;
}

} // namespace

// Body lines build up until the next header or the end, when close() hands them to the last topic
// pushed. Comment lines are dropped everywhere, even inside a topic, so they never become blank
// body lines. The first error stops the parse.
std::optional<std::vector<HelpTopic>> ParseHelpFile(const std::string& text, std::string* error) {
    std::vector<HelpTopic> topics;
    std::vector<std::string> body;
    std::set<uint32_t> contexts;
    auto fail = [&](size_t line, const std::string& why) -> std::optional<std::vector<HelpTopic>> {
        if (error)
            *error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    auto close = [&] {
        // Before the first topic only blank lines can build up, since other text fails, and they
        // are thrown away.
        if (!topics.empty())
            topics.back().body = Tidy(body);
        body.clear();
    };

    std::istringstream in(text);
    size_t lineNo = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++lineNo;
        std::string line = TrimRight(raw);
        if (!line.empty() && line[0] == '#')
            continue; // comment
        if (line.rfind(kTopicMark, 0) != 0) {
            // Blank lines are allowed before the first topic; any other text there is refused.
            if (topics.empty() && !line.empty())
                return fail(lineNo, "text before the first topic");
            body.push_back(line);
            continue;
        }
        std::istringstream fields(line.substr(std::char_traits<char>::length(kTopicMark)));
        std::string number;
        fields >> number;
        // At most 9 digits guarantees that stoul fits in uint32_t (999999999 < 4294967295). Digits
        // only also rules out a sign, so "-5" and the ten-digit "1234567890" are both refused.
        if (number.empty() || number.size() > 9 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            return fail(lineNo, "a topic needs a context number");
        std::string title;
        // The title is the rest of the line after the number's following whitespace; trailing
        // blanks were already trimmed.
        std::getline(fields >> std::ws, title);
        if (title.empty())
            return fail(lineNo, "topic " + number + " has no title");
        auto context = static_cast<uint32_t>(std::stoul(number));
        if (!contexts.insert(context).second)
            return fail(lineNo, "topic " + number + " is defined twice");
        // The previous topic's body is closed before the new topic is pushed, so it is not
        // attached to the new one.
        close();
        topics.push_back({context, title, {}});
    }
    // The last topic has no following header, so its body is closed here.
    close();
    return topics;
}

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    // Reading the /proc/self/exe link works only on Linux with /proc; any error gives an empty
    // path instead of throwing.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path HelpFilePath(const std::string& file) {
    // A name with a slash is used as given, relative or absolute, with no search.
    if (file.find('/') != std::string::npos)
        return file;
    std::filesystem::path beside = ProgramFolder() / file;
    std::error_code ec;
    if (std::filesystem::exists(beside, ec))
        return beside;
    // This fallback is not checked for existence; a missing file makes Topic's open fail.
    return (ProgramFolder() / LINV_DATADIR_FROM_BIN / file).lexically_normal();
}

std::optional<std::string> Topic(const std::string& file, uint32_t context) {
    if (file.empty())
        return std::nullopt;
    // The whole file is parsed on every call, and an error anywhere in it means no topic at all,
    // even one that parsed earlier. Duplicates are refused, so the first match is the only one.
    std::ifstream in(HelpFilePath(file), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto topics = ParseHelpFile(text, nullptr);
    if (!topics)
        return std::nullopt;
    for (const HelpTopic& t : *topics)
        if (t.context == context)
            return t.title + "\n\n" + t.body;
    return std::nullopt;
}

} // namespace linvhost::help
