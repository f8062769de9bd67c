/*
 * Holds the table of model names and looks rows up in it. getSimTypeLabels walks the rows in order
 * and copies the labels of the one that fits, so the table is read and never changed. A block type
 * may have several rows, one for each parameter that has names.
 */
#include "sim/SimTypeLabels.h"

#include "midi/BlockTypeTable.h"

// clang-format off
const SimTypeLabelRow simTypeLabelTable[] = {
    {BLOCKTYPE_COMPRESSOR, 12, {"STUDIO", "PEDAL", "OPTICAL", "TUBE", "LIMITER"}},
    {BLOCKTYPE_GRAPHIC_EQ, 15, {"10 BAND", "8 BAND", "7 BAND", "5 BAND"}},
    {BLOCKTYPE_REVERB, 0, {"SMALL ROOM", "MEDIUM ROOM", "LARGE HALL", "PLATE", "SPRING", "CATHEDRAL"}},
    // The delay's model is its type selector; its channel layout picks the page variant.
    {BLOCKTYPE_DELAY, 0, {"DIGITAL", "ANALOG", "TAPE", "DUCKING", "REVERSE", "LO-FI"}},
    {BLOCKTYPE_DELAY, 1, {"MONO", "STEREO", "PING-PONG"}},
    {BLOCKTYPE_MULTI_DELAY, 35, {"QUAD TAP", "DIFFUSED TAP", "BAND TAP", "RHYTHM TAP"}},
    {BLOCKTYPE_CHORUS, 0, {"DIGITAL MONO", "DIGITAL STEREO", "ANALOG MONO", "WIDE", "TRIANGLE"}},
    {BLOCKTYPE_FLANGER, 0, {"DIGITAL MONO", "DIGITAL STEREO", "ANALOG", "THRU-ZERO", "JET"}},
    {BLOCKTYPE_PHASER, 0, {"DIGITAL MONO", "DIGITAL STEREO", "VIBE", "FOUR STAGE", "BARBERPOLE"}},
    {BLOCKTYPE_WAH, 0, {"CLASSIC", "STANDARD", "VOCAL", "MODERN"}},
    {BLOCKTYPE_TREMOLO_PANNER, 0, {"TREMOLO", "PANNER"}},
    {BLOCKTYPE_PITCH, 0, {"DETUNE", "FIXED HARMONY", "SCALE HARMONY", "OCTAVE DIVIDER", "PITCH BEND",
                          "CUSTOM SCALE", "ARPEGGIATOR"}},
    {BLOCKTYPE_DRIVE, 0, {"HARD DIST", "TUBE DRIVE", "VINTAGE FUZZ", "SOFT OVERDRIVE", "TREBLE BOOST",
                          "BIT CRUSHER"}},
    {BLOCKTYPE_ENHANCER, 6, {"MODERN", "CLASSIC"}},
    {BLOCKTYPE_INPUT_NOISEGATE, 7, {"CLASSIC", "INTELLIGENT"}},
    {-1, -1, {}},
};
// clang-format on

juce::StringArray getSimTypeLabels(int32_t blockType, int32_t paramId)
{
    // Stays empty if no row fits, and that is what the caller then gets.
    juce::StringArray out;
    // There is no row count, so the row of type -1 has to stay last or the walk would run past the
    // table.
    for (auto* row = simTypeLabelTable; row->blockType != -1; ++row)
        if (row->blockType == blockType && row->paramId == paramId)
        {
            // The order is kept: for the drive, index 2 is "VINTAGE FUZZ".
            for (auto* label : row->labels)
                out.add(label);
            break;
        }
    return out;
}
