/*
 * Moves parameter values between the page's widgets and the device model. Outgoing,
 * sendParameterChange picks a route by widget and block: a control change, a layout command, or a
 * parameter set that is parked when it cannot start. Incoming, refreshPageValues reads stored
 * replies from the mirror, passes them through setWidgetValue, then redraws the graph and the
 * scene and layout markings. updateModifierStates and openModifierEditor deal with modifiers on
 * the same widgets. The block on view decides most choices, and the managers and the mirror are
 * pointers that may be null.
 */
#include "editor/EffectEditorContent.h"

#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "midi/BlockTypeTable.h"
#include "midi/MidiProcessing.h"
#include "midi/SysExTransaction.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/LayoutPage.h"
#include "requests/PresetManager.h"
#include "skin/Kr5ControlManager.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSDropDownEx.h"
#include "widgets/QVSGraphComponent.h"
#include "widgets/QVSRotaryKnob.h"
#include "widgets/QVSToggleButton.h"

#include <cmath>

namespace
{
// As a signed id this is -4096, below the ids compared elsewhere here; setWidgetValue casts it
// back to unsigned when it stores a reply.
constexpr int16_t pitchTonicParam = (int16_t) 0xF000;

// The first unit named anywhere in a display text; the order settles texts
// that name two.
int unitIdOfText(const juce::String& text)
{
    // The unit id is the position plus one, so reordering this list renumbers the units. Matching
    // is by substring: "2 kHz" gives 2 through "Hz", and "5 msec" gives 3 because "sec" is tried
    // before "ms".
    static const char* const units[] = {"dB", "Hz", "sec", "ms", "%", "deg", "ct", "pF"};
    for (int i = 0; i < (int) std::size(units); ++i)
        if (text.contains(units[i]))
            return i + 1;
    return 0;
}

// A Synth shift is set in whole steps of its range: the value is cut down to
// the step below, never rounded up. A range without width leaves it alone.
uint16_t wholeSteps(uint16_t value, float minimum, float maximum)
{
    // Keeps the division below from meeting a zero width; written as a negation, it also catches
    // limits that are not numbers.
    if (! (maximum > minimum))
        return value;
    // With a range 24 wide a step is about 2730.58, so 30000 lies 10.98 steps up, is cut to 10 and
    // comes back as 27305.
    const float step = 65534.0f / (maximum - minimum);
    return (uint16_t) std::trunc(std::trunc((float) value / step) * step);
}

// These ids count as shifts only within a Synth block, so the caller tests the block type first.
bool isSynthShift(int16_t parameterId)
{
    return parameterId == 3 || parameterId == 14 || parameterId == 32;
}
} // namespace

// A false result means the change was not started, and sendParameterChange then parks it.
bool EffectEditorContent::startSetParam(uint16_t blockId, int16_t parameterId, uint16_t value, int mode)
{
    return traffic.startSetParam(presetManager, blockId, parameterId, value, mode);
}

void EffectEditorContent::sendParameterChange(QVSEffectParam* widget)
{
    if (widget == nullptr)
        return;
    const auto currentBlockId = view.getBlockId();
    // A widget with block id 0 names no block of its own and takes the one on view.
    auto block = widget->getBlockId() != 0 ? (uint16_t) widget->getBlockId() : currentBlockId;
    const int16_t parameter = widget->getParameterId();
    auto value = widget->getValue();
    const int32_t type = ParamControlUtilities::blockTypeOf(block);

    // A bound widget sends only on or off: 0 stays 0 and every other value becomes 127. This comes
    // before the null test below, so the binding is handled even without a preset manager.
    if (widget->isCcBound())
    {
        traffic.sendControlChange(presetManager, widget->getCcNumber(), value != 0 ? 127 : 0);
        return;
    }
    if (presetManager == nullptr)
        return;
    // Layout changes go out as their own command and are never parked. A scene of -1 stands for a
    // widget that names none.
    if (block == layoutBlockId)
    {
        presetManager->start(
            SetLayoutArgs{widget->hasSceneNumber() ? widget->getSceneNumber() : -1, parameter, (int16_t) value});
        // Parameters 1 to 8 stand for grid cells 0 to 7, so parameter 3 marks cell 2.
        if (currentBlockId == layoutBlockId && parameter >= 1 && parameter <= 8)
            markGridCellStale(parameter - 1);
        return;
    }
    // The type comes from the widget's block, but the stepped value is addressed to the block on
    // view.
    if (type == BLOCKTYPE_SYNTH && isSynthShift(parameter))
    {
        value = wholeSteps(value, widget->getMinimum(), widget->getMaximum());
        block = currentBlockId;
    }
    // Block 0 is never started; the test stops there and the change is parked, as it is when the
    // start is refused.
    if (block == 0 || ! startSetParam(block, parameter, value, 1))
        traffic.park(block, parameter, value);
}

