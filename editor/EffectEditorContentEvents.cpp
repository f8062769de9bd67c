/*
 * Turns what the user does with widgets, the X/Y switch and the overlays into requests, commands
 * and page changes. Both connecting methods route a widget's events into widgetEvent, which moves
 * the highlight, sends a library choice out as a command and passes the rest to handleWidgetEvent.
 * That method filters out what has no parameter and picks a request by event, block and parameter.
 * The closing and naming methods take the overlays' results. The return flags carry the page to go
 * back to from the opening of the modifier editor to modifierEditorClosed.
 */
#include "editor/EffectEditorContent.h"

#include "midi/TextUtils.h"
#include "ui/DialogLayer.h"
#include "ui/CommandIds.h"
#include "ui/EditorCommands.h"
#include "ui/EditorWindow.h"
#include "ui/MainMenuBar.h"
#include "ui/MenuLayer.h"
#include "ui/OverlayHost.h"
#include "editor/ControlUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "midi/BlockTypeTable.h"
#include "midi/MidiProcessing.h"
#include "model/BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"
#include "ui/MenuTables.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSDropDownEx.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSRotaryKnob.h"
#include "widgets/XYToggleComponent.h"

namespace
{
// Parameter ids are signed 16 bit elsewhere, where 0xF000 reads as -4096. Comparisons must
// therefore cast the id to uint16_t first, or they never match.
constexpr uint16_t pitchTonicParam = 0xF000;

// UI texts of the name prompt's warnings.
constexpr int32_t textBlockLibrary = 12;
// This id also tells reopenPrompt which fallback text to use: any other id gets the name-in-use
// wording.
constexpr int32_t textEnterName = 13;
constexpr int32_t textNameInUse = 14;

// Whole steps only: the unit ignores a coarse step on these.
bool isSynthShiftParam(int32_t type, int16_t parameter)
{
    return type == BLOCKTYPE_SYNTH && (parameter == 3 || parameter == 14 || parameter == 32);
}

bool isBlockUsable(uint16_t block)
{
    return block != 0 && isBlockIdValid(block);
}

// A label the user could have meant by typing a number: digits with at most
// one point and a sign only in front.
bool readsAsNumber(const juce::String& label, double& number)
{
    // For example "-2.5", "+10" and ".5" pass, while "1.2.3", "5-" and "10 ms" fail at the first
    // character that does not fit. An empty label or a lone sign fails for want of a digit. The
    // number is written only on success.
    bool digit = false, point = false;
    for (int i = 0; i < label.length(); ++i)
    {
        const auto c = label[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && ! point)
            point = true;
        else if ((c == '+' || c == '-') && i == 0)
            continue;
        else
            return false;
    }
    if (! digit)
        return false;
    number = parseDecimal(label, 0.0);
    return true;
}

bool isPageTab(const EffectEditorContent& page, const juce::Component* component)
{
    for (auto* tab : page.getView().getTabs())
        if (tab == component)
            return true;
    return false;
}

// The overlays and the window talk to the page through their own results;
// only what the user works with on the page can take the highlight.
bool canTakeHighlight(const EffectEditorContent& page, juce::Component* component)
{
    if (component == nullptr || isPageTab(page, component))
        return false;
    if (dynamic_cast<Overlay*>(component) != nullptr || dynamic_cast<EditorWindow*>(component) != nullptr)
        return false;
    if (component->findParentComponentOfClass<Overlay>() != nullptr)
        return false;
    // The sequencer's controls are also checked by list, so they are refused even if no Overlay is
    // found among their parents.
    if (auto* content = page.findContent())
        if (content->getOverlays().controlsOf(OverlayId::sequencer).contains(component))
            return false;
    return true;
}

void trackHighlight(EffectEditorContent& page, juce::Component* component)
{
    if (! canTakeHighlight(page, component) || component == page.getHighlightedWidget())
        return;
    // An open readout keeps the highlight on its own control.
    juce::Component* target = component;
    for (auto* w : page.getView().getWidgets())
        if (auto* p = dynamic_cast<QVSEffectParam*>(w); p != nullptr && p->isEditing())
        {
            target = w;
            break;
        }
    // The target may have been moved back to the control being edited, which can already be the
    // highlighted one, so the test is needed a second time.
    if (target == page.getHighlightedWidget())
        return;
    page.setHighlightedWidget(target);
    page.repaint();
}

void applyPreference(EffectEditorContent& page, int state)
{
    const auto* settings = page.getPresetManager() != nullptr ? page.getPresetManager()->config : nullptr;
    if (settings == nullptr)
        return;
    if (state == (int) PreferenceChange::knobMode)
    {
        // Only the setting 2 selects tracking mode 1; any other value gives mode 0.
        for (auto* w : page.getView().getWidgets())
            if (auto* knob = dynamic_cast<QVSRotaryKnob*>(w))
                knob->setTrackingMode(settings->knobTracking == 2 ? 1 : 0);
        return;
    }
    if (state != (int) PreferenceChange::wheelMode)
        return;
    const int mode = settings->mouseScrolling;
    // A setting outside the known wheel modes leaves the widgets as they are.
    if (mode < mouseWheelNormal || mode > mouseWheelOff)
        return;
    for (auto* w : page.getView().getWidgets())
        if (auto* p = dynamic_cast<QVSEffectParam*>(w))
        {
            // The old flags are kept for comparison, so wheelModeChanged is called just on widgets
            // whose behaviour really changes. Switching the wheel off leaves the reversed flag
            // alone.
            const bool wasReversed = p->isWheelReversed(), wasEnabled = p->isWheelEnabled();
            if (mode != mouseWheelOff)
                p->setWheelReversed(mode == mouseWheelReversed);
            p->setWheelEnabled(mode != mouseWheelOff);
            if (wasReversed != p->isWheelReversed() || wasEnabled != p->isWheelEnabled())
                p->wheelModeChanged();
        }
}

// The name is refused: the prompt comes back with its text selected for a
// new try.
void reopenPrompt(const EffectEditorContent& page, int32_t message)
{
    const auto fallback = message == textEnterName ? "Please enter a new name."
                                                   : "The name you provided is already in use for this block "
                                                     "type.\nPlease enter a new name.";
    dialogLayer().alert(page.libraryText(textBlockLibrary, "Block Library"), page.libraryText(message, fallback),
                        DialogLayer::Shown::asynchronously);
    if (auto* prompt = page.getNameDialog())
        prompt->reopenOverlay();
}

bool hasModifier(const EffectEditorContent& page, uint16_t block, int16_t parameter)
{
    const auto* effects = page.getMirror() != nullptr ? page.getMirror()->getEffects() : nullptr;
    if (effects == nullptr)
        return false;
    // When the lookup recognises the parameter as the block's bypass mode, the slot is searched
    // under the id 255 instead of the parameter's own.
    const int16_t key = getBypassModeParamId(block, parameter) ? (int16_t) 255 : parameter;
    // A slot counts only if its first entry is non-zero; a matching slot with 0 there is taken as
    // no modifier.
    for (auto* slot : effects->modifierSlots)
        if (slot->blockId == (int16_t) block && slot->paramId == key && slot->entries[0].value != 0)
            return true;
    return false;
}

uint16_t blockOf(const EffectEditorContent& page, const QVSEffectParam& widget)
{
    // A widget with block id 0 belongs to whichever block the page shows, so its target follows
    // the selection.
    return widget.getBlockId() != 0 ? (uint16_t) widget.getBlockId() : page.getCurrentBlockId();
}

void handleXYToggle(EffectEditorContent& page, XYToggleComponent::Event event)
{
    if (event == XYToggleComponent::eventToggled)
    {
        // The command goes out only for block ids 100 to 205. For ids outside that range, such as
        // 99 or 206, the graph query still starts.
        if (page.getCurrentBlockId() >= 100 && page.getCurrentBlockId() <= 205)
            page.performCommand((uint32_t) CommandId::withArgument(CommandId::toggleXY, page.getCurrentBlockId()));
        page.startGraphQuery();
        return;
    }
    if (event != XYToggleComponent::eventMenu)
        return;
    auto* commands = applicationCommandManager();
    juce::PopupMenu menu;
    buildPopupMenu(&menu, XYMenuTable, commands);
    menu.addSeparator();
    menu.addSectionHeader(page.describeXYClipboard());
    auto options = juce::PopupMenu::Options();
    if (page.getView().getXYToggle() != nullptr)
        options = options.withTargetComponent(page.getView().getXYToggle());
    // The result is 0 when the menu is dismissed without a choice.
    const int chosen = menuLayer().showModally(menu, options);
    // Items bound to the command manager run through it when chosen.
    if (chosen != 0 && commands == nullptr)
        page.performCommand((uint32_t) chosen);
}

float typedValue(EffectEditorContent& page, uint16_t block, int16_t parameter, float value)
{
    // Typed numbers for these two parameters count from 1 and the value sent counts from 0: 3
    // becomes 2 and 1 becomes 0. Zero and negative input is passed on unchanged.
    if (ParamControlUtilities::blockTypeOf(page.getCurrentBlockId()) == BLOCKTYPE_PITCH &&
        (parameter == 53 || parameter == 54))
        return value > 0.0f ? value - 1.0f : value;
    const auto* effects = page.getMirror()->getEffects();
    const auto* definition = effects != nullptr ? effects->findParameterDefinition(block, parameter) : nullptr;
    if (definition == nullptr)
        return value;
    // For a parameter whose labels are numbers, the value sent is the index of the largest label
    // not above the typed number. With the labels "1", "2.5" and "4", typing 3 picks "2.5" and
    // gives 1. Typing 0.5 finds no label and goes out as 0.5. Labels that are not numbers are
    // passed over, and of equal labels the last one wins.
    double best = -2147483648.0;
    int winner = -1;
    for (int i = 0; i < definition->valueLabels.size(); ++i)
    {
        double number = 0.0;
        if (readsAsNumber(definition->valueLabels[i], number) && number <= value && number >= best)
        {
            best = number;
            winner = i;
        }
    }
    return winner >= 0 ? (float) winner : value;
}

// The page's own pseudo-parameter: it moves the shown notes, the unit never
// hears of it.
void applyPitchTonic(EffectEditorContent& page, uint16_t block, QVSEffectParam& widget)
{
    auto* effects = page.getPresetManager()->getEffectModel();
    if (effects == nullptr)
        return;
    const int set = page.getMirror()->getValueSetOf(block);
    ParamReply tonic;
    tonic.blockId = block;
    tonic.paramId = pitchTonicParam;
    tonic.value = widget.getValue();
    // The tonic goes into the model like a value from the unit, and before the loop, so that the
    // notes are shown again with the new tonic already in place.
    effects->setParameterValue(set, tonic);
    // The notes are parameters 46 to 52. Each is read from the same value set the tonic was stored
    // in, and a note without a value there is left as shown.
    for (auto* w : page.getView().getWidgets())
        if (auto* p = dynamic_cast<QVSEffectParam*>(w);
            p != nullptr && p->getParameterId() >= 46 && p->getParameterId() <= 52)
        {
            ParamReply note;
            if (effects->getParameterValue(block, p->getParameterId(), set, note))
                page.setWidgetValue(p, ParameterValue::fromReply(note));
        }
}

} // namespace

