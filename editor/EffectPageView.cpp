/*
 * Builds the effect page's header, layouts and tabs from the skin. loadSkin matches the
 * EffectEditorSkin section against widgetTable and passes along one finisher per entry name; a
 * finisher makes or receives its widget, puts it on the page and stores it, here or, for the
 * library list, in the library panel. Entries without a widget only hand over colours. The page
 * layouts are read afterwards into the layout manager. createTabs is a separate step that depends
 * on the control manager's tab style. The page is only the parent of these components and does not
 * own them.
 */
#include "editor/EffectPageView.h"

#include "editor/EffectLibraryPanel.h"
#include "ui/EditorServices.h"

#include "ui/DesktopLauncher.h"

#include "editor/Kr5ContentComponent.h"
#include "widgets/BuiltWidget.h"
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
        // A click does not flip the toggle state; it only fires onClick. Which tab looks active is
        // therefore decided by whoever sets the state, and a click that leads to no page change
        // leaves the tabs as they were.
        setClickingTogglesState(false);
        setWantsKeyboardFocus(false);
    }

    void paintButton(juce::Graphics& g, bool over, bool down) override
    {
        // Only the toggle state picks the picture. Hovering and pressing show in the label colour
        // alone.
        const auto& image = getToggleState() ? style.imageDown : style.imageUp;
        if (image.isValid())
            g.drawImage(image, getLocalBounds().toFloat());
        // The order of the tests matters: active wins over pressed, and pressed over hovered, so a
        // tab held down under the mouse gets the pressed colour.
        const auto colour = getToggleState() ? style.labelFontColorActive
                            : down           ? style.labelFontColorDown
                            : over           ? style.labelFontColorOver
                                             : style.labelFontColor;
        // A zero width or height in the style stands for the tab's own, each side by itself: a
        // text area of 0 by 12 on a tab of 60 by 20 becomes 60 by 12. The copy keeps the shared
        // style unchanged.
        auto area = style.labelTextRect;
        if (area.getWidth() == 0)
            area.setWidth(getWidth());
        if (area.getHeight() == 0)
            area.setHeight(getHeight());
        g.setColour(juce::Colour(colour));
        g.setFont(font);
        // One line, which may be squeezed to 80 percent of its width before the text is cut short.
        g.drawFittedText(getButtonText(), area, juce::Justification(style.labelTextJustify), 1, 0.8f);
    }
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

private:
    // A reference, not a copy: the style given to the constructor has to outlive the tab, since
    // each paint reads it.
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
    // The maker holds its own copy of the element and so does not depend on the caller's XML
    // staying alive; the shared pointer keeps the lambda copyable. skin is captured by reference
    // and must live as long as the maker can be called.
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
    // An unknown name gives 0, so all layouts with unknown names share that id.
    int32_t id = 0;
    return findLayoutName(pageLayoutNames, name, id) ? id : 0;
}

// Sized for a block icon (the first set drawing block 100); the header sets
// the picture.
std::unique_ptr<QVSBorderedImageComponent> makeEffectIcon(const WidgetAttributes& a, const Kr5ImageDepot* imageDepot)
{
    auto icon = std::make_unique<QVSBorderedImageComponent>();
    icon->look().borderWidth = a.integer("borderWidth");
    icon->look().borderColour = a.hexColour("borderColor");
    // The border lies on both sides of the picture: a width of 2 turns a picture of 60 by 40 into
    // a component of 64 by 44.
    const int border = 2 * icon->getLook().borderWidth;
    // Stays a null image of size 0 by 0 when there is no depot or no set for the block; the icon
    // is then only as large as its borders.
    juce::Image picture;
    if (imageDepot != nullptr)
        if (auto* set = imageDepot->findImageSet(100))
            picture = set->icon;
    icon->setBounds(a.integer("positionX"), a.integer("positionY"), picture.getWidth() + border,
                    picture.getHeight() + border);
    icon->setWantsKeyboardFocus(false);
    return icon;
}

