/*
 * Lets the user edit one modifier slot: it builds controls from the page layout, shows the slot's
 * values in them and turns each control event into a request to the preset manager. Edits are not
 * written to the slot here; the answer returns through requestEvent, which puts the reported value
 * into its control and redraws the curve. The slot is looked up again by block and parameter
 * whenever it is needed, so no pointer to it is kept between calls. sourceValue and lastSet carry
 * state from one request to the next, and show must set the ids before any lookup.
 */
#include "dialogs/ModifierDlgContent.h"

#include "midi/BlockTypeTable.h"
#include "midi/MidiProcessing.h"
#include "midi/TextUtils.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/Kr5EffectManager.h"
#include "model/PageLayout.h"
#include "requests/PresetManager.h"
#include "widgets/QVSGraphComponent.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSRotaryKnob.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int32_t modifierBlockType = 0xFFFF;
constexpr int16_t bypassModeSlotParam = 255;
constexpr int firstModifierId = 100;
// Middle of the 0 to 127 knob travel, where controls rest while no source is chosen.
constexpr unsigned neutralPosition = 64;

const CodeTextRow autoEngageRows[] = {{0, "Off"},           {1, "Slow Speed"},    {2, "Medium Speed"},
                                      {3, "Fast Speed"},    {4, "Slow Position"}, {5, "Medium Position"},
                                      {6, "Fast Position"}, {-1, nullptr}};
const CodeTextRow pcResetRows[] = {{0, "Off"}, {1, "On"}, {-1, nullptr}};

// Scales a raw value to a 0 to 127 position, dropping the fraction: 32767 gives 63.5 and so 63.
// The largest raw value, 65535, comes to just over 127 and still ends as 127.
unsigned positionOf(uint16_t raw)
{
    return (unsigned) (uint8_t) (int) ((float) raw / 65534.0f * 127.0f);
}

// The number typed into a control's readout, the unit it shows allowed after
// it; NaN when the text is no number, so the unit is never sent a 0 for it.
float typedNumberOf(QVSEffectParam& control)
{
    const MorvikFxReadout* readout = nullptr;
    if (auto* knob = dynamic_cast<QVSRotaryKnob*>(&control))
        readout = knob->getReadout();
    if (readout == nullptr)
        return control.getNumericValue();
    return (float) parseDecimal(readout->getCommittedText().trim(), std::numeric_limits<double>::quiet_NaN());
}

// Reads the number from the entry's display text, not its raw value, so percentages arrive as 0 to
// 100 figures. Text that is no number counts as 0.
float numberOf(const ModifierSlot& slot, int attribute)
{
    return (float) parseDecimal(slot.entries[attribute].text, 0.0);
}

// The parabola through (-1, a), (0, m), (1, b).
struct Parabola
{
    Parabola(float a, float m, float b)
    {
        // k2 is the bend, (a + b) / 2 - m; k1 then reduces to (b - a) / 2 and k0 to m. For a = -1,
        // m = 0, b = 1 this gives 0, 1 and 0, a straight line.
        k2 = (a - m) / 2.0f + (b - m) / 2.0f;
        k1 = k2 - a + m;
        k0 = a - k2 + k1;
    }
    float at(float u) const { return (k2 * u) * u + (k1 * u + k0); }
    float k2, k1, k0;
};
} // namespace

ModifierDlgContent::ModifierDlgContent(const SkinManager* skinManager, const EditorServices& given)
    : SkinnedOverlay(skinManager), services(given)
{
    setSize(600, 300);
    readFrame("ModifierDialogSkin", {"titleBarFont", "fontSize", "fontColor"});
    if (services.presetManager != nullptr)
        services.presetManager->addRequestEventListener(this);
}

ModifierDlgContent::~ModifierDlgContent()
{
    // Unregisters before the controls go, so no request event can reach a half-destroyed dialog.
    if (services.presetManager != nullptr)
        services.presetManager->removeRequestEventListener(this);
    deleteControls();
}

