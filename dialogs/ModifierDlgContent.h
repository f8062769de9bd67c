#pragma once

#include "ui/UnfinishedOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The modifier editor overlay. Its controls and curve come with its own
// issue; here: showing, closing and the live-position marker the main
// window's timer moves.
class ModifierDlgContent : public UnfinishedOverlay
{
public:
    ModifierDlgContent();
    ~ModifierDlgContent() override;

    void show(int16_t blockId, int16_t paramId);
    // Hides the editor and stops following the live position.
    void close();

    // opening: blockId, parameterId, and the title as its name.
    void openOverlay(const OverlayOpening& opening) override;
    void closeOverlay() override { close(); }

    // A modifier broadcast from the unit: moves the marker while the live
    // position is followed. False when nothing changed.
    bool setLivePosition(int32_t position);

    // The live-position marker is shown and follows the unit's broadcasts.
    bool broadcastOn = false;
    int16_t blockId = 0;
    int16_t paramId = 0;
    int32_t markerPosition = 0;

private:
    void leave() override { close(); }
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModifierDlgContent)
};
