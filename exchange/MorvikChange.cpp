/*
 * Searches a preset and cab exchange and hands what is found to disk or to a device, in a window
 * built from a skin. attach comes first: it sets the skin, settings and service and builds the
 * widgets. setDeviceInfo then opens the view and starts the first search. search gathers the
 * editors and the tab's query, and applyPage puts the reply into that tab's list, table, labels
 * and pager. Replies carry the generation they were asked under, which close and the destructor
 * raise so that late ones are dropped. A nested busy count and heldByDevice decide when the
 * controls come back on.
 */
#include "exchange/MorvikChange.h"

#include "exchange/MorvikChangeNotice.h"
#include "exchange/MorvikChangeResultTable.h"
#include "midi/CodeTextTable.h"
#include "midi/TextUtils.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "model/GlobalConfiguration.h"
#include "model/SafeFileName.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "ui/DialogLayer.h"
#include "ui/FileToWrite.h"
#include "ui/MenuLayer.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSPaginationComponent.h"
#include "widgets/QVSWindowSplitter.h"
#include "widgets/SkinWidgetBuilder.h"

#include <cmath>

namespace
{
// The order is part of the request: showChoiceMenu stores the position counted from 1 and search
// sends that number as the field. Picking "Author" stores 4, so a text inserted in the middle
// would change the meaning of those after it.
const char* const fieldTexts[] = {"All Fields", "Preset/Cab Name",  "Description",
                                  "Author",     "Band/Song/Player", "Genre"};
// Numbered from 1 like the field texts, and sent as the setup of a search: "All Setups" is 1,
// which resetSearch also starts with, and "4-Cable Method" is 3.
const char* const setupTexts[] = {"All Setups",       "Direct/FRFR",    "4-Cable Method",   "Power Amp + Cab",
                                  "FX Loop Parallel", "FX Loop Series", "Guitar Amp Input", "Other"};
const char* const boxTitle = "Morvik-Change";

const char* const setupHelp =
    "The \"Setup\" filter helps you to focus on those presets best-suited for how you use your Morvik-Fx.\n\n"
    "Direct/FRFR presets (like all of the Factory presets) are designed for \"full-range flat-response\" systems "
    "such as studio monitors, PAs, headphones, etc.\n\n"
    "Power Amp + Cab presets use real power amps and guitar speakers.\n\n"
    "4-Cable Method (aka, 4CM) presets require a special setup with connectors both in front of and in the effects "
    "loop of a real amp.\n\n"
    "FX Loop presets in the loop of a real amp. A loop may be SERIES or PARALLEL and the preset needs to be built "
    "accordingly.\n\n"
    "Guitar Amp Input presets should be used in front of a (real) head or combo. Guitar->Morvik-Fx->Amp Input.\n\n"
    "Other setups also exist (e.g. combinations of the above).\n\n"
    "The Morvik-Fx Gamma manual (chapter three) includes more information about setups.\n\n"
    "\"Cab\" search results ignore the settings of this filter.";

// Names whose children a control switch reaches, in the order they are set.
const char* const controlNames[] = {"helpSearch",
                                    "searchFieldsBackground",
                                    "searchSetupsBackground",
                                    "searchProductsBackground",
                                    "editSearchTerms",
                                    "btnSearch",
                                    "labelSearchText",
                                    "labelClearSearchText",
                                    "labelSearchFields",
                                    "labelSearchSetups",
                                    "labelSearchProducts",
                                    "tabPreset",
                                    "tabPresetBack",
                                    "tabCab",
                                    "tabCabBack",
                                    "iconPresets",
                                    "iconCabs",
                                    "labelTabPresets",
                                    "labelTabCabs",
                                    "labelTabNumPresets",
                                    "labelTabNumCabs",
                                    "labelTabOverlayPreset",
                                    "labelTabOverlayCab",
                                    "labelFilterResults",
                                    "editFilterTerms",
                                    "labelFilterText",
                                    "labelClearFilterText",
                                    "labelResultsPerPage",
                                    "filterBackground",
                                    "btnResultsPerPage"};

// One list serves two uses: viewWidgets adds a label for each name, and setControlsEnabled
// switches the same labels on and off, so a new column caption needs to be entered just here.
const char* const columnCaptions[] = {
    "labelColumnHeaderId",     "labelColumnHeaderName",      "labelColumnHeaderGenre",
    "labelColumnHeaderArtist", "labelColumnHeaderFW",        "labelColumnHeaderDate",
    "labelColumnHeaderAuthor", "labelColumnHeaderToneMatch", "labelColumnHeaderDownloads"};

// The view's widgets: what each is and how the view wires it.
const std::vector<WidgetDefault>& viewWidgets()
{
    using K = WidgetKind;
    namespace F = WidgetFlag;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays good and later views share the same table.
    static const auto table = []
    {
        // The names are the keys by which child, the finishers and the event handlers find a
        // widget, so a rename has to be made there as well. The hidden flags match a view that
        // opens on the Presets tab: tabPreset and tabCabBack show, tabCab and tabPresetBack do
        // not, and selectTab reads that visibility to tell which tab is in front.
        std::vector<WidgetDefault> t{
            {"closeSmallX", K::drawableButton, F::listened},
            {"searchBackground", K::drawableButton, F::listened},
            {"searchFieldsBackground", K::drawableButton, F::listened},
            {"searchSetupsBackground", K::drawableButton, F::listened},
            {"searchProductsBackground", K::drawableButton, F::listened},
            {"helpSearch", K::drawableButton, F::listened},
            {"filterBackground", K::drawableButton, F::listened},
            {"tabPreset", K::drawableButton},
            {"tabPresetBack", K::drawableButton, F::hiddenAtStart},
            {"tabCab", K::drawableButton, F::hiddenAtStart},
            {"tabCabBack", K::drawableButton},
            {"iconPresets", K::drawableButton},
            {"iconCabs", K::drawableButton},
            {"labelSearchText", K::label, F::clickable | F::mouseListened | F::keyboardFocus},
            {"labelClearSearchText", K::label, F::clickable | F::mouseListened},
            {"labelSearchFields", K::label, F::clickable},
            {"labelSearchSetups", K::label, F::clickable},
            {"labelSearchProducts", K::label, F::clickable},
            {"labelTabPresets", K::label},
            {"labelTabCabs", K::label},
            {"labelTabNumPresets", K::label},
            {"labelTabNumCabs", K::label},
            {"labelTabOverlayPreset", K::label, F::clickable | F::mouseListened | F::keyboardFocus},
            {"labelTabOverlayCab", K::label, F::clickable | F::mouseListened | F::keyboardFocus},
            {"labelFilterResults", K::label},
            {"labelFilterText", K::label, F::clickable | F::mouseListened | F::keyboardFocus},
            {"labelClearFilterText", K::label, F::clickable | F::mouseListened},
            {"labelResultsPerPage", K::label},
            {"labelTableListBoxHeaderOverlay", K::label, F::hiddenAtStart},
            {"editSearchTerms", K::textEditor, F::hiddenAtStart},
            {"editFilterTerms", K::textEditor, F::hiddenAtStart},
            {"btnSearch", K::paintedButton, F::keyboardFocus},
            {"btnResultsPerPage", K::paintedButton, F::keyboardFocus},
            {"searchHeader", K::none},
            {"scrollbarBackground", K::none},
            {"tableListBoxPresets", K::custom},
            {"tableListBoxCabs", K::custom},
            {"windowSplitter", K::windowSplitter},
            {"detailsComponent", K::custom},
        };
        for (auto* caption : columnCaptions)
            t.push_back({caption, K::label});
        return t;
    }();
    return table;
}

juce::Image skinImage(const juce::String& name)
{
    return SkinManager::getImage(name.hashCode64());
}

// Rounds up without floating point: 30 results at 15 a page give 2 pages, 31 give 2 + 1 = 3, and
// no results give 0. A page size of zero or less counts as one page, which also keeps the division
// from dividing by zero.
int pageCountFor(int total, int pageSize)
{
    if (pageSize <= 0)
        return 1;
    return total / pageSize + (total % pageSize != 0 ? 1 : 0);
}

// Any tab other than cabsTab counts as presets, the same default that table uses.
ExchangeKind kindOf(int tab)
{
    return tab == MorvikChange::cabsTab ? ExchangeKind::cab : ExchangeKind::preset;
}
} // namespace

// Makes the caption of the per-page button. A count below 2 reads "All", since 1 is the menu's
// number for everything on one page. The padding depends on the digits of the count, not on the
// text shown: 15 and 1 get two spaces, 100 gets one, and character 214 ends the caption.
juce::String resultsPerPageCaption(int count)
{
    const auto number = count < 2 ? juce::String("All") : juce::String(count);
    return number + (juce::String(count).length() <= 2 ? "  " : " ") +
           juce::String::charToString((juce::juce_wchar) 214);
}

// Proposes where a download is saved. The item's own name is tried first, with the server's file
// name passed along as the second choice, and both go through safeFileName before they become part
// of a path.
juce::File proposedDownloadFile(const juce::File& folder, const juce::String& itemName, const juce::String& serverName)
{
    auto fromServer = safeFileName(serverName, "download");
    // The extension is taken off here because one is added at the end: "lead.syx" becomes "lead",
    // so the proposal does not end in ".syx.syx". What is left goes through safeFileName once
    // more, since a name that was just ".syx" would now be empty.
    if (fromServer.endsWithIgnoreCase(".syx"))
        fromServer = safeFileName(fromServer.dropLastCharacters(4), "download");
    return folder.getChildFile(safeFileName(itemName, fromServer) + ".syx");
}

MorvikChange::MorvikChange() = default;

