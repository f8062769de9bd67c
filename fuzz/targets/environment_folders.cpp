// The environment values the program reads, as the start-up check and the
// settings' folder lookup take them: HOME, the XDG folders, TMPDIR and the
// values the framework reads by itself, each from raw bytes, and the
// desktop's user-dirs.dirs under the home folder.
#include "model/GlobalConfiguration.h"
#include "model/UserFolders.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Every folder the lookup may name lies in here: a value is one name below
// it (or, for a relative one, below the home folder), never a path of its own.
std::string sandbox()
{
    static const std::string folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                          .getChildFile("kr5fuzz_env")
                                          .getFullPathName()
                                          .toStdString() +
                                      "-" + std::to_string(::getpid());
    return folder;
}

// Up to a NUL or the piece's end; a slash is kept out so no value leaves the sandbox.
std::string valueFrom(const uint8_t*& p, const uint8_t* end)
{
    const size_t length = p < end ? *p++ % 48 : 0;
    std::string value;
    for (size_t i = 0; i < length && p < end; ++i, ++p)
        value += *p == 0 || *p == '/' ? '_' : (char) *p;
    return value;
}
} // namespace

// Input: for each variable a byte (bit 0 set, bit 1 absolute) and a length
// byte with the value's bytes; then the bytes of user-dirs.dirs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const variables[] = {"HOME",      "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                                            "TMPDIR",    "DISPLAY",         "USER",           "LANG",
                                            "http_proxy"};
    if (size > 4096)
        return 0;
    const auto base = sandbox() + "/a/b";
    std::error_code ignored;
    std::filesystem::remove_all(sandbox(), ignored);
    std::filesystem::create_directories(base, ignored);

    const uint8_t* p = data;
    const uint8_t* end = data + size;
    std::string home;
    for (auto* name : variables)
    {
        const uint8_t how = p < end ? *p++ : 0;
        auto value = valueFrom(p, end);
        const bool isHome = std::string(name) == "HOME";
        // HOME is always set and absolute: the account's own folder is no
        // place for a fuzzer to write in.
        if ((how & 2) != 0 || isHome)
            value = base + "/" + value;
        if ((how & 1) != 0 || isHome)
            ::setenv(name, value.c_str(), 1);
        else
            ::unsetenv(name);
        if (isHome)
            home = value;
    }
    if (::mkdir(home.c_str(), 0700) == 0 || errno == EEXIST)
    {
        const auto config = home + "/.config";
        ::mkdir(config.c_str(), 0700);
        const int fd = ::open((config + "/user-dirs.dirs").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0)
        {
            (void) ! ::write(fd, p, (size_t) (end - p));
            ::close(fd);
        }
    }

    (void) UserFolders::startProblem();
    (void) UserFolders::removeUnreadableValues();
    (void) UserFolders::documents();
    {
        GlobalConfiguration settings;
        (void) settings.getSettingsFile();
        (void) settings.getColorFile();
    }
    std::filesystem::remove_all(sandbox(), ignored);
    return 0;
}
