#pragma once

#include "skin/ControlManager.h"

#include <memory>

class DropDownLargeList;
class FxConfigGraphic;
class Kr5EffectManager;
class QVSToggleButton;
class SkinManager;
class UiTextTable;

// Makes the styled controls from the records of the control style sheets;
// the caller owns what is made.
struct ControlFactory
{
    // A switch styled by the record; null when the record was never read or
    // no skin is loaded.
    static std::unique_ptr<QVSToggleButton> createToggleButton(const ControlManager& styles, bool withModifier,
                                                               const juce::String& caption, const ToggleStyle& style);
    static std::unique_ptr<QVSToggleButton> createSingleLineToggle(const ControlManager& styles,
                                                                   const SingleLineToggleStyle& style);

    // Geometry and colours from the skin's "Kr5ConfigurationImage" element;
    // the graphic draws the layout of effects.
    static std::unique_ptr<FxConfigGraphic> createFxConfigGraphic(const SkinManager* skinManager, int x, int y,
                                                                  Kr5EffectManager* effects = nullptr);
    // fieldSize 0 small .. 3 huge; buttonMode 1 modifier button, 2 plus
    // button; labelPosition 0 none, 1 above, 2 below at the style's offsets,
    // 3 below, 4 left. Null before a skin is loaded.
    static std::unique_ptr<DropDownLargeList> createParamDropDown(const ControlManager& styles, int fieldSize,
                                                                  int buttonMode, int labelPosition,
                                                                  const juce::String& labelText,
                                                                  UiTextTable* texts = nullptr);
};
