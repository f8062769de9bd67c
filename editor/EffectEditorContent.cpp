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

namespace
{
// A page tab drawn from the control manager's "tab" style.
class PageTab : public juce::Button, public QVSResizableComponent
{
public:
    PageTab(const TabStyle& s, const juce::Font& f, const juce::String& text) : juce::Button(text), style(s), font(f)
    {
        setClickingTogglesState(false);
        setWantsKeyboardFocus(false);
    }

    void paintButton(juce::Graphics& g, bool over, bool down) override
    {
        const auto& image = getToggleState() ? style.imageDown : style.imageUp;
        if (image.isValid())
            g.drawImage(image, getLocalBounds().toFloat());
        const auto colour = getToggleState() ? style.labelFontColorActive
                            : down           ? style.labelFontColorDown
                            : over           ? style.labelFontColorOver
                                             : style.labelFontColor;
        auto area = style.labelTextRect;
        if (area.getWidth() == 0)
            area.setWidth(getWidth());
        if (area.getHeight() == 0)
            area.setHeight(getHeight());
        g.setColour(juce::Colour(colour));
        g.setFont(font);
        g.drawFittedText(getButtonText(), area, juce::Justification(style.labelTextJustify), 1, 0.8f);
    }
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

private:
    const TabStyle& style;
    juce::Font font;
};

// Read-only text in the page: no caret, no menu, the normal cursor.
void makeReadOnlyText(juce::TextEditor& editor)
{
    editor.setMultiLine(true, true);
    editor.setReadOnly(true);
    editor.setCaretVisible(false);
    editor.setPopupMenuEnabled(false);
    editor.setMouseCursor(juce::MouseCursor::NormalCursor);
}

int layoutIdOf(const juce::String& name)
{
    int32_t id = 0;
    return findLayoutName(pageLayoutNames, name, id) ? id : 0;
}
} // namespace

EffectEditorContent::EffectEditorContent(EditorWindow* owner, const SkinManager* skinManager,
                                         const EditorServices& given)
    : services(given), window(owner), skin(skinManager)
{
    presetManager = services.presetManager;
    layoutManager = services.layouts;
    controlManager = services.controls;
    imageDepot = services.depot;
    uiTexts = services.texts;
    commandTarget = services.commands;
    setOpaque(true);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    loadSkin();
    if (designBounds.getWidth() < 1 || designBounds.getHeight() < 1)
        designBounds = {skinPosition.x, skinPosition.y, backgroundImage.getWidth(), backgroundImage.getHeight()};
    createPageTabs();
    for (juce::Component* c :
         {(juce::Component*) effectIcon.get(), (juce::Component*) effectNameLabel.get(),
          (juce::Component*) xyToggle.get(), (juce::Component*) effectTypeDropDown.get(),
          (juce::Component*) ownedLibraryDropDown.get(), (juce::Component*) configurationBorder.get(),
          (juce::Component*) configurationTitle.get(), (juce::Component*) configurationGraphic.get()})
        if (c != nullptr)
            c->setVisible(false);
}

EffectEditorContent::~EffectEditorContent()
{
    if (auto* library = getBlockLibrary())
        library->writeEntry();
    clearControls();
    for (auto* tab : pageTabs)
        removeChildComponent(tab);
}

