#include "linvhost/regfile.h"
#include "linvhost/regstore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace reg = linvhost::reg;
using linvhost::regdisk::RegistrySession;
using linvhost::regdisk::WriteFileAtomic;

const char kDefault[] = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Enum]\r\n\r\n"
                        "[HKEY_LOCAL_MACHINE\\Hardware\\DeviceMap\\SerialComm]\r\n\r\n";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class RegDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reg::Reset();
        std::string pattern = (fs::temp_directory_path() / "regdisk.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/system.reg";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    // Names in the test folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir_;
    std::string path_;
};

TEST_F(RegDiskTest, AtomicWriteReplacesTheFileAndLeavesNoTemporaryFile) {
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(path_, "first", error)) << error;
    ::chmod(path_.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomic(path_, "second", error)) << error;
    EXPECT_EQ(ReadAll(path_), "second");
    EXPECT_EQ(Entries(), std::vector<std::string>{"system.reg"});
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u); // the permissions of the file it replaced
}

struct FailedWrite {
    const char* what;
    // Prepares the failure; may point the write at another target. Runs in a child process
    // when `inChild` (for process-wide limits).
    std::function<void(const std::string& dir, std::string& target)> setUp;
    bool inChild = false;
    bool needsNonRoot = false; // root writes into any folder
};

TEST_F(RegDiskTest, AFailedSaveLeavesTheOldFileIntact) {
    const std::vector<FailedWrite> cases = {
        {"write fails (file size limit)",
         [](const std::string&, std::string&) {
             struct rlimit limit {};
             ::getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 4096;
             ::setrlimit(RLIMIT_FSIZE, &limit);
             std::signal(SIGXFSZ, SIG_IGN);
         },
         true},
        {"rename fails (the target is a folder)",
         [](const std::string& dir, std::string& target) {
             target = dir + "/folder";
             fs::create_directory(target);
             WriteAll(target + "/inside", "x");
         }},
        {"folder not writable",
         [](const std::string& dir, std::string&) { ::chmod(dir.c_str(), 0555); }, false, true},
    };
    const std::string big(1 << 20, 'n');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsNonRoot && ::geteuid() == 0)
            continue;
        TearDown();
        SetUp();
        const std::string old = "REGEDIT4\r\n\r\nold content\r\n";
        WriteAll(path_, old);
        std::string target = path_;
        std::string error;
        bool failed;
        if (c.inChild) {
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                c.setUp(dir_, target);
                bool ok = WriteFileAtomic(target, big, error);
                ::_exit(ok ? 1 : error.find("cannot write") != std::string::npos ? 0 : 2);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            failed = WEXITSTATUS(status) == 0;
        } else {
            c.setUp(dir_, target);
            failed = !WriteFileAtomic(target, big, error);
            EXPECT_FALSE(error.empty());
            ::chmod(dir_.c_str(), 0700);
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(ReadAll(path_), old);
        std::vector<std::string> expected{"system.reg"};
        if (target != path_)
            expected.insert(expected.begin(), "folder");
        EXPECT_EQ(Entries(), expected); // no temporary file left
    }
}

TEST_F(RegDiskTest, OpenCreatesTheFileAndItsFoldersFromTheDefaultText) {
    const std::string path = dir_ + "/etc/linvane/system.reg";
    std::string error;
    {
        auto session = RegistrySession::Open(path, kDefault, error);
        ASSERT_TRUE(session) << error;
        EXPECT_EQ(session->Path(), path);
        EXPECT_EQ(ReadAll(path), kDefault);
        EXPECT_TRUE(reg::Find("Hardware\\DeviceMap\\SerialComm"));
        EXPECT_TRUE(fs::exists(path + ".lock"));
    }
    reg::Reset();
    auto again = RegistrySession::Open(path, "not used: the file exists", error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(reg::Find("Hardware\\DeviceMap\\SerialComm"));
}

TEST_F(RegDiskTest, LoadReplacesTheStoreAndSaveWritesOnlyChanges) {
    WriteAll(path_, kDefault);
    reg::SetValue(*reg::Create("Stale"), "v", 3, {1});
    std::string error;
    auto session = RegistrySession::Open(path_, kDefault, error);
    ASSERT_TRUE(session) << error;
    EXPECT_FALSE(reg::Find("Stale"));

    // Unchanged: the file is left alone (same inode, so no rename happened).
    const ino_t inode = Inode(path_);
    ASSERT_TRUE(session->Save(error)) << error;
    EXPECT_EQ(Inode(path_), inode);
    EXPECT_EQ(ReadAll(path_), kDefault);

    reg::SetValue(*reg::Create("Enum\\Root\\ZelkorLinvane\\0000"), "TcpPort", 3, {3, 3, 0, 0});
    ASSERT_TRUE(session->Save(error)) << error;
    EXPECT_NE(Inode(path_), inode);
    EXPECT_EQ(ReadAll(path_), *linvhost::regfile::ExportText(""));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"system.reg", "system.reg.lock"}));
    const ino_t saved = Inode(path_);
    ASSERT_TRUE(session->Save(error)) << error; // nothing new since the save
    EXPECT_EQ(Inode(path_), saved);
}

