#include "dialogs/BlockLibNameDialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct StateLog : juce::ChangeListener
{
    explicit StateLog(BlockLibNameDialog& d) : dialog(d) { dialog.addChangeListener(this); }
    ~StateLog() override { dialog.removeChangeListener(this); }
    void changeListenerCallback(juce::ChangeBroadcaster*) override { states.push_back(dialog.getState()); }
    std::vector<int> take()
    {
        dialog.dispatchPendingMessages();
        return std::exchange(states, {});
    }
    BlockLibNameDialog& dialog;
    std::vector<int> states;
};
} // namespace

TEST(BlockLibNameDialog, ShowSelectsTheNameAndOkReportsTheModesConfirmation)
{
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case
    {
        int mode;
        int confirmed;
    };
    for (const auto& c :
         {Case{BlockLibNameDialog::save, 2}, Case{BlockLibNameDialog::saveAs, 3}, Case{BlockLibNameDialog::rename, 4}})
    {
        BlockLibNameDialog dialog;
        StateLog log(dialog);
        dialog.show(c.mode, key, "Lead Tone");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.textBox.getText(), "Lead Tone");
        EXPECT_EQ(dialog.textBox.getHighlightedRegion().getLength(), 9) << "the name is selected";
        EXPECT_EQ(dialog.entryKey[15], 16);
        EXPECT_EQ(dialog.library, nullptr);
        dialog.confirm();
        EXPECT_FALSE(dialog.isVisible());
        // Both changes reach the owner as one message: the last state counts.
        EXPECT_EQ(log.take(), std::vector<int>{c.confirmed});
    }
    BlockLibNameDialog dialog;
    StateLog log(dialog);
    dialog.show(BlockLibNameDialog::save, key, "x");
    log.take();
    dialog.cancel();
    EXPECT_EQ(log.take(), std::vector<int>{BlockLibNameDialog::cancelled});
    dialog.mode = 9;
    dialog.confirm();
    EXPECT_TRUE(log.take().empty()) << "no confirmation of an unknown mode";
}