void EffectEditorContent::loadSkin()
{
    const auto* section = skin != nullptr ? SkinValues::findSection(skin->getSkinRoot(), "EffectEditorSkin") : nullptr;
    if (section != nullptr)
    {
        const WidgetAttributes root(*section);
        if (root.has("background"))
            backgroundImage = root.image("background");
        skinPosition = {root.integer("positionX"), root.integer("positionY")};
        setSize(backgroundImage.getWidth(), backgroundImage.getHeight());

        for (auto* e : SkinValues::widgetsOf(section))
        {
            const WidgetAttributes a(*e);
            const auto name = a.text("name");
            if (name == "effectName")
            {
                effectNameLabel = SkinWidgetBuilder(*skin).createLabel(e, name);
                effectNameLabel->setWantsKeyboardFocus(false);
                addAndMakeVisible(*effectNameLabel);
            }
            else if (name == "effectIcon")
            {
                effectIcon = std::make_unique<QVSBorderedImageComponent>();
                effectIcon->borderWidth = a.integer("borderWidth");
                effectIcon->borderColour = a.hexColour("borderColor");
                // Sized for a block icon (the first set drawing block 100); the
                // header sets the picture.
                const int border = 2 * effectIcon->borderWidth;
                juce::Image icon;
                if (imageDepot != nullptr)
                    if (auto* set = imageDepot->findImageSet(100))
                        icon = set->icon;
                effectIcon->setBounds(a.integer("positionX"), a.integer("positionY"), icon.getWidth() + border,
                                      icon.getHeight() + border);
                effectIcon->setWantsKeyboardFocus(false);
                addChildComponent(*effectIcon);
            }
            else if (name == "XYToggle")
            {
                xyToggle = std::make_unique<XYToggleComponent>(skin);
                xyToggle->setBounds(a.integer("positionX"), a.integer("positionY"), xyToggle->controlWidth,
                                    xyToggle->controlHeight);
                xyToggle->designBounds = xyToggle->getBounds();
                xyToggle->setWantsKeyboardFocus(true);
                xyToggle->setFocusContainerType(FocusContainerType::focusContainer);
                xyToggle->setName("XYToggle");
                xyToggle->addChangeListener(this);
                // The style's texts and colours, as the control manager lays
                // them out on a switch of this kind.
                if (controlManager != nullptr && xyToggle->toggle != nullptr)
                    if (auto styled =
                            ControlFactory::createSingleLineToggle(*controlManager, controlManager->xyToggleStyle))
                    {
                        xyToggle->toggle->labels[0] = styled->labels[0];
                        xyToggle->toggle->labels[1] = styled->labels[1];
                        xyToggle->toggle->repaint();
                    }
                addAndMakeVisible(*xyToggle);
            }
            else if (name == "effectTypesDropDown" || name == "blocksLibraryDropDown")
            {
                const bool library = name == "blocksLibraryDropDown";
                if (controlManager == nullptr)
                    continue;
                auto dropDown = ControlFactory::createParamDropDown(*controlManager, 2, library ? 2 : 0, 1,
                                                                    a.text("labelText"), uiTexts);
                if (dropDown == nullptr)
                    continue;
                dropDown->setTopLeftPosition(a.integer("positionX"), a.integer("positionY"));
                dropDown->addChangeListener(this);
                addAndMakeVisible(*dropDown);
                if (library)
                {
                    libraryCleanColour = a.hexColour("colorLibraryMatch");
                    libraryChangedColour = a.hexColour("colorLibraryChange");
                    dropDown->alwaysNotify = true;
                    ownedLibraryDropDown = std::move(dropDown);
                    libraryDropDown = ownedLibraryDropDown.get();
                }
                else
                    effectTypeDropDown = std::move(dropDown);
            }
            else if (name == "modifierLabel")
            {
                modifierNormalText = a.hexColour("normalTextColor");
                modifierNormalBg = a.hexColour("normalBgColor");
                modifierOverText = a.hexColour("mouseOverTextColor");
                modifierOverBg = a.hexColour("mouseOverBgColor");
                modifierSelectedText = a.hexColour("selectedTextColor");
                modifierSelectedBg = a.hexColour("selectedBgColor");
            }
            else if (name == "fileDropTarget")
                dropTargetColour = a.hexColour("color");
            else if (name == "footswitchFunctionTitle")
            {
                footswitchTitle = SkinWidgetBuilder(*skin).createLabel(e, name);
                footswitchTitle->useAlpha = false;
                addChildComponent(*footswitchTitle);
            }
            else if (name == "footswitchFunctionInfo")
            {
                footswitchInfo = SkinWidgetBuilder(*skin).createTextEditor(e, name);
                makeReadOnlyText(*footswitchInfo);
                addChildComponent(*footswitchInfo);
            }
            else if (name == "fxConfigBorder")
            {
                configurationBorder = std::make_unique<juce::GroupComponent>();
                configurationBorder->setBounds(a.integer("positionX"), a.integer("positionY"), a.integer("width"),
                                               a.integer("height"));
                configurationBorder->setColour(juce::GroupComponent::outlineColourId,
                                               juce::Colour(a.hexColour("color")));
                addChildComponent(*configurationBorder);
            }
            else if (name == "fxConfigTitle")
            {
                configurationTitle = SkinWidgetBuilder(*skin).createTextEditor(e, name);
                makeReadOnlyText(*configurationTitle);
                configurationTitle->setText(a.text("text"), false);
                addChildComponent(*configurationTitle);
            }
            else if (name == "fxConfigGraphic")
            {
                configurationGraphic = ControlFactory::createFxConfigGraphic(skin, a.integer("positionX"),
                                                                             a.integer("positionY"), services.effects);
                if (configurationGraphic == nullptr)
                    continue;
                configurationGraphic->blockColour = a.hexColour("blockColor");
                configurationGraphic->fxLoopColour = a.hexColour("fxLoopColor");
                configurationGraphic->linkColour = a.hexColour("linkColor");
                configurationGraphic->repaint();
                addChildComponent(*configurationGraphic);
            }
        }
    }
    readPageLayouts();
}