void ModifierDlgContent::show(const juce::String& title, int16_t block, int16_t widgetParam, int16_t param)
{
    titleString = title;
    setName(title);
    blockId = block;
    widgetParamId = widgetParam;
    paramId = param;
    sourceValue = 0;
    // Cleared before the old controls are deleted, since it may point at one of them.
    focused = nullptr;
    deleteControls();
    buildControls();
    // Needs both the ids set above and the new controls, which it fills from the slot.
    reloadValues();

    setVisible(true);
    setWantsKeyboardFocus(true);
    setFocusContainerType(FocusContainerType::focusContainer);
    juce::Component* first = controls.empty() ? nullptr : componentOf(controls.front().get());
    focused = first;
    auto* target = first != nullptr ? first : this;
    // JUCE expects a component to be on screen when it grabs the focus, hence the check, and hence
    // setVisible earlier. Without controls the dialog itself takes the keyboard.
    if (target->isShowing())
        target->grabKeyboardFocus();
    repaint();
    reportShown();
}

void ModifierDlgContent::close()
{
    // The unit is told to stop broadcasting before the graph that shows the marker is deleted.
    broadcastOn = false;
    if (services.presetManager != nullptr)
        services.presetManager->sendBroadcastModifier(0, 0);
    // Forgets a pending value, so a late answer cannot cause it to be sent again after the dialog
    // has closed.
    lastSet.blockId = 0;
    deleteControls();
    repaint();
    setWantsKeyboardFocus(false);
    setFocusContainerType(FocusContainerType::none);
    setVisible(false);
    reportParameterClosed(blockId, paramId);
}

// Creates the controls and the graph from the first page of the layout's first variant. If a link
// in that chain is null it returns early, leaving no controls and no graph; the other methods cope
// with both.
void ModifierDlgContent::buildControls()
{
    auto* layouts = services.layouts;
    auto* layout = layouts != nullptr ? layouts->findLayout(modifierBlockType) : nullptr;
    auto* variant = layout != nullptr ? layout->variants[0] : nullptr;
    auto* page = variant != nullptr ? variant->pages[0] : nullptr;
    auto* pageLayout = page != nullptr ? layouts->findPageLayout(page->layoutId) : nullptr;
    if (pageLayout == nullptr)
        return;

    // Runs on across both lists, so tabbing goes through the page controls first. It is raised
    // before use because JUCE takes 0 to mean no explicit order.
    int order = 0;
    for (auto* list : {&page->pageControls, &page->parameterControls})
        for (auto* entry : *list)
        {
            auto control = createControl(0, entry, pageLayout, false);
            if (control == nullptr)
                continue;
            auto* c = componentOf(control.get());
            // The raw pointer stays valid when the unique_ptr is moved into controls below, as the
            // object itself does not move. deleteControls clears the callback before the control
            // dies.
            control->setEventCallback([this, raw = control.get()](QVSEffectParam::Event event)
                                      { controlEvent(*raw, event); });
            if (auto* resizable = dynamic_cast<QVSResizableComponent*>(control.get()))
            {
                resizable->setScaleFactor(scaleFactor);
                resizable->applyScale(false);
            }
            if (c != nullptr)
            {
                c->setExplicitFocusOrder(++order);
                addAndMakeVisible(*c);
            }
            if (auto* knob = dynamic_cast<QVSRotaryKnob*>(control.get()))
            {
                // These two take their range from the parameter being modified, so typing is
                // turned off: the readout is faded and its tooltip points to the knob instead.
                if (knob->getParameterId() == minimum || knob->getParameterId() == maximum)
                {
                    knob->setReadoutInteractive(false);
                    if (knob->getReadout() != nullptr)
                    {
                        knob->getReadout()->setAlpha(0.6f);
                        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*>(knob->getReadout()))
                            tip->setTooltip(directEntryTooltip);
                    }
                    // Called by hand because JUCE calls it only when the enabled state changes,
                    // which has not happened here.
                    knob->enablementChanged();
                }
                knob->setDisabledByPrefix(false);
            }
            controls.push_back(std::move(control));
        }

    if (pageLayout->hasMonitor)
    {
        graph = std::make_unique<QVSGraphComponent>(pageLayout->monitor, pageLayout->graphGridRect,
                                                    pageLayout->graphLineColour.getARGB(), pageLayout->graphCenterYZero,
                                                    pageLayout->graphLineThickness);
        graph->setTopLeftPosition(pageLayout->monitorX, pageLayout->monitorY);
        graph->setScaleFactor(scaleFactor);
        graph->applyScale(false);
        graph->setWantsKeyboardFocus(false);
        graph->getDisplay().setMarkerColour(pageLayout->graphLineColour.getARGB());
        addAndMakeVisible(*graph);
    }
}

