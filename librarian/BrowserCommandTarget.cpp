/*
 * Turns the browser's commands into a table of rows, each joining a command id to an action and,
 * for most, a condition that enables it, with a tick for those that are switches. The rows hold
 * the target's address and look up the view when they are run, so the view may be set, changed or
 * missing at any time after construction. Actions go through onBrowser, which drops them when
 * there is no view, and the conditions test for the view before they read anything from it.
 */
#include "librarian/BrowserCommandTarget.h"

#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserListComponent.h"

#include <limits>

BrowserCommandTarget::BrowserCommandTarget() : TableCommandTarget("browser", makeRows(*this)) {}

bool BrowserCommandTarget::isViewShown() const
{
    // Every condition in the table asks this first and stops on false, which is what lets it use
    // manageView afterwards without a null check of its own.
    return manageView != nullptr && manageView->isVisible();
}

bool BrowserCommandTarget::hasSelection(int minimum, int maximum) const
{
    if (manageView == nullptr)
        return false;
    // Both ends are included: 1 and 1 asks for exactly one selected cell, 1 and the largest int
    // for at least one.
    const int selected = manageView->getBrowserList().getNumSelectedCells();
    return selected >= minimum && selected <= maximum;
}

void BrowserCommandTarget::onBrowser(const std::function<void(BrowserListComponent&, bool visible)>& action)
{
    if (manageView == nullptr)
        return;
    // Visibility is handed over and not acted on, so each action decides for itself whether a
    // hidden view matters. The action is finished when this returns.
    action(manageView->getBrowserList(), manageView->isVisible());
}

void BrowserCommandTarget::toggleBrowserPane()
{
    // Expects a view to be present; the toggle row calls this from inside onBrowser, which has
    // made sure of it.
    auto& splitter = manageView->getBrowserSplitter();
    // A width of zero is what counts as closed; no separate flag is kept.
    if (manageView->getBrowserList().getWidth() != 0)
    {
        // The proportion must be read before the splitter moves, or 0.0 would be remembered and
        // the pane would lose its old size.
        manageView->rememberSplitterProportion(manageView->getBrowserSplitterProportion());
        splitter.setPosition(true, 0.0);
        return;
    }
    // Tries the remembered proportion, then the splitter's default, then a third. With 0.4
    // remembered the pane opens at 0.4; with 0 for both it opens at 1/3.
    double proportion = manageView->getRememberedSplitterProportion();
    if (proportion <= 0.0)
        proportion = splitter.getDefaultPosition();
    if (proportion <= 0.0)
        proportion = 1.0 / 3.0;
    splitter.setPosition(true, proportion);
}

