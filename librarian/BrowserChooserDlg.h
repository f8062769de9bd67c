#pragma once

#include "ui/UnfinishedOverlay.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The folder-scan dialog of the file browser. Its scan comes with the
// librarian; here it is an overlay that opens and closes.
class BrowserChooserDlg : public UnfinishedOverlay
{
public:
    BrowserChooserDlg();
    ~BrowserChooserDlg() override;

    void show();
    // Hides the dialog and reports it closed (result 3).
    void close();

    void openOverlay(const OverlayOpening&) override { show(); }
    void closeOverlay() override { close(); }

    // 0 while none was reported; read under the dialog's lock.
    int32_t getResult() const;

    static constexpr int32_t resultClosed = 3;

private:
    void leave() override { close(); }
    mutable juce::CriticalSection resultLock;
    int32_t result = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowserChooserDlg)
};
