#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Firmware range in which a page or control is shown. Both bounds are
// optional; versions compare major first, then minor, as unsigned numbers.
struct FirmwareGate
{
    enum : int32_t
    {
        upperBoundSet = 1, // version_lt given
        lowerBoundSet = 2  // version_gtet given
    };

    int32_t flags = 0;
    int32_t lowerMajor = 0;
    int32_t lowerMinor = 0;
    int32_t upperMajor = 0;
    int32_t upperMinor = 0;

    // True when the firmware major.minor lies inside the gate.
    bool admits(int32_t major, int32_t minor) const;
};

// One widget of an effect page as the layout file describes it.
class EditorControl
{
public:
    struct Flagged16
    {
        bool set = false;
        int16_t value = 0;
    };
    struct Flagged32
    {
        bool set = false;
        int32_t value = 0;
    };
    struct Position
    {
        bool set = false;
        int32_t x = 0;
        int32_t y = 0;
    };

    virtual ~EditorControl() = default;

    juce::String name;
    uint16_t effectId = 0; // 0: the page's own block
    Flagged16 parameter;
    Flagged16 modifierParameter;
    Flagged16 looperControl; // sent as a MIDI control-change number
    Flagged16 scene;         // 0..8
    int32_t controlType = 0;
    int32_t row = -1;
    int32_t column = -1;
    Flagged32 offsetX;
    Flagged32 offsetY;
    Position exactPosition;
    FirmwareGate firmwareGate;
    int32_t labelStyle = 2;
    int16_t labelWidth = 0;
    Flagged16 controllingParameter;
    juce::StringArray controllingStrValues;
    juce::Array<int16_t> controllingValues;
    juce::Array<int16_t> lockParameters;
};