// A path ending in symbolic links names the file they lead to: that file is replaced and
// the links stay links (a rename over the link would replace the link and leave its
// target as it was).
TEST_F(RegDiskTest, WritesThroughLinksReplaceTheirTargetAndKeepTheLinks) {
    fs::create_directory(dir_ + "/real");
    fs::create_symlink("real/system.reg", dir_ + "/relative.reg");
    fs::create_symlink(dir_ + "/relative.reg", dir_ + "/chain.reg");
    fs::create_symlink("real/new.reg", dir_ + "/dangling.reg");
    fs::create_symlink("loop-b.reg", dir_ + "/loop-a.reg");
    fs::create_symlink("loop-a.reg", dir_ + "/loop-b.reg");
    struct Case {
        const char* name;   // written through
        const char* target; // the file that must hold the bytes ("" when refused)
    } cases[] = {
        {"relative.reg", "real/system.reg"},
        {"chain.reg", "real/system.reg"},
        {"dangling.reg", "real/new.reg"},
        {"loop-a.reg", ""},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = "round " + std::to_string(++round);
        std::string error;
        const bool written = WriteFileAtomic(dir_ + "/" + c.name, bytes, error);
        EXPECT_EQ(written, *c.target != '\0') << error;
        EXPECT_TRUE(fs::is_symlink(dir_ + "/" + c.name));
        if (*c.target)
            EXPECT_EQ(ReadAll(dir_ + "/" + c.target), bytes);
        else
            EXPECT_NE(error.find("loop-a.reg: cannot follow the link"), std::string::npos) << error;
    }

    // A registry session through a link locks, loads and saves the target.
    WriteAll(dir_ + "/real/system.reg", kDefault);
    std::string error;
    auto session = RegistrySession::Open(dir_ + "/chain.reg", kDefault, error);
    ASSERT_TRUE(session) << error;
    reg::SetValue(*reg::Create("Enum\\Root"), "v", 3, {7});
    ASSERT_TRUE(session->Save(error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir_ + "/chain.reg"));
    EXPECT_EQ(ReadAll(dir_ + "/real/system.reg"), *linvhost::regfile::ExportText(""));
    EXPECT_TRUE(fs::exists(dir_ + "/real/system.reg.lock"));
    EXPECT_FALSE(fs::exists(dir_ + "/chain.reg.lock"));
}

// A file that is no regular file, or one of the process's open files, is written into:
// a pipe keeps being a pipe and its reader gets the bytes, an output opened for appending
// keeps what it held; a folder is refused.
TEST_F(RegDiskTest, DevicesPipesAndOpenFilesAreWrittenIntoNotReplaced) {
    const std::string fifo = dir_ + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Its reader is there first (a writer would wait for one), and does not wait itself.
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    std::string error;
    EXPECT_TRUE(WriteFileAtomic(fifo, "through the pipe", error)) << error;
    char got[64] = {};
    const ssize_t n = ::read(readEnd, got, sizeof got);
    ::close(readEnd);
    EXPECT_EQ(std::string(got, n > 0 ? size_t(n) : 0), "through the pipe");
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);

    const std::string log = dir_ + "/log";
    WriteAll(log, "before\n");
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    fs::create_symlink("/proc/self/fd/" + std::to_string(fd), dir_ + "/stdout");
    EXPECT_TRUE(WriteFileAtomic(dir_ + "/stdout", "after\n", error)) << error;
    ::close(fd);
    EXPECT_EQ(ReadAll(log), "before\nafter\n");
    EXPECT_TRUE(fs::is_symlink(dir_ + "/stdout"));

    fs::create_directory(dir_ + "/folder");
    EXPECT_FALSE(WriteFileAtomic(dir_ + "/folder", "x", error));
    EXPECT_EQ(error, dir_ + "/folder: is a folder");
    EXPECT_TRUE(fs::is_directory(dir_ + "/folder"));
}

