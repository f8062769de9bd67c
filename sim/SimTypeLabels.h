#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The names the simulated unit gives the models of a block type: the labels
// of its type parameter, which the effect page shows in its header and
// matches page variants and type-filtered pages against.
struct SimTypeLabelRow
{
    int32_t blockType;
    int32_t paramId;
    std::initializer_list<const char*> labels;
};

// Ended by a row of block type -1.
extern const SimTypeLabelRow simTypeLabelTable[];

// The labels of (block type, parameter), empty when the table has no row.
juce::StringArray getSimTypeLabels(int32_t blockType, int32_t paramId);
