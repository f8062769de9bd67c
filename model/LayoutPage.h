#pragma once

#include "model/EditorControl.h"

// One tab of an effect page.
struct LayoutPage
{
    juce::String name;
    int32_t pageNumber = 0;
    int32_t layoutId = 0;    // geometry of the page in the skin; 0: none
    juce::String typeFilter; // shown only when the effect's type text contains it
    int16_t effectId = 0;    // another block the page shows; 0: the layout's own
    uint8_t graphIndex = 0;
    juce::OwnedArray<EditorControl> pageControls;
    juce::OwnedArray<EditorControl> parameterControls;
    juce::OwnedArray<EditorControl> mixerControls;
    FirmwareGate firmwareGate;
    int16_t parameterId = -1;
    juce::Array<int16_t> values;
    bool showBlockLibrary = true;
};
