#pragma once

#include <juce_core/juce_core.h>

// Carries out every menu item, key press and command button. The commands
// arrive with the command table; for now it is the singleton the application
// creates and deletes in its place.
class Kr5CommandTarget
{
public:
    Kr5CommandTarget();
    ~Kr5CommandTarget();

    JUCE_DECLARE_SINGLETON(Kr5CommandTarget, true)
    JUCE_DECLARE_NON_COPYABLE(Kr5CommandTarget)
};
