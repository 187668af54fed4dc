#include "face_cache.h"
#include "face_files.h"

#include "testsupport/leak_check.h"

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
namespace fs = std::filesystem;

// Sets an environment variable for the scope (or unsets it), restoring it afterwards.
class ScopedEnv {
  public:
    // Only restores the variable as it is now.
    explicit ScopedEnv(const char* name) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
    }
    ScopedEnv(const char* name, std::optional<std::string> value) : ScopedEnv(name) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Moves a path's modification time a minute back (not following a link): a fixture made
// just now looks as if it had been there before the lookup began.
void Backdate(const fs::path& path, int seconds = -60) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

void BackdateTree(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root))
        Backdate(entry.path());
    Backdate(root);
}

class FaceCacheTest : public testutil::LeakCheckedTest {};

FaceRecord SampleRecord() {
    FaceRecord r;
    r.key = {"prefer DejaVu Sans", "env HOME=/home/a b", "unset FONTCONFIG_FILE"};
    r.answer = {"DejaVu Sans", "/fonts/DejaVuSans.ttf", "/fonts/DejaVuSans-Bold.ttf"};
    r.depends = {PathState{"/etc/fonts/fonts.conf", true, 2049, 77, 2800, 1700000000, 123456789,
                           1700000001, 5},
                 PathState{"/home/a b/.fonts", false}};
    return r;
}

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
    EXPECT_EQ(back->depends, r.depends);

    // No face found is an answer too.
    r.answer = {};
    back = ParseFaceRecord(FaceRecordText(r).value());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->answer.family, "");
    EXPECT_EQ(back->answer.regular, "");
}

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
         }) {
        SCOPED_TRACE(row.what);
        FaceRecord r = SampleRecord();
        row.change(r);
        EXPECT_FALSE(FaceRecordText(r));
    }
}

TEST_F(FaceCacheTest, AMalformedFileIsRefused) {
    const std::string good = FaceRecordText(SampleRecord()).value();
    ASSERT_TRUE(ParseFaceRecord(good));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(ParseFaceRecord(row.text));
    }
}

