/*
 * Starts the desktop's handler as a child process and learns from a timer how it ended. open calls
 * spawn, which hands the new pid to the shared HandlerWatch; a failed start or a failed exit both
 * end in showPathInstead. desktopLauncher picks the launcher in use through one process-wide
 * pointer, which ScopedDesktopLauncher swaps and puts back.
 */
#include "ui/DesktopLauncher.h"

#include "ui/DialogLayer.h"

#include <spawn.h>
#include <sys/wait.h>

#include <map>

extern char** environ;

namespace
{
// Returns a reference to the pointer, so that callers can replace it as well as read it. Null
// means the desktop's own launcher.
DesktopLauncher*& installedLauncher()
{
    static DesktopLauncher* launcher = nullptr;
    return launcher;
}

// Reaps the handlers started, without a thread: a handler that exits at once
// is heard within a tenth of a second, and no zombie is left behind.
class HandlerWatch : private juce::Timer
{
public:
    void add(pid_t pid, std::function<void(bool)> onExit)
    {
        running[pid] = std::move(onExit);
        startTimer(100);
    }

private:
    void timerCallback() override
    {
        for (auto it = running.begin(); it != running.end();)
        {
            int status = 0;
            // WNOHANG keeps the message thread from blocking; 0 means the child is still running.
            const auto r = waitpid(it->first, &status, WNOHANG);
            if (r == 0)
            {
                ++it;
                continue;
            }
            // status starts at 0, which would read as a successful exit, so r must be checked as
            // well: a waitpid that fails with -1 counts as not ok.
            const bool ok = r == it->first && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            auto onExit = std::move(it->second);
            // The entry goes before onExit runs. A callback that starts another handler inserts
            // into the map, which leaves this iterator valid.
            it = running.erase(it);
            if (onExit)
                onExit(ok);
        }
        if (running.empty())
            stopTimer();
    }

    std::map<pid_t, std::function<void(bool)>> running;
};

HandlerWatch& handlerWatch()
{
    static HandlerWatch watch;
    return watch;
}
} // namespace

void DesktopLauncher::open(const juce::File& target)
{
    // When spawn returns false it has dropped the callback, so one call shows at most one message.
    if (! spawn(target,
                [target](bool ok)
                {
                    if (! ok)
                        showPathInstead(target);
                }))
        showPathInstead(target);
}

bool DesktopLauncher::spawn(const juce::File& target, std::function<void(bool ok)> onExit)
{
    const auto path = target.getFullPathName();
    // An empty File has an empty path and is turned away here.
    if (! juce::File::isAbsolutePath(path))
        return false;
    const auto utf8 = path.toStdString();
    std::string program(handlerProgram);
    char* argv[] = {program.data(), const_cast<char*>(utf8.c_str()), nullptr};
    pid_t pid = 0;
    // Returns an error number directly and doesn't use -1. The argument strings need to live only
    // until it returns.
    if (posix_spawnp(&pid, handlerProgram, nullptr, nullptr, argv, environ) != 0)
        return false;
    handlerWatch().add(pid, std::move(onExit));
    return true;
}

void DesktopLauncher::showPathInstead(const juce::File& target)
{
    dialogLayer().alert("KR5-Edit",
                        "The desktop could not open this location. You can find it here:\n" + target.getFullPathName(),
                        DialogLayer::Shown::asynchronously);
}

DesktopLauncher& desktopLauncher()
{
    static DesktopLauncher desktop;
    auto* launcher = installedLauncher();
    return launcher != nullptr ? *launcher : desktop;
}

// Scopes nest and must end in reverse order. The replacement isn't owned and has to outlive its
// scope.
ScopedDesktopLauncher::ScopedDesktopLauncher(DesktopLauncher& replacement) : previous(installedLauncher())
{
    installedLauncher() = &replacement;
}

ScopedDesktopLauncher::~ScopedDesktopLauncher()
{
    installedLauncher() = previous;
}
