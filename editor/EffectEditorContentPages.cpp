/*
 * Chooses and builds the page for the selected block. gridBlockSelected empties the page and
 * starts the queries; once the values are in, updatePageTabs picks the variant and the pages on
 * offer, and buildPage turns the current page's control lists into widgets. These steps hand their
 * results on through the view, which holds the block id, variant, page index, widgets and graph,
 * so they must run in that order. The search methods at the end find the widgets that a reply or a
 * changed parameter concerns.
 */
#include "editor/EffectEditorContent.h"

#include "editor/Kr5ContentComponent.h"
#include "editor/Kr5FootswitchGrid.h"
#include "ui/CommandIds.h"
#include "ui/EditorCommands.h"
#include "midi/BlockTypeTable.h"
#include "model/BlockImageSet.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/Kr5ImageDepot.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"
#include "skin/Kr5ControlManager.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/FxLoopGraphic.h"
#include "widgets/QVSBorderedImageComponent.h"
#include "widgets/QVSGraphComponent.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/XYToggleComponent.h"

#include <cstring>

namespace
{
constexpr uint16_t footswitchBlockId = 1;
constexpr uint16_t looperBlockId = 169;
// Stored on a tab to say which page of the variant it opens, because a tab's position need not
// equal its page's index.
const juce::Identifier pageIndexProperty("pageIndex");

// The English text unless the texts of the user's language give another.
juce::String uiText(UiTextTable* texts, int32_t id)
{
    juce::String text = lookupCodeText(uiTextEnglish, id);
    if (texts != nullptr)
        texts->getText(id, text);
    return text;
}

// The design bounds the page placed a widget at.
juce::Rectangle<int> designBoundsOf(QVSEffectParam* widget)
{
    // A widget without design bounds answers with its present bounds. An empty rectangle means
    // there is nothing to measure, and placeFxLoopGraphic gives up on it.
    if (auto* r = dynamic_cast<QVSResizableComponent*>(widget))
        if (! r->getDesignBounds().isEmpty())
            return r->getDesignBounds();
    if (auto* c = ParamControlUtilities::componentOf(widget))
        return c->getBounds();
    return {};
}
} // namespace

// Goes through the application command as if chosen from a menu, so the toggle takes the same path
// as the command does elsewhere. Without a command target nothing happens.
void EffectEditorContent::performBypassToggle()
{
    if (commandTarget != nullptr)
    {
        juce::ApplicationCommandTarget::InvocationInfo info(CommandId::bypassEngageBlock);
        info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
        commandTarget->perform(info);
    }
}

bool EffectEditorContent::firmwareAdmits(const FirmwareGate& gate) const
{
    const auto firmware = getDeviceFirmware();
    return gate.admits(firmware.major, firmware.minor);
}

int EffectEditorContent::getTabPageIndex(const juce::Button& tab, int position)
{
    const auto* value = tab.getProperties().getVarPointer(pageIndexProperty);
    // A tab that has not been given a page yet falls back on its own position.
    return value != nullptr ? (int) *value : position;
}

const LayoutPage* EffectEditorContent::getCurrentPage() const
{
    const auto* variant = view.getVariant();
    // An index outside the array gives null rather than an error, so a page index that does not
    // fit the variant counts as having no page.
    return variant != nullptr ? variant->pages[view.getPageIndex()] : nullptr;
}

// Hidden tabs are passed over because updatePageTabs leaves their old page index in place, and
// that could equal the current one.
int EffectEditorContent::findCurrentTab() const
{
    for (int i = 0; i < view.getTabs().size(); ++i)
        if (view.getTabs()[i]->isVisible() && getTabPageIndex(*view.getTabs()[i], i) == view.getPageIndex())
            return i;
    return -1;
}

EditorServices EffectEditorContent::getServices()
{
    if (presetManager == nullptr)
        return services;
    // Works on a copy, so the stored services stay as they were set and the managers' current
    // pointers are read on each call.
    auto s = services;
    s.config = presetManager->config;
    s.effects = presetManager->getEffectModel();
    s.layouts = layoutManager;
    s.controls = controlManager;
    s.presetManager = presetManager;
    s.mirror = mirror;
    return s;
}