// Takes the view apart in an order that keeps callbacks away from half-destroyed state: focus news
// stops first, then replies are made stale and cancelled, and the widgets go last.
MorvikChange::~MorvikChange()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    // A reply that still arrives finds either a null SafePointer or another generation and does
    // nothing.
    ++generation;
    if (requests != nullptr)
        requests->cancel();
    // The wait cursor is shown once for the whole nested count, so one hide is enough however deep
    // the count is. Without it the cursor would outlive the view.
    if (busyDepth > 0)
        juce::MouseCursor::hideWaitCursor();
    for (auto& list : resultList)
        list.clear();
    perPageMenu.reset();
    pagination.reset();
    // Widgets are destroyed one at a time from the last adopted to the first, and the vector no
    // longer holds an entry once it has been popped.
    while (! children.empty())
        children.pop_back();
}

// Sets the view up and leaves it hidden until setDeviceInfo. The skin, settings and service are
// borrowed, so the caller has to keep them alive as long as the view uses them.
void MorvikChange::attach(const SkinManager* skin, GlobalConfiguration* config, ExchangeRequests* service,
                          TableMaker tableMaker)
{
    attached = true;
    skinManager = skin;
    settings = config;
    requests = service;
    // Set before buildFromSkin, whose table finishers call it. An empty TableMaker falls back to
    // the standard result table.
    makeTable = tableMaker ? std::move(tableMaker) : TableMaker(&MorvikChangeResultTable::make);
    resetSearch(true);
    buildFromSkin();
    setActive(false);
    // Comes after buildFromSkin because that is where the skin's own dialogBounds are read.
    setBounds(dialogBounds);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

// For a caller that hands the service over. The view stores it first and passes the bare pointer
// on, so the other attach works the same whether the service is owned or borrowed.
void MorvikChange::attach(const SkinManager* skin, GlobalConfiguration* config,
                          std::unique_ptr<ExchangeRequests> service, TableMaker tableMaker)
{
    ownedService = std::move(service);
    attach(skin, config, ownedService.get(), std::move(tableMaker));
}

ExchangeResultTable* MorvikChange::table(int tab) const
{
    return child<ExchangeResultTable>(tab == cabsTab ? "tableListBoxCabs" : "tableListBoxPresets");
}

// Takes ownership of a built widget, makes it a child under its skin name and returns the kept
// pointer, or null when there was nothing to keep. Lookups by child and the handlers that compare
// names depend on a widget having passed through here.
juce::Component* MorvikChange::adopt(const WidgetSpec& spec, std::unique_ptr<juce::Component> made)
{
    if (made == nullptr)
        return nullptr;
    auto* editor = dynamic_cast<juce::TextEditor*>(made.get());
    if (editor != nullptr)
    {
        // Selecting the whole text on focus lets a new search be typed straight over the old one.
        // The listener brings Return, Escape and focus loss back to this view.
        editor->setSelectAllWhenFocused(true);
        editor->addListener(this);
    }
    // What the zoom scales from.
    if (spec.kind == WidgetKind::label || spec.kind == WidgetKind::textEditor || spec.kind == WidgetKind::paintedButton)
        if (auto* resizable = dynamic_cast<QVSResizableComponent*>(made.get()))
            resizable->setDesignBounds(made->getBounds());
    // Only what the keyboard order names takes the focus; a skin's drawables
    // and captions are for the mouse.
    if (editor == nullptr && dynamic_cast<ExchangeResultTable*>(made.get()) == nullptr)
        made->setWantsKeyboardFocus(spec.has(WidgetFlag::keyboardFocus));

    const auto& name = spec.name;
    // A name is held once: a second widget of the same name replaces the first. If the replaced
    // one is the shown table, the bare pointer is cleared before the erase, so shownTable does not
    // point at a destroyed table.
    for (auto it = children.begin(); it != children.end(); ++it)
        if (it->first == name)
        {
            if (shownTable == dynamic_cast<ExchangeResultTable*>(it->second.get()))
                shownTable = nullptr;
            children.erase(it);
            break;
        }
    made->setName(name);
    made->setComponentID(name);
    // addChildComponent leaves the visible flag as the builder or a finisher set it, which is how
    // widgets hidden at the start stay hidden.
    addChildComponent(*made);
    children.emplace_back(name, std::move(made));
    return children.back().second.get();
}

// Reads the dialog's skin section: first colours, images and bounds, then the widgets, the notice
// and the pager. With no skin, or no such section, it returns early and the view has no widgets,
// which is why the other methods check what child returns.
void MorvikChange::buildFromSkin()
{
    skinReport = {};
    if (skinManager == nullptr)
        return;
    const auto* section = skinManager->getDocument().section("MorvikChangeDlg", skinReport);
    if (section == nullptr)
        return;

    const auto s = section->attributes();
    // Optional entries are tested first so that a skin without them leaves the member's earlier
    // value in place.
    if (s.has("backgroudBounds"))
        dialogBounds = s.rectangle("backgroudBounds");
    backgroundColour = s.colour("backgroundColor");
    dialogColour = s.colour("dlgColor");
    if (s.has("backgroundMorvikChange"))
        backgroundImage = DrawnSkinImage(skinImage(s.text("backgroundMorvikChange")), true);
    if (s.has("logoMorvikChange"))
    {
        logoImage = DrawnSkinImage(skinImage(s.text("logoMorvikChange")));
        logoBounds = {s.integer("logoPositionX"), s.integer("logoPositionY"), s.integer("logoWidth"),
                      s.integer("logoHeight")};
    }

    // The hooks have to be filled before the build, as this is where the widgets get their
    // listeners and actions. They point back at this view, which owns the widgets and so outlives
    // them.
    WidgetHooks hooks;
    hooks.buttonListener = this;
    hooks.mouseListener = this;
    hooks.actionFor = [this](const juce::String& name) { return skinAction(name); };
    SkinWidgetBuilder(*skinManager)
        .buildEach(section->bind(viewWidgets(), skinReport), hooks, skinFinishers(),
                   [this](const WidgetSpec& spec, std::unique_ptr<juce::Component> made)
                   { adopt(spec, std::move(made)); });

    // Over the results, below the pager.
    makeNotice();
    if (const auto* pager = section->section("PaginationWidget"))
    {
        pagination = std::make_unique<QVSPaginationComponent>(skinManager, pager->getElement());
        // Its buttons take their turn in the window's one Tab order.
        pagination->setFocusContainerType(FocusContainerType::none);
        addChildComponent(*pagination);
        // Tab 0 means the tab in front. The first row is not forced, so the followed preset is
        // selected again if the new page holds it, and otherwise nothing is.
        pagination->setEventCallback([this](QVSPaginationComponent::PageChoice choice)
                                     { search(choice.page, 0, false, [this] { selectionChanged(); }); });
        pagination->setVisible(false);
    }
}

// Finds the action for a named widget by walking a short list. A name without an entry gets an
// empty function, so the caller has to expect one that cannot be called.
std::function<void(QVSEffectParam::Event)> MorvikChange::skinAction(const juce::String& name)
{
    using Action = std::function<void(QVSEffectParam::Event)>;
    // The menu labels open their menus on any word from them.
    const std::pair<const char*, Action> actions[] = {
        {"labelSearchFields", [this](QVSEffectParam::Event) { showSearchFieldMenu(); }},
        {"labelSearchSetups", [this](QVSEffectParam::Event) { showSetupMenu(); }},
        {"labelSearchProducts", [this](QVSEffectParam::Event) { showProductMenu(); }},
        {"btnSearch",
         [this](QVSEffectParam::Event event)
         {
             // The search button acts on the click alone. Other events from it would otherwise
             // start further searches for one press.
             if (event == QVSEffectParam::eventClicked)
                 searchBothTabs();
         }},
        {"btnResultsPerPage", [this](QVSEffectParam::Event) { handlePerPageMenu(); }},
    };
    for (const auto& [n, action] : actions)
        if (name == n)
            return action;
    return {};
}

// Steps run on single widgets after they are built. A step returns the widget to have it kept, or
// null when it took the values it needed or has already adopted the widget itself, since adopt
// ignores null.
std::vector<WidgetFinisher> MorvikChange::skinFinishers()
{
    using Built = std::unique_ptr<juce::Component>;
    return {
        {"labelSearchText",
         [this](const WidgetSpec& spec, Built made)
         {
             // The colours and the default text are remembered as well as applied:
             // finishSearchEditing, clearSearchText and setFilterLabelText switch between them
             // later.
             const auto a = spec.attributes();
             defaultTextColour = a.colour("defaultTextColor");
             fontColour = a.colour("fontColor");
             defaultText = a.text("defaultText");
             made->setColour(juce::Label::textColourId, juce::Colour(defaultTextColour));
             if (auto* label = dynamic_cast<juce::Label*>(made.get()))
                 label->setText(defaultText, juce::dontSendNotification);
             return made;
         }},
        {"labelFilterText",
         [this](const WidgetSpec&, Built made)
         {
             // Uses the colour read by the labelSearchText step, so that step has to run first for
             // the skin's colour to show here.
             made->setColour(juce::Label::textColourId, juce::Colour(defaultTextColour));
             return made;
         }},
        {"searchHeader",
         [this](const WidgetSpec& spec, Built) -> Built
         {
             // Not a widget at all: the image and its place are kept for paint, and nothing is
             // adopted.
             const auto a = spec.attributes();
             tabStripImage = DrawnSkinImage(skinImage(a.text("image")));
             tabStripBounds = {a.integer("positionX"), a.integer("positionY"), a.integer("width"), a.integer("height")};
             return nullptr;
         }},
        {"scrollbarBackground",
         [this](const WidgetSpec& spec, Built) -> Built
         {
             const auto a = spec.attributes();
             scrollBarBounds = a.rectangle("bounds");
             if (a.has("color"))
                 scrollBarColour = a.colour("color");
             return nullptr;
         }},
        // The Presets table is the one shown first.
        {"tableListBoxPresets",
         [this](const WidgetSpec& spec, Built) -> Built
         {
             // Adopted here rather than by the general path because shownTable needs the kept
             // pointer. It is set after adopt, which may clear it when an older table of that name
             // is replaced.
             if (auto* kept = adopt(spec, makeResultTable(spec)))
                 shownTable = dynamic_cast<ExchangeResultTable*>(kept);
             return nullptr;
         }},
        {"tableListBoxCabs", [this](const WidgetSpec& spec, Built) -> Built { return makeResultTable(spec); }},
        {"windowSplitter",
         [this](const WidgetSpec&, Built made)
         {
             // The bar is placed and wired before it is kept. Its callback looks up the tables by
             // name when it runs, so it does not matter that they may be built later.
             if (auto* splitter = dynamic_cast<QVSWindowSplitter*>(made.get()))
                 followSplitter(*splitter);
             return made;
         }},
        {"detailsComponent", [this](const WidgetSpec& spec, Built) -> Built { return makeDetails(spec); }},
        // Its caption needs it in place.
        {"btnResultsPerPage",
         [this](const WidgetSpec& spec, Built made) -> Built
         {
             // setResultsPerPage finds the button through child, which works once adopt has stored
             // it. That is why this step adopts the button itself and returns null.
             adopt(spec, std::move(made));
             setResultsPerPage(15);
             return nullptr;
         }},
    };
}

// Makes a results table from its skin entry, or returns null if the maker gives none. The bounds,
// the optional background and the event wiring are set here, so a table from another maker gets
// them too.
std::unique_ptr<ExchangeResultTable> MorvikChange::makeResultTable(const WidgetSpec& spec)
{
    auto t = makeTable ? makeTable(*spec.element, *skinManager) : nullptr;
    if (t == nullptr)
        return nullptr;
    const auto a = spec.attributes();
    t->setBounds(a.rectangle("bounds"));
    if (a.has("backgroundColor"))
        t->setColour(juce::ListBox::backgroundColourId, juce::Colour(a.colour("backgroundColor")));
    // Both tables are filled by searches, but events from the one behind are dropped here.
    // Otherwise a row selected in the hidden table would change the details and could start an
    // audition. applyPage records that table's followed id itself for this reason.
    t->setEventCallback(
        [this, shown = t.get()](ExchangeResultTable::Event event)
        {
            if (shown == shownTable)
                handleTableEvent(event);
        });
    t->setVisible(true);
    return t;
}

// Puts the bar at its default place within its window and keeps the tables fitted to it. The bar's
// own thickness is taken off first: a window at y 100, 400 high, with a bar of 10 and a position
// of 0.5 gives 100 + 0.5 * 390 = 295.
void MorvikChange::followSplitter(QVSWindowSplitter& splitter)
{
    auto b = splitter.getBounds();
    const auto& w = splitter.getWindowBounds();
    if (! splitter.isVertical())
        b.setY(w.getY() + juce::roundToInt(splitter.getDefaultPosition() * (w.getHeight() - b.getHeight())));
    else
        b.setX(w.getX() + juce::roundToInt(splitter.getDefaultPosition() * (w.getWidth() - b.getWidth())));
    splitter.setBounds(b);
    splitterWindowTop = w.getY();
    splitterWindowHeight = w.getHeight();
    // Moving or resting, the tables and the details follow the bar.
    splitter.setEventCallback(
        [this](QVSWindowSplitter::Event)
        {
            fitToSplitter(table(presetsTab));
            fitToSplitter(table(cabsTab));
        });
}

// Builds the panel that shows the selected result. A missing skin section still gives a panel, but
// perhaps without some of its controls, which is why users of its getters test for null.
std::unique_ptr<MorvikChangeDetailsComponent> MorvikChange::makeDetails(const WidgetSpec& spec)
{
    auto panel = std::make_unique<MorvikChangeDetailsComponent>(skinManager);
    if (const auto* section = skinManager->getDocument().section("MorvikChangeDetailsComponent"))
        panel->buildFromSkin(*section, skinReport);
    // The margin is what fitToSplitter later takes off when it stretches the description, so it is
    // measured while the panel still has its skin layout.
    panel->measureDescriptionMargin();
    panel->setBounds(spec.attributes().rectangle("bounds"));
    panel->setEventCallback([this](MorvikChangeDetailsComponent::Event event) { handleDetailsEvent(event); });
    panel->setVisible(true);
    // The audition-to pair belongs to the Cabs tab. The view opens on Presets, so it starts
    // hidden, and selectTab shows it when the tab changes.
    if (panel->getAuditionToButton() != nullptr && panel->getAuditionToLabel() != nullptr)
    {
        panel->getAuditionToButton()->setVisible(false);
        panel->getAuditionToLabel()->setVisible(false);
    }
    // What the zoom scales from.
    panel->setDesignBounds(panel->getBounds());
    return panel;
}

// Opens the view for a device. It can be called again: the chosen product is kept and a search is
// started here just until one has been answered, so reopening shows the earlier results.
void MorvikChange::setDeviceInfo(const FirmwareInfo& firmware, const SystemInfo& system, int16_t offset)
{
    firmwareInfo = firmware;
    systemInfo = system;
    displayOffset = offset;
    // Zero means that no product has been chosen yet. In that case the current model becomes the
    // filter; a choice made in the menu is left alone.
    if (productModelId == 0)
        productModelId = currentModelId.load();
    // The product filter shows when there are products to choose from. close empties the list, so
    // it has to be filled again before this call for the filter to appear.
    const bool products = ! productList.isEmpty();
    if (auto* c = child("labelSearchProducts"))
        c->setVisible(products);
    if (auto* c = child("searchProductsBackground"))
        c->setVisible(products);
    if (auto* l = child<juce::Label>("labelSearchProducts"))
        l->setText(lookupCodeText(DeviceModelNames, productModelId), juce::dontSendNotification);

    if (auto* panel = details())
        panel->setScratchpadCount(system.words[3]);
    setActive(true);

    // Before attach a missing service proves nothing, so the notice about a missing server waits
    // until the view is attached.
    noHost = attached && (requests == nullptr || ! requests->hasHost());
    showNotice();
    if (noHost)
        return selectionChanged();
    if (! searchedOnce)
    {
        // Cabs are searched first and Presets second, so the tab a fresh view shows is filled
        // last. The second search starts from the first one's continuation, which keeps the
        // controls off through both.
        search(1, 2, true, [this] { search(1, 1, true, [this] { selectionChanged(); }); });
    }
}

// Shuts the view but keeps its results, terms and tab for the next opening. Outstanding requests
// are made stale before they are cancelled, so a reply delivered during the cancel is ignored too.
void MorvikChange::close()
{
    if (device != nullptr)
        device->viewClosed();
    ++generation;
    if (requests != nullptr)
        requests->cancel();
    if (busyDepth > 0)
    {
        // Dropped replies do not reach endBusy, so the count is set to zero here. Without this the
        // controls would stay off the next time the view opens. A hold by the device is still
        // respected.
        busyDepth = 0;
        juce::MouseCursor::hideWaitCursor();
        setControlsEnabled(! heldByDevice);
    }
    setActive(false);
    resetSearch(false);
    productList.clearQuick();
}

// A full reset puts both tabs back to a fresh state and is what attach asks for. Without full it
// returns at once, which is how close leaves the last search in place.
void MorvikChange::resetSearch(bool full)
{
    if (! full)
        return;
    currentTab = presetsTab;
    productModelId = 0;
    searchField = searchSetup = 1;
    totalResults[0] = totalResults[1] = 0;
    lastTerms = {};
    lastField = lastSetup = lastProductCode = 0;
    tabQuery[presetsTab] = {};
    tabQuery[presetsTab].searchType = "preset";
    tabQuery[cabsTab] = {};
    tabQuery[cabsTab].searchType = "cab";
    pendingSortColumn = {};
    pendingSortForwards = false;
    searchedOnce = false;
    lastFilterSearched = {};
    for (int t : {presetsTab, cabsTab})
    {
        // An id of -1 means none. applyPage and handleTableEvent accept ids from 0 up, so -1
        // neither matches a result nor starts an audition.
        followedId[t] = announcedId[t] = -1;
        searchFailure[t] = {};
        termsShown[t] = {};
    }
}

// Enabled, visible and able to take the keyboard change together, so a closed view cannot keep the
// focus. The device side hears of the change first.
void MorvikChange::setActive(bool active)
{
    if (device != nullptr)
        device->viewActive(active);
    setEnabled(active);
    setVisible(active);
    setWantsKeyboardFocus(active);
}

// Keeps the controls off after the busy count has run out, while the device works on a transfer.
// The hold ends when setControlsEnabled(true) is called, which clears the flag.
void MorvikChange::holdControlsForDevice()
{
    setControlsEnabled(false);
    heldByDevice = true;
}

// Requests may overlap, so starts are counted and the cursor and controls change on the first one
// alone. Each beginBusy needs one endBusy, or a close that resets the count.
void MorvikChange::beginBusy()
{
    if (busyDepth++ == 0)
    {
        juce::MouseCursor::showWaitCursor();
        setControlsEnabled(false);
    }
}

void MorvikChange::endBusy()
{
    // The test for a positive count lets a late call pass harmlessly after close has set it to
    // zero. At the last release the controls come back unless the device holds them.
    if (busyDepth > 0 && --busyDepth == 0)
    {
        juce::MouseCursor::hideWaitCursor();
        setControlsEnabled(! heldByDevice);
    }
}

// Runs one search and hands the reply to applyPage. Tab 1 is Presets, 2 is Cabs and any other
// number the tab in front. Page 0 repeats the tab's stored page, and a negative page does nothing,
// not even run the continuation. The continuation runs after the reply has been applied, also for
// a failed search.
void MorvikChange::search(int page, int tab, bool selectFirst, std::function<void()> then)
{
    if (page < 0)
        return;
    const int t = tab == 1 ? presetsTab : tab == 2 ? cabsTab : currentTab;
    auto& q = tabQuery[t];
    ExchangeSearchRequest query;
    if (auto* e = child<juce::TextEditor>("editSearchTerms"))
        query.terms = e->getText();
    // The product code depends on the kind searched as well as on the model, so it is worked out
    // for each search rather than stored with the choice.
    query.product = ExchangeProtocol::productCode(productModelId, kindOf(t));
    query.field = searchField;
    query.setup = searchSetup;
    if (page > 0)
        q.pageNumber = page;
    // A chosen sort is written into the query of the tab being searched. The pending column is not
    // cleared afterwards, so later searches of either tab use it too.
    if (pendingSortColumn.isNotEmpty())
    {
        q.sortBy = pendingSortColumn;
        q.isSortedForwards = pendingSortForwards;
    }
    // Both tabs share one filter editor, and its text overwrites the tab's stored filter. That is
    // why restoreTabState loads the tab's own text into the editor when the tab comes to the
    // front.
    if (auto* e = child<juce::TextEditor>("editFilterTerms"))
        q.filterText = e->getText();
    lastTerms = query.terms;
    // Remembered for each tab so that clearSearchText can tell whether a tab still shows results
    // for terms that are being cleared.
    termsShown[t] = query.terms;
    lastField = searchField;
    lastSetup = searchSetup;
    lastProductCode = query.product;
    query.query = q;

    if (requests == nullptr)
    {
        // With no service an empty reply is applied on the spot. The lists and labels are brought
        // up to date and the continuation still runs, so callers need no special case.
        ExchangeSearchReply nothing;
        applyPage(t, nothing, selectFirst);
        if (then)
            then();
        return;
    }
    beginBusy();
    const auto asked = generation;
    // The reply may come after the view is gone or closed. The pointer covers the first case and
    // the generation the second, and both are tested before the continuation runs, so a
    // continuation may capture this directly.
    juce::Component::SafePointer<MorvikChange> self(this);
    requests->search(query, kindOf(t),
                     [self, asked, t, selectFirst, then](ExchangeSearchReply& answer)
                     {
                         if (self == nullptr || self->generation != asked)
                             return;
                         self->applyPage(t, answer, selectFirst);
                         // The next step starts before this one lets go, so the
                         // controls stay off across the whole sequence.
                         if (then)
                             then();
                         // Tested again because the continuation can close the view, which has
                         // then reset the count already. In a chain the count goes 1, then 2 as
                         // the next search starts, then back to 1 here, so it does not reach zero
                         // between the two.
                         if (self != nullptr && self->generation == asked)
                             self->endBusy();
                     });
}

// Puts a reply into tab t, which need not be the tab in front. The reply's list is swapped out, so
// the caller's page no longer holds these results afterwards. Pointers from selectedItem for this
// tab must not be kept across this call.
void MorvikChange::applyPage(int t, ExchangeSearchReply& page, bool selectFirst)
{
    searchFailure[t] = page.failure;
    totalResults[t] = page.totalResults;
    int count = 0;
    {
        // The lock covers the exchange of the lists and the count taken from them, and is released
        // before the table and labels are updated.
        const juce::ScopedLock sl(resultsLock);
        resultList[t].clear();
        resultList[t].swapWith(page.list);
        count = resultList[t].size();
    }
    if (auto* tb = table(t))
    {
        // The second number is at least 15: 3 results pass 15, and 40 results pass 40.
        tb->setResults(resultList[t], juce::jmax(count, 15));
        // A new search starts on its first row; a refresh, a sort or another
        // page keeps the preset chosen, wherever it went, or none.
        int row = selectFirst && count > 0 ? 0 : -1;
        // Looks for the followed id and stops at its first match, because the loop ends once row
        // is no longer negative. A negative followed id matches nothing and leaves the table
        // without a selection.
        if (! selectFirst)
            for (int i = 0; i < resultList[t].size() && row < 0; ++i)
                if (followedId[t] >= 0 && resultList[t][i]->id == followedId[t])
                    row = i;
        if (row >= 0)
            tb->selectRow(row);
        else
            tb->clearSelection();
        // Events of the table behind are ignored, so its new selection is noted here. For the tab
        // in front, selectionChanged does this below.
        if (t != currentTab && row >= 0)
            followedId[t] = resultList[t][row]->id;
    }
    if (t == currentTab)
        selectionChanged();
    // Labels take the tab number that search uses, which is one above the index.
    updateTabCountLabel(t + 1);
    feedPager(t);
    // Set after a failed search as well: a later setDeviceInfo does not search again by itself,
    // and the notice offers a retry instead.
    searchedOnce = true;
    showNotice();
}

// Gives the result behind the selected row, or null when there is no table, no selection or a row
// past the end of the list. A table may have more rows than results, so the upper bound matters.
const ExchangeResult* MorvikChange::selectedItem() const
{
    const int row = shownTable != nullptr ? shownTable->getSelectedRow() : -1;
    const auto& list = resultList[currentTab];
    return row >= 0 && row < list.size() ? list[row] : nullptr;
}

// Brings everything that depends on the selection into line. It is safe to repeat, and
// continuations call it after they have moved the selection themselves.
void MorvikChange::selectionChanged()
{
    // A preset not in this list stays followed: another page may show it.
    if (const auto* item = selectedItem())
        followedId[currentTab] = item->id;
    refreshDetails();
    updateResultLabels();
    enableSelectionButtons();
}

// The audition and save buttons need two things at once, controls that are on and a selected
// result, so both setControlsEnabled and selectionChanged end up here.
void MorvikChange::enableSelectionButtons()
{
    auto* panel = details();
    if (panel == nullptr)
        return;
    const bool on = controlsOn && selectedItem() != nullptr;
    for (auto* b : {panel->getAuditionButton(), panel->getSaveToDiskButton(), panel->getSaveToDeviceButton()})
        if (b != nullptr)
            b->setEnabled(on);
}

void MorvikChange::makeNotice()
{
    notice = std::make_unique<MorvikChangeNotice>();
    notice->onRetry = [this] { searchBothTabs(); };
    addChildComponent(*notice);
}

// Shows or clears the message over the results. A missing server outranks a failed search and is
// shown without a retry caption, since trying again could not help. Otherwise the failure of the
// tab in front decides, so this has to run again when the tab changes.
void MorvikChange::showNotice()
{
    // A skin without the exchange's tables still says what is wrong.
    if (notice == nullptr)
        makeNotice();
    notice->setBounds(shownTable != nullptr ? shownTable->getBounds() : getLocalBounds());
    if (noHost)
    {
        notice->show("No exchange server is set up",
                     "This copy of KR5-Edit has no preset exchange set up, so there is nothing to search or "
                     "download here. Your presets on the unit and on disk are not affected.\n\n"
                     "Preset files you already have open in the Browser (Browser > Open Directory...), and "
                     "Manage arranges the presets on your unit.",
                     {});
        return;
    }
    const auto& failure = searchFailure[currentTab];
    if (failure.isEmpty())
    {
        notice->clear();
        return;
    }
    notice->show("The exchange could not be searched",
                 failure + "\n\nNothing is shown because the search did not get through; it is not an empty "
                           "result. Check that this computer is online, then try again. If it keeps failing, the "
                           "exchange server may be down for a while.",
                 "Try Again");
}

// Passes totals and page size to the pager. A page size of 1 stands for "All", so the total itself
// becomes the size: 40 results at 40 a page make one page. At one page or fewer the pager is
// hidden and put back to page 1, because updateResultLabels still reads its current page.
void MorvikChange::feedPager(int searchedTab)
{
    auto* p = pager();
    if (p == nullptr)
        return;
    const auto& q = tabQuery[searchedTab];
    p->setTotalResults(totalResults[currentTab]);
    p->setItemsPerPage(q.itemsPerPage == 1 ? p->getTotalResults() : q.itemsPerPage);
    p->setPageCount(pageCountFor(p->getTotalResults(), p->getItemsPerPage()));
    if (p->getPageCount() > 1)
        p->setVisible(true);
    else
    {
        p->setVisible(false);
        p->setCurrentPage(1);
    }
    p->updateArrowButtons();
}

// Moves the pager without a search. The page is set first, since the buttons are then updated and
// laid out for it.
void MorvikChange::pagerToPage(int page)
{
    if (auto* p = pager())
    {
        p->setCurrentPage(page);
        p->updatePageButtons();
        p->layoutButtons();
    }
}

// The continuation for searches that start over at page 1, after a sort or a changed filter.
void MorvikChange::pageOneShown()
{
    pagerToPage(1);
    updateResultLabels();
    refreshDetails();
}

// Searches both tabs from page 1 and selects the first row in each. The tab behind goes first and
// the one in front last, so the final update of the pager and the labels belongs to what the user
// sees. The two are chained, which keeps the controls off in between.
void MorvikChange::searchBothTabs(std::function<void()> then)
{
    const int first = currentTab == presetsTab ? 2 : 1;
    const int second = currentTab == presetsTab ? 1 : 2;
    search(1, first, true,
           [this, second, then]
           {
               search(1, second, true,
                      [this, then]
                      {
                          pagerToPage(1);
                          updateResultLabels();
                          if (then)
                              then();
                      });
           });
}

void MorvikChange::updateTabCountLabel(int tab)
{
    const int t = tab == 1 ? presetsTab : cabsTab;
    // A failed search has no count: "(0)" would read as an empty exchange.
    if (auto* l = child<juce::Label>(tab == 1 ? "labelTabNumPresets" : "labelTabNumCabs"))
        l->setText(searchFailure[t].isNotEmpty() ? juce::String("(?)") : "(" + juce::String(totalResults[t]) + ")",
                   juce::dontSendNotification);
}

// Writes the place of the selection among the whole result, not just on the page. A failed search
// or a missing selection leaves the label empty, and an empty result reads "0 of 0".
void MorvikChange::updateResultLabels()
{
    auto* panel = details();
    if (panel == nullptr || panel->getPositionLabel() == nullptr)
        return;
    auto& label = *panel->getPositionLabel();
    const int total = totalResults[currentTab];
    if (searchFailure[currentTab].isNotEmpty())
    {
        label.setText({}, juce::dontSendNotification);
        return;
    }
    if (total < 1)
    {
        label.setText("0 of 0", juce::dontSendNotification);
        return;
    }
    int size = 0;
    {
        const juce::ScopedLock sl(resultsLock);
        size = resultList[currentTab].size();
    }
    const int row = shownTable != nullptr ? shownTable->getSelectedRow() : -1;
    if (row < 0 || row >= size)
    {
        label.setText({}, juce::dontSendNotification);
        return;
    }
    const int page = pager() != nullptr ? pager()->getCurrentPage() : 1;
    // Rows count from 0 and pages from 1: row 4 on page 3 at 15 a page is 4 + 2 * 15 + 1 = 35.
    // With "All" the stored size is 1, but the page is 1 as well, so the middle part is zero and
    // the number is the row plus one.
    const int number = row + (page - 1) * tabQuery[currentTab].itemsPerPage + 1;
    label.setText(juce::String(number) + " of " + juce::String(total), juce::dontSendNotification);
}

// Changes the caption alone, not the editor or the query. The text colour tells a filter in use
// from an empty one.
void MorvikChange::setFilterLabelText(const juce::String& text)
{
    if (auto* l = child<juce::Label>("labelFilterText"))
    {
        l->setColour(juce::Label::textColourId, juce::Colour(text.isNotEmpty() ? fontColour : defaultTextColour));
        l->setText(text, juce::dontSendNotification);
    }
}

// Shows a menu of fixed texts and stores the choice through the reference. Nothing is searched;
// the choice counts from the next search on.
void MorvikChange::showChoiceMenu(const juce::String& labelName, const char* const* texts, int count, int& choice)
{
    auto* label = child<juce::Label>(labelName);
    if (label == nullptr)
        return;
    juce::PopupMenu menu;
    // Item numbers start at 1 because the menu returns 0 when it is dismissed. The same number is
    // stored, so picking 3 shows texts[2].
    for (int i = 0; i < count; ++i)
        menu.addItem(i + 1, texts[i]);
    const int picked = menuLayer().showModally(menu, juce::PopupMenu::Options().withTargetComponent(label));
    if (picked > 0 && picked <= count)
    {
        choice = picked;
        label->setText(texts[picked - 1], juce::dontSendNotification);
    }
}

void MorvikChange::showSearchFieldMenu()
{
    showChoiceMenu("labelSearchFields", fieldTexts, (int) std::size(fieldTexts), searchField);
}

void MorvikChange::showSetupMenu()
{
    showChoiceMenu("labelSearchSetups", setupTexts, (int) std::size(setupTexts), searchSetup);
}

void MorvikChange::showProductMenu()
{
    auto* label = child<juce::Label>("labelSearchProducts");
    juce::PopupMenu menu;
    // The model number doubles as the menu item's number, so what comes back can be stored without
    // a lookup. Models without a known name are left out, and if that leaves nothing no menu
    // opens.
    for (auto model : productList)
        if (const auto name = lookupCodeText(DeviceModelNames, model); name.isNotEmpty())
            menu.addItem(model, name);
    if (label == nullptr || menu.getNumItems() == 0)
        return;
    const int picked = menuLayer().showModally(menu, juce::PopupMenu::Options().withTargetComponent(label));
    if (picked > 0)
    {
        productModelId = picked;
        label->setText(lookupCodeText(DeviceModelNames, picked), juce::dontSendNotification);
    }
}

// Updates the button's caption and nothing else; the page size itself lives in the tab's query. An
// unchanged caption is skipped to spare a repaint.
void MorvikChange::setResultsPerPage(int count)
{
    if (auto* b = child<QVSPaintedButton>("btnResultsPerPage"))
    {
        const auto caption = resultsPerPageCaption(count);
        if (caption != b->getDisplayName())
        {
            b->setLabelText(caption);
            b->repaint();
        }
    }
}

void MorvikChange::refreshDetails()
{
    auto* panel = details();
    if (panel == nullptr)
        return;
    if (const auto* item = selectedItem())
        panel->showResult(item, currentTab);
    else
        panel->clearDetails();
}

// Handles a click or key press on a tab. The switch is made when the tab is known and its front
// image is not showing yet, so choosing the tab already in front just refreshes the details and
// the notice.
void MorvikChange::selectTab(juce::Component* overlay)
{
    auto* panel = details();
    auto setAuditionTo = [panel](bool visible)
    {
        if (panel != nullptr && panel->getAuditionToLabel() != nullptr && panel->getAuditionToButton() != nullptr)
        {
            panel->getAuditionToLabel()->setVisible(visible);
            panel->getAuditionToButton()->setVisible(visible);
        }
    };
    auto show = [this](const char* name, bool visible)
    {
        if (auto* c = child(name))
            c->setVisible(visible);
    };
    // Which tab the click brings to the front, when it is not there yet.
    int to = -1;
    if (overlay != nullptr && overlay == child("labelTabOverlayPreset"))
        to = presetsTab;
    else if (overlay != nullptr && overlay == child("labelTabOverlayCab"))
        to = cabsTab;
    auto* front = to >= 0 ? child(to == presetsTab ? "tabPreset" : "tabCab") : nullptr;
    if (front != nullptr && ! front->isVisible())
    {
        const bool presets = to == presetsTab;
        // Set before restoreTabState, which reads the query of the tab in currentTab.
        currentTab = to;
        restoreTabState();
        show("tabPreset", presets);
        show("tabPresetBack", ! presets);
        show("tabCabBack", presets);
        show("tabCab", ! presets);
        setAuditionTo(! presets);
        // shownTable moves when both tables exist, so with one missing the view keeps showing the
        // table it has. It has to change before selectionChanged below, which reads the selection
        // through it.
        if (table(presetsTab) != nullptr && table(cabsTab) != nullptr)
        {
            table(presetsTab)->setVisible(presets);
            table(cabsTab)->setVisible(! presets);
            shownTable = table(to);
        }
        // Product choice is shown for Presets, and the audition-to pair above for Cabs.
        show("searchProductsBackground", presets);
        show("labelSearchProducts", presets);
    }
    selectionChanged();
    showNotice();
}

// Loads the filter, page size and page that belong to the tab now in front, since the two tabs
// share the widgets for them. No search is made: the tab's list is still there from its last one.
void MorvikChange::restoreTabState()
{
    const auto& q = tabQuery[currentTab];
    setFilterLabelText(q.filterText);
    if (auto* e = child<juce::TextEditor>("editFilterTerms"))
        e->setText(q.filterText, false);
    setResultsPerPage(q.itemsPerPage);
    feedPager(currentTab);
    pagerToPage(juce::jmax(1, q.pageNumber));
}

// Switches the view's working controls together. The close button is not among the names, so the
// window can still be closed during a long search.
void MorvikChange::setControlsEnabled(bool enabled)
{
    // While the controls are off the keyboard has nowhere to go; it comes back
    // to where it was.
    if (auto* f = juce::Component::getCurrentlyFocusedComponent(); ! enabled && f != nullptr && isParentOf(f))
        focusBeforeOff = f;
    for (auto* name : controlNames)
        if (auto* c = child(name))
            c->setEnabled(enabled);
    for (auto* name : columnCaptions)
        if (auto* c = child(name))
            c->setEnabled(enabled);
    if (auto* p = pager())
        p->setEnabled(enabled);
    if (auto* panel = details())
    {
        for (auto* b : {panel->getPreviousButton(), panel->getNextButton(), panel->getAuditionToButton()})
            if (b != nullptr)
                b->setEnabled(enabled);
        if (panel->getAutoAuditionCheckbox() != nullptr)
            panel->getAutoAuditionCheckbox()->setEnabled(enabled);
    }
    for (int t : {presetsTab, cabsTab})
        if (auto* tb = table(t))
        {
            tb->setHeaderEnabled(enabled);
            tb->setEnabled(enabled);
        }
    // While the controls are off a cover lies over the column headers.
    if (auto* cover = child("labelTableListBoxHeaderOverlay"))
        cover->setVisible(! enabled);
    if (notice != nullptr)
        notice->getRetryButton().setEnabled(enabled);
    // Stored before enableSelectionButtons, which combines it with the selection.
    controlsOn = enabled;
    enableSelectionButtons();
    if (enabled)
    {
        // Turning the controls on ends a device's hold. endBusy avoids ending it early by passing
        // the flag's opposite instead of true.
        heldByDevice = false;
        auto* now = juce::Component::getCurrentlyFocusedComponent();
        // The keyboard goes back when the remembered control can take it and no other control of
        // the view has gained it in the meantime, so a focus the user has moved is left alone.
        if (focusBeforeOff != nullptr && focusBeforeOff->isShowing() && focusBeforeOff->isEnabled() &&
            (now == nullptr || now == this || ! isParentOf(now)))
            focusBeforeOff->grabKeyboardFocus();
        focusBeforeOff = nullptr;
    }
}

// Fits a table above the bar and the details below it. With a table at y 100 and a bar from 295 to
// 305, the table becomes 195 high and the panel starts at 305.
void MorvikChange::fitToSplitter(ExchangeResultTable* tb)
{
    auto* splitter = child<QVSWindowSplitter>("windowSplitter");
    if (tb == nullptr || splitter == nullptr)
        return;
    tb->setBounds(tb->getX(), tb->getY(), tb->getWidth(), splitter->getY() - tb->getY());
    if (auto* panel = details())
    {
        const int top = splitter->getBottom();
        // The panel's bottom edge is the fixed point: it is read before the bounds change and
        // comes out the same. Repeated calls, one for each table and many during a drag, therefore
        // do not make it creep.
        const int height = panel->getBottom() - top;
        if (panel->getDescriptionText() != nullptr)
        {
            auto& text = *panel->getDescriptionText();
            // The description takes the height left after its own top and the margin: a panel 195
            // high with a margin of 20 and text at y 40 gives 135.
            text.setBounds(text.getX(), text.getY(), text.getWidth(),
                           height - panel->getDescriptionMargin() - text.getY());
        }
        panel->setBounds(panel->getX(), top, panel->getWidth(), height);
    }
}

bool MorvikChange::autoAuditionOn() const
{
    auto* panel = details();
    return panel != nullptr && panel->getAutoAuditionCheckbox() != nullptr &&
           panel->getAutoAuditionCheckbox()->getToggleState();
}

// Downloads the selected file, reports the download, repeats the search to refresh the page, and
// then calls done with the bytes. done gets false when there is nothing to fetch or the download
// fails. It is not called at all if the view is closed or destroyed meanwhile, so done may use the
// view directly.
void MorvikChange::downloadSelected(
    std::function<void(bool ok, juce::MemoryBlock& data, const ExchangeResult& item)> done)
{
    juce::MemoryBlock none;
    const int t = currentTab;
    const int row = shownTable != nullptr ? shownTable->getSelectedRow() : -1;
    if (row < 0 || row >= resultList[t].size() || resultList[t][row]->filename.isEmpty() || requests == nullptr)
    {
        done(false, none, ExchangeResult());
        return;
    }
    // Copied, because the refreshing search replaces the list this result lives in before done
    // receives it.
    const auto item = *resultList[t][row];
    const auto kind = kindOf(t);
    beginBusy();
    const auto asked = generation;
    juce::Component::SafePointer<MorvikChange> self(this);
    requests->download(kind, item.filename,
                       [self, asked, t, kind, item, done](ExchangeDownload& file)
                       {
                           if (self == nullptr || self->generation != asked)
                               return;
                           if (! file.ok)
                           {
                               // Let go before the message appears, so the controls are back on
                               // while it is being read.
                               self->endBusy();
                               dialogLayer().alert(boxTitle, "The download failed: " + file.failure,
                                                   DialogLayer::Shown::asynchronously);
                               juce::MemoryBlock nothing;
                               done(false, nothing, ExchangeResult());
                               return;
                           }
                           // The bytes are moved out of the reply and shared between the callbacks
                           // that follow, which run later and need the data to stay alive.
                           auto data = std::make_shared<juce::MemoryBlock>();
                           data->swapWith(file.data);
                           auto refresh = [self, asked, t, item, done, data]
                           {
                               if (self == nullptr || self->generation != asked)
                                   return;
                               // Repeats the page the tab is on without forcing the first row, so
                               // the downloaded preset stays selected if it is still there. Even
                               // if this search fails, done receives the file, which has already
                               // arrived.
                               self->search(self->tabQuery[t].pageNumber, 0, false,
                                            [self, item, done, data]
                                            {
                                                done(true, *data, item);
                                                // Pairs with the beginBusy of the download. The
                                                // count is 2 here, as the refresh added its own, and
                                                // search releases that one right after this
                                                // continuation, which brings it to zero.
                                                if (self != nullptr)
                                                    self->endBusy();
                                            });
                           };
                           // Results with a real id are reported first. The answer to the report
                           // is ignored, so a failed report does not cost the user the file.
                           if (item.id >= 0)
                               self->requests->reportDownload(kind, item.id, [refresh](bool) { refresh(); });
                           else
                               refresh();
                       });
}

void MorvikChange::auditionSelection(bool userAsked)
{
    sendSelectionToUnit(true, userAsked);
}

// Downloads the selection and passes it to the device side, to try out or to store. userAsked is
// false for automatic auditions, and the device side is told so when it decides about a cab.
void MorvikChange::sendSelectionToUnit(bool audition, bool userAsked)
{
    const bool cabs = currentTab == cabsTab;
    // Asked before the download, so a refused transfer fetches nothing.
    if (cabs && device != nullptr && device->refuseCabTransfer(userAsked))
        return;
    downloadSelected(
        [this, cabs, audition](bool ok, juce::MemoryBlock& data, const ExchangeResult&)
        {
            // Without a device side nothing takes the file.
            if (! ok || device == nullptr)
                return;
            // Off before the hand-over, so a device side that is done at once
            // can give the controls back; a save holds them itself.
            if (audition)
                holdControlsForDevice();
            if (cabs && audition)
                device->auditionCab(data, details() != nullptr ? (uint16_t) details()->getScratchpadIndex() : 0);
            else if (cabs)
                device->saveCab(data);
            else if (audition)
                device->auditionPreset(data);
            else
                device->savePreset(data);
        });
}

// Downloads the selection and then asks where to save it, starting in the last used folder, or in
// the working directory when there are no settings.
void MorvikChange::saveToDisk()
{
    // Noted before the download so that the dialog's title matches what was selected at the start.
    const bool cabs = currentTab == cabsTab;
    downloadSelected(
        [this, cabs](bool ok, juce::MemoryBlock& data, const ExchangeResult& item)
        {
            if (! ok)
                return;
            juce::File folder;
            if (settings != nullptr)
            {
                GlobalConfiguration::ensureFolder(settings->mruDirectory);
                folder = juce::File(settings->mruDirectory);
            }
            else
                folder = juce::File::getCurrentWorkingDirectory();
            const auto proposal = proposedDownloadFile(folder, item.name, item.filename);
            // The data belongs to the download and is gone once this callback returns, while the
            // file may be chosen later. The shared copy lives as long as the chooser's callback.
            auto bytes = std::make_shared<juce::MemoryBlock>(data);
            juce::Component::SafePointer<MorvikChange> self(this);
            chooseFileToWrite(
                cabs ? "Save Cab to Disk" : "Save Preset to Disk", proposal, ".syx",
                [self, bytes](const juce::File& chosen)
                {
                    const auto path = chosen.getFullPathName();
                    juce::String error;
                    saveDataToFile(error, path, *bytes);
                    if (error.isNotEmpty())
                    {
                        dialogLayer().alert(boxTitle, error, DialogLayer::Shown::asynchronously);
                        return;
                    }
                    // The folder is remembered after a successful write, with a trailing
                    // separator. The file is written even if the view has gone by then; just this
                    // last step needs it.
                    if (self != nullptr && self->settings != nullptr)
                        self->settings->mruDirectory =
                            juce::File(path).getParentDirectory().getFullPathName() + juce::File::getSeparatorString();
                });
        });
}

// Handles events of the table in front; those of the other table are stopped in makeResultTable.
void MorvikChange::handleTableEvent(const ExchangeResultTable::Event& event)
{
    const bool autoAudition = autoAuditionOn();
    switch (event.code)
    {
    case ExchangeResultTable::eventSelected:
    case ExchangeResultTable::eventReselected:
    {
        selectionChanged();
        // Only another preset is auditioned: the same one selected again
        // after a refresh found it is not.
        const auto* item = selectedItem();
        const int id = item != nullptr ? item->id : -1;
        // announcedId is the last preset this tab reacted to. Selecting 7 and then 9 gives two
        // auditions, while 7 selected twice in a row gives one. An event with nothing selected
        // sets it to -1, after which any preset counts as another.
        const bool another = id >= 0 && id != announcedId[currentTab];
        announcedId[currentTab] = id;
        if (autoAudition && another)
            auditionSelection(false);
        break;
    }
    case ExchangeResultTable::eventDoubleClicked:
        selectionChanged();
        // Noted before the audition, whose refresh selects the same row again; without this the
        // automatic audition would start a second one.
        announcedId[currentTab] = followedId[currentTab];
        auditionSelection(true);
        break;
    case ExchangeResultTable::eventSorted:
        // Stored as pending because search copies it into the query. The order has changed, so the
        // view returns to page 1, where the followed preset stays selected if it appears.
        pendingSortColumn = event.sortColumn;
        pendingSortForwards = event.forwards;
        search(1, 0, false, [this] { pageOneShown(); });
        break;
    default:
        break;
    }
}

// Steps back one result and crosses to the page before from the first row. Without a selection it
// does nothing.
void MorvikChange::previousItem()
{
    if (shownTable == nullptr)
        return;
    const int row = shownTable->getSelectedRow();
    if (row < 0)
        return;
    if (row > 0)
    {
        shownTable->selectRow(row - 1);
        selectionChanged();
        return;
    }
    auto& q = tabQuery[currentTab];
    // On page 1 the number drops to 0 and is put straight back, so the query keeps a valid page
    // and no search is made.
    if (--q.pageNumber < 1)
    {
        q.pageNumber = 1;
        return;
    }
    const int page = q.pageNumber;
    search(page, 0, true,
           [this, page]
           {
               pagerToPage(page);
               const auto& query = tabQuery[currentTab];
               if (shownTable != nullptr)
               {
                   // Going back should land on the last row, not on the first one the search has
                   // selected. A page with another after it is full, so from row 0 of page 3 at 15
                   // a page this selects row 14 of page 2.
                   shownTable->selectRow(query.itemsPerPage - 1);
                   if (query.itemsPerPage == 15)
                       shownTable->scrollToTop();
               }
               selectionChanged();
           });
}

// Steps forward one result and crosses to the next page from the last row. With nothing selected
// in a filled table it starts at the first row.
void MorvikChange::nextItem()
{
    if (shownTable == nullptr)
        return;
    const int last = shownTable->getResultCount() - 1;
    const int row = shownTable->getSelectedRow();
    if (row < 0 && last >= 0)
    {
        shownTable->selectRow(0);
        selectionChanged();
        return;
    }
    if (row >= 0 && row < last)
    {
        shownTable->selectRow(row + 1);
        selectionChanged();
        return;
    }
    auto& q = tabQuery[currentTab];
    const int total = totalResults[currentTab];
    // With 31 results at 15 a page there are 3 pages, so page 2 can move on and page 3 cannot.
    // "All" is a single page whatever its total. An empty result has 0 pages and ends here as
    // well.
    const int pages = q.itemsPerPage == 1 ? 1 : pageCountFor(total, q.itemsPerPage);
    if (q.pageNumber + 1 > pages)
        return;
    const int page = ++q.pageNumber;
    search(page, 0, true,
           [this, page]
           {
               pagerToPage(page);
               selectionChanged();
           });
}

void MorvikChange::handleDetailsEvent(MorvikChangeDetailsComponent::Event code)
{
    switch (code)
    {
    case MorvikChangeDetailsComponent::eventPrevious:
        previousItem();
        break;
    case MorvikChangeDetailsComponent::eventNext:
        nextItem();
        break;
    case MorvikChangeDetailsComponent::eventAudition:
        auditionSelection(true);
        break;
    case MorvikChangeDetailsComponent::eventSaveToDisk:
        saveToDisk();
        break;
    case MorvikChangeDetailsComponent::eventSaveToUnit:
        sendSelectionToUnit(false, true);
        break;
    default:
        break;
    }
}

// Changes how many results a page holds and keeps the selected one in view by turning its row into
// a position in the whole result. The menu is filled once and kept for later openings.
void MorvikChange::handlePerPageMenu()
{
    auto* button = child<QVSPaintedButton>("btnResultsPerPage");
    if (perPageMenu == nullptr)
        perPageMenu = std::make_unique<juce::PopupMenu>();
    if (perPageMenu->getNumItems() == 0)
        for (auto [id, text] : {std::pair{15, "15"}, {30, "30"}, {50, "50"}, {100, "100"}, {200, "200"}, {1, "All"}})
            perPageMenu->addItem(id, text);
    const int pick = menuLayer().showModally(*perPageMenu, juce::PopupMenu::Options().withTargetComponent(button));
    if (pick <= 0)
        return;
    auto& q = tabQuery[currentTab];
    int index = 0;
    if (shownTable != nullptr)
        index =
            shownTable->getSelectedRow() + ((pager() != nullptr ? pager()->getCurrentPage() : 1) - 1) * q.itemsPerPage;
    q.itemsPerPage = pick;
    // Position 34 at 30 a page falls on page 34 / 30 + 1 = 2. A missing selection can give -1,
    // which jmax raises to 0 and so to page 1.
    q.pageNumber = pick == 1 ? 1 : juce::jmax(0, index) / pick + 1;
    setResultsPerPage(pick);
    // Before the first reply there is no page to redo; the stored size is used by the next search.
    if (! searchedOnce)
        return;
    const int page = q.pageNumber;
    search(page, 0, false,
           [this, index, page, pick]
           {
               if (shownTable != nullptr)
               {
                   // Back from position to row: 34 on page 2 of 30 is row 4. With "All" the page
                   // is 1 and nothing is taken off.
                   shownTable->selectRow(index - (page - 1) * (pick == 1 ? 0 : pick));
                   if (pick == 15)
                       shownTable->scrollToTop();
               }
               pagerToPage(page);
               selectionChanged();
           });
}

// Swaps a caption and its clear label for the editor, or back again. Search and filter share it,
// differing just in the names they pass.
void MorvikChange::showEditor(const char* editorName, const char* labelName, const char* clearName, bool editing)
{
    auto* editor = child<juce::TextEditor>(editorName);
    if (editor == nullptr)
        return;
    editor->setVisible(editing);
    for (auto* name : {labelName, clearName})
        if (auto* c = child(name))
            c->setVisible(! editing);
    if (editing)
    {
        // The editor is made visible above before it grabs the keyboard, because a hidden
        // component cannot take the focus.
        editor->setWantsKeyboardFocus(true);
        editor->grabKeyboardFocus();
    }
}

void MorvikChange::startSearchEditing()
{
    showEditor("editSearchTerms", "labelSearchText", "labelClearSearchText", true);
}

// Copies the typed text to the caption and puts the editor away. Return searches; Escape and a
// focus loss do not, but they keep the text, so the next search uses it.
void MorvikChange::finishSearchEditing(bool searchAfter)
{
    auto* editor = child<juce::TextEditor>("editSearchTerms");
    if (editor == nullptr)
        return;
    if (auto* l = child<juce::Label>("labelSearchText"))
    {
        const auto text = editor->getText();
        l->setColour(juce::Label::textColourId, juce::Colour(text.isEmpty() ? defaultTextColour : fontColour));
        l->setText(text.isEmpty() ? defaultText : text, juce::dontSendNotification);
    }
    showEditor("editSearchTerms", "labelSearchText", "labelClearSearchText", false);
    if (searchAfter)
        searchBothTabs();
}

void MorvikChange::clearSearchText()
{
    if (auto* editor = child<juce::TextEditor>("editSearchTerms"))
        editor->setText({}, false);
    if (auto* l = child<juce::Label>("labelSearchText"))
    {
        l->setColour(juce::Label::textColourId, juce::Colour(defaultTextColour));
        l->setText(defaultText, juce::dontSendNotification);
    }
    // Both tabs go back to what an empty search shows; a tab left with the
    // cleared terms' results would read as if nothing matched.
    if (termsShown[presetsTab].isNotEmpty() || termsShown[cabsTab].isNotEmpty())
        searchBothTabs();
}

void MorvikChange::startFilterEditing()
{
    showEditor("editFilterTerms", "labelFilterText", "labelClearFilterText", true);
}

// Ends filter editing and searches the tab in front if the text differs from the last one searched
// here.
void MorvikChange::finishFilterEditing()
{
    auto* editor = child<juce::TextEditor>("editFilterTerms");
    if (editor == nullptr)
        return;
    const auto text = editor->getText();
    setFilterLabelText(text);
    showEditor("editFilterTerms", "labelFilterText", "labelClearFilterText", false);
    // Return and Escape end here as well as a focus loss; the remembered text
    // keeps the three from searching more than once.
    if (text != lastFilterSearched)
    {
        // Stored before the search starts, so a focus loss caused by hiding the editor or turning
        // the controls off finds the text unchanged.
        lastFilterSearched = text;
        search(1, 0, true, [this] { pageOneShown(); });
    }
}

void MorvikChange::clearFilterText()
{
    if (auto* editor = child<juce::TextEditor>("editFilterTerms"))
        editor->setText({}, false);
    setFilterLabelText({});
    search(1, 0, true, [this] { pageOneShown(); });
}

// The editors are told apart by the component name that adopt gives them, which is the same as
// their name in the skin.
void MorvikChange::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (editor.getName() == "editSearchTerms")
        finishSearchEditing(true);
    else if (editor.getName() == "editFilterTerms")
        finishFilterEditing();
}