std::unique_ptr<XYToggleComponent> makeXYToggle(const WidgetAttributes& a, const SkinManager& skin,
                                                const Kr5ControlManager* controlManager,
                                                std::function<void(XYToggleComponent::Event)> onEvent)
{
    auto toggle = std::make_unique<XYToggleComponent>(&skin);
    // The skin gives the position only; the size is the control's own.
    toggle->setBounds(a.integer("positionX"), a.integer("positionY"), toggle->getControlWidth(),
                      toggle->getControlHeight());
    // Takes over the bounds just set, so it has to come after setBounds.
    toggle->setDesignBounds(toggle->getBounds());
    toggle->setWantsKeyboardFocus(true);
    toggle->setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
    toggle->setName("XYToggle");
    toggle->setEventCallback(std::move(onEvent));
    // The style's texts and colours, as the control manager lays them out on
    // a switch of this kind.
    if (controlManager != nullptr && toggle->getToggle() != nullptr)
        if (auto styled = ControlFactory::createSingleLineToggle(*controlManager, controlManager->getXyToggleStyle()))
        {
            // The styled switch serves as a pattern: its two label looks are copied and it is
            // destroyed at the end of this block. Position, size and callback of the toggle are
            // not touched.
            toggle->getToggle()->look().labels[0] = styled->getLook().labels[0];
            toggle->getToggle()->look().labels[1] = styled->getLook().labels[1];
            toggle->getToggle()->repaint();
        }
    return toggle;
}

std::unique_ptr<juce::GroupComponent> makeConfigurationBorder(const WidgetAttributes& a)
{
    auto border = std::make_unique<juce::GroupComponent>();
    border->setBounds(a.integer("positionX"), a.integer("positionY"), a.integer("width"), a.integer("height"));
    border->setColour(juce::GroupComponent::outlineColourId, juce::Colour(a.hexColour("color")));
    return border;
}

std::unique_ptr<FxConfigGraphic> makeConfigurationGraphic(const WidgetAttributes& a, const SkinManager& skin,
                                                          Kr5EffectManager* effects)
{
    auto graphic =
        ControlFactory::createFxConfigGraphic(&skin, a.integer("positionX"), a.integer("positionY"), effects);
    // The null is passed on, and the finisher for this entry then adds nothing to the page.
    if (graphic == nullptr)
        return nullptr;
    graphic->look().blockColour = a.hexColour("blockColor");
    graphic->look().fxLoopColour = a.hexColour("fxLoopColor");
    graphic->look().linkColour = a.hexColour("linkColor");
    graphic->repaint();
    return graphic;
}
} // namespace

EffectPageView::EffectPageView() = default;

EffectPageView::~EffectPageView()
{
    // These go first and in this order; the remaining members are destroyed only after the body,
    // in reverse order of declaration.
    widgets.clear();
    graph.reset();
    footswitchGrid.reset();
}

bool EffectPageView::movePageIndex(int index)
{
    // Asking for the current page changes nothing, so previousPageIndex keeps naming the page that
    // was really left: after 0 to 2, a second request for 2 returns false and the previous page is
    // still 0.
    if (index == pageIndex)
        return false;
    previousPageIndex = pageIndex;
    pageIndex = index;
    return true;
}

// Takes ownership and destroys the toggle held before, which also removes that one from its parent
// component. Null just clears it. Unlike the skin's finisher, this does not add the new toggle to
// a page; the three setters below work the same way.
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
    // Cleared even when there is no skin, so the report never carries findings from an earlier
    // load.
    skinReport = {};
    const auto* section = skin != nullptr ? skin->getDocument().section("EffectEditorSkin") : nullptr;
    if (section != nullptr)
    {
        const auto root = section->attributes();
        // A skin without this attribute leaves the background already held, and the page is sized
        // from that one below.
        if (root.has("background"))
            background = root.image("background");
        skinPosition = {root.integer("positionX"), root.integer("positionY")};
        // The page takes the size of its picture; an image that is not valid makes it 0 by 0.
        page.setSize(background.getWidth(), background.getHeight());
        SkinWidgetBuilder(*skin).buildEach(section->bind(widgetTable, skinReport), {},
                                           headerFinishers(page, ears, *skin, services, libraryPanel), {});
    }
    // Outside the test above, because the layouts have a section of their own and are read even
    // when the header's is absent.
    readPageLayouts(skin, services.layouts);
}

