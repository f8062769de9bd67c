#include "editor/EffectPageView.h"

#include "editor/EffectLibraryPanel.h"
#include "ui/EditorServices.h"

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
#include "widgets/BuiltWidget.h"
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

// Read-only text of the skin's, hidden until the page asks for it.
std::unique_ptr<ShownTextEditor> readOnlyText(juce::Component& page, const SkinManager& skin,
                                              const juce::XmlElement& element, const juce::String& name)
{
    auto look = std::make_shared<juce::XmlElement>(element);
    auto make = [&skin, look, name]
    {
        auto editor = SkinWidgetBuilder(skin).createTextEditor(look.get(), name);
        makeReadOnlyText(*editor);
        return editor;
    };
    auto text = std::make_unique<ShownTextEditor>(page, make, ShownTextEditor::Wire(), false);
    text->setBounds(WidgetAttributes(element).rectangle("bounds"));
    return text;
}

// The page builds its two labels from the skin and everything else itself;
// the values-only entries give colours.
const std::vector<WidgetDefault> widgetTable{{"effectName", WidgetKind::label},
                                             {"footswitchFunctionTitle", WidgetKind::label, WidgetFlag::hiddenAtStart},
                                             {"effectIcon", WidgetKind::custom},
                                             {"XYToggle", WidgetKind::custom},
                                             {"effectTypesDropDown", WidgetKind::custom},
                                             {"blocksLibraryDropDown", WidgetKind::custom},
                                             {"footswitchFunctionInfo", WidgetKind::custom},
                                             {"fxConfigBorder", WidgetKind::custom},
                                             {"fxConfigTitle", WidgetKind::custom},
                                             {"fxConfigGraphic", WidgetKind::custom},
                                             {"modifierLabel", WidgetKind::none},
                                             {"fileDropTarget", WidgetKind::none}};

int layoutIdOf(const juce::String& name)
{
    int32_t id = 0;
    return findLayoutName(pageLayoutNames, name, id) ? id : 0;
}
} // namespace

EffectPageView::EffectPageView() = default;

EffectPageView::~EffectPageView()
{
    widgets.clear();
    graph.reset();
    footswitchGrid.reset();
}

bool EffectPageView::movePageIndex(int index)
{
    if (index == pageIndex)
        return false;
    previousPageIndex = pageIndex;
    pageIndex = index;
    return true;
}

void EffectPageView::setXYToggle(std::unique_ptr<XYToggleComponent> toggle)
{
    xyToggle = std::move(toggle);
}

void EffectPageView::setTypeDropDown(std::unique_ptr<DropDownLargeList> list)
{
    typeDropDown = std::move(list);
}

void EffectPageView::setGraph(std::unique_ptr<QVSGraphComponent> shown)
{
    graph = std::move(shown);
}

void EffectPageView::setFootswitchGrid(std::unique_ptr<juce::Component> grid)
{
    footswitchGrid = std::move(grid);
}

