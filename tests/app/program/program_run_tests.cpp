// The program itself, run as a user would (headless: no display variables).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/engine_test.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Finished {
    int status = -1;  // exit code; 128 + signal when killed
    std::string output;
};

// Owns one child process, the read end of its output pipe and a temporary home folder. Start it,
// use ReadUntil and Signal if needed, then call Finish; a child not finished, as when a test stops
// early, is killed by the destructor.
class Program {
public:
    // Starts tibbystar with its output on a pipe and no display variables.
    explicit Program(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> env;
        // The lengths include the equals sign, so a name that merely starts with DISPLAY is kept.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
                env.emplace_back(*e);
        m_Home = test::MakeTempDir("program-home");
        env.push_back("XDG_DATA_HOME=" + (m_Home / "data").string());
        env.push_back("XDG_CACHE_HOME=" + (m_Home / "cache").string());
        args.insert(args.begin(), TIBBYSTAR_PROGRAM);
        // These point into the strings of args and env, so both lists must be complete first:
        // growing one later could move its strings. posix_spawn needs a null pointer at the end of
        // each.
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int rc = posix_spawn(&m_Pid, TIBBYSTAR_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its write end; while it is open, read would wait for more instead
        // of reporting the end after the child exits.
        close(fds[1]);
        m_Out = fds[0];
        if (rc != 0) throw std::runtime_error("cannot start " TIBBYSTAR_PROGRAM);
    }
    ~Program() {
        // Finish sets the pid to -1, so a child already waited for is not signalled again. The
        // wait after the kill keeps it from staying a zombie.
        if (m_Pid > 0) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Out >= 0) close(m_Out);
        std::error_code ec;
        fs::remove_all(m_Home, ec);
    }

    // Reads output until `text` shows (true) or the output ends (false).
    bool ReadUntil(const std::string& text) {
        // Searches the output gathered so far, so a text split between two reads is found and one
        // read earlier returns at once.
        while (m_Output.find(text) == std::string::npos)
            if (!ReadSome()) return false;
        return true;
    }
    // Call before Finish: afterwards the pid is -1, which to kill means every process the user may
    // signal.
    void Signal(int signal) { kill(m_Pid, signal); }
    Finished Finish() {
        // Drains the pipe before waiting: a child blocked on a full pipe would not exit, and
        // waitpid would hang.
        while (ReadSome()) {
        }
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Pid = -1;
        Finished run;
        // A child killed by SIGKILL, signal 9, gives 137.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.output = m_Output;
        return run;
    }

private:
    bool ReadSome() {
        char buffer[4096];
        const ssize_t n = read(m_Out, buffer, sizeof buffer);
        // Zero is the end of the output and a negative number an error; both stop the reading.
        if (n <= 0) return false;
        m_Output.append(buffer, static_cast<size_t>(n));
        return true;
    }
    pid_t m_Pid = -1;
    int m_Out = -1;
    std::string m_Output;
    fs::path m_Home;
};

Finished RunProgram(std::vector<std::string> args) {
    return Program(std::move(args)).Finish();
}

std::string LastLine(const std::string& output) {
    std::string text = output;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // With no line break left rfind gives npos, and adding 1 wraps it to 0, so the whole text is
    // returned.
    return text.substr(text.rfind('\n') + 1);
}

TEST(Program, WithoutADisplayRunsHeadlessAndSaysSo) {
    const Finished run = RunProgram({"--seconds", "0", "--seed", "7"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("tibbystar: random seed 7"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("no DISPLAY or WAYLAND_DISPLAY; running headless"), std::string::npos)
        << run.output;
    for (const char* line : {"tibbystar: sound on", "tibbystar: no sound"})
        EXPECT_EQ(run.output.find(line), std::string::npos) << "headless opens no sound device\n"
                                                            << run.output;
}

TEST(Program, RefusesToStartWithoutItsData) {
    const fs::path dir = test::MakeTempDir("program-data");
    // Three bad data folders: empty lists no scene, missing lists InitScene without its file, and
    // broken has that file cut off in the middle of its JSON.
    fs::create_directories(dir / "empty" / "scenes");
    std::ofstream(dir / "empty" / "scenes" / "build.json") << "[]";
    // A first scene that cannot be read would run an empty screen for ever.
    for (const char* folder : {"missing", "broken"}) {
        fs::create_directories(dir / folder / "scenes");
        std::ofstream(dir / folder / "scenes" / "build.json") << R"(["InitScene"])";
    }
    std::ofstream(dir / "broken" / "scenes" / "InitScene.scene.json") << "{\"objects\": [";
    const std::string missingFile = (dir / "missing" / "scenes" / "InitScene.scene.json").string();
    const std::string brokenFile = (dir / "broken" / "scenes" / "InitScene.scene.json").string();
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--data", (dir / "none").string()},
         "the data folder " + (dir / "none").string() + " does not exist"},
        {{"--data", dir.string()}, "the data folder " + dir.string() + " has no scenes/build.json"},
        {{"--data", (dir / "empty").string()}, "scenes/build.json names no scene"},
        {{"--data", (dir / "missing").string()},
         "cannot start: the first scene 'InitScene' cannot be read: Scene file '" + missingFile + "' cannot be read"},
        {{"--data", (dir / "broken").string()}, "the first scene 'InitScene' cannot be read: Scene file '" + brokenFile},
        {{"--screenshot", (dir / "none" / "shot.png").string()},
         "cannot write the screenshot " + (dir / "none" / "shot.png").string()},
        {{"--seconds", "inf"}, "--seconds needs a finite number"},
    };
    for (const auto& c : cases) {
        const Finished run = RunProgram(c.args);
        // Status 2 marks a refusal to start; a run that fails later at the screenshot ends with 1.
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.error), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("frames"), std::string::npos) << "no frame ran\n" << run.output;
    }
    fs::remove_all(dir);
}

TEST(Program, ATerminatedRunNamesTheSceneItEndedIn) {
    Program program({"--headless"});
    // Waits until the scene runs, so the signal reaches a started program. SIGTERM left to its
    // default action would give 143, not 0.
    ASSERT_TRUE(program.ReadUntil("running scene")) << program.Finish().output;
    program.Signal(SIGTERM);
    const Finished run = program.Finish();
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string last = LastLine(run.output);
    EXPECT_NE(last.find("ending in scene '"), std::string::npos) << run.output;
    EXPECT_EQ(last.find("ending in scene ''"), std::string::npos) << run.output;
}

TEST(Program, AScreenshotThatCannotBeWrittenFailsTheRunWithTheReason) {
    // On Linux /dev/full can be opened but writes to it fail for lack of space, so the program
    // starts and the failure comes when the image is written.
    const Finished run = RunProgram({"--seconds", "0.1", "--screenshot", "/dev/full"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot write the screenshot /dev/full: No space left on device"),
              std::string::npos)
        << run.output;
}

TEST(Program, HelpListsTheOptions) {
    const Finished run = RunProgram({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("--seconds N"), std::string::npos) << run.output;
}

}  // namespace
