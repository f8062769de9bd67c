#pragma once

// A menu-bar model deriving from this asks the look-and-feel for the Manage
// view's bar style (its own font and colours) instead of the main bar's.
class ManageMenuBarLook
{
public:
    virtual ~ManageMenuBarLook() = default;
};