void EffectPageView::loadSkin(juce::Component& page, const Ears& ears, const SkinManager* skin,
                              const EditorServices& services, EffectLibraryPanel& libraryPanel)
{
    auto* controlManager = services.controls;
    auto* imageDepot = services.depot;
    auto* uiTexts = services.texts;
    skinReport = {};
    const auto* section = skin != nullptr ? skin->getDocument().section("EffectEditorSkin") : nullptr;
    if (section != nullptr)
    {
        const auto root = section->attributes();
        if (root.has("background"))
            background = root.image("background");
        skinPosition = {root.integer("positionX"), root.integer("positionY")};
        page.setSize(background.getWidth(), background.getHeight());

        const SkinWidgetBuilder builder(*skin);
        for (const auto& spec : section->bind(widgetTable, skinReport))
        {
            const auto a = spec.attributes();
            const auto& name = spec.name;
            auto made = builder.build(spec, {});
            if (name == "effectName")
            {
                effectName = builtAs<QVSLabelComponent>(std::move(made));
                effectName->setWantsKeyboardFocus(false);
                page.addAndMakeVisible(*effectName);
            }
            else if (name == "effectIcon")
            {
                effectIcon = std::make_unique<QVSBorderedImageComponent>();
                effectIcon->look().borderWidth = a.integer("borderWidth");
                effectIcon->look().borderColour = a.hexColour("borderColor");
                // Sized for a block icon (the first set drawing block 100); the
                // header sets the picture.
                const int border = 2 * effectIcon->getLook().borderWidth;
                juce::Image icon;
                if (imageDepot != nullptr)
                    if (auto* set = imageDepot->findImageSet(100))
                        icon = set->icon;
                effectIcon->setBounds(a.integer("positionX"), a.integer("positionY"), icon.getWidth() + border,
                                      icon.getHeight() + border);
                effectIcon->setWantsKeyboardFocus(false);
                page.addChildComponent(*effectIcon);
            }
            else if (name == "XYToggle")
            {
                xyToggle = std::make_unique<XYToggleComponent>(skin);
                xyToggle->setBounds(a.integer("positionX"), a.integer("positionY"), xyToggle->getControlWidth(),
                                    xyToggle->getControlHeight());
                xyToggle->setDesignBounds(xyToggle->getBounds());
                xyToggle->setWantsKeyboardFocus(true);
                xyToggle->setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
                xyToggle->setName("XYToggle");
                xyToggle->setEventCallback(ears.xyToggle);
                // The style's texts and colours, as the control manager lays
                // them out on a switch of this kind.
                if (controlManager != nullptr && xyToggle->getToggle() != nullptr)
                    if (auto styled =
                            ControlFactory::createSingleLineToggle(*controlManager, controlManager->getXyToggleStyle()))
                    {
                        xyToggle->getToggle()->look().labels[0] = styled->getLook().labels[0];
                        xyToggle->getToggle()->look().labels[1] = styled->getLook().labels[1];
                        xyToggle->getToggle()->repaint();
                    }
                page.addAndMakeVisible(*xyToggle);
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
                if (ears.listen)
                    ears.listen(*dropDown);
                page.addAndMakeVisible(*dropDown);
                if (library)
                {
                    libraryPanel.setColours(a.hexColour("colorLibraryMatch"), a.hexColour("colorLibraryChange"));
                    dropDown->setAlwaysNotify(true);
                    libraryPanel.setOwnedDropDown(std::move(dropDown));
                }
                else
                    typeDropDown = std::move(dropDown);
            }
            else if (name == "modifierLabel")
            {
                modifierColours.normalText = a.hexColour("normalTextColor");
                modifierColours.normalBg = a.hexColour("normalBgColor");
                modifierColours.overText = a.hexColour("mouseOverTextColor");
                modifierColours.overBg = a.hexColour("mouseOverBgColor");
                modifierColours.selectedText = a.hexColour("selectedTextColor");
                modifierColours.selectedBg = a.hexColour("selectedBgColor");
            }
            else if (name == "fileDropTarget")
                libraryPanel.setDropTargetColour(a.hexColour("color"));
            else if (name == "footswitchFunctionTitle")
            {
                footswitchTitle = builtAs<QVSLabelComponent>(std::move(made));
                footswitchTitle->look().useAlpha = false;
                page.addChildComponent(*footswitchTitle);
            }
            else if (name == "footswitchFunctionInfo")
            {
                footswitchInfo = readOnlyText(page, *skin, *spec.element, name);
            }
            else if (name == "fxConfigBorder")
            {
                configurationBorder = std::make_unique<juce::GroupComponent>();
                configurationBorder->setBounds(a.integer("positionX"), a.integer("positionY"), a.integer("width"),
                                               a.integer("height"));
                configurationBorder->setColour(juce::GroupComponent::outlineColourId,
                                               juce::Colour(a.hexColour("color")));
                page.addChildComponent(*configurationBorder);
            }
            else if (name == "fxConfigTitle")
            {
                configurationTitle = readOnlyText(page, *skin, *spec.element, name);
                configurationTitle->setText(a.text("text"));
            }
            else if (name == "fxConfigGraphic")
            {
                configurationGraphic = ControlFactory::createFxConfigGraphic(skin, a.integer("positionX"),
                                                                             a.integer("positionY"), services.effects);
                if (configurationGraphic == nullptr)
                    continue;
                configurationGraphic->look().blockColour = a.hexColour("blockColor");
                configurationGraphic->look().fxLoopColour = a.hexColour("fxLoopColor");
                configurationGraphic->look().linkColour = a.hexColour("linkColor");
                configurationGraphic->repaint();
                page.addChildComponent(*configurationGraphic);
            }
        }
    }
    readPageLayouts(skin, services.layouts);
}

void EffectPageView::readPageLayouts(const SkinManager* skin, Kr5EffectLayoutManager* layoutManager)
{
    const auto* section = skin != nullptr ? skin->getDocument().section("PageLayouts") : nullptr;
    if (section == nullptr || layoutManager == nullptr)
        return;
    for (const auto& entry : section->getSections())
    {
        if (! entry.getTag().equalsIgnoreCase("PageLayout"))
            continue;
        const auto a = entry.attributes();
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

void EffectPageView::createTabs(juce::Component& page, const SkinManager* skin, const EditorServices& services,
                                std::function<void(juce::Button*)> clicked)
{
    auto* controlManager = services.controls;
    if (controlManager == nullptr || skin == nullptr || ! controlManager->getTabStyle().valid)
        return;
    const auto& style = controlManager->getTabStyle();
    const auto font = SkinValues::toFont(*skin, style.labelFont, style.labelFontSize);
    for (int i = 0; i < style.maxButtonCount; ++i)
    {
        auto* tab = tabs.add(new PageTab(style, font, "Page " + juce::String(i + 1)));
        tab->setBounds(style.controlBounds.withPosition(style.tabPositionX + i * style.tabSpacingX,
                                                        style.tabPositionY + i * style.tabSpacingY));
        tab->onClick = [clicked, tab] { clicked(tab); };
        page.addChildComponent(*tab);
    }
}
