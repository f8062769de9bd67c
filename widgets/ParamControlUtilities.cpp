/*
 * Turns one layout entry into a ready page widget in two stages. createControl resolves the block
 * and parameter, works out range, modifier and global mix data and the position, then hands over
 * to buildWidget, which picks class and style by control type and, except for the loop graphic,
 * places the result. Back in createControl the widget is bound to its parameter through the
 * QVSEffectParam interface and takes on modifier state, wheel mode and step mode. Nothing is kept
 * between calls: the services, the entry and the page layout supply everything. A null widget ends
 * the build.
 */
#include "widgets/ParamControlUtilities.h"

#include "midi/BlockTypeTable.h"
#include "model/EditorControl.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/PageLayout.h"
#include "requests/PresetManager.h"
#include "skin/Kr5ControlManager.h"
#include "skin/SkinManager.h"
#include "widgets/ControlFactory.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/FxConfigGraphic.h"
#include "widgets/FxLoopGraphic.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSBorderedImageComponent.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSMeterComponent.h"
#include "widgets/QVSRotaryKnob.h"
#include "widgets/QVSSliderComponent.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/SliderSwitchLabel.h"
#include "widgets/StyleParts.h"

#include <cmath>

namespace
{
// Block type -> its mix parameter: the knob that may carry "Global Mix".
const BlockParamRow FactoryMixParams[] = {
    {BLOCKTYPE_COMPRESSOR, 11},    {BLOCKTYPE_REVERB, 13},       {BLOCKTYPE_DELAY, 17},         {BLOCKTYPE_LOOPER, 0},
    {BLOCKTYPE_MULTI_DELAY, 28},   {BLOCKTYPE_CHORUS, 10},       {BLOCKTYPE_FLANGER, 11},       {BLOCKTYPE_FORMANT, 5},
    {BLOCKTYPE_GRAPHIC_EQ, 10},    {BLOCKTYPE_PHASER, 11},       {BLOCKTYPE_PITCH, 23},         {BLOCKTYPE_ROTARY, 5},
    {BLOCKTYPE_TREMOLO_PANNER, 6}, {BLOCKTYPE_WAH, 9},           {BLOCKTYPE_DRIVE, 4},          {BLOCKTYPE_SYNTH, 23},
    {BLOCKTYPE_MEGATAP_DELAY, 11}, {BLOCKTYPE_GATE_EXPANDER, 8}, {BLOCKTYPE_RING_MODULATOR, 4}, {-1, -1}};

constexpr int32_t layoutBlockType = BLOCKTYPE_LAYOUT;

// Moves ownership from the concrete widget type to the interface that createControl returns. Null
// passes through as null, so a failed creation needs no check before this call. Widget must
// convert to QVSEffectParam, and the object is later deleted through that base.
template <typename Widget> std::unique_ptr<QVSEffectParam> asParam(std::unique_ptr<Widget> widget)
{
    return std::unique_ptr<QVSEffectParam>(widget.release());
}

// Kinds whose steps are fine by default.
bool stepsFinely(int kind)
{
    // These are the kinds createControl reads from the definition's flags. A match gives step mode
    // 1; other kinds, and 0 for a parameter without a definition, give step mode 2.
    return kind == 1 || kind == 10 || kind == 11 || kind == 12;
}
} // namespace

