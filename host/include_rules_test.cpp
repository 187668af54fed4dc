// The include rules of the tree, checked on every include line:
//  - the libraries (linvprop/, linvinst/ and the shared code in inc/) include only the
//    platform's faces of the host, never its C++ interfaces nor its test hooks;
//  - a host folder includes nothing of a layer above its own (the drawing layer nothing of
//    the resource or windowing layers), and a platform face includes only platform faces;
//  - test hooks are for tests, host/testsupport and the layer that keeps the counts;
//  - the windowing layer's internal header stays inside host/window.
// Every public header and every host folder has a row below: a new one gets a layer when
// it is added, or this test fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Layers from the bottom up.
enum Layer {
    // Violation compares layers with ">", so the order of these enumerators is the rule itself: a
    // file may include a header of its own layer or of any layer listed before it, and a new layer
    // must be inserted where it belongs rather than appended.
    kBase,      // types and style bits
    kRegistry,  // host/registry
    kLoader,    // host/loader
    kDevinst,   // host/devinst
    kDraw,      // host/draw
    kResources, // host/resources, host/help
    kWindow,    // host/window
    kPaint,     // host/paint
    kUser,      // the scripted user
    kTerminal,  // host/tui
    kDesktop,   // host/desktop, which drives the terminal user's keyboard
    // The highest layer, so nothing is above it. Violation also starts a public header's own layer
    // here, but then either replaces it from a table or reports the header as missing.
    kTestSupport,
};

// One row for each header under host/include/linvhost/, keyed by its name relative to that folder.
struct PublicHeader {
    Layer layer;
    bool platformFace; // what the libraries may include
};

// Looked up with the text that follows "linvhost/" in an include, so "linvhost/draw.h" finds the
// "draw.h" row. A header with no row here makes every include of it a violation, which forces each
// new header to be given a layer.
const std::map<std::string, PublicHeader> kPublicHeaders = {
    {"types.h", {kBase, true}},
    {"styles.h", {kBase, true}},
    {"registry.h", {kRegistry, true}},
    {"regstore.h", {kRegistry, false}},
    {"regfile.h", {kRegistry, false}},
    {"smallbytes.h", {kRegistry, false}},
    {"loader.h", {kLoader, true}},
    {"devinst.h", {kDevinst, true}},
    {"devices.h", {kDevinst, false}},
    {"draw.h", {kDraw, true}},
    {"dib.h", {kDraw, false}},
    {"drawops.h", {kDraw, false}},
    {"surface.h", {kDraw, false}},
    {"resources.h", {kResources, true}},
    {"resourceset.h", {kResources, false}},
    {"window.h", {kWindow, true}},
    {"propsheet.h", {kWindow, true}},
    {"windowview.h", {kWindow, false}},
    {"user.h", {kWindow, false}},
    {"input.h", {kWindow, false}},
    {"applied.h", {kWindow, false}},
    {"picture.h", {kPaint, false}},
    {"ui.h", {kUser, false}},
};

// Test hooks, by the layer that keeps what they report.
const std::map<std::string, Layer> kTestHooks = {
    {"loader.h", kLoader}, {"draw.h", kDraw},        {"resources.h", kResources},
    {"window.h", kWindow}, {"regfile.h", kRegistry},
};

// Keyed by the first folder under host/. "include" needs no row because HostFolder returns "" for
// it. "help" shares the resource layer with "resources", and "script" is the scripted user's
// folder.
const std::map<std::string, Layer> kHostFolders = {
    {"registry", kRegistry}, {"loader", kLoader},       {"devinst", kDevinst},
    {"draw", kDraw},         {"resources", kResources}, {"help", kResources},
    {"window", kWindow},     {"paint", kPaint},         {"script", kUser},
    {"tui", kTerminal},      {"desktop", kDesktop},     {"testsupport", kTestSupport},
};