// A label of the Controllers' "Modifiers" page names a modifier slot: the
// editor opens on the slot's target once its values are read.
void EffectEditorContent::focusModifierSlot(uint16_t block, QVSEffectParam& widget)
{
    const auto* effects = mirror->getEffects();
    if (block != controllersBlockId || effects == nullptr || dynamic_cast<QVSLabelComponent*>(&widget) == nullptr)
        return;
    const int tab = findPageTab("Modifiers");
    // The label acts as a link only while the "Modifiers" page is the one on show.
    if (tab < 0 || tab != findCurrentTab())
        return;
    const int id = widget.getParameterId();
    // The label's parameter id is a slot's modifier id. With a base of 100 and 16 slots, ids 100
    // to 115 qualify and 116 does not.
    if (id < effects->baseModifierId || id >= effects->baseModifierId + effects->modifierSlotCount)
        return;
    const ModifierSlot* slot = nullptr;
    for (auto* s : effects->modifierSlots)
        if (s->modifierId == id)
            slot = s;
    // A slot with block 0 has no target, so there is nothing to open the editor on.
    if (slot == nullptr || slot->blockId == 0)
        return;
    // The flags and the target are set before the query starts, so they are in place whenever its
    // answer arrives. The return flag is used up later, when the editor closes.
    returnToModifiersPage = true;
    pendingModifierEdit = true;
    pendingModifierTarget = {(uint16_t) slot->blockId, slot->paramId};
    ModifierQueryArgs query{slot->blockId, {}};
    query.modifierIds.add(slot->paramId);
    presetManager->start(query);
}

