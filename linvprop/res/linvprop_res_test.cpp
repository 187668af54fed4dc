// The resources of linvprop as the host finds them in the built library, and the names
// the library's code gives them (linvprop_ids.h).
#include "linvhost/loader.h"
#include "linvhost/resources.h"
#include "linvhost/resourceset.h"
#include "linvhost/styles.h"
#include "linvprop_ids.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using linvhost::res::ControlTemplate;
using linvhost::res::DialogTemplate;

// The library is loaded once for the whole suite and shared through the static lib_, so every test
// reads the same resources from the same handle.
class LinvpropResources : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite. LINV_BIN_DIR is joined to the file name by
    // string-literal concatenation, so it must expand to a string literal.
    static void SetUpTestSuite() { lib_ = LoadLibrary(LINV_BIN_DIR "/liblinvprop.so"); }
    // Runs once after the last test of the suite and releases the handle that every test shared.
    static void TearDownTestSuite() { FreeLibrary(lib_); }
    // An ASSERT in SetUp ends the current test at once, so when the load fails no test body runs
    // with a null lib_.
    void SetUp() override { ASSERT_NE(lib_, nullptr); }
    static HINSTANCE lib_;
};
// Starts null and is set only by SetUpTestSuite.
HINSTANCE LinvpropResources::lib_ = nullptr;

// Every string: the captions and messages by the name the code uses, the entries of the
// settings lists by number.
const std::map<uint16_t, std::string> kStrings = {
    {kCaptionCannotContinue, "Cannot Continue"},
    {kCaptionInvalidSettings, "Invalid Settings"},
    {kCaptionConfirmation, "Confirmation Required"},
    {kCaptionAlert, "Alert"},
    {kMsgNoMemorySheet,
     "There is not enough memory to view the property sheet.\n\nPlease close some windows "
     "or programs and try again."},
    {kMsgNoMemoryPortConfiguration,
     "There is not enough memory to view the Port Configuration property sheet.\n\nPlease "
     "close some windows or programs and try again."},
    {kMsgNoMemoryPortSettings,
     "There is not enough memory to view the Port Settings property sheet.\n\nPlease close "
     "some windows or programs and try again."},
    {kMsgNoMemoryDialog,
     "There is not enough memory to view the dialog.\n\nPlease close some windows or "
     "programs and try again."},
    {kMsgBaudRateUnavailable,
     "The selected baud rate is not available.  Please choose another baud rate."},
    {kMsgBaudRateNotNumeric,
     "The baud rate may only contain numeric values.  Please enter a new baud rate."},
    {kMsgComNumberInUse,
     "The selected COM number is currently in use by another port.  If you wish to use "
     "this number, you should renumber the COM number of the conflicting port.  "
     "Otherwise, your port may be inaccessible.  Do you wish to continue?"},
    {kMsgRenumberConflict,
     "Some of the COM numbers used to renumber the ports are currently in use by other "
     "ports.  If you wish to use these COM numbers, you should renumber the conflicting "
     "ports.  Otherwise, your ports may be inaccessible.  Do you wish to continue?"},
    {kMsgBaudRateLockedSeeAdvanced,
     "The baud rate of this port is currently locked and may not be changed.  To unlock "
     "it, click the \"Advanced...\" button to view the Advanced Settings.  Then, uncheck "
     "the box next to \"Force baud rate\" and click \"OK.\""},
    {kMsgBaudRateLockedSeeDeviceManager,
     "The baud rate of this port is currently locked and may not be changed.  To unlock "
     "it, access the port properties from the Device Manager and select the "
     "\"Advanced...\" button.  Next, uncheck the box next to \"Force baud rate\" and "
     "click \"OK.\""},
    {kMsgWaitTimeoutNotNumeric,
     "The specified wait timeout is not a valid numeric value.  Please reenter the wait "
     "timeout using only digits."},
    {kMsgLatencyNotNumeric,
     "The specified value for low latency is not valid.  Please reenter the number using "
     "only digits."},
    {kMsgLatencyChanged,
     "Your latency settings have changed.  You must close all open ports for these "
     "changes to take effect."},
    {kMsgConfigurationChanged,
     "Your device configuration has changed.  You must close all open ports for these "
     "changes to take effect."},
    {kMsgOctetOutOfRange, "Each part of the I.P. address must be a number from 0 to 255.  "
                          "Please enter a new I.P. address."},
    {kMsgTcpPortOutOfRange,
     "The TCP port must be a number from 1 to 65535.  Please enter a new TCP port."},
    {kMsgSaveFailed, "The changes to %s could not be saved because its registry keys are "
                     "damaged.  Run \"linvane doctor\" to find and mend them, then make the "
                     "changes again."},
    {200, "75"},
    {201, "110"},
    {202, "135"},
    {203, "150"},
    {204, "300"},
    {205, "600"},
    {206, "1200"},
    {207, "1800"},
    {208, "2400"},
    {209, "4800"},
    {210, "7200"},
    {211, "9600"},
    {212, "14400"},
    {213, "19200"},
    {214, "38400"},
    {215, "56000"},
    {216, "57600"},
    {217, "115200"},
    {218, "128000"},
    {219, "230400"},
    {220, "460800"},
    {221, "921600"},
    {300, "5"},
    {301, "6"},
    {302, "7"},
    {303, "8"},
    {304, "Even"},
    {305, "Odd"},
    {306, "None"},
    {307, "Mark"},
    {308, "Space"},
    {309, "1"},
    {310, "1.5"},
    {311, "2"},
    {312, "Xon / Xoff"},
    {313, "Hardware"},
    {314, "None"},
};

