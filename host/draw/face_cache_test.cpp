/*
 * Tests the face cache in two layers: the record's text form alone (round trip, records
 * FaceRecordText refuses to write, text ParseFaceRecord refuses to read), then the whole lookup
 * through FindFace with the FaceLookupTest helpers from face_lookup_test.h. The lookup tests work
 * in a private folder `dir_` holding fonts, a fontconfig configuration and the cache home
 * `xdg-cache`. Each one changes what a record depends on, or what keys it, and then checks two
 * things: whether the cache still holds, and that the answer equals what fontconfig gives with no
 * cache. Between a change and the next lookup, the tree is backdated, so that Record's rule
 * against paths changed after the lookup began does not refuse the new answer.
 */
#include "face_lookup_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace linvhost::draw;
using namespace linvhost::draw::facetest;

// A record that uses every field: a key line with a space inside its value, a present dependency
// with all its numbers, an absent one, and measures with an em and three sizes. In each size the
// first three numbers are height, ascent and descent, so each height is ascent plus descent (13 =
// 10 + 3, 16 = 13 + 3) and equals its cell height.
FaceRecord SampleRecord() {
    FaceRecord r;
    r.key = {"prefer DejaVu Sans", "env HOME=/home/a b", "unset FONTCONFIG_FILE"};
    r.answer = {"DejaVu Sans", "/fonts/DejaVuSans.ttf", "/fonts/DejaVuSans-Bold.ttf"};
    r.measures.key = {"freetype 2.12.1", "rule 1"};
    r.measures.em = EmParts{1901, 483, 2048};
    // FaceSize's defaulted ordering sorts regular (false) before bold and then by height: regular
    // 13, bold 13, bold 16. The malformed-text rows below rely on this being the order the text
    // holds.
    r.measures.sizes = {{{false, 13}, {13, 10, 3, 2, 7, 12}},
                        {{true, 13}, {13, 10, 3, 2, 8, 13}},
                        {{true, 16}, {16, 13, 3, 2, 9, 16}}};
    // The aggregate order is path, present, device, inode, size, then the modify and change times.
    // An absent state leaves every number zero.
    r.depends = {PathState{"/etc/fonts/fonts.conf", true, 2049, 77, 2800, 1700000000, 123456789,
                           1700000001, 5},
                 PathState{"/home/a b/.fonts", false}};
    return r;
}

// FaceFiles has no equality operator, so the answer is compared field by field.
TEST_F(FaceCacheTest, ARecordReadsBackAsWritten) {
    FaceRecord r = SampleRecord();
    std::optional<std::string> text = FaceRecordText(r);
    ASSERT_TRUE(text);
    std::optional<FaceRecord> back = ParseFaceRecord(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->key, r.key);
    EXPECT_EQ(back->answer.family, r.answer.family);
    EXPECT_EQ(back->answer.regular, r.answer.regular);
    EXPECT_EQ(back->answer.bold, r.answer.bold);
    EXPECT_EQ(back->measures, r.measures);
    EXPECT_EQ(back->depends, r.depends);

    // No face found is an answer too.
    r.answer = {};
    // An empty measures key is accepted only together with no em and no sizes.
    r.measures = {};
    back = ParseFaceRecord(FaceRecordText(r).value());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->answer.family, "");
    EXPECT_EQ(back->answer.regular, "");
    EXPECT_EQ(back->measures, FaceMeasures{});

    // Measures with a key and nothing measured yet, or an em and no sizes.
    for (FaceMeasures m : {FaceMeasures{.key = {"rule 1"}, .em = {}, .sizes = {}},
                           FaceMeasures{.key = {"rule 1"}, .em = EmParts{3, 1, 4}, .sizes = {}}}) {
        r.measures = m;
        back = ParseFaceRecord(FaceRecordText(r).value());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->measures, m);
    }
}