void EffectEditorContent::handleWidgetEvent(QVSEffectParam& widget, juce::Component* component,
                                            QVSEffectParam::Event code)
{
    const bool tab = isPageTab(*this, component);
    // An id of -1 means the widget controls no parameter. Tabs are let through, since their clicks
    // select a page.
    if (! tab && widget.getParameterId() == -1)
        return;
    // Without a request engine every event on this path ends here, tab clicks included.
    if (presetManager == nullptr)
        return;
    const uint16_t block = blockOf(*this, widget);
    const int16_t parameter = widget.getParameterId();
    const int32_t type = ParamControlUtilities::blockTypeOf(block);
    // Caught before the switch, because any case below could send this made-up id to the unit.
    if (type == BLOCKTYPE_PITCH && (uint16_t) parameter == pitchTonicParam)
    {
        applyPitchTonic(*this, block, widget);
        return;
    }
    const bool usable = isBlockUsable(block);
    const bool synthShift = isSynthShiftParam(type, parameter);
    switch (code)
    {
    case QVSEffectParam::eventSelected:
        focusModifierSlot(block, widget);
        break;
    case QVSEffectParam::eventClicked:
        if (tab)
            selectPage(dynamic_cast<juce::Button*>(component));
        else
            sendParameterChange(&widget);
        break;
    case QVSEffectParam::eventOpenModifierEditor:
        if (usable)
            openModifierEditor(block, parameter, widget.getAlternateParameterId());
        break;
    case QVSEffectParam::eventValueChanged:
        sendParameterChange(&widget);
        break;
    case QVSEffectParam::eventStepUpFine:
    case QVSEffectParam::eventStepDownFine:
        // Steps carry no value, so 0 is passed and the mode tells the step: 3 and 4 are fine up
        // and down, 5 and 6 coarse up and down.
        if (usable)
            startSetParam(block, parameter, 0, code == QVSEffectParam::eventStepUpFine ? 3 : 4);
        break;
    case QVSEffectParam::eventStepUpCoarse:
    case QVSEffectParam::eventStepDownCoarse:
        if (usable)
        {
            const bool up = code == QVSEffectParam::eventStepUpCoarse;
            // The whole-step synth parameters get the fine modes here: a coarse step up on
            // parameter 14 sends mode 3, where another parameter would send 5.
            startSetParam(block, parameter, 0, synthShift ? (up ? 3 : 4) : (up ? 5 : 6));
        }
        break;
    case QVSEffectParam::eventCaptionAction:
        if (tab)
            break;
        // The layout block takes its own request instead of a parameter change, with -1 standing
        // for a widget that has no scene number. The last argument is 1 for parameters 12 and 17
        // and 0 for the others.
        if (block == layoutBlockId)
            presetManager->start(SetLayoutArgs{widget.hasSceneNumber() ? widget.getSceneNumber() : -1, parameter,
                                               (int16_t) (parameter == 12 || parameter == 17 ? 1 : 0)});
        else if (block != 0)
            startSetParam(block, parameter, 0, 2);
        break;
    case QVSEffectParam::eventTextCommitted:
        if (usable)
        {
            // What was typed is a number as the user reads it; typedValue turns it into the value
            // the request needs, such as a label's index.
            const float value = typedValue(*this, block, parameter, widget.getNumericValue());
            presetManager->start(SetParamDirectArgs{block, parameter, value});
        }
        break;
    case QVSEffectParam::eventSecondaryAction:
        // The button beside the knob has a parameter of its own: its state goes out as 1 or 0 with
        // mode 1 to the mix slot, and the knob's own value is not touched.
        if (auto* knob = dynamic_cast<QVSRotaryKnob*>(&widget);
            knob != nullptr && knob->getGlobalMixButton() != nullptr && usable)
            startSetParam(block, knob->getGlobalMixSlot(), knob->getGlobalMixButton()->getToggleState() ? 1 : 0, 1);
        break;
    default:
        break;
    }
}

