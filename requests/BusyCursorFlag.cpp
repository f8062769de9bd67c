/*
 * Cross-casts JUCE's current default look-and-feel at each call, caching nothing.
 */
#include "requests/BusyCursorFlag.h"

#include <juce_gui_basics/juce_gui_basics.h>

BusyCursorFlag* findBusyCursorFlag()
{
    return dynamic_cast<BusyCursorFlag*>(&juce::LookAndFeel::getDefaultLookAndFeel());
}
