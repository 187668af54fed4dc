// The resources of linvinst as the host finds them in the built library, and the names
// the library's code gives them (linvinst_ids.h).
#include "linvhost/loader.h"
#include "linvhost/resources.h"
#include "linvhost/resourceset.h"
#include "linvhost/styles.h"
#include "linvinst_ids.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using linvhost::res::ControlTemplate;
using linvhost::res::DialogTemplate;

// Loads the built library once for the whole suite and frees it at the end; SetUp asserts on the
// handle, so each test stops at once instead of reading through a null module when the load
// failed.
class LinvinstResources : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { lib_ = LoadLibrary(LINV_BIN_DIR "/liblinvinst.so"); }
    static void TearDownTestSuite() { FreeLibrary(lib_); }
    void SetUp() override { ASSERT_NE(lib_, nullptr); }
    static HINSTANCE lib_;
};
HINSTANCE LinvinstResources::lib_ = nullptr;

// Every string, by the name the code uses.
const std::map<uint16_t, std::string> kStrings = {
    {kCaptionCannotContinue, "Cannot Continue"},
    {kCaptionInvalidSettings, "Invalid Settings"},
    {kCaptionAlert, "Alert"},
    {kMsgNoMemoryAddressPrompt,
     "There is not enough memory to view the Add New Zelkor Device dialog, which is needed "
     "to enter the device's I.P. address and TCP port.\n\nPlease close some windows or "
     "programs and try again."},
    {kMsgInstallCancelled,
     "You have chosen to cancel device installation. Please run the Add New Hardware "
     "Wizard to try again."},
    {kMsgOctetOutOfRange, "Each part of the I.P. address must be a number from 0 to 255.  "
                          "Please enter a new I.P. address."},
    {kMsgTcpPortOutOfRange,
     "The TCP port must be a number from 1 to 65535.  Please enter a new TCP port."},
};

// LoadString must return exactly the text's length and fill the buffer with that text. The set of
// all strings in the library's resources is then compared with kStrings, so an extra or missing id
// fails as well as a changed text.
TEST_F(LinvinstResources, StringTableHoldsExactlyTheTexts) {
    for (const auto& [id, text] : kStrings) {
        char buf[512];
        EXPECT_EQ(LoadString(lib_, id, buf, sizeof buf), static_cast<int32_t>(text.size())) << id;
        EXPECT_EQ(buf, text) << id;
    }
    std::map<uint16_t, std::string> all;
    for (const auto& s : linvhost::res::Resources(lib_)->strings)
        all[s.id] = s.text;
    EXPECT_EQ(all, kStrings) << "no string more, none less";
}

// The other library is loaded and freed inside this test because only this test reads both tables.
// Message ids 503 to 506 must load in both libraries and give different texts, while caption ids
// 400, 401 and 403 must give equal ones.
TEST_F(LinvinstResources, StringIdsBelongToTheirOwnLibrary) {
    HINSTANCE prop = LoadLibrary(LINV_BIN_DIR "/liblinvprop.so");
    ASSERT_NE(prop, nullptr);
    char mine[512], theirs[512];
    for (uint16_t id : {503, 504, 505, 506}) {
        ASSERT_GT(LoadString(lib_, id, mine, sizeof mine), 0) << id;
        ASSERT_GT(LoadString(prop, id, theirs, sizeof theirs), 0) << id;
        EXPECT_STRNE(mine, theirs) << id;
    }
    // The captions are shared: a refused value is "Invalid Settings" in both libraries.
    for (uint16_t id : {400, 401, 403}) {
        ASSERT_GT(LoadString(lib_, id, mine, sizeof mine), 0) << id;
        ASSERT_GT(LoadString(prop, id, theirs, sizeof theirs), 0) << id;
        EXPECT_STREQ(mine, theirs) << id;
    }
    FreeLibrary(prop);
}

// Both version quadruples are compared as vectors, so a mismatch prints every part at once.
TEST_F(LinvinstResources, VersionRecord) {
    const auto& v = linvhost::res::Resources(lib_)->version;
    EXPECT_EQ(std::vector<uint16_t>(std::begin(v.fileVersion), std::end(v.fileVersion)),
              (std::vector<uint16_t>{1, 0, 10, 0}));
    EXPECT_EQ(std::vector<uint16_t>(std::begin(v.productVersion), std::end(v.productVersion)),
              (std::vector<uint16_t>{1, 0, 10, 0}));
    EXPECT_EQ(v.moduleName, "LINVINST");
    EXPECT_EQ(v.description, "Zelkor Linvane Class Installer");
}

// Reads n bytes starting at offset at as a little-endian number: it begins with the last byte and
// shifts left for each earlier one, so the bytes 0x28, 0, 0, 0 give 40.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