// Uses presetManager without a test, so callers must have ruled out null first, as
// sendParameterChange does.
void EffectEditorContent::markGridCellStale(int cell)
{
    auto* content = findParentComponentOfClass<Kr5ContentComponent>();
    auto* grid = content != nullptr ? content->getGridUnit() : nullptr;
    auto* effects = presetManager->getEffectModel();
    if (grid == nullptr || effects == nullptr)
        return;
    // Both value sets are marked, whichever is in use; a cell whose block has no store is skipped.
    if (auto* store = effects->findValueStore(grid->getCellBlockId(cell)))
        store->staleSets[0] = store->staleSets[1] = 1;
}

// Adapts one stored record to its widget: the unit is read from the display text, and some Multi
// Delay and Pitch parameters are recalculated before the single setValue call at the end.
void EffectEditorContent::setWidgetValue(QVSEffectParam* widget, const ParameterValue& record)
{
    if (widget == nullptr)
        return;
    const auto block = (uint16_t) record.blockId;
    const int32_t type = ParamControlUtilities::blockTypeOf(block);
    widget->setUnitId(unitIdOfText(record.text));

    auto value = record.value;
    unsigned position = record.position;
    // For these ids the record's own position is replaced by the value scaled from 0..65534 to
    // 0..127 and cut down: 32767 gives 63.
    if (type == BLOCKTYPE_MULTI_DELAY && record.paramId >= 94 && record.paramId <= 113)
        position = (unsigned) std::trunc(value / 65534.0 * 127.0);

    // These values are held relative to a tonic stored in the model under pitchTonicParam, so the
    // tonic has to be found before the note can be shown.
    if (type == BLOCKTYPE_PITCH && record.paramId >= 46 && record.paramId <= 52)
    {
        int tonic = 0;
        if (auto* effects = presetManager != nullptr ? presetManager->getEffectModel() : nullptr)
        {
            const int set = mirror->getValueSetOf(block);
            ParamReply stored;
            if (effects->getParameterValue(block, pitchTonicParam, set, stored))
                tonic = stored.value;
            else
            {
                // With no tonic stored, 0 is used for this pass and an entry carrying just the
                // block and parameter ids is put into the set.
                ParamReply none;
                none.blockId = block;
                none.paramId = (uint16_t) pitchTonicParam;
                effects->setParameterValue(set, none);
            }
        }
        // A display text that is empty or only white space disables the control.
        if (auto* component = componentOf(widget))
            component->setEnabled(record.text.trim().isNotEmpty());
        // Wraps within twelve semitones: value 9 with tonic 7 makes 16 and shows as 4.
        value = (uint16_t) ((value + tonic) % 12);
        if (auto* dropDown = dynamic_cast<QVSDropDownEx*>(widget))
        {
            juce::StringArray shortTexts, texts;
            juce::Array<int16_t> values;
            juce::Array<bool> flags;
            // The list is rebuilt before setValue so that the new value meets the new items; if no
            // list can be made, the old items stay.
            if (fillValueList((int16_t) block, record.paramId, shortTexts, texts, values, flags))
            {
                juce::Array<uint16_t> unsignedValues;
                for (auto v : values)
                    unsignedValues.add((uint16_t) v);
                dropDown->setItems(shortTexts, texts, unsignedValues, flags, 0);
            }
        }
    }
    widget->setValue(value, position, record.text);
}