// Checks both directions. Each expected string must load with exactly its text, and the set of
// strings in the library must equal kStrings, which catches a string that was added as well as one
// that was lost.
TEST_F(LinvpropResources, StringTableHoldsExactlyTheTexts) {
    for (const auto& [id, text] : kStrings) {
        char buf[512];
        // The returned count must equal the text length, so a string that is cut short or has
        // extra characters fails even when its start matches. All the texts are well under 512
        // characters, so buf never truncates them.
        EXPECT_EQ(LoadString(lib_, id, buf, sizeof buf), static_cast<int32_t>(text.size())) << id;
        EXPECT_EQ(buf, text) << id;
    }
    // The whole parsed resource set is fetched here. The ASSERT stops the test before the loop
    // below dereferences a null set.
    const auto* set = linvhost::res::Resources(lib_);
    ASSERT_NE(set, nullptr);
    std::map<uint16_t, std::string> all;
    // The strings are keyed by id, so if an id appears twice in the library only its last text is
    // kept here.
    for (const auto& s : set->strings)
        all[s.id] = s.text;
    // Map equality compares both the ids and the texts, so an id that is extra, missing or holds a
    // different text fails.
    EXPECT_EQ(all, kStrings) << "no string more, none less";
}

// Both version numbers have four parts and are compared as vectors, so a mismatch prints every
// part, and an array of any other length also fails.
TEST_F(LinvpropResources, VersionRecord) {
    const auto& v = linvhost::res::Resources(lib_)->version;
    EXPECT_EQ(std::vector<uint16_t>(std::begin(v.fileVersion), std::end(v.fileVersion)),
              (std::vector<uint16_t>{1, 0, 10, 0}));
    EXPECT_EQ(std::vector<uint16_t>(std::begin(v.productVersion), std::end(v.productVersion)),
              (std::vector<uint16_t>{1, 0, 10, 0}));
    EXPECT_EQ(v.moduleName, "LINVPROP");
    EXPECT_EQ(v.description, "Zelkor Linvane Property Sheet Provider");
}

// Reads n bytes at offset `at` as a little-endian number, taking the highest byte first and
// shifting each earlier byte in below it. For example, bytes 28 00 00 00 give 0, 0, 0 and then
// 0<<8|0x28 = 40. n may be at most 4, and at+n must lie within b, because operator[] does not
// check bounds.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

