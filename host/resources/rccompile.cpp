// Resource script parsing. One statement per line; blocks run to a line "end".
#include "rccompile.h"

#include "linvhost/dib.h"
#include "linvhost/resourceset.h"
#include "linvhost/styles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace linvrc {

namespace {

using linvhost::res::Bitmap;
using linvhost::res::ControlTemplate;
using linvhost::res::DialogTemplate;
using linvhost::res::ResourceSet;
using linvhost::res::StringEntry;

// The largest uint16_t value, 65535: the longest quoted text the parser accepts.
constexpr size_t kMaxText = std::numeric_limits<uint16_t>::max();

// Pairs a style's spelled name with its bit value, so script names can be matched exactly.
struct StyleName {
    const char* name;
    uint32_t value;
};

// #n turns the constant into its own spelling, so LINV_STYLE(WS_CHILD) becomes {"WS_CHILD",
// WS_CHILD}.
#define LINV_STYLE(n)                                                                              \
    { #n, n }
// The table is searched by exact name. The BS_ and SS_ entries exist so that writing one gives the
// "comes with the control's kind" error instead of "unknown style".
constexpr StyleName kStyles[] = {
    LINV_STYLE(WS_POPUP),
    LINV_STYLE(WS_CHILD),
    LINV_STYLE(WS_VISIBLE),
    LINV_STYLE(WS_DISABLED),
    LINV_STYLE(WS_CAPTION),
    LINV_STYLE(WS_BORDER),
    LINV_STYLE(WS_VSCROLL),
    LINV_STYLE(WS_HSCROLL),
    LINV_STYLE(WS_SYSMENU),
    LINV_STYLE(WS_GROUP),
    LINV_STYLE(WS_TABSTOP),
    LINV_STYLE(DS_MODALFRAME),
    LINV_STYLE(DS_SETFONT),
    LINV_STYLE(ES_LEFT),
    LINV_STYLE(ES_CENTER),
    LINV_STYLE(ES_RIGHT),
    LINV_STYLE(ES_AUTOHSCROLL),
    LINV_STYLE(ES_NUMBER),
    LINV_STYLE(CBS_DROPDOWN),
    LINV_STYLE(CBS_DROPDOWNLIST),
    LINV_STYLE(CBS_SORT),
    LINV_STYLE(CBS_HASSTRINGS),
    LINV_STYLE(LBS_NOTIFY),
    LINV_STYLE(LBS_SORT),
    LINV_STYLE(LBS_MULTIPLESEL),
    LINV_STYLE(LBS_OWNERDRAWFIXED),
    LINV_STYLE(LBS_HASSTRINGS),
    LINV_STYLE(LBS_NOINTEGRALHEIGHT),
    LINV_STYLE(LBS_WANTKEYBOARDINPUT),
    LINV_STYLE(LBS_EXTENDEDSEL),
    // Set by the control kinds (kKinds), never written on a control line.
    LINV_STYLE(BS_PUSHBUTTON),
    LINV_STYLE(BS_DEFPUSHBUTTON),
    LINV_STYLE(BS_CHECKBOX),
    LINV_STYLE(BS_AUTOCHECKBOX),
    LINV_STYLE(BS_GROUPBOX),
    LINV_STYLE(SS_LEFT),
    LINV_STYLE(SS_CENTER),
    LINV_STYLE(SS_RIGHT),
    LINV_STYLE(SS_BITMAP),
};
#undef LINV_STYLE

// A control kind fixes the window class and, for buttons and statics, the type bits;
// `prefix` names the class styles a line of that kind may add besides the WS_ ones.
struct Kind {
    // The keyword a control line starts with.
    const char* name;
    // The window class the control gets.
    const char* cls;
    // The type bits OR-ed into every control of this kind.
    uint32_t style;
    // When nullptr, only WS_ styles may be written on the line.
    const char* prefix;
};

constexpr Kind kKinds[] = {
    {"text", "STATIC", SS_LEFT, nullptr},
    {"ctext", "STATIC", SS_CENTER, nullptr},
    {"rtext", "STATIC", SS_RIGHT, nullptr},
    {"picture", "STATIC", SS_BITMAP, nullptr},
    {"groupbox", "BUTTON", BS_GROUPBOX, nullptr},
    {"button", "BUTTON", BS_PUSHBUTTON, nullptr},
    {"defbutton", "BUTTON", BS_DEFPUSHBUTTON, nullptr},
    {"checkbox", "BUTTON", BS_CHECKBOX, nullptr},
    {"autocheckbox", "BUTTON", BS_AUTOCHECKBOX, nullptr},
    {"edit", "EDIT", ES_LEFT, "ES_"},
    {"combobox", "COMBOBOX", 0, "CBS_"},
    {"listbox", "LISTBOX", 0, "LBS_"},
};

// The top-level keywords. Block treats one of these at the start of a line as a sign that the
// previous block's 'end' is missing.
const char* const kStatements[] = {"strings", "dialog", "bitmap", "version"};

// quoted separates "end" written as text from the keyword end.
struct Token {
    bool quoted = false;
    std::string text;
};

std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// "a button", "an edit".
std::string Article(const std::string& noun) {
    // Only lowercase vowels count. Callers pass kind names from kKinds, which are never empty.
    return (std::string("aeiou").find(noun[0]) != std::string::npos ? "an " : "a ") + noun;
}

// Splits the whole script into lines up front. Next() advances through them and retokenizes into
// toks_, which Word, Text, Number and NoMore read by position. Each statement handler consumes its
// block's lines through Block. Errors are thrown as CompileError carrying lineNo_. Results
// accumulate in out_, and picture references are checked only after the last line.
class Parser {
  public:
    Parser(const std::string& text, std::string name, std::filesystem::path dir)
        : name_(std::move(name)), dir_(std::move(dir)) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            // Drops a trailing CR so scripts with CRLF line ends parse the same.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines_.push_back(std::move(line));
        }
    }

