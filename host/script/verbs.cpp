// The verbs of the UI-script language and the words of its keys: the only place that
// spells them. docs/ui-script.md lists the same verbs with the same shapes (checked by
// verbs_test.cpp).
#include "verbs.h"

#include "actions.h"
#include "linvhost/windowview.h"

#include <stdexcept>

namespace linvhost::script {

namespace {

// The keys of a `key` line.
struct KeyRow {
    UINT vk;
    const char* word;
};
// One table read both ways, by KeyWord and KeyCode; its order is the order KeyWords lists the
// words in error texts.
constexpr KeyRow kKeys[] = {
    {VK_UP, "up"}, {VK_DOWN, "down"}, {VK_HOME, "home"}, {VK_END, "end"}, {VK_SPACE, "space"},
};

// Reads args[0] as the line's text, so it relies on the line already fitting picture's "T" shape.
// An empty text gives the error; any other text gives "".
std::string NeedsFileName(const Line& line) {
    return line.args[0].text.empty() ? "'" + Name(line.verb) + "' needs a file name" : "";
}

// Wraps MessageBoxAnswerWords in a plain function so it fits the table's words column beside
// KeyWords.
std::vector<std::string> AnswerWords() {
    return MessageBoxAnswerWords();
}

// Every verb, in the order of Verb. Columns: verb, name, shape, words of a W argument and
// what they are called, further check, on a waiting window, on a waiting box, moves.
const std::vector<VerbRule> kVerbs = {
    {Verb::Click, "click", "N", nullptr, "", nullptr, ClickControl, nullptr, true},
    {Verb::Check, "check", "N", nullptr, "", nullptr, SetCheck, nullptr, true},
    {Verb::Uncheck, "uncheck", "N", nullptr, "", nullptr, SetCheck, nullptr, true},
    {Verb::Focus, "focus", "N", nullptr, "", nullptr, FocusControl, nullptr, true},
    {Verb::Type, "type", "NT", nullptr, "", nullptr, TypeInto, nullptr, true},
    {Verb::Select, "select", "NS", nullptr, "", nullptr, SelectEntry, nullptr, true},
    {Verb::SelectRows, "select-rows", "NR", nullptr, "", nullptr, SetRows, nullptr, true},
    {Verb::DeselectRows, "deselect-rows", "NR", nullptr, "", nullptr, SetRows, nullptr, true},
    {Verb::DoubleClick, "dblclick", "NN", nullptr, "", nullptr, DoubleClickRow, nullptr, true},
    {Verb::Key, "key", "NW", KeyWords, "key", nullptr, PressKey, nullptr, true},
    {Verb::Ok, "ok", "", nullptr, "", nullptr, PressOwnButton, nullptr, true},
    {Verb::Cancel, "cancel", "", nullptr, "", nullptr, PressOwnButton, nullptr, true},
    {Verb::Apply, "apply", "", nullptr, "", nullptr, PressOwnButton, nullptr, true},
    {Verb::Answer, "answer", "W", AnswerWords, "answer", nullptr, nullptr, AnswerBox, true},
    {Verb::Dump, "dump", "", nullptr, "", nullptr, DumpWindow, nullptr, false},
    {Verb::Picture, "picture", "T", nullptr, "", NeedsFileName, PictureOfWindow, PictureOfBox,
     false},
    {Verb::Cuts, "cuts", "", nullptr, "", nullptr, CutsOfWindow, nullptr, false},
    {Verb::ExpectTitle, "expect title", "T", nullptr, "", nullptr, ExpectTitle, nullptr, false},
    {Verb::ExpectMessage, "expect message", "T", nullptr, "", nullptr, nullptr, ExpectMessage,
     false},
    {Verb::ExpectText, "expect text", "NT", nullptr, "", nullptr, ExpectText, nullptr, false},
};

} // namespace

// Puts `last` before the final word and ", " between the others: {"a","b","c"} with " or " gives
// "a" at i=0, ", b" at i=1, " or c" at i=2. One word comes back alone, and no words give "".
std::string Join(const std::vector<std::string>& words, const char* last) {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i)
        out += (i == 0 ? "" : i + 1 == words.size() ? last : ", ") + words[i];
    return out;
}

const std::vector<VerbRule>& Verbs() {
    return kVerbs;
}

// at() throws out_of_range for a Verb past the end of the table; the verb comparison throws
// logic_error when a row sits at the wrong index, so indexing by the Verb value stays valid.
const VerbRule& RuleOf(Verb verb) {
    const VerbRule& rule = kVerbs.at(size_t(verb));
    if (rule.verb != verb)
        throw std::logic_error("the table of verbs is out of order");
    return rule;
}

// The names are copied once, on the first call, into a static vector of strings so a reference can
// be returned. Going through RuleOf makes an out-of-order table throw here too.
const std::string& Name(Verb verb) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const VerbRule& rule : kVerbs)
            all.push_back(rule.name);
        return all;
    }();
    return names.at(size_t(RuleOf(verb).verb));
}

std::vector<std::string> KeyWords() {
    std::vector<std::string> words;
    for (const KeyRow& k : kKeys)
        words.push_back(k.word);
    return words;
}

// Gives "" for a code that has no word; KeyCode gives 0 for a word that has no key, so 0 stands
// for "no key".
std::string KeyWord(UINT vk) {
    for (const KeyRow& k : kKeys)
        if (k.vk == vk)
            return k.word;
    return "";
}

UINT KeyCode(const std::string& word) {
    for (const KeyRow& k : kKeys)
        if (k.word == word)
            return k.vk;
    return 0;
}

// Builds the "takes ..." part of an error from the shape. With the default separator, "NW" for key
// gives "a control id and a key (up, down, home, end, space)". "W" joins with " or ", and an empty
// or unlisted shape gives "nothing".
std::string ShapeHelp(const VerbRule& rule) {
    const std::string shape = rule.shape;
    if (shape == "N")
        return "a control id";
    if (shape == "NT")
        return "a control id and a \"text\"";
    if (shape == "NS")
        return "a control id and an entry (\"text\" or #index)";
    if (shape == "NR")
        return "a control id and one or more row numbers";
    if (shape == "NN")
        return "a control id and a row number";
    if (shape == "NW")
        return std::string("a control id and a ") + rule.wordIs + " (" + Join(rule.words()) + ")";
    if (shape == "W")
        return Join(rule.words(), " or ");
    if (shape == "T")
        return "a \"text\"";
    return "nothing";
}

// Each shape letter takes one argument in turn. R takes every remaining argument, needs at least
// one, accepts only numbers and returns at once, so it only works as the last letter. For example,
// "NR" with 1003, 1, 5 gives true.
bool Matches(const std::vector<Arg>& args, const std::string& shape) {
    size_t i = 0;
    for (char s : shape) {
        if (s == 'R') {
            if (i >= args.size())
                return false;
            for (; i < args.size(); ++i)
                if (args[i].kind != Arg::Number)
                    return false;
            return true;
        }
        if (i >= args.size())
            return false;
        const Arg& a = args[i++];
        // S accepts either a quoted text or an #index, the two ways an entry can be named.
        bool ok = (s == 'N' && a.kind == Arg::Number) || (s == 'T' && a.kind == Arg::Text) ||
                  (s == 'W' && a.kind == Arg::Word) ||
                  (s == 'S' && (a.kind == Arg::Text || a.kind == Arg::Index));
        if (!ok)
            return false;
    }
    // Refuses arguments left over after the shape ends: shape "" with one argument gives false.
    return i == args.size();
}

} // namespace linvhost::script