void EffectEditorContent::listenTo(QVSEffectParam& widget)
{
    // The callback keeps a reference to the widget, which is valid because the widget itself holds
    // the callback.
    widget.setEventCallback([this, &widget](QVSEffectParam::Event event) { widgetEvent(widget, event); });
}

void EffectEditorContent::connectOverlayControl(juce::Component& control, std::function<void()> overlayFirst)
{
    auto* widget = dynamic_cast<QVSEffectParam*>(&control);
    // Controls that are not parameter widgets have no such events and stay unconnected.
    if (widget == nullptr)
        return;
    widget->setEventCallback(
        [this, widget, overlayFirst = std::move(overlayFirst)](QVSEffectParam::Event event)
        {
            if (overlayFirst)
                overlayFirst();
            widgetEvent(*widget, event);
        });
}

void EffectEditorContent::widgetEvent(QVSEffectParam& widget, QVSEffectParam::Event event)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* component = dynamic_cast<juce::Component*>(&widget);
    // The highlight is moved before the event is handled, because handling can rebuild the page
    // and delete its widgets.
    trackHighlight(*this, component);

    // The library list is no parameter of the block. A new choice becomes an insert command with
    // the list's value as its argument, and its other events end here.
    auto* libraryList = library.getDropDown();
    if (libraryList != nullptr && &widget == static_cast<QVSEffectParam*>(libraryList))
    {
        if (event == QVSEffectParam::eventValueChanged)
            performCommand(
                (uint32_t) CommandId::withArgument(CommandId::insertLibraryBlock, (uint32_t) libraryList->getValue()));
    }
    else
        handleWidgetEvent(widget, component, event);
}

