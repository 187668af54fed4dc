// Reading and writing the lines of a UI script.
//
// A line is an action and its arguments, separated by blanks:
//   line     = [ verb { arg } ] [ comment ]
//   verb     = word [ word ]            (the names of verbs.cpp: "click", "expect title")
//   arg      = number | "#" number | text | word
//   number   = digit { digit }          (at most 2147483647)
//   text     = '"' { char | '\"' | '\\' | '\n' } '"'
//   comment  = "#" { any }              (a # not followed at once by a digit)
// A script is UTF-8 text; a text's characters become the 8-bit characters (Windows-1252)
// controls hold, and are written back as UTF-8, so a line reads back as the same bytes.
// Each verb takes the arguments of its shape (verbs.h). Write produces exactly this form,
// so a written line reads back as the same line.
#include "language.h"

#include "linvhost/user.h"
#include "registry/codepage.h"
#include "verbs.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>

namespace linvhost::script {

namespace {

// Every number of a script (control ids, entry indices, rows) is at most this.
constexpr int32_t kMaxNumber = std::numeric_limits<int32_t>::max();

[[noreturn]] void Refuse(const std::string& reason) {
    throw SyntaxError{reason};
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The value of a run of decimal digits; false when it is larger than kMaxNumber.
bool ParseNumber(const std::string& digits, int32_t& value) {
    int64_t v = 0;
    for (char d : digits) {
        v = v * 10 + (d - '0');
        if (v > kMaxNumber)
            return false;
    }
    value = int32_t(v);
    return true;
}

// The text that starts at the quote at `i`; `i` ends past its closing quote.
std::string ReadText(const std::string& line, size_t& i) {
    const size_t i0 = i;
    std::string text;
    for (size_t j = i + 1;; ++j) {
        if (j >= line.size())
            Refuse("text without closing quote");
        if (line[j] == '"') {
            i = j + 1;
            std::string bytes, why;
            if (!codepage::TextOfUtf8(text, bytes, why))
                Refuse("text " + line.substr(i0, j + 1 - i0) + ": " + why +
                       " (a script is UTF-8 text of Windows-1252 characters)");
            return bytes;
        }
        if (line[j] == '\\') {
            if (j + 1 >= line.size())
                Refuse("text without closing quote");
            char e = line[++j];
            if (e == 'n')
                text += '\n';
            else if (e == '"' || e == '\\')
                text += e;
            else
                Refuse(std::string("unknown escape \\") + e);
            continue;
        }
        text += line[j];
    }
}

// Splits one line into words, numbers, "texts" and #indices; # before anything but a
// digit starts a comment.
std::vector<Arg> Tokenize(const std::string& line) {
    std::vector<Arg> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        if (c == '#') {
            if (i + 1 >= line.size() || !IsDigit(line[i + 1]))
                return out; // a comment
            size_t j = i + 1;
            while (j < line.size() && IsDigit(line[j]))
                ++j;
            if (j < line.size() && !IsSpace(line[j]))
                Refuse("bad index '" + line.substr(i, j - i + 1) + "'");
            Arg a{Arg::Index, line.substr(i, j - i), 0};
            if (!ParseNumber(line.substr(i + 1, j - i - 1), a.number))
                Refuse("index " + a.text + " is out of range (at most " +
                       std::to_string(kMaxNumber) + ")");
            out.push_back(a);
            i = j;
            continue;
        }
        if (c == '"') {
            out.push_back(Arg::OfText(ReadText(line, i)));
            continue;
        }
        size_t j = i;
        while (j < line.size() && !IsSpace(line[j]) && line[j] != '"')
            ++j;
        std::string word = line.substr(i, j - i);
        bool digits = word.find_first_not_of("0123456789") == std::string::npos;
        Arg a{digits ? Arg::Number : Arg::Word, word, 0};
        if (digits && !ParseNumber(word, a.number))
            Refuse("number " + word + " is out of range (at most " + std::to_string(kMaxNumber) +
                   ")");
        out.push_back(a);
        i = j;
    }
    return out;
}

// The words of a verb's name: "expect title" -> {"expect", "title"}.
std::vector<std::string> NameWords(const char* name) {
    std::vector<std::string> words;
    std::string n = name;
    for (size_t at = 0; at <= n.size();) {
        size_t end = std::min(n.find(' ', at), n.size());
        words.push_back(n.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// The verb the tokens begin with; `used` is the number of tokens its name takes.
const VerbRule& FindVerb(const std::vector<Arg>& tokens, size_t& used) {
    const std::string& first = tokens[0].text;
    std::vector<std::string> seconds; // of the two-word verbs that begin with `first`
    for (const VerbRule& rule : Verbs()) {
        std::vector<std::string> words = NameWords(rule.name);
        if (words[0] != first)
            continue;
        if (words.size() == 1) {
            used = 1;
            return rule;
        }
        seconds.push_back(words[1]);
        if (tokens.size() > 1 && tokens[1].kind == Arg::Word && tokens[1].text == words[1]) {
            used = 2;
            return rule;
        }
    }
    if (seconds.empty())
        Refuse("unknown action '" + first + "'");
    Refuse(first + " what? (" + Join(seconds, " or ") + ")");
}

// The error of a line's arguments for its verb, "" when they fit.
std::string CheckArgs(const VerbRule& rule, const Line& line) {
    if (!Matches(line.args, rule.shape))
        return "'" + std::string(rule.name) + "' takes " + ShapeHelp(rule);
    if (rule.words)
        for (const Arg& a : line.args)
            if (a.kind == Arg::Word) {
                std::vector<std::string> words = rule.words();
                if (std::find(words.begin(), words.end(), a.text) == words.end())
                    return std::string("unknown ") + rule.wordIs + " '" + a.text + "' (" +
                           Join(words) + ")";
            }
    return rule.check ? rule.check(line) : "";
}

} // namespace

bool Parse(const std::string& text, Line& line) {
    std::vector<Arg> tokens = Tokenize(text);
    if (tokens.empty())
        return false;
    if (tokens[0].kind != Arg::Word)
        Refuse("a line must begin with an action");
    size_t used = 0;
    const VerbRule& rule = FindVerb(tokens, used);
    line.verb = rule.verb;
    line.args.assign(tokens.begin() + long(used), tokens.end());
    if (std::string error = CheckArgs(rule, line); !error.empty())
        Refuse(error);
    return true;
}

std::string Write(const Line& line) {
    const VerbRule& rule = RuleOf(line.verb);
    if (std::string error = CheckArgs(rule, line); !error.empty())
        throw std::logic_error("a recorded line does not fit its verb: " + error);
    std::string out = rule.name;
    for (const Arg& a : line.args) {
        out += ' ';
        switch (a.kind) {
        case Arg::Number:
            out += std::to_string(a.number);
            break;
        case Arg::Index:
            out += "#" + std::to_string(a.number);
            break;
        case Arg::Text:
            out += Quote(a.text);
            break;
        case Arg::Word:
            out += a.text;
            break;
        }
    }
    return out;
}

std::string Comment(const std::string& text) {
    return "# " + text;
}

} // namespace linvhost::script