// Pixel (x, y) of a 4-bit bitmap, y counted from the top.
int Pixel4(const std::vector<uint8_t>& dib, int x, int y) {
    // Width and height are taken from offsets 4 and 8 of the 40-byte bitmap header. Rows are
    // stored bottom-up, so the height is expected to be positive.
    const int w = static_cast<int>(Le(dib, 4, 4)), h = static_cast<int>(Le(dib, 8, 4));
    // Each row is padded to a whole number of 4-byte words. For w = 18, 72 bits round up to 3
    // words, which is 12 bytes, matching the 12-byte rows the strip test expects.
    const size_t stride = (static_cast<size_t>(w) * 4 + 31) / 32 * 4;
    // Pixel data starts after the 40-byte header and the 64-byte palette of 16 four-byte entries.
    // Because rows are stored bottom-up, row y from the top is stored row h-1-y. For example, y =
    // 0 with h = 30 reads from offset 104 + 29*12 = 452.
    uint8_t byte = dib[40 + 64 + static_cast<size_t>(h - 1 - y) * stride + x / 2];
    // Two pixels share each byte: an even x is the high nibble and an odd x is the low nibble.
    return x % 2 ? byte & 0xF : byte >> 4;
}

// The strip is the 4-bit image that the port lists draw their adapter and port cells from.
TEST_F(LinvpropResources, PictureStripOfThePortLists) {
    const auto* bmp = linvhost::res::FindBitmap(lib_, kBitmapPortListStrip);
    ASSERT_NE(bmp, nullptr);
    const std::vector<uint8_t>& dib = bmp->dib;
    // The expected size is 40 + 64 + 360 = 464. An exact size rules out compressed or extra data,
    // and it makes every Pixel4 read below fall inside dib.
    ASSERT_EQ(dib.size(), 40u + 16 * 4 + 12 * 30) << "header, 16 colours, 30 rows of 12 bytes";
    EXPECT_EQ(Le(dib, 0, 4), 40u) << "header size";
    EXPECT_EQ(Le(dib, 4, 4), 18u) << "width";
    EXPECT_EQ(Le(dib, 8, 4), 30u) << "height, rows bottom-up";
    EXPECT_EQ(Le(dib, 12, 2), 1u) << "planes";
    EXPECT_EQ(Le(dib, 14, 2), 4u) << "bits per pixel";
    EXPECT_EQ(Le(dib, 16, 4), 0u) << "no compression";
    EXPECT_EQ(Le(dib, 32, 4), 16u) << "colours used";
    // Byte 104 is the first pixel byte, and its high nibble is the bottom-left pixel.
    EXPECT_EQ(dib[104] >> 4, 15) << "first pixel (bottom-left) is the background index";

    // Two cells of 18 x 15, adapter above port: each holds a picture, framed by background.
    for (int cell = 0; cell < 2; ++cell) {
        // Cell 0 covers rows 0-14 from the top and cell 1 covers rows 15-29. drawn counts the
        // pixels in the cell that are not index 15.
        int drawn = 0;
        for (int y = cell * 15; y < cell * 15 + 15; ++y)
            for (int x = 0; x < 18; ++x)
                drawn += Pixel4(dib, x, y) != 15;
        // More than 30 of the 270 pixels in the cell must differ from the background, so a blank
        // or nearly blank cell fails.
        EXPECT_GT(drawn, 30) << "cell " << cell;
        for (int x = 0; x < 18; ++x) {
            // The top and bottom rows of each cell must be all background, which keeps the two
            // pictures from touching each other or the strip's edges. The side columns are not
            // checked.
            EXPECT_EQ(Pixel4(dib, x, cell * 15), 15) << "top row of cell " << cell;
            EXPECT_EQ(Pixel4(dib, x, cell * 15 + 14), 15) << "bottom row of cell " << cell;
        }
    }
}

