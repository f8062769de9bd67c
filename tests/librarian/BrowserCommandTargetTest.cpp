/*
 * Checks how the browser's commands reach the list pane of the manage view. The target answers two
 * questions for each command, whether it is enabled or ticked and what it does when performed, and
 * both depend on a view being set and visible. The tests ask through getCommandInfo, act through
 * perform, and then look at the pane itself.
 */
#include "TestSupport.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserCommandTarget.h"
#include "librarian/BrowserListComponent.h"
#include "ui/CommandIds.h"

#include <gtest/gtest.h>

namespace
{
bool active(BrowserCommandTarget& target, CommandId::Id id)
{
    // A fresh info carries no flags, so a command counts as active unless the target marks it
    // disabled.
    juce::ApplicationCommandInfo info(id);
    target.getCommandInfo(id, info);
    return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
}

bool ticked(BrowserCommandTarget& target, CommandId::Id id)
{
    juce::ApplicationCommandInfo info(id);
    target.getCommandInfo(id, info);
    return (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
}

// The target must report the command as handled even when there is nothing to do, as with a hidden
// view.
void perform(BrowserCommandTarget& target, CommandId::Id id)
{
    EXPECT_TRUE(target.perform(juce::ApplicationCommandTarget::InvocationInfo(id)));
}
} // namespace

TEST(BrowserCommandTarget, ListsEveryBrowserCommandAndIsDeadWithoutAView)
{
    BrowserCommandTarget target;
    EXPECT_EQ(target.getAreaName(), "browser");
    juce::Array<juce::CommandID> ids;
    target.getAllCommands(ids);
    for (const auto id : ids)
    {
        SCOPED_TRACE(id);
        EXPECT_GE(id, CommandId::toggleBrowser);
        EXPECT_LE(id, CommandId::browserSortByDate);
        EXPECT_FALSE(active(target, (CommandId::Id) id));
        EXPECT_TRUE(target.perform(juce::ApplicationCommandTarget::InvocationInfo(id)))
            << "no view: nothing to do, no crash";
    }
    // The commands lie between the two ids checked above, both included. Adding one means raising
    // this count.
    EXPECT_EQ(ids.size(), 19);
}

TEST(BrowserCommandTarget, ActsOnTheManageViewsPaneOnlyWhileTheViewShows)
{
    BankManagerListContent view;
    BrowserCommandTarget target;
    target.setManageView(&view);
    auto& list = view.getBrowserList();
    for (int i = 0; i < 3; ++i)
    {
        // The pane's array takes ownership of the entry, so the test does not delete it.
        auto* e = list.getPresetEntries().add(new BrowserEntry());
        e->name = "Entry " + juce::String(i);
        e->runningIndex = i;
    }
    list.sortEntries(BrowserListComponent::unsorted);

    view.setVisible(false);
    EXPECT_FALSE(active(target, CommandId::browserSelectAll));
    perform(target, CommandId::browserSelectAll);
    EXPECT_EQ(list.getNumSelectedCells(), 0) << "a hidden view's pane is left alone";

    view.setVisible(true);
    EXPECT_TRUE(active(target, CommandId::browserSelectAll));
    EXPECT_FALSE(active(target, CommandId::browserMarkFavorites)) << "nothing selected yet";
    EXPECT_FALSE(active(target, CommandId::browserShowInFolder));
    perform(target, CommandId::browserSelectAll);
    EXPECT_EQ(list.getNumSelectedCells(), 3);
    EXPECT_TRUE(active(target, CommandId::browserMarkFavorites));
    // This command is off with no row selected and off again with three.
    EXPECT_FALSE(active(target, CommandId::browserShowInFolder)) << "one folder at a time";

    perform(target, CommandId::browserMarkFavorites);
    // Marking entries as favourites does not switch on the filter that shows only favourites. That
    // is a command of its own.
    EXPECT_FALSE(ticked(target, CommandId::browserShowOnlyFavorites));
    perform(target, CommandId::browserShowOnlyFavorites);
    EXPECT_TRUE(list.isShowingOnlyFavorites());
    EXPECT_TRUE(ticked(target, CommandId::browserShowOnlyFavorites));

    perform(target, CommandId::browserAutoAudition);
    EXPECT_TRUE(list.isAutoAuditionOn());
    EXPECT_TRUE(view.getAutoAuditionToggle().getToggleState()) << "the view's toggle follows the command";

    // The filter is still on here, and clearing empties the entry list itself, not just the rows.
    perform(target, CommandId::browserClearAll);
    EXPECT_TRUE(list.getPresetEntries().isEmpty());
    EXPECT_FALSE(active(target, CommandId::browserSaveBank)) << "nothing to save";

    // With the view taken away the target is disabled again, as it was before one was set.
    target.setManageView(nullptr);
    EXPECT_FALSE(active(target, CommandId::browserSelectAll));
}