void MorvikChange::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    if (editor.getName() == "editSearchTerms")
        finishSearchEditing(false);
    else if (editor.getName() == "editFilterTerms")
        finishFilterEditing();
}

void MorvikChange::textEditorFocusLost(juce::TextEditor& editor)
{
    if (editor.getName() == "editSearchTerms")
    {
        // When Return or Escape has already closed the editor, the focus loss that follows finds
        // it hidden and does nothing more.
        if (editor.isVisible())
            finishSearchEditing(false);
    }
    else if (editor.getName() == "editFilterTerms")
        finishFilterEditing();
}

// Receives clicks on the labels through the mouse listener. Controls that are switched off are
// passed over, so a click during a search starts nothing.
void MorvikChange::mouseDown(const juce::MouseEvent& e)
{
    auto* clicked = e.originalComponent;
    if (clicked == nullptr || clicked == this || ! clicked->isEnabled())
        return;
    if (clicked == child("labelSearchText"))
        startSearchEditing();
    else if (clicked == child("labelClearSearchText"))
        clearSearchText();
    else if (clicked == child("labelFilterText"))
        startFilterEditing();
    else if (clicked == child("labelClearFilterText"))
        clearFilterText();
    else if (clicked == child("labelTabOverlayPreset") || clicked == child("labelTabOverlayCab"))
        selectTab(clicked);
}

