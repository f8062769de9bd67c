#pragma once

#include "ImageTable.h"

// The backgrounds of the effect pages (their parameter, mixer and monitor
// areas) and the grids behind the pages' graph monitors.
void addPageImages(std::vector<ImageRow>& rows);
