/*
 * Checks resource lookups on two kinds of module: a test module built in memory from a
 * ResourceSet, and shared libraries whose resources are read from their file. The in-memory tests
 * pin each lookup and the way LoadString cuts text to the buffer. The library tests pin the parsed
 * values of the sample library, the reuse of the parsed set across calls, lookup through a bare
 * library name, and the empty set returned for a file without usable resources.
 */
#include "linvhost/resources.h"

#include "../loader/module.h"
#include "linvhost/loader.h"
#include "linvhost/styles.h"
#include "linvhost/testhooks/resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace linvhost::res {
namespace {

// The sample library next to the test binary; the tests compare its parsed resources field by
// field, and DamagedCopy copies its bytes.
const std::string kSample = LINV_BIN_DIR "/liblinvres_sample.so";

// Each call builds a new but equal set, so a module made from one call can be compared against a
// second call.
ResourceSet TestSet() {
    ResourceSet set;
    set.strings = {{10, "ten"}, {11, "eleven"}};
    DialogTemplate d;
    d.id = 100;
    d.caption = "Test";
    set.dialogs = {d};
    set.bitmaps = {{7, {1, 2, 3}}};
    set.version.moduleName = "TEST";
    return set;
}

// Each lookup is also asked for an id it lacks, and 10 is a string id yet finds no bitmap, so each
// kind of resource has its own ids. A test module exports no LibMain.
TEST(Resources, TestModuleAnswersFromItsOwnSet) {
    HINSTANCE h = CreateTestModule(TestSet());
    ASSERT_NE(h, nullptr);
    ASSERT_NE(Resources(h), nullptr);
    EXPECT_EQ(*Resources(h), TestSet());
    ASSERT_NE(FindString(h, 11), nullptr);
    EXPECT_EQ(*FindString(h, 11), "eleven");
    EXPECT_EQ(FindString(h, 12), nullptr);
    ASSERT_NE(FindDialog(h, 100), nullptr);
    EXPECT_EQ(FindDialog(h, 100)->caption, "Test");
    EXPECT_EQ(FindDialog(h, 101), nullptr);
    ASSERT_NE(FindBitmap(h, 7), nullptr);
    EXPECT_EQ(FindBitmap(h, 7)->dib, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(FindBitmap(h, 10), nullptr);
    EXPECT_EQ(GetProcAddress(h, "LibMain"), nullptr);
    DestroyTestModule(h);
}

// A null handle gives null from every lookup, and LoadString returns 0 yet still writes an empty
// string into the buffer.
TEST(Resources, NoModuleNoResources) {
    EXPECT_EQ(Resources(nullptr), nullptr);
    EXPECT_EQ(FindString(nullptr, 1), nullptr);
    EXPECT_EQ(FindDialog(nullptr, 1), nullptr);
    EXPECT_EQ(FindBitmap(nullptr, 1), nullptr);
    char buf[8] = "x";
    EXPECT_EQ(LoadString(nullptr, 1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

// Buffer sizes for the six characters of "eleven": at most cb - 1 characters are copied, leaving
// room for the terminator, and the result counts them. With cb 6, five fit ("eleve", 5); with cb 1
// only the terminator fits. A missing id gives 0 and "".
TEST(Resources, LoadStringCutsToTheBuffer) {
    HINSTANCE h = CreateTestModule(TestSet());
    struct Case {
        uint16_t id;
        int32_t cb;
        int32_t result;
        const char* text;
    } cases[] = {
        {11, 64, 6, "eleven"}, {11, 7, 6, "eleven"}, {11, 6, 5, "eleve"},
        {11, 2, 1, "e"},       {11, 1, 0, ""},       {12, 64, 0, ""},
    };
    for (const Case& c : cases) {
        char buf[64];
        // The '#' fill makes a missing terminator show up as a mismatch in EXPECT_STREQ.
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(LoadString(h, c.id, buf, c.cb), c.result) << c.id << "/" << c.cb;
        EXPECT_STREQ(buf, c.text) << c.id << "/" << c.cb;
    }
    // A size of 0 writes nothing, not even a terminator, and a null buffer returns 0.
    char untouched[4] = "abc";
    EXPECT_EQ(LoadString(h, 11, untouched, 0), 0);
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(LoadString(h, 11, nullptr, 10), 0);
    DestroyTestModule(h);
}

TEST(Resources, LoadedLibraryCarriesItsScript) {
    HINSTANCE h = LoadLibrary(kSample.c_str());
    ASSERT_NE(h, nullptr);
    const ResourceSet* set = Resources(h);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Resources(h), set) << "parsed once, then cached";

    EXPECT_EQ(set->version.moduleName, "SAMPLE");
    EXPECT_EQ(set->version.description, "Resource loader sample");
    EXPECT_EQ(std::vector<uint16_t>(std::begin(set->version.fileVersion),
                                    std::end(set->version.fileVersion)),
              (std::vector<uint16_t>{2, 3, 4, 5}));
    EXPECT_EQ(std::vector<uint16_t>(std::begin(set->version.productVersion),
                                    std::end(set->version.productVersion)),
              (std::vector<uint16_t>{6, 7, 8, 9}));

    const char* seven = "Tab\there, \"quoted\",\nand a line feed";
    char buf[64];
    // The result counts the unescaped characters, so the tab and line feed count as one character
    // each.
    EXPECT_EQ(LoadString(h, 7, buf, sizeof buf), static_cast<int32_t>(std::strlen(seven)));
    EXPECT_STREQ(buf, seven);
    ASSERT_NE(FindString(h, 65535), nullptr);
    EXPECT_EQ(*FindString(h, 65535), "last");

    const DialogTemplate* d = FindDialog(h, 300);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, "Sample");
    EXPECT_EQ(d->style, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT);
    EXPECT_EQ(d->cx, 100);
    EXPECT_EQ(d->cy, 50);
    EXPECT_EQ(d->font, "MS Sans Serif");
    EXPECT_EQ(d->pointSize, 8);
    ASSERT_EQ(d->controls.size(), 3u);
    EXPECT_EQ(d->controls[1],
              (ControlTemplate{10, "EDIT",
                               WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, "",
                               40, 5, 55, 12}));
    FreeLibrary(h);
}

TEST(Resources, LibraryLoadedByBareNameIsFoundThroughTheLoader) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's dlopen searches with its own run path, which lacks our bin folder.
    GTEST_SKIP() << "bare names do not resolve under AddressSanitizer";
#endif
    // The loader finds the file on its search path; the path as given names no file here.
    ASSERT_NE(std::filesystem::current_path(), std::filesystem::path(LINV_BIN_DIR));
    // The lookup succeeds only if resources are read from the file the loader found, because the
    // name as given resolves to nothing in the working directory.
    HINSTANCE h = LoadLibrary("liblinvres_sample.so");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(FindString(h, 1), nullptr);
    EXPECT_EQ(*FindString(h, 1), "one");
    FreeLibrary(h);
}

// A copy of the sample library whose blob claims an unknown format version.
std::string DamagedCopy() {
    // Reads the whole library, finds the first marker, and overwrites the byte after its four
    // letters with 9. If there is no marker, the check fails and the copy is written unchanged.
    std::ifstream in(kSample, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string_view view(bytes.data(), bytes.size());
    size_t at = view.find("LVRS\x01");
    EXPECT_NE(at, std::string_view::npos);
    if (at != std::string_view::npos)
        bytes[at + 4] = 9;
    // The process id in the name keeps test runs that happen at the same time from sharing a file.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("linvhost_damaged_" + std::to_string(::getpid()) + ".so"))
                           .string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
    return path;
}

TEST(Resources, ModuleWithoutUsableResourcesHasAnEmptySet) {
    // A module record read from its file: one without a resource section, one whose
    // blob is damaged. Neither has strings, and neither is asked again.
    const std::string damaged = DamagedCopy();
    // The host library stands for a file without a resource section. Each module record is built
    // by hand with only its path set.
    for (const std::string& file : {std::string(LINV_BIN_DIR "/liblinvhost.so"), damaged}) {
        linv_module module;
        module.path = file;
        const ResourceSet* set = Resources(&module);
        ASSERT_NE(set, nullptr) << file;
        // Not null: the lookup gives an empty default set rather than failing.
        EXPECT_EQ(*set, ResourceSet{}) << file;
        EXPECT_EQ(FindString(&module, 1), nullptr) << file;
    }
    std::remove(damaged.c_str());
}

} // namespace
} // namespace linvhost::res