void EffectEditorContent::xyToggleEvent(XYToggleComponent::Event event)
{
    JUCE_ASSERT_MESSAGE_THREAD
    trackHighlight(*this, view.getXYToggle());
    handleXYToggle(*this, event);
}

void EffectEditorContent::modifierEditorClosed(uint16_t block, int16_t parameter)
{
    // The state is looked up once, then given to each widget of this block that shows the
    // parameter, be it as its main or its alternate one. Widgets already in that state are not
    // notified.
    const bool attached = hasModifier(*this, block, parameter);
    for (auto* w : view.getWidgets())
        if (auto* p = dynamic_cast<QVSEffectParam*>(w))
            if (blockOf(*this, *p) == block &&
                (p->getParameterId() == parameter || p->getAlternateParameterId() == parameter) &&
                p->isModifierAttached() != attached)
            {
                p->setModifierAttached(attached);
                p->modifierAttachedChanged();
            }
    updateBroadcastList(false);
    if (presetManager != nullptr)
        presetManager->start(requestQueryBlockStates);
    startGraphQuery();
    // The flag is cleared before the page is selected, so closing the editor another time does not
    // jump again. If both flags are set, the sequencer goes first and the other waits for the next
    // closing.
    if (returnToSequencerPage)
    {
        returnToSequencerPage = false;
        reselectPage(juce::String("Sequencer"));
    }
    else if (returnToModifiersPage)
    {
        returnToModifiersPage = false;
        reselectPage(juce::String("Modifiers"));
    }
    // Comes last, so that the enabled state and focus also reach widgets that the page change
    // above has just built.
    applyOverlayState();
}

void EffectEditorContent::preferenceChanged(int what)
{
    applyPreference(*this, what);
}

void EffectEditorContent::namePromptCancelled()
{
    // An entry made for this save and never named must not linger.
    library.dropUnnamedEntry(getBlockLibrary());
}