// Each row breaks one rule of the text form on an otherwise good record, and FaceRecordText must
// return nothing.
TEST_F(FaceCacheTest, ARecordWithANewlineIsNotWritten) {
    struct Row {
        const char* what;
        std::function<void(FaceRecord&)> change;
    };
    for (const Row& row : {
             Row{"in a key", [](FaceRecord& r) { r.key[1] = "env HOME=/a\nb"; }},
             Row{"in a face file", [](FaceRecord& r) { r.answer.bold = "/fonts/b\n.ttf"; }},
             Row{"in a dependency", [](FaceRecord& r) { r.depends[1].path = "/x\n/y"; }},
             Row{"no key at all", [](FaceRecord& r) { r.key.clear(); }},
             Row{"measures without their key", [](FaceRecord& r) { r.measures.key.clear(); }},
             Row{"a newline in the measures' key",
                 [](FaceRecord& r) { r.measures.key[0] = "freetype\n2"; }},
             Row{"an empty line in the measures' key",
                 [](FaceRecord& r) { r.measures.key[1] = ""; }},
             Row{"a size whose ascent and descent are not its height",
                 [](FaceRecord& r) {
                     // Ascent 13 plus descent 4 is 17, not the height 16.
                     r.measures.sizes[{true, 16}].descent = 4;
                 }},
             Row{"a size whose height is not its cell's",
                 [](FaceRecord& r) {
                     // A new size under cell height 12 whose height is 13.
                     r.measures.sizes[{false, 12}] = {13, 10, 3, 2, 7, 12};
                 }},
             Row{"an em of no units", [](FaceRecord& r) { r.measures.em->unitsPerEm = 0; }},
         }) {
        SCOPED_TRACE(row.what);
        FaceRecord r = SampleRecord();
        row.change(r);
        EXPECT_FALSE(FaceRecordText(r));
    }
}

// Each row alters one spot of a good text. replacedIn reports a search string that no longer
// occurs, so a row cannot silently test the good text.
TEST_F(FaceCacheTest, AMalformedFileIsRefused) {
    const std::string good = FaceRecordText(SampleRecord()).value();
    ASSERT_TRUE(ParseFaceRecord(good));
    auto replacedIn = [](std::string s, const std::string& from, const std::string& to) {
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    auto replaced = [&](const std::string& from, const std::string& to) {
        return replacedIn(good, from, to);
    };
    // From these rows the text form reads: a version line, the key lines, the family, regular and
    // bold lines in that order, the measure lines, at most one em line, the size lines in FaceSize
    // order, the present/absent lines with the path last, then "end" and a newline.
    struct Row {
        const char* what;
        std::string text;
    } rows[] = {
        {"empty", ""},
        {"another version", replaced("linvane-face-cache 2", "linvane-face-cache 1")},
        {"no end", replaced("end\n", "")},
        {"end without its newline", replaced("end\n", "end")},
        {"a line after the end", good + "absent /x\n"},
        {"no key", replaced("key prefer DejaVu Sans\nkey env HOME=/home/a b\n"
                            "key unset FONTCONFIG_FILE\n",
                            "")},
        {"the answer out of order", replaced("regular /fonts/DejaVuSans.ttf\nbold "
                                             "/fonts/DejaVuSans-Bold.ttf\n",
                                             "bold /fonts/DejaVuSans-Bold.ttf\nregular "
                                             "/fonts/DejaVuSans.ttf\n")},
        {"no bold line", replaced("bold /fonts/DejaVuSans-Bold.ttf\n", "")},
        {"an unknown line", replaced("absent ", "missing ")},
        {"a number that is not one", replaced(" 2800 ", " 28x0 ")},
        {"a negative size", replaced(" 2800 ", " -2800 ")},
        {"a number too few", replaced(" 123456789 ", " ")},
        {"a present path missing", replaced(" 5 /etc/fonts/fonts.conf", " 5 ")},
        {"an absent path missing", replaced("absent /home/a b/.fonts", "absent ")},
        {"CR LF line ends", replaced("end\n", "end\r\n")},
        {"sizes without the measures' key",
         replaced("measure freetype 2.12.1\nmeasure rule 1\n", "")},
        {"an em without the measures' key",
         replacedIn(replaced("measure freetype 2.12.1\nmeasure rule 1\n", ""),
                    "size regular 13 13 10 3 2 7 12\nsize bold 13 13 10 3 2 8 13\nsize bold 16 "
                    "16 13 3 2 9 16\n",
                    "")},
        {"the measures' key after the em",
         replaced("measure rule 1\nem 1901 483 2048\n", "em 1901 483 2048\nmeasure rule 1\n")},
        {"an empty measure line", replaced("measure rule 1\n", "measure \n")},
        {"an em a number short", replaced("em 1901 483 2048", "em 1901 483")},
        {"an em a number too many", replaced("em 1901 483 2048", "em 1901 483 2048 1")},
        {"an em of no units", replaced("em 1901 483 2048", "em 1901 483 0")},
        {"two em lines", replaced("em 1901 483 2048\n", "em 1901 483 2048\nem 1901 483 2048\n")},
        {"a size of an unknown weight", replaced("size bold 13", "size italic 13")},
        {"a size a number short",
         replaced("size regular 13 13 10 3 2 7 12", "size regular 13 13 10 3 2 7")},
        {"a size with a number that is not one", replaced(" 2 7 12", " 2 7x 12")},
        {"a size with two spaces", replaced(" 2 7 12", " 2  7 12")},
        {"a size with a space at its end", replaced(" 2 7 12\n", " 2 7 12 \n")},
        {"a size whose height is not its cell's",
         replaced("size regular 13 13 ", "size regular 13 14 ")},
        {"a size whose ascent and descent are not its height",
         replaced("size bold 16 16 13 3 ", "size bold 16 16 13 4 ")},
        {"a size with a negative descent",
         replaced("size bold 16 16 13 3 ", "size bold 16 16 19 -3 ")},
        {"a size with a leading above its height", replaced("16 13 3 2 9 16", "16 13 3 17 9 16")},
        {"a size with no average width", replaced("16 13 3 2 9 16", "16 13 3 2 0 16")},
        {"a size of no cell", replaced("size bold 13 13 10 3 2 8 13", "size bold 0 0 0 0 0 8 13")},
        {"sizes out of order",
         replaced("size bold 13 13 10 3 2 8 13\nsize bold 16 16 13 3 2 9 16\n",
                  "size bold 16 16 13 3 2 9 16\nsize bold 13 13 10 3 2 8 "
                  "13\n")},
        {"the bold sizes before the regular",
         replaced("size regular 13 13 10 3 2 7 12\nsize bold 13 13 10 3 2 8 13\n",
                  "size bold 13 13 10 3 2 8 13\nsize regular 13 13 10 3 2 7 12\n")},
        {"a size twice", replaced("size bold 16 16 13 3 2 9 16\n",
                                  "size bold 16 16 13 3 2 9 16\nsize bold 16 16 13 3 2 9 16\n")},
        {"a size among the dependencies",
         replacedIn(replaced("size bold 16 16 13 3 2 9 16\npresent", "present"),
                    "absent /home/a b/.fonts\n",
                    "absent /home/a b/.fonts\nsize bold 16 16 13 3 2 9 16\n")},
    };
    // No row may parse, however small its fault.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(ParseFaceRecord(row.text));
    }
}