    // Each top-level line must start with a keyword. 'strings' and 'version' allow nothing after
    // it; 'dialog' and 'bitmap' check their own arguments.
    Output Run() {
        while (Next()) {
            const std::string& kw = Word(0, "a statement");
            if (kw == "strings") {
                NoMore(1);
                Strings();
            } else if (kw == "dialog") {
                Dialog();
            } else if (kw == "bitmap") {
                BitmapStatement();
            } else if (kw == "version") {
                NoMore(1);
                Version();
            } else if (kw == "end") {
                Fail("'end' without a block to close");
            } else {
                Fail("unknown statement " + Quote(kw));
            }
        }
        // This runs after all lines are read, so a dialog may refer to a bitmap defined further
        // down.
        CheckPictures();
        return std::move(out_);
    }

  private:
    // Line numbers in messages are 1-based, as set by Next().
    [[noreturn]] void FailAt(size_t line, const std::string& why) const {
        throw CompileError(name_ + ":" + std::to_string(line) + ": " + why);
    }
    [[noreturn]] void Fail(const std::string& why) const { FailAt(lineNo_, why); }

    // Moves to the next line that holds anything; false at the end of the script.
    bool Next() {
        while (index_ < lines_.size()) {
            // lineNo_ ends up as the 1-based number of the line just read. Blank and comment-only
            // lines tokenize to nothing and are skipped.
            lineNo_ = ++index_;
            toks_ = Tokenize(lines_[index_ - 1]);
            if (!toks_.empty())
                return true;
        }
        return false;
    }

