#include "RawNames.h"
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
    bool shown = false; // its window, when started until painted
    bool ended = false;
    int status = -1;
    std::string errors;
};

// How the program is started: through which path (also its argv[0], as a
// shell gives it), in which working folder, and whether it is ended once its
// window has shown and painted instead of when it exits.
struct Launch
{
    std::string program = KR5_APP_PATH;
    std::string folder;
    bool untilPainted = false;
};

bool windowShown()
{
    juce::ChildProcess search;
    return search.start(juce::StringArray{"xdotool", "search", "--onlyvisible", "--name", "^KR5-Edit$"}) &&
           search.readAllProcessOutput().trim().isNotEmpty();
}

// The real program started with exactly these arguments and environment,
// as raw bytes: the framework's strings cannot carry what these tests give.
Outcome start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
              const Launch& how = {})
{
    std::vector<char*> argv{const_cast<char*>(how.program.c_str())}, envp;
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
    if (! how.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, how.folder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, how.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    Outcome out;
    if (spawned != 0)
    {
        ::close(pipeFds[0]);
        return out;
    }
    // A program that starts its window instead is ended after the bound.
    auto end = juce::Time::getMillisecondCounter() + (how.untilPainted ? 120000 : 30000);
    for (;;)
    {
        pollfd p{pipeFds[0], POLLIN, 0};
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= end)
            break;
        const int ready = ::poll(&p, 1, (int) juce::jmin<juce::uint32>(end - now, how.untilPainted ? 500 : end - now));
        if (ready < 0 || (ready == 0 && ! how.untilPainted))
            break;
        // Shown, it paints at once; a few seconds more take in the first paints.
        if (ready == 0)
        {
            if (! out.shown && (out.shown = windowShown()))
                end = juce::Time::getMillisecondCounter() + 4000;
            continue;
        }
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
    } rows[] = {{"HOME"}, {"XDG_CONFIG_HOME"}, {"XDG_CACHE_HOME"}, {"XDG_DATA_HOME"}, {"XDG_RUNTIME_DIR"}, {"TMPDIR"}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.variable);
        std::vector<std::string> environment{"HOME=" + home,
                                             "XDG_CONFIG_HOME=" + home + "/.config",
                                             "XDG_CACHE_HOME=" + home + "/.cache",
                                             "XDG_DATA_HOME=" + home + "/.local/share",
                                             "XDG_RUNTIME_DIR=" + home + "/run",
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

// Names the framework reads by itself, before and beside every check of ours:
// the working folder, the program's own path and the user's font files.
TEST(StartEnvironment, TheProgramStartsAndPaintsAmongNamesThatAreNotUtf8)
{
    // Overlong '.', '/' and '/', then overlong 'A's.
    const std::string badName = "\xC0\xAE\xE0\x80\xAF\xF0\x80\x80\xAF" + overlongName("");
    const struct
    {
        const char* what;
        bool inFolder, throughLink, withFont;
    } rows[] = {{"started in such a folder", true, false, false},
                {"started through such a link", false, true, false},
                {"such a font file in the user's font folder", false, false, true}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        TempFolder tmp;
        const auto base = tmp.get().getFullPathName().toStdString();
        const auto home = base + "/home";
        ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((home + "/run").c_str(), 0700), 0);
        Launch how;
        how.untilPainted = true;
        if (r.inFolder)
        {
            how.folder = base + "/" + badName;
            ASSERT_EQ(::mkdir(how.folder.c_str(), 0700), 0);
        }
        if (r.throughLink)
        {
            how.program = base + "/" + badName + "KR5-Edit";
            ASSERT_EQ(::symlink(KR5_APP_PATH, how.program.c_str()), 0);
        }
        if (r.withFont)
        {
            const auto fonts = tmp.child("home/.local/share/fonts");
            ASSERT_TRUE(fonts.createDirectory());
            juce::MemoryBlock face;
            juce::File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf").loadFileAsData(face);
            ASSERT_TRUE(writeRaw(fonts, badName + ".ttf", face));
        }
        std::vector<std::string> environment{"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                             "XDG_CACHE_HOME=" + home + "/.cache", "XDG_RUNTIME_DIR=" + home + "/run"};
        for (const char* passed : {"DISPLAY", "XAUTHORITY", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(passed))
                environment.push_back(std::string(passed) + "=" + value);

        const auto outcome = start({}, environment, how);
        EXPECT_TRUE(outcome.shown) << outcome.errors;
        EXPECT_FALSE(outcome.ended) << "still running when the test ended it\n" << outcome.errors;
        EXPECT_EQ(outcome.errors.find("AddressSanitizer"), std::string::npos) << outcome.errors;
        EXPECT_EQ(outcome.errors.find("runtime error"), std::string::npos) << outcome.errors;
    }
}
