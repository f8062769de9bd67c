#pragma once

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <utility>
#include <vector>

// Lists a folder the user names, and the folders below it, with the
// system's own calls. Each name is checked as UTF-8 before any string of the
// framework is made of it (the framework's string writes past its buffer on
// some invalid bytes), and a name that is not is handed out as a refusal.
// Every folder is entered once, known by its device and inode, so no loop
// of links, however many steps it takes, makes the walk endless.
class FolderListing
{
public:
    enum class Links
    {
        // A link is listed as a link and never followed.
        notFollowed,
        // A link is listed as what it leads to, and a folder it leads to is
        // entered, once.
        followed
    };

    FolderListing(const juce::File& root, bool recursive, Links links);
    ~FolderListing();

    struct Item
    {
        juce::File file;
        // The folder it is listed in, and its name there; both valid until
        // the next call.
        int folderFd = -1;
        const char* name = nullptr;
        // S_IFREG, S_IFDIR, S_IFLNK, ...; 0 when the listing did not say
        // and the entry is gone.
        unsigned type = 0;
        // Set, with nothing else usable, when the name is not valid UTF-8:
        // what the user is told.
        juce::String refusal;
    };

    // The next entry, depth first in the listing's order, a folder before
    // what it holds; false at the end.
    bool next(Item& out);

    // The name with every byte that is not printable ASCII spelt \xNN.
    static juce::String shownName(const char* name);

private:
    static constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

    void enter(int fd, const juce::String& path);

    struct Level
    {
        DIR* dir;
        juce::String path;
    };
    std::vector<Level> levels;
    std::set<std::pair<dev_t, ino_t>> entered;
    bool recursive;
    Links links;

    JUCE_DECLARE_NON_COPYABLE(FolderListing)
};
