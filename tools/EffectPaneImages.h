#pragma once

#include "ImageTable.h"

// The effect pane's own background: the tab row on top, the header column
// on the left and the page area beside it.
void addEffectPaneImages(std::vector<ImageRow>& rows);
