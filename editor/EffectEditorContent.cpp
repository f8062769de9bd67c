/*
 * Sets up the effect page from a skin and the owner's services, then handles its scaling,
 * highlight, enabled state, page changes and painting. Widget and tab events enter through
 * callbacks that the constructor hands to the view. A tab click reaches selectPage, which either
 * selects the block that owns the wanted page or builds the page, fills in its values and restarts
 * the graph query and the knob reports. clearControls takes the widgets down again and drops the
 * highlight if it sat on one of them.
 */
#include "editor/EffectEditorContent.h"

#include "ui/DesktopLauncher.h"

#include "editor/Kr5ContentComponent.h"
#include "midi/MidiProcessing.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExTransaction.h"
#include "model/GlobalConfiguration.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/BlockLibraryManager.h"
#include "model/BlockImageSet.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/Kr5ImageDepot.h"
#include "model/LayoutNameTables.h"
#include "requests/PresetManager.h"
#include "skin/Kr5ControlManager.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "widgets/ControlFactory.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/FxConfigGraphic.h"
#include "widgets/QVSBorderedImageComponent.h"
#include "widgets/QVSGraphComponent.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/SkinWidgetBuilder.h"
#include "widgets/XYToggleComponent.h"

EffectEditorContent::EffectEditorContent(EditorWindow* owner, const SkinManager* skinManager,
                                         const EditorServices& given)
    : services(given), window(owner), skin(skinManager)
{
    // These are working copies that the setters can change later; the record itself stays as it
    // was given and serves as the last fallback for the definitions.
    presetManager = services.presetManager;
    mirror = services.mirror;
    layoutManager = services.layouts;
    controlManager = services.controls;
    imageDepot = services.depot;
    uiTexts = services.texts;
    commandTarget = services.commands;
    setOpaque(true);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    view.loadSkin(*this,
                  {[this](QVSEffectParam& widget) { listenTo(widget); },
                   [this](XYToggleComponent::Event event) { xyToggleEvent(event); }},
                  skin, services, library);
    const auto& background = view.getBackground();
    // Bounds narrower or lower than one pixel count as unset. The background's size fills them in,
    // so this has to follow loadSkin.
    if (designBounds.getWidth() < 1 || designBounds.getHeight() < 1)
        designBounds = {view.getSkinPosition().x, view.getSkinPosition().y, background.getWidth(),
                        background.getHeight()};
    view.createTabs(*this, skin, services, [this](juce::Button* tab) { selectPage(tab); });
    // The header parts start hidden. Any of them may be null, because a page without a skin has no
    // header widgets.
    for (juce::Component* c :
         {(juce::Component*) view.getEffectIcon(), (juce::Component*) view.getEffectName(),
          (juce::Component*) view.getXYToggle(), (juce::Component*) view.getTypeDropDown(),
          (juce::Component*) library.getOwnedDropDown(), (juce::Component*) view.getConfigurationBorder(),
          (juce::Component*) view.getConfigurationGraphic()})
        if (c != nullptr)
            c->setVisible(false);
    if (auto* title = view.getConfigurationTitle())
        title->setVisible(false);
}

EffectEditorContent::~EffectEditorContent()
{
    // The local name hides the panel member: this is the library manager, which gets to write its
    // entry while the page and its parts still exist.
    if (auto* library = getBlockLibrary())
        library->writeEntry();
    clearControls();
    // clearControls leaves the tabs alone, so they are detached here, before the view that holds
    // them is destroyed.
    for (auto* tab : view.getTabs())
        removeChildComponent(tab);
}

void EffectEditorContent::applyScale(bool apply)
{
    // The page scales itself first, because layoutChildren hands this page's scaleFactor on to the
    // children.
    applyScaleTo(*this, apply);
    layoutChildren();
}

