#pragma once

#include "ui/UnfinishedOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class BlockLibraryManager;

// The prompt for the name of a block-library entry: OK reports the text
// typed, Cancel reports closed. Until its field and buttons are drawn it
// shows as an unfinished overlay, so Escape or a click cancels it.
class BlockLibNameDialog : public UnfinishedOverlay
{
public:
    enum Mode
    {
        save = 1,
        saveAs = 2,
        rename = 3
    };

    BlockLibNameDialog();
    ~BlockLibNameDialog() override;

    // Opens the prompt for that entry with its name selected; library is the
    // one the name is checked against (null: none).
    void show(int32_t mode, const uint8_t entryKey[16], const juce::String& name,
              BlockLibraryManager* library = nullptr);
    // Hidden, result confirmed in the prompt's mode: what its OK does.
    void confirm();
    // Hidden, result cancelled: what the prompt's own Cancel does.
    void cancel();

    // opening: mode and text; the entry is its opener's to remember.
    void openOverlay(const OverlayOpening& opening) override;
    void closeOverlay() override { cancel(); }
    // Back with the text as typed, selected for a new try.
    void reopenOverlay() override;

    int32_t mode = save;
    uint8_t entryKey[16] = {};
    juce::TextEditor textBox;
    BlockLibraryManager* library = nullptr;

private:
    void leave() override { cancel(); }
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BlockLibNameDialog)
};
