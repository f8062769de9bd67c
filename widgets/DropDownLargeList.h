#pragma once

#include "widgets/QVSDropDownEx.h"

class UiTextTable;
class Overlay;

// The drop-down the factory builds: from 40 entries, or with Shift held, the
// list opens in the main content's large list overlay instead of a menu.
class DropDownLargeList : public QVSDropDownEx
{
public:
    explicit DropDownLargeList(UiTextTable* texts) : uiTexts(texts) {}
    ~DropDownLargeList() override;

    static constexpr int largeListThreshold = 40;

    void showPopup() override;

    // The overlay host's preset list above this drop-down; looked up on
    // first use unless set.
    Overlay* findOverlay();
    // The list overlay (an Overlay); set by tests, or found.
    void setPresetList(juce::Component* overlay) { presetList = overlay; }

    bool isLargeListOpen() const { return largeListOpen; }
    void setLargeListOpen(bool open) { largeListOpen = open; }
    // Closes the large list if it is open, as when the preset is read again.
    void dismissLargeList();

private:
    juce::Component::SafePointer<juce::Component> presetList;
    UiTextTable* uiTexts = nullptr;
    bool largeListOpen = false;
    // Handed to the overlay as they are; nothing changes them.
    juce::String filterCaptions[4];
    juce::Array<uint16_t> bankSizes;
    int overlayArgument1 = 0, overlayArgument2 = 0;

    void closeOverlay();
    void listChosen(int index, bool staysOpen);
    void listClosed();

    JUCE_DECLARE_NON_COPYABLE(DropDownLargeList)
};