// Both pictures are 8-bit images with a 256-entry palette, each checked against its own width and
// height.
TEST_F(LinvpropResources, AdapterPictures) {
    struct Case {
        uint16_t id;
        uint32_t width, height;
    } cases[] = {{kBitmapDeviceConfiguration, 105, 75}, {kBitmapPortSettings, 91, 75}};
    for (const Case& c : cases) {
        const auto* bmp = linvhost::res::FindBitmap(lib_, c.id);
        ASSERT_NE(bmp, nullptr) << c.id;
        const std::vector<uint8_t>& dib = bmp->dib;
        // The size is checked before any header field is read, because Le does not check bounds.
        ASSERT_GE(dib.size(), 40u);
        EXPECT_EQ(Le(dib, 0, 4), 40u) << c.id;
        EXPECT_EQ(Le(dib, 4, 4), c.width) << c.id;
        EXPECT_EQ(Le(dib, 8, 4), c.height) << c.id;
        EXPECT_EQ(Le(dib, 14, 2), 8u) << c.id;
        // Rows are one byte per pixel, padded to 4 bytes. For 105 x 75 this gives 40 + 1024 +
        // 108*75 = 9164, and for 91 x 75 it gives 40 + 1024 + 92*75 = 7964.
        EXPECT_EQ(dib.size(), 40u + 256 * 4 + (c.width + 3) / 4 * 4 * c.height) << c.id;
    }
    // Exactly three bitmaps are allowed: the strip and the two pictures, so any further bitmap
    // fails.
    EXPECT_EQ(linvhost::res::Resources(lib_)->bitmaps.size(), 3u);
}

// Style shorthands for the template table.
constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;
// The text shorthands differ only in alignment. kPicture shows a bitmap named by its id written as
// the control text.
constexpr uint32_t kText = kChild | SS_LEFT, kCText = kChild | SS_CENTER,
                   kRText = kChild | SS_RIGHT, kPicture = kChild | SS_BITMAP;
constexpr uint32_t kGroup = kChild | BS_GROUPBOX;
constexpr uint32_t kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr uint32_t kDefButton = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr uint32_t kAutoCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr uint32_t kDropList = kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr uint32_t kDropCombo = kChild | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
// ES_NUMBER limits the address boxes to digits. The 0-255 range is still checked by the code that
// reads them.
constexpr uint32_t kOctet = kChild | ES_CENTER | ES_NUMBER | WS_BORDER | WS_TABSTOP;
constexpr uint32_t kNumber = kChild | ES_NUMBER | WS_BORDER | WS_TABSTOP;
constexpr uint32_t kTextEdit = kChild | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// Owner-drawn, multiple-selection list, shared by the Copy Port Settings and Renumber Ports
// templates.
constexpr uint32_t kPortList = kChild | LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_NOTIFY |
                               LBS_WANTKEYBOARDINPUT | WS_BORDER | WS_VSCROLL | WS_TABSTOP;
// kModal is a popup with a frame and a system menu. kPage is a child without WS_VISIBLE and is
// used by the property pages. Both carry DS_SETFONT, which is why the font and point size are
// checked.
constexpr uint32_t kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
constexpr uint32_t kPage = WS_CHILD | WS_CAPTION | DS_SETFONT;

// The expected header and the controls, in template order, of one dialog template, compared field
// by field by EveryDialogTemplate.
struct Expected {
    uint16_t id;
    const char* caption;
    int16_t cx, cy;
    const char* font;
    uint32_t style;
    // Compared index by index, so the order of controls matters as much as their content.
    std::vector<ControlTemplate> controls;
};