    std::vector<Token> Tokenize(const std::string& line) const {
        std::vector<Token> toks;
        size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (c == '#') {
                break;
            } else if (c == '"') {
                toks.push_back({true, Quoted(line, i)});
            } else {
                size_t start = i;
                // A word ends only at a space, tab or quote. So "a#b" is one token, and a quote
                // right after a word starts a separate quoted token.
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '"')
                    ++i;
                toks.push_back({false, line.substr(start, i - start)});
            }
        }
        return toks;
    }

    // Reads the quoted text starting at line[i] == '"'; leaves i after the closing mark.
    std::string Quoted(const std::string& line, size_t& i) const {
        std::string text;
        for (++i; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') {
                ++i;
                // The limit applies to the unescaped text, checked once the closing quote is
                // found.
                if (text.size() > kMaxText)
                    Fail("text longer than 65535 bytes");
                return text;
            }
            // Raw control characters other than tab are refused. Newlines can still be written as
            // \n.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                Fail("control character in a string");
            if (c != '\\') {
                text += c;
                continue;
            }
            // A backslash as the last character leaves the loop and reports "unterminated string".
            if (++i == line.size())
                break;
            switch (line[i]) {
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case '"':
                text += '"';
                break;
            case '\\':
                text += '\\';
                break;
            default:
                Fail("unknown escape '\\" + std::string(1, line[i]) + "' in a string");
            }
        }
        Fail("unterminated string");
    }

    // A quoted token is refused here, so "end" in quotes never acts as the keyword.
    const std::string& Word(size_t at, const char* what) const {
        if (at >= toks_.size())
            Fail(std::string("missing ") + what);
        if (toks_[at].quoted)
            Fail(std::string("expected ") + what + ", found a quoted text");
        return toks_[at].text;
    }

    const std::string& Text(size_t at, const char* what) const {
        if (at >= toks_.size())
            Fail(std::string("missing ") + what);
        if (!toks_[at].quoted)
            Fail(std::string(what) + " must be quoted, found " + Quote(toks_[at].text));
        return toks_[at].text;
    }

    // Accepts an optional '-' followed by decimal digits, at most 10 characters including the
    // sign. So "-", "+5" and "0x10" are "not a number" before the range check. Word tokens are
    // never empty, so w[0] exists.
    long Number(size_t at, const char* what, long lo, long hi) const {
        const std::string& w = Word(at, what);
        size_t digits = w[0] == '-' ? 1 : 0;
        if (w.size() == digits || w.size() > 10 ||
            !std::all_of(w.begin() + static_cast<long>(digits), w.end(),
                         [](char c) { return c >= '0' && c <= '9'; }))
            Fail(std::string(what) + " " + Quote(w) + " is not a number");
        long v = std::stol(w);
        if (v < lo || v > hi)
            Fail(std::string(what) + " " + w + " is out of range " + std::to_string(lo) + ".." +
                 std::to_string(hi));
        return v;
    }

    // The range starts at 1, so 0 is never a valid resource id.
    uint16_t Id(size_t at, const char* what) const {
        return static_cast<uint16_t>(Number(at, what, 1, 65535));
    }

    // count is how many tokens the line may have. Anything at index count or later is reported.
    void NoMore(size_t count) const {
        if (toks_.size() > count) {
            const Token& t = toks_[count];
            Fail("unexpected " + (t.quoted ? std::string("quoted text") : Quote(t.text)) +
                 " at the end of the line");
        }
    }

    // Runs `line` for each line of a block up to its "end"; `what` names the block.
    template <typename F> void Block(const std::string& what, F line) {
        // Saving the opening line makes an unclosed block point at where it began, not at the end
        // of the file.
        size_t opened = lineNo_;
        while (Next()) {
            if (!toks_[0].quoted) {
                const std::string& w = toks_[0].text;
                if (w == "end") {
                    NoMore(1);
                    return;
                }
                if (std::find(std::begin(kStatements), std::end(kStatements), w) !=
                    std::end(kStatements))
                    Fail(Quote(w) + " inside " + what + ": is its 'end' missing?");
            }
            line();
        }
        FailAt(opened, what + " is not closed with 'end'");
    }

    // stringIds_ outlives the block, so several strings blocks may appear, but an id must be
    // unique across all of them.
    void Strings() {
        Block("the strings block", [&] {
            uint16_t id = Id(0, "string id");
            const std::string& text = Text(1, "the string");
            NoMore(2);
            if (text.empty())
                Fail("string " + std::to_string(id) + " is empty (it would read as missing)");
            if (!stringIds_.insert(id).second)
                Fail("string " + std::to_string(id) + " is defined twice");
            out_.set.strings.push_back({id, text});
        });
    }

    // The file is resolved against the script's directory and recorded in inputs, so the depfile
    // lists it.
    void BitmapStatement() {
        uint16_t id = Id(1, "bitmap id");
        const std::string& file = Text(2, "the bitmap file name");
        NoMore(3);
        if (FindBitmap(id))
            Fail("bitmap " + std::to_string(id) + " is defined twice");
        std::filesystem::path path = dir_ / file;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            Fail("cannot read bitmap file " + Quote(file));
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        std::string reason;
        std::vector<uint8_t> dib = DibFromBmp(bytes, reason);
        if (dib.empty())
            Fail("bitmap file " + Quote(file) + ": " + reason);
        out_.set.bitmaps.push_back({id, std::move(dib)});
        out_.inputs.push_back(path);
    }

    const Bitmap* FindBitmap(uint16_t id) const {
        for (const Bitmap& b : out_.set.bitmaps)
            if (b.id == id)
                return &b;
        return nullptr;
    }

    // Only one version block is allowed. Each of the four keys must appear exactly once; a missing
    // one is reported at the block's opening line.
    void Version() {
        if (haveVersion_)
            Fail("a second version block");
        haveVersion_ = true;
        size_t opened = lineNo_;
        auto& v = out_.set.version;
        std::set<std::string> seen;
        Block("the version block", [&] {
            const std::string& key = Word(0, "a version entry");
            if (key == "file" || key == "product") {
                ParseVersion(Word(1, "a version number"),
                             key == "file" ? v.fileVersion : v.productVersion);
                NoMore(2);
            } else if (key == "module" || key == "description") {
                (key == "module" ? v.moduleName : v.description) = Text(1, "the text");
                NoMore(2);
            } else {
                Fail("unknown version entry " + Quote(key));
            }
            if (!seen.insert(key).second)
                Fail(Quote(key) + " is given twice");
        });
        for (const char* key : {"file", "product", "module", "description"})
            if (!seen.count(key))
                FailAt(opened, std::string("the version block has no '") + key + "'");
    }

    void ParseVersion(const std::string& text, uint16_t (&parts)[4]) const {
        std::vector<std::string> fields(1);
        for (char c : text) {
            if (c == '.')
                fields.emplace_back();
            else
                fields.back() += c;
        }
        auto digits = [](const std::string& f) {
            return !f.empty() && f.size() <= 5 &&
                   std::all_of(f.begin(), f.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (fields.size() != 4 || !std::all_of(fields.begin(), fields.end(), digits))
            Fail("version " + Quote(text) + " must be four numbers a.b.c.d");
        for (int i = 0; i < 4; ++i) {
            long n = std::stol(fields[i]);
            if (n > 65535)
                Fail("version " + Quote(text) + " has a part above 65535");
            parts[i] = static_cast<uint16_t>(n);
        }
    }

    // Reads style names from toks_[from...] into `names`; `allowed` tells which fit.
    template <typename Allowed>
    uint32_t Styles(size_t from, const std::string& owner, Allowed allowed,
                    std::set<std::string>& names) const {
        // The checks run in order: unknown name, kind-fixed BS_/SS_ name, not allowed for the
        // owner, then repeated. The result is the OR of the values.
        uint32_t style = 0;
        for (size_t i = from; i < toks_.size(); ++i) {
            const std::string& name = Word(i, "a style name");
            auto it = std::find_if(std::begin(kStyles), std::end(kStyles),
                                   [&](const StyleName& s) { return name == s.name; });
            if (it == std::end(kStyles))
                Fail("unknown style " + Quote(name));
            // rfind(prefix, 0) == 0 is a prefix test: it matches only at position 0.
            if (name.rfind("BS_", 0) == 0 || name.rfind("SS_", 0) == 0)
                Fail("style " + Quote(name) + " comes with the control's kind and is not written");
            if (!allowed(name))
                Fail("style " + Quote(name) + " does not apply to " + owner);
            if (!names.insert(name).second)
                Fail("style " + Quote(name) + " is given twice");
            style |= it->value;
        }
        return style;
    }

    // Each entry key may appear once. 'size' must come before any control, because Control checks
    // each control's bounds against d.cx and d.cy.
    void Dialog() {
        DialogTemplate d;
        d.id = Id(1, "dialog id");
        NoMore(2);
        for (const DialogTemplate& other : out_.set.dialogs)
            if (other.id == d.id)
                Fail("dialog " + std::to_string(d.id) + " is defined twice");
        const size_t opened = lineNo_;
        const std::string what = "dialog " + std::to_string(d.id);
        std::set<std::string> seen;
        std::set<int32_t> ids;
        Block(what, [&] {
            const std::string& key = Word(0, "a dialog entry or control kind");
            auto once = [&] {
                if (!seen.insert(key).second)
                    Fail(Quote(key) + " is given twice in " + what);
            };
            if (key == "caption") {
                once();
                d.caption = Text(1, "the caption");
                NoMore(2);
            } else if (key == "size") {
                once();
                d.cx = static_cast<int16_t>(Number(1, "width", 1, 32767));
                d.cy = static_cast<int16_t>(Number(2, "height", 1, 32767));
                NoMore(3);
            } else if (key == "origin") {
                once();
                d.x = static_cast<int16_t>(Number(1, "x", -32768, 32767));
                d.y = static_cast<int16_t>(Number(2, "y", -32768, 32767));
                NoMore(3);
            } else if (key == "font") {
                once();
                d.pointSize = static_cast<uint16_t>(Number(1, "point size", 1, 255));
                d.font = Text(2, "the font name");
                if (d.font.empty())
                    Fail("empty font name");
                NoMore(3);
            } else if (key == "style") {
                once();
                std::set<std::string> names;
                d.style |= Styles(
                    1, "a dialog",
                    [](const std::string& n) {
                        return n.rfind("WS_", 0) == 0 || n.rfind("DS_", 0) == 0;
                    },
                    names);
            } else {
                if (!seen.count("size"))
                    Fail("'size' must come before the controls of " + what);
                ControlTemplate c = Control(d);
                // Controls with id "-" (-1) may repeat. Other ids must be unique within this
                // dialog only.
                if (c.id != -1 && !ids.insert(c.id).second)
                    Fail("control id " + std::to_string(c.id) + " is used twice in " + what);
                d.controls.push_back(std::move(c));
            }
        });
        if (!seen.count("size"))
            FailAt(opened, what + " has no 'size'");
        // DS_SETFONT is added whenever a font is given, whether or not the style line lists it.
        if (!d.font.empty())
            d.style |= DS_SETFONT;
        out_.set.dialogs.push_back(std::move(d));
    }

    // Expects the layout: kind, id, text, x, y, width, height, then optional style names from
    // token 7 onward.
    ControlTemplate Control(const DialogTemplate& d) {
        const std::string& kindName = toks_[0].text;
        auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [&](const Kind& k) { return kindName == k.name; });
        if (kind == std::end(kKinds))
            Fail("unknown control kind " + Quote(kindName));
        if (toks_.size() < 7)
            Fail(Article(kindName) + " needs an id, a text and x, y, width and height");

        ControlTemplate c;
        c.cls = kind->cls;
        const std::string& idText = Word(1, "control id");
        // "-" gives id -1. Otherwise 0 is allowed here, unlike Id, which starts at 1.
        c.id = idText == "-" ? -1 : static_cast<int32_t>(Number(1, "control id", 0, 65535));
        if (kindName == "picture") {
            // A picture's text holds the bitmap id in decimal, so bitmap 12 gives "12". The line
            // is recorded so CheckPictures can report it.
            uint16_t bitmap = Id(2, "bitmap id of the picture");
            c.text = std::to_string(bitmap);
            pictures_.push_back({lineNo_, bitmap});
        } else {
            c.text = Text(2, "the text of a control");
        }
        c.x = static_cast<int16_t>(Number(3, "x", -32768, 32767));
        c.y = static_cast<int16_t>(Number(4, "y", -32768, 32767));
        // Control width and height may be 0, unlike the dialog's size, which starts at 1.
        c.cx = static_cast<int16_t>(Number(5, "width", 0, 32767));
        c.cy = static_cast<int16_t>(Number(6, "height", 0, 32767));

        const std::string owner = Article(kindName) + " control";
        const char* prefix = kind->prefix;
        std::set<std::string> names;
        uint32_t extra = Styles(
            7, owner,
            [&](const std::string& n) {
                // Controls always get WS_CHILD below, so WS_POPUP is refused.
                if (n == "WS_POPUP")
                    return false;
                return n.rfind("WS_", 0) == 0 || (prefix && n.rfind(prefix, 0) == 0);
            },
            names);
        auto exclusive = [&](const char* a, const char* b) {
            if (names.count(a) && names.count(b))
                Fail(std::string(a) + " and " + b + " exclude each other");
        };
        exclusive("CBS_DROPDOWN", "CBS_DROPDOWNLIST");
        exclusive("ES_LEFT", "ES_CENTER");
        exclusive("ES_LEFT", "ES_RIGHT");
        exclusive("ES_CENTER", "ES_RIGHT");
        if (kindName == "combobox" && !names.count("CBS_DROPDOWN") &&
            !names.count("CBS_DROPDOWNLIST"))
            Fail("a combobox needs CBS_DROPDOWN or CBS_DROPDOWNLIST");
        // WS_CHILD and WS_VISIBLE are always set, together with the kind's type bits and the
        // written styles.
        c.style = WS_CHILD | WS_VISIBLE | kind->style | extra;

        // The sum is computed in int, so it cannot wrap at int16. For example, a dialog 100 wide
        // with a control at x 90 and width 20 reaches 110 and fails.
        if (c.x < 0 || c.y < 0 || c.x + c.cx > d.cx)
            Fail("the control does not lie within the dialog's " + std::to_string(d.cx) +
                 " units of width");
        // A combo box's height includes its drop-down list, which may hang below.
        if (kindName != "combobox" && c.y + c.cy > d.cy)
            Fail("the control does not lie within the dialog's " + std::to_string(d.cy) +
                 " units of height");
        return c;
    }

    // Reports the first picture, in script order, whose bitmap id was never defined.
    void CheckPictures() const {
        for (const auto& [line, bitmap] : pictures_)
            if (!FindBitmap(bitmap))
                FailAt(line, "the picture names bitmap " + std::to_string(bitmap) +
                                 ", which the script does not define");
    }

    // Script name used as the prefix of every error message.
    std::string name_;
    // Directory that bitmap file names are resolved against.
    std::filesystem::path dir_;
    std::vector<std::string> lines_;
    // Index of the next line to read; lineNo_ holds the current one.
    size_t index_ = 0;
    size_t lineNo_ = 0;
    std::vector<Token> toks_;
    Output out_;
    std::set<uint16_t> stringIds_;
    bool haveVersion_ = false;
    std::vector<std::pair<size_t, uint16_t>> pictures_; // (line, bitmap id)
};

