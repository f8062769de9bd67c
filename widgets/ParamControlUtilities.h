#pragma once

#include "ui/EditorServices.h"
#include "widgets/QVSEffectParam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class EditorControl;
class PageLayout;
class Kr5GlobalConfiguration;
class Kr5EffectManager;
class Kr5EffectLayoutManager;
class Kr5ControlManager;
class PresetManager;
class SkinManager;
struct ParameterDefinition;

// The widget factory of the effect pages and the overlays that build their
// controls from layout entries, and the value lists of enumerated parameters.
// A mix-in without data: the owners derive from it.
class ParamControlUtilities
{
public:
    // Control type ids of the layout file's "type" attribute.
    enum ControlType : int32_t
    {
        spacer = 1,
        knob = 2,
        toggle = 3,
        toggleSingleLine = 4,
        reverseToggle = 5,
        pushButton = 6,
        slider = 7,
        dropDown = 8,
        dropDownSmall = 9,
        dropDownLarge = 10,
        dropDownHuge = 11,
        meter = 12,
        labelReadOnly = 13,
        sequencerSlider = 14,
        sequencerReadout = 15,
        verticalDivider = 16,
        relaySwitch = 17,
        configSwitch = 18,
        configLabel = 19,
        fxLoopGraphic = 20,
        fxConfigGraphic = 21,
    };

    // Ranges come from the unit (or its cache) and every list entry is a real
    // component row: past this many entries a list is refused rather than
    // built, so a bogus 0..65535 range cannot freeze the window.
    static constexpr int maxValueListEntries = 1024;

    enum class ListResult
    {
        built,
        nothing,
        tooLong
    };

    virtual ~ParamControlUtilities() = default;

    // The bound widget of a layout entry placed on the page, or null for a
    // spacer, an unknown type, a style the skin lacks or a missing model. The
    // caller owns it; componentOf gives the component to add to the page.
    std::unique_ptr<QVSEffectParam> createControl(int16_t pageBlockId, const EditorControl* control,
                                                  const PageLayout* layout, bool inMixerArea);

    // Appends the entries of the parameter's drop-down; false when no list
    // could be built (the drop-down then stays empty). Owners may replace it.
    virtual bool fillValueList(int16_t blockId, int16_t parameterId, juce::StringArray& shortTexts,
                               juce::StringArray& texts, juce::Array<int16_t>& values, juce::Array<bool>& flags);

    // Whether fillValueList refused the parameter for its length, so the
    // factory builds a knob in place of the drop-down.
    virtual bool valueListTooLong(int16_t blockId, int16_t parameterId);

    static juce::Component* componentOf(QVSEffectParam* widget) { return dynamic_cast<juce::Component*>(widget); }

    // Block type by the block-id table's rule.
    static int32_t blockTypeOf(uint16_t blockId);

protected:
    // The models the factory reads (config, effects, layouts, controls,
    // presetManager), which its owner hands over; none by default.
    virtual EditorServices getServices() { return {}; }

    ListResult buildValueList(int16_t blockId, int16_t parameterId, juce::StringArray& shortTexts,
                              juce::StringArray& texts, juce::Array<int16_t>& values);

private:
    std::unique_ptr<QVSEffectParam> buildWidget(int32_t type, const EditorControl& control, const EditorServices& s,
                                                int16_t blockId, int16_t parameterId, bool modifierAssignable,
                                                int globalMixParam, juce::Point<int> at);
    std::unique_ptr<QVSEffectParam> buildKnob(const EditorControl& control, const EditorServices& s,
                                              bool modifierAssignable, int globalMixParam);
};