TEST_F(FaceLookupTest, TheAnswerIsRememberedOwnerOnlyAndUsed) {
    FaceFiles f = WarmLookup();
    EXPECT_EQ(f.family, machine_.family);
    EXPECT_EQ(f.regular, (dir_ / "fonts/regular.ttf").string());
    EXPECT_EQ(f.bold, (dir_ / "fonts/bold.ttf").string());
    // The fixture's cache home is `dir_/xdg-cache`, so FaceCachePath gives this file.
    const fs::path file = dir_ / "xdg-cache/linvane/face-files";
    ASSERT_TRUE(fs::exists(file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The file is 0600; CachedFaceRecord reads a file only when it is owner-only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    // The folder is made owner-only too.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::optional<FaceFiles> cached = CachedFaceFilesNow();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->regular, f.regular);
    EXPECT_EQ(cached->bold, f.bold);

    // The cached answer is the one used: a record made to name other files (and nothing to
    // check) is taken as it is.
    std::optional<FaceRecord> record = ParseFaceRecord(Read(file));
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->depends.empty());
    record->answer.regular = "/elsewhere/regular.ttf";
    record->depends.clear();
    Write(file, FaceRecordText(*record).value());
    EXPECT_EQ(FindFaceFiles().regular, "/elsewhere/regular.ttf");
}

TEST_F(FaceLookupTest, MeasuresAreAddedToUnderOneKeyAndReplacedUnderAnother) {
    const fs::path file = dir_ / "xdg-cache/linvane/face-files";
    FaceFiles f = WarmLookup();
    ASSERT_TRUE(CacheHolds());
    // A freshly found record is written with empty measures, because FindFace records none.
    EXPECT_EQ(FindFace().measures, FaceMeasures{});
    auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        // A rewrite renames a new file into place, so a changed inode means the record was
        // rewritten.
        return st.st_ino; // a rewrite renames a new file in its place
    };
    const FaceMeasures first{.key = {"freetype 2.12.1", "rule 1"},
                             .em = EmParts{1901, 483, 2048},
                             .sizes = {{{false, 13}, {13, 10, 3, 2, 7, 12}}}};
    // `more` has no em and a bold size under the same key. Merging it keeps the recorded em and
    // adds the size, giving `both`.
    FaceMeasures more = first;
    more.em.reset();
    more.sizes = {{{true, 13}, {13, 10, 3, 2, 8, 13}}};
    // Only the second key line differs. Any key difference replaces the measures whole rather than
    // merging them.
    FaceMeasures otherKey = more;
    otherKey.key[1] = "rule 2";
    FaceMeasures both = first;
    both.sizes.insert(more.sizes.begin(), more.sizes.end());
    struct Row {
        const char* what;
        FaceMeasures remember;
        FaceFiles of;
        FaceMeasures then; // what the cache holds afterwards
        bool rewritten;
    };
    // "nothing new" merges to what is recorded, so RememberFaceMeasures returns before writing.
    // "of other files" names a bold file as regular, so the answer check refuses it. The last row
    // has height 10 at cell 9; FaceRecordText refuses it and the file keeps `otherKey`.
    const Row rows[] = {
        {"the first measures", first, f, first, true},
        {"more with the same key, added", more, f, both, true},
        {"nothing new", first, f, both, false},
        {"another key, replacing them", otherKey, f, otherKey, true},
        {"of other files, not kept", first, {f.family, f.bold, f.bold}, otherKey, false},
        {"that do not add up, not kept",
         FaceMeasures{.key = {"rule 3"}, .em = {}, .sizes = {{{false, 9}, {10, 8, 2, 0, 4, 9}}}}, f,
         otherKey, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ino_t before = inode();
        RememberFaceMeasures(row.of, row.remember);
        EXPECT_EQ(inode() != before, row.rewritten);
        FoundFace found = FindFace();
        EXPECT_EQ(found.files.regular, f.regular);
        EXPECT_EQ(found.measures, row.then);
        std::optional<FaceRecord> record = CachedFaceRecordNow();
        ASSERT_TRUE(record);
        // A rewrite keeps the dependencies of the record it came from.
        EXPECT_FALSE(record->depends.empty());
    }

    // A record that no longer holds keeps no measures: fontconfig's new answer has none.
    Write(dir_ / "fonts/new.ttf", "x");
    EXPECT_FALSE(CacheHolds());
    // With no record that holds, RememberFaceMeasures has nothing to add to and writes nothing.
    RememberFaceMeasures(f, first);
    EXPECT_FALSE(CacheHolds());
    BackdateTree(dir_);
    // The new lookup writes a record of its own, without the earlier measures.
    WarmLookup();
    ASSERT_TRUE(CacheHolds());
    EXPECT_EQ(FindFace().measures, FaceMeasures{});
}

TEST_F(FaceLookupTest, AnyChangeToWhatTheAnswerDependsOnRefusesTheCache) {
    struct Row {
        const char* what;
        std::function<void(const fs::path& dir)> change;
        // "" means no face is found at all.
        const char* bold; // the bold face file fontconfig then finds, nullptr: not checked
    };
    // Unused by the rows below.
    const std::string other = machine_.bold;
    const Row rows[] = {
        {"a font added", [](const fs::path& d) { Write(d / "fonts/new.ttf", "x"); },
         "fonts/bold.ttf"},
        {"a font added in a subfolder",
         [](const fs::path& d) { Write(d / "fonts/sub/new.ttf", "x"); }, "fonts/bold.ttf"},
        {"the bold face removed", [](const fs::path& d) { fs::remove(d / "fonts/bold.ttf"); },
         "fonts/regular.ttf"},
        {"the bold face's link pointed elsewhere",
         [&](const fs::path& d) {
             fs::remove(d / "fonts/bold.ttf");
             // The bold path stays the same file name but now resolves to another file, so its
             // stat identity differs.
             fs::create_symlink(d / "fonts/regular.ttf", d / "fonts/bold.ttf");
         },
         nullptr},
        {"the regular face rewritten in its place",
         [](const fs::path& d) {
             // Appending one byte changes the file's size and times while the path stays.
             std::ofstream(d / "fonts/regular.ttf", std::ios::binary | std::ios::app) << '\0';
         },
         nullptr},
        {"the configuration edited",
         [](const fs::path& d) {
             Write(d / "conf/fonts.conf", Read(d / "conf/fonts.conf") + "<!-- -->\n");
         },
         "fonts/bold.ttf"},
        {"a configuration file added",
         [](const fs::path& d) { Write(d / "conf/conf.d/20-more.conf", "<fontconfig/>\n"); },
         "fonts/bold.ttf"},
        {"a configuration file removed",
         [](const fs::path& d) { fs::remove(d / "conf/conf.d/10-empty.conf"); }, "fonts/bold.ttf"},
        {"a file added beside the configuration",
         [](const fs::path& d) { Write(d / "conf/local.conf", "<fontconfig/>\n"); },
         "fonts/bold.ttf"},
        {"a user configuration made",
         [](const fs::path& d) {
             fs::create_directories(d / "config/fontconfig");
             Write(d / "config/fontconfig/fonts.conf", "<fontconfig/>\n");
         },
         "fonts/bold.ttf"},
        {"the font folder removed", [](const fs::path& d) { fs::remove_all(d / "fonts"); }, ""},
        {"fontconfig's cache rewritten",
         [](const fs::path& d) { Write(d / "fccache/extra-cache", "x"); }, "fonts/bold.ttf"},
        {"another configuration named",
         [](const fs::path& d) {
             // FONTCONFIG_FILE is one of the environment lines of the key, so the key no longer
             // matches.
             fs::copy_file(d / "conf/fonts.conf", d / "conf/other.conf");
             ::setenv("FONTCONFIG_FILE", (d / "conf/other.conf").c_str(), 1);
         },
         "fonts/bold.ttf"},
        {"a configuration path given",
         [](const fs::path& d) { ::setenv("FONTCONFIG_PATH", d.c_str(), 1); }, "fonts/bold.ttf"},
        {"another face preferred", [](const fs::path&) { ::setenv("LINVANE_FONT", "Arimo", 1); },
         "fonts/bold.ttf"},
        {"another language", [](const fs::path&) { ::setenv("FC_LANG", "el", 1); },
         "fonts/bold.ttf"},
        {"the cache file opened to others",
         [](const fs::path& d) {
             // Group read makes the file no longer owner-only, so it reads as nothing.
             fs::permissions(d / "xdg-cache/linvane/face-files", fs::perms::group_read,
                             fs::perm_options::add);
         },
         "fonts/bold.ttf"},
        {"the cache file cut short",
         [](const fs::path& d) {
             fs::path f = d / "xdg-cache/linvane/face-files";
             // Four bytes is the final "end" and its newline, and text without its end line is
             // refused.
             fs::resize_file(f, fs::file_size(f) - 4);
         },
         "fonts/bold.ttf"},
    };
    const std::string conf = Read(dir_ / "conf/fonts.conf");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::list<ScopedEnv> restore;
        for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "LINVANE_FONT", "FC_LANG"})
            restore.emplace_back(name);
        FaceFiles before = WarmLookup();
        ASSERT_TRUE(CacheHolds());
        // Each row starts from a cache that holds and a bold face that is the fixture's.
        ASSERT_EQ(before.bold, (dir_ / "fonts/bold.ttf").string());

        row.change(dir_);
        EXPECT_FALSE(CacheHolds());

        // Refused, fontconfig is asked again and the cache rewritten: its answer is the one
        // fontconfig gives without any cache.
        BackdateTree(dir_);
        FaceFiles again = WarmLookup();
        EXPECT_TRUE(CacheHolds());
        FaceFiles fresh;
        {
            // An empty cache home forces fontconfig to be asked, giving the answer to compare
            // with.
            ScopedEnv cache("XDG_CACHE_HOME", (dir_ / "fresh-cache").string());
            fresh = FindFaceFiles();
        }
        EXPECT_EQ(again.family, fresh.family);
        EXPECT_EQ(again.regular, fresh.regular);
        EXPECT_EQ(again.bold, fresh.bold);
        if (row.bold) {
            // When the bold face is removed, the bold falls back to the regular file. With the
            // font folder gone, no family is found and bold is "".
            EXPECT_EQ(again.bold, *row.bold ? (dir_ / row.bold).string() : "");
        }

        // The private fontconfig as it was, for the next row.
        restore.clear();
        // Removes everything a row may have made, then rebuilds the configuration and fonts as
        // they were before the row.
        for (const char* made : {"xdg-cache", "fresh-cache", "config/fontconfig", "conf/local.conf",
                                 "conf/other.conf", "conf/conf.d/20-more.conf", "fonts"})
            fs::remove_all(dir_ / made);
        Write(dir_ / "conf/conf.d/10-empty.conf", "<?xml version=\"1.0\"?>\n<fontconfig/>\n");
        Write(dir_ / "conf/fonts.conf", conf);
        MakeFonts();
        BackdateTree(dir_);
    }
}

