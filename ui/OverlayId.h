#pragma once

// The overlays the main content can show, by name. The order is the order
// they stack in (later over earlier), which the application's table of
// factories follows.
enum class OverlayId
{
    preferences,
    tuner,
    blockLibraryName,
    bankManager,
    browserChooser,
    pausedComm,
    sequencer,
    exchange,
    modifierEditor,
    presetList
};

// What the preferences overlay reports through its value-changed callback.
enum class PreferenceChange
{
    knobMode = 1,
    wheelMode = 2
};