// Entry point for a selection, where block 0 means none. It may be called again with the block
// already shown: the reset is then skipped, while the queries, overlays and overview are still
// brought up to date.
void EffectEditorContent::gridBlockSelected(int16_t blockId, bool doubleClicked)
{
    const auto id = (uint16_t) blockId;
    if (id != view.getBlockId())
    {
        view.setBlockId(id);
        for (auto* tab : view.getTabs())
        {
            tab->setEnabled(false);
            tab->setVisible(false);
        }
        // The page stays marked as not shown until allParamsArrived has built the new one.
        view.setPageShown(false);
        view.setPageIndex(0);
        // Block 0 blanks the header meanwhile, so the earlier block's name and type do not stand
        // over an empty page.
        updateEffectHeader(0);
        clearControls();
        // Values still waiting belong to the block just left and must not go out after the change.
        traffic.clearParked();
    }
    const auto currentBlockId = view.getBlockId();

    auto* content = findParentComponentOfClass<Kr5ContentComponent>();
    auto* overlays = content != nullptr ? &content->getOverlays() : nullptr;
    bool looperStarted = false;
    if (id != 0 && presetManager != nullptr)
    {
        const bool editorShown = overlays != nullptr && overlays->isShowing(OverlayId::modifierEditor);
        presetManager->start(QueryEffectAllParamsArgs{id, isBlockIdValid(id) && ! editorShown});
        startGraphQuery();

        // Collects the parameters whose modifier data must be fetched: a slot of this block counts
        // when it is stale or when at least one of its entries has no block id yet.
        juce::Array<int16_t> waiting;
        if (const auto* effects = mirror->getEffects())
            for (auto* slot : effects->modifierSlots)
            {
                if (slot->blockId != (int16_t) currentBlockId)
                    continue;
                bool empty = false;
                for (const auto& entry : slot->entries)
                    empty = empty || entry.blockId == 0;
                if (slot->stale != 0 || empty)
                    waiting.add(slot->paramId);
            }
        if (! waiting.isEmpty())
            presetManager->start(ModifierQueryArgs{(int16_t) currentBlockId, waiting});

        if (doubleClicked)
        {
            // While modifier data is still on its way the toggle is only noted as pending;
            // otherwise it is carried out at once.
            if (! waiting.isEmpty())
                pendingBypassToggle = true;
            else
                performBypassToggle();
        }
        if (id == looperBlockId)
        {
            setLooperStatusReporting(true);
            looperStarted = true;
        }
    }
    if (id == 0)
    {
        if (overlays != nullptr)
        {
            overlays->close(OverlayId::modifierEditor);
            overlays->close(OverlayId::sequencer);
        }
    }
    // Stops the looper's status reports on a move to another block or to none. Selecting the
    // looper again leaves them on.
    if (! looperStarted && live.isLooperReporting())
        setLooperStatusReporting(false);
    if (live.isBroadcastOn())
    {
        // An empty broadcast is passed to end the current one, as its parameters belong to the
        // earlier selection.
        const KnobBroadcast none;
        setBroadcastParameters(&none);
    }
    fillBlockLibraryDropDown();

    // The configuration overview takes the place of a page, so it needs both no selected block and
    // a loaded preset.
    const bool overview = id == 0 && view.isPresetLoaded();
    for (juce::Component* c :
         {(juce::Component*) view.getConfigurationBorder(), (juce::Component*) view.getConfigurationGraphic()})
        if (c != nullptr)
            c->setVisible(overview);
    if (auto* title = view.getConfigurationTitle())
        title->setVisible(overview);
}

