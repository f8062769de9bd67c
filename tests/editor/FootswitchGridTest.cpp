#include "GridRig.h"

#include "editor/FootswitchBlockComponent.h"
#include "editor/Kr5FootswitchGrid.h"

TEST(FootswitchGridBasics, BuildsWithoutSkinOrEngine)
{
    Kr5FootswitchGrid grid(nullptr, nullptr, nullptr, false, nullptr, nullptr);
    EXPECT_EQ(grid.records.size(), FootswitchGrid::recordCount);
    EXPECT_NE(grid.getCell(7), nullptr);
}