// The binding calls need the finished widget, so they come after buildWidget. The layout may be
// null, and the grid then adds nothing to the position. The configuration is optional too; without
// it the wheel settings stay as the widget has them.
std::unique_ptr<QVSEffectParam> ParamControlUtilities::createControl(int16_t pageBlockId, const EditorControl* control,
                                                                     const PageLayout* layout, bool inMixerArea)
{
    const auto s = getServices();
    // buildWidget and buildKnob use the controls pointer without testing it, so this check has to
    // stay ahead of both.
    if (control == nullptr || s.effects == nullptr || s.layouts == nullptr || s.controls == nullptr)
        return nullptr;

    // An entry that names its own block wins over the page's, so one page can hold controls of
    // several blocks. Zero means not set: on a page for block 106, effectId 0 gives 106 and
    // effectId 140 gives 140.
    const auto blockId = (int16_t) (control->effectId != 0 ? control->effectId : (uint16_t) pageBlockId);
    const int32_t blockType = blockTypeOf((uint16_t) blockId);
    const int16_t parameterId = control->parameter.value;
    // The modifier slot search further down goes by this id, so an entry can show one parameter
    // while its modifier belongs to another.
    const int16_t alternateId = control->modifierParameter.set ? control->modifierParameter.value : parameterId;

    int kind = 0;
    float minimum = 0.0f, maximum = 0.0f;
    if (const auto* d = s.effects->getParameterDefinition(blockId, parameterId))
    {
        // Bits 4 to 7 of the flags hold the kind: flags 0x25 give 2. Kind 1 keeps its raw bounds;
        // the others are scaled, so 0 to 1 with a displayScale of 100 becomes 0 to 100. Without a
        // definition the kind and both bounds stay 0.
        kind = (d->flags >> 4) & 0xF;
        minimum = kind == 1 ? d->minimum : d->minimum * d->displayScale;
        maximum = kind == 1 ? d->maximum : d->maximum * d->displayScale;
    }

    // The table is matched by block type, not block id, so blocks of one type share the same
    // assignable parameters.
    bool modifierAssignable = false;
    for (const auto& m : s.layouts->modifierAssignable)
        if (m.blockType == blockType && m.parameterId == parameterId)
            modifierAssignable = true;

    int globalMixParam = -1;
    // The test against -1 below is needed because a parameter id of -1 would otherwise equal the
    // "no mix parameter" result and be taken for a match.
    const int32_t mixParam = blockId != 0 ? findParamOfType(FactoryMixParams, blockType) : -1;
    if (mixParam != -1 && mixParam == parameterId)
        globalMixParam = getGlobalMixParamId((uint16_t) blockId);

    juce::Point<int> at;
    // An exact position overrides the grid and ignores the entry's offsets. Otherwise the place is
    // column times spacing plus origin: column 2, spacing 80 and origin 10 give x 170, and an
    // offsetX of -5 moves it to 165.
    if (control->exactPosition.set)
        at = {control->exactPosition.x, control->exactPosition.y};
    else
    {
        if (layout != nullptr)
            at = inMixerArea ? juce::Point<int>(control->column * layout->mixerSpacingX + layout->mixerX,
                                                control->row * layout->mixerSpacingY + layout->mixerY)
                             : juce::Point<int>(control->column * layout->parametersSpacingX + layout->parametersX,
                                                control->row * layout->parametersSpacingY + layout->parametersY);
        if (control->offsetX.set)
            at.x += control->offsetX.value;
        if (control->offsetY.set)
            at.y += control->offsetY.value;
    }

    auto widget =
        buildWidget(control->controlType, *control, s, blockId, parameterId, modifierAssignable, globalMixParam, at);
    if (widget == nullptr)
        return nullptr;

    auto& w = *widget;
    w.setBlockId(blockId);
    w.setParameterId(parameterId);
    w.setValueKind(kind);
    w.setClampedToRange(false);
    // The hook runs only when the bounds differ from those the widget already has, and after
    // setRange so that it sees the new ones.
    if (w.getMinimum() != minimum || w.getMaximum() != maximum)
    {
        w.setRange(minimum, maximum);
        w.rangeChanged();
    }
    w.setAlternateParameterId(alternateId);
    if (control->looperControl.set)
        w.bindCc(control->looperControl.value);
    if (control->scene.set)
        w.setSceneNumber(control->scene.value);
    for (auto id : control->lockParameters)
        w.addLockedParameterId(id);

    if (blockId != 0)
    {
        // The bypass mode parameter is looked up in the modifier slots under 255 instead of its
        // own id.
        const int16_t slotParam = getBypassModeParamId((uint16_t) blockId, alternateId) ? (int16_t) 255 : alternateId;
        // The first slot that matches both block and parameter decides, and the search ends there.
        // A non-zero value in its first entry counts as an attached modifier. Without a matching
        // slot the widget keeps the state it was built with.
        for (auto* slot : s.effects->modifierSlots)
        {
            if (slot->blockId != blockId || slot->paramId != slotParam)
                continue;
            const bool attached = slot->entries[0].value != 0;
            if (attached != w.isModifierAttached())
            {
                w.setModifierAttached(attached);
                w.modifierAttachedChanged();
            }
            break;
        }
    }

    if (s.config != nullptr)
    {
        // The old state is kept so that wheelModeChanged runs at most once, and only on a real
        // change. Off leaves the direction alone, and the two direction cases set nothing but the
        // direction.
        const bool wasEnabled = w.isWheelEnabled(), wasReversed = w.isWheelReversed();
        switch (s.config->mouseScrolling)
        {
        case mouseWheelOff:
            w.setWheelEnabled(false);
            break;
        case mouseWheelReversed:
            w.setWheelReversed(true);
            break;
        case mouseWheelNormal:
            w.setWheelReversed(false);
            break;
        default:
            break;
        }
        if (wasEnabled != w.isWheelEnabled() || wasReversed != w.isWheelReversed())
            w.wheelModeChanged();
    }

    w.setStepMode(stepsFinely(kind) ? 1 : 2);
    // The cast gives null for a widget that is not a juce::Component, and the name is then
    // skipped.
    if (auto* component = componentOf(widget.get()))
        component->setName(control->name);
    return widget;
}

