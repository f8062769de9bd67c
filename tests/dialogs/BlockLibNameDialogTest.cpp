#include "OverlayLog.h"
#include "dialogs/BlockLibNameDialog.h"

#include <gtest/gtest.h>

#include <vector>

TEST(BlockLibNameDialog, ShowSelectsTheNameAndOkReportsTheTextTyped)
{
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (const int mode : {BlockLibNameDialog::save, BlockLibNameDialog::saveAs, BlockLibNameDialog::rename})
    {
        BlockLibNameDialog dialog;
        OverlayLog log(dialog);
        dialog.show(mode, key, "Lead Tone");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.textBox.getText(), "Lead Tone");
        EXPECT_EQ(dialog.textBox.getHighlightedRegion().getLength(), 9) << "the name is selected";
        EXPECT_EQ(dialog.entryKey[15], 16);
        EXPECT_EQ(dialog.library, nullptr);
        dialog.textBox.setText("Lead Tone 2", false);
        dialog.confirm();
        EXPECT_FALSE(dialog.isVisible());
        // Both reports reach the owner as one: the last counts.
        EXPECT_EQ(log.take(), std::vector<std::string>{"text Lead Tone 2"});
    }
    BlockLibNameDialog dialog;
    OverlayLog log(dialog);
    dialog.show(BlockLibNameDialog::save, key, "x");
    log.take();
    dialog.cancel();
    EXPECT_EQ(log.take(), std::vector<std::string>{"closed"});
    dialog.mode = 9;
    dialog.confirm();
    EXPECT_TRUE(log.take().empty()) << "no confirmation of an unknown mode";
}