// The picture is checked as a device-independent bitmap: a 40-byte info header, then a palette of
// 256 entries of 4 bytes each, then the pixel rows.
TEST_F(LinvinstResources, AddressPromptPicture) {
    const auto* bmp = linvhost::res::FindBitmap(lib_, kBitmapAddressPrompt);
    ASSERT_NE(bmp, nullptr);
    const std::vector<uint8_t>& dib = bmp->dib;
    // At 8 bits per pixel a 91-pixel row takes 91 bytes, which the format pads to the next 4-byte
    // boundary, 92. That gives 40 + 1024 + 92 × 75 = 7964 bytes.
    ASSERT_EQ(dib.size(), 40u + 256 * 4 + 92 * 75) << "header, 256 colours, 75 rows of 92 bytes";
    EXPECT_EQ(Le(dib, 0, 4), 40u);
    // The header fields in order of offset are width 91, height 75, one plane, 8 bits per pixel,
    // no compression at offset 16, and 256 palette colours used at offset 32.
    EXPECT_EQ(Le(dib, 4, 4), 91u);
    EXPECT_EQ(Le(dib, 8, 4), 75u);
    EXPECT_EQ(Le(dib, 12, 2), 1u);
    EXPECT_EQ(Le(dib, 14, 2), 8u);
    EXPECT_EQ(Le(dib, 16, 4), 0u);
    EXPECT_EQ(Le(dib, 32, 4), 256u);
    EXPECT_EQ(linvhost::res::Resources(lib_)->bitmaps.size(), 1u);
}

// Style shared by every control. kOctet adds centred, digits-only, bordered tab-stop edit boxes
// for the four octets.
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kOctet = kChild | ES_CENTER | ES_NUMBER | WS_BORDER | WS_TABSTOP;

// The expected controls of the address prompt in template order. With help, the Help button (id
// 1093) goes between Cancel and the picture, so the order as well as the set of controls tells the
// two templates apart.
std::vector<ControlTemplate> PromptControls(bool help) {
    std::vector<ControlTemplate> c = {
        {-1, "STATIC", kChild | SS_LEFT,
         "Please enter the device's I.P. address and TCP port. These values are needed by the "
         "driver to locate your device. You may change this information later using the Device "
         "Manager.",
         7, 7, 179, 33},
        {-1, "BUTTON", kChild | BS_GROUPBOX, "Device Properties", 7, 50, 179, 62},
        {-1, "STATIC", kChild | SS_RIGHT, "&I.P. Address:", 15, 70, 43, 8},
        {-1, "STATIC", kChild | SS_CENTER, ".", 81, 75, 11, 8},
        {-1, "STATIC", kChild | SS_CENTER, ".", 108, 75, 11, 8},
        {-1, "STATIC", kChild | SS_CENTER, ".", 134, 75, 11, 8},
        {1105, "EDIT", kOctet, "", 63, 67, 21, 14},
        {1101, "EDIT", kOctet, "", 90, 67, 21, 14},
        {1103, "EDIT", kOctet, "", 116, 67, 21, 14},
        {1104, "EDIT", kOctet, "", 142, 67, 21, 14},
        {-1, "STATIC", kChild | SS_RIGHT, "&TCP Port:", 15, 91, 43, 8},
        {1087, "EDIT", kChild | ES_NUMBER | WS_BORDER | WS_TABSTOP, "", 63, 88, 48, 14},
        {-1, "STATIC", kChild | SS_LEFT, "(Default: 771)", 116, 91, 59, 8},
        {1, "BUTTON", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, "OK", 195, 7, 62, 14},
        {2, "BUTTON", kChild | BS_PUSHBUTTON | WS_TABSTOP, "Cancel", 195, 25, 62, 14},
    };
    if (help)
        c.push_back(
            {1093, "BUTTON", kChild | BS_PUSHBUTTON | WS_TABSTOP, "&Help", 195, 43, 62, 14});
    // The picture control names its bitmap by the text "152", which is kBitmapAddressPrompt.
    c.push_back({-1, "STATIC", kChild | SS_BITMAP, "152", 196, 66, 61, 46});
    return c;
}

// Templates 121 and 122 share caption, style, size and font, and differ only in 122's Help button.
// Controls are compared by index, so the first differing one is reported.
TEST_F(LinvinstResources, AddressPromptTemplates) {
    for (uint16_t id : {121, 122}) {
        SCOPED_TRACE("template " + std::to_string(id));
        const DialogTemplate* d = linvhost::res::FindDialog(lib_, id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->caption, "Add New Zelkor Hardware");
        EXPECT_EQ(d->style, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT);
        EXPECT_EQ(d->cx, 264);
        EXPECT_EQ(d->cy, 119);
        EXPECT_EQ(d->font, "MS Sans Serif");
        EXPECT_EQ(d->pointSize, 8);
        const auto expected = PromptControls(id == 122);
        ASSERT_EQ(d->controls.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(d->controls[i], expected[i]) << "control " << i;
    }
    // No dialog beyond these two may exist in the library.
    EXPECT_EQ(linvhost::res::Resources(lib_)->dialogs.size(), 2u);
}

} // namespace
