#pragma once

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Lists a folder the user names, and the folders below it, with the
// system's own calls. Each name is checked as UTF-8 before any string of the
// framework is made of it (the framework's string writes past its buffer on
// some invalid bytes), and a name that is not is handed out as a refusal.
// Every folder is entered once, known by its device and inode, so no loop
// of links, however many steps it takes, makes the walk endless. Each
// folder's names are read whole when it is entered, and only the deepest few
// folders are held open, so a tree of any depth is read with a few files;
// one that cannot be opened for want of files is handed out as a refusal.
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
        // Set, with nothing else usable, when the name is not valid UTF-8
        // (name set) or a folder could not be read whole (name null): what
        // the user is told.
        juce::String refusal;
    };

    // The next entry, depth first in the listing's order, a folder before
    // what it holds; false at the end.
    bool next(Item& out);

    // The name with every byte that is not printable ASCII spelt \xNN.
    static juce::String shownName(const char* name);

    // How many folders are held open at most, besides the one named.
    static constexpr size_t maxOpenFolders = 32;

private:
    static constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

    struct Name
    {
        std::string name;
        unsigned char type;
    };
    struct Level
    {
        int fd = -1;
        DIR* dir = nullptr; // owns fd when set
        std::vector<Name> names;
        size_t at = 0;
        juce::String path;
        // How it is found again from the level above once it was closed.
        std::string name;
        int flags = directoryFlags;
        dev_t device = 0;
        ino_t inode = 0;
    };

    void enter(int fd, const juce::String& path, const std::string& name, int flags);
    void close(Level& level);
    // Keeps at most maxOpenFolders open below the first, closing the highest.
    void closeFarLevels();
    // Opens the top level again from the nearest open one above it; levels
    // that cannot be are dropped with a refusal each.
    bool reopenTop();
    void refuse(const juce::String& path, const char* what, int error);

    std::vector<Level> levels;
    std::vector<juce::String> refusals;
    std::set<std::pair<dev_t, ino_t>> entered;
    bool recursive;
    Links links;

    JUCE_DECLARE_NON_COPYABLE(FolderListing)
};