void ModifierDlgContent::deleteControls()
{
    for (auto& control : controls)
    {
        // Cut off first, so that nothing set off by removing the child, such as a focus change,
        // can call controlEvent during the teardown.
        control->setEventCallback(nullptr);
        if (auto* c = componentOf(control.get()))
        {
            if (c == focused)
                focused = nullptr;
            removeChildComponent(c);
        }
    }
    controls.clear();
    if (graph != nullptr)
        removeChildComponent(graph.get());
    graph.reset();
}

// Finds the slot by a linear search and returns null when there is none. The slot belongs to the
// effect manager, so callers use the pointer at once and do not store it.
const ModifierSlot* ModifierDlgContent::findSlot() const
{
    auto* effects = services.effects;
    if (effects == nullptr)
        return nullptr;
    const int16_t key = getBypassModeParamId((uint16_t) blockId, paramId) ? bypassModeSlotParam : paramId;
    for (auto* slot : effects->modifierSlots)
        if (slot->blockId == blockId && slot->paramId == key)
            return slot;
    return nullptr;
}

QVSEffectParam* ModifierDlgContent::controlFor(int16_t attribute) const
{
    for (auto& c : controls)
        if (c->getParameterId() == attribute)
            return c.get();
    return nullptr;
}

void ModifierDlgContent::showSlotValue(QVSEffectParam& control)
{
    const int p = control.getParameterId();
    const auto* slot = findSlot();
    // A parameter id outside 0 to 14 has no entry; the test keeps such ids, -1 among them, from
    // indexing beyond the array.
    if (slot == nullptr || p < 0 || p >= attributeCount)
        return;
    const auto& entry = slot->entries[p];
    control.setValue(entry.value, positionOf(entry.value), entry.text);
}

void ModifierDlgContent::reloadValues()
{
    if (const auto* slot = findSlot())
    {
        for (auto& c : controls)
            showSlotValue(*c);
        // Remembers the source as last read, so that modifierSetEnded can tell when it changes
        // between none and some.
        sourceValue = slot->entries[source].value;
    }
    // Has to follow the filling above: without a source it blanks the controls again.
    updateFromSlot();
}

void ModifierDlgContent::updateFromSlot()
{
    const auto* slot = findSlot();
    updateEnablement(slot);
    if (graph != nullptr)
    {
        computeCurve(slot, curve);
        graph->getDisplay().setCurveData(curve);
        graph->repaint();
    }
    // Comes after the curve is set, because the marker is switched only when the display holds a
    // curve.
    updateBroadcast(slot);
}

// Without a source the other controls have no effect, so they are disabled. The source control is
// never touched here; whoever disabled it must enable it again.
void ModifierDlgContent::updateEnablement(const ModifierSlot* slot)
{
    const bool hasSource = slot != nullptr && slot->entries[source].value != 0;
    for (auto& c : controls)
        if (c->getParameterId() != source)
            if (auto* component = componentOf(c.get()))
                component->setEnabled(hasSource);
    // Blanks the source control too, but only on screen: the slot keeps its entries, and
    // reloadValues brings them back.
    if (! hasSource)
        for (auto& c : controls)
            c->setValue(0, neutralPosition, {});
}

void ModifierDlgContent::updateBroadcast(const ModifierSlot* slot)
{
    auto* presets = services.presetManager;
    if (slot != nullptr && slot->entries[source].value != 0)
    {
        broadcastOn = true;
        // The request takes a zero-based index: modifier id 103 is sent as 3.
        if (presets != nullptr)
            presets->sendBroadcastModifier(1, slot->modifierId - firstModifierId);
    }
    else
    {
        broadcastOn = false;
        if (presets != nullptr)
            presets->sendBroadcastModifier(0, 0);
    }
    if (graph != nullptr && ! graph->getDisplay().getCurves().isEmpty())
        graph->getDisplay().setMarkerVisible(broadcastOn);
}