// The controls shared by the Port Properties templates, in their order.
std::vector<ControlTemplate> PortSettingsControls() {
    // A group box followed by five label-and-box pairs spaced 22 units apart, each box 2 units
    // above its label. Only the bits-per-second box is an editable combo, so a baud rate can be
    // typed; the others are drop lists. The last number of each combo is its dropped-down height.
    return {
        {-1, "BUTTON", kGroup, "", 7, 3, 160, 122},
        {-1, "STATIC", kText, "&Bits per second:", 15, 17, 58, 8},
        {1301, "COMBOBOX", kDropCombo, "", 78, 15, 80, 100},
        {-1, "STATIC", kText, "&Data bits:", 15, 39, 58, 8},
        {1302, "COMBOBOX", kDropList, "", 78, 37, 80, 60},
        {-1, "STATIC", kText, "&Parity:", 15, 61, 58, 8},
        {1303, "COMBOBOX", kDropList, "", 78, 59, 80, 70},
        {-1, "STATIC", kText, "&Stop bits:", 15, 83, 58, 8},
        {1304, "COMBOBOX", kDropList, "", 78, 81, 80, 50},
        {-1, "STATIC", kText, "&Flow control:", 15, 105, 58, 8},
        {1305, "COMBOBOX", kDropList, "", 78, 103, 80, 50},
    };
}

