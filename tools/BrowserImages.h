#pragma once

#include "ImageTable.h"

// The file browser pane's favourite star, search field and clear button.
void addBrowserImages(std::vector<ImageRow>& rows);
