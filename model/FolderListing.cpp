/*
 * Walks a folder, and its subfolders if asked, handing out one item per call of next. The open
 * folders form a stack of levels, each with its entry names read in full on entry and an index of
 * the next one to hand out. A folder is returned before its contents, which come before the rest
 * of its parent. To limit open descriptors, closeFarLevels closes levels far from the top and
 * reopenTop opens them again when the walk comes back. Problems are queued as refusals, which next
 * delivers ahead of further entries.
 */
#include "model/FolderListing.h"

#include "midi/Utf8Check.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FolderListing::FolderListing(const juce::File& root, bool recursiveWalk, Links linkRule)
    : recursive(recursiveWalk), links(linkRule)
{
    // The folder named may itself be a link.
    const auto path = root.getFullPathName();
    const int fd = ::open(path.toRawUTF8(), directoryFlags);
    if (fd < 0)
        refuse(path, "was not read", errno);
    // A failed open needs no check here, since enter returns at once on a negative descriptor.
    enter(fd, path, {}, directoryFlags);
}

FolderListing::~FolderListing()
{
    for (auto& level : levels)
        close(level);
}

void FolderListing::refuse(const juce::String& path, const char* what, int error)
{
    // Other failures to open a folder are the folder's own (no access, gone)
    // and it is passed over as before; these are the program's.
    if (error == EMFILE || error == ENFILE)
        refusals.push_back("\"" + path + "\" " + what + ": the program has too many files open.");
}

// Once fdopendir has succeeded the stream owns the descriptor, and closedir releases both. A level
// reopened by reopenTop has a bare descriptor and no stream. Resetting both fields makes a second
// call harmless and marks the level as closed.
void FolderListing::close(Level& level)
{
    if (level.dir != nullptr)
        ::closedir(level.dir);
    else if (level.fd >= 0)
        ::close(level.fd);
    level.dir = nullptr;
    level.fd = -1;
}

// Takes over fd: it ends up in the new level or is closed here.
void FolderListing::enter(int fd, const juce::String& path, const std::string& name, int flags)
{
    if (fd < 0)
        return;
    struct stat st
    {
    };
    // Device and inode identify a folder whatever path led to it. A folder already entered is not
    // walked again, which ends loops made by links.
    if (::fstat(fd, &st) != 0 || ! entered.insert({st.st_dev, st.st_ino}).second)
    {
        ::close(fd);
        return;
    }
    Level level;
    level.dir = ::fdopendir(fd);
    if (level.dir == nullptr)
    {
        ::close(fd);
        return;
    }
    level.fd = fd;
    level.path = path;
    level.name = name;
    level.flags = flags;
    level.device = st.st_dev;
    level.inode = st.st_ino;
    // Reading all names now lets the level be closed and resumed later from its index, without
    // reading the directory again.
    while (const auto* item = ::readdir(level.dir))
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
            level.names.push_back({item->d_name, item->d_type});
    levels.push_back(std::move(level));
    closeFarLevels();
}

void FolderListing::closeFarLevels()
{
    size_t open = 0;
    // Counts open levels from the deepest upwards and stops before index 0. With a limit of 3 and
    // levels 0 to 5 open, 5, 4 and 3 stay open, 2 and 1 are closed, and 0 stays open as the
    // starting point for reopenTop.
    for (size_t i = levels.size(); i-- > 1;)
        if (levels[i].fd >= 0 && ++open > maxOpenFolders)
            close(levels[i]);
}

// Finds the nearest level that is still open and opens the ones below it one by one, each by name
// relative to its parent. Needs at least one level on the stack.
bool FolderListing::reopenTop()
{
    size_t from = levels.size() - 1;
    while (levels[from].fd < 0)
        --from; // the first level is never closed
    for (size_t i = from + 1; i < levels.size(); ++i)
    {
        auto& level = levels[i];
        level.fd = ::openat(levels[i - 1].fd, level.name.c_str(), level.flags);
        // Saved before fstat can overwrite it.
        const int error = errno;
        struct stat st
        {
        };
        // The name may by now lead to a different folder, so device and inode must match those
        // noted on entry. Otherwise the remaining names would be looked up in the wrong place.
        if (level.fd < 0 || ::fstat(level.fd, &st) != 0 || st.st_dev != level.device || st.st_ino != level.inode)
        {
            // What is left of this folder and those in it is not read.
            if (level.fd >= 0)
                refusals.push_back("\"" + level.path + "\" was not read whole: it was moved while it was read.");
            else if (error == EMFILE || error == ENFILE)
                refuse(level.path, "was not read whole", error);
            else
                refusals.push_back("\"" + level.path + "\" was not read whole: it is gone or cannot be opened now.");
            // The levels above the failed one stay, so the walk goes on with them after the
            // refusal is delivered.
            while (levels.size() > i)
            {
                close(levels.back());
                levels.pop_back();
            }
            return false;
        }
        closeFarLevels();
    }
    return true;
}

bool FolderListing::next(Item& out)
{
    while (! levels.empty() || ! refusals.empty())
    {
        if (! refusals.empty())
        {
            out = {};
            out.refusal = refusals.front();
            refusals.erase(refusals.begin());
            return true;
        }
        if (levels.back().at == levels.back().names.size())
        {
            close(levels.back());
            levels.pop_back();
            continue;
        }
        // Checked after finished levels are popped, so a folder with nothing left is not reopened
        // for nothing.
        if (levels.back().fd < 0 && ! reopenTop())
            continue;
        auto& level = levels.back();
        // The index moves on before anything can fail, so a refused entry is reported once and the
        // walk continues.
        const auto& entry = level.names[level.at++];
        const char* name = entry.name.c_str();
        const int folderFd = level.fd;
        out = {};
        out.folderFd = folderFd;
        out.name = name;
        const auto length = entry.name.size();
        if (firstInvalidUtf8(name, length) != length)
        {
            out.refusal = "\"" + level.path + "/" + shownName(name) + "\" was not read: its name is not valid UTF-8.";
            return true;
        }

        // Some file systems do not report a type in the directory entry. It is then 0 here and
        // asked for with fstatat, and it stays 0 if that fails too.
        unsigned type = entry.type == DT_UNKNOWN ? 0u : (unsigned) DTTOIF(entry.type);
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
            // unless links are followed. Entering pushes a level (level is
            // not used after), and out's folder stays open.
            const int flags = directoryFlags | (links == Links::followed ? 0 : O_NOFOLLOW);
            const int fd = ::openat(folderFd, name, flags);
            if (fd < 0)
                refuse(path, "was not read", errno);
            enter(fd, path, entry.name, flags);
        }
        return true;
    }
    return false;
}

// Writes printable ASCII as it is and other bytes as hex: byte 0xE9 becomes \xE9. The backslash is
// escaped as \x5C, so a name that contains such a sequence literally cannot be mistaken for an
// escaped byte.
juce::String FolderListing::shownName(const char* name)
{
    juce::String shown;
    for (auto* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
        shown += (*p >= 0x20 && *p < 0x7F && *p != '\\')
                     ? juce::String::charToString((juce::juce_wchar) *p)
                     : "\\x" + juce::String::toHexString((int) *p).paddedLeft('0', 2).toUpperCase();
    return shown;
}
