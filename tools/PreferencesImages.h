#pragma once

#include "ImageTable.h"

// The preferences dialog: its framed background over the dimmed editor, the
// port drop-downs and presence tick, the text and folder buttons, Close.
void addPreferencesImages(std::vector<ImageRow>& rows);