// The backgrounds behind the captions do the same as the captions in front of them, so a click
// beside the text works as well.
void MorvikChange::buttonClicked(juce::Button* button)
{
    if (button == child("closeSmallX"))
        closeWindow();
    else if (button == child("searchBackground"))
        startSearchEditing();
    else if (button == child("searchFieldsBackground"))
        showSearchFieldMenu();
    else if (button == child("searchSetupsBackground"))
        showSetupMenu();
    else if (button == child("searchProductsBackground"))
        showProductMenu();
    else if (button == child("filterBackground"))
        startFilterEditing();
    else if (button == child("helpSearch"))
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, "Determining Your Setup", setupHelp);
}

// Inside a document window the request goes through that window, so its owner can do its own
// closing work; a view without one closes itself.
void MorvikChange::closeWindow()
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->closeButtonPressed();
    else
        close();
}

// Gets the keys that the focused child has not used. Escape is handled before the checks on the
// focus, so the window closes even while the controls are off.
bool MorvikChange::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
    {
        closeWindow();
        return true;
    }
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || ! isParentOf(focused) || ! focused->isEnabled())
        return false;
    const bool press = code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey;
    if (press && (focused == child("labelTabOverlayPreset") || focused == child("labelTabOverlayCab")))
    {
        selectTab(focused);
        return true;
    }
    if (press && (focused == child("labelSearchText") || focused == child("labelFilterText")))
    {
        // Runs the focus handling directly, as the caption already has the keyboard and no change
        // of focus would arrive to open its editor.
        globalFocusChanged(focused);
        return true;
    }
    // The skin's painted buttons take Return themselves; Space presses them too.
    if (code == juce::KeyPress::spaceKey)
        if (auto* painted = dynamic_cast<QVSPaintedButton*>(focused))
            return painted->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // Arrows on the focused table move its selection; anywhere else in the
    // window they move the shown table's.
    if (shownTable != nullptr && ! shownTable->isParentOf(focused) &&
        dynamic_cast<juce::TextEditor*>(focused) == nullptr)
        for (int k : {juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::pageUpKey,
                      juce::KeyPress::pageDownKey, juce::KeyPress::homeKey, juce::KeyPress::endKey})
            if (code == k && shownTable->isEnabled())
                if (auto* box = dynamic_cast<MorvikChangeResultTable*>(shownTable))
                    return box->getTable().keyPressed(key);
    return false;
}