TEST_F(RegDiskTest, AnUnparsableFileIsRefusedAndLeftAsItWas) {
    const std::string bad = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"v\"=hex:zz\r\n";
    WriteAll(path_, bad);
    reg::SetValue(*reg::Create("Before"), "v", 3, {1});
    std::string error;
    auto session = RegistrySession::Open(path_, kDefault, error);
    EXPECT_FALSE(session);
    EXPECT_EQ(error, path_ + ":4: bad hex data: a byte is not 1 or 2 hex figures");
    EXPECT_EQ(ReadAll(path_), bad);
    EXPECT_TRUE(reg::Find("Before")); // the store is left as it was
    // The lock was released: the next command gets in (and is refused the same way).
    EXPECT_FALSE(RegistrySession::Open(path_, kDefault, error));

    // A default text that does not parse is not written.
    const std::string fresh = dir_ + "/fresh.reg";
    EXPECT_FALSE(RegistrySession::Open(fresh, "REGEDIT4\n\njunk\n", error));
    EXPECT_EQ(error, fresh + " (default):3: unrecognized line");
    EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(RegDiskTest, AStoreThatCannotBeWrittenIsNotSaved) {
    WriteAll(path_, kDefault);
    std::string error;
    auto session = RegistrySession::Open(path_, kDefault, error);
    ASSERT_TRUE(session) << error;
    reg::SetValue(*reg::Create("Enum"), "line\nbreak", 3, {});
    EXPECT_FALSE(session->Save(error));
    EXPECT_EQ(error, path_ + ": cannot be saved: a name holds a NUL, CR or LF: "
                             "HKEY_LOCAL_MACHINE\\Enum value \"line\\x0abreak\"");
    EXPECT_EQ(ReadAll(path_), kDefault);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"system.reg", "system.reg.lock"}));
}

// Two commands on one registry: the second waits for the first to save and release the
// lock, then loads what the first saved, so neither loses the other's change.
TEST_F(RegDiskTest, ASecondSessionWaitsForTheLock) {
    std::string error;
    auto first = RegistrySession::Open(path_, kDefault, error);
    ASSERT_TRUE(first) << error;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's copy of the lock descriptor shares the parent's lock: let it go (the
        // parent's descriptor keeps the lock held).
        first.reset();
        ::close(ready[0]);
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(3);
        std::string childError;
        auto second = RegistrySession::Open(path_, kDefault, childError);
        if (!second)
            ::_exit(4);
        if (!reg::Find("First"))
            ::_exit(5); // the first command's change is there
        reg::Create("Second");
        ::_exit(second->Save(childError) ? 0 : 6);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the second session did not wait";
    reg::Create("First");
    ASSERT_TRUE(first->Save(error)) << error;
    first.reset();
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    auto third = RegistrySession::Open(path_, kDefault, error);
    ASSERT_TRUE(third) << error;
    EXPECT_TRUE(reg::Find("First"));
    EXPECT_TRUE(reg::Find("Second"));
}

// A reading session holds the lock only while it loads (a writer in the same process then
// opens at once) and refuses to save a change. A writing session clears the temporary
// files that killed saves left, and saves a registry larger than one export piece whole.
TEST_F(RegDiskTest, ReadingSessionsAndLeftoversOfKilledSaves) {
    std::string error;
    {
        auto writer = RegistrySession::Open(path_, kDefault, error);
        ASSERT_TRUE(writer) << error;
        reg::Key& big = *reg::Create("Big");
        for (int i = 0; i < 40000; ++i)
            reg::SetValue(big, "value " + std::to_string(i), 3, std::vector<uint8_t>(16, 7));
        ASSERT_TRUE(writer->Save(error)) << error;
    }
    const std::string saved = ReadAll(path_);
    ASSERT_GT(saved.size(), 2u << 20);
    EXPECT_EQ(saved, *linvhost::regfile::ExportText(""));

    auto reader =
        RegistrySession::Open(path_, kDefault, error, linvhost::regdisk::Access::readOnly);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(*linvhost::regfile::ExportText(""), saved); // loaded whole, piece by piece
    EXPECT_TRUE(reader->Save(error));                     // nothing changed: nothing to save
    reg::Create("Changed");
    EXPECT_FALSE(reader->Save(error));
    EXPECT_EQ(error, path_ + ": opened for reading only: the changes are not saved");
    EXPECT_EQ(ReadAll(path_), saved);
    ASSERT_TRUE(RegistrySession::Open(path_, kDefault, error)) << error; // not blocked

    WriteAll(path_ + ".tmp.4242.0", "half a save");
    WriteAll(path_ + ".tmp.4242.1", "");
    WriteAll(dir_ + "/other.reg.tmp.1.0", "not ours");
    ASSERT_TRUE(RegistrySession::Open(path_, kDefault, error, linvhost::regdisk::Access::readOnly));
    EXPECT_EQ(Entries().size(), 5u); // a reader leaves them
    ASSERT_TRUE(RegistrySession::Open(path_, kDefault, error)) << error;
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"other.reg.tmp.1.0", "system.reg", "system.reg.lock"}));
}