// Works from replies already stored and requests nothing itself.
void EffectEditorContent::refreshPageValues()
{
    const auto currentBlockId = view.getBlockId();
    const auto* effects = mirror != nullptr ? mirror->getEffects() : nullptr;
    if (isBlockIdValid(currentBlockId) && effects != nullptr)
    {
        const int32_t globalMix = getGlobalMixParamId(currentBlockId);
        // A global mix id of -1 switches the mix handling off. Otherwise a negative mix id is
        // raised to 0, so the widget of parameter 0 carries the state.
        const int32_t mix = globalMix != -1 ? juce::jmax(0, (int) getMixParamId(currentBlockId)) : -1;
        const int set = mirror->getValueSetOf(currentBlockId);
        if (auto* store = effects->findValueStore(currentBlockId))
        {
            juce::Array<QVSEffectParam*> widgets;
            auto* content = findParentComponentOfClass<Kr5ContentComponent>();
            // The sequencer's controls live outside the page's widget list, so they are gathered
            // separately, and only those that name the block on view.
            if (content != nullptr && content->getOverlays().isShowing(OverlayId::sequencer))
                for (auto* c : content->getOverlays().controlsOf(OverlayId::sequencer))
                    if (auto* p = dynamic_cast<QVSEffectParam*>(c);
                        p != nullptr && p->getBlockId() == (int16_t) currentBlockId)
                        widgets.add(p);
            for (auto* w : view.getWidgets())
                if (auto* p = dynamic_cast<QVSEffectParam*>(w))
                    widgets.add(p);

            for (auto* w : widgets)
            {
                ParamReply reply;
                // A parameter with no stored value in this set leaves its widget showing what it
                // had.
                if (! store->getValue(w->getParameterId(), set, reply))
                    continue;
                setWidgetValue(w, ParameterValue::fromReply(reply));
                ParamReply mixState;
                // The global mix has its value shown on the mix widget's secondary button, lit
                // when it is not 0.
                if (globalMix != -1 && w->getParameterId() == mix && store->getValue(globalMix, set, mixState))
                    w->setSecondaryButtonState(mixState.value != 0);
            }
        }
    }

    // These steps run even when the block is invalid or has no store.
    showGraph();

    markSceneControls();
    if (currentBlockId == layoutBlockId)
        markLayoutSwitches();
}

void EffectEditorContent::showGraph()
{
    if (auto* graph = view.getGraph(); graph != nullptr && mirror != nullptr)
        graph->getDisplay().setCurveData(live.decodeGraph(mirror->getGraph()));
}

// Highlights the controls of the current scene, by parameter id on the mixer and controller pages
// and by the widget's scene number on the layout page.
void EffectEditorContent::markSceneControls()
{
    const auto currentBlockId = view.getBlockId();
    if (presetManager == nullptr || controlManager == nullptr)
        return;
    int16_t number = 0, scene = 0;
    // If the preset number is not known, the first scene is taken as current.
    if (! presetManager->getPresetNumber(number, scene))
        scene = 0;
    const auto* page = getCurrentPage();
    const auto pageName = page != nullptr ? page->name : juce::String();
    const auto sceneHighlightColour = view.getSceneHighlightColour();
    const auto highlight = juce::Colour(sceneHighlightColour);
    const auto dropDownColour = controlManager->getDropDownStyle().labelFontColor;

    // Compares first, so that refreshes which change nothing do not set the colour again.
    const auto colourDropDown = [](QVSDropDownEx& d, juce::uint32 colour)
    {
        if (d.getItemColour() != colour)
            d.setItemColour(colour);
    };

    juce::Array<int16_t> marked;
    // Scenes run from 0 to 7, and outside that range nothing is recoloured on these pages. Scene 2
    // marks parameter 2 on the mixer, 76 and 84 on "Scene", and 94 and 102 on "Ctrl Switch".
    bool marking = scene >= 0 && scene <= 7;
    const int32_t type = ParamControlUtilities::blockTypeOf(currentBlockId);
    if (type == BLOCKTYPE_OUTPUT_MIXER && (pageName == "Out [Pre]" || pageName == "Out [Post]"))
        marked.add(scene);
    else if (currentBlockId == controllersBlockId && pageName == "Scene")
        marked.addArray({(int16_t) (74 + scene), (int16_t) (82 + scene)});
    else if (currentBlockId == controllersBlockId && pageName == "Ctrl Switch")
        marked.addArray({(int16_t) (92 + scene), (int16_t) (100 + scene)});
    else
        marking = false;

    for (auto* w : view.getWidgets())
    {
        auto* p = dynamic_cast<QVSEffectParam*>(w);
        if (p == nullptr)
            continue;
        // Controls of other scenes get their normal colour back here, or the previous scene would
        // stay highlighted.
        if (marking)
        {
            const bool on = marked.contains(p->getParameterId());
            if (auto* knob = dynamic_cast<QVSRotaryKnob*>(w))
            {
                if (knob->getReadout() != nullptr)
                {
                    knob->getReadout()->look().textColour =
                        on ? highlight : juce::Colour(controlManager->getKnobStyle().fieldFontColor);
                    knob->getReadout()->repaint();
                }
            }
            else if (auto* dropDown = dynamic_cast<QVSDropDownEx*>(w))
                colourDropDown(*dropDown, on ? sceneHighlightColour : dropDownColour);
        }
        else if (currentBlockId == layoutBlockId && p->hasSceneNumber())
            if (auto* dropDown = dynamic_cast<QVSDropDownEx*>(w))
                colourDropDown(*dropDown, p->getSceneNumber() == scene ? sceneHighlightColour : dropDownColour);
    }
}

