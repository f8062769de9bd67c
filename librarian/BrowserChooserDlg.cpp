#include "librarian/BrowserChooserDlg.h"

BrowserChooserDlg::BrowserChooserDlg() = default;

BrowserChooserDlg::~BrowserChooserDlg() = default;

void BrowserChooserDlg::show()
{
    setVisible(true);
    setWantsKeyboardFocus(true);
}

void BrowserChooserDlg::close()
{
    setVisible(false);
    setWantsKeyboardFocus(false);
    {
        const juce::ScopedLock sl(resultLock);
        result = resultClosed;
    }
    sendChangeMessage();
}

int32_t BrowserChooserDlg::getResult() const
{
    const juce::ScopedLock sl(resultLock);
    return result;
}

void BrowserChooserDlg::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}