void EffectEditorContent::startGraphQuery()
{
    // A page without a graph has nothing to draw the answer in, so no request is sent. That makes
    // the call cheap enough to follow any change of value.
    if (presetManager == nullptr || ! isBlockIdValid(view.getBlockId()) || view.getGraph() == nullptr)
        return;
    const auto* page = getCurrentPage();
    presetManager->start(
        GraphIndexArgs{(uint16_t) view.getBlockId(), page != nullptr ? page->graphIndex : (uint8_t) 0});
}

// Fills the header for a valid block and blanks or hides its parts for an invalid one. The block
// is passed in, not read from the view, so that a caller can clear the header with 0 while a new
// block is already set.
void EffectEditorContent::updateEffectHeader(uint16_t blockId)
{
    const bool valid = isBlockIdValid(blockId);
    auto* effectNameLabel = view.getEffectName();
    auto* effectIcon = view.getEffectIcon();
    auto* xyToggle = view.getXYToggle();
    auto* effectTypeDropDown = view.getTypeDropDown();
    auto* libraryDropDown = library.getDropDown();
    if (effectNameLabel != nullptr)
    {
        // Always shown; an empty name draws nothing.
        effectNameLabel->setText(valid ? juce::String(lookupCodeText(BlockNames, blockId)) : juce::String(),
                                 juce::dontSendNotification);
        effectNameLabel->setVisible(true);
    }
    if (effectIcon != nullptr)
    {
        if (valid)
        {
            auto* depot = imageDepot;
            if (auto* set = depot != nullptr ? depot->findImageSet(blockId) : nullptr)
            {
                effectIcon->setImage(set->icon);
                // The border lies on both sides, so it is counted twice: a 40 pixel wide icon with
                // a border of 2 needs a component 44 wide, otherwise the border would cover the
                // image.
                const int border = 2 * effectIcon->getLook().borderWidth;
                effectIcon->setSize(set->icon.getWidth() + border, set->icon.getHeight() + border);
                effectIcon->setVisible(true);
            }
        }
        else
            effectIcon->setVisible(false);
    }
    if (xyToggle != nullptr)
        xyToggle->setVisible(valid && getBlockTypeInfo(blockId, getDeviceFirmware().model));
    if (effectTypeDropDown != nullptr)
    {
        // -1 means the block type has no type selector, and the drop-down is hidden.
        const int32_t selector = valid ? findParamOfType(TypeParamTable, lookupBlockType(blockId)) : -1;
        effectTypeDropDown->setParameterId((int16_t) selector);
        effectTypeDropDown->setVisible(selector != -1);
    }
    if (libraryDropDown != nullptr)
        libraryDropDown->setVisible(valid && blockId != footswitchBlockId);
}

bool EffectEditorContent::pagePasses(const LayoutPage& page, const juce::String& selectorText) const
{
    // An empty filter admits any type. Otherwise the filter need only occur somewhere in the
    // selector text, with upper and lower case told apart.
    return firmwareAdmits(page.firmwareGate) && (page.typeFilter.isEmpty() || selectorText.contains(page.typeFilter));
}

