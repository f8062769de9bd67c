/*
 * Builds the preferences overlay from the skin, then keeps its tabs and pages in step with
 * requests, ports and pauses. attach() tears down the old build, reads the look, creates a page
 * and a tab per section found and registers as listener last. The categories array pairs each tab
 * with its page by raw pointer, while the unique_ptr members own them. A tab's component ID is its
 * index in that array, and both selection and clicks rely on it. Request and pause events end in
 * setAllEnabled(), which lets the port status have the last word.
 */
#include "dialogs/PreferencesDialogContent.h"

#include "widgets/BuiltWidget.h"
#include "dialogs/PrefsCacheContent.h"
#include "dialogs/PrefsGeneralContent.h"
#include "dialogs/PrefsPromptsContent.h"
#include "dialogs/PrefsWorkspaceContent.h"
#include "midi/MidiProcessing.h"
#include "requests/PresetManager.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "ui/EditorWindow.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/SkinWidgetBuilder.h"

#include <cmath>

namespace
{
// Keeps a skin's size inside the range JUCE accepts for a font height: 0 becomes 0.1, and 14 stays
// 14.
float clampedFontHeight(float size)
{
    return juce::jlimit(0.1f, 10000.0f, size);
}
} // namespace

// Focus is refused until show() turns it on, so a hidden dialog takes no keys.
PreferencesDialogContent::PreferencesDialogContent()
{
    setWantsKeyboardFocus(false);
}

PreferencesDialogContent::PreferencesDialogContent(const PreferencesServices& given) : PreferencesDialogContent()
{
    attach(given);
}

PreferencesDialogContent::~PreferencesDialogContent()
{
    // The window drops its listeners itself, before its content goes.
    hearingWindow = false;
    detach();
}

// Undoes attach() and may run twice: the flags say what is registered, and resetting an empty
// pointer does nothing. services must still hold the old pointers here, because the cache page's
// destructor unregisters through its reference to them.
void PreferencesDialogContent::detach()
{
    if (hearingRequests && services.presets != nullptr)
        services.presets->removeRequestEventListener(this);
    if (hearingWindow && services.window != nullptr)
        services.window->removePauseListener(this);
    hearingRequests = hearingWindow = false;

    // Cleared first, since the entries are raw pointers to the tabs and pages destroyed below.
    categories.clear();
    // The pages hear the request engine too: they go before the services do.
    promptsPage.reset();
    promptsTab.reset();
    cachePage.reset();
    cacheTab.reset();
    workspacePage.reset();
    workspaceTab.reset();
    generalPage.reset();
    generalTab.reset();
    closeButton.reset();
}

void PreferencesDialogContent::attach(const PreferencesServices& given)
{
    // Has to come before the assignment: with the new services in place, listeners would be
    // removed from the wrong objects.
    detach();
    services = given;
    requestEvents = makeRequestEvents();
    // The size comes from the background image and the position stays. Without a valid image both
    // dimensions are 0 and the old bounds are left alone.
    const auto keptPosition = getPosition();
    buildFromSkin();
    if (backgroundWidth > 0 && backgroundHeight > 0)
        setBounds(keptPosition.x, keptPosition.y, backgroundWidth, backgroundHeight);
    // addPage() makes every page visible, so this call is what hides all but the first. With no
    // pages it does nothing.
    selectCategory(0);

    // Registered after the build, so an event finds the pages and the event table complete.
    if (services.presets != nullptr)
    {
        services.presets->addRequestEventListener(this);
        hearingRequests = true;
    }
    if (services.window != nullptr)
    {
        services.window->addPauseListener(this);
        hearingWindow = true;
    }
}