// Builds the 128 points from two parabolas that meet at mid. With start 0, mid 50, end 100, slope
// 50, scale 1 and offset 0 both become the line q = u, so point i is i / 127. With no slot, scale
// and offset are 0 and all points are 0.5.
void ModifierDlgContent::computeCurve(const ModifierSlot* slot, float (&out)[128])
{
    float st = 0, md = 0, en = 0, sl = 0, of = 0, sc = 0;
    if (slot != nullptr)
    {
        st = numberOf(*slot, start) / 100.0f;
        md = numberOf(*slot, mid) / 100.0f;
        en = numberOf(*slot, end) / 100.0f;
        sl = numberOf(*slot, slope) / 100.0f;
        of = numberOf(*slot, offset) / 100.0f;
        sc = numberOf(*slot, scale);
    }
    // Percentages become -1 to 1 here, so a mid or slope of 50 is 0.
    const float m = 2.0f * md - 1.0f;
    const float s = 2.0f * sl - 1.0f;
    // Each parabola keeps its own outer end true, start on the left and end on the right. Slope
    // shifts only the far end that is not drawn, which tilts the curve around mid without moving
    // the three set points.
    const Parabola left(2.0f * st - 1.0f, m, 2.0f * (en + s) - 1.0f);
    const Parabola right(2.0f * (st - s) - 1.0f, m, 2.0f * en - 1.0f);
    const float step = 1.0f / 127.0f;
    for (int i = 0; i < 128; ++i)
    {
        // Maps 0 to 127 onto -1 to 1. No point falls on 0: index 63 is the last on the left
        // parabola and 64 the first on the right.
        const float u = (float) i * step * 2.0f - 1.0f;
        const float q = u < 0.0f ? left.at(u) : right.at(u);
        // Scale and offset act around the centre, then the result returns to 0 to 1. It is not
        // clamped: q = 1 with scale 2 and offset 0 gives 1.5.
        out[i] = (q * sc + of + 1.0f) * 0.5f;
    }
}

bool ModifierDlgContent::setLivePosition(int32_t position)
{
    if (! broadcastOn || graph == nullptr || graph->getDisplay().getCurves().isEmpty())
        return false;
    auto* curveShown = graph->getDisplay().getCurves()[0];
    if (curveShown->markerIndex == position)
        return false;
    graph->getDisplay().setMarkerIndex(position);
    return true;
}

bool ModifierDlgContent::fillValueList(int16_t, int16_t parameterId, juce::StringArray& shortTexts,
                                       juce::StringArray& texts, juce::Array<int16_t>& values, juce::Array<bool>& flags)
{
    const CodeTextRow* rows = parameterId == source       ? ModifierSourceNames
                              : parameterId == autoEngage ? autoEngageRows
                              : parameterId == pcReset    ? pcResetRows
                                                          : nullptr;
    if (rows == nullptr)
        return false;
    int count = 0;
    // The tables have no stored length; a code of -1 ends them, so a new row must go before that
    // one.
    while (rows[count].code != -1)
        ++count;
    // The caller's array may already hold texts; only those added here are put into title case.
    const int firstText = texts.size();
    for (int i = 0; i < count; ++i)
    {
        texts.add(rows[i].text);
        values.add((int16_t) rows[i].code);
        flags.add(false);
    }
    appendNumberedNames(1, count, {}, "  ", shortTexts);
    for (int i = firstText; i < texts.size(); ++i)
        toTitleCase(texts.getReference(i));
    return true;
}

juce::Array<juce::Component*> ModifierDlgContent::getOverlayControls() const
{
    juce::Array<juce::Component*> out;
    for (auto& c : controls)
        if (auto* component = componentOf(c.get()))
            out.add(component);
    return out;
}

void ModifierDlgContent::setAllEnabled(bool enabled)
{
    for (auto* c : getOverlayControls())
        c->setEnabled(enabled);
}

void ModifierDlgContent::setOverlayControlsEnabled(bool enabled)
{
    // Enables everything first, because updateEnablement skips the source control, then lets it
    // disable the rest again if no source is set.
    setAllEnabled(enabled);
    if (enabled)
        updateEnablement(findSlot());
}

void ModifierDlgContent::pauseChanged(bool paused)
{
    setOverlayControlsEnabled(! paused);
}