void EffectEditorContent::layoutChildren()
{
    // Null entries are harmless in this list: the dynamic_cast below turns them into null and they
    // are skipped, as are parts that cannot be resized.
    juce::Array<juce::Component*> parts{view.getEffectIcon(), view.getEffectName(), view.getXYToggle(),
                                        view.getTypeDropDown(), library.getOwnedDropDown()};
    for (auto* tab : view.getTabs())
        parts.add(tab);
    for (auto* w : view.getWidgets())
        parts.add(w);
    for (auto* c : parts)
        if (auto* r = dynamic_cast<QVSResizableComponent*>(c))
        {
            r->setScaleFactor(scaleFactor);
            r->applyScale(false);
        }
}

void EffectEditorContent::setHighlightedWidget(juce::Component* widget)
{
    view.setHighlighted(widget);
    repaint();
    if (widget == nullptr)
        return;
    // The outline is already set at this point; what follows decides about the keyboard focus
    // alone. An open preset list or a readout being edited keeps it, since taking the focus would
    // interrupt the user's typing or choosing.
    if (auto* list = view.getPresetListOverlay(); list != nullptr && list->isVisible())
        return;
    for (auto* w : view.getWidgets())
        if (auto* p = dynamic_cast<QVSEffectParam*>(w))
            if (p->isEditing())
                return;
    // A click in the grid or a field of the strip keeps its focus: the grid's
    // arrows must not turn the knob a block's new page shows.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
        focused != nullptr && focused != this && ! isParentOf(focused) && ! focused->isParentOf(this) &&
        focused->isShowing())
        return;
    // A page built while it is not on the screen takes no focus.
    if (juce::Component::getCurrentlyModalComponent() == nullptr && widget->isShowing())
        widget->grabKeyboardFocus();
}

void EffectEditorContent::setControlsEnabled(bool enabled)
{
    view.setControlsEnabled(enabled);
    for (juce::Component* c : {(juce::Component*) view.getXYToggle(), (juce::Component*) view.getTypeDropDown(),
                               (juce::Component*) library.getDropDown()})
        if (c != nullptr)
            c->setEnabled(enabled);
    for (auto* tab : view.getTabs())
        tab->setEnabled(enabled);
    // Labels stay readable whatever the link does.
    juce::Array<juce::Component*> controls(view.getWidgets().begin(), view.getWidgets().size());
    // The list is a copy of the view's, so the sequencer's controls can join this pass without
    // becoming widgets of the page.
    if (auto* content = findParentComponentOfClass<Kr5ContentComponent>())
        if (content->getOverlays().isShowing(OverlayId::sequencer))
            controls.addArray(content->getOverlays().controlsOf(OverlayId::sequencer));
    for (auto* w : controls)
        if (dynamic_cast<juce::Label*>(w) == nullptr)
            w->setEnabled(enabled);
}

void EffectEditorContent::clearControls()
{
    // The comparison with the highlight is made while the widgets still exist; the highlight is
    // reset only after the list is emptied, so no pointer to a deleted widget stays behind.
    bool highlightGone = false;
    for (auto* w : view.getWidgets())
    {
        // An edit in progress is cancelled before its widget leaves the page.
        if (auto* p = dynamic_cast<QVSEffectParam*>(w))
            p->cancelEditing();
        removeChildComponent(w);
        highlightGone = highlightGone || w == view.getHighlighted();
    }
    view.getWidgets().clear();
    if (highlightGone)
        setHighlightedWidget(nullptr);
    // Both parts are detached while the view still knows them; afterwards its pointers are set to
    // null.
    for (auto* part : {(juce::Component*) view.getGraph(), view.getFootswitchGrid()})
        if (part != nullptr)
            removeChildComponent(part);
    view.setGraph(nullptr);
    view.setFootswitchGrid(nullptr);
    if (auto* title = view.getFootswitchTitle())
        title->setVisible(false);
    if (auto* info = view.getFootswitchInfo())
        info->setVisible(false);
    live.clearRefreshIds();
    repaint();
}