// Works out which variant and which of its pages fit the block's current type, and gives those
// pages to the tabs. It must run again after a change of type, since both choices depend on it.
void EffectEditorContent::updatePageTabs()
{
    const uint16_t h = view.getBlockId();
    const auto* effects = mirror != nullptr ? mirror->getEffects() : nullptr;
    int set = 0;
    // selectorText is the value of the type selector and is matched against page filters; typeText
    // is what the model gives as the type's name and is matched against variant names. Both stay
    // empty while the values are unknown.
    juce::String selectorText, typeText;
    if (isBlockIdValid(h))
    {
        set = mirror != nullptr ? mirror->getValueSetOf(h) : 0;
        const int32_t selector = findParamOfType(TypeParamTable, lookupBlockType(h));
        ParamReply value;
        if (selector != -1 && effects != nullptr && effects->getParameterValue(h, selector, set, value))
            selectorText = value.text;
    }
    if (effects != nullptr)
        effects->getEffectTypeText(h, set, typeText);

    const EffectVariantLayout* currentVariant = nullptr;
    if (const auto* layout =
            layoutManager != nullptr ? layoutManager->findLayout(layoutManager->getBlockType(h)) : nullptr)
    {
        for (auto* v : layout->variants)
            if (typeText.isNotEmpty() && v->name.equalsIgnoreCase(typeText))
            {
                currentVariant = v;
                break;
            }
        // An unknown or unmatched type falls back on the first variant, so the block still gets a
        // page. With no variants at all this stays null and no tab is shown.
        if (currentVariant == nullptr)
            currentVariant = layout->variants.getFirst();
    }

    view.setVariant(currentVariant);

    // The pages numbered 0, 1, 2 ... in order; where several carry a number,
    // the first that passes its tests stands for it.
    juce::Array<int> shownPages;
    // The number a page must carry is the count of pages accepted so far. With pages numbered 0,
    // 1, 1, 2 of which the second fails its filter, the indices 0, 2 and 3 are kept, and the
    // second tab opens page index 2.
    if (currentVariant != nullptr)
        for (int i = 0; i < currentVariant->pages.size(); ++i)
        {
            const auto& page = *currentVariant->pages[i];
            if (pagePasses(page, selectorText) && page.pageNumber == shownPages.size())
                shownPages.add(i);
        }

    const int n = shownPages.size();
    for (int i = 0; i < view.getTabs().size(); ++i)
    {
        auto* tab = view.getTabs()[i];
        tab->setEnabled(i < n);
        tab->setVisible(i < n);
        if (i >= n)
            continue;
        const auto& name = currentVariant->pages[shownPages[i]]->name;
        if (tab->getButtonText() != name)
            tab->setButtonText(name);
        tab->getProperties().set(pageIndexProperty, shownPages[i]);
    }

    // The page shown stays when it is still offered; otherwise the first tab's.
    int position = n > 0 ? juce::jmax(0, shownPages.indexOf(view.getPageIndex())) : -1;
    // There can be more pages than tabs. A page beyond the last tab cannot be marked, so no tab is
    // switched on and the view goes to the first page shown.
    if (position >= view.getTabs().size())
        position = -1;
    for (int i = 0; i < view.getTabs().size(); ++i)
        view.getTabs()[i]->setToggleState(i == position, juce::dontSendNotification);
    // Falls back on index 0 when no tab is chosen.
    if (view.movePageIndex(position >= 0 ? shownPages[position] : 0))
        repaint();
}

// Replaces the page's widgets with those of the current page. The old ones go first, so a missing
// page or layout leaves an empty page and not the previous block's controls.
void EffectEditorContent::buildPage()
{
    clearControls();
    const auto* page = getCurrentPage();
    const auto* layout =
        page != nullptr && layoutManager != nullptr ? layoutManager->findPageLayout(page->layoutId) : nullptr;
    view.setLayoutId(page != nullptr ? page->layoutId : 0);
    const auto currentBlockId = view.getBlockId();
    if (page != nullptr && layout != nullptr)
    {
        // These pages are recognised by block and name and built by code of their own; their
        // control lists are not used.
        if (currentBlockId == footswitchBlockId && (page->name == "Preset" || page->name == "Global"))
            buildFootswitchPage(page->name == "Global");
        else if (currentBlockId == controllersBlockId && page->name == "Sequencer")
        {
            auto* content = findParentComponentOfClass<Kr5ContentComponent>();
            if (content != nullptr)
            {
                ControlsOpening opening;
                // The overlay gets its controls connected through this callback, so that they
                // report to this page like its own widgets do.
                opening.connectControl = [this](juce::Component& control, std::function<void()> overlayFirst)
                { connectOverlayControl(control, std::move(overlayFirst)); };
                content->getOverlays().show(OverlayId::sequencer, opening);
            }
        }
        else if (currentBlockId == controllersBlockId && page->name == "Modifiers")
            buildModifierList(*layout);
        else
        {
            // The controls common to the variant come first and have neither page nor layout, so
            // they belong to the shown block. The variant cannot be null here, because the page
            // was taken from it.
            buildControls(nullptr, nullptr, view.getVariant()->controls, false);
            buildControls(layout, page, page->pageControls, false);
            buildControls(layout, page, page->parameterControls, false);
            buildControls(layout, page, page->mixerControls, true);
            if (layout->hasMonitor)
            {
                auto graph = std::make_unique<QVSGraphComponent>(layout->monitor, layout->graphGridRect,
                                                                 layout->graphLineColour.getARGB(),
                                                                 layout->graphCenterYZero, layout->graphLineThickness);
                graph->setTopLeftPosition(layout->monitorX, layout->monitorY);
                graph->setScaleFactor(scaleFactor);
                graph->applyScale(false);
                // Added as a child before the move below, which leaves the local pointer empty.
                addAndMakeVisible(*graph);
                view.setGraph(std::move(graph));
            }
            showHelpTexts(*page);
        }
    }
    // Runs last, as it numbers the widgets that now exist and picks one of them for the highlight.
    setFocusOrder();
}