void ModifierDlgContent::requestEvent(const RequestEvent& e)
{
    if (! isVisible())
        return;
    if (e.is(requestModifierIdQueryValues, RequestPhase::begin))
        setAllEnabled(false);
    else if (e.is(requestModifierIdQueryValues, RequestPhase::end))
    {
        // The source control depends on this call, as the reload sets only the others.
        setAllEnabled(true);
        reloadValues();
    }
    else if (e.phase == RequestPhase::end && (e.request == requestSetModifier || e.request == requestSetModifierDirect))
        modifierSetEnded();
    // A time-out or a cancel ends the query without its end: the controls
    // it disabled come back, as the panes' do.
    else if (e.phase == RequestPhase::stopped)
        setOverlayControlsEnabled(true);
}

// Handles the answer to a set: it shows the reported value, reads the modifier again if needed and
// sends on a value that is still pending.
void ModifierDlgContent::modifierSetEnded()
{
    auto* presets = services.presetManager;
    if (presets == nullptr || services.mirror == nullptr)
        return;
    const auto r = services.mirror->getModifierUpdate();
    const bool own = r.blockId == lastSet.blockId && r.paramId == lastSet.paramId && r.attribute == lastSet.attribute;
    // True when the source goes from none to some or back, such as 0 to 3, but not 3 to 5. The
    // slot's values are then queried again. It must run before sourceValue is updated below.
    if (r.attribute == source && findSlot() != nullptr && (sourceValue == 0) != (r.value == 0))
    {
        ModifierQueryArgs query{blockId, {}};
        query.modifierIds.add(paramId);
        presets->start(query);
    }
    if (r.blockId == blockId && r.paramId == paramId)
    {
        if (auto* c = controlFor(r.attribute))
        {
            // The control's flag is saved and put back, so the text-only mode lasts just for the
            // echo of the dialog's own set.
            const auto echo = c->isTextOnlyUpdate();
            if (own)
                c->setTextOnlyUpdate(true);
            c->setValue(r.value, positionOf(r.value), r.text);
            c->setTextOnlyUpdate(echo);
        }
        if (r.attribute == source)
            sourceValue = r.value;
    }
    // During a fast drag lastSet holds the newest value, so if 10 is answered after the knob has
    // reached 30, 30 is sent now. The block id is cleared only if start returns true; otherwise
    // the value waits for the next matching answer. Once cleared, the answer to this resend does
    // not trigger another.
    if (own && lastSet.blockId != 0)
        if (presets->start(
                SetModifierArgs{lastSet.blockId, lastSet.paramId, lastSet.attribute, (int16_t) lastSet.value}))
            lastSet.blockId = 0;
    updateFromSlot();
}

void ModifierDlgContent::controlEvent(QVSEffectParam& control, QVSEffectParam::Event code)
{
    if (auto* c = componentOf(&control))
        setFocused(c);
    const int16_t a = control.getParameterId();
    auto* presets = services.presetManager;
    // A control with the id -1 stands for no attribute; it can take the focus but sends nothing.
    if (a == -1 || presets == nullptr)
        return;
    switch (code)
    {
    case QVSEffectParam::eventClicked:
    case QVSEffectParam::eventValueChanged:
    {
        const auto v = control.getValue();
        presets->start(SetModifierArgs{blockId, paramId, a, (int16_t) v});
        // Recorded whatever start returned, so that a value it did not take is sent by
        // modifierSetEnded.
        lastSet = {blockId, paramId, a, v};
        break;
    }
    case QVSEffectParam::eventStepUpFine:
        // The two flags are direction, true for up, and step size, true for coarse.
        presets->start(StepModifierArgs{blockId, paramId, a, true, false});
        break;
    case QVSEffectParam::eventStepUpCoarse:
        presets->start(StepModifierArgs{blockId, paramId, a, true, true});
        break;
    case QVSEffectParam::eventStepDownFine:
        presets->start(StepModifierArgs{blockId, paramId, a, false, false});
        break;
    case QVSEffectParam::eventStepDownCoarse:
        presets->start(StepModifierArgs{blockId, paramId, a, false, true});
        break;
    case QVSEffectParam::eventCaptionAction:
        presets->start(ModifierCaptionArgs{blockId, paramId, a});
        break;
    case QVSEffectParam::eventTextCommitted:
    {
        const auto typed = typedNumberOf(control);
        // Typing that is no finite number sends nothing, and the slot's value replaces it in the
        // readout.
        if (std::isfinite(typed))
            presets->start(SetModifierDirectArgs{blockId, paramId, a, typed});
        else
            showSlotValue(control);
        break;
    }
    default:
        break;
    }
}