// Serves both the knob type and the drop-downs whose value list is too long to build. Gives null
// when the knob style is not valid or there is no skin. Block, parameter and range are not set
// here; createControl adds them afterwards.
std::unique_ptr<QVSEffectParam> ParamControlUtilities::buildKnob(const EditorControl& control, const EditorServices& s,
                                                                 bool modifierAssignable, int globalMixParam)
{
    auto* c = s.controls;
    if (! c->getKnobStyle().valid || c->getSkin() == nullptr)
        return nullptr;
    auto knob = std::make_unique<QVSRotaryKnob>(c->getKnobStyle(), c->getSkin());
    knob->setDisplayName(control.name);
    knob->refresh();
    // The hook follows the setter so that it sees the new state, and both are skipped when the
    // knob already has it.
    if (knob->isModifierAssignable() != (modifierAssignable ? 1 : 0))
    {
        knob->setModifierAssignable(modifierAssignable);
        knob->modifierAssignableChanged();
    }
    knob->setWantsKeyboardFocus(true);
    // A value other than -1 arrives only for the parameter that FactoryMixParams names for this
    // block type, so other knobs get no extra button.
    if (globalMixParam != -1)
        knob->addGlobalMixButton((int16_t) globalMixParam, c->getKnobStyle());
    if (s.config != nullptr)
        knob->applyTrackingSetting(s.config->knobTracking);
    return asParam(std::move(knob));
}

