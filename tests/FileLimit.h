#pragma once

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// Lowers the process's limit of open files so that exactly spare more can be
// opened: the gaps below the highest descriptor open now are filled first,
// as a new descriptor takes the lowest free number. Everything is given back
// when it ends.
class FileLimit
{
public:
    explicit FileLimit(rlim_t spare)
    {
        int highest = 2;
        if (auto* dir = ::opendir("/proc/self/fd"))
        {
            while (const auto* e = ::readdir(dir))
                highest = std::max(highest, std::atoi(e->d_name));
            ::closedir(dir);
        }
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        {
            if (fd > highest)
            {
                ::close(fd);
                break;
            }
            fillers.push_back(fd);
        }
        ::getrlimit(RLIMIT_NOFILE, &before);
        rlimit lowered = before;
        lowered.rlim_cur = (rlim_t) highest + 1 + spare;
        lowered_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }

    ~FileLimit()
    {
        ::setrlimit(RLIMIT_NOFILE, &before);
        for (const int fd : fillers)
            ::close(fd);
    }

    bool wasLowered() const { return lowered_; }

private:
    rlimit before{};
    std::vector<int> fillers;
    bool lowered_ = false;
};