// The top byte is cast before shifting by 24, so the result is built unsigned. The caller must
// have at least at + 4 bytes.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

} // namespace

// Turns a BMP file into a packed DIB: it drops the 14-byte file header and keeps the 40-byte info
// header, the colour table and the pixel rows. On failure it returns an empty vector with `reason`
// set. Header fields are read at their BMP offsets, for example the pixel offset at 10 and the
// used-colour count at 46.
std::vector<uint8_t> DibFromBmp(const std::vector<uint8_t>& file, std::string& reason) {
    constexpr size_t kFileHeader = 14, kInfoHeader = 40;
    auto fail = [&](std::string why) {
        reason = std::move(why);
        return std::vector<uint8_t>();
    };
    if (file.size() < kFileHeader + kInfoHeader)
        return fail("too short for a bitmap file");
    if (file[0] != 'B' || file[1] != 'M')
        return fail("not a bitmap file (no 'BM' signature)");
    const uint32_t bitsAt = Le32(file, 10);
    const uint32_t headerSize = Le32(file, 14);
    const int32_t width = static_cast<int32_t>(Le32(file, 18));
    const int32_t height = static_cast<int32_t>(Le32(file, 22));
    const uint16_t planes = Le16(file, 26);
    const uint16_t bpp = Le16(file, 28);
    const uint32_t compression = Le32(file, 30);
    const uint32_t used = Le32(file, 46);
    if (headerSize != kInfoHeader)
        return fail("its header is " + std::to_string(headerSize) +
                    " bytes long, not the 40-byte header");
    // Only positive heights are accepted, which means rows are stored bottom-up.
    if (width <= 0 || height <= 0)
        return fail("width and height must be positive (rows stored bottom-up)");
    if (planes != 1)
        return fail("it has " + std::to_string(planes) + " planes, not 1");
    if (!linvhost::dib::SupportedBitmapDepth(bpp))
        return fail(std::to_string(bpp) + " bits per pixel is not supported (1, 4, 8 or 24)");
    if (compression != 0)
        return fail("compressed bitmaps are not supported");
    const uint64_t maxColours = linvhost::dib::ColourTableEntries(bpp, 0);
    // A used-colour count of 0 means the full table for the depth.
    const uint64_t colours = used ? used : maxColours;
    if (colours > maxColours)
        return fail("a colour table of " + std::to_string(colours) + " entries does not fit " +
                    std::to_string(bpp) + " bits per pixel");
    // This is the file offset where the colour table ends: 54 bytes of headers plus 4 bytes per
    // entry. It must not pass the start of the pixels.
    const uint64_t tableEnd = kFileHeader + kInfoHeader + 4 * colours;
    if (tableEnd > bitsAt)
        return fail("the colour table overlaps the pixels");
    // Rows are padded to 4 bytes. For example, width 10 at 24 bits per pixel gives 240 bits, (240
    // + 31) / 32 = 8, times 4 = 32 bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
    const uint64_t bits = stride * static_cast<uint64_t>(height);
    // Written as a subtraction from the file size, so a huge pixel size cannot wrap the bounds
    // check.
    if (bitsAt > file.size() || bits > file.size() - bitsAt)
        return fail("the pixels run past the end of the file");

    // Any bytes between the colour table and the pixels are dropped, so in the DIB the pixels
    // follow the table directly.
    std::vector<uint8_t> dib(file.begin() + kFileHeader,
                             file.begin() + static_cast<long>(tableEnd));
    dib.insert(dib.end(), file.begin() + bitsAt, file.begin() + static_cast<long>(bitsAt + bits));
    return dib;
}

// name appears in error messages, and dir is where bitmap file names are resolved.
Output Compile(const std::string& text, const std::string& name, const std::filesystem::path& dir) {
    return Parser(text, name, dir).Run();
}

// Bitmap paths are taken relative to the script's own directory. An unreadable script throws the
// same "file: reason" form as parse errors.
Output CompileFile(const std::filesystem::path& script) {
    std::ifstream in(script, std::ios::binary);
    if (!in)
        throw CompileError(script.string() + ": cannot read the script");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Compile(text, script.string(), script.parent_path());
}

} // namespace linvrc
