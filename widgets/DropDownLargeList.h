#pragma once

#include "widgets/QVSDropDownEx.h"

class UiTextTable;
class PresetListContent;

// The drop-down the factory builds: from 40 entries, or with Shift held, the
// list opens in the main window's large list overlay instead of a menu.
class DropDownLargeList : public QVSDropDownEx, public juce::ChangeListener
{
public:
    explicit DropDownLargeList(UiTextTable* texts) : uiTexts(texts) {}
    ~DropDownLargeList() override;

    static constexpr int largeListThreshold = 40;

    void showPopup() override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

    // The main window's overlay; looked up on first use unless set.
    PresetListContent* findOverlay();

    juce::Component::SafePointer<PresetListContent> presetList;
    UiTextTable* uiTexts = nullptr;
    bool largeListOpen = false;
    // Handed to the overlay as they are; nothing changes them.
    juce::String filterCaptions[4];
    juce::Array<uint16_t> bankSizes;
    int overlayArgument1 = 0, overlayArgument2 = 0;

private:
    void closeOverlay();

    JUCE_DECLARE_NON_COPYABLE(DropDownLargeList)
};
