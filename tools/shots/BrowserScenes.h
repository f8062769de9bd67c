#pragma once

// The file browser's states worth looking at, set up the same way for the
// screenshots and for the test that probes their pixels.

#include "librarian/BrowserChooserDlg.h"
#include "librarian/BrowserListComponent.h"
#include "midi/PresetImage.h"
#include "midi/PresetTranslator.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace BrowserScenes
{
inline FirmwareInfo unit()
{
    FirmwareInfo f;
    f.model = 5;
    return f;
}

// A bank of count presets of model 5, written by the preset writer.
inline juce::File writeBank(const juce::File& folder, int count)
{
    juce::MemoryBlock bank;
    for (int i = 0; i < count; ++i)
    {
        PresetTranslator maker;
        maker.initDefault(5);
        juce::MemoryBlock image(maker.getSourceImage());
        const auto name = "Bank Preset " + juce::String(i + 1);
        for (int c = 0; c < name.length(); ++c)
            static_cast<uint8_t*>(image.getData())[kPresetNameOffset + 2 * (size_t) c] = (uint8_t) name[c];
        maker.setDestination(image, 5);
        maker.writeSysEx(bank);
    }
    const auto file = folder.getChildFile("Live Set.syx");
    folder.createDirectory();
    file.replaceWithData(bank.getData(), bank.getSize());
    return file;
}

// The dialog in the middle of a scan: its worker waits inside the bank
// until release is signalled.
inline bool showMidScan(BrowserChooserDlg& dialog, const juce::File& bank, juce::WaitableEvent& release)
{
    juce::WaitableEvent reached;
    dialog.getWorker().beforePiece = [&reached, &release](int piece)
    {
        if (piece == 12)
        {
            reached.signal();
            release.wait(20000);
        }
    };
    dialog.show(unit(), browserModePresets, {bank.getFullPathName()}, true, false);
    if (! reached.wait(20000))
        return false;
    dialog.poll();
    return true;
}

inline void finishScan(BrowserChooserDlg& dialog, juce::WaitableEvent& release)
{
    release.signal();
    dialog.getWorker().waitForThreadToExit(20000);
    dialog.poll();
    dialog.getWorker().beforePiece = nullptr;
}

// Thirty entries, some favourites, a search that keeps a few, one selected.
inline void fillPane(BrowserListComponent& pane)
{
    const char* names[] = {"Clean Chime", "Crunch Lead", "Ambient Pad", "Lead Solo",
                           "Blues Drive", "Funk Rhythm", "Metal Lead",  "Jazz Warm"};
    for (int i = 0; i < 30; ++i)
    {
        auto* e = pane.getPresetEntries().add(new BrowserEntry());
        e->name = juce::String(names[i % 8]) + " " + juce::String(i / 8 + 1);
        e->runningIndex = i;
        e->favourite = i % 3 == 1;
    }
    pane.setSize(200, 520);
    pane.setSearchText("lead");
    if (pane.getCells().size() > 1)
        pane.setCellSelected(1, true);
}
} // namespace BrowserScenes