// The finishers capture the page, the listeners, the services and the panel by reference, so the
// returned list may be used only while all of these are alive. loadSkin hands it straight to the
// builder for that reason.
std::vector<WidgetFinisher> EffectPageView::headerFinishers(juce::Component& page, const Ears& ears,
                                                            const SkinManager& skin, const EditorServices& services,
                                                            EffectLibraryPanel& libraryPanel)
{
    using Built = std::unique_ptr<juce::Component>;
    // Both drop-downs are made alike; the library's goes to its panel.
    PaneFinish dropDown = [this, &page, &ears, &services, &libraryPanel](const WidgetSpec& spec, Built)
    {
        // The entry's name is the only thing that tells the two lists apart; it decides a creation
        // argument here and the owner further down.
        const bool library = spec.name == "blocksLibraryDropDown";
        const auto a = spec.attributes();
        auto list = services.controls == nullptr
                        ? nullptr
                        : ControlFactory::createParamDropDown(*services.controls, 2, library ? 2 : 0, 1,
                                                              a.text("labelText"), services.texts);
        // Without a control manager, or when the factory makes nothing, the owner keeps whatever
        // list it had.
        if (list == nullptr)
            return;
        list->setTopLeftPosition(a.integer("positionX"), a.integer("positionY"));
        // Listening, parenting and settings all come before the list is moved to its owner, since
        // the local pointer is empty afterwards. The move does not change the component's address,
        // so the page's link to it stays valid.
        if (ears.listen)
            ears.listen(*list);
        page.addAndMakeVisible(*list);
        if (library)
        {
            // The panel gets both colours from the same skin entry as its list, so they are set
            // only when the list could be made.
            libraryPanel.setColours(a.hexColour("colorLibraryMatch"), a.hexColour("colorLibraryChange"));
            list->setAlwaysNotify(true);
            libraryPanel.setOwnedDropDown(std::move(list));
        }
        else
            typeDropDown = std::move(list);
    };
    // Entries of the label kind arrive already built in made. The custom ones ignore that argument
    // and build their widget from the attributes in spec.
    return {paneFinisher("effectName",
                         [this, &page](const WidgetSpec&, Built made)
                         {
                             effectName = builtAs<QVSLabelComponent>(std::move(made));
                             effectName->setWantsKeyboardFocus(false);
                             page.addAndMakeVisible(*effectName);
                         }),
            paneFinisher("effectIcon",
                         [this, &page, &services](const WidgetSpec& spec, Built)
                         {
                             effectIcon = makeEffectIcon(spec.attributes(), services.depot);
                             // Added without being made visible: a new JUCE component starts
                             // hidden, and the icon stays so until something shows it.
                             page.addChildComponent(*effectIcon);
                         }),
            paneFinisher("XYToggle",
                         [this, &page, &ears, &skin, &services](const WidgetSpec& spec, Built)
                         {
                             // The callback is copied out of ears, so the toggle keeps its own
                             // after loading is over.
                             xyToggle = makeXYToggle(spec.attributes(), skin, services.controls, ears.xyToggle);
                             page.addAndMakeVisible(*xyToggle);
                         }),
            paneFinisher("effectTypesDropDown", dropDown),
            paneFinisher("blocksLibraryDropDown", dropDown),
            paneFinisher("modifierLabel",
                         [this](const WidgetSpec& spec, Built)
                         {
                             // No component is made for this entry; its six colours are kept for
                             // labels that are made elsewhere.
                             const auto a = spec.attributes();
                             modifierColours.normalText = a.hexColour("normalTextColor");
                             modifierColours.normalBg = a.hexColour("normalBgColor");
                             modifierColours.overText = a.hexColour("mouseOverTextColor");
                             modifierColours.overBg = a.hexColour("mouseOverBgColor");
                             modifierColours.selectedText = a.hexColour("selectedTextColor");
                             modifierColours.selectedBg = a.hexColour("selectedBgColor");
                         }),
            paneFinisher("fileDropTarget", [&libraryPanel](const WidgetSpec& spec, Built)
                         { libraryPanel.setDropTargetColour(spec.attributes().hexColour("color")); }),
            paneFinisher("footswitchFunctionTitle",
                         [this, &page](const WidgetSpec&, Built made)
                         {
                             footswitchTitle = builtAs<QVSLabelComponent>(std::move(made));
                             footswitchTitle->look().useAlpha = false;
                             page.addChildComponent(*footswitchTitle);
                         }),
            paneFinisher("footswitchFunctionInfo", [this, &page, &skin](const WidgetSpec& spec, Built)
                         { footswitchInfo = readOnlyText(page, skin, *spec.element, spec.name); }),
            paneFinisher("fxConfigBorder",
                         [this, &page](const WidgetSpec& spec, Built)
                         {
                             configurationBorder = makeConfigurationBorder(spec.attributes());
                             page.addChildComponent(*configurationBorder);
                         }),
            paneFinisher("fxConfigTitle",
                         [this, &page, &skin](const WidgetSpec& spec, Built)
                         {
                             configurationTitle = readOnlyText(page, skin, *spec.element, spec.name);
                             // The title's wording comes from the skin, whereas footswitchInfo
                             // above is left without text at this point.
                             configurationTitle->setText(spec.attributes().text("text"));
                         }),
            paneFinisher("fxConfigGraphic",
                         [this, &page, &skin, &services](const WidgetSpec& spec, Built)
                         {
                             configurationGraphic = makeConfigurationGraphic(spec.attributes(), skin, services.effects);
                             if (configurationGraphic != nullptr)
                                 page.addChildComponent(*configurationGraphic);
                         })};
}

