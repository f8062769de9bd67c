#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A named pipe where a user's file would stand. A reader that opens it waits
// for a writer for good; after a while this writer comes, once, and goes, so
// such a reader sees an empty file and the test fails instead of hanging.
class FifoFile
{
public:
    explicit FifoFile(const juce::File& where, int releaseAfterMs = 3000) : file(where)
    {
        where.getParentDirectory().createDirectory();
        made = ::mkfifo(where.getFullPathName().toRawUTF8(), 0600) == 0;
        releaser = std::thread(
            [this, releaseAfterMs]
            {
                const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) releaseAfterMs;
                while (! stop && juce::Time::getMillisecondCounter() < until)
                    juce::Thread::sleep(10);
                while (! stop)
                {
                    // Opens only while a reader holds the other end.
                    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0)
                    {
                        ::close(fd);
                        released = true;
                    }
                    juce::Thread::sleep(20);
                }
            });
    }

    ~FifoFile()
    {
        stop = true;
        releaser.join();
    }

    bool wasMade() const { return made; }
    // Whether a reader sat in the pipe until it was let go.
    bool heldAReader() const { return released; }
    juce::String path() const { return file.getFullPathName(); }

    FifoFile(const FifoFile&) = delete;
    FifoFile& operator=(const FifoFile&) = delete;

private:
    juce::File file;
    bool made = false;
    std::atomic<bool> stop{false}, released{false};
    std::thread releaser;
};
