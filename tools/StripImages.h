#pragma once

#include "ImageTable.h"

// The front-panel strip (background, lamps, buttons, scene buttons of both
// models, CPU meter, field wells) and the effect page's background.
void addStripImages(std::vector<ImageRow>& rows);
