/*
 * Keeps a second editor from starting on the same folder, by an flock held for the object's whole
 * life, and lets the refused one signal the first. The holder calls listen, which makes a named
 * pipe and a thread waiting on it. A refused start calls knock, which writes one byte; the thread
 * turns that into an async update, and the callback runs on the message thread.
 */
#include "app/InstanceLock.h"

#include "model/UserFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
void closeHandle(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
} // namespace

//==============================================================================
// Waits on the knock pipe without a time-out: the destructor wakes it through
// a pipe of its own, so an idle editor spends nothing here.
class InstanceLock::Listener : public juce::Thread
{
public:
    // Takes over the pipe handle and closes it in the destructor, even if the thread never ran. If
    // the wake pipe cannot be made, ready stays false and listen drops the object.
    Listener(InstanceLock& o, int pipeHandle) : juce::Thread("Instance Knock"), owner(o), knocks(pipeHandle)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0)
        {
            wakeRead = ends[0];
            wakeWrite = ends[1];
        }
    }

    ~Listener() override
    {
        // The flag alone would not end a poll without a time-out; the byte does. The handles are
        // closed only after the thread has stopped, because it polls them until then.
        signalThreadShouldExit();
        if (wakeWrite >= 0)
        {
            const char c = 0;
            [[maybe_unused]] const auto n = ::write(wakeWrite, &c, 1);
        }
        stopThread(2000);
        closeHandle(wakeRead);
        closeHandle(wakeWrite);
        closeHandle(knocks);
    }

    bool ready() const { return knocks >= 0 && wakeRead >= 0; }

    void run() override
    {
        pollfd fds[2] = {{knocks, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        while (! threadShouldExit())
        {
            fds[0].revents = fds[1].revents = 0;
            if (::poll(fds, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0 || threadShouldExit())
                return;
            if ((fds[0].revents & POLLIN) == 0)
                continue;
            char buffer[64];
            bool knocked = false;
            // Empties the pipe, as poll would otherwise return at once again. The handle does not
            // block, so read fails when nothing is left; several waiting knocks become one update.
            while (::read(knocks, buffer, sizeof(buffer)) > 0)
                knocked = true;
            if (knocked)
                owner.triggerAsyncUpdate();
        }
    }

private:
    InstanceLock& owner;
    int knocks = -1;
    int wakeRead = -1, wakeWrite = -1;
};

//==============================================================================
InstanceLock::InstanceLock(const juce::File& folder, const juce::String& name)
    : lockFile(folder.getChildFile(name + ".lock")), knockPipe(folder.getChildFile(name + ".knock"))
{
    if (! folder.createDirectory())
        return;
    // Close-on-exec keeps a child process from inheriting the handle, which would hold the lock
    // after the editor ended.
    int fd = ::open(lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    // flock belongs to the open file, so a second lock in the same process is
    // refused as well, not only one in another process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        // errno is read before the handle is closed, since close may change it.
        heldByAnother = errno == EWOULDBLOCK;
        closeHandle(fd);
        return;
    }
    lockHandle = fd;
}

InstanceLock::~InstanceLock()
{
    // The thread stops first, so no new update can follow the cancel. The lock goes last: released
    // earlier, a new holder could make its pipe just before the unlink removed it.
    if (listener != nullptr)
    {
        listener.reset();
        ::unlink(knockPipe.getFullPathName().toRawUTF8());
    }
    cancelPendingUpdate();
    closeHandle(lockHandle);
}

void InstanceLock::listen(std::function<void()> callback)
{
    if (! isHeld() || listener != nullptr)
        return;
    onKnock = std::move(callback);
    const auto path = knockPipe.getFullPathName();
    // A pipe left by a holder that did not end cleanly is ours to replace.
    ::unlink(path.toRawUTF8());
    // mkfifo fails on a name that exists, hence the unlink before it.
    if (::mkfifo(path.toRawUTF8(), 0600) != 0)
        return;
    // Opened for writing too, so the pipe never reads as closed between knocks.
    const int fd = ::open(path.toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    listener = std::make_unique<Listener>(*this, fd);
    if (! listener->ready() || ! listener->startThread())
        listener.reset();
}

bool InstanceLock::knock() const
{
    if (isHeld())
        return false;
    // Without a reader a non-blocking open for writing fails at once, so a pipe left behind by a
    // dead holder gives false, not a hang.
    int fd = ::open(knockPipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat info;
    const char c = 1;
    // The type is checked before writing, so an ordinary file of that name stays unchanged. The
    // listener ignores the byte's value.
    const bool sent = ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode) && ::write(fd, &c, 1) == 1;
    closeHandle(fd);
    return sent;
}

juce::File InstanceLock::folderFor(const juce::File& fallback)
{
    juce::String runtime;
    if (UserFolders::environmentText("XDG_RUNTIME_DIR", runtime) && runtime.startsWithChar('/') &&
        juce::File(runtime).isDirectory())
        return juce::File(runtime);
    return fallback;
}

void InstanceLock::handleAsyncUpdate()
{
    if (onKnock)
        onKnock();
}