void PreferencesDialogContent::buildFromSkin()
{
    // A rebuild starts with an empty report, so findings from an earlier skin do not linger.
    skinReport = {};
    const auto* skin = services.skin;
    const auto* section = skin != nullptr ? skin->getDocument().section("PreferencesDialog") : nullptr;
    if (section == nullptr)
        return;
    const auto a = section->attributes();

    background = a.image("background");
    backgroundWidth = background.isValid() ? background.getWidth() : 0;
    backgroundHeight = background.isValid() ? background.getHeight() : 0;
    positionX = a.integer("positionX");
    positionY = a.integer("positionY");
    dlgBounds = a.rectangle("dlgBounds");
    categoryBounds = a.rectangle("categoryBounds");
    userControlBounds = a.rectangle("userControlBounds");
    titleBounds = a.rectangle("titleBarBounds");

    readLook(a);

    static const std::vector<WidgetDefault> widgetTable{{"Close", WidgetKind::drawableButton, WidgetFlag::listened}};
    WidgetHooks hooks;
    hooks.buttonListener = this;
    // The finisher takes the button over and hands back an empty pointer. The null test runs
    // before the move, so a second Close stays in "built" and is destroyed with it. After detach()
    // closeButton is null again, which lets a rebuild accept its new button.
    const std::vector<WidgetFinisher> finishers{
        {"Close", [this](const WidgetSpec&, std::unique_ptr<juce::Component> built)
         {
             // The first Close is the dialog's.
             if (closeButton == nullptr && (closeButton = builtAs<QVSDrawableButton>(std::move(built))) != nullptr)
                 addAndMakeVisible(*closeButton);
             return std::unique_ptr<juce::Component>();
         }}};
    SkinWidgetBuilder(*skin).buildEach(section->bind(widgetTable, skinReport), hooks, finishers, {});

    // This order sets the tab rows, the indices and the path of the arrow keys. A page whose
    // section is absent takes no index, so the later ones move up: without the workspace section,
    // the cache page is 1 instead of 2. The bounds and tab look read above are needed here.
    addPage(generalPage, generalTab, "PreferencesGeneral");
    addPage(workspacePage, workspaceTab, "PreferencesWorkspace");
    addPage(cachePage, cacheTab, "PreferencesCache");
    addPage(promptsPage, promptsTab, "PreferencesPrompts");
}

// Must run before addPage(), which uses the tab metrics, font and colours read here. The fonts are
// optional, and paint() sets a font just when there is one.
void PreferencesDialogContent::readLook(const WidgetAttributes& a)
{
    const auto* skin = services.skin;
    if (a.has("titleFont"))
        titleFont = SkinValues::toFont(*skin, a.text("titleFont"), 14.0);
    titleSize = (float) a.decimal("titleFontSize");
    titleColour = a.hexColour("titleFontColor");
    titleText = a.text("titleString");

    if (a.has("mainDescriptionFont"))
        descriptionFont = SkinValues::toFont(*skin, a.text("mainDescriptionFont"), 14.0);
    descriptionSize = (float) a.decimal("mainDescriptionFontSize");
    descriptionText = a.text("mainDescriptionString");
    if (a.has("mainDescriptionFontColor"))
        descriptionColour = a.hexColour("mainDescriptionFontColor");
    if (a.has("mainDescriptionPosition"))
    {
        // The skin gives the corner; the size is measured from the text. Without a font it stays 0
        // by 0.
        descriptionBounds = a.rectangle("mainDescriptionPosition").withSize(0, 0);
        if (descriptionFont.has_value())
        {
            // The height is set before measuring, or the width would belong to another size. The
            // width rounds up so the last glyph fits, and the height rounds to nearest: 15.5 gives
            // 16, 15.4 gives 15.
            descriptionFont->setHeight(clampedFontHeight(descriptionSize));
            descriptionBounds.setSize((int) std::ceil(descriptionFont->getStringWidthFloat(descriptionText)),
                                      (int) (descriptionSize + 0.5f));
        }
    }

    categoryFontName = a.text("categoryFont");
    categoryFontSize = (float) a.decimal("categoryFontSize");
    categoryJustification = a.integer("categoryTextJustify");
    tabHeight = a.integer("categoryHeight");
    tabSpacing = a.integer("categoryTagSpacing");
    normalText = a.hexColour("categoryNormalTextColor");
    normalBg = a.hexColour("categoryNormalBgColor");
    overText = a.hexColour("categoryMouseOverTextColor");
    overBg = a.hexColour("categoryMouseOverBgColor");
    selectedText = a.hexColour("categorySelectedTextColor");
    selectedBg = a.hexColour("categorySelectedBgColor");
}

// Creates one page with its tab, or neither when the skin lacks the section. services.skin is used
// unchecked because buildFromSkin() has already returned if it is null. The page is given the
// member services, not a copy, so it sees later changes such as setTooltipSwitch().
template <typename Page>
void PreferencesDialogContent::addPage(std::unique_ptr<Page>& page, std::unique_ptr<QVSLabelComponent>& tab,
                                       const char* sectionName)
{
    const auto* section = services.skin->getDocument().section(sectionName);
    if (section == nullptr)
        return;
    const auto name = section->attributes().text("name");
    page = std::make_unique<Page>(*this, name, services);
    page->setBounds(userControlBounds);
    addAndMakeVisible(*page);
    // categories.size() is read before addCategory() appends, so it is the index this tab is about
    // to get.
    tab = createCategoryTab(name, categories.size());
    addAndMakeVisible(*tab);
    addCategory(tab.get(), page.get());
}

