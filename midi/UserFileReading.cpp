#include "midi/UserFileReading.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace UserFileReading
{
namespace
{
juce::String quoted(const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

juce::String whatItIs(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

Result refused(Outcome outcome, juce::String reason)
{
    return {outcome, std::move(reason)};
}

Result judge(const juce::File& file, const struct stat& st, int64_t maxBytes)
{
    if (! S_ISREG(st.st_mode))
        return refused(Outcome::notRegular,
                       quoted(file) + " was not read: it is " + whatItIs(st.st_mode) + ", not a file that holds data.");
    if ((int64_t) st.st_size > maxBytes)
        return refused(Outcome::tooLarge, quoted(file) + " was not read: it is " + sizeText((int64_t) st.st_size) +
                                              ", and files larger than " + sizeText(maxBytes) + " are not read here.");
    return {Outcome::read, {}};
}

Result failed(const juce::File& file, int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return refused(Outcome::missing, quoted(file) + " could not be found.");
    return refused(Outcome::unreadable,
                   quoted(file) + " could not be read: " + juce::String(std::strerror(error)) + ".");
}

struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

juce::String sizeText(int64_t bytes)
{
    if (bytes < 1024)
        return juce::String(bytes) + (bytes == 1 ? " byte" : " bytes");
    if (bytes < 1024 * 1024)
        return juce::String((double) bytes / 1024.0, 1) + " KB";
    if (bytes < (int64_t) 1024 * 1024 * 1024)
        return juce::String((double) bytes / (1024.0 * 1024.0), 1) + " MB";
    return juce::String((double) bytes / (1024.0 * 1024.0 * 1024.0), 1) + " GB";
}

juce::String filesText(int count)
{
    return juce::String(count) + (count == 1 ? " file" : " files");
}

juce::String listOfRefusals(const juce::String& headline, const juce::StringArray& reasons)
{
    // A folder of many such files names the first few.
    constexpr int named = 5;
    juce::StringArray lines;
    lines.add(headline);
    lines.add({});
    for (int i = 0; i < juce::jmin(named, reasons.size()); ++i)
        lines.add(reasons[i]);
    if (reasons.size() > named)
        lines.add("... and " + juce::String(reasons.size() - named) + " more.");
    return lines.joinIntoString("\n");
}

namespace
{
// What was opened is judged again and read: a file that grows meanwhile is
// still held to the cap.
Result readOpened(const Descriptor& d, const juce::File& file, int64_t maxBytes, juce::MemoryBlock& out,
                  const std::function<bool()>& shouldStop)
{
    struct stat opened
    {
    };
    if (::fstat(d.fd, &opened) != 0)
        return failed(file, errno);
    if (auto verdict = judge(file, opened, maxBytes); ! verdict.ok())
        return verdict;

    // In slices, so a stop is heard while a large file comes in. The last
    // slice asks for more than the size the file had when it was opened: what
    // comes beyond it is growth, and a regular file that gives less is at its
    // end, with no further read to find that out.
    constexpr int64_t slice = 1 << 20;
    juce::MemoryBlock bytes((size_t) opened.st_size);
    const auto size = (int64_t) bytes.getSize();
    int64_t done = 0;
    char beyond[4096];
    for (;;)
    {
        if (shouldStop && shouldStop())
            return refused(Outcome::stopped, {});
        iovec parts[2];
        int count = 0;
        const auto inPlace = juce::jmin(slice, size - done);
        if (inPlace > 0)
            parts[count++] = {static_cast<char*>(bytes.getData()) + done, (size_t) inPlace};
        if (done + inPlace >= size)
            parts[count++] = {beyond, sizeof(beyond)};
        const auto wanted = (int64_t) parts[0].iov_len + (count > 1 ? (int64_t) parts[1].iov_len : 0);
        const auto got = ::readv(d.fd, parts, count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(file, errno);
        if (got == 0)
            break;
        if (got > inPlace)
            bytes.append(beyond, (size_t) (got - juce::jmax<int64_t>(0, inPlace)));
        done += got;
        if (done > maxBytes || (got < wanted && done >= size))
            break;
    }
    if (done > maxBytes)
        return refused(Outcome::tooLarge,
                       quoted(file) + " was not read: it grew beyond " + sizeText(maxBytes) + " while it was read.");
    bytes.setSize((size_t) done);
    out = std::move(bytes);
    return {Outcome::read, {}, (int64_t) opened.st_mtim.tv_sec * 1000000000 + (int64_t) opened.st_mtim.tv_nsec};
}

Result linkRefused(const juce::File& file)
{
    return refused(Outcome::notRegular, quoted(file) + " was not read: it is a link, and links are not followed here.");
}

// Opening never waits (a pipe put there since it was looked at) and never
// takes a terminal.
constexpr int openFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
} // namespace

Result readWhole(const juce::File& file, int64_t maxBytes, juce::MemoryBlock& out,
                 const std::function<bool()>& shouldStop)
{
    out.reset();
    if (file == juce::File())
        return refused(Outcome::missing, "No file was given.");
    const auto path = file.getFullPathName().toRawUTF8();

    // Looked at before it is opened: opening a pipe waits for a writer.
    struct stat before
    {
    };
    if (::stat(path, &before) != 0)
        return failed(file, errno);
    if (auto verdict = judge(file, before, maxBytes); ! verdict.ok())
        return verdict;

    Descriptor d;
    d.fd = ::open(path, openFlags);
    if (d.fd < 0)
        return failed(file, errno);
    return readOpened(d, file, maxBytes, out, shouldStop);
}

Result readWholeIn(int folderFd, const char* name, unsigned listedType, const juce::File& file, int64_t maxBytes,
                   juce::MemoryBlock& out, const std::function<bool()>& shouldStop)
{
    out.reset();
    struct stat listed
    {
    };
    listed.st_mode = (mode_t) (listedType & S_IFMT);
    // A listing that did not say what the entry is: looked at first, as a
    // device is not opened at all.
    if (listed.st_mode == 0 && ::fstatat(folderFd, name, &listed, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(file, errno);
    if (S_ISLNK(listed.st_mode))
        return linkRefused(file);
    if (auto verdict = judge(file, listed, maxBytes); ! verdict.ok())
        return verdict;

    // A link put in its place since it was listed is not followed. Reading a
    // listing leaves the files' access times alone (only their owner may ask
    // for that): marking thousands of inodes made the first read of a fresh
    // library a third slower.
    Descriptor d;
    d.fd = ::openat(folderFd, name, openFlags | O_NOFOLLOW | O_NOATIME);
    if (d.fd < 0 && errno == EPERM)
        d.fd = ::openat(folderFd, name, openFlags | O_NOFOLLOW);
    if (d.fd < 0 && errno == ELOOP)
        return linkRefused(file);
    if (d.fd < 0)
        return failed(file, errno);
    return readOpened(d, file, maxBytes, out, shouldStop);
}
} // namespace UserFileReading
