#pragma once

#include "widgets/QVSDropDownEx.h"

class UiTextTable;

// The drop-down the factory builds: long lists open in the main window's
// large list instead of a popup menu.
class DropDownLargeList : public QVSDropDownEx, public juce::ChangeListener
{
public:
    explicit DropDownLargeList(UiTextTable* texts) : uiTexts(texts) {}

    void changeListenerCallback(juce::ChangeBroadcaster*) override {}

    UiTextTable* uiTexts = nullptr;
    bool largeListOpen = false;

    JUCE_DECLARE_NON_COPYABLE(DropDownLargeList)
};