TEST_F(FaceLookupTest, AnAnswerFoundWhileAFileChangedIsNotRemembered) {
    // The configuration's time is not before the lookup began: fontconfig may have read it
    // before or after the change.
    Backdate(dir_ / "conf/fonts.conf", +60);
    FaceFiles f = WarmLookup();
    EXPECT_EQ(f.regular, (dir_ / "fonts/regular.ttf").string());
    EXPECT_FALSE(CacheHolds());
    EXPECT_FALSE(fs::exists(dir_ / "xdg-cache/linvane/face-files"));
    // Once it is older, the answer is remembered.
    Backdate(dir_ / "conf/fonts.conf");
    WarmLookup();
    EXPECT_TRUE(CacheHolds());
}

// fontconfig reads a relative folder of its configuration ("<dir>fonts</dir>") inside the
// working folder, so an answer that depends on anything inside the working folder holds
// only there. (The configuration here names its folders in full: fontconfig loses memory
// parsing relative ones, which the leak checker would report.)
TEST_F(FaceLookupTest, AnAnswerDependingOnTheWorkingFolderHoldsOnlyThere) {
    // Two folders inside `elsewhere` that hold no configuration and no fonts.
    fs::create_directories(dir_ / "elsewhere/a");
    fs::create_directories(dir_ / "elsewhere/b");
    Backdate(dir_ / "elsewhere");
    const fs::path before = fs::current_path();
    struct Row {
        const char* what;
        fs::path lookupIn, thenIn;
        bool holds;
    } rows[] = {
        {"made in the folder holding everything, used from another", dir_, dir_ / "elsewhere/a",
         false},
        {"made in the configuration's folder, used from its parent", dir_ / "conf", dir_, false},
        {"made in the folder holding everything, used there", dir_, dir_, true},
        {"made in a folder holding nothing of it, used from another", dir_ / "elsewhere/a",
         dir_ / "elsewhere/b", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts with no cache, so the record is made in `lookupIn`.
        fs::remove_all(dir_ / "xdg-cache");
        fs::current_path(row.lookupIn);
        WarmLookup();
        EXPECT_TRUE(CacheHolds());
        fs::current_path(row.thenIn);
        EXPECT_EQ(CacheHolds(), row.holds);
        // When the cache is refused, the lookup is made again and still finds the same file.
        EXPECT_EQ(FindFaceFiles().regular, (dir_ / "fonts/regular.ttf").string());
    }
    // Restores the working folder for the tests that follow.
    fs::current_path(before);
}

TEST_F(FaceLookupTest, ACacheThatCannotBeWrittenOrReadIsIgnored) {
    // The cache home is a file: nothing can be made under it.
    Write(dir_ / "xdg-cache", "not a folder");
    FaceFiles f = WarmLookup();
    EXPECT_EQ(f.regular, (dir_ / "fonts/regular.ttf").string());
    EXPECT_FALSE(CacheHolds());
    // The file standing in the folder's place is left as it was.
    EXPECT_EQ(Read(dir_ / "xdg-cache"), "not a folder");
}

// A cache file that is a link is neither read nor written through: the file it points at
// keeps what it holds, and the link stays.
TEST_F(FaceLookupTest, ACacheFileThatIsALinkIsNeitherReadNorWrittenThrough) {
    fs::create_directories(dir_ / "xdg-cache/linvane");
    Write(dir_ / "elsewhere", "someone else's file\n");
    // The cache path itself is a link to a file outside the cache.
    fs::create_symlink(dir_ / "elsewhere", dir_ / "xdg-cache/linvane/face-files");
    FaceFiles f = WarmLookup();
    EXPECT_EQ(f.regular, (dir_ / "fonts/regular.ttf").string());
    EXPECT_FALSE(CacheHolds());
    // Writing did not go through the link, and reading did not accept the link's target as a
    // record.
    EXPECT_EQ(Read(dir_ / "elsewhere"), "someone else's file\n");
    EXPECT_TRUE(fs::is_symlink(dir_ / "xdg-cache/linvane/face-files"));
}

TEST_F(FaceLookupTest, AnEnvironmentWithANewlineIsNotCached) {
    // The key line "env FC_LANG=en" then "fr" holds a newline, so FaceRecordText returns nothing
    // and no file is made.
    ScopedEnv lang("FC_LANG", "en\nfr");
    FaceFiles f = WarmLookup();
    EXPECT_EQ(f.regular, (dir_ / "fonts/regular.ttf").string());
    EXPECT_FALSE(fs::exists(dir_ / "xdg-cache/linvane/face-files"));
}

} // namespace
