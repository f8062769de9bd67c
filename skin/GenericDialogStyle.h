#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the program's own message box, read once from the skin and
// copied whole by every box. Images and fonts are shared references, so a
// copy costs no pixels.
struct GenericDialogStyle
{
    bool loaded = false;
    juce::Image imageLogo;
    juce::Rectangle<int> logoBounds;
    juce::Image iconQuestion;
    juce::Image iconQuestionSmall;
    juce::Image iconWarning;
    juce::Image iconWarningSmall;
    juce::Image iconStop;
    juce::Image iconStopSmall;
    juce::Font textFont;
    float textFontSize = 0.0f;
    juce::Colour textFontColor{0x00000000};
    juce::Colour backgroundColor{0x00000000};
    int yOffsetImage = 0;
    juce::Image okImageUp;
    juce::Image okImageDown;
    juce::Rectangle<int> okButtonBounds;
    juce::Font labelFont;
    float labelFontSize = 0.0f;
    juce::Rectangle<int> labelTextRect;
    int labelTextJustify = 0;
    juce::Colour labelFontColor{0x00000000};
    juce::Colour labelFontColorOver{0x00000000};
    juce::Colour labelFontColorDown{0x00000000};
    juce::Colour labelFontColorActive{0x00000000};
};
