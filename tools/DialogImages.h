#pragma once

#include "ImageTable.h"

// The preset chooser's and the name prompt's backgrounds, their shared close,
// save and cancel buttons, the pushpin and the search field.
void addDialogImages(std::vector<ImageRow>& rows);
