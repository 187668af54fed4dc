// The test fixtures of the face lookup and its cache: environment variables set for a
// scope, files backdated, and a private fontconfig with a private cache home.
#pragma once

#include "face_cache.h"
#include "face_files.h"

#include "testsupport/leak_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <list>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace linvhost::draw::facetest {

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

inline void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Moves a path's modification time a minute back (not following a link): a fixture made
// just now looks as if it had been there before the lookup began.
inline void Backdate(const fs::path& path, int seconds = -60) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

inline void BackdateTree(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root))
        Backdate(entry.path());
    Backdate(root);
}

class FaceCacheTest : public testutil::LeakCheckedTest {};

// A private fontconfig: a configuration in a scratch folder naming a font folder that holds
// links to the machine's face files, a cache folder of its own, and a private cache home.
class FaceLookupTest : public FaceCacheTest {
  protected:
    void SetUp() override {
        FaceCacheTest::SetUp();
        // The test's name cut short: fontconfig loses memory parsing a configuration whose
        // paths are long (which the leak checker reports).
        dir_ = fs::temp_directory_path() /
               ("linvane-face-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
                    .substr(0, 32));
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

} // namespace linvhost::draw::facetest
