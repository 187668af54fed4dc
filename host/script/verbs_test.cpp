// The table of verbs: every verb reads back what it writes, a recorder cannot write a
// line the parser would refuse, and the language's documentation lists every verb with
// its shape.
#include "script/language.h"
#include "script/verbs.h"

#include "linvhost/windowview.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

using linvhost::script::Arg;
using linvhost::script::Line;
using linvhost::script::Verb;
using linvhost::script::VerbRule;
namespace script = linvhost::script;

// A line of the verb with arguments of its shape: `text` for its texts and entries.
Line Sample(const VerbRule& rule, const std::string& text, bool index) {
    // Starts with no arguments and adds one or more for each shape letter.
    Line line{rule.verb, {}, 0};
    for (char s : std::string(rule.shape)) {
        switch (s) {
        case 'N':
            // The numbers depend on position (7 for the first, 1007 for the second), so a
            // read-back that swaps arguments fails.
            line.args.push_back(Arg::OfNumber(int32_t(line.args.size()) * 1000 + 7));
            break;
        case 'T':
            line.args.push_back(Arg::OfText(text));
            break;
        case 'S':
            // The index form uses the largest allowed index, so writing and reading must keep the
            // whole range.
            line.args.push_back(index ? Arg::OfIndex(2147483647) : Arg::OfText(text));
            break;
        case 'R':
            // R gets two numbers, 0 and 12, the least a multi-number argument needs to show that
            // more than one is kept.
            line.args.push_back(Arg::OfNumber(0));
            line.args.push_back(Arg::OfNumber(12));
            break;
        case 'W':
            // The verb's last allowed word, such as "space" for key, so W arguments always get a
            // word the parser accepts.
            line.args.push_back(Arg::OfWord(rule.words().back()));
            break;
        default:
            ADD_FAILURE() << "unknown shape letter " << s;
        }
    }
    return line;
}

TEST(Verbs, EveryVerbReadsBackWhatItWrites) {
    for (const VerbRule& rule : script::Verbs()) {
        for (bool index : {false, true}) {
            SCOPED_TRACE(rule.name);
            // Texts hold the store's 8-bit characters ("Café €" in Windows-1252) and are
            // written as UTF-8.
            Line written = Sample(rule, "a \"quoted\" \\ text\nwith # in it: Caf\xe9 \x80", index);
            std::string text = script::Write(written);
            SCOPED_TRACE(text);
            // rfind at position 0 checks that the written line begins with the verb's name.
            EXPECT_EQ(text.rfind(rule.name, 0), 0u);
            // With index true an S argument is written as an #index, so only T arguments then
            // carry the text.
            if (std::string(rule.shape).find_first_of(index ? "T" : "TS") != std::string::npos) {
                EXPECT_NE(text.find("Caf\xc3\xa9 \xe2\x82\xac"), std::string::npos);
            }
            Line read;
            // A trailing comment after spaces must be ignored, while the '#' inside the quoted
            // text must not start one.
            ASSERT_TRUE(script::Parse(text + "   # a comment", read));
            EXPECT_EQ(read.verb, rule.verb);
            ASSERT_EQ(read.args.size(), written.args.size());
            for (size_t i = 0; i < read.args.size(); ++i) {
                EXPECT_EQ(read.args[i].kind, written.args[i].kind) << i;
                EXPECT_EQ(read.args[i].text, written.args[i].text) << i;
                EXPECT_EQ(read.args[i].number, written.args[i].number) << i;
            }
        }
    }
}

// Checks that row i holds the verb with value i, that RuleOf returns that very row, that Name
// agrees with the row, and that no name repeats.
TEST(Verbs, TheTableIsInTheOrderOfTheVerbsAndNamesEachOnce) {
    std::set<std::string> names;
    for (size_t i = 0; i < script::Verbs().size(); ++i) {
        const VerbRule& rule = script::Verbs()[i];
        EXPECT_EQ(size_t(rule.verb), i) << rule.name;
        EXPECT_EQ(&script::RuleOf(rule.verb), &rule) << rule.name;
        EXPECT_EQ(script::Name(rule.verb), rule.name);
        EXPECT_TRUE(names.insert(rule.name).second) << rule.name;
        // Every verb can be carried out somewhere.
        EXPECT_TRUE(rule.onWindow || rule.onBox) << rule.name;
    }
    // Together with the index check above, this ties the table's length to ExpectText's position.
    EXPECT_EQ(script::Verbs().back().verb, Verb::ExpectText);
}