// Tabs stack downwards with one spacing above each. With spacing 4 and height 20, index 2 starts 4
// + 2 * 24 = 52 below the top of the column. The width loses a spacing on both sides and stops at
// 0: a column 6 wide gives 0, not -2.
std::unique_ptr<QVSLabelComponent> PreferencesDialogContent::createCategoryTab(const juce::String& name, int index)
{
    const auto& c = categoryBounds;
    const int s = tabSpacing, h = tabHeight;
    auto font = SkinValues::toFont(*services.skin, categoryFontName, categoryFontSize);
    auto tab = std::make_unique<QVSLabelComponent>(c.getX() + s, c.getY() + s + index * (s + h),
                                                   juce::jmax(c.getWidth() - 2 * s, 0), h, name, categoryFontSize, name,
                                                   font, normalText, juce::Justification(categoryJustification));
    auto& look = tab->look();
    look.useStateColours = true;
    look.selectedTextColour = selectedText;
    look.selectedBgColour = selectedBg;
    look.mouseOverTextColour = overText;
    look.mouseOverBgColour = overBg;
    look.normalTextColour = normalText;
    look.normalBgColour = normalBg;
    // Called once all six colours and the flag are set, so it works from the complete look.
    tab->updateStateColours();
    tab->setNotifyOnClick(true);
    // The raw pointer is taken because the unique_ptr itself is moved out to the caller. The tab
    // holds the callback, and the event's kind is ignored: each one reported selects the tab.
    tab->setEventCallback([this, t = tab.get()](QVSEffectParam::Event) { categoryTabEvent(t); });
    return tab;
}

void PreferencesDialogContent::addCategory(QVSLabelComponent* tab, PreferencesCategory* page)
{
    if (tab == nullptr || page == nullptr)
        return;
    // The ID is the size before the add, which equals the entry's position. Reordering or removing
    // single entries would break this link.
    tab->setComponentID(juce::String(categories.size()));
    categories.add({tab, page});
}

// Selects one tab, shows its page and hides the others. An index out of range changes nothing,
// which the key handling relies on when there are no pages. The page is not refreshed here; show()
// has already done that for all of them.
void PreferencesDialogContent::selectCategory(int index)
{
    if (index < 0 || index >= categories.size())
        return;
    for (const auto& c : categories)
    {
        const bool selected = c.tab->getComponentID().getIntValue() == index;
        c.tab->setSelected(selected);
        c.page->setVisible(selected);
    }
}

// The tabs themselves hold the selection, so there is no separate index to keep in step; -1 means
// none is selected.
int PreferencesDialogContent::getSelectedCategory() const
{
    for (int i = 0; i < categories.size(); ++i)
        if (categories[i].tab->isSelected())
            return i;
    return -1;
}

QVSLabelComponent* PreferencesDialogContent::getTab(int index) const
{
    return juce::isPositiveAndBelow(index, categories.size()) ? categories[index].tab : nullptr;
}

PreferencesCategory* PreferencesDialogContent::getPage(int index) const
{
    return juce::isPositiveAndBelow(index, categories.size()) ? categories[index].page : nullptr;
}

juce::Button* PreferencesDialogContent::getCloseButton() const
{
    return closeButton.get();
}

void PreferencesDialogContent::show()
{
    // Hidden pages are refreshed too, because switching tabs later does not reread the settings.
    for (const auto& c : categories)
        c.page->refreshFromConfig();
    updatePortStatus();
    setVisible(true);
    setWantsKeyboardFocus(true);
    // JUCE can give focus just to a component that is on screen, and it must want focus first,
    // hence the order.
    if (isShowing())
        grabKeyboardFocus();
}

void PreferencesDialogContent::close()
{
    setVisible(false);
    setWantsKeyboardFocus(false);
}

void PreferencesDialogContent::refreshMidiStatus()
{
    if (generalPage != nullptr)
        generalPage->refreshFromConfig();
    updatePortStatus();
}

// A missing MIDI service counts as both ports absent for the indicators, but leaves the cache
// page's buttons as they are. With an input and no output, the General page is told true and false
// and the cache buttons go off.
void PreferencesDialogContent::updatePortStatus()
{
    const auto* midi = services.midi;
    inputPresent = midi != nullptr && midi->isInputPresent();
    outputPresent = midi != nullptr && midi->isOutputPresent();
    if (generalPage != nullptr)
        generalPage->showPortStatus(inputPresent, outputPresent);
    if (cachePage != nullptr && midi != nullptr)
        cachePage->setControlsEnabled(inputPresent && outputPresent);
}