void EffectEditorContent::showHelpTexts(const LayoutPage& page)
{
    const int32_t type = ParamControlUtilities::blockTypeOf(view.getBlockId());
    // The info text has the id that follows its title, so title 110 goes with info 111. Zero means
    // the page has no help, and both fields are then emptied and hidden.
    int title = 0;
    if (type == BLOCKTYPE_MIDI && page.name.contains("MIDI"))
        title = 110;
    else if (type == BLOCKTYPE_GLOBAL_FOOTSWITCH && page.name == "Function")
        title = 108;
    else if ((type == BLOCKTYPE_RELAY_1 || type == BLOCKTYPE_RELAY_2) && page.name.contains("Relay"))
        title = 112;
    if (auto* footswitchTitle = view.getFootswitchTitle())
    {
        footswitchTitle->setText(title != 0 ? uiText(uiTexts, title) : juce::String(), juce::dontSendNotification);
        footswitchTitle->setVisible(title != 0);
    }
    if (auto* footswitchInfo = view.getFootswitchInfo())
    {
        footswitchInfo->setText(title != 0 ? uiText(uiTexts, title + 1) : juce::String());
        footswitchInfo->setVisible(title != 0);
    }
}

void EffectEditorContent::buildFootswitchPage(bool global)
{
    auto grid = std::make_unique<Kr5FootswitchGrid>(skin, imageDepot, controlManager, global, presetManager, uiTexts);
    grid->setTexts(uiText(uiTexts, global ? 106 : 104), uiText(uiTexts, global ? 107 : 105));
    addAndMakeVisible(*grid);
    // The view takes over the grid before the request starts, so the grid is in place when the
    // answer comes.
    view.setFootswitchGrid(std::move(grid));
    if (presetManager != nullptr)
        presetManager->start(requestGetFootswitchGrid);
}

