// Reading the site file's text into a tree (site_tree.h).
#include "site_tree.h"

#include <yaml-cpp/yaml.h>

#include <cctype>

namespace linvane {

namespace {

// One line of the text: its spaces of indentation and what follows them.
struct Line {
    // Positions given out are 1-based, so number + 1 is used everywhere.
    int number = 0; // 0-based
    int indent = 0;
    std::string_view content;
    bool blank = false; // only spaces, or a comment
};

// A dash alone or followed by a space; "-5" is not a sequence item.
bool IsDash(std::string_view s) {
    return !s.empty() && s[0] == '-' && (s.size() == 1 || s[1] == ' ');
}

// The line reader of the common shape: block mappings of plain keys, block sequences, and
// scalars on one line (plain ones of simple characters, double-quoted ones without escapes).
// Any doubt and it gives up, leaving the text to yaml-cpp.
class SimpleReader {
  public:
    // Any byte outside printable ASCII other than a newline, a tab or a carriage return among
    // them, sends the whole text to yaml-cpp. A last newline adds no empty line, since the loop
    // stops once `start` reaches the end.
    explicit SimpleReader(std::string_view text) {
        for (unsigned char c : text)
            if (c != '\n' && (c < 0x20 || c > 0x7e))
                ok_ = false;
        for (size_t start = 0, number = 0; ok_ && start < text.size(); ++number) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            Line line;
            line.number = int(number);
            std::string_view s = text.substr(start, end - start);
            const size_t first = s.find_first_not_of(' ');
            // A line of spaces only gets its length as indent and is blank.
            line.indent = first == std::string_view::npos ? int(s.size()) : int(first);
            line.content = first == std::string_view::npos ? std::string_view{} : s.substr(first);
            line.blank = line.content.empty() || line.content[0] == '#';
            lines_.push_back(line);
            start = end + 1;
        }
    }

    std::optional<SiteNode> Read() {
        SiteNode root;
        // The root must start at column 0, be a mapping and leave no non-blank line unread;
        // otherwise nullopt.
        SkipBlank();
        if (!ok_ || at_ >= lines_.size() || lines_[at_].indent != 0 || !Block(0, false, root) ||
            !root.IsMap())
            return std::nullopt;
        SkipBlank();
        if (at_ != lines_.size())
            return std::nullopt;
        return root;
    }

  private:
    std::vector<Line> lines_;
    size_t at_ = 0;
    bool ok_ = true;

    void SkipBlank() {
        while (at_ < lines_.size() && lines_[at_].blank)
            ++at_;
    }

    // The node starting at the current line, at column `col`.
    bool Block(int col, bool scalarAllowed, SiteNode& out) {
        // A bare scalar is allowed only as a sequence item; a map value on the next line must be a
        // nested block.
        const Line& line = lines_[at_];
        if (IsDash(line.content))
            return Sequence(col, out);
        if (KeyLength(line.content) > 0)
            return Map(col, out);
        if (!scalarAllowed || !Scalar(line.content, line.number, col, out))
            return false;
        ++at_;
        return true;
    }

    // The length of "key:" at the start of `s` (a letter, then letters, figures, '-' or
    // '_'), followed by a space or the end; 0 when it is not one.
    static size_t KeyLength(std::string_view s) {
        if (s.empty() || !std::isalpha((unsigned char)s[0]))
            return 0;
        size_t n = 1;
        while (n < s.size() && (std::isalnum((unsigned char)s[n]) || s[n] == '-' || s[n] == '_'))
            ++n;
        if (n >= s.size() || s[n] != ':' || (n + 1 < s.size() && s[n + 1] != ' '))
            return 0;
        return n + 1;
    }

    // Items must sit exactly at `col`; a non-dash line at `col` ends the sequence, so "key:"
    // followed by "- item" at the key's own column works.
    bool Sequence(int col, SiteNode& out) {
        out.kind = SiteNode::Kind::Sequence;
        out.pos = {lines_[at_].number + 1, col + 1};
        for (;;) {
            SkipBlank();
            if (at_ >= lines_.size() || lines_[at_].indent < col)
                return true;
            Line& line = lines_[at_];
            if (line.indent > col)
                return false;
            if (!IsDash(line.content))
                return true; // the next key of the mapping this sequence is a value of
            // The item starts after "- ": read it as a line of its own at that column.
            const size_t skip = line.content.find_first_not_of(' ', 1);
            // An empty item, "- - x" and a comment straight after the dash give up.
            if (skip == std::string_view::npos || line.content[skip] == '-' ||
                line.content[skip] == '#')
                return false;
            line.indent += int(skip);
            line.content.remove_prefix(skip);
            SiteNode item;
            if (!Block(line.indent, true, item))
                return false;
            out.items.push_back(std::move(item));
        }
    }

