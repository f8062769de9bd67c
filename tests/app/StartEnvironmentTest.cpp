#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
struct Outcome
{
    bool ended = false;
    int status = -1;
    std::string errors;
};

// The real program started with exactly these arguments and environment,
// as raw bytes: the framework's strings cannot carry what these tests give.
Outcome start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    std::vector<char*> argv{const_cast<char*>(KR5_APP_PATH)}, envp;
    for (auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, KR5_APP_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    Outcome out;
    if (spawned != 0)
    {
        ::close(pipeFds[0]);
        return out;
    }
    // A program that starts its window instead is ended after the bound.
    const auto end = juce::Time::getMillisecondCounter() + 30000;
    for (;;)
    {
        pollfd p{pipeFds[0], POLLIN, 0};
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= end || ::poll(&p, 1, (int) (end - now)) <= 0)
            break;
        char buffer[4096];
        const auto n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.errors.append(buffer, (size_t) n);
    }
    ::close(pipeFds[0]);
    // Its standard error closes as it exits; the exit itself follows.
    while (! (out.ended = ::waitpid(pid, &out.status, WNOHANG) == pid) && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep(10);
    if (! out.ended)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &out.status, 0);
    }
    return out;
}

// Every name below the folder, links not followed.
std::vector<std::string> everythingIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(e.path().string());
    return names;
}
} // namespace

TEST(StartEnvironment, AFolderVariableThatIsNotUtf8StopsTheProgramWithAWordAndNothingWritten)
{
    TempFolder tmp;
    const auto base = tmp.get().getFullPathName().toStdString();
    // 60 overlong forms of 'A': the framework's string from them overruns.
    std::string overlong;
    for (int i = 0; i < 60; ++i)
        overlong += "\xC1\x81";
    // Each folder exists, so a write would land.
    const auto bad = base + "/" + overlong;
    const auto home = base + "/home";
    ASSERT_EQ(::mkdir(bad.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((home + "/run").c_str(), 0700), 0);

    const struct
    {
        const char* variable;
    } rows[] = {{"HOME"}, {"XDG_CONFIG_HOME"}, {"XDG_CACHE_HOME"}, {"XDG_RUNTIME_DIR"}, {"TMPDIR"}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.variable);
        std::vector<std::string> environment{"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                             "XDG_CACHE_HOME=" + home + "/.cache", "XDG_RUNTIME_DIR=" + home + "/run",
                                             "TMPDIR=" + home + "/tmp"};
        if (const char* display = std::getenv("DISPLAY"))
            environment.push_back(std::string("DISPLAY=") + display);
        for (auto& e : environment)
            if (e.rfind(std::string(r.variable) + "=", 0) == 0)
                e = std::string(r.variable) + "=" + bad;
        // An argument that is not UTF-8 is left out with a word.
        const auto outcome = start({"\xC0\xAF" + overlong}, environment);
        ASSERT_TRUE(outcome.ended) << outcome.errors;
        ASSERT_TRUE(WIFEXITED(outcome.status)) << outcome.errors;
        EXPECT_EQ(WEXITSTATUS(outcome.status), 2) << outcome.errors;
        EXPECT_NE(outcome.errors.find("KR5-Edit: argument 1 is not valid UTF-8 and is ignored."), std::string::npos)
            << outcome.errors;
        EXPECT_NE(outcome.errors.find(std::string("KR5-Edit cannot start: ") + r.variable +
                                      " is not valid UTF-8, so the folders named from it cannot be used."),
                  std::string::npos)
            << outcome.errors;
        EXPECT_EQ(outcome.errors.find("ERROR"), std::string::npos) << outcome.errors;
        EXPECT_TRUE(everythingIn(bad).empty());
        EXPECT_EQ(everythingIn(home), std::vector<std::string>{home + "/run"});
    }
}
