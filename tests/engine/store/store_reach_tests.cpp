// A save file that is healthy but out of reach (full disk, read-only folder, another
// copy of the program writing) must never be moved aside or lose committed keys.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/store/key_value_store.h"

namespace {

namespace fs = std::filesystem;
using engine::SqliteStore;

// Gathers error messages for as long as it lives. The tests create it after the setup save, so
// only errors of the store under test are counted.
class ErrorLines {
public:
    ErrorLines() {
        m_Sink = engine::Log::AddSink([this](const engine::LogEntry& e) {
            if (e.type == engine::LogType::Error) m_Lines.push_back(e.message);
        });
    }
    ~ErrorLines() { engine::Log::RemoveSink(m_Sink); }
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    engine::SinkId m_Sink;
    std::vector<std::string> m_Lines;
};

// A size-limited tmpfs of its own, so the disk can be filled or made read-only.
class SmallFolder {
public:
    // Mounting needs privileges that a test run may lack. The failure is recorded instead of
    // asserted, so that a test can skip itself and give the reason.
    SmallFolder() {
        m_Path = fs::temp_directory_path() /
                 ("store-small-" + std::to_string(getpid()) + "-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_Path);
        if (mount("tmpfs", m_Path.c_str(), "tmpfs", 0, "size=1m") == 0)
            m_Mounted = true;
        else
            m_Why = std::strerror(errno);
    }
    ~SmallFolder() {
        // The unmount must come before remove_all, since a directory that is still a mount point
        // cannot be removed. MNT_DETACH lets it succeed even while a file in it is open.
        if (m_Mounted) umount2(m_Path.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(m_Path, ec);
    }
    bool Mounted() const { return m_Mounted; }
    const std::string& Why() const { return m_Why; }
    const fs::path& Path() const { return m_Path; }

    void Fill() {
        FILE* f = std::fopen((m_Path / "filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Without a buffer, a full disk shows up in the fwrite call that hits it. With one, stdio
        // could accept bytes that never fit.
        std::setvbuf(f, nullptr, _IONBF, 0);
        const std::string block(4096, 'x');
        // Whole blocks use up most of the space, then single bytes take whatever is left until not
        // even one fits.
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        while (std::fwrite("x", 1, 1, f) == 1) {
        }
        std::fclose(f);
    }
    void Free() { fs::remove(m_Path / "filler"); }
    bool SetReadOnly(bool readOnly) {
        // A remount changes the flags of the existing mount and keeps its files, so the saved
        // database is still there afterwards.
        return mount("tmpfs", m_Path.c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), "size=1m") == 0;
    }

private:
    fs::path m_Path;
    bool m_Mounted = false;
    std::string m_Why;
};

// The store closes on return, so callers change the disk with no connection open. A failed ASSERT
// leaves only this helper, not the calling test.
void SaveProgress(const fs::path& file) {
    SqliteStore store(file);
    ASSERT_TRUE(store.IsPersistent());
    store.SetInt("level", 7);
    store.SetString("name", std::string(300, 'n'));
    store.Save();
    ASSERT_FALSE(store.HasUnsavedChanges());
}

void ExpectProgress(const engine::KeyValueStore& store) {
    EXPECT_EQ(store.GetInt("level"), 7);
    EXPECT_EQ(store.GetString("name"), std::string(300, 'n'));
}

TEST(StoreReach, FullDiskAtLaunchKeepsTheSaveForTheNextStart) {
    SmallFolder folder;
    if (!folder.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << folder.Why();
    const fs::path file = folder.Path() / "prefs.sqlite";
    SaveProgress(file);
    folder.Fill();
    {
        ErrorLines errors;
        SqliteStore store(file);
        EXPECT_FALSE(store.IsPersistent());
        ASSERT_EQ(errors.Lines().size(), 1u);
        EXPECT_NE(errors.Lines()[0].find(file.string()), std::string::npos) << errors.Lines()[0];
        // The committed values must load although the store could not open persistently.
        ExpectProgress(store);
        store.SetInt("level", 8);
        store.Save();
        store.Save();
        // One entry from opening plus one from each of the two saves makes 3.
        EXPECT_EQ(errors.Lines().size(), 3u) << "each failed save is logged";
        EXPECT_TRUE(store.HasUnsavedChanges());
    }
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
    folder.Free();
    SqliteStore next(file);
    EXPECT_TRUE(next.IsPersistent());
    // Expects level 7 and not 8, because the 8 was never committed.
    ExpectProgress(next);
}

TEST(StoreReach, ReadOnlyFolderLoadsTheSavedValues) {
    SmallFolder folder;
    if (!folder.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << folder.Why();
    const fs::path file = folder.Path() / "prefs.sqlite";
    SaveProgress(file);
    ASSERT_TRUE(folder.SetReadOnly(true));
    {
        ErrorLines errors;
        SqliteStore store(file);
        EXPECT_FALSE(store.IsPersistent());
        EXPECT_EQ(errors.Lines().size(), 1u);
        ExpectProgress(store);
    }
    // The folder must be writable again before the next store can be persistent.
    ASSERT_TRUE(folder.SetReadOnly(false));
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
    SqliteStore next(file);
    EXPECT_TRUE(next.IsPersistent());
    ExpectProgress(next);
}

constexpr int kSaves = 60;

// Copy 1 in round 5 writes "copy1-5". The two copies never share a key, so a missing key means
// that one copy's save wiped out the other's.
std::string Key(int copy, int i) {
    return "copy" + std::to_string(copy) + "-" + std::to_string(i);
}

// One copy of the program: waits for the start signal, then saves a new key each round.
[[noreturn]] void Copy(const fs::path& file, int copy, int start) {
    engine::Log::SetDefaultSinkEnabled(false);
    char go = 0;
    // Blocks until the parent writes to the pipe. If the parent goes away first, read returns 0
    // and the child exits.
    if (read(start, &go, 1) != 1) _exit(3);
    try {
        SqliteStore store(file);
        for (int i = 0; i < kSaves; ++i) {
            store.SetInt(Key(copy, i), i);
            store.Save();
        }
        // _exit skips destructors and the test framework's exit work inherited through fork. The
        // store is therefore never closed, and the parent must find every key in what the saves
        // alone left on disk.
        _exit(store.IsPersistent() && !store.HasUnsavedChanges() ? 0 : 1);
    } catch (...) {
        _exit(2);
    }
}

TEST(StoreReach, TwoCopiesSavingTogetherKeepEveryKey) {
    const fs::path folder = fs::temp_directory_path() / ("store-two-" + std::to_string(getpid()));
    for (int round = 0; round < 3; ++round) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path file = folder / "prefs.sqlite";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pids[2];
        for (int copy = 0; copy < 2; ++copy) {
            pids[copy] = fork();
            ASSERT_GE(pids[copy], 0);
            if (pids[copy] == 0) {
                // The child drops its own write end; otherwise that copy would keep the pipe open
                // and its read could never see the end of the stream.
                close(fds[1]);
                Copy(file, copy, fds[0]);
            }
        }
        close(fds[0]);
        // One byte for each child, sent only after both have been forked, so they start at nearly
        // the same time and compete for the file.
        ASSERT_EQ(write(fds[1], "gg", 2), 2);
        close(fds[1]);
        for (int copy = 0; copy < 2; ++copy) {
            int status = 0;
            ASSERT_EQ(waitpid(pids[copy], &status, 0), pids[copy]);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "copy " << copy << " of round " << round << " kept unsaved keys";
        }
        SqliteStore store(file);
        for (int copy = 0; copy < 2; ++copy)
            for (int i = 0; i < kSaves; ++i) ASSERT_TRUE(store.HasKey(Key(copy, i))) << Key(copy, i);
    }
    fs::remove_all(folder);
}

}  // namespace