    bool Map(int col, SiteNode& out) {
        out.kind = SiteNode::Kind::Map;
        out.pos = {lines_[at_].number + 1, col + 1};
        for (;;) {
            SkipBlank();
            if (at_ >= lines_.size() || lines_[at_].indent < col)
                return true;
            const Line& line = lines_[at_];
            const size_t keyLength = KeyLength(line.content);
            if (line.indent > col || keyLength == 0)
                return false;
            SiteNode key;
            key.kind = SiteNode::Kind::Scalar;
            key.pos = {line.number + 1, col + 1};
            key.text = line.content.substr(0, keyLength - 1);
            // A duplicate key gives up, leaving the text to yaml-cpp.
            if (out.Find(key.text))
                return false;
            std::string_view rest = line.content.substr(keyLength);
            const size_t skip = rest.find_first_not_of(' ');
            SiteNode value;
            // Column of a value on the key's line: "- port: 5" read at col 8 gives 8 + 5 + 1 = 14,
            // reported as 15.
            if (skip != std::string_view::npos && rest[skip] != '#') {
                if (!Scalar(rest.substr(skip), line.number, col + int(keyLength + skip), value))
                    return false;
                ++at_;
            } else {
                ++at_;
                SkipBlank();
                if (at_ >= lines_.size())
                    return false;
                const Line& next = lines_[at_];
                // A deeper block, or a sequence at the key's own column, is the value; anything
                // else means an empty value, which is left to yaml-cpp.
                if (next.indent > col) {
                    if (!Block(next.indent, false, value))
                        return false;
                } else if (next.indent == col && IsDash(next.content)) {
                    if (!Sequence(col, value))
                        return false;
                } else {
                    return false; // an empty value
                }
            }
            out.map.emplace_back(std::move(key), std::move(value));
        }
    }

    // A scalar that fills the rest of a line (a comment may follow).
    static bool Scalar(std::string_view s, int number, int col, SiteNode& out) {
        out.kind = SiteNode::Kind::Scalar;
        out.pos = {number + 1, col + 1};
        std::string_view after;
        // Double-quoted text must close on the line and hold no backslash, since escapes are not
        // decoded here.
        if (s[0] == '"') {
            const size_t close = s.find('"', 1);
            if (close == std::string_view::npos)
                return false;
            out.text = s.substr(1, close - 1);
            if (out.text.find('\\') != std::string::npos)
                return false;
            after = s.substr(close + 1);
            // "\"1\"x" fails: only a space or the end may follow the closing quote.
            if (!after.empty() && after[0] != ' ')
                return false;
        } else {
            const unsigned char c0 = s[0];
            // Plain scalars must begin with a letter, a figure, '_', '\\', '/' or '('; "-5", ".5"
            // or a tag or anchor give up.
            if (!std::isalnum(c0) && c0 != '_' && c0 != '\\' && c0 != '/' && c0 != '(')
                return false;
            size_t end = 0;
            for (; end < s.size(); ++end) {
                const char c = s[end];
                // " #" begins a comment and ends the value; a '#' with no space before it fails
                // below.
                if (c == ' ' && end + 1 < s.size() && s[end + 1] == '#')
                    break;
                if (c == ':' || c == '#' || c == '"' || c == '\'' || c == ',' || c == '[' ||
                    c == ']' || c == '{' || c == '}')
                    return false;
            }
            std::string_view text = s.substr(0, end);
            text = text.substr(0, text.find_last_not_of(' ') + 1);
            // The null spellings give up, so yaml-cpp decides what they mean.
            if (text == "null" || text == "Null" || text == "NULL")
                return false;
            out.text = text;
            after = s.substr(end);
        }
        const size_t more = after.find_first_not_of(' ');
        // Only spaces or a comment may follow the scalar.
        return more == std::string_view::npos || after[more] == '#';
    }
};

SiteNode FromYaml(const YAML::Node& node) {
    SiteNode out;
    const YAML::Mark m = node.Mark();
    // yaml-cpp marks are 0-based, hence + 1, matching the simple reader's positions.
    out.pos = {m.line + 1, m.column + 1};
    switch (node.Type()) {
    case YAML::NodeType::Scalar:
        out.kind = SiteNode::Kind::Scalar;
        out.text = node.Scalar();
        break;
    case YAML::NodeType::Sequence:
        out.kind = SiteNode::Kind::Sequence;
        for (const YAML::Node& item : node)
            out.items.push_back(FromYaml(item));
        break;
    case YAML::NodeType::Map:
        out.kind = SiteNode::Kind::Map;
        for (const auto& item : node)
            out.map.emplace_back(FromYaml(item.first), FromYaml(item.second));
        break;
    // Null and undefined nodes keep SiteNode's default kind and empty text.
    default:
        break;
    }
    return out;
}

} // namespace

// Linear search returning the first match; non-scalar keys never match.
const SiteNode* SiteNode::Find(std::string_view key) const {
    for (const auto& [k, v] : map)
        if (k.IsScalar() && k.text == key)
            return &v;
    return nullptr;
}

bool operator==(const SitePos& a, const SitePos& b) {
    return a.line == b.line && a.column == b.column;
}

// Positions count too, so trees from the two readers are equal only when their positions agree.
bool operator==(const SiteNode& a, const SiteNode& b) {
    return a.kind == b.kind && a.pos == b.pos && a.text == b.text && a.map == b.map &&
           a.items == b.items;
}

std::optional<SiteNode> ReadSimpleSiteTree(std::string_view text) {
    return SimpleReader(text).Read();
}

SiteNode ReadYamlSiteTree(const std::string& text) {
    return FromYaml(YAML::Load(text));
}

// The simple reader goes first; on any doubt the text goes to YAML::Load, which throws on text it
// cannot parse, and that exception is not caught here.
SiteNode ReadSiteTree(const std::string& text) {
    if (auto tree = ReadSimpleSiteTree(text))
        return std::move(*tree);
    return ReadYamlSiteTree(text);
}

} // namespace linvane