// Lists the places Tab visits, in order: search, tabs, filter, page size, results, pager and
// details. It is built afresh on each call, since controls that are hidden or switched off are
// left out.
std::vector<juce::Component*> MorvikChange::keyboardOrder() const
{
    std::vector<juce::Component*> order;
    auto add = [&order](juce::Component* c)
    {
        if (c != nullptr && c->isShowing() && c->isEnabled())
            order.push_back(c);
    };
    auto field = [&](const char* editor, const char* label)
    {
        // A field has one place in the order, held by its editor while that is open and by its
        // caption otherwise.
        auto* e = child(editor);
        add(e != nullptr && e->isVisible() ? e : child(label));
    };
    field("editSearchTerms", "labelSearchText");
    add(child("btnSearch"));
    add(child("labelTabOverlayPreset"));
    add(child("labelTabOverlayCab"));
    field("editFilterTerms", "labelFilterText");
    add(child("btnResultsPerPage"));
    // The notice lies over the table, so while it shows its retry button takes the table's place.
    if (notice != nullptr && notice->isVisible())
        add(&notice->getRetryButton());
    else if (auto* box = dynamic_cast<MorvikChangeResultTable*>(shownTable))
        add(&box->getTable());
    else
        add(shownTable);
    if (auto* p = pager(); p != nullptr && p->isVisible())
    {
        add(p->getFirstButton());
        add(p->getPreviousButton());
        for (int i = 0; i < QVSPaginationComponent::pageButtonCount; ++i)
            add(p->getPageButton(i));
        add(p->getNextButton());
        add(p->getLastButton());
    }
    if (auto* panel = details())
        for (juce::Component* c :
             {(juce::Component*) panel->getPreviousButton(), (juce::Component*) panel->getNextButton(),
              (juce::Component*) panel->getAuditionButton(), (juce::Component*) panel->getAuditionToButton(),
              (juce::Component*) panel->getSaveToDiskButton(), (juce::Component*) panel->getSaveToDeviceButton(),
              (juce::Component*) panel->getAutoAuditionCheckbox()})
            add(c);
    return order;
}