// Cases that find their style not valid break with the result still null, and null reaches the
// caller. No parameter is bound here: blockId and parameterId serve only to fetch the drop-down
// entries and to recognise two layout block parameters.
std::unique_ptr<QVSEffectParam> ParamControlUtilities::buildWidget(int32_t type, const EditorControl& control,
                                                                   const EditorServices& s, int16_t blockId,
                                                                   int16_t parameterId, bool modifierAssignable,
                                                                   int globalMixParam, juce::Point<int> at)
{
    auto* c = s.controls;
    const auto* skin = c->getSkin();
    std::unique_ptr<QVSEffectParam> result;

    switch (type)
    {
    case knob:
        result = buildKnob(control, s, modifierAssignable, globalMixParam);
        break;
    case toggle:
    case reverseToggle:
    case toggleSingleLine:
    case relaySwitch:
    case configSwitch:
    {
        // Five types share this path with four styles. reverseToggle uses the plain toggle style
        // and differs only by the inverted option set below. Relay and config switches are never
        // modifier assignable, whatever the table says.
        const auto& style = type == toggleSingleLine ? c->getToggleSingleLineStyle()
                            : type == relaySwitch    ? c->getRelayToggleStyle()
                            : type == configSwitch   ? c->getConfigToggleStyle()
                                                     : c->getToggleStyle();
        const bool assignable = modifierAssignable && type != relaySwitch && type != configSwitch;
        auto t = ControlFactory::createToggleButton(*c, assignable, control.name, style);
        if (t != nullptr && type == reverseToggle)
            t->options().inverted = true;
        result = asParam(std::move(t));
        break;
    }
    case pushButton:
    {
        const auto& p = c->getPushButtonStyle();
        if (! p.valid || skin == nullptr)
            break;
        auto b = std::make_unique<QVSToggleButton>(juce::Rectangle<int>(p.controlWidth, p.controlHeight),
                                                   p.positionBtnX, p.positionBtnY, p.imageOff, p.imageOn);
        const auto font = styleFont(skin, p.labelFont).withHeight(14.0f);
        b->setLabel(p.labelTextRect, p.labelTextJustify, &font, p.labelFontColor, control.name, p.labelFontSize);
        if (modifierAssignable)
        {
            // The modifier rectangle takes its size from the attached image and serves both
            // states. The look is filled in before the button is made assignable.
            b->look().modifierAttachedImage = p.imageModifierOn;
            b->look().modifierDetachedImage = p.imageModifierOff;
            b->look().modifierRect = {p.positionModX, p.positionModY, p.imageModifierOn.getWidth(),
                                      p.imageModifierOn.getHeight()};
            b->setModifierAssignable(true);
        }
        b->useStyledKeys();
        result = asParam(std::move(b));
        break;
    }
    case slider:
    case sequencerSlider:
    {
        const bool sequencer = type == sequencerSlider;
        if ((sequencer ? ! c->getSequencerSliderStyle().valid : ! c->getSliderStyle().valid) || skin == nullptr)
            break;
        auto sl = sequencer ? QVSSliderComponent::fromStyle(c->getSequencerSliderStyle(), skin)
                            : QVSSliderComponent::fromStyle(c->getSliderStyle(), skin);
        if (sl == nullptr)
            break;
        sl->setDisplayName(control.name);
        // A sequencer slider is never modifier assignable, even when the table lists its
        // parameter.
        sl->setModifierAssignable(sequencer ? 0 : (modifierAssignable ? 1 : 0));
        sl->modifierAssignableChanged();
        result = asParam(std::move(sl));
        break;
    }
    case sequencerReadout:
    {
        // A stage's value under its slider: text only, no caption.
        const auto& r = c->getSequencerReadoutStyle();
        if (! r.valid || skin == nullptr)
            break;
        const auto font = styleFont(skin, r.fieldFont);
        // With a width and height of 0 the readout takes the background image's size; the
        // placement at the end of the function then moves it to its spot.
        result = asParam(std::make_unique<MorvikFxReadout>(0, 0, 0, 0, control.name, r.fieldFontSize, &r.background,
                                                           &font, juce::Colour(r.fieldFontColor), r.fieldTextJustify,
                                                           r.fieldTextRect));
        break;
    }
    case dropDown:
    case dropDownSmall:
    case dropDownLarge:
    case dropDownHuge:
    {
        juce::StringArray shortTexts, texts;
        juce::Array<int16_t> values;
        juce::Array<bool> flags;
        // False covers both "no list" and "past the cap", so valueListTooLong is asked afterwards
        // to tell them apart. Too long gives a knob, while no list gives a drop-down without
        // entries.
        const bool filled = fillValueList(blockId, parameterId, shortTexts, texts, values, flags);
        // A list too long to build still leaves the parameter editable.
        if (! filled && valueListTooLong(blockId, parameterId))
        {
            result = buildKnob(control, s, modifierAssignable, globalMixParam);
            break;
        }
        const int size = type == dropDown ? 1 : type == dropDownSmall ? 0 : type == dropDownLarge ? 2 : 3;
        auto d = ControlFactory::createParamDropDown(*c, size, modifierAssignable ? 1 : 0, control.labelStyle,
                                                     control.name, s.texts);
        if (d == nullptr)
            break;
        if (d->getLook().labelWidth != (uint16_t) control.labelWidth)
        {
            d->look().labelWidth = (uint16_t) control.labelWidth;
            d->updateLayout();
        }
        if (filled)
        {
            // The lists carry values as signed 16-bit numbers. This cast restores the upper half
            // of the range, for example -25536 to 40000.
            juce::Array<std::uint16_t> unsignedValues;
            for (auto v : values)
                unsignedValues.add((std::uint16_t) v);
            d->setItems(shortTexts, texts, unsignedValues, flags, 0);
        }
        // These two layout block parameters get a two-line label. updateLayout comes after both
        // fields are set so that it works with the new values.
        if (blockTypeOf((uint16_t) blockId) == layoutBlockType && (parameterId == 0 || parameterId == 13))
        {
            d->look().labelLines = 2;
            d->look().labelBelowShift = true;
            d->updateLayout();
        }
        result = asParam(std::move(d));
        break;
    }
    case meter:
    {
        const auto& m = c->getMeterStyle();
        if (! m.valid || skin == nullptr)
            break;
        auto meterWidget = std::make_unique<QVSMeterComponent>();
        meterWidget->setSize(m.controlBounds.getWidth(), m.controlBounds.getHeight());
        meterWidget->look().backgroundImage = m.imageOff;
        meterWidget->look().fillImage = m.imageOn;
        meterWidget->look().imageX = m.imagePositionX;
        meterWidget->look().imageY = m.imagePositionY;
        // Applies to a meter without a caption. A named meter replaces it below with the style's
        // direction, where anything outside 1 to 3 becomes 0, so the vertical flag no longer
        // counts.
        meterWidget->setFillDirection(m.vertical ? 3 : 0);
        if (control.name.isNotEmpty())
        {
            meterWidget->look().showCaption = true;
            meterWidget->look().captionText = control.name;
            // The limits keep the height positive: a style with a font size of 0 asks for 0.1.
            meterWidget->look().captionFont =
                styleFont(skin, m.labelFont).withHeight(juce::jlimit(0.1f, 10000.0f, m.labelFontSize));
            meterWidget->look().captionColour = m.labelFontColor;
            meterWidget->look().captionJustification = m.labelTextJustify;
            if (! m.labelTextRect.isEmpty())
                meterWidget->look().captionRect = m.labelTextRect;
            meterWidget->setFillDirection(m.direction >= 1 && m.direction <= 3 ? m.direction : 0);
        }
        result = asParam(std::move(meterWidget));
        break;
    }
    case labelReadOnly:
    {
        const auto& l = c->getLabelStyle();
        if (! l.valid || skin == nullptr)
            break;
        auto label = QVSLabelComponent::create(l);
        if (label == nullptr)
            break;
        label->setName(control.name);
        label->setText(control.name, juce::dontSendNotification);
        const auto font = label->getFont();
        // The style's size wins, then the background image's, then the text's own with 4 pixels to
        // spare. A text 37.2 wide is rounded up to 38 and gives 42, so its end is not cut off. The
        // height rounds to the nearest pixel: 14.4 gives 18.
        const int width = l.width != 0                  ? l.width
                          : l.backgroundImage.isValid() ? l.backgroundImage.getWidth()
                                                        : (int) std::ceil(font.getStringWidthFloat(control.name)) + 4;
        const int height = l.height != 0                 ? l.height
                           : l.backgroundImage.isValid() ? l.backgroundImage.getHeight()
                                                         : juce::roundToInt(font.getHeight()) + 4;
        label->setSize(width, height);
        label->setEditable(false);
        label->setWantsKeyboardFocus(false);
        result = asParam(std::move(label));
        break;
    }
    case verticalDivider:
    {
        const auto& v = c->getVerticalDividerStyle();
        if (! v.valid)
            break;
        auto divider = std::make_unique<QVSBorderedImageComponent>();
        divider->setImage(v.image);
        // The divider is exactly as large as its image; the border width is not added.
        divider->setSize(v.image.getWidth(), v.image.getHeight());
        divider->look().borderWidth = v.borderWidth;
        divider->look().borderColour = v.borderColour;
        result = asParam(std::move(divider));
        break;
    }
    case configLabel:
        result = asParam(SliderSwitchLabel::create(skin, at.x, at.y));
        break;
    // Returns at once to skip the placement below, so the position worked out by createControl is
    // not applied to this graphic.
    case fxLoopGraphic:
        // The page builder places it.
        return asParam(FxLoopGraphic::create(skin));
    case fxConfigGraphic:
        result = asParam(ControlFactory::createFxConfigGraphic(skin, at.x, at.y, s.effects));
        break;
    default:
        // Spacers, the sequencer readout (a plain readout without a binding)
        // and unknown types make nothing.
        break;
    }

    // A null result stays null through the cast, so nothing is placed and the caller sees the
    // failure.
    if (auto* component = componentOf(result.get()))
        component->setTopLeftPosition(at);
    return result;
}
