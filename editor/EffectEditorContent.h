#pragma once

#include "editor/PaneTransactionQueue.h"
#include "midi/SysExCodecs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class PresetManager;
class QVSDropDownEx;

// The effect page: the selected block's parameters on tabbed pages. Its
// widgets and page building come with their own issue; here: the page tabs,
// the unit's live reports and the operations the shell calls.
class EffectEditorContent : public juce::Component
{
public:
    enum LibrarySave
    {
        noLibrarySave = 0,
        librarySave = 1,
        librarySaveAs = 2
    };

    EffectEditorContent();
    ~EffectEditorContent() override;

    void setControlsEnabled(bool enabled);
    // The oldest of the page's own transactions, once settled.
    void processPendingRequests();
    void applyBroadcastValues(const KnobBroadcast& record);
    // Tells the unit which knobs to report; null does nothing, an empty list
    // stops the reports.
    void setBroadcastParameters(const KnobBroadcast* list);
    void updateLooperState(const LooperState& state);
    // Removes and deletes the page's widgets.
    void clearControls();

    // The next or previous visible page tab, wrapping round; nothing while an
    // overlay shows.
    void selectPageRelative(bool next);
    void selectPage(juce::Button* tab);

    void renameBlockLibraryEntry();
    void deleteBlockLibraryEntry();
    void showBlockLibraryFolder();

    size_t getPendingCount() const { return pendingTransactions.size(); }

    void paint(juce::Graphics& g) override;

    PresetManager* presetManager = nullptr;

    uint16_t currentBlockId = 0;
    int32_t currentPageIndex = 0;
    int32_t previousPageIndex = 0;
    bool looperReporting = false;
    bool broadcastOn = false;
    int32_t pendingLibrarySave = noLibrarySave;
    bool controlsEnabled = true;
    bool presetListToggleOn = false;
    juce::Component* presetListOverlay = nullptr;
    // Built from the skin; null until then.
    QVSDropDownEx* libraryDropDown = nullptr;

    // The page tabs, in page order; a hidden tab's page is not offered.
    juce::OwnedArray<juce::Button> pageTabs;
    // The widgets of the page shown.
    juce::OwnedArray<juce::Component> pageWidgets;

private:
    void submit(const juce::MidiMessage& message);

    PaneTransactionQueue pendingTransactions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectEditorContent)
};