namespace
{
// Tab and Shift+Tab through the view's own order, round and round; each step
// asks the order once, so no key press can go on for ever.
class ExchangeTraverser : public juce::ComponentTraverser
{
public:
    explicit ExchangeTraverser(const MorvikChange& v) : view(v) {}

    juce::Component* getDefaultComponent(juce::Component* parent) override
    {
        // Gives the first stop that is the parent itself or lies inside it; without a parent the
        // first stop of the view is taken.
        for (auto* c : view.keyboardOrder())
            if (parent == nullptr || parent == c || parent->isParentOf(c))
                return c;
        return nullptr;
    }
    juce::Component* getNextComponent(juce::Component* current) override { return step(current, 1); }
    juce::Component* getPreviousComponent(juce::Component* current) override { return step(current, -1); }
    std::vector<juce::Component*> getAllComponents(juce::Component*) override { return view.keyboardOrder(); }

private:
    juce::Component* step(juce::Component* current, int by) const
    {
        const auto order = view.keyboardOrder();
        if (order.empty())
            return nullptr;
        const int n = (int) order.size();
        int at = -1;
        // The focus may sit on something inside a stop, such as a part of the table, so a parent
        // of the current component counts as a match too.
        for (int i = 0; i < n && at < 0; ++i)
            if (order[(size_t) i] == current || order[(size_t) i]->isParentOf(current))
                at = i;
        // From a place outside the order, Tab enters at the front and Shift+Tab at the back.
        if (at < 0)
            return by > 0 ? order.front() : order.back();
        // Adding n keeps the number from going negative: with 5 stops, one step back from 0 is (0
        // - 1 + 5) % 5 = 4, and one forward from 4 is 0.
        return order[(size_t) ((at + by + n) % n)];
    }

