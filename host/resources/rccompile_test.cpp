/*
 * Exercises the resource script compiler and its bitmap reader through gtest. Each compile test
 * writes its inputs into a temporary directory made by TempDir and compiles script text under the
 * name "t.rc". It then compares the resulting ResourceSet and input list, or the exact "file:line:
 * reason" text of the thrown CompileError. The bitmap tests start from the one valid file that
 * SmallBmp builds. They either damage a single header field or insert a gap before the pixels,
 * then check what DibFromBmp returns and the reason it sets.
 */
#include "rccompile.h"

#include "linvhost/resourceset.h"
#include "linvhost/styles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace linvrc {
namespace {

using linvhost::res::ControlTemplate;

// A 3 x 2 bitmap of 4 bits per pixel: 14-byte file header, 40-byte header, 16 colours,
// rows of 4 bytes (2 used, padded).
std::vector<uint8_t> SmallBmp() {
    // Total 126 bytes: 14 file header, 40 info header, 16 colours of 4 bytes, and 2 rows of 4
    // bytes. A 3-pixel row at 4 bits is 12 bits, that is 2 bytes, rounded up to the 4-byte row
    // boundary.
    std::vector<uint8_t> b(14 + 40 + 64 + 8, 0);
    // Writes the low n bytes of v at offset `at`, least significant first, as the little-endian
    // fields of a .bmp need; put(10, 4, 118) stores 0x76 0 0 0 in bytes 10..13.
    auto put = [&](size_t at, int n, uint32_t v) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // The 'BM' signature; DibFromBmp refuses the file when either byte differs, as the signature
    // case below shows.
    b[0] = 'B';
    b[1] = 'M';
    // The file size field holds 126, then the pixel offset 14 + 40 + 64 = 118 places the pixels
    // right after the colour table.
    put(2, 4, static_cast<uint32_t>(b.size()));
    put(10, 4, 14 + 40 + 64);
    // Info header: size 40, width 3, height 2, one plane, 4 bits per pixel. The height is
    // positive, so rows run bottom-up, and the compression field at 30 stays 0, meaning
    // uncompressed.
    put(14, 4, 40);
    put(18, 4, 3);
    put(22, 4, 2);
    put(26, 2, 1);
    put(28, 2, 4);
    // Image size of 8 bytes, and a colour count of 16 at offset 46, the full table for 4 bits per
    // pixel.
    put(34, 4, 8);
    put(46, 4, 16);
    // Distinct table bytes 0..63 and pixel bytes 0xF0..0xF7, so a byte comparison catches any
    // shifted, dropped or repeated byte.
    for (size_t i = 0; i < 64; ++i)
        b[54 + i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < 8; ++i)
        b[118 + i] = static_cast<uint8_t>(0xF0 + i);
    return b;
}

// Scratch directory named after the process id and seeded with small.bmp, so scripts can name
// "small.bmp" relative to it. Every instance in one process gets the same path and the destructor
// removes it whole, so the tests keep only one alive at a time.
class TempDir {
  public:
    TempDir()
        : path_(std::filesystem::temp_directory_path() /
                ("linvrc_test_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
        Write("small.bmp", SmallBmp());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    // Creates or overwrites a file in the directory. The stream is a temporary, so it is flushed
    // and closed at the end of this statement, before any compile reads the file.
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(path_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A script that uses every statement kind: '#' comments outside quotes, escapes in strings, a
// bitmap read from the temporary directory, and a dialog with every control kind. A second dialog
// has only a size and a negative origin.
const char* const kGood = R"(# a comment line
version
    file        1.0.10.0
    product     1.2.3.4
    module      "LINVTEST"
    description "Test \"library\""   # trailing comment
end

strings
    400 "Cannot Continue"
    501 "first\n\nsecond\tand \\ backslash"
end

bitmap 171 "small.bmp"

dialog 111
    caption "Copy # not a comment"
    size    274 206
    font    8 "MS Shell Dlg"
    style   DS_MODALFRAME WS_POPUP WS_CAPTION WS_SYSMENU
    text      -     "Port to copy:"   7  31  43   8
    combobox  1002  ""               51  29 121  80  CBS_DROPDOWNLIST WS_VSCROLL WS_TABSTOP
    groupbox  -     "Targets"         7  48 192 150
    listbox   1003  ""               16  61 174 111  LBS_OWNERDRAWFIXED LBS_MULTIPLESEL LBS_NOTIFY LBS_WANTKEYBOARDINPUT WS_BORDER WS_VSCROLL WS_TABSTOP
    ctext     1102  "Version: %1"   173 144  72   8
    rtext     -     "&TCP Port:"     15  91  43   8
    picture   -     171             173  90  70  46
    edit      1105  ""               63  67  21  14  ES_CENTER ES_NUMBER WS_BORDER WS_TABSTOP
    checkbox  1405  "Force"          15  41  80  10  WS_TABSTOP
    autocheckbox 1205 "Keep"         63  84 105  10  WS_TABSTOP
    button    1021  "Select &All"    17 175  50  14  WS_TABSTOP
    defbutton 1     "OK"            210   7  57  14  WS_TABSTOP WS_GROUP
end

dialog 5
    size 10 10
    origin -2 3
end
)";

TEST(Compile, ReadsEveryKindOfStatement) {
    TempDir dir;
    // Bitmap names in the script resolve against dir, which is why TempDir must exist before the
    // call.
    Output out = Compile(kGood, "t.rc", dir.Path());
    const auto& set = out.set;

    EXPECT_EQ(set.version.moduleName, "LINVTEST");
    EXPECT_EQ(set.version.description, "Test \"library\"");
    EXPECT_EQ(set.version.fileVersion[2], 10);
    EXPECT_EQ(set.version.productVersion[3], 4);

    // Strings and dialogs come back in script order, so index 1 is the second entry written.
    ASSERT_EQ(set.strings.size(), 2u);
    EXPECT_EQ(set.strings[1].id, 501);
    EXPECT_EQ(set.strings[1].text, "first\n\nsecond\tand \\ backslash");

    ASSERT_EQ(set.bitmaps.size(), 1u);
    std::vector<uint8_t> bmp = SmallBmp();
    // The stored bitmap is the file minus its 14-byte file header: the info header, colour table
    // and pixels, byte for byte.
    EXPECT_EQ(set.bitmaps[0].dib, std::vector<uint8_t>(bmp.begin() + 14, bmp.end()));
    ASSERT_EQ(out.inputs.size(), 1u);
    // The recorded input is the script's file name joined to dir.
    EXPECT_EQ(out.inputs[0], dir.Path() / "small.bmp");

    ASSERT_EQ(set.dialogs.size(), 2u);
    const auto& d = set.dialogs[0];
    EXPECT_EQ(d.id, 111);
    EXPECT_EQ(d.caption, "Copy # not a comment");
    // DS_SETFONT is not written in the script; it appears because the dialog has a font line. The
    // second dialog, with no font, checks the converse.
    EXPECT_EQ(d.style, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT);
    EXPECT_EQ(d.font, "MS Shell Dlg");
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.cx, 274);
    EXPECT_EQ(d.cy, 206);
    // Every control gets WS_CHILD and WS_VISIBLE on top of the style its kind implies. A '-' id
    // becomes -1, and a picture keeps its bitmap id as the text "171" with SS_BITMAP.
    constexpr uint32_t base = WS_CHILD | WS_VISIBLE;
    // text, ctext and rtext map to STATIC with SS_LEFT, SS_CENTER and SS_RIGHT. groupbox,
    // checkbox, autocheckbox, button and defbutton map to BUTTON, each with its own BS_ style.
    const std::vector<ControlTemplate> expected = {
        {-1, "STATIC", base | SS_LEFT, "Port to copy:", 7, 31, 43, 8},
        {1002, "COMBOBOX", base | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, "", 51, 29, 121, 80},
        {-1, "BUTTON", base | BS_GROUPBOX, "Targets", 7, 48, 192, 150},
        {1003, "LISTBOX",
         base | LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT |
             WS_BORDER | WS_VSCROLL | WS_TABSTOP,
         "", 16, 61, 174, 111},
        {1102, "STATIC", base | SS_CENTER, "Version: %1", 173, 144, 72, 8},
        {-1, "STATIC", base | SS_RIGHT, "&TCP Port:", 15, 91, 43, 8},
        {-1, "STATIC", base | SS_BITMAP, "171", 173, 90, 70, 46},
        {1105, "EDIT", base | ES_CENTER | ES_NUMBER | WS_BORDER | WS_TABSTOP, "", 63, 67, 21, 14},
        {1405, "BUTTON", base | BS_CHECKBOX | WS_TABSTOP, "Force", 15, 41, 80, 10},
        {1205, "BUTTON", base | BS_AUTOCHECKBOX | WS_TABSTOP, "Keep", 63, 84, 105, 10},
        {1021, "BUTTON", base | BS_PUSHBUTTON | WS_TABSTOP, "Select &All", 17, 175, 50, 14},
        {1, "BUTTON", base | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, "OK", 210, 7, 57, 14},
    };
    EXPECT_EQ(d.controls, expected);

    const auto& small = set.dialogs[1];
    EXPECT_EQ(small.x, -2);
    EXPECT_EQ(small.y, 3);
    EXPECT_EQ(small.style, 0u) << "no font, no DS_SETFONT";
    EXPECT_TRUE(small.controls.empty());
}

// Each case pairs a whole script with the exact what() text. A block left open is reported at its
// opening line; any other fault is reported at the line where it is found.
TEST(Compile, RefusesMalformedScriptsWithFileLineAndReason) {
    // A dialog opening and its size with no 'end', so lines appended in the cases are numbered
    // from 3.
    const std::string dlg = "dialog 9\n  size 100 50\n";
    struct Case {
        std::string script;
        std::string error;
    } cases[] = {
        {"fonts\n", "t.rc:1: unknown statement 'fonts'"},
        {"\n\nend\n", "t.rc:3: 'end' without a block to close"},
        {"\"strings\"\n", "t.rc:1: expected a statement, found a quoted text"},
        {"strings\n 1 \"a\"\n", "t.rc:1: the strings block is not closed with 'end'"},
        {"strings now\nend\n", "t.rc:1: unexpected 'now' at the end of the line"},
        {"strings\n 1 \"open\nend\n", "t.rc:2: unterminated string"},
        {"strings\n 1 \"a\\qb\"\nend\n", "t.rc:2: unknown escape '\\q' in a string"},
        {"strings\n 1 \"a\x01\"\nend\n", "t.rc:2: control character in a string"},
        {"strings\n 1 \"a\"\n 1 \"b\"\nend\n", "t.rc:3: string 1 is defined twice"},
        {"strings\n 2 \"\"\nend\n", "t.rc:2: string 2 is empty (it would read as missing)"},
        {"strings\n 0 \"a\"\nend\n", "t.rc:2: string id 0 is out of range 1..65535"},
        {"strings\n 65536 \"a\"\nend\n", "t.rc:2: string id 65536 is out of range 1..65535"},
        {"strings\n x1 \"a\"\nend\n", "t.rc:2: string id 'x1' is not a number"},
        {"strings\n 5 text\nend\n", "t.rc:2: the string must be quoted, found 'text'"},
        {"strings\n 5\nend\n", "t.rc:2: missing the string"},
        {"strings\n 5 \"a\" \"b\"\nend\n", "t.rc:2: unexpected quoted text at the end of the line"},
        {"strings\n 5 \"a\"\ndialog 3\nend\n",
         "t.rc:3: 'dialog' inside the strings block: is its 'end' missing?"},
        {"bitmap 3 \"none.bmp\"\n", "t.rc:1: cannot read bitmap file 'none.bmp'"},
        {"bitmap 3 \"bad.bmp\"\n",
         "t.rc:1: bitmap file 'bad.bmp': not a bitmap file (no 'BM' signature)"},
        {"bitmap 3 \"small.bmp\"\nbitmap 3 \"small.bmp\"\n", "t.rc:2: bitmap 3 is defined twice"},
        {"bitmap 3\n", "t.rc:1: missing the bitmap file name"},
        {"version\n file 1.0.10\nend\n", "t.rc:2: version '1.0.10' must be four numbers a.b.c.d"},
        {"version\n file 1.0.x.0\nend\n", "t.rc:2: version '1.0.x.0' must be four numbers a.b.c.d"},
        {"version\n file 1.0.70000.0\nend\n",
         "t.rc:2: version '1.0.70000.0' has a part above 65535"},
        {"version\n file 1.0.0.0\n file 1.0.0.0\nend\n", "t.rc:3: 'file' is given twice"},
        {"version\n colour \"x\"\nend\n", "t.rc:2: unknown version entry 'colour'"},
        {"version\n file 1.0.0.0\n product 1.0.0.0\n module \"M\"\nend\n",
         "t.rc:1: the version block has no 'description'"},
        {"version\n file 1.0.0.0\n product 1.0.0.0\n module \"M\"\n description \"D\"\nend\n"
         "version\n",
         "t.rc:7: a second version block"},
        {"dialog 9\n caption \"x\"\nend\n", "t.rc:1: dialog 9 has no 'size'"},
        {"dialog 9\n text - \"a\" 1 1 1 1\nend\n",
         "t.rc:2: 'size' must come before the controls of dialog 9"},
        {dlg + "end\n" + dlg + "end\n", "t.rc:4: dialog 9 is defined twice"},
        {dlg, "t.rc:1: dialog 9 is not closed with 'end'"},
        {dlg + " size 10 10\nend\n", "t.rc:3: 'size' is given twice in dialog 9"},
        {"dialog 9\n size 0 10\nend\n", "t.rc:2: width 0 is out of range 1..32767"},
        {"dialog 9\n size 10 40000\nend\n", "t.rc:2: height 40000 is out of range 1..32767"},
        {dlg + " font 8\nend\n", "t.rc:3: missing the font name"},
        {dlg + " font 8 \"\"\nend\n", "t.rc:3: empty font name"},
        {dlg + " style WS_POPUP ES_NUMBER\nend\n",
         "t.rc:3: style 'ES_NUMBER' does not apply to a dialog"},
        {dlg + " style WS_POPUP WS_POPUP\nend\n", "t.rc:3: style 'WS_POPUP' is given twice"},
        {dlg + " slider 5 \"\" 1 1 1 1\nend\n", "t.rc:3: unknown control kind 'slider'"},
        {dlg + " button 5 \"OK\" 1 1 1\nend\n",
         "t.rc:3: a button needs an id, a text and x, y, width and height"},
        {dlg + " button 5 OK 1 1 1 1\nend\n",
         "t.rc:3: the text of a control must be quoted, found 'OK'"},
        {dlg + " button x5 \"OK\" 1 1 1 1\nend\n", "t.rc:3: control id 'x5' is not a number"},
        {dlg + " button 5 \"OK\" 1 one 1 1\nend\n", "t.rc:3: y 'one' is not a number"},
        {dlg + " button 5 \"OK\" 1 1 -4 1\nend\n", "t.rc:3: width -4 is out of range 0..32767"},
        {dlg + " button 5 \"OK\" 1 1 1 1 WS_TABSTOP WS_FOCUS\nend\n",
         "t.rc:3: unknown style 'WS_FOCUS'"},
        {dlg + " button 5 \"OK\" 1 1 1 1 BS_CHECKBOX\nend\n",
         "t.rc:3: style 'BS_CHECKBOX' comes with the control's kind and is not written"},
        {dlg + " text - \"\" 1 1 1 1 SS_CENTER\nend\n",
         "t.rc:3: style 'SS_CENTER' comes with the control's kind and is not written"},
        {dlg + " edit 5 \"\" 1 1 1 1 LBS_NOTIFY\nend\n",
         "t.rc:3: style 'LBS_NOTIFY' does not apply to an edit control"},
        {dlg + " listbox 5 \"\" 1 1 1 1 ES_NUMBER\nend\n",
         "t.rc:3: style 'ES_NUMBER' does not apply to a listbox control"},
        {dlg + " edit 5 \"\" 1 1 1 1 DS_MODALFRAME\nend\n",
         "t.rc:3: style 'DS_MODALFRAME' does not apply to an edit control"},
        {dlg + " text - \"\" 1 1 1 1 WS_POPUP\nend\n",
         "t.rc:3: style 'WS_POPUP' does not apply to a text control"},
        {dlg + " edit 5 \"\" 1 1 1 1 ES_CENTER ES_RIGHT\nend\n",
         "t.rc:3: ES_CENTER and ES_RIGHT exclude each other"},
        {dlg + " combobox 5 \"\" 1 1 1 1 WS_TABSTOP\nend\n",
         "t.rc:3: a combobox needs CBS_DROPDOWN or CBS_DROPDOWNLIST"},
        {dlg + " combobox 5 \"\" 1 1 1 1 CBS_DROPDOWN CBS_DROPDOWNLIST\nend\n",
         "t.rc:3: CBS_DROPDOWN and CBS_DROPDOWNLIST exclude each other"},
        {dlg + " button 5 \"A\" 1 1 1 1\n button 5 \"B\" 1 1 1 1\nend\n",
         "t.rc:4: control id 5 is used twice in dialog 9"},
        {dlg + " button 5 \"A\" 90 1 11 1\nend\n",
         "t.rc:3: the control does not lie within the dialog's 100 units of width"},
        {dlg + " button 5 \"A\" 1 40 1 11\nend\n",
         "t.rc:3: the control does not lie within the dialog's 50 units of height"},
        {dlg + " button 5 \"A\" -1 1 1 1\nend\n",
         "t.rc:3: the control does not lie within the dialog's 100 units of width"},
        {dlg + " picture - 44 1 1 1 1\nend\n",
         "t.rc:3: the picture names bitmap 44, which the script does not define"},
        {dlg + " picture - \"44\" 1 1 1 1\nend\n",
         "t.rc:3: expected bitmap id of the picture, found a quoted text"},
        {dlg + " button 5 \"A\" 1 1 1 1\nend\nend\n", "t.rc:5: 'end' without a block to close"},
    };
    TempDir dir;
    // 60 bytes pass the length check, since the short case below fails at 53. They then fail the
    // 'BM' signature, which yields the expected bad.bmp message.
    dir.Write("bad.bmp", std::vector<uint8_t>(60, 'x'));
    for (const Case& c : cases) {
        // A script that compiles counts as a failure. An exception other than CompileError escapes
        // the loop and fails the whole test.
        try {
            Compile(c.script, "t.rc", dir.Path());
            ADD_FAILURE() << "accepted:\n" << c.script;
        } catch (const CompileError& e) {
            EXPECT_EQ(e.what(), c.error) << c.script;
        }
    }
}

// The button case above is refused at y 40 with height 11 in a 50-unit dialog. A combobox at y 40
// with height 100 is accepted, because its height may run below the dialog, and that height is
// stored unchanged.
TEST(Compile, ComboBoxListMayHangBelowTheDialog) {
    TempDir dir;
    Output out = Compile("dialog 9\n size 100 50\n combobox 5 \"\" 1 40 50 100 CBS_DROPDOWN\nend\n",
                         "t.rc", dir.Path());
    ASSERT_EQ(out.set.dialogs.at(0).controls.size(), 1u);
    EXPECT_EQ(out.set.dialogs[0].controls[0].cy, 100);
}

TEST(DibFromBmp, RefusesBitmapsItCannotStore) {
    // The same little-endian writer as in SmallBmp, taking the buffer as an argument so the
    // lambdas in the cases can capture it by reference.
    auto put = [](std::vector<uint8_t>& b, size_t at, int n, uint32_t v) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Each case damages one field of a fresh SmallBmp and expects an empty result with its reason.
    // For example, 17 colours exceed the 2^4 = 16 that 4 bits can index. A pixel offset of 100
    // falls inside the table, which ends at 54 + 64 = 118. Dropping the last byte leaves 125 bytes
    // where the pixels need 118 + 8 = 126.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    } cases[] = {
        {"short", [](auto& b) { b.resize(53); }, "too short for a bitmap file"},
        {"signature", [](auto& b) { b[1] = 'A'; }, "not a bitmap file (no 'BM' signature)"},
        {"header", [&](auto& b) { put(b, 14, 4, 108); },
         "its header is 108 bytes long, not the 40-byte header"},
        {"top-down", [&](auto& b) { put(b, 22, 4, static_cast<uint32_t>(-2)); },
         "width and height must be positive (rows stored bottom-up)"},
        {"zero width", [&](auto& b) { put(b, 18, 4, 0); },
         "width and height must be positive (rows stored bottom-up)"},
        {"planes", [&](auto& b) { put(b, 26, 2, 2); }, "it has 2 planes, not 1"},
        {"depth", [&](auto& b) { put(b, 28, 2, 16); },
         "16 bits per pixel is not supported (1, 4, 8 or 24)"},
        {"compressed", [&](auto& b) { put(b, 30, 4, 2); }, "compressed bitmaps are not supported"},
        {"too many colours", [&](auto& b) { put(b, 46, 4, 17); },
         "a colour table of 17 entries does not fit 4 bits per pixel"},
        {"table over pixels", [&](auto& b) { put(b, 10, 4, 100); },
         "the colour table overlaps the pixels"},
        {"pixels cut", [](auto& b) { b.pop_back(); }, "the pixels run past the end of the file"},
        {"pixels far off", [&](auto& b) { put(b, 10, 4, 0xFFFFFFF0u); },
         "the pixels run past the end of the file"},
    };
    // A fresh bitmap per case keeps one case's damage from reaching the next.
    for (const Case& c : cases) {
        std::vector<uint8_t> bmp = SmallBmp();
        c.damage(bmp);
        std::string reason;
        EXPECT_TRUE(DibFromBmp(bmp, reason).empty()) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
}

TEST(DibFromBmp, ClosesTheGapBetweenColourTableAndPixels) {
    std::vector<uint8_t> bmp = SmallBmp();
    // The 8 pixel bytes, copied before the gap is inserted.
    std::vector<uint8_t> pixels(bmp.begin() + 118, bmp.end());
    bmp.insert(bmp.begin() + 118, {0xAA, 0xBB, 0xCC, 0xDD}); // a gap, as some writers leave
    // Moves the pixel offset from 118 to 122; only the low byte needs to change, because 122 still
    // fits in it.
    bmp[10] += 4;
    bmp[46] = 0; // no count given: a full table of 16 for 4 bits per pixel
    std::string reason;
    std::vector<uint8_t> dib = DibFromBmp(bmp, reason);
    // 40 + 64 + 8 = 112 bytes. The 4 gap bytes are dropped, and the table of 16 entries inferred
    // from the zero count is kept whole.
    ASSERT_EQ(dib.size(), 40u + 64u + 8u) << reason;
    // In the result the pixels follow the colour table directly, at offset 40 + 64 = 104.
    EXPECT_EQ(std::vector<uint8_t>(dib.begin() + 104, dib.end()), pixels);
}

} // namespace
} // namespace linvrc