void EffectEditorContent::readPageLayouts()
{
    const auto* section = skin != nullptr ? SkinValues::findSection(skin->getSkinRoot(), "PageLayouts") : nullptr;
    if (section == nullptr || layoutManager == nullptr)
        return;
    for (auto* e : section->getChildWithTagNameIterator("PageLayout"))
    {
        const WidgetAttributes a(*e);
        auto layout = std::make_unique<PageLayout>();
        layout->layoutId = layoutIdOf(a.text("name"));
        if (a.has("background"))
            layout->background = a.image("background");
        layout->backgroundX = a.integer("backgroundX");
        layout->backgroundY = a.integer("backgroundY");
        layout->parametersX = a.integer("parametersX");
        layout->parametersY = a.integer("parametersY");
        layout->parametersSpacingX = a.integer("parametersSpacingX");
        layout->parametersSpacingY = a.integer("parametersSpacingY");
        layout->mixerX = a.integer("mixerX");
        layout->mixerY = a.integer("mixerY");
        layout->mixerSpacingX = a.integer("mixerSpacingX");
        layout->mixerSpacingY = a.integer("mixerSpacingY");
        if (a.has("monitor"))
        {
            layout->hasMonitor = true;
            layout->monitor = a.image("monitor");
            layout->monitorX = a.integer("monitorX");
            layout->monitorY = a.integer("monitorY");
            layout->graphGridRect = a.rectangle("graphGridRect");
            layout->graphGridLineColour = juce::Colour(a.hexColour("graphGridLineColor"));
            layout->graphLineColour = juce::Colour(a.hexColour("graphLineColor"));
            layout->graphLineThickness = (float) a.decimal("graphLineThickness");
            layout->graphCenterYZero = a.text("graphCenterYZero") == "true";
        }
        if (layoutManager->findPageLayout(layout->layoutId) == nullptr)
            layoutManager->pageLayouts.add(layout.release());
    }
}

void EffectEditorContent::createPageTabs()
{
    if (controlManager == nullptr || skin == nullptr || ! controlManager->tabStyle.valid)
        return;
    const auto& style = controlManager->tabStyle;
    const auto font = SkinValues::toFont(*skin, style.labelFont, style.labelFontSize);
    for (int i = 0; i < style.maxButtonCount; ++i)
    {
        auto* tab = pageTabs.add(new PageTab(style, font, "Page " + juce::String(i + 1)));
        tab->setBounds(style.controlBounds.withPosition(style.tabPositionX + i * style.tabSpacingX,
                                                        style.tabPositionY + i * style.tabSpacingY));
        tab->onClick = [this, tab] { selectPage(tab); };
        addChildComponent(*tab);
    }
}

void EffectEditorContent::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    layoutChildren();
}

void EffectEditorContent::layoutChildren()
{
    juce::Array<juce::Component*> parts{effectIcon.get(), effectNameLabel.get(), xyToggle.get(),
                                        effectTypeDropDown.get(), ownedLibraryDropDown.get()};
    for (auto* tab : pageTabs)
        parts.add(tab);
    for (auto* w : pageWidgets)
        parts.add(w);
    for (auto* c : parts)
        if (auto* r = dynamic_cast<QVSResizableComponent*>(c))
        {
            r->scaleFactor = scaleFactor;
            r->applyScale(false);
        }
}

