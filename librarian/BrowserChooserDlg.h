#pragma once

#include "dialogs/UnfinishedOverlay.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The folder-scan dialog of the file browser. Its scan comes with the
// librarian; here it is an overlay that opens and closes.
class BrowserChooserDlg : public UnfinishedOverlay, public juce::ChangeBroadcaster
{
public:
    BrowserChooserDlg();
    ~BrowserChooserDlg() override;

    void show();
    // Hides the dialog and reports result 3 to the listeners.
    void close();

    // 0 while none was reported; read under the dialog's lock.
    int32_t getResult() const;

    static constexpr int32_t resultClosed = 3;

private:
    void leave() override { close(); }
    mutable juce::CriticalSection resultLock;
    int32_t result = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowserChooserDlg)
};