// a is taken by value, so the caller's vector is left unchanged and the combined vector is
// returned.
std::vector<ControlTemplate> Concat(std::vector<ControlTemplate> a,
                                    const std::vector<ControlTemplate>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The Device Properties controls, with `hostname` adding the host name box (161).
std::vector<ControlTemplate> DeviceControls(bool hostname) {
    // The host-name row is 21 units tall. It pushes the TCP port row and the keep-alive box down
    // by 21 and grows the group box from 101 to 122. For example, with a host name the TCP Port
    // label sits at y 84 and the template is 132 tall instead of 111.
    const int16_t shift = hostname ? 21 : 0;
    // The octet ids do not rise from left to right: 1211 is the leftmost box at x 63, followed by
    // 1208, 1209 and 1210.
    std::vector<ControlTemplate> c = {
        {-1, "BUTTON", kGroup, "", 7, 3, 179, static_cast<int16_t>(101 + shift)},
        {-1, "STATIC", kRText, "De&scription:", 15, 21, 43, 8},
        {1201, "EDIT", kTextEdit, "", 63, 19, 100, 14},
        {-1, "STATIC", kRText, "&I.P. Address:", 15, 42, 43, 8},
        {-1, "STATIC", kCText, ".", 81, 47, 11, 8},
        {-1, "STATIC", kCText, ".", 108, 47, 11, 8},
        {-1, "STATIC", kCText, ".", 134, 47, 11, 8},
        {1211, "EDIT", kOctet, "", 63, 41, 21, 14},
        {1208, "EDIT", kOctet, "", 90, 41, 21, 14},
        {1209, "EDIT", kOctet, "", 116, 41, 21, 14},
        {1210, "EDIT", kOctet, "", 142, 41, 21, 14},
    };
    // The host-name pair goes after the four octet boxes, so in template order, and so in tab
    // order, it comes before the TCP port box.
    if (hostname) {
        c.push_back({-1, "STATIC", kRText, "Host&name:", 15, 63, 43, 8});
        c.push_back({1202, "EDIT", kTextEdit, "", 63, 61, 100, 14});
    }
    // The buttons on the right keep their positions whether or not the host-name row is present.
    return Concat(
        c, {
               {-1, "STATIC", kRText, "&TCP Port:", 15, static_cast<int16_t>(63 + shift), 43, 8},
               {1203, "EDIT", kNumber, "", 63, static_cast<int16_t>(61 + shift), 100, 14},
               {1205, "BUTTON", kAutoCheck, "Send &keep-alive packets", 63,
                static_cast<int16_t>(84 + shift), 105, 10},
               {1, "BUTTON", kDefButton, "OK", 195, 7, 62, 14},
               {2, "BUTTON", kButton, "Cancel", 195, 25, 62, 14},
               {1207, "BUTTON", kButton, "&Help", 195, 43, 62, 14},
               {1206, "BUTTON", kButton, "Restore &Defaults", 195, 69, 62, 14},
           });
}

// The nine templates of the library. The three Port Properties templates share the same port
// settings controls: 131 is a modal dialog with OK and Cancel, 136 is a page with Advanced..., and
// 141 is a page without it. The picture controls name bitmaps 151 and 152 by id. Bitmap 151 is a
// different resource from dialog template 151, Advanced Settings.
std::vector<Expected> ExpectedTemplates() {
    return {
        {156,
         "Device Configuration",
         252,
         159,
         "MS Shell Dlg",
         kPage,
         {
             {-1, "BUTTON", kGroup, "", 7, 3, 156, 150},
             {1101, "LISTBOX",
              kChild | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT | WS_BORDER |
                  WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
              "", 16, 16, 139, 128},
             {1103, "BUTTON", kButton, "&Properties...", 173, 7, 72, 14},
             {1104, "BUTTON", kButton, "&Copy Port Settings...", 173, 27, 72, 14},
             {1105, "BUTTON", kButton, "&Renumber Ports...", 173, 47, 72, 14},
             {1106, "BUTTON", kButton, "&Help", 173, 67, 72, 14},
             {-1, "STATIC", kPicture, "151", 173, 90, 70, 46},
             {1102, "STATIC", kCText, "Version: %1", 173, 144, 72, 8},
         }},
        {131, "Port Properties", 248, 132, "MS Sans Serif", kModal,
         Concat(PortSettingsControls(),
                {
                    {1, "BUTTON", kDefButton, "OK", 176, 7, 65, 14},
                    {2, "BUTTON", kButton, "Cancel", 176, 25, 65, 14},
                    {1306, "BUTTON", kButton, "&Help", 176, 43, 65, 14},
                    {1307, "BUTTON", kButton, "Restore &Defaults", 176, 89, 65, 14},
                    {1308, "BUTTON", kButton, "&Advanced...", 176, 107, 65, 14},
                })},
        {136, "Port Properties", 248, 132, "MS Sans Serif", kPage,
         Concat(PortSettingsControls(),
                {
                    {1306, "BUTTON", kButton, "&Help", 176, 7, 65, 14},
                    {1307, "BUTTON", kButton, "Restore &Defaults", 176, 25, 65, 14},
                    {1308, "BUTTON", kButton, "&Advanced...", 176, 43, 65, 14},
                    {-1, "STATIC", kPicture, "152", 176, 79, 61, 46},
                })},
        {141, "Port Properties", 248, 132, "MS Sans Serif", kPage,
         Concat(PortSettingsControls(),
                {
                    {1306, "BUTTON", kButton, "&Help", 176, 7, 65, 14},
                    {1307, "BUTTON", kButton, "Restore &Defaults", 176, 25, 65, 14},
                    {-1, "STATIC", kPicture, "152", 176, 79, 61, 46},
                })},
        {151,
         "Advanced Settings",
         286,
         110,
         "MS Sans Serif",
         kModal,
         {
             {-1, "STATIC", kText, "Set &COM Port Number:", 7, 9, 80, 8},
             {1403, "COMBOBOX", kDropList, "", 90, 7, 90, 120},
             {-1, "BUTTON", kGroup, "Miscellaneous Options", 7, 27, 204, 76},
             {1405, "BUTTON", kAutoCheck, "Force &baud rate to:", 15, 43, 80, 10},
             {1406, "COMBOBOX", kDropCombo, "", 100, 41, 70, 100},
             {1415, "BUTTON", kAutoCheck, "C&omplete write requests immediately", 15, 63, 190, 10},
             {1416, "BUTTON", kAutoCheck, "&Allow port to be opened when network is unavailable",
              15, 81, 190, 10},
             {1, "BUTTON", kDefButton, "OK", 217, 7, 62, 14},
             {2, "BUTTON", kButton, "Cancel", 217, 25, 62, 14},
             {1402, "BUTTON", kButton, "&Help", 217, 43, 62, 14},
             {1401, "BUTTON", kButton, "Restore &Defaults", 217, 89, 62, 14},
         }},
        {111,
         "Copy Port Settings",
         274,
         206,
         "MS Shell Dlg",
         kModal,
         {
             {-1, "STATIC", kText,
              "Use this page to copy settings from a specific Zelkor port and apply them to one "
              "or more other ports.",
              7, 7, 192, 18},
             {-1, "STATIC", kText, "Port to copy:", 7, 31, 43, 8},
             {1002, "COMBOBOX", kDropList, "", 51, 29, 121, 80},
             {-1, "BUTTON", kGroup, "Select Target Ports", 7, 48, 192, 150},
             {1003, "LISTBOX", kPortList, "", 16, 61, 174, 111},
             {1021, "BUTTON", kButton, "Select &All", 17, 175, 50, 14},
             {1022, "BUTTON", kButton, "&De-Select All", 71, 175, 50, 14},
             {1, "BUTTON", kDefButton, "OK", 210, 7, 57, 14},
             {2, "BUTTON", kButton, "Cancel", 210, 26, 57, 14},
             {1001, "BUTTON", kButton, "&Help", 210, 45, 57, 14},
         }},
        {146,
         "Renumber Ports",
         284,
         246,
         "MS Shell Dlg",
         kModal,
         {
             {-1, "STATIC", kText,
              "Select a starting COM number to renumber all ports on this adapter beginning with "
              "the first port.  To skip renumbering a port, deselect it from the list.",
              7, 7, 192, 27},
             {-1, "STATIC", kText, "&Starting COM Number:", 7, 37, 76, 8},
             {1011, "COMBOBOX", kDropList, "", 83, 35, 72, 80},
             {-1, "BUTTON", kGroup, "Select Ports to Renumber", 7, 56, 202, 150},
             {1012, "LISTBOX", kPortList, "", 16, 69, 185, 111},
             {1021, "BUTTON", kButton, "Select &All", 17, 183, 50, 14},
             {1022, "BUTTON", kButton, "&De-Select All", 71, 183, 50, 14},
             {-1, "STATIC", kText,
              "NOTE: You may need to reconfigure any ports you renumber that are in use by "
              "Windows Remote Access Software or other software.",
              7, 212, 192, 26},
             {1, "BUTTON", kDefButton, "OK", 220, 7, 57, 14},
             {2, "BUTTON", kButton, "Cancel", 220, 26, 57, 14},
             {1013, "BUTTON", kButton, "&Help", 220, 45, 57, 14},
         }},
        {166, "Device Properties", 264, 111, "MS Sans Serif", kModal, DeviceControls(false)},
        {161, "Device Properties", 264, 132, "MS Sans Serif", kModal, DeviceControls(true)},
    };
}

// SCOPED_TRACE adds the template id to every failure. A failing ASSERT inside the loop ends the
// whole test, so the templates after it are not checked.
TEST_F(LinvpropResources, EveryDialogTemplate) {
    const auto expected = ExpectedTemplates();
    for (const Expected& e : expected) {
        SCOPED_TRACE("template " + std::to_string(e.id));
        const DialogTemplate* d = linvhost::res::FindDialog(lib_, e.id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->caption, e.caption);
        // Every template is placed at 0,0 and uses an 8-point font.
        EXPECT_EQ(d->x, 0);
        EXPECT_EQ(d->y, 0);
        EXPECT_EQ(d->cx, e.cx);
        EXPECT_EQ(d->cy, e.cy);
        EXPECT_EQ(d->font, e.font);
        EXPECT_EQ(d->pointSize, 8);
        EXPECT_EQ(d->style, e.style);
        // The counts are asserted first so that the indexed comparison below stays within
        // d->controls.
        ASSERT_EQ(d->controls.size(), e.controls.size());
        for (size_t i = 0; i < e.controls.size(); ++i)
            EXPECT_EQ(d->controls[i], e.controls[i])
                << "control " << i << " (id " << e.controls[i].id << ")";
    }
    // Each of the nine distinct expected ids was found, so an equal count means the library holds
    // no template beyond them.
    EXPECT_EQ(linvhost::res::Resources(lib_)->dialogs.size(), expected.size());
}

} // namespace
