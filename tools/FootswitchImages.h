#pragma once

#include "ImageTable.h"

// The footswitch grids' pictures: the Global button, the latch/momentary
// switch and the instance badges.
void addFootswitchImages(std::vector<ImageRow>& rows);
