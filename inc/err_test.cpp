/*
 * Tests for the message boxes: each style code's flags and the button it returns, through a
 * scripted user that records every box it answers. The boxes draw their texts from a string table,
 * either a test module the fixture builds and puts in gHInstance or a real library loaded into it.
 * The tests also check that nothing is shown when the text is null, missing or empty, and how
 * SzFromIDS cuts, empties or leaves its buffer.
 */
#include "err.h"

#include "comm.h"
#include "linvhost/loader.h"
#include "linvhost/resources.h"
#include "linvhost/resourceset.h"
#include "linvhost/testhooks/resources.h"
#include "linvhost/ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

// The message-box code reads its strings through this handle, so the test binary defines it; the
// fixture sets it and clears it around each test.
HINSTANCE gHInstance = nullptr;

namespace {

class ErrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        linvhost::res::ResourceSet r;
        r.strings = {{400, "Cannot Continue"},
                     {402, "Confirmation Required"},
                     {503, "There is not enough memory to view the dialog.\n\nPlease close "
                           "some windows or programs and try again."},
                     {510, ""}};
        gHInstance = linvhost::res::CreateTestModule(std::move(r));
    }
    void TearDown() override {
        linvhost::res::DestroyTestModule(gHInstance);
        gHInstance = nullptr;
    }
};

TEST_F(ErrTest, StyleCodesMapToTheirFlags) {
    struct Case {
        uint16_t code;
        UINT flags;
        const char* shows;
        const char* answer;
        int16_t result;
    };
    // Code 3 appears twice so that both the Yes and the No answers are traced; codes 0 and 4 fall
    // through to flags 0, an OK box with no icon.
    const std::vector<Case> cases = {
        {1, 0x30, "exclamation OK", "ok", IDOK},    {2, 0x40, "information OK", "ok", IDOK},
        {3, 0x24, "question Yes No", "yes", IDYES}, {3, 0x24, "question Yes No", "no", IDNO},
        {0, 0x00, "no-icon OK", "ok", IDOK},        {4, 0x00, "no-icon OK", "ok", IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(MsgBoxFlags(c.code), c.flags);
        std::ostringstream out;
        linvhost::ui::ScriptedUser user("t.ui", std::string("answer ") + c.answer, out);
        EXPECT_EQ(MsgBoxSz(nullptr, "Text", 400, c.code, nullptr), c.result);
        EXPECT_FALSE(user.Finish());
        // Each box leaves two transcript lines: one with the caption, the text and the icon and
        // buttons, then one naming the button the script pressed.
        EXPECT_EQ(out.str(), std::string("message \"Cannot Continue\" \"Text\" ") + c.shows +
                                 "\nmessage answer " +
                                 (c.result == IDOK    ? "OK"
                                  : c.result == IDYES ? "Yes"
                                                      : "No") +
                                 "\n");
    }
}

TEST_F(ErrTest, MessagesComeFromTheOwnStringTable) {
    std::ostringstream out;
    linvhost::ui::ScriptedUser user("t.ui", "answer ok\nanswer ok\n", out);
    EXPECT_EQ(MsgBoxIds(nullptr, 503, 400, 1), IDOK);
    // Caption id 999 is not in the table, so the box still shows its text under an empty title, as
    // the second transcript entry records.
    EXPECT_EQ(MsgBoxIds(nullptr, 503, 999, 1), IDOK); // a caption without text: empty title
    EXPECT_FALSE(user.Finish());
    EXPECT_EQ(out.str(),
              "message \"Cannot Continue\" \"There is not enough memory to view the "
              "dialog.\\n\\nPlease close some windows or programs and try again.\" "
              "exclamation OK\nmessage answer OK\n"
              "message \"\" \"There is not enough memory to view the dialog.\\n\\nPlease close "
              "some windows or programs and try again.\" exclamation OK\nmessage answer OK\n");
}

TEST_F(ErrTest, NothingIsShownWithoutAText) {
    std::ostringstream out;
    linvhost::ui::ScriptedUser user("t.ui", "", out);
    EXPECT_EQ(MsgBoxSz(nullptr, nullptr, 400, 1, nullptr), 0);
    // Missing text with the question style returns 0, so a caller that asks for confirmation sees
    // a refusal without any box being shown.
    EXPECT_EQ(MsgBoxIds(nullptr, 999, 400, 3), 0); // missing: a confirmation counts as No
    EXPECT_EQ(MsgBoxIds(nullptr, 510, 400, 1), 0); // empty
    EXPECT_FALSE(user.Finish());
    EXPECT_EQ(out.str(), "");
}

TEST_F(ErrTest, SzFromIdsEmptiesCutsAndReturnsTheBuffer) {
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    // A size of 7 leaves room for six characters and the terminator: "Cannot Continue" is cut to
    // "Cannot", and the buffer itself is returned.
    EXPECT_EQ(SzFromIDS(400, buf, 7), buf);
    EXPECT_STREQ(buf, "Cannot");
    EXPECT_STREQ(SzFromIDS(999, buf, sizeof buf), "");
    std::strcpy(buf, "keep");
    // A size of 0 leaves the buffer as it was, and a null buffer comes back as null.
    EXPECT_STREQ(SzFromIDS(400, buf, 0), "keep"); // no room: untouched
    EXPECT_EQ(SzFromIDS(400, nullptr, 8), nullptr);
}

// Each library shows its own table's text for the same id: the ids are library-local.
TEST(ErrLibraryTest, IdsResolveInTheOwnLibrarysTable) {
    struct Case {
        const char* library;
        const char* text503;
    };
    // The expected texts are prefixes, with each newline written as an escaped pair to match the
    // transcript; both libraries give id 503 a different text.
    const std::vector<Case> cases = {
        {"liblinvprop.so", "There is not enough memory to view the dialog.\\n\\n"},
        {"liblinvinst.so", "There is not enough memory to view the Add New Zelkor Device "
                           "dialog, which is needed to enter the device's I.P. address and TCP "
                           "port.\\n\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        HINSTANCE lib = LoadLibrary((std::string(LINV_BIN_DIR) + "/" + c.library).c_str());
        ASSERT_NE(lib, nullptr);
        // This test runs without the fixture, so the loaded library itself becomes the handle
        // MsgBoxIds reads its strings from.
        gHInstance = lib;
        std::ostringstream out;
        linvhost::ui::ScriptedUser user("t.ui", "answer ok", out);
        EXPECT_EQ(MsgBoxIds(nullptr, 503, 400, 1), IDOK);
        EXPECT_FALSE(user.Finish());
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // transcript begins with the expected prefix.
        EXPECT_EQ(out.str().rfind(std::string("message \"Cannot Continue\" \"") + c.text503, 0), 0u)
            << out.str();
        // The handle is cleared before the library is freed, so it never points into an unloaded
        // module.
        gHInstance = nullptr;
        FreeLibrary(lib);
    }
}

} // namespace
