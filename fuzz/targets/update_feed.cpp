// The update feed from arbitrary bytes: the XML check, the version numbers,
// the flags and the platform keys, as the update check reads a fetched feed.
#include "app/UpdateFeed.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UpdateFeed feed;
    if (readUpdateFeed(data, size, UpdatePlatformKeys(), feed))
    {
        // Whatever was read compares and prints without trouble.
        const UpdateVersion current{1, 7, 2};
        (void) feed.version.isNewerThan(current);
        (void) feed.version.toString();
        (void) feed.firmware.toString();
    }
    return 0;
}
