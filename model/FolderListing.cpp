#include "model/FolderListing.h"

#include "midi/Utf8Check.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FolderListing::FolderListing(const juce::File& root, bool recursiveWalk, Links linkRule)
    : recursive(recursiveWalk), links(linkRule)
{
    // The folder named may itself be a link.
    enter(::open(root.getFullPathName().toRawUTF8(), directoryFlags), root.getFullPathName());
}

FolderListing::~FolderListing()
{
    for (auto& level : levels)
        ::closedir(level.dir);
}

void FolderListing::enter(int fd, const juce::String& path)
{
    if (fd < 0)
        return;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || ! entered.insert({st.st_dev, st.st_ino}).second)
    {
        ::close(fd);
        return;
    }
    if (auto* dir = ::fdopendir(fd))
        levels.push_back({dir, path});
    else
        ::close(fd);
}

bool FolderListing::next(Item& out)
{
    while (! levels.empty())
    {
        auto& level = levels.back();
        const auto* item = ::readdir(level.dir);
        if (item == nullptr)
        {
            ::closedir(level.dir);
            levels.pop_back();
            continue;
        }
        const char* name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const int folderFd = ::dirfd(level.dir);
        out = {};
        out.folderFd = folderFd;
        out.name = name;
        const auto length = std::strlen(name);
        if (firstInvalidUtf8(name, length) != length)
        {
            out.refusal = "\"" + level.path + "/" + shownName(name) + "\" was not read: its name is not valid UTF-8.";
            return true;
        }

        unsigned type = item->d_type == DT_UNKNOWN ? 0u : (unsigned) DTTOIF(item->d_type);
        if (type == 0 || (S_ISLNK(type) && links == Links::followed))
        {
            struct stat st
            {
            };
            const int flags = links == Links::followed ? 0 : AT_SYMLINK_NOFOLLOW;
            // A link that leads nowhere is listed as the link it is.
            if (::fstatat(folderFd, name, &st, flags) == 0 ||
                (flags == 0 && ::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0))
                type = (unsigned) (st.st_mode & S_IFMT);
        }
        const auto path = level.path + "/" + juce::String::fromUTF8(name, (int) length);
        out.file = juce::File(path);
        out.type = type;
        if (S_ISDIR(type) && recursive)
        {
            // A folder swapped for a link since it was listed is not entered
            // unless links are followed. Entering may push a level, so out's
            // folder is taken before.
            const int flags = directoryFlags | (links == Links::followed ? 0 : O_NOFOLLOW);
            enter(::openat(folderFd, name, flags), path);
        }
        return true;
    }
    return false;
}

juce::String FolderListing::shownName(const char* name)
{
    juce::String shown;
    for (auto* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
        shown += (*p >= 0x20 && *p < 0x7F && *p != '\\')
                     ? juce::String::charToString((juce::juce_wchar) *p)
                     : "\\x" + juce::String::toHexString((int) *p).paddedLeft('0', 2).toUpperCase();
    return shown;
}
