#pragma once

// The wait cursor while a request talks to the unit. The application's
// look-and-feel implements it; the request engine finds it by checking the
// framework's default look-and-feel for this interface, and does nothing when
// the default look-and-feel has none.
class BusyCursorFlag
{
public:
    virtual ~BusyCursorFlag() = default;

    virtual void setBusy(bool shouldShowWaitCursor) = 0;
    virtual bool isBusy() const = 0;
};

// The default look-and-feel's flag, or null.
BusyCursorFlag* findBusyCursorFlag();