    // Held by reference, so a traverser must not be used after its view is gone.
    const MorvikChange& view;
};
} // namespace

std::unique_ptr<juce::ComponentTraverser> MorvikChange::createKeyboardFocusTraverser()
{
    return std::make_unique<ExchangeTraverser>(*this);
}

// Called for focus changes anywhere in the program, so it first sorts out whether the new holder
// is inside this view. It then sends a stray focus home, opens the editor behind a caption and
// marks the ring for redrawing.
void MorvikChange::globalFocusChanged(juce::Component* focused)
{
    // The framework hands the keyboard to the view itself, where no ring shows
    // and nothing answers, when the control that had it is turned off (a page
    // with no selection turns off the details' keys) or when the window gets
    // the keyboard back with the view as the last one that had it (during a
    // search). The control goes on with it, or else the results take it.
    if (focused == this && controlsOn && lastFocused != nullptr)
    {
        juce::Component* home = lastFocused;
        // If the old control is still off or hidden, the results table takes the keyboard in its
        // place.
        if (! (home->isShowing() && home->isEnabled()))
        {
            auto* box = dynamic_cast<MorvikChangeResultTable*>(shownTable);
            home = box != nullptr ? &box->getTable() : nullptr;
        }
        // Forgotten before the grab: if the keyboard should land on the view again, the null keeps
        // this from going round once more.
        lastFocused = nullptr;
        if (home != nullptr && home->isShowing() && home->isEnabled())
        {
            home->grabKeyboardFocus();
            return;
        }
    }
    const bool ours = focused != nullptr && isParentOf(focused);
    if (ours)
        lastFocused = focused;
    if (ours && focused->isEnabled())
    {
        // A field's caption stands for its editor while it is not edited.
        if (focused == child("labelSearchText"))
            startSearchEditing();
        else if (focused == child("labelFilterText"))
            startFilterEditing();
    }
    // Only the old and the new ring are drawn again: a whole repaint redraws
    // the stretched background and every row, and made each Tab slow.
    const auto area = ringArea(ours ? juce::Component::getCurrentlyFocusedComponent() : nullptr);
    // The area was worked out from the current focus rather than the argument, because opening an
    // editor above may have moved it. ringDrawn is left for paintOverChildren to update once the
    // new ring is really drawn.
    if (area != ringDrawn)
    {
        repaint(ringDrawn);
        repaint(area);
    }
}