// A private fontconfig: a configuration in a scratch folder naming a font folder that holds
// links to the machine's face files, a cache folder of its own, and a private cache home.
class FaceLookupTest : public FaceCacheTest {
  protected:
    void SetUp() override {
        FaceCacheTest::SetUp();
        dir_ = fs::temp_directory_path() /
               ("linvane-face-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "xdg-cache");
        // The machine's own face, found with its own configuration.
        {
            ScopedEnv cache("XDG_CACHE_HOME", (dir_ / "xdg-cache").string());
            machine_ = FindFaceFiles();
        }
        if (machine_.regular.empty() || machine_.regular == machine_.bold)
            GTEST_SKIP() << "this machine has no preferred face in two weights";
        MakeFonts();
        fs::create_directories(dir_ / "conf/conf.d");
        fs::create_directories(dir_ / "config");
        Write(dir_ / "conf/fonts.conf",
              "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" + (dir_ / "fonts").string() +
                  "</dir>\n<cachedir>" + (dir_ / "fccache").string() + "</cachedir>\n<include>" +
                  (dir_ / "conf/conf.d").string() + "</include>\n</fontconfig>\n");
        Write(dir_ / "conf/conf.d/10-empty.conf", "<?xml version=\"1.0\"?>\n<fontconfig/>\n");
        fs::remove_all(dir_ / "xdg-cache");
        env_.emplace_back("FONTCONFIG_FILE", (dir_ / "conf/fonts.conf").string());
        env_.emplace_back("FONTCONFIG_PATH", std::nullopt);
        env_.emplace_back("XDG_CACHE_HOME", (dir_ / "xdg-cache").string());
        env_.emplace_back("XDG_CONFIG_HOME", (dir_ / "config").string());
        env_.emplace_back("LINVANE_FONT", std::nullopt);
        BackdateTree(dir_);
    }
    void TearDown() override {
        env_.clear();
        fs::remove_all(dir_);
        FaceCacheTest::TearDown();
    }
    // A lookup that leaves the cache warm: fontconfig writes its own cache the first time,
    // which changes its cache folder during the lookup, so that answer is not remembered;
    // the second lookup finds nothing changed.
    FaceFiles WarmLookup() {
        FindFaceFiles();
        if (fs::exists(dir_ / "fccache"))
            Backdate(dir_ / "fccache");
        return FindFaceFiles();
    }
    // The font folder: a copy of the regular face and a link to the bold one.
    void MakeFonts() {
        fs::create_directories(dir_ / "fonts/sub");
        fs::copy_file(machine_.regular, dir_ / "fonts/regular.ttf");
        fs::create_symlink(machine_.bold, dir_ / "fonts/bold.ttf");
    }
    static bool CacheHolds() { return CachedFaceFilesNow().has_value(); }

    fs::path dir_;
    FaceFiles machine_;
    std::list<ScopedEnv> env_;
};

TEST_F(FaceLookupTest, TheAnswerIsRememberedOwnerOnlyAndUsed) {
    FaceFiles f = WarmLookup();
    EXPECT_EQ(f.family, machine_.family);
    EXPECT_EQ(f.regular, (dir_ / "fonts/regular.ttf").string());
    EXPECT_EQ(f.bold, (dir_ / "fonts/bold.ttf").string());
    const fs::path file = dir_ / "xdg-cache/linvane/face-files";
    ASSERT_TRUE(fs::exists(file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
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

TEST_F(FaceLookupTest, AnyChangeToWhatTheAnswerDependsOnRefusesTheCache) {
    struct Row {
        const char* what;
        std::function<void(const fs::path& dir)> change;
        const char* bold; // the bold face file fontconfig then finds, nullptr: not checked
    };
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
             fs::create_symlink(d / "fonts/regular.ttf", d / "fonts/bold.ttf");
         },
         nullptr},
        {"the regular face rewritten in its place",
         [](const fs::path& d) {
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
             fs::permissions(d / "xdg-cache/linvane/face-files", fs::perms::group_read,
                             fs::perm_options::add);
         },
         "fonts/bold.ttf"},
        {"the cache file cut short",
         [](const fs::path& d) {
             fs::path f = d / "xdg-cache/linvane/face-files";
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
            ScopedEnv cache("XDG_CACHE_HOME", (dir_ / "fresh-cache").string());
            fresh = FindFaceFiles();
        }
        EXPECT_EQ(again.family, fresh.family);
        EXPECT_EQ(again.regular, fresh.regular);
        EXPECT_EQ(again.bold, fresh.bold);
        if (row.bold) {
            EXPECT_EQ(again.bold, *row.bold ? (dir_ / row.bold).string() : "");
        }

        // The private fontconfig as it was, for the next row.
        restore.clear();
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
        fs::remove_all(dir_ / "xdg-cache");
        fs::current_path(row.lookupIn);
        WarmLookup();
        EXPECT_TRUE(CacheHolds());
        fs::current_path(row.thenIn);
        EXPECT_EQ(CacheHolds(), row.holds);
        EXPECT_EQ(FindFaceFiles().regular, (dir_ / "fonts/regular.ttf").string());
    }
    fs::current_path(before);
}

TEST_F(FaceLookupTest, ACacheThatCannotBeWrittenOrReadIsIgnored) {
    // The cache home is a file: nothing can be made under it.
    Write(dir_ / "xdg-cache", "not a folder");
    FaceFiles f = WarmLookup();
    EXPECT_EQ(f.regular, (dir_ / "fonts/regular.ttf").string());
    EXPECT_FALSE(CacheHolds());
    EXPECT_EQ(Read(dir_ / "xdg-cache"), "not a folder");
}

TEST_F(FaceLookupTest, AnEnvironmentWithANewlineIsNotCached) {
    ScopedEnv lang("FC_LANG", "en\nfr");
    FaceFiles f = WarmLookup();
    EXPECT_EQ(f.regular, (dir_ / "fonts/regular.ttf").string());
    EXPECT_FALSE(fs::exists(dir_ / "xdg-cache/linvane/face-files"));
}

} // namespace
