#include "midi/UserFileReading.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

    // Should something else have been put there since, opening it does not
    // wait, and what was opened is judged again.
    Descriptor d;
    d.fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (d.fd < 0)
        return failed(file, errno);
    struct stat opened
    {
    };
    if (::fstat(d.fd, &opened) != 0)
        return failed(file, errno);
    if (auto verdict = judge(file, opened, maxBytes); ! verdict.ok())
        return verdict;

    // In slices, so a stop is heard while a large file comes in. A file that
    // grows meanwhile is still held to the cap.
    constexpr int64_t slice = 1 << 20;
    juce::MemoryBlock bytes((size_t) opened.st_size);
    int64_t done = 0;
    char beyond[4096];
    for (;;)
    {
        if (shouldStop && shouldStop())
            return refused(Outcome::stopped, {});
        const bool inPlace = done < (int64_t) bytes.getSize();
        auto* target = inPlace ? static_cast<char*>(bytes.getData()) + done : beyond;
        const auto wanted = inPlace ? juce::jmin(slice, (int64_t) bytes.getSize() - done) : (int64_t) sizeof(beyond);
        const auto got = ::read(d.fd, target, (size_t) wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(file, errno);
        if (got == 0)
            break;
        if (! inPlace)
            bytes.append(beyond, (size_t) got);
        done += got;
        if (done > maxBytes)
            break;
    }
    if (done > maxBytes)
        return refused(Outcome::tooLarge,
                       quoted(file) + " was not read: it grew beyond " + sizeText(maxBytes) + " while it was read.");
    bytes.setSize((size_t) done);
    out = std::move(bytes);
    return {Outcome::read, {}, (int64_t) opened.st_mtim.tv_sec * 1000000000 + (int64_t) opened.st_mtim.tv_nsec};
}
} // namespace UserFileReading
