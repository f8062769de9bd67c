#pragma once

#include "ImageTable.h"

// The exchange window: backdrop, logo, tab strip and tabs, search and filter
// fields, the chooser frame, tab icons and the small close and help buttons.
// Stored at twice the size they are shown.
void addExchangeImages(std::vector<ImageRow>& rows);