// Lists 16 modifiers in two columns of eight, whether or not they are in use. Row k = 10 stands
// for modifier 110 and lands in the second column, third from the top.
void EffectEditorContent::buildModifierList(const PageLayout& layout)
{
    const auto* effects = mirror != nullptr ? mirror->getEffects() : nullptr;
    for (int k = 0; k < 16; ++k)
    {
        const int modifierId = 100 + k;
        bool inUse = false;
        // Ids outside the range the model reports cannot be in use, so their slots are not
        // searched. Within it, a slot counts as used when the value of its first entry is not
        // zero.
        if (effects != nullptr && modifierId >= effects->baseModifierId &&
            modifierId < effects->baseModifierId + effects->modifierSlotCount)
            for (auto* slot : effects->modifierSlots)
                if (slot->modifierId == modifierId && slot->entries[0].value != 0)
                    inUse = true;

        EditorControl control;
        control.controlType = ParamControlUtilities::labelReadOnly;
        // The label carries the modifier id as its parameter id, so a click tells which modifier
        // was meant.
        control.parameter = {true, (int16_t) modifierId};
        if (effects != nullptr)
            effects->describeModifier(modifierId, layoutManager, control.name);
        const int column = k < 8 ? 0 : 1;
        control.exactPosition = {true, layout.parametersX + column * layout.parametersSpacingX,
                                 layout.parametersY + (k % 8) * layout.parametersSpacingY};

        auto widget = createControl((int16_t) controllersBlockId, &control, &layout, false);
        auto* component = componentOf(widget.get());
        if (component == nullptr)
            continue;
        listenTo(*widget);
        if (auto* label = dynamic_cast<QVSLabelComponent*>(component))
        {
            label->setJustificationType(juce::Justification(33));
            // A description runs longer than a caption: the label takes its column.
            label->setSize(juce::jmax(label->getWidth(), layout.parametersSpacingX - 12), label->getHeight());
            // Only a modifier in use gets the state colours, and below only such a label reports
            // clicks; the rest are plain text.
            if (inUse)
            {
                const auto& colours = view.getModifierColours();
                auto& look = label->look();
                look.useStateColours = true;
                look.normalTextColour = colours.normalText;
                look.normalBgColour = colours.normalBg;
                look.selectedTextColour = colours.selectedText;
                look.selectedBgColour = colours.selectedBg;
                look.mouseOverTextColour = colours.overText;
                look.mouseOverBgColour = colours.overBg;
                label->updateStateColours();
            }
            label->setNotifyOnClick(inUse);
        }
        addPageWidget(std::move(widget));
    }
}

// Takes over a finished widget, scales it and shows it. A widget that is no component is destroyed
// on return, since the pointer has not been released by then.
void EffectEditorContent::addPageWidget(std::unique_ptr<QVSEffectParam> widget)
{
    auto* component = componentOf(widget.get());
    if (component == nullptr)
        return;
    // From here on the view's list holds the widget, so it must be added there at once.
    widget.release();
    view.getWidgets().add(component);
    if (auto* resizable = dynamic_cast<QVSResizableComponent*>(component))
    {
        // Scaled before it becomes visible, so it does not appear at its unscaled size first.
        resizable->setScaleFactor(scaleFactor);
        resizable->applyScale(false);
    }
    addAndMakeVisible(component);
}

void EffectEditorContent::buildControls(const PageLayout* layout, const LayoutPage* page,
                                        const juce::OwnedArray<EditorControl>& list, bool mixer)
{
    // A page may name another block in effectId; its controls then belong to that block, and the
    // value set is looked up for it as well. Zero means the shown block.
    const auto b = (uint16_t) (page != nullptr && page->effectId != 0 ? (uint16_t) page->effectId : view.getBlockId());
    const int set = mirror != nullptr ? mirror->getValueSetOf(b) : 0;
    const auto* effects = mirror != nullptr ? mirror->getEffects() : nullptr;

    for (auto* c : list)
    {
        if (! firmwareAdmits(c->firmwareGate))
            continue;
        // A control can depend on the value of another parameter. One that does not fit is not
        // created at all, so a change of that parameter needs a rebuild of the page to bring it
        // in.
        if (c->controllingParameter.set && ! controllingValueAdmits(*c, b, set))
            continue;

        auto widget = createControl((int16_t) b, c, layout, mixer);
        if (widget == nullptr)
            continue;
        listenTo(*widget);
        // Kept because the move below empties the owning pointer, while the adjustments that
        // follow still need the widget.
        auto* raw = widget.get();
        addPageWidget(std::move(widget));
        if (b != layoutBlockId || effects == nullptr)
            continue;

        if (auto* toggle = dynamic_cast<QVSToggleButton*>(raw))
            if (raw->getParameterId() == 2 || raw->getParameterId() == 4 || raw->getParameterId() == 6 ||
                raw->getParameterId() == 8)
            {
                toggle->look().fillBackground = false;
                toggle->look().fillColour = 0;
                toggle->repaint();
            }
        // The graphic is placed relative to the widgets with parameters 0, 1 and 8, so those must
        // come before it in the control lists.
        if (auto* loop = dynamic_cast<FxLoopGraphic*>(raw))
            placeFxLoopGraphic(*loop);
    }
}

