#pragma once

#include "ImageTable.h"

// The images of the window chrome: title-bar buttons and link icons, the
// message box's icons, logo and OK button.
void addChromeImages(std::vector<ImageRow>& rows);