void EffectEditorContent::setHighlightedWidget(juce::Component* widget)
{
    highlightedWidget = widget;
    repaint();
    if (widget == nullptr)
        return;
    if (presetListOverlay != nullptr && presetListOverlay->isVisible())
        return;
    for (auto* w : pageWidgets)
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
    controlsEnabled = enabled;
    for (juce::Component* c : {(juce::Component*) xyToggle.get(), (juce::Component*) effectTypeDropDown.get(),
                               (juce::Component*) libraryDropDown})
        if (c != nullptr)
            c->setEnabled(enabled);
    for (auto* tab : pageTabs)
        tab->setEnabled(enabled);
    // Labels stay readable whatever the link does.
    juce::Array<juce::Component*> controls(pageWidgets.begin(), pageWidgets.size());
    if (auto* content = findParentComponentOfClass<Kr5ContentComponent>())
        if (content->getOverlays().isShowing(OverlayId::sequencer))
            controls.addArray(content->getOverlays().controlsOf(OverlayId::sequencer));
    for (auto* w : controls)
        if (dynamic_cast<juce::Label*>(w) == nullptr)
            w->setEnabled(enabled);
}

void EffectEditorContent::clearControls()
{
    bool highlightGone = false;
    for (auto* w : pageWidgets)
    {
        if (auto* p = dynamic_cast<QVSEffectParam*>(w))
            p->cancelEditing();
        removeChildComponent(w);
        highlightGone = highlightGone || w == highlightedWidget;
    }
    pageWidgets.clear();
    if (highlightGone)
        setHighlightedWidget(nullptr);
    for (auto* part : {(juce::Component*) graphComponent.get(), footswitchGrid.get()})
        if (part != nullptr)
            removeChildComponent(part);
    graphComponent.reset();
    footswitchGrid.reset();
    if (footswitchTitle != nullptr)
        footswitchTitle->setVisible(false);
    if (footswitchInfo != nullptr)
        footswitchInfo->setVisible(false);
    pendingRefreshIds.clear();
    repaint();
}

void EffectEditorContent::selectPageRelative(bool next)
{
    juce::Array<juce::Button*> visible;
    for (auto* tab : pageTabs)
        if (tab->isVisible())
            visible.add(tab);
    if (visible.isEmpty())
        return;
    if (auto* content = findParentComponentOfClass<Kr5ContentComponent>())
        if (content->isAnyOverlayVisible())
            return;

    // Steps go by tab, whichever pages the tabs show.
    const int current = findCurrentTab();
    int position = current >= 0 ? visible.indexOf(pageTabs[current]) : (next ? -1 : visible.size());
    position += next ? 1 : -1;
    if (position >= visible.size())
        position = 0;
    else if (position < 0)
        position = visible.size() - 1;
    selectPage(visible[position]);
}

void EffectEditorContent::selectPage(juce::Button* tab)
{
    if (tab != nullptr)
    {
        const int position = pageTabs.indexOf(tab);
        if (position < 0)
            return;
        for (auto* t : pageTabs)
            t->setToggleState(t == tab, juce::dontSendNotification);
        const int index = getTabPageIndex(*tab, position);
        if (index != currentPageIndex)
        {
            previousPageIndex = currentPageIndex;
            currentPageIndex = index;
            repaint();
        }
    }

    // A page of another block is built once that block's values are in.
    const auto* page = getCurrentPage();
    if (page != nullptr && page->effectId != 0 && (uint16_t) page->effectId != currentBlockId)
    {
        const int selected = currentPageIndex;
        gridBlockSelected(page->effectId, false);
        currentPageIndex = selected;
        pageShown = true;
        return;
    }
    buildPage();
    refreshPageValues();
    startGraphQuery();
    updateBroadcastList(false);
}

void EffectEditorContent::paint(juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage(backgroundImage, getLocalBounds().toFloat());
    else
        g.fillAll(juce::Colours::black);
    if (pageShown && layoutManager != nullptr)
        if (auto* layout = layoutManager->findPageLayout(currentLayoutId))
            if (layout->background.isValid())
                g.drawImageAt(layout->background, layout->backgroundX, layout->backgroundY);
    if (highlightedWidget != nullptr && highlightedWidget->isVisible())
    {
        const auto r = highlightedWidget->getBounds().expanded(2);
        drawDashedRectangle(g, r.withSize(juce::jmax(0, r.getWidth()), juce::jmax(0, r.getHeight())),
                            juce::Colours::white, 0.25f);
    }
    if (dropHighlightOn)
        drawDashedRectangle(g, dropHighlightRect, juce::Colour(dropTargetColour), dropTargetThickness);
}
