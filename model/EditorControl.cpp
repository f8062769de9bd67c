/*
 * Tests a firmware version against a gate, lower bound included, upper bound excluded.
 */
#include "model/EditorControl.h"

namespace
{
int compareVersions(int32_t aMajor, int32_t aMinor, int32_t bMajor, int32_t bMinor)
{
    const auto am = (uint32_t) aMajor, bm = (uint32_t) bMajor;
    if (am != bm)
        return am < bm ? -1 : 1;
    const auto an = (uint32_t) aMinor, bn = (uint32_t) bMinor;
    if (an != bn)
        return an < bn ? -1 : 1;
    return 0;
}
} // namespace

// With bounds 5.2 and 6.0 set, 5.10 passes, since 10 > 2 as numbers, and 6.0 fails.
bool FirmwareGate::admits(int32_t major, int32_t minor) const
{
    if ((flags & lowerBoundSet) != 0 && compareVersions(major, minor, lowerMajor, lowerMinor) < 0)
        return false;
    if ((flags & upperBoundSet) != 0 && compareVersions(major, minor, upperMajor, upperMinor) >= 0)
        return false;
    return true;
}
