#include "librarian/BrowserChooserDlg.h"

BrowserChooserDlg::BrowserChooserDlg() : UnfinishedOverlay("Scan Folder") {}

BrowserChooserDlg::~BrowserChooserDlg() = default;

void BrowserChooserDlg::show()
{
    setVisible(true);
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
}

void BrowserChooserDlg::close()
{
    setVisible(false);
    setWantsKeyboardFocus(false);
    {
        const juce::ScopedLock sl(resultLock);
        result = resultClosed;
    }
    reportClosed();
}

int32_t BrowserChooserDlg::getResult() const
{
    const juce::ScopedLock sl(resultLock);
    return result;
}
