// Folder and file names and kinds as the browser's scan and the block
// library's read meet them: a tree of regular files, folders, links and
// loops of links built from the input with the system's own calls (names
// are raw bytes, UTF-8 or not), then walked by both.
#include "librarian/BrowserWorkerThread.h"
#include "model/Kr5BlockLibraryManager.h"

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
struct Input
{
    const uint8_t* p;
    const uint8_t* end;
    bool more() const { return p < end; }
    uint8_t byte() { return p < end ? *p++ : 0; }
};

// A name of the raw bytes; only what no name can hold is replaced.
std::string nameFrom(Input& in)
{
    const int length = 1 + in.byte() % 200;
    std::string name;
    for (int i = 0; i < length && in.more(); ++i)
    {
        const auto c = (char) in.byte();
        name += c == '/' || c == 0 ? '_' : c;
    }
    if (name.empty() || name == "." || name == "..")
        name = "_";
    return name;
}
} // namespace

// Input: a control byte (bit 0 the scan goes into folders, bit 1 the
// cabinet mode), then entries: a kind byte (bits 0-1 file, folder, link,
// loop; bits 2-7 the folder it goes in, among those made so far), a length
// byte and the name, then for a file a length byte and its bytes, for a
// link the entry it leads to, for a loop which way back it leads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The tree lies two folders down in a sandbox of its own, so no link a
    // loop makes ("..", "../..") leads out of it.
    static const std::string sandbox = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                           .getChildFile("kr5fuzz_names")
                                           .getFullPathName()
                                           .toStdString() +
                                       "-" + std::to_string(::getpid());
    static const std::string root = sandbox + "/a/b/tree";
    if (size < 1 || size > 4096)
        return 0;
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    std::filesystem::create_directories(sandbox + "/a/b", ignored);
    if (::mkdir(root.c_str(), 0700) != 0)
        return 0;

    Input in{data, data + size};
    const uint8_t control = in.byte();
    std::vector<std::string> folders{root}, made{root};
    static const char* const ways[] = {".", "..", "../..", "a"};
    for (int n = 0; n < 48 && in.more(); ++n)
    {
        const uint8_t kind = in.byte();
        const auto path = folders[(size_t) (kind >> 2) % folders.size()] + "/" + nameFrom(in);
        switch (kind & 3)
        {
        case 0:
        {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            const size_t length = in.byte() % 64;
            const size_t have = juce::jmin(length, (size_t) (in.end - in.p));
            if (fd >= 0)
            {
                (void) ! ::write(fd, in.p, have);
                ::close(fd);
            }
            in.p += have;
            break;
        }
        case 1:
            if (::mkdir(path.c_str(), 0700) == 0)
                folders.push_back(path);
            break;
        case 2:
            (void) ::symlink(made[in.byte() % made.size()].c_str(), path.c_str());
            break;
        default:
            (void) ::symlink(ways[in.byte() % 4], path.c_str());
            break;
        }
        made.push_back(path);
    }

    const auto folder = juce::String::fromUTF8(root.c_str());
    {
        BrowserWorkerThread worker;
        worker.setOptions({folder}, (control & 1) != 0, true);
        worker.setMode((control & 2) != 0 ? browserModeUserCabs : browserModePresets);
        FirmwareInfo unit;
        unit.model = 5;
        worker.setIdentity(unit);
        worker.startThread();
        worker.waitForThreadToExit(-1);
        juce::OwnedArray<BrowserEntry> entries;
        worker.takeEntries(entries);
        (void) worker.takeRefusals();
    }
    {
        Kr5BlockLibraryManager library{[folder] { return folder; }};
        library.addCompatibleDevices(Kr5BlockLibraryManager::kr5Devices);
        library.connectedDevice = {5, 6, 0};
        library.startLibraryRead();
        while (library.readNextLibraryFile())
        {
        }
    }
    std::filesystem::remove_all(sandbox, ignored);
    return 0;
}
