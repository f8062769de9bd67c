#include "model/UserFolders.h"

#include "midi/ByteReader.h"
#include "midi/UserFileReading.h"
#include "midi/Utf8Check.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <pwd.h>
#include <unistd.h>

namespace UserFolders
{
namespace
{
bool validText(const char* value, juce::String& out)
{
    out = {};
    if (value == nullptr)
        return true;
    const auto length = std::strlen(value);
    if (length > (size_t) std::numeric_limits<int>::max() || firstInvalidUtf8(value, length) != length)
        return false;
    out = juce::String::fromUTF8(value, (int) length);
    return true;
}

// Only a path from the root: the framework would expand a leading "~"
// through its own unchecked home lookup.
bool absolute(const juce::String& path)
{
    return path.startsWithChar('/');
}

// The folders this program writes in (settings, cache, the preset pool, the
// instance lock, the framework's temporary files) and the home folder the
// rest hang from.
const char* const folderVariables[] = {"HOME",          "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                       "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};

// What the framework reads by itself besides: the display, the user's name
// and language, the proxy, its font folders and the desktop's kind.
const char* const otherVariables[] = {"DISPLAY", "USER", "LANG", "http_proxy", "JUCE_FONT_PATH", "KDE_FULL_SESSION"};

// The desktop's file is small; one larger is not read.
constexpr int64_t maxUserDirsBytes = 64 * 1024;
} // namespace

bool environmentText(const char* name, juce::String& out)
{
    return validText(std::getenv(name), out);
}

juce::File home()
{
    juce::String path;
    if (! environmentText("HOME", path))
        return {};
    if (absolute(path))
        return juce::File(path);
    // The account's entry when HOME does not name a folder.
    if (const auto* account = ::getpwuid(::getuid());
        account != nullptr && validText(account->pw_dir, path) && absolute(path))
        return juce::File(path);
    return {};
}

juce::File xdgFolder(const char* variable, const char* underHome)
{
    juce::String value;
    if (! environmentText(variable, value))
        return {};
    if (absolute(value))
        return juce::File(value);
    const auto folder = home();
    return folder == juce::File() ? juce::File() : folder.getChildFile(underHome);
}

juce::File documents()
{
    const auto folder = home();
    if (folder == juce::File())
        return {};
    // The same file and line the framework reads, but read as checked text.
    juce::MemoryBlock bytes;
    const auto read =
        UserFileReading::readWhole(folder.getChildFile(".config/user-dirs.dirs"), maxUserDirsBytes, bytes);
    juce::StringArray lines;
    // A file that is not valid UTF-8 could only name a folder wrongly.
    if (read.ok() && firstInvalidUtf8(static_cast<const char*>(bytes.getData()), bytes.getSize()) == bytes.getSize())
        lines.addLines(ByteReader(bytes).utf8Text(0));
    for (const auto& line : lines)
    {
        const auto entry = line.trimStart();
        if (! entry.startsWith("XDG_DOCUMENTS_DIR"))
            continue;
        const auto named =
            entry.fromFirstOccurrenceOf("=", false, false).trim().unquoted().replace("$HOME", folder.getFullPathName());
        if (absolute(named) && juce::File(named).isDirectory())
            return juce::File(named);
    }
    return folder.getChildFile("Documents");
}

juce::String startProblem()
{
    juce::StringArray lines;
    for (auto* name : folderVariables)
    {
        juce::String unused;
        if (! environmentText(name, unused))
            lines.add(juce::String(name) + " is not valid UTF-8, so the folders named from it cannot be used.");
    }
    return lines.joinIntoString("\n");
}

juce::StringArray removeUnreadableValues()
{
    juce::StringArray lines;
    for (auto* name : otherVariables)
    {
        juce::String unused;
        if (environmentText(name, unused))
            continue;
        ::unsetenv(name);
        lines.add(juce::String(name) + " is not valid UTF-8 and is ignored.");
    }
    return lines;
}
} // namespace UserFolders
