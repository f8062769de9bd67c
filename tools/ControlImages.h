#pragma once

#include "ImageTable.h"

// The images of the effect editor's generic controls and of the unit's own
// switches: drop-down fields and buttons, push button, tabs, slider, knob,
// meter, sequencer controls, the styled toggles and the divider.
void addControlImages(std::vector<ImageRow>& rows);