void EffectEditorContent::selectPageRelative(bool next)
{
    juce::Array<juce::Button*> visible;
    for (auto* tab : view.getTabs())
        if (tab->isVisible())
            visible.add(tab);
    if (visible.isEmpty())
        return;
    if (auto* content = findParentComponentOfClass<Kr5ContentComponent>())
        if (content->isAnyOverlayVisible())
            return;

    // Steps go by tab, whichever pages the tabs show.
    const int current = findCurrentTab();
    // With no current tab the start lies just outside the list, so that one step lands on an end:
    // next goes from -1 to 0, previous from size to size - 1. With three visible tabs, next from 2
    // gives 3 and wraps to 0, and previous from 0 gives -1 and wraps to 2.
    int position = current >= 0 ? visible.indexOf(view.getTabs()[current]) : (next ? -1 : visible.size());
    position += next ? 1 : -1;
    if (position >= visible.size())
        position = 0;
    else if (position < 0)
        position = visible.size() - 1;
    selectPage(visible[position]);
}

void EffectEditorContent::selectPage(juce::Button* tab)
{
    // A null tab skips the marking and shows the current page index afresh; a button that is not
    // one of the view's tabs changes nothing.
    if (tab != nullptr)
    {
        const int position = view.getTabs().indexOf(tab);
        if (position < 0)
            return;
        // The toggle states change without notification, so marking a tab does not set off another
        // selection.
        for (auto* t : view.getTabs())
            t->setToggleState(t == tab, juce::dontSendNotification);
        if (view.movePageIndex(getTabPageIndex(*tab, position)))
            repaint();
    }

    // A page of another block is built once that block's values are in.
    const auto* page = getCurrentPage();
    if (page != nullptr && page->effectId != 0 && (uint16_t) page->effectId != view.getBlockId())
    {
        // The chosen index is saved and written back after the block selection, so the page the
        // user asked for stays chosen whatever index the selection leaves.
        const int selected = view.getPageIndex();
        gridBlockSelected(page->effectId, false);
        view.setPageIndex(selected);
        view.setPageShown(true);
        return;
    }
    // The widgets have to exist before values can be put into them, so building comes first.
    buildPage();
    refreshPageValues();
    startGraphQuery();
    updateBroadcastList(false);
}

void EffectEditorContent::paint(juce::Graphics& g)
{
    if (view.getBackground().isValid())
        g.drawImage(view.getBackground(), getLocalBounds().toFloat());
    else
        g.fillAll(juce::Colours::black);
    if (view.isPageShown() && layoutManager != nullptr)
        if (auto* layout = layoutManager->findPageLayout(view.getLayoutId()))
            if (layout->background.isValid())
                g.drawImageAt(layout->background, layout->backgroundX, layout->backgroundY);
    if (auto* highlighted = view.getHighlighted(); highlighted != nullptr && highlighted->isVisible())
    {
        // The outline lies two pixels outside the widget on each side: one of 40 by 20 gets a
        // rectangle of 44 by 24. Children are painted over their parent, so a line inside the
        // bounds would be covered.
        const auto r = highlighted->getBounds().expanded(2);
        drawDashedRectangle(g, r.withSize(juce::jmax(0, r.getWidth()), juce::jmax(0, r.getHeight())),
                            juce::Colours::white, 0.25f);
    }
    library.paintDropTarget(g);
}

void EffectEditorContent::setPresetManager(PresetManager* manager)
{
    presetManager = manager;
    // Manager and mirror change together, so a null manager also leaves the page without a mirror.
    mirror = manager != nullptr ? &manager->getMirrorView() : nullptr;
}

// What the page was given, else what its request engine works with, else
// the program's own.
EffectManager* EffectEditorContent::definitionsFallbackModel() const
{
    // Once there is a request engine its answer stands, even a null one; the record is consulted
    // only without an engine.
    if (presetManager != nullptr)
        return presetManager->getEffectModel();
    return services.effects;
}

GlobalConfiguration* EffectEditorContent::definitionsFallbackSettings() const
{
    if (presetManager != nullptr)
        return presetManager->config;
    return services.config;
}

void EffectEditorContent::readDefinitionsCache()
{
    // Model and settings are looked up at each call, so a preset manager set later counts from the
    // next read or write.
    definitions.read(definitionsFallbackModel(), definitionsFallbackSettings());
}

void EffectEditorContent::writeDefinitionsCache()
{
    definitions.write(definitionsFallbackModel(), definitionsFallbackSettings());
}
