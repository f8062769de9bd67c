#pragma once

#include "ImageTable.h"

// The cab audition's easy set-up: its check box, empty and ticked.
void addCabEasySetupImages(std::vector<ImageRow>& rows);