void EffectPageView::readPageLayouts(const SkinManager* skin, Kr5EffectLayoutManager* layoutManager)
{
    // Both a skin with this section and a layout manager are needed; lacking either, the layouts
    // already held stay as they are.
    const auto* section = skin != nullptr ? skin->getDocument().section("PageLayouts") : nullptr;
    if (section == nullptr || layoutManager == nullptr)
        return;
    for (const auto& entry : section->getSections())
    {
        // Tags are compared without regard to case, and other entries in the section are skipped.
        if (! entry.getTag().equalsIgnoreCase("PageLayout"))
            continue;
        const auto a = entry.attributes();
        // The unique pointer owns the layout until it is released to the list at the end of the
        // loop body; one that is not added is freed there.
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
        // The presence of a monitor picture switches the whole graph group on. Without it the
        // grid, line and position attributes are not read, even if the skin has them, and the
        // fields keep their defaults.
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
            // Only the exact lower-case text counts; "True" or "1" gives false.
            layout->graphCenterYZero = a.text("graphCenterYZero") == "true";
        }
        // The first layout for an id wins, including one added by an earlier call, so a later
        // entry with the same id does not replace it. Entries with unknown names compete for id 0
        // in the same way.
        if (layoutManager->findPageLayout(layout->layoutId) == nullptr)
            layoutManager->pageLayouts.add(layout.release());
    }
}

void EffectPageView::createTabs(juce::Component& page, const SkinManager* skin, const EditorServices& services,
                                std::function<void(juce::Button*)> clicked)
{
    auto* controlManager = services.controls;
    // Without a valid tab style no tab is made at all, and clicked is never used.
    if (controlManager == nullptr || skin == nullptr || ! controlManager->getTabStyle().valid)
        return;
    const auto& style = controlManager->getTabStyle();
    const auto font = SkinValues::toFont(*skin, style.labelFont, style.labelFontSize);
    for (int i = 0; i < style.maxButtonCount; ++i)
    {
        // The index counts from 0 and the caption from 1. New tabs are appended to those already
        // in the list.
        auto* tab = tabs.add(new PageTab(style, font, "Page " + juce::String(i + 1)));
        // Only the size of controlBounds is used. Each tab is moved on by the spacing in both
        // directions: from position 10 with a horizontal spacing of 50, the third tab (i = 2)
        // lands at x = 110.
        tab->setBounds(style.controlBounds.withPosition(style.tabPositionX + i * style.tabSpacingX,
                                                        style.tabPositionY + i * style.tabSpacingY));
        // Each tab holds its own copy of clicked, which must be callable. The captured tab pointer
        // cannot outlast its target, as the lambda belongs to the tab itself.
        tab->onClick = [clicked, tab] { clicked(tab); };
        // Tabs start hidden, so a style may provide for more of them than an effect has pages.
        page.addChildComponent(*tab);
    }
}