// Write throws logic_error for each line that does not fit its verb's shape or fails its further
// check, rather than writing it.
TEST(Verbs, ARecorderCannotWriteALineTheParserWouldRefuse) {
    struct Case {
        const char* name;
        Line line;
    };
    const Case cases[] = {
        {"no control", {Verb::Click, {}, 0}},
        {"a number for a text", {Verb::Type, {Arg::OfNumber(3), Arg::OfNumber(4)}, 0}},
        {"an unknown key", {Verb::Key, {Arg::OfNumber(3), Arg::OfWord("left")}, 0}},
        {"an unknown answer", {Verb::Answer, {Arg::OfWord("retry")}, 0}},
        {"a picture without a file", {Verb::Picture, {Arg::OfText("")}, 0}},
        {"an argument too many", {Verb::Ok, {Arg::OfNumber(1)}, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(script::Write(c.line), std::logic_error);
    }
}

// Every key word maps to a non-zero code that maps back to the same word.
TEST(Verbs, KeyWordsNameTheirKeysBothWays) {
    for (const std::string& word : script::KeyWords()) {
        SCOPED_TRACE(word);
        EXPECT_NE(script::KeyCode(word), 0u);
        EXPECT_EQ(script::KeyWord(script::KeyCode(word)), word);
    }
    EXPECT_EQ(script::KeyWord(VK_DOWN), "down");
    // A code with no row gives "", and an unknown word gives 0.
    EXPECT_EQ(script::KeyWord(VK_DOWN + 100), "");
    EXPECT_EQ(script::KeyCode("left"), 0u);
}

// The pattern of a verb's row in docs/ui-script.md: `click ID`, `type ID "text"`,
// `select ID #N`, `select-rows ID N…`, `key ID up|down|...`, `answer yes|no|...`.
std::string DocPattern(const VerbRule& rule) {
    // A regular expression for the verb's row in the docs. The first N is written ID and later
    // ones N, so dblclick gives "`dblclick ID N`"; a W argument lists its words separated by a
    // regex for a backslash and a pipe.
    std::string p = "`" + std::string(rule.name);
    std::string shape = rule.shape;
    for (size_t i = 0; i < shape.size(); ++i) {
        switch (shape[i]) {
        case 'N':
            p += i == 0 ? " ID" : " N";
            break;
        case 'T':
            // A quoted text in the docs is at least one character that is neither a quote nor a
            // backtick.
            p += " \"[^\"`]+\"";
            break;
        case 'S':
            p += " (\"[^\"`]+\"|#N)";
            break;
        case 'R':
            // The ellipsis is matched literally in the regex, as the same UTF-8 character.
            p += " N…";
            break;
        case 'W': {
            std::string words;
            for (const std::string& w : rule.words())
                words += (words.empty() ? "" : R"(\\\|)") + w; // a table cell's \|
            p += " " + words;
            break;
        }
        }
    }
    return p + "`";
}

TEST(Verbs, TheDocumentationListsEveryVerbWithItsShape) {
    // The docs are read from the source tree; ASSERT stops the test when the file cannot be
    // opened.
    std::ifstream in(std::string(LINV_SOURCE_DIR) + "/docs/ui-script.md");
    ASSERT_TRUE(in);
    std::stringstream doc;
    doc << in.rdbuf();
    for (const VerbRule& rule : script::Verbs()) {
        SCOPED_TRACE(rule.name);
        // regex_search finds the pattern anywhere in the document, and the verb name is inserted
        // into it unescaped.
        EXPECT_TRUE(std::regex_search(doc.str(), std::regex(DocPattern(rule))))
            << "no " << DocPattern(rule);
    }
}

} // namespace
