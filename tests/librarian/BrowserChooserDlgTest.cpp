#include "librarian/BrowserChooserDlg.h"

#include <gtest/gtest.h>

TEST(BrowserChooserDlg, ClosingHidesItAndReportsResult3)
{
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++messages; }
        int messages = 0;
    } listener;
    BrowserChooserDlg dialog;
    dialog.addChangeListener(&listener);
    dialog.show();
    EXPECT_EQ(dialog.getResult(), 0);
    dialog.close();
    dialog.dispatchPendingMessages();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.getResult(), BrowserChooserDlg::resultClosed);
    EXPECT_EQ(listener.messages, 1);
    dialog.removeChangeListener(&listener);
}