bool EffectEditorContent::controllingValueAdmits(const EditorControl& c, uint16_t blockId, int set) const
{
    const auto* effects = mirror != nullptr ? mirror->getEffects() : nullptr;
    ParamReply value;
    if (effects == nullptr || ! effects->getParameterValue(blockId, c.controllingParameter.value, set, value))
        return true; // not known yet: shown until the next build knows better
    // If texts are given they alone decide, and the numbers below are not consulted. A match
    // anywhere in the value's text is enough, so "Tape" admits "Mono Tape"; an entry that is blank
    // after trimming admits any value.
    if (! c.controllingStrValues.isEmpty())
    {
        for (const auto& text : c.controllingStrValues)
        {
            const auto trimmed = text.trim();
            if (trimmed.isEmpty() || value.text.contains(trimmed))
                return true;
        }
        return false;
    }
    for (auto v : c.controllingValues)
        if ((uint16_t) v == value.value)
            return true;
    return false;
}

// Spans the gap between the column of widgets 1 to 8 and widget 0, using design bounds so that the
// present scale does not count twice. If one of the three is missing or has no size, the graphic
// stays where it is.
void EffectEditorContent::placeFxLoopGraphic(FxLoopGraphic& loop)
{
    const auto first = designBoundsOf(findWidget(0, 1));
    const auto last = designBoundsOf(findWidget(0, 8));
    const auto count = designBoundsOf(findWidget(0, 0));
    if (first.getWidth() <= 0 || first.getHeight() <= 0 || last.getWidth() <= 0 || last.getHeight() <= 0 ||
        count.getWidth() <= 0 || count.getHeight() <= 0)
        return;
    const int left = first.getRight();
    // Half a widget's height is added above and below. With a first widget at y 20 and height 15
    // and a last one ending at 175, top is 13, g is 155 and height is 169, so the graphic ends at
    // 182.
    const int top = first.getY() - first.getHeight() / 2;
    const int width = count.getX() - left;
    const int g = last.getBottom() - first.getY();
    const int height = g + (first.getHeight() & ~1);
    loop.setBounds(left, top, width, height);
    // Design bounds are set once only, since scaling starts from them.
    if (loop.getDesignBounds().isEmpty())
        loop.setDesignBounds(loop.getBounds());
    // The line is given relative to the graphic: it starts half a widget down, which is level with
    // the top of the first widget, and runs for g. Negative lengths are cut to zero.
    loop.setLine({0, first.getHeight() / 2}, {juce::jmax(width, 0), juce::jmax(g, 0)});
    loop.repaint();
    loop.setScaleFactor(scaleFactor);
    loop.applyScale(false);
    if (loop.getPositionCount() != 9)
    {
        loop.setPositionCount(9);
        loop.repaint();
    }
}

void EffectEditorContent::setFocusOrder()
{
    // Starts at 1 because JUCE reads 0 as having no explicit order. The page's widgets come first,
    // then the header controls, then the tabs.
    int order = 1;
    for (auto* w : view.getWidgets())
        w->setExplicitFocusOrder(order++);
    for (juce::Component* c : {(juce::Component*) view.getXYToggle(), (juce::Component*) view.getTypeDropDown(),
                               (juce::Component*) library.getDropDown()})
        if (c != nullptr)
            c->setExplicitFocusOrder(order++);
    for (auto* tab : view.getTabs())
        tab->setExplicitFocusOrder(order++);

    // A widget being edited is chosen first; failing that, the first that is not a label, as
    // labels are mostly captions.
    juce::Component* target = nullptr;
    bool editing = false;
    for (auto* w : view.getWidgets())
        if (auto* p = dynamic_cast<QVSEffectParam*>(w); p != nullptr && p->isEditing())
        {
            target = w;
            editing = true;
            break;
        }
    if (target == nullptr)
        for (auto* w : view.getWidgets())
            if (dynamic_cast<QVSLabelComponent*>(w) == nullptr)
            {
                target = w;
                break;
            }
    // The edited widget already has the highlight, and setting it again could disturb the entry
    // under way.
    if (editing && target == view.getHighlighted())
        return;
    setHighlightedWidget(target);
}

