#pragma once

#include "ImageTable.h"

// The buttons of the update dialog and of its download progress panel.
void addUpdateImages(std::vector<ImageRow>& rows);