void EffectEditorContent::namePromptConfirmed(const juce::String& typed)
{
    // A refused name brings the prompt back, and the entry stays unnamed until an accepted name or
    // a cancel. Only a name really applied goes on to refill the drop-down and rebuild the block
    // menu; an unchanged name or a vanished entry needs neither.
    switch (library.applyName(getBlockLibrary(), typed))
    {
    case EffectLibraryPanel::NameCheck::empty:
        reopenPrompt(*this, textEnterName);
        return;
    case EffectLibraryPanel::NameCheck::inUse:
        reopenPrompt(*this, textNameInUse);
        return;
    case EffectLibraryPanel::NameCheck::named:
        break;
    case EffectLibraryPanel::NameCheck::unchanged:
    case EffectLibraryPanel::NameCheck::entryGone:
        return;
    }
    fillBlockLibraryDropDown();
    if (auto* content = findContent())
        if (auto* strip = content->getControlUnit())
            if (auto* menus = strip->getMenuModel())
                menus->rebuildMenu(MainMenuBar::blockMenuIndex);
}

void EffectEditorContent::reselectPage(int index)
{
    int visible = 0;
    for (auto* tab : view.getTabs())
        if (tab->isVisible())
            ++visible;
    if (visible == 0)
        return;
    if (auto* content = findContent(); content != nullptr && content->isAnyOverlayVisible())
        return;
    const int chosen = index >= visible ? 0 : index < 0 ? visible - 1 : index;
    if (auto* tab = view.getTabs()[chosen])
        selectPage(tab);
}

void EffectEditorContent::reselectPage(const juce::String& name)
{
    const int index = findPageTab(name);
    // The -1 for an unknown name must stop here, because the overload taking an index reads a
    // negative number as the last tab.
    if (index != -1)
        reselectPage(index);
}

void EffectEditorContent::applyOverlayState()
{
    auto* content = findContent();
    const bool visible = content != nullptr && content->isAnyOverlayVisible();
    const bool sequencerVisible = content != nullptr && content->getOverlays().isShowing(OverlayId::sequencer);
    // The sequencer works together with the page, so the page stays enabled while it shows, even
    // if another overlay is up as well.
    if (visible && ! sequencerVisible)
    {
        setControlsEnabled(false);
        // An empty list has to be passed, since a null pointer would leave the knob reports
        // running.
        const KnobBroadcast none;
        setBroadcastParameters(&none);
        return;
    }
    // Enabling comes before the focus is given back, because a disabled component does not accept
    // the keyboard focus.
    setControlsEnabled(true);
    // Highlighting the same widget again is how it regains the focus it lost to the overlay. While
    // the sequencer shows, the focus is left where it is.
    if (auto* highlighted = view.getHighlighted(); ! sequencerVisible && highlighted != nullptr)
        setHighlightedWidget(highlighted);
    updateBroadcastList(false);
}

juce::String EffectEditorContent::describeXYClipboard() const
{
    const juce::String empty("[Clipboard empty]");
    if (mirror == nullptr)
        return empty;
    const auto& clipboard = mirror->getXYClipboardValues();
    const auto source = (uint16_t) mirror->getXYClipboardBlockId();
    // Both the mirror's source id and the block id within the values must be set; either one at 0
    // means there is nothing to describe.
    if (source == 0 || clipboard.blockId == 0)
        return empty;
    const auto name = lookupCodeText(BlockNames, source);
    // A set counts only if it holds at least as many values as the block has parameters. If 32 are
    // needed and set 0 holds 20, X is passed over and Y is tried. When both are complete, X is the
    // one named. A negative count is raised to 0, and the separate test for empty sets still
    // applies.
    const auto needed = (size_t) juce::jmax(0, getBlockParamCount((uint16_t) clipboard.blockId));
    // Set 0 holds the X values, set 1 the Y values.
    if (! clipboard.valueSets[0].empty() && clipboard.valueSets[0].size() >= needed)
        return "[Clipboard: " + name + "-X" + "]";
    if (! clipboard.valueSets[1].empty() && clipboard.valueSets[1].size() >= needed)
        return "[Clipboard: " + name + "-Y" + "]";
    return empty;
}
