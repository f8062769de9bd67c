#pragma once

#include "ImageTable.h"

// The block grid's pictures: pane background, tabs, empty slot, badges,
// drag cursors, the 50 block icon sets and the two miniature unit panels.
void addGridImages(std::vector<ImageRow>& rows);
