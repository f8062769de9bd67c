#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The folder-scan dialog of the file browser. Its scan comes with the
// librarian; here it is an overlay that opens and closes.
class BrowserChooserDlg : public juce::Component, public juce::ChangeBroadcaster
{
public:
    BrowserChooserDlg();
    ~BrowserChooserDlg() override;

    void show();
    void close();

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowserChooserDlg)
};