// Switches all tabs and pages, then optionally rereads the settings. The port check must follow
// the loop, which has just enabled the cache page whatever the ports are.
void PreferencesDialogContent::setAllEnabled(bool enabled, bool refresh)
{
    controlsEnabled = enabled;
    for (const auto& c : categories)
    {
        c.tab->setEnabled(enabled);
        c.page->setControlsEnabled(enabled);
    }
    if (refresh)
        for (const auto& c : categories)
            c.page->refreshFromConfig();
    // Enabled or not, what needs both ports stays off without them.
    if (enabled)
        updatePortStatus();
}

// Maps request phases to the enabled state. The watched requests disable at their begin, and
// enable with a refresh at their end, when the shown values may have changed. The stopped row
// covers all requests and skips the refresh.
RequestEventTable PreferencesDialogContent::makeRequestEvents()
{
    using P = RequestPhase;
    // What these change is what the pages show: the unit's identity and
    // settings, the preset names, the block library.
    const RequestSet watched{requestQueryDeviceVersion, requestInitialization, requestRefreshConfig,
                             requestRefreshPresetNames, requestBlockLibraryLoad};
    return {
        {watched, P::begin, [this] { setAllEnabled(false, false); }},
        {watched, P::end, [this] { setAllEnabled(true, true); }},
        // A time-out, or a run cancelled after its begin: never left disabled.
        {RequestSet::all(), P::stopped, [this] { setAllEnabled(true, false); }},
    };
}

void PreferencesDialogContent::requestEvent(const RequestEvent& event)
{
    requestEvents.dispatch(event);
}

// Looks the tab up by address and ignores one that is not in the list.
void PreferencesDialogContent::categoryTabEvent(const QVSLabelComponent* tab)
{
    for (const auto& c : categories)
        if (tab == c.tab)
        {
            selectCategory(c.tab->getComponentID().getIntValue());
            return;
        }
}

void PreferencesDialogContent::buttonClicked(juce::Button* button)
{
    if (button == closeButton.get())
        close();
}

// Up and Down wrap around. With four pages, Down on 3 gives 4, which becomes 0; Up on 0 gives -1,
// which becomes 3. No selection counts as 0, so Down then picks 1. Other keys return false, which
// lets JUCE offer them to the parent.
bool PreferencesDialogContent::keyPressed(const juce::KeyPress& key)
{
    const int count = categories.size();
    const int current = getSelectedCategory();
    if (key == juce::KeyPress::downKey)
    {
        const int next = juce::jmax(current, 0) + 1;
        selectCategory(next < count ? next : 0);
        return true;
    }
    if (key == juce::KeyPress::upKey)
    {
        const int previous = juce::jmax(current, 0) - 1;
        selectCategory(previous < 0 ? count - 1 : previous);
        return true;
    }
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    return false;
}

// A press outside the frame closes the dialog. The position is converted to this component's
// coordinates, the ones dlgBounds is in.
void PreferencesDialogContent::mouseDown(const juce::MouseEvent& e)
{
    if (! dlgBounds.contains(e.getEventRelativeTo(this).getPosition()))
        close();
}

void PreferencesDialogContent::paint(juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt(background, positionX, positionY);
    // The stored font keeps the height it was created with; the skin's own size is applied to a
    // copy here.
    if (titleFont.has_value())
        g.setFont(titleFont->withHeight(clampedFontHeight(titleSize)));
    g.setColour(juce::Colour(titleColour));
    g.drawText(titleText, titleBounds, juce::Justification::centred, false);
    if (descriptionFont.has_value())
        g.setFont(descriptionFont->withHeight(clampedFontHeight(descriptionSize)));
    g.setColour(juce::Colour(descriptionColour));
    g.drawText(descriptionText, descriptionBounds, juce::Justification::centredLeft, false);
}

// Just the dialog may apply a transform. Its children are drawn through it, so they get the factor
// with false; at factor 2, a second transform on a child would show it four times as large.
void PreferencesDialogContent::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    // The close button may be null; the cast below then yields null and skips it.
    juce::Array<juce::Component*> zoomed{closeButton.get()};
    for (const auto& c : categories)
    {
        zoomed.add(c.tab);
        zoomed.add(c.page);
    }
    for (auto* child : zoomed)
        if (auto* r = dynamic_cast<QVSResizableComponent*>(child))
        {
            r->setScaleFactor(scaleFactor);
            r->applyScale(false);
        }
}
