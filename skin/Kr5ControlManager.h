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

    JUCE_DECLARE_SINGLETON(Kr5ControlManager, true)

    void loadFromSkin(SkinManager* skinManager) override;

    const ToggleStyle& getToggleStyle() const { return toggleStyle; }
    const ToggleStyle& getRelayToggleStyle() const { return relayToggleStyle; }
    const ToggleStyle& getConfigToggleStyle() const { return configToggleStyle; }
    const ToggleStyle& getToggleSingleLineStyle() const { return toggleSingleLineStyle; }
    const SingleLineToggleStyle& getXyToggleStyle() const { return xyToggleStyle; }
    const VerticalDividerStyle& getVerticalDividerStyle() const { return verticalDividerStyle; }

private:
    ToggleStyle toggleStyle;
    ToggleStyle relayToggleStyle;
    ToggleStyle configToggleStyle;
    ToggleStyle toggleSingleLineStyle;
    SingleLineToggleStyle xyToggleStyle;
    VerticalDividerStyle verticalDividerStyle;

    JUCE_DECLARE_NON_COPYABLE(Kr5ControlManager)
};
