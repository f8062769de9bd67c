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
}

void BrowserChooserDlg::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}