bool IsTest(const std::string& path) {
    // Matches only a name that ends in "_test.cpp" or "_test.h", so "fuzz/regfile_fuzz.cpp" is not
    // a test by this check alone.
    static const std::regex test(R"(_test\.(cpp|h)$)");
    return std::regex_search(path, test);
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    // A string shorter than the prefix compares unequal, so it never counts as starting with it.
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The host folder a path lies in ("draw" for "host/draw/draw.cpp"), or "".
std::string HostFolder(const std::string& path) {
    // Needs a second slash, so a file directly in host/ has no folder. For
    // "host/include/linvhost/window.h" the capture is "include", which maps to "" so that public
    // headers go through the public-header checks instead of the folder checks.
    static const std::regex folder(R"(^host/([^/]+)/)");
    std::smatch m;
    if (!std::regex_search(path, m, folder) || m[1] == "include")
        return "";
    return m[1];
}

bool IsLibraryCode(const std::string& path) {
    // A test inside a library is not library code, which is why "linvprop/src/model_test.cpp" may
    // include the host's C++ headers.
    return !IsTest(path) && (StartsWith(path, "linvprop/") || StartsWith(path, "linvinst/") ||
                             StartsWith(path, "inc/"));
}

// What is wrong with `path` (relative to the source tree) including `included` ("" when
// nothing is).
std::string Violation(const std::string& path, const std::string& included) {
    const bool test = IsTest(path) || StartsWith(path, "fuzz/"); // a fuzz target is a test
    const std::string folder = HostFolder(path);
    // "host/include/linvhost/" is 22 characters, and the substr(22) below depends on that length.
    const bool publicHeader = StartsWith(path, "host/include/linvhost/");

    // This branch must come before the "linvhost/" one: otherwise a hook would be looked up among
    // the public headers and reported as missing.
    if (StartsWith(included, "linvhost/testhooks/")) {
        // "linvhost/testhooks/" is 19 characters, so "linvhost/testhooks/draw.h" looks up
        // "draw.h".
        auto hook = kTestHooks.find(included.substr(19));
        if (hook == kTestHooks.end())
            return "test hook without a layer in the table";
        auto f = kHostFolders.find(folder);
        // A hook may be included by the folder whose layer keeps its counts. For example,
        // host/draw may include testhooks/draw.h, and host/help may include testhooks/resources.h
        // because help shares that layer. Library code, tools and public headers have no folder,
        // so they are never the keeper.
        bool keeper = f != kHostFolders.end() && f->second == hook->second;
        if (!test && folder != "testsupport" && !keeper)
            return "test hook outside the tests";
        return "";
    }
    if (StartsWith(included, "linvhost/")) {
        // "linvhost/" is 9 characters, so the key is the header's name.
        auto h = kPublicHeaders.find(included.substr(9));
        if (h == kPublicHeaders.end())
            return "public header without a layer in the table";
        if (IsLibraryCode(path) && !h->second.platformFace)
            return "the libraries include only the platform's faces";
        // The including file is itself a public header. A hook header takes its hook's layer and
        // is never a platform face; any other header takes its row.
        if (publicHeader) {
            const std::string name = path.substr(22);
            PublicHeader self{kTestSupport, false};
            if (StartsWith(name, "testhooks/") && kTestHooks.count(name.substr(10)))
                self = {kTestHooks.at(name.substr(10)), false};
            else if (kPublicHeaders.count(name))
                self = kPublicHeaders.at(name);
            else
                return "public header without a layer in the table";
            // For example, draw.h (draw layer) including window.h (window layer) is reported.
            // testhooks/draw.h including window.h fails in the same way.
            if (h->second.layer > self.layer)
                return "a public header includes one of a layer above it";
            // Checked even when the layers allow it. loader.h is a face, and including regstore.h,
            // which is lower but not a face, is reported here.
            if (self.platformFace && !h->second.platformFace)
                return "a platform face includes a host C++ header";
        }
        // Tests inside host folders skip the layer rule. An unknown folder is reported whatever it
        // includes, as "host/newfolder/x.cpp" is even for types.h.
        if (!folder.empty() && !test) {
            auto f = kHostFolders.find(folder);
            if (f == kHostFolders.end())
                return "host folder without a layer in the table";
            if (h->second.layer > f->second)
                return "includes a header of a layer above its folder";
        }
        return "";
    }
    if (StartsWith(included, "testsupport/") && !test && folder != "testsupport")
        return "test support outside the tests";
    // Only the exact text "internal.h" in a file under host/window passes. "../window/internal.h"
    // is reported everywhere, even from host/window, and so is a bare "internal.h" quoted from any
    // other folder.
    if (included == "internal.h" || included.ends_with("window/internal.h"))
        if (folder != "window" || included != "internal.h")
            return "the windowing layer's internal header outside host/window";
    if (StartsWith(included, "../") && !folder.empty() && !test) {
        // Takes the text between "../" and the next slash, so "../loader/module.h" gives "loader".
        // Without a further slash, find returns npos and substr keeps the rest: "../foo.h" gives
        // "foo.h", which has no row and is reported.
        std::string other = included.substr(3, included.find('/', 3) - 3);
        auto f = kHostFolders.find(folder), o = kHostFolders.find(other);
        if (f == kHostFolders.end() || o == kHostFolders.end())
            return "host folder without a layer in the table";
        if (o->second > f->second)
            return "includes a header of a layer above its folder";
    }
    // Any other quoted include, such as a file's own header in its own folder, is not checked.
    return "";
}

// Each row pairs a file and an include with the verdict expected, so each rule is shown both
// allowing and rejecting.
TEST(IncludeRules, EachRuleCatchesWhatItForbids) {
    struct Case {
        const char* path;
        const char* included;
        bool allowed;
    } cases[] = {
        {"linvprop/src/vc_dc.cpp", "linvhost/window.h", true},
        {"linvprop/src/vc_dc.cpp", "linvhost/windowview.h", false},
        {"inc/comm.cpp", "linvhost/regstore.h", false},
        {"linvinst/src/linvinst.cpp", "linvhost/testhooks/loader.h", false},
        {"linvinst/src/linvinst.cpp", "testsupport/leak_check.h", false},
        {"linvprop/src/model_test.cpp", "linvhost/regstore.h", true},
        {"linvprop/src/model_test.cpp", "linvhost/testhooks/loader.h", true},
        {"host/draw/draw.cpp", "linvhost/surface.h", true},
        {"host/draw/draw.cpp", "linvhost/resources.h", false},
        {"host/draw/draw.cpp", "linvhost/window.h", false},
        {"host/draw/draw.cpp", "../window/internal.h", false},
        {"host/draw/draw.cpp", "linvhost/testhooks/draw.h", true},
        {"host/resources/resources.cpp", "../loader/module.h", true},
        {"host/loader/loader.cpp", "../resources/blob.h", false},
        {"host/window/create.cpp", "internal.h", true},
        {"host/window/create.cpp", "linvhost/testhooks/resources.h", false},
        {"host/paint/picture.cpp", "../window/internal.h", false},
        {"host/propsheet/propsheet.cpp", "../window/internal.h", false},
        {"host/testsupport/leak_check.cpp", "linvhost/testhooks/window.h", true},
        {"host/include/linvhost/window.h", "linvhost/resources.h", true},
        {"host/include/linvhost/draw.h", "linvhost/window.h", false},
        {"host/include/linvhost/loader.h", "linvhost/regstore.h", false},
        {"host/include/linvhost/surface.h", "linvhost/draw.h", true},
        {"host/include/linvhost/testhooks/resources.h", "linvhost/resourceset.h", true},
        {"host/include/linvhost/testhooks/draw.h", "linvhost/window.h", false},
        {"tools/linvane/cmd_device.cpp", "linvhost/devices.h", true},
        {"tools/linvane/cmd_device.cpp", "linvhost/testhooks/loader.h", false},
        {"tools/linvane/cmd_device.cpp", "linvhost/nosuch.h", false},
        {"host/newfolder/x.cpp", "linvhost/types.h", false},
        {"host/registry/regimport.cpp", "linvhost/testhooks/regfile.h", true},
        {"host/registry/regdisk.cpp", "linvhost/testhooks/window.h", false},
        {"fuzz/regfile_fuzz.cpp", "linvhost/testhooks/regfile.h", true},
        {"tools/linvane/cmd_reg.cpp", "linvhost/testhooks/regfile.h", false},
    };
    for (const Case& c : cases) {
        std::string why = Violation(c.path, c.included);
        // The message carries Violation's reason, so a failing row says which rule fired.
        EXPECT_EQ(why.empty(), c.allowed) << c.path << " includes " << c.included << ": " << why;
    }
}

TEST(IncludeRules, HoldInTheTree) {
    // LINV_SOURCE_DIR must expand to the source tree's root; the paths below are made relative to
    // it.
    const fs::path root = LINV_SOURCE_DIR;
    // Only quoted includes are matched, so <...> includes are never checked. The capture is the
    // text between the quotes.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    size_t lines = 0;
    for (const char* top : {"host", "inc", "linvprop", "linvinst", "tools", "bench", "fuzz"}) {
        // A top folder that is missing is skipped. The count at the end catches the case where
        // every folder is missing.
        if (!fs::exists(root / top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const fs::path& file = entry.path();
            if (!entry.is_regular_file() ||
                (file.extension() != ".cpp" && file.extension() != ".h"))
                continue;
            // generic_string gives forward slashes, which every prefix check in Violation relies
            // on.
            const std::string path = fs::relative(file, root).generic_string();
            std::ifstream in(file);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch m;
                // The plain substring search skips most lines before the costlier regex is run.
                if (line.find("include") == std::string::npos ||
                    !std::regex_search(line, m, include))
                    continue;
                ++lines;
                std::string why = Violation(path, m[1]);
                EXPECT_TRUE(why.empty())
                    << path << ":" << number << ": includes " << m[1] << ": " << why;
            }
        }
    }
    // Without this check, a wrong root would find no files and pass with no checks made.
    EXPECT_GT(lines, 500u) << "the tree was found and read";
}

} // namespace
