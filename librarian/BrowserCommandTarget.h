#pragma once

#include "ui/CommandTable.h"

#include <functional>

class BankManagerListContent;
class BrowserListComponent;

// The file browser's commands: the browser menu and the pane's pop-up menu.
// They act on the Manage view's browser pane, and most of them only while the
// view shows; the chain's root links this target in behind its own areas.
class BrowserCommandTarget : public TableCommandTarget
{
public:
    BrowserCommandTarget();

    // The Manage view whose pane the commands act on; null detaches.
    void setManageView(BankManagerListContent* view) { manageView = view; }
    BankManagerListContent* getManageView() const { return manageView; }
    bool isViewShown() const;

private:
    static std::vector<CommandRow> makeRows(BrowserCommandTarget& self);
    bool hasSelection(int minimum, int maximum) const;
    // The pane of the view, when the view is there.
    void onBrowser(const std::function<void(BrowserListComponent&, bool visible)>& action);
    void toggleBrowserPane();

    BankManagerListContent* manageView = nullptr;

    JUCE_DECLARE_NON_COPYABLE(BrowserCommandTarget)
};
