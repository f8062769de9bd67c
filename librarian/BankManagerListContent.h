#pragma once

#include "librarian/MMMenuBarModel.h"
#include "ui/PresetListEntry.h"
#include "librarian/BrowserListComponent.h"
#include "ui/UnfinishedOverlay.h"
#include "widgets/QVSWindowSplitter.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class BrowserChooserDlg;
class UiTextTable;

// The "Manage" view: the unit's preset locations beside the file browser.
// Its editing and device traffic come with the librarian; here it opens,
// closes, follows the link and answers the unit's changes. It reports shown
// when it opens and the value viewCloseAndReload when a resync closes it.
class BankManagerListContent : public UnfinishedOverlay, private juce::ComponentListener
{
public:
    enum ViewState
    {
        viewNeverOpened = 0,
        viewOpen = 1,
        viewCloseAndReload = 2
    };

    BankManagerListContent();
    ~BankManagerListContent() override;

    // mode: 0 presets, 1 user cabs (every caller opens with 0).
    void open(int mode, const juce::Array<const PresetListEntry*>& locations, int selectIndex, bool recallCurrent);
    void close();

    // opening: mode, entries as the locations, currentIndex, recallCurrent.
    void openOverlay(const OverlayOpening& opening) override;
    void closeOverlay() override { close(); }
    // A lost link closes a visible view.
    void setConnected(bool connected);
    // The unit changed preset (20) or resynced (33): while the view is open
    // and not busy with its own traffic, asks whether to reload.
    void handleDeviceResync(int32_t sysexFunction);
    void showAuditionHelp();

    int32_t getViewState() const;
    int32_t getMode() const { return mode; }
    bool isAsking() const { return asking; }
    const juce::StringArray& getNamesAtOpen() const { return namesAtOpen; }

    BrowserListComponent& getBrowserList() { return browserList; }
    // The view's own menu bar ("Browser"); the view places it.
    MMMenuBarModel& getMenuModel() { return menuModel; }
    juce::MenuBarComponent& getMenuBar() { return menuBar; }
    juce::ToggleButton& getAutoAuditionToggle() { return autoAuditionToggle; }
    // The divider right of the browser list, which fills the splitter's
    // window up to it: at proportion 0 the list is collapsed.
    QVSWindowSplitter& getBrowserSplitter() { return browserSplitter; }
    // The splitter's place as a proportion of its travel (0 at its left end).
    double getBrowserSplitterProportion() const;

    bool keyPressed(const juce::KeyPress& key) override;

    BrowserChooserDlg* scanDialog = nullptr;
    UiTextTable* texts = nullptr;
    // Proportion of the browser splitter; -1 until first remembered.
    double splitterProportion = -1.0;
    // Millisecond clock time of the view's own last operation on the unit,
    // whose echo from the unit is not news.
    uint32_t lastDeviceOperationMs = 0;
    bool namesChanged = false;
    bool reloadAtClose = false;

private:
    void leave() override { close(); }
    void setViewState(int32_t state);
    void componentMovedOrResized(juce::Component& moved, bool wasMoved, bool wasResized) override;
    juce::String getText(int32_t id) const;

    mutable juce::CriticalSection viewLock;
    int32_t viewState = viewNeverOpened;
    int32_t mode = 0;
    MMMenuBarModel menuModel;
    juce::MenuBarComponent menuBar{&menuModel};
    bool asking = false;
    juce::StringArray namesAtOpen;
    BrowserListComponent browserList;
    juce::ToggleButton autoAuditionToggle;
    QVSWindowSplitter browserSplitter;

    JUCE_DECLARE_WEAK_REFERENCEABLE(BankManagerListContent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BankManagerListContent)
};
