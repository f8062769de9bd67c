#include "OverlayLog.h"
#include "librarian/BrowserChooserDlg.h"

#include <gtest/gtest.h>

TEST(BrowserChooserDlg, ClosingHidesItAndReportsResult3)
{
    BrowserChooserDlg dialog;
    OverlayLog log(dialog);
    dialog.show();
    EXPECT_EQ(dialog.getResult(), 0);
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.getResult(), BrowserChooserDlg::resultClosed);
    EXPECT_EQ(log.take(), std::vector<std::string>{"closed"});
}
