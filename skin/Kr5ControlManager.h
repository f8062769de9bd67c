#pragma once

#include "skin/ControlManager.h"

class DropDownLargeList;
class FxConfigGraphic;
class Kr5EffectManager;
class UiTextTable;

// The unit's own control styles beside the generic ones: its switches, the
// X/Y switch and the divider, and the factories of the routing graphic and of
// parameter drop-downs. The one style sheet every pane reads.
class Kr5ControlManager : public ControlManager
{
public:
    Kr5ControlManager() = default;
    ~Kr5ControlManager() override;

    void loadFromSkin(SkinManager* skinManager) override;

    // Geometry and colours from the skin's "Kr5ConfigurationImage" element;
    // the caller owns the graphic, which draws the layout of effects.
    static std::unique_ptr<FxConfigGraphic> createFxConfigGraphic(const SkinManager* skinManager, int x, int y,
                                                                  Kr5EffectManager* effects = nullptr);
    // fieldSize 0 small .. 3 huge; buttonMode 1 modifier button, 2 plus
    // button; labelPosition 0 none, 1 above, 2 below at the style's offsets,
    // 3 below, 4 left. Null before a skin is loaded.
    std::unique_ptr<DropDownLargeList> createParamDropDown(int fieldSize, int buttonMode, int labelPosition,
                                                           const juce::String& labelText,
                                                           UiTextTable* texts = nullptr) const;

    ToggleStyle toggleStyle;
    ToggleStyle relayToggleStyle;
    ToggleStyle configToggleStyle;
    ToggleStyle toggleSingleLineStyle;
    SingleLineToggleStyle xyToggleStyle;
    VerticalDividerStyle verticalDividerStyle;

    JUCE_DECLARE_SINGLETON(Kr5ControlManager, true)
    JUCE_DECLARE_NON_COPYABLE(Kr5ControlManager)
};