// Gives the ring's rectangle in the view's own coordinates, or an empty one when nothing showing
// in this view has the keyboard.
juce::Rectangle<int> MorvikChange::ringArea(juce::Component* focused) const
{
    if (focused == nullptr || ! isParentOf(focused) || ! focused->isShowing())
        return {};
    auto* marked = focused;
    // In the table the focus sits on an inner part, but the ring goes around the whole table.
    if (auto* box = dynamic_cast<MorvikChangeResultTable*>(shownTable); box != nullptr && box->isParentOf(focused))
        marked = box;
    // One pixel is added on each side, so the line runs just outside the control: 100 by 20
    // becomes 102 by 22.
    return getLocalArea(marked->getParentComponent(), marked->getBounds()).expanded(1);
}

void MorvikChange::paintOverChildren(juce::Graphics& g)
{
    // The theme's focus mark: a 1 px accent ring around what has the keyboard.
    const auto area = ringArea(juce::Component::getCurrentlyFocusedComponent());
    // What has the keyboard can move without a change of focus (a pager lays
    // its buttons out again): the old ring goes wherever it was drawn.
    // This paint's clip may hold neither whole, so both are drawn again.
    if (area != ringDrawn)
    {
        repaint(ringDrawn);
        repaint(area);
        // Recorded as soon as it differs, so the repaint requested here finds both areas equal and
        // asks for no further one.
        ringDrawn = area;
    }
    if (area.isEmpty())
        return;
    g.setColour(juce::Colour(0xFFFFBC00));
    g.drawRect(area, 1);
}

// Draws what lies behind the widgets. The background covers the whole view and so comes first,
// with a plain dark fill when the skin has no image for it; the logo, the tab strip and the
// scrollbar's area go on top.
void MorvikChange::paint(juce::Graphics& g)
{
    if (backgroundImage.isValid())
        backgroundImage.draw(g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    else
        g.fillAll(juce::Colour(0xFF17181B));
    logoImage.draw(g, logoBounds.toFloat(), juce::RectanglePlacement::centred);
    tabStripImage.draw(g, tabStripBounds.toFloat(), juce::RectanglePlacement::centred);
    g.setColour(juce::Colour(scrollBarColour));
    g.fillRect(scrollBarBounds);
}
