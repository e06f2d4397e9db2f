// A child process writes and saves generations in a loop and is killed with
// SIGKILL at random points; every reopen must show exactly one whole generation,
// never older than the last one the child saw committed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "engine/base/log.h"
#include "engine/store/key_value_store.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 40;
constexpr int32_t kOpened = -1;
constexpr int32_t kFailed = -2;

std::string Key(int i) {
    return "k" + std::to_string(i);
}
// Several pages, so a torn commit would show as a short or mixed text.
std::string Text(int g) {
    return std::string(12000 + g % 7 * 1000, static_cast<char>('a' + g % 26)) + std::to_string(g);
}

void WriteGeneration(engine::KeyValueStore& store, int g) {
    for (int i = 0; i < kKeys; ++i) store.SetInt(Key(i), g);
    store.SetFloat("f", static_cast<float>(g) + 0.25f);
    store.SetString("s", Text(g));
    if (g % 2)
        store.SetInt("odd", g);
    else
        store.DeleteKey("odd");
    store.SetInt("gen", g);
}

// 0 when the store holds no generation yet; -1 when it holds a mix.
int ReadGeneration(engine::KeyValueStore& store, std::string& problem) {
    if (store.Keys().empty()) return 0;
    const int g = store.GetInt("gen", -1);
    auto fail = [&](const std::string& what) {
        problem = "generation " + std::to_string(g) + ": " + what;
        return -1;
    };
    for (int i = 0; i < kKeys; ++i)
        if (store.GetInt(Key(i), -1) != g)
            return fail(Key(i) + " = " + std::to_string(store.GetInt(Key(i), -1)));
    if (store.GetFloat("f") != static_cast<float>(g) + 0.25f) return fail("f");
    if (store.GetString("s") != Text(g)) return fail("s");
    if (store.HasKey("odd") != (g % 2 == 1) || (g % 2 && store.GetInt("odd") != g)) return fail("odd");
    if (store.Keys().size() != static_cast<size_t>(kKeys + 3 + g % 2)) return fail("key count");
    return g;
}

[[noreturn]] void Child(const fs::path& file, int out) {
    auto report = [out](int32_t value) {
        if (write(out, &value, sizeof value) != sizeof value) _exit(3);
    };
    try {
        engine::Log::SetDefaultSinkEnabled(false);
        engine::SqliteStore store(file);
        std::string problem;
        int g = ReadGeneration(store, problem);
        if (g < 0) {
            report(kFailed);
            _exit(2);
        }
        report(kOpened);
        for (;;) {
            WriteGeneration(store, ++g);
            store.Save();
            if (store.HasUnsavedChanges()) {
                report(kFailed);
                _exit(2);
            }
            report(g);
        }
    } catch (...) {
        report(kFailed);
    }
    _exit(2);
}

struct ChildProcess {
    pid_t pid = -1;
    int in = -1;
    ~ChildProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (in >= 0) close(in);
    }
    // False at end of stream (the child died).
    bool Read(int32_t& value) {
        size_t got = 0;
        auto* bytes = reinterpret_cast<char*>(&value);
        while (got < sizeof value) {
            const ssize_t n = read(in, bytes + got, sizeof value - got);
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }
};

TEST(StoreCrash, KilledWriterLeavesOneWholeCommittedGeneration) {
    const fs::path folder = fs::temp_directory_path() / ("store-crash-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "prefs.sqlite";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    int committed = 0;  // highest generation a child saw committed
    for (int kill = 0; kill < 20; ++kill) {
        // -1: kill at once, while the child opens the store; 0: before its first commit of this run.
        const int savesBeforeKill = static_cast<int>(rng() % 6) - 1;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ChildProcess child;
        child.pid = fork();
        ASSERT_GE(child.pid, 0);
        if (child.pid == 0) {
            close(fds[0]);
            Child(file, fds[1]);
        }
        close(fds[1]);
        child.in = fds[0];

        int32_t value = 0;
        if (savesBeforeKill >= 0) {
            ASSERT_TRUE(child.Read(value)) << "child died while opening";
            ASSERT_EQ(value, kOpened);
        }
        for (int saves = 0; saves < savesBeforeKill; ++saves) {
            ASSERT_TRUE(child.Read(value)) << "child died";
            ASSERT_NE(value, kFailed);
            committed = value;
        }
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
        child.pid = -1;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own";
        while (child.Read(value)) {  // reports written before the kill
            ASSERT_NE(value, kFailed);
            if (value != kOpened) committed = value;
        }

        engine::SqliteStore store(file);
        ASSERT_TRUE(store.IsPersistent());
        std::string problem;
        const int g = ReadGeneration(store, problem);
        ASSERT_GE(g, 0) << problem;
        // The commit in flight at the kill may or may not have landed.
        ASSERT_GE(g, committed) << "a reported commit was lost";
        ASSERT_LE(g, committed + 1);
        committed = g;
    }
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
    fs::remove_all(folder);
}

}  // namespace
