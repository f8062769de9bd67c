#pragma once

#include "ImageTable.h"

// The Manage view's background and the red dot of a modified location.
void addManageImages(std::vector<ImageRow>& rows);