// A session that waits for a person loads without the lock and saves only over the file it
// loaded: when another command changed the file meanwhile (even to the same size and time),
// nothing is overwritten, now or at a later save.
TEST_F(RegDiskTest, AnEditSessionSavesOnlyOverTheFileItLoaded) {
    using linvhost::regdisk::Access;
    const std::string other = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Other]\r\n\r\n";
    std::string scratch;
    struct Case {
        const char* name;
        std::function<void()> meanwhile; // what another command does while the person works
        bool saved;
    };
    auto sameSizeAndTime = [&] {
        struct stat st {};
        ASSERT_EQ(::stat(path_.c_str(), &st), 0);
        std::string text = ReadAll(path_);
        text[text.find("Enum")] = 'e'; // one byte changed
        WriteAll(path_, text);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, true},
        {"another save", [&] { ASSERT_TRUE(WriteFileAtomic(path_, other, scratch)) << scratch; },
         false},
        {"same size and time, other bytes", sameSizeAndTime, false},
        {"removed", [&] { fs::remove(path_); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg::Reset();
        WriteAll(path_, kDefault);
        fs::remove(path_ + ".lock");
        std::string error;
        auto session = RegistrySession::Open(path_, kDefault, error, Access::edit);
        ASSERT_TRUE(session) << error;
        EXPECT_FALSE(fs::exists(path_ + ".lock")); // no lock while the person works
        c.meanwhile();
        const std::string there = ReadAll(path_);
        reg::Create("Typed");
        EXPECT_EQ(session->Save(error), c.saved) << error;
        if (c.saved) {
            EXPECT_EQ(ReadAll(path_), *linvhost::regfile::ExportText(""));
            reg::Create("Typed again"); // the next save is over the file this one wrote
            EXPECT_TRUE(session->Save(error)) << error;
            EXPECT_NE(ReadAll(path_).find("Typed again"), std::string::npos);
        } else {
            EXPECT_EQ(error, path_ + " was changed by another command since it was loaded: "
                                     "these changes were not saved (reopen to work on it as "
                                     "it is now)");
            EXPECT_EQ(ReadAll(path_), there);
            EXPECT_FALSE(session->Save(error));
            EXPECT_EQ(ReadAll(path_), there);
        }
        // The lock was let go after each save: a writer gets it at once.
        session.reset();
        linvhost::regdisk::OpenOptions now;
        now.waitSeconds = 0;
        EXPECT_TRUE(RegistrySession::Open(path_, kDefault, error, now)) << error;
    }
}

// Readers and edit sessions create nothing on a missing file: the default text is loaded
// (Missing::useDefault) or the path is refused (Missing::refuse); an edit session's first
// save then writes the file.
TEST_F(RegDiskTest, MissingFilesAreReadAsTheDefaultOrRefusedAndNothingIsCreated) {
    using linvhost::regdisk::Access;
    using linvhost::regdisk::Missing;
    const std::string path = dir_ + "/state/linvane/system.reg";
    for (Access access : {Access::readOnly, Access::edit, Access::readWrite}) {
        for (Missing missing : {Missing::useDefault, Missing::refuse}) {
            SCOPED_TRACE(std::to_string(int(access)) + " " + std::to_string(int(missing)));
            fs::remove_all(dir_ + "/state");
            reg::Reset();
            std::string error;
            linvhost::regdisk::OpenOptions options;
            options.access = access;
            options.missing = missing;
            auto session = RegistrySession::Open(path, kDefault, error, options);
            if (missing == Missing::refuse) {
                EXPECT_FALSE(session);
                EXPECT_EQ(error, path + ": no registry file there (the folder " + dir_ +
                                     "/state/linvane does not exist); nothing was created");
                EXPECT_FALSE(fs::exists(dir_ + "/state"));
                continue;
            }
            ASSERT_TRUE(session) << error;
            EXPECT_TRUE(reg::Find("Hardware\\DeviceMap\\SerialComm"));
            // Only a writer creates the file at once.
            EXPECT_EQ(fs::exists(path), access == Access::readWrite);
            if (access == Access::edit) {
                EXPECT_FALSE(fs::exists(dir_ + "/state"));
                reg::Create("Typed");
                ASSERT_TRUE(session->Save(error)) << error;
                EXPECT_EQ(ReadAll(path), *linvhost::regfile::ExportText(""));
            }
        }
    }
}

} // namespace
