/*
 * Covers the help file reader: how topics and bodies are parsed, that each malformed form is
 * refused with its line and reason, and that ProgramFolder is the test binary's folder. It also
 * checks Topic on a temporary file given by path, and the shipped help file, both from the source
 * tree and as the copy found by plain name.
 */
#include "helpfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

namespace linvhost::help {
namespace {

// Exercises leading comments, a blank line before the first topic, trailing blanks after a body
// line and a title, a comment inside a topic, and a last topic with no body.
const char* const kText = R"(# Sample help file
# with two comment lines

.topic 10 First Topic
Line one.
Line two.

Second paragraph.   

.topic 20   Second Topic  
# a comment inside a topic
Only line.
.topic 30 Empty
)";

TEST(HelpFile, ParsesTopicsInOrder) {
    std::string error;
    auto topics = ParseHelpFile(kText, &error);
    ASSERT_TRUE(topics) << error;
    ASSERT_EQ(topics->size(), 3u);
    EXPECT_EQ((*topics)[0].context, 10u);
    EXPECT_EQ((*topics)[0].title, "First Topic");
    // The inner blank line survives and the trailing one is dropped.
    EXPECT_EQ((*topics)[0].body, "Line one.\nLine two.\n\nSecond paragraph.");
    EXPECT_EQ((*topics)[1].context, 20u);
    EXPECT_EQ((*topics)[1].title, "Second Topic");
    // The comment line inside the topic does not reach the body.
    EXPECT_EQ((*topics)[1].body, "Only line.");
    EXPECT_EQ((*topics)[2].body, "");
}

TEST(HelpFile, RefusesMalformedFiles) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"stray text\n.topic 1 A\n", "line 1: text before the first topic"},
        {".topic A title\n", "line 1: a topic needs a context number"},
        {".topic\n", "line 1: a topic needs a context number"},
        {".topic -5 Minus\n", "line 1: a topic needs a context number"},
        {".topic 1234567890 Too big\n", "line 1: a topic needs a context number"},
        {"\n.topic 7\n", "line 2: topic 7 has no title"},
        {".topic 7 A\nx\n.topic 7 B\n", "line 3: topic 7 is defined twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseHelpFile(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(HelpFile, ProgramFolderIsWhereTheTestRuns) {
    EXPECT_EQ(ProgramFolder(), std::filesystem::canonical(LINV_BIN_DIR));
}

TEST(HelpFile, TopicReadsAFileGivenByPath) {
    // The process id in the name keeps runs in parallel from sharing a file.
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("help_" + std::to_string(::getpid()) + ".hlp");
    // The temporary stream is flushed and closed at the end of the statement, before Topic reads
    // the file.
    std::ofstream(file) << kText;
    EXPECT_EQ(Topic(file.string(), 20), "Second Topic\n\nOnly line.");
    EXPECT_EQ(Topic(file.string(), 10), "First Topic\n\nLine one.\nLine two.\n\nSecond paragraph.");
    EXPECT_EQ(Topic(file.string(), 11), std::nullopt);
    // Overwriting the file with a malformed header makes the whole file fail, including topic 20
    // that read fine before.
    std::ofstream(file) << ".topic x\n";
    EXPECT_EQ(Topic(file.string(), 20), std::nullopt) << "malformed file";
    std::filesystem::remove(file);
    EXPECT_EQ(Topic(file.string(), 20), std::nullopt) << "missing file";
    EXPECT_EQ(Topic("", 20), std::nullopt);
    // A plain name is searched beside the program and then in the data folder, and neither holds
    // it.
    EXPECT_EQ(Topic("no-such-file.hlp", 20), std::nullopt);
}

TEST(HelpFile, ShippedFileAnswersEveryContextOfTheLibraries) {
    std::ifstream in(LINV_SOURCE_DIR "/help/zelnet.hlp");
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    auto topics = ParseHelpFile(text, &error);
    ASSERT_TRUE(topics) << error;
    std::set<uint32_t> contexts;
    for (const HelpTopic& t : *topics) {
        contexts.insert(t.context);
        // Each body must be more than 200 characters, so no topic is a stub.
        EXPECT_GT(t.body.size(), 200u) << t.context;
    }
    const std::set<uint32_t> expected = {2000, 2005, 2025, 2030, 2050, 2055, 2060};
    EXPECT_EQ(contexts, expected);

    // And the copy beside the programs, found by file name as the help engine asks.
    for (uint32_t context : expected) {
        auto topic = Topic("zelnet.hlp", context);
        ASSERT_TRUE(topic) << context;
        // The title line returned for each context must appear in the source text, which ties the
        // copy found by name to the source.
        EXPECT_NE(text.find(topic->substr(0, topic->find('\n'))), std::string::npos) << context;
    }
    // This holds only while topic 2060 is the last topic in the source file.
    EXPECT_EQ(*Topic("zelnet.hlp", 2060), "Add New Zelkor Hardware\n\n" + topics->back().body);
}

} // namespace
} // namespace linvhost::help