void EffectEditorContent::markLayoutSwitches()
{
    auto* effects = presetManager != nullptr ? presetManager->getEffectModel() : nullptr;
    if (effects == nullptr)
        return;
    const auto* count = effects->findLayoutValue(0, 0);
    const int v = count != nullptr ? count->value : 0;
    // Values 1 to 7 block the switch one above them, so 3 blocks parameter 4. Other values fall
    // back to 1, which is blocked in any case.
    const int unavailable = v >= 1 && v <= 7 ? v + 1 : 1;
    for (auto* w : view.getWidgets())
    {
        auto* toggle = dynamic_cast<QVSToggleButton*>(w);
        if (toggle == nullptr)
            continue;
        const bool na = toggle->getParameterId() == 1 || toggle->getParameterId() == unavailable;
        const juce::String caption = na ? "NA" : "";
        // Has to be worked out before the caption and clickable state are overwritten, since it
        // compares them with the new ones.
        const bool changed = toggle->getLook().labels[0].text != caption || toggle->isClickable() == na;
        toggle->look().labels[0].text = caption;
        toggle->setClickable(! na);
        if (na)
            effects->setLayoutValue({1, 0, (uint16_t) unavailable, 0});
        if (changed)
            toggle->repaint();
    }
}

void EffectEditorContent::updateModifierStates()
{
    const auto currentBlockId = view.getBlockId();
    auto* content = findParentComponentOfClass<Kr5ContentComponent>();
    const bool editorHidden = content == nullptr || ! content->getOverlays().isShowing(OverlayId::modifierEditor);
    const auto* effects = mirror != nullptr ? mirror->getEffects() : nullptr;

    for (auto* w : view.getWidgets())
    {
        auto* p = dynamic_cast<QVSEffectParam*>(w);
        if (p == nullptr)
            continue;
        // Bypass mode is looked up among the modifier slots under the fixed key 255 instead of the
        // widget's own id.
        const int16_t key = getBypassModeParamId(currentBlockId, p->getAlternateParameterId())
                                ? (int16_t) 255
                                : p->getAlternateParameterId();
        // A slot counts only if its block and parameter match and its first entry is not 0.
        // Without a model the widgets end up unattached.
        bool attached = false;
        if (effects != nullptr)
            for (auto* slot : effects->modifierSlots)
                if (slot->blockId == (int16_t) currentBlockId && slot->paramId == key && slot->entries[0].value != 0)
                    attached = true;
        // The flag is set before the widget is notified, and only a real change notifies it.
        if (p->isModifierAttached() != attached)
        {
            p->setModifierAttached(attached);
            p->modifierAttachedChanged();
        }
    }
    // The broadcast list is left alone while the modifier editor is showing.
    if (editorHidden)
        updateBroadcastList(false);
    if (pendingBypassToggle)
    {
        // Cleared before the call, so that a toggle leading back here does not run a second time.
        pendingBypassToggle = false;
        performBypassToggle();
    }
}

// parameterId serves only to find the name for the title; the overlay itself is opened on
// alternateParameterId.
void EffectEditorContent::openModifierEditor(uint16_t blockId, int16_t parameterId, int16_t alternateParameterId)
{
    if (blockId == 0)
        return;
    juce::String title = "Edit Modifier";
    const juce::String effect = lookupCodeText(BlockNames, blockId);
    juce::String name;
    if (const auto* effects = mirror != nullptr ? mirror->getEffects() : nullptr)
        effects->getParameterName(blockId, parameterId, layoutManager, name);
    if (effect.isNotEmpty())
        title += ": " + effect;
    if (name.isNotEmpty())
        title += " - " + name;

    // Replaces the broadcast parameters with a default set, even if no content component is found
    // below.
    const KnobBroadcast none;
    setBroadcastParameters(&none);
    auto* content = findParentComponentOfClass<Kr5ContentComponent>();
    if (content == nullptr)
        return;
    // Must be asked before closeAllOverlays, after which the sequencer would no longer be showing.
    if (content->getOverlays().isShowing(OverlayId::sequencer))
        returnToSequencerPage = true;
    content->closeAllOverlays();
    // The overlay shows the parameter whose modifier it edits.
    ParameterOpening opening;
    opening.title = title;
    opening.blockId = (int16_t) blockId;
    opening.parameterId = alternateParameterId;
    content->getOverlays().show(OverlayId::modifierEditor, opening);
}