// Compares the text only. Tabs out of use keep their last text and are searched too, so a caller
// that needs a visible tab must test for that.
int EffectEditorContent::findPageTab(const juce::String& name) const
{
    for (int i = 0; i < view.getTabs().size(); ++i)
        if (view.getTabs()[i]->getButtonText() == name)
            return i;
    return -1;
}

juce::Array<QVSEffectParam*> EffectEditorContent::getCandidateWidgets() const
{
    juce::Array<QVSEffectParam*> candidates;
    auto* content = findParentComponentOfClass<Kr5ContentComponent>();
    // The sequencer's controls live in an overlay and not in the view's widget list, so they are
    // added while it is open. They come first, and findWidget therefore prefers them when an id
    // occurs in both places.
    if (content != nullptr && content->getOverlays().isShowing(OverlayId::sequencer))
        for (auto* c : content->getOverlays().controlsOf(OverlayId::sequencer))
            if (auto* p = dynamic_cast<QVSEffectParam*>(c))
                candidates.add(p);
    for (auto* w : view.getWidgets())
        if (auto* p = dynamic_cast<QVSEffectParam*>(w))
            candidates.add(p);
    return candidates;
}

QVSEffectParam* EffectEditorContent::findWidget(int16_t blockId, int16_t parameterId) const
{
    // Block 0 stands for the shown block, which lets callers such as placeFxLoopGraphic name just
    // a parameter.
    const auto block = blockId == 0 ? (int16_t) view.getBlockId() : blockId;
    for (auto* p : getCandidateWidgets())
        if (p->getBlockId() == block && p->getParameterId() == parameterId)
            return p;
    return nullptr;
}

// Finds the parameters whose displayed values may change along with the given one, so they can be
// queried again. Ids are added to what the caller's array already holds, and the result tells
// whether that array is filled at the end.
bool EffectEditorContent::collectDependentWidgets(int16_t blockId, int16_t parameterId, juce::Array<int16_t>& ids) const
{
    const auto block = blockId == 0 ? (int16_t) view.getBlockId() : blockId;
    if (const auto* effects = mirror != nullptr ? mirror->getEffects() : nullptr)
    {
        // The bypass mode parameter has its modifier filed under 255, so the search uses that key.
        // A parameter driven by a modifier gives no dependents, and the array is left as it was.
        const auto key = getBypassModeParamId((uint16_t) block, parameterId) ? (int16_t) 255 : parameterId;
        for (auto* slot : effects->modifierSlots)
            if (slot->blockId == block && slot->paramId == key && slot->entries[0].value != 0)
                return false;
    }

    juce::Array<int16_t> taken;
    for (auto* p : getCandidateWidgets())
        if (p->getBlockId() == block && p->getLockedParameterIds().contains(parameterId))
            taken.addIfNotAlreadyThere(p->getParameterId());

    const int32_t type = ParamControlUtilities::blockTypeOf((uint16_t) block);
    const auto add = [&taken](std::initializer_list<int16_t> more)
    {
        for (auto id : more)
            taken.addIfNotAlreadyThere(id);
    };
    if (type == BLOCKTYPE_DELAY)
    {
        // These three depend on one another, so a change of one brings in the other two: parameter
        // 4 adds 3 and 6.
        if (parameterId == 3)
            add({4, 6});
        else if (parameterId == 4)
            add({3, 6});
        else if (parameterId == 6)
            add({3, 4});
    }
    else if (type == BLOCKTYPE_PITCH && parameterId == 83)
        add({6});

    // Linked ids are added above without a look at the page, so those without a widget are dropped
    // here; a query for them would have nothing to update.
    for (auto id : taken)
        if (findWidget(block, id) != nullptr)
            ids.addIfNotAlreadyThere(id);
    return ! ids.isEmpty();
}