// Built while the base is made: the rows reach the target only when asked.
std::vector<CommandRow> BrowserCommandTarget::makeRows(BrowserCommandTarget& self)
{
    // Each lambda copies this pointer, so the target must stay at its address for as long as its
    // rows are in use. Outside the lambdas nothing here may read its members, which are not
    // constructed yet.
    auto* t = &self;
    const auto* browser = BrowserMenuTable;
    const auto shown = [t] { return t->isViewShown(); };
    const auto selection = [t] { return t->isViewShown() && t->hasSelection(1, std::numeric_limits<int>::max()); };
    // Most browser commands act only while the view shows.
    const auto whenShown = [t](std::function<void(BrowserListComponent&)> action)
    {
        // The action is copied into the row because the parameter is gone when the command runs.
        // The inner lambda may refer to that copy, since onBrowser calls it before returning.
        return [t, action](juce::CommandID)
        {
            t->onBrowser(
                [&action](BrowserListComponent& list, bool visible)
                {
                    if (visible)
                        action(list);
                });
        };
    };
    // Runs the action for a hidden view too, provided there is one; a row's condition is then the
    // only thing that ties it to the view being shown.
    const auto always = [t](std::function<void(BrowserListComponent&)> action)
    {
        return [t, action](juce::CommandID)
        { t->onBrowser([&action](BrowserListComponent& list, bool) { action(list); }); };
    };

    // Two calls take plain numbers. For the selected cells' favourites the rows pass 1 to mark, 0
    // to unmark and 2 to toggle; for selecting cells they pass 1 for all, 0 for none and -1 to
    // invert.
    return {
        CommandRow::fromMenu(CommandId::toggleBrowser, browser)
            .when(shown)
            .does(
                [t](auto)
                {
                    t->onBrowser(
                        [t](BrowserListComponent&, bool visible)
                        {
                            // Tested again when the command runs: in a hidden view the pane's
                            // width says nothing useful about whether the user has it open.
                            if (visible)
                                t->toggleBrowserPane();
                        });
                }),
        CommandRow::fromMenu(CommandId::browserOpenDirectory, browser)
            .when(shown)
            .does(always([](BrowserListComponent& list) { list.openDirectory(); })),
        CommandRow::fromMenu(CommandId::browserOpenBank, browser)
            .when(shown)
            .does(always([](BrowserListComponent& list) { list.openBankFile(); })),
        CommandRow::fromMenu(CommandId::browserSaveBank, browser)
            .when(
                [t]
                {
                    // Leaves before manageView is touched, as it may be null. Saving then needs a
                    // current list with at least one entry in it.
                    if (! t->isViewShown())
                        return false;
                    auto* list = t->manageView->getBrowserList().getCurrentList();
                    return list != nullptr && ! list->isEmpty();
                })
            .does(always([](BrowserListComponent& list) { list.saveAsBank(); })),
        CommandRow::fromMenu(CommandId::browserShowInFolder, browser)
            .when([t] { return t->isViewShown() && t->hasSelection(1, 1); })
            .does(always([](BrowserListComponent& list) { list.revealSelectedEntries(); })),
        CommandRow::fromMenu(CommandId::browserShowOnlyFavorites, browser)
            .when(shown)
            .tickedWhen([t] { return t->isViewShown() && t->manageView->getBrowserList().isShowingOnlyFavorites(); })
            .does(whenShown(
                [](BrowserListComponent& list)
                {
                    // The filter is switched before the sort call, so that call already works with
                    // the new setting.
                    list.setShowOnlyFavorites(! list.isShowingOnlyFavorites());
                    list.sortEntries(BrowserListComponent::unsorted);
                })),
        CommandRow::fromMenu(CommandId::browserMarkFavorites, browser)
            .when(selection)
            .does(whenShown([](BrowserListComponent& list) { list.setFavoriteOfSelected(1); })),
        CommandRow::fromMenu(CommandId::browserUnmarkFavorites, browser)
            .when(selection)
            .does(whenShown([](BrowserListComponent& list) { list.setFavoriteOfSelected(0); })),
        CommandRow::fromMenu(CommandId::browserToggleFavorites, browser)
            .when(selection)
            .does(whenShown([](BrowserListComponent& list) { list.setFavoriteOfSelected(2); })),
        CommandRow::fromMenu(CommandId::browserClearFavorites, browser)
            .when(shown)
            .does(whenShown([](BrowserListComponent& list) { list.clearFavorites(); })),
        CommandRow::fromMenu(CommandId::browserSelectAll, browser)
            .when(shown)
            .does(whenShown([](BrowserListComponent& list) { list.selectCells(1); })),
        CommandRow::fromMenu(CommandId::browserSelectNone, browser)
            .when(shown)
            .does(whenShown([](BrowserListComponent& list) { list.selectCells(0); })),
        CommandRow::fromMenu(CommandId::browserSelectInverse, browser)
            .when(shown)
            .does(whenShown([](BrowserListComponent& list) { list.selectCells(-1); })),
        CommandRow::fromMenu(CommandId::browserClearAll, browser)
            .when(shown)
            .does(whenShown(
                [](BrowserListComponent& list)
                {
                    // Emptied first, so the sort call that follows works on the cleared list.
                    list.clearEntries();
                    list.sortEntries(BrowserListComponent::unsorted);
                })),
        CommandRow::fromMenu(CommandId::browserClearSelected, browser)
            .when(selection)
            .does(whenShown([](BrowserListComponent& list) { list.removeSelectedEntries(); })),
        CommandRow::fromMenu(CommandId::browserSortByName, browser)
            .when(shown)
            .does(always([](BrowserListComponent& list) { list.sortEntries(BrowserListComponent::byName); })),
        CommandRow::fromMenu(CommandId::browserSortByOrderAdded, browser)
            .when(shown)
            .does(always([](BrowserListComponent& list) { list.sortEntries(BrowserListComponent::orderAdded); })),
        CommandRow::fromMenu(CommandId::browserSortByDate, browser)
            .when(shown)
            .does(always([](BrowserListComponent& list) { list.sortEntries(BrowserListComponent::byDate); })),
        CommandRow::fromMenu(CommandId::browserAutoAudition, browser)
            .when(shown)
            .tickedWhen([t] { return t->isViewShown() && t->manageView->getBrowserList().isAutoAuditionOn(); })
            .does(whenShown(
                [t](BrowserListComponent& list)
                {
                    // The list holds the setting and the view's toggle only mirrors it, so the
                    // list changes first and the toggle is then compared with what the list
                    // reports.
                    list.setAutoAudition(! list.isAutoAuditionOn());
                    auto& toggle = t->manageView->getAutoAuditionToggle();
                    if (toggle.getToggleState() != list.isAutoAuditionOn())
                    {
                        // Sent without notification, so listeners on the toggle do not take this
                        // for a click and switch the setting again.
                        toggle.setToggleState(list.isAutoAuditionOn(), juce::dontSendNotification);
                        toggle.repaint();
                    }
                })),
        // No menu lists it; it is carried out when asked for by id.
        CommandRow::named(CommandId::browserAuditionHelp, "")
            .unlisted()
            .does([t](auto) { t->onBrowser([t](BrowserListComponent&, bool) { t->manageView->showAuditionHelp(); }); }),
    };
}
