#pragma once

#include "skin/ControlManager.h"

// The unit's own control styles beside the generic ones: its switches, the
// X/Y switch and the divider. The one style sheet every pane reads;
// widgets/ControlFactory makes the controls from it.
class Kr5ControlManager : public ControlManager
{
public:
    Kr5ControlManager() = default;
    ~Kr5ControlManager() override;

    void loadFromSkin(SkinManager* skinManager) override;

    ToggleStyle toggleStyle;
    ToggleStyle relayToggleStyle;
    ToggleStyle configToggleStyle;
    ToggleStyle toggleSingleLineStyle;
    SingleLineToggleStyle xyToggleStyle;
    VerticalDividerStyle verticalDividerStyle;

    JUCE_DECLARE_SINGLETON(Kr5ControlManager, true)
    JUCE_DECLARE_NON_COPYABLE(Kr5ControlManager)
};
