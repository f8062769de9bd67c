// The folder reader under a limit of open files, in a child process of its
// own so the limit stays there.

#include "FileLimit.h"
#include "TestSupport.h"
#include "model/FolderListing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// levels folders named "d", each inside the one before, and a file in the
// deepest; made with the system's calls, whatever the path's length.
bool makeChain(const juce::File& root, int levels)
{
    int fd = ::open(root.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && fd >= 0; ++i)
    {
        const int made = ::mkdirat(fd, "d", 0755);
        const int inner = made == 0 ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = inner;
    }
    if (fd < 0)
        return false;
    const int file = ::openat(fd, "bottom.syx", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ::close(fd);
    return file >= 0 && ::close(file) == 0;
}

struct Walk
{
    int folders = 0, files = 0;
    juce::StringArray refusals;
    juce::String deepestFolder;
};

// The whole walk, in a child process allowed the files already open and
// spare more (or at most limit in all, when given).
Walk walkWithFewFiles(const juce::File& root, rlim_t spare, rlim_t limit = 0)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(out[0]);
        rlimit lim{};
        ::getrlimit(RLIMIT_NOFILE, &lim);
        lim.rlim_cur = limit;
        std::optional<FileLimit> few;
        if (limit == 0)
            few.emplace(spare);
        if (few ? ! few->wasLowered() : ::setrlimit(RLIMIT_NOFILE, &lim) != 0)
            ::_exit(2);
        std::string said;
        {
            FolderListing listing(root, true, FolderListing::Links::followed);
            FolderListing::Item item;
            while (listing.next(item))
            {
                if (item.refusal.isNotEmpty())
                    said += "R" + item.refusal.toStdString() + "\n";
                else
                    said += (S_ISDIR(item.type) ? "D" : "F") + item.file.getFullPathName().toStdString() + "\n";
            }
        }
        for (size_t at = 0; at < said.size();)
        {
            const auto n = ::write(out[1], said.data() + at, said.size() - at);
            if (n <= 0)
                ::_exit(3);
            at += (size_t) n;
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string said;
    char buffer[65536];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof(buffer))) > 0;)
        said.append(buffer, (size_t) n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    Walk walk;
    juce::StringArray lines;
    lines.addLines(juce::String::fromUTF8(said.data(), (int) said.size()));
    for (const auto& line : lines)
    {
        if (line.startsWith("R"))
            walk.refusals.add(line.substring(1));
        else if (line.startsWith("D"))
        {
            ++walk.folders;
            walk.deepestFolder = line.substring(1);
        }
        else if (line.startsWith("F"))
            ++walk.files;
    }
    return walk;
}
} // namespace

TEST(FolderListing, ATreeDeeperThanTheFilesAProcessMayOpenIsReadWhole)
{
    TempFolder tmp;
    ASSERT_TRUE(makeChain(tmp.get(), 1011));
    const auto walk = walkWithFewFiles(tmp.get(), 0, 600);
    EXPECT_EQ(walk.folders, 1011);
    EXPECT_EQ(walk.files, 1);
    EXPECT_TRUE(walk.refusals.isEmpty()) << walk.refusals.joinIntoString("\n");
}

TEST(FolderListing, AFolderThatCannotBeOpenedForWantOfFilesIsSaid)
{
    TempFolder tmp;
    ASSERT_TRUE(makeChain(tmp.get(), 60));
    // Room for the folder named and a few below it, fewer than the reader
    // holds open.
    const auto walk = walkWithFewFiles(tmp.get(), 6);
    EXPECT_GT(walk.folders, 0);
    EXPECT_LT(walk.folders, 60);
    EXPECT_EQ(walk.files, 0);
    ASSERT_EQ(walk.refusals.size(), 1);
    EXPECT_EQ(walk.refusals[0], "\"" + walk.deepestFolder + "\" was not read: the program has too many files open.");

    // The folder named itself.
    const auto none = walkWithFewFiles(tmp.get(), 0);
    EXPECT_EQ(none.folders, 0);
    ASSERT_EQ(none.refusals.size(), 1);
    EXPECT_EQ(none.refusals[0],
              "\"" + tmp.get().getFullPathName() + "\" was not read: the program has too many files open.");
}
