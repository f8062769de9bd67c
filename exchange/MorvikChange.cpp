#include "exchange/MorvikChange.h"

#include "exchange/MorvikChangeResultTable.h"
#include "midi/CodeTextTable.h"
#include "midi/TextUtils.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "model/GlobalConfiguration.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "ui/DialogLayer.h"
#include "ui/MenuLayer.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSPaginationComponent.h"
#include "widgets/QVSWindowSplitter.h"
#include "widgets/SkinWidgetBuilder.h"

#include <cmath>

namespace
{
const char* const fieldTexts[] = {"All Fields", "Preset/Cab Name",  "Description",
                                  "Author",     "Band/Song/Player", "Genre"};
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

const char* const columnCaptions[] = {
    "labelColumnHeaderId",     "labelColumnHeaderName",      "labelColumnHeaderGenre",
    "labelColumnHeaderArtist", "labelColumnHeaderFW",        "labelColumnHeaderDate",
    "labelColumnHeaderAuthor", "labelColumnHeaderToneMatch", "labelColumnHeaderDownloads"};

bool isColumnCaption(const juce::String& name)
{
    for (auto* caption : columnCaptions)
        if (name == caption)
            return true;
    return false;
}

int pageCountFor(int total, int pageSize)
{
    if (pageSize <= 0)
        return 1;
    return total / pageSize + (total % pageSize != 0 ? 1 : 0);
}

ExchangeKind kindOf(int tab)
{
    return tab == MorvikChange::cabsTab ? ExchangeKind::cab : ExchangeKind::preset;
}
} // namespace

juce::String resultsPerPageCaption(int count)
{
    const auto number = count < 2 ? juce::String("All") : juce::String(count);
    return number + (juce::String(count).length() <= 2 ? "  " : " ") +
           juce::String::charToString((juce::juce_wchar) 214);
}

juce::File proposedDownloadFile(const juce::File& folder, const juce::String& serverName)
{
    auto last = serverName.fromLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("\\", false, false);
    auto legal = juce::File::createLegalFileName(last).trim();
    // A name of dots alone would leave the folder.
    if (legal.isEmpty() || legal.containsOnly("."))
        legal = "download.syx";
    return folder.getChildFile(legal);
}

MorvikChange::MorvikChange() = default;

MorvikChange::~MorvikChange()
{
    ++generation;
    if (requests != nullptr)
        requests->cancel();
    if (busyDepth > 0)
        juce::MouseCursor::hideWaitCursor();
    for (auto& list : resultList)
        list.clear();
    perPageMenu.reset();
    pagination.reset();
    while (! children.empty())
        children.pop_back();
}

void MorvikChange::attach(const SkinManager* skin, GlobalConfiguration* config, ExchangeRequests* service,
                          TableMaker tableMaker)
{
    attached = true;
    skinManager = skin;
    settings = config;
    requests = service;
    makeTable = tableMaker ? std::move(tableMaker) : TableMaker(&MorvikChangeResultTable::make);
    resetSearch(true);
    buildFromSkin();
    setActive(false);
    setBounds(dialogBounds);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
}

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

void MorvikChange::adopt(const juce::String& name, std::unique_ptr<juce::Component> made)
{
    if (made == nullptr)
        return;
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
    addChildComponent(*made);
    children.emplace_back(name, std::move(made));
}

void MorvikChange::buildFromSkin()
{
    if (skinManager == nullptr || skinManager->getSkinRoot() == nullptr)
        return;
    const auto& root = *skinManager->getSkinRoot();
    const juce::XmlElement* section = nullptr;
    const juce::XmlElement* detailsSection = nullptr;
    for (auto* e : root.getChildIterator())
    {
        if (section == nullptr && e->getTagName().equalsIgnoreCase("MorvikChangeDlg"))
            section = e;
        if (detailsSection == nullptr && e->getTagName().equalsIgnoreCase("MorvikChangeDetailsComponent"))
            detailsSection = e;
    }
    if (section == nullptr)
        return;

    const WidgetAttributes s(*section);
    if (s.has("backgroudBounds"))
        dialogBounds = s.rectangle("backgroudBounds");
    backgroundColour = s.colour("backgroundColor");
    dialogColour = s.colour("dlgColor");
    auto image = [](const juce::String& name) { return SkinManager::getImage(name.hashCode64()); };
    if (s.has("backgroundMorvikChange"))
        backgroundImage = image(s.text("backgroundMorvikChange"));
    if (s.has("logoMorvikChange"))
    {
        logoImage = image(s.text("logoMorvikChange"));
        logoBounds = {s.integer("logoPositionX"), s.integer("logoPositionY"), s.integer("logoWidth"),
                      s.integer("logoHeight")};
    }

    const SkinWidgetBuilder builder(*skinManager);
    static const juce::StringArray drawables{"closeSmallX",
                                             "searchBackground",
                                             "searchFieldsBackground",
                                             "searchSetupsBackground",
                                             "helpSearch",
                                             "tabPreset",
                                             "tabPresetBack",
                                             "tabCab",
                                             "tabCabBack",
                                             "iconPresets",
                                             "iconCabs",
                                             "filterBackground",
                                             "searchProductsBackground"};
    static const juce::StringArray hiddenAtStart{"tabPresetBack", "tabCab", "labelTableListBoxHeaderOverlay"};
    static const juce::StringArray buttonListened{
        "closeSmallX", "searchBackground", "searchFieldsBackground",  "searchSetupsBackground",
        "helpSearch",  "filterBackground", "searchProductsBackground"};
    static const juce::StringArray labels{
        "labelSearchText",      "labelClearSearchText", "labelSearchFields",
        "labelSearchSetups",    "labelTabPresets",      "labelTabCabs",
        "labelTabNumPresets",   "labelTabNumCabs",      "labelTabOverlayPreset",
        "labelTabOverlayCab",   "labelFilterResults",   "labelFilterText",
        "labelClearFilterText", "labelResultsPerPage",  "labelTableListBoxHeaderOverlay",
        "labelSearchProducts"};
    static const juce::StringArray clickable{"labelSearchText",   "labelClearSearchText",  "labelSearchFields",
                                             "labelSearchSetups", "labelTabOverlayPreset", "labelTabOverlayCab",
                                             "labelFilterText",   "labelClearFilterText",  "labelSearchProducts"};
    static const juce::StringArray changeListened{"labelSearchText",    "labelClearSearchText", "labelSearchFields",
                                                  "labelSearchSetups",  "labelFilterText",      "labelClearFilterText",
                                                  "labelSearchProducts"};
    static const juce::StringArray mouseListened{"labelSearchText",    "labelClearSearchText", "labelTabOverlayPreset",
                                                 "labelTabOverlayCab", "labelFilterText",      "labelClearFilterText"};

    for (auto* entry : section->getChildIterator())
    {
        if (! entry->getTagName().equalsIgnoreCase("Widget") || ! entry->hasAttribute("name"))
            continue;
        const auto name = entry->getStringAttribute("name");
        const WidgetAttributes a(*entry);
        std::unique_ptr<juce::Component> made;
        bool recordDesign = false;

        if (drawables.contains(name))
        {
            auto button = builder.createDrawableButton(
                entry, name, buttonListened.contains(name) ? static_cast<juce::Button::Listener*>(this) : nullptr,
                false);
            if (button != nullptr)
                button->setVisible(! hiddenAtStart.contains(name));
            made = std::move(button);
        }
        else if (labels.contains(name) || isColumnCaption(name))
        {
            LabelStyle style;
            QVSLabelComponent::readStyle(skinManager, entry, style);
            auto label = QVSLabelComponent::create(style);
            label->notifyOnClick = clickable.contains(name);
            if (name == "labelSearchText")
            {
                defaultTextColour = a.colour("defaultTextColor");
                fontColour = a.colour("fontColor");
                defaultText = a.text("defaultText");
                label->setColour(juce::Label::textColourId, juce::Colour(defaultTextColour));
                label->setText(defaultText, juce::dontSendNotification);
            }
            else if (name == "labelFilterText")
                label->setColour(juce::Label::textColourId, juce::Colour(defaultTextColour));
            if (changeListened.contains(name))
                label->addChangeListener(this);
            if (mouseListened.contains(name))
                label->addMouseListener(this, false);
            label->setVisible(! hiddenAtStart.contains(name));
            made = std::move(label);
            recordDesign = true;
        }
        else if (name == "editSearchTerms" || name == "editFilterTerms")
        {
            auto editor = builder.createTextEditor(entry, name);
            if (editor != nullptr)
            {
                editor->setSelectAllWhenFocused(true);
                editor->addListener(this);
                editor->setVisible(false);
            }
            made = std::move(editor);
            recordDesign = true;
        }
        else if (name == "btnSearch" || name == "btnResultsPerPage")
        {
            auto button = builder.createPaintedButton(entry);
            if (button != nullptr)
            {
                button->addChangeListener(this);
                button->setVisible(true);
            }
            made = std::move(button);
            recordDesign = true;
        }
        else if (name == "searchHeader")
        {
            tabStripImage = image(a.text("image"));
            tabStripBounds = {a.integer("positionX"), a.integer("positionY"), a.integer("width"), a.integer("height")};
        }
        else if (name == "scrollbarBackground")
        {
            scrollBarBounds = a.rectangle("bounds");
            if (a.has("color"))
                scrollBarColour = a.colour("color");
        }
        else if (name == "tableListBoxPresets" || name == "tableListBoxCabs")
        {
            if (makeTable)
                if (auto t = makeTable(*entry, *skinManager))
                {
                    t->setBounds(a.rectangle("bounds"));
                    if (a.has("backgroundColor"))
                        t->setColour(juce::ListBox::backgroundColourId, juce::Colour(a.colour("backgroundColor")));
                    t->addChangeListener(this);
                    t->setVisible(true);
                    made = std::move(t);
                }
        }
        else if (name == "windowSplitter")
        {
            auto splitter = SkinWidgetBuilder::createWindowSplitter(entry);
            if (splitter != nullptr)
            {
                auto b = splitter->getBounds();
                const auto& w = splitter->windowBounds;
                if (! splitter->vertical)
                    b.setY(w.getY() + juce::roundToInt(splitter->defaultPosition * (w.getHeight() - b.getHeight())));
                else
                    b.setX(w.getX() + juce::roundToInt(splitter->defaultPosition * (w.getWidth() - b.getWidth())));
                splitter->setBounds(b);
                splitterWindowTop = w.getY();
                splitterWindowHeight = w.getHeight();
                splitter->addChangeListener(this);
                splitter->setVisible(true);
            }
            made = std::move(splitter);
        }
        else if (name == "detailsComponent")
        {
            auto panel = std::make_unique<MorvikChangeDetailsComponent>(skinManager);
            if (detailsSection != nullptr)
                panel->buildFromSkin(*detailsSection);
            const auto bottom = panel->bottomRect.getHeight();
            panel->descriptionMargin =
                bottom - (panel->descriptionText != nullptr ? panel->descriptionText->getBottom() : 0);
            panel->setBounds(a.rectangle("bounds"));
            panel->addChangeListener(this);
            panel->setVisible(true);
            if (panel->btnAuditionTo != nullptr && panel->labelAuditionTo != nullptr)
            {
                panel->btnAuditionTo->setVisible(false);
                panel->labelAuditionTo->setVisible(false);
            }
            made = std::move(panel);
            recordDesign = true;
        }
        if (made == nullptr)
            continue;
        if (recordDesign)
        {
            made->setBounds(made->getBounds());
            if (auto* resizable = dynamic_cast<QVSResizableComponent*>(made.get()))
                resizable->designBounds = made->getBounds();
        }
        const bool isPresetTable = name == "tableListBoxPresets";
        auto* raw = made.get();
        adopt(name, std::move(made));
        if (isPresetTable)
            shownTable = dynamic_cast<ExchangeResultTable*>(raw);
        if (name == "btnResultsPerPage")
            setResultsPerPage(15);
    }

    for (auto* e : section->getChildIterator())
        if (e->getTagName().equalsIgnoreCase("PaginationWidget"))
        {
            pagination = std::make_unique<QVSPaginationComponent>(skinManager, e);
            addChildComponent(*pagination);
            pagination->addChangeListener(this);
            pagination->setVisible(false);
            break;
        }
}

void MorvikChange::setDeviceInfo(const FirmwareInfo& firmware, const SystemInfo& system, int16_t offset)
{
    firmwareInfo = firmware;
    systemInfo = system;
    displayOffset = offset;
    if (productModelId == 0)
        productModelId = currentModelId.load();
    const bool products = ! productList.isEmpty();
    if (auto* c = child("labelSearchProducts"))
        c->setVisible(products);
    if (auto* c = child("searchProductsBackground"))
        c->setVisible(products);
    if (auto* l = child<juce::Label>("labelSearchProducts"))
        l->setText(lookupCodeText(DeviceModelNames, productModelId), juce::dontSendNotification);

    if (auto* panel = details())
        panel->scratchpadCount = system.words[3];
    setActive(true);

    if (attached && (requests == nullptr || ! requests->hasHost()))
    {
        if (! noHostReported)
        {
            noHostReported = true;
            dialogLayer().alert(boxTitle,
                                "No exchange server is set (EXCHANGE_HOST in the settings), so there is "
                                "nothing to search.",
                                DialogLayer::Shown::asynchronously);
        }
        return;
    }
    if (! searchedOnce)
    {
        search(1, 2, true,
               [this]
               {
                   search(1, 1, true,
                          [this]
                          {
                              for (int t : {presetsTab, cabsTab})
                                  if (auto* tb = table(t))
                                      tb->selectRow(0);
                              refreshDetails();
                              updateResultLabels();
                          });
               });
    }
}

void MorvikChange::close()
{
    ++generation;
    if (requests != nullptr)
        requests->cancel();
    if (busyDepth > 0)
    {
        busyDepth = 0;
        juce::MouseCursor::hideWaitCursor();
        setControlsEnabled(! heldByDevice);
    }
    setActive(false);
    resetSearch(false);
    productList.clearQuick();
}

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
    suppressNextAudition = false;
}

void MorvikChange::setActive(bool active)
{
    setEnabled(active);
    setVisible(active);
    setWantsKeyboardFocus(active);
}

// Without a device side nothing takes the file, and nothing would ever give
// the controls back.
void MorvikChange::auditionPreset(juce::MemoryBlock&, bool audition)
{
    if (audition)
        setControlsEnabled(true);
}

void MorvikChange::auditionCab(juce::MemoryBlock&, bool audition, uint16_t)
{
    if (audition)
        setControlsEnabled(true);
}

bool MorvikChange::refuseCabTransfer(bool)
{
    return false;
}

void MorvikChange::holdControlsForDevice()
{
    setControlsEnabled(false);
    heldByDevice = true;
}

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
    if (busyDepth > 0 && --busyDepth == 0)
    {
        juce::MouseCursor::hideWaitCursor();
        setControlsEnabled(! heldByDevice);
    }
}

void MorvikChange::search(int page, int tab, bool selectFirst, std::function<void()> then)
{
    if (page < 0)
        return;
    const int t = tab == 1 ? presetsTab : tab == 2 ? cabsTab : currentTab;
    auto& q = tabQuery[t];
    ExchangeSearchRequest query;
    if (auto* e = child<juce::TextEditor>("editSearchTerms"))
        query.terms = e->getText();
    query.product = ExchangeProtocol::productCode(productModelId, kindOf(t));
    query.field = searchField;
    query.setup = searchSetup;
    if (page > 0)
        q.pageNumber = page;
    if (pendingSortColumn.isNotEmpty())
    {
        q.sortBy = pendingSortColumn;
        q.isSortedForwards = pendingSortForwards;
    }
    if (auto* e = child<juce::TextEditor>("editFilterTerms"))
        q.filterText = e->getText();
    lastTerms = query.terms;
    lastField = searchField;
    lastSetup = searchSetup;
    lastProductCode = query.product;
    query.query = q;

    if (requests == nullptr)
    {
        ExchangeSearchReply nothing;
        applyPage(t, nothing, selectFirst);
        if (then)
            then();
        return;
    }
    beginBusy();
    const auto asked = generation;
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
                         if (self != nullptr && self->generation == asked)
                             self->endBusy();
                     });
}

void MorvikChange::applyPage(int t, ExchangeSearchReply& page, bool selectFirst)
{
    totalResults[t] = page.totalResults;
    int count = 0;
    {
        const juce::ScopedLock sl(resultsLock);
        resultSet[t] = page.results.isArray() ? page.results : juce::var();
        resultList[t].clear();
        resultList[t].swapWith(page.list);
        count = resultSet[t].isArray() ? resultSet[t].size() : 0;
    }
    if (auto* tb = table(t))
    {
        juce::var copy;
        {
            const juce::ScopedLock sl(resultsLock);
            copy = resultSet[t];
        }
        tb->setResults(copy, count, juce::jmax(count, 15));
        if (selectFirst)
            tb->selectRow(0);
        else
            tb->postSelectEvent();
    }
    updateTabCountLabel(t + 1);
    feedPager(t);
    searchedOnce = true;
}

void MorvikChange::feedPager(int searchedTab)
{
    auto* p = pager();
    if (p == nullptr)
        return;
    const auto& q = tabQuery[searchedTab];
    p->totalResults = totalResults[currentTab];
    p->itemsPerPage = q.itemsPerPage == 1 ? p->totalResults : q.itemsPerPage;
    p->pageCount = pageCountFor(p->totalResults, p->itemsPerPage);
    if (p->pageCount > 1)
        p->setVisible(true);
    else
    {
        p->setVisible(false);
        p->currentPage = 1;
    }
    p->updateArrowButtons();
}

void MorvikChange::pagerToPage(int page)
{
    if (auto* p = pager())
    {
        p->currentPage = page;
        p->updatePageButtons();
        p->layoutButtons();
    }
}

void MorvikChange::pageOneShown()
{
    pagerToPage(1);
    updateResultLabels();
    refreshDetails();
}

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
    if (auto* l = child<juce::Label>(tab == 1 ? "labelTabNumPresets" : "labelTabNumCabs"))
        l->setText("(" + juce::String(totalResults[tab == 1 ? presetsTab : cabsTab]) + ")", juce::dontSendNotification);
}

void MorvikChange::updateResultLabels()
{
    auto* panel = details();
    if (panel == nullptr || panel->labelSelectedItemIndex == nullptr)
        return;
    auto& label = *panel->labelSelectedItemIndex;
    const int total = totalResults[currentTab];
    if (total < 1)
    {
        label.setText("0 of 0", juce::dontSendNotification);
        return;
    }
    int size = 0;
    {
        const juce::ScopedLock sl(resultsLock);
        size = resultSet[currentTab].isArray() ? resultSet[currentTab].size() : 0;
    }
    const int row = shownTable != nullptr ? shownTable->getSelectedRow() : -1;
    if (row < 0 || row >= size)
    {
        label.setText({}, juce::dontSendNotification);
        return;
    }
    const int page = pager() != nullptr ? pager()->currentPage : 1;
    const int number = row + (page - 1) * tabQuery[currentTab].itemsPerPage + 1;
    label.setText(juce::String(number) + " of " + juce::String(total), juce::dontSendNotification);
}

void MorvikChange::setFilterLabelText(const juce::String& text)
{
    if (auto* l = child<juce::Label>("labelFilterText"))
    {
        l->setColour(juce::Label::textColourId, juce::Colour(text.isNotEmpty() ? fontColour : defaultTextColour));
        l->setText(text, juce::dontSendNotification);
    }
}

void MorvikChange::showChoiceMenu(const juce::String& labelName, const char* const* texts, int count, int& choice)
{
    auto* label = child<juce::Label>(labelName);
    if (label == nullptr)
        return;
    juce::PopupMenu menu;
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

void MorvikChange::setResultsPerPage(int count)
{
    if (auto* b = child<QVSPaintedButton>("btnResultsPerPage"))
    {
        const auto caption = resultsPerPageCaption(count);
        if (caption != b->displayName)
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
    const int row = shownTable != nullptr ? shownTable->getSelectedRow() : -1;
    const auto& list = resultList[currentTab];
    if (row >= 0 && row < list.size())
        panel->showResult(list[row], currentTab);
    else
        panel->clearDetails();
}

void MorvikChange::selectTab(juce::Component* overlay)
{
    auto* panel = details();
    auto setAuditionTo = [panel](bool visible)
    {
        if (panel != nullptr && panel->labelAuditionTo != nullptr && panel->btnAuditionTo != nullptr)
        {
            panel->labelAuditionTo->setVisible(visible);
            panel->btnAuditionTo->setVisible(visible);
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
        currentTab = to;
        restoreTabState();
        show("tabPreset", presets);
        show("tabPresetBack", ! presets);
        show("tabCabBack", presets);
        show("tabCab", ! presets);
        setAuditionTo(! presets);
        if (table(presetsTab) != nullptr && table(cabsTab) != nullptr)
        {
            table(presetsTab)->setVisible(presets);
            table(cabsTab)->setVisible(! presets);
            shownTable = table(to);
        }
        show("searchProductsBackground", presets);
        show("labelSearchProducts", presets);
    }
    updateResultLabels();
    refreshDetails();
}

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

void MorvikChange::setControlsEnabled(bool enabled)
{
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
        for (auto* b : {panel->btnPreviousPreset.get(), panel->btnNextPreset.get(), panel->btnAuditionTo.get(),
                        panel->btnAudition.get(), panel->btnSaveToDisk.get(), panel->btnSaveToDevice.get()})
            if (b != nullptr)
                b->setEnabled(enabled);
        if (panel->autoAuditionCheckbox != nullptr)
            panel->autoAuditionCheckbox->setEnabled(enabled);
    }
    for (int t : {presetsTab, cabsTab})
        if (auto* tb = table(t))
        {
            tb->setHeaderEnabled(enabled);
            tb->setEnabled(enabled);
        }
    if (auto* cover = child("labelTableListBoxHeaderOverlay"))
        cover->setVisible(! enabled);
    if (enabled)
        heldByDevice = false;
}

void MorvikChange::fitToSplitter(ExchangeResultTable* tb)
{
    auto* splitter = child<QVSWindowSplitter>("windowSplitter");
    if (tb == nullptr || splitter == nullptr)
        return;
    tb->setBounds(tb->getX(), tb->getY(), tb->getWidth(), splitter->getY() - tb->getY());
    if (auto* panel = details())
    {
        const int top = splitter->getBottom();
        const int height = panel->getBottom() - top;
        if (panel->descriptionText != nullptr)
        {
            auto& text = *panel->descriptionText;
            text.setBounds(text.getX(), text.getY(), text.getWidth(), height - panel->descriptionMargin - text.getY());
        }
        panel->setBounds(panel->getX(), top, panel->getWidth(), height);
    }
}

bool MorvikChange::autoAuditionOn() const
{
    auto* panel = details();
    return panel != nullptr && panel->autoAuditionCheckbox != nullptr && panel->autoAuditionCheckbox->getToggleState();
}

void MorvikChange::downloadSelected(
    std::function<void(bool ok, juce::MemoryBlock& data, const juce::String& fileName)> done)
{
    juce::MemoryBlock none;
    const bool autoAudition = autoAuditionOn();
    const int t = currentTab;
    const int row = shownTable != nullptr ? shownTable->getSelectedRow() : -1;
    if (row < 0 || row >= resultList[t].size() || resultList[t][row]->filename.isEmpty() || requests == nullptr)
    {
        done(false, none, {});
        return;
    }
    const auto item = *resultList[t][row];
    const auto kind = kindOf(t);
    beginBusy();
    const auto asked = generation;
    juce::Component::SafePointer<MorvikChange> self(this);
    requests->download(kind, item.filename,
                       [self, asked, t, kind, item, autoAudition, done](ExchangeDownload& file)
                       {
                           if (self == nullptr || self->generation != asked)
                               return;
                           if (! file.ok)
                           {
                               self->endBusy();
                               dialogLayer().alert(boxTitle, "The download failed: " + file.failure,
                                                   DialogLayer::Shown::asynchronously);
                               juce::MemoryBlock nothing;
                               done(false, nothing, {});
                               return;
                           }
                           auto data = std::make_shared<juce::MemoryBlock>();
                           data->swapWith(file.data);
                           auto refresh = [self, asked, t, item, autoAudition, done, data]
                           {
                               if (self == nullptr || self->generation != asked)
                                   return;
                               if (autoAudition)
                                   self->suppressNextAudition = true;
                               self->search(self->tabQuery[t].pageNumber, 0, false,
                                            [self, item, done, data]
                                            {
                                                done(true, *data, item.filename);
                                                if (self != nullptr)
                                                    self->endBusy();
                                            });
                           };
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

void MorvikChange::sendSelectionToUnit(bool audition, bool userAsked)
{
    const bool cabs = currentTab == cabsTab;
    if (cabs && refuseCabTransfer(userAsked))
        return;
    downloadSelected(
        [this, cabs, audition](bool ok, juce::MemoryBlock& data, const juce::String&)
        {
            if (! ok)
                return;
            // Off before the hand-over, so a device side that is done at once
            // can give the controls back; a save holds them itself.
            if (audition)
                holdControlsForDevice();
            const uint16_t scratchpad =
                audition && details() != nullptr ? (uint16_t) details()->scratchpadIndex : (uint16_t) 0;
            if (cabs)
                auditionCab(data, audition, scratchpad);
            else
                auditionPreset(data, audition);
        });
}

void MorvikChange::saveToDisk()
{
    const bool cabs = currentTab == cabsTab;
    downloadSelected(
        [this, cabs](bool ok, juce::MemoryBlock& data, const juce::String& fileName)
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
            const auto proposal = proposedDownloadFile(folder, fileName);
            auto bytes = std::make_shared<juce::MemoryBlock>(data);
            juce::Component::SafePointer<MorvikChange> self(this);
            dialogLayer().chooseFileToSave(
                cabs ? "Save Cab to Disk" : "Save Preset to Disk", proposal, "*.syx",
                [self, bytes](const juce::File& chosen)
                {
                    if (chosen == juce::File())
                        return;
                    auto path = chosen.getFullPathName();
                    if (! chosen.getFileExtension().equalsIgnoreCase(".syx"))
                        path += ".syx";
                    juce::String error;
                    saveDataToFile(error, path, *bytes);
                    if (error.isNotEmpty())
                    {
                        dialogLayer().alert(boxTitle, error, DialogLayer::Shown::asynchronously);
                        return;
                    }
                    if (self != nullptr && self->settings != nullptr)
                        self->settings->mruDirectory =
                            juce::File(path).getParentDirectory().getFullPathName() + juce::File::getSeparatorString();
                });
        });
}

void MorvikChange::handleTableEvent(ExchangeResultTable& tb)
{
    const bool autoAudition = autoAuditionOn();
    const auto event = tb.lastEvent();
    switch (event.code)
    {
    case ExchangeResultTable::eventSelected:
    case ExchangeResultTable::eventReselected:
        refreshDetails();
        updateResultLabels();
        if (autoAudition)
        {
            if (suppressNextAudition)
                suppressNextAudition = false;
            else
                auditionSelection(false);
        }
        else
            suppressNextAudition = false;
        break;
    case ExchangeResultTable::eventDoubleClicked:
        refreshDetails();
        updateResultLabels();
        if (suppressNextAudition)
            suppressNextAudition = false;
        else
            auditionSelection(true);
        break;
    case ExchangeResultTable::eventSorted:
        pendingSortColumn = event.sortColumn;
        pendingSortForwards = event.forwards;
        search(1, 0, true, [this] { pageOneShown(); });
        break;
    default:
        break;
    }
}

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
        return;
    }
    auto& q = tabQuery[currentTab];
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
                   shownTable->selectRow(query.itemsPerPage - 1);
                   if (query.itemsPerPage == 15)
                       shownTable->scrollToTop();
               }
               updateResultLabels();
           });
}

void MorvikChange::nextItem()
{
    if (shownTable == nullptr)
        return;
    const int last = shownTable->getResultCount() - 1;
    const int row = shownTable->getSelectedRow();
    if (row < 0 && last >= 0)
    {
        shownTable->selectRow(0);
        return;
    }
    if (row >= 0 && row < last)
    {
        shownTable->selectRow(row + 1);
        return;
    }
    auto& q = tabQuery[currentTab];
    const int total = totalResults[currentTab];
    const int pages = q.itemsPerPage == 1 ? 1 : pageCountFor(total, q.itemsPerPage);
    if (q.pageNumber + 1 > pages)
        return;
    const int page = ++q.pageNumber;
    search(page, 0, true,
           [this, page]
           {
               pagerToPage(page);
               updateResultLabels();
           });
}

void MorvikChange::handleDetailsEvent(int code)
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
        if (suppressNextAudition)
            suppressNextAudition = false;
        else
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
        index = shownTable->getSelectedRow() + ((pager() != nullptr ? pager()->currentPage : 1) - 1) * q.itemsPerPage;
    q.itemsPerPage = pick;
    q.pageNumber = pick == 1 ? 1 : juce::jmax(0, index) / pick + 1;
    setResultsPerPage(pick);
    if (! searchedOnce)
        return;
    if (autoAuditionOn())
        suppressNextAudition = true;
    const int page = q.pageNumber;
    search(page, 0, false,
           [this, index, page, pick]
           {
               if (shownTable != nullptr)
               {
                   shownTable->selectRow(index - (page - 1) * (pick == 1 ? 0 : pick));
                   if (pick == 15)
                       shownTable->scrollToTop();
               }
               refreshDetails();
               updateResultLabels();
               pagerToPage(page);
           });
}

void MorvikChange::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    auto codeOf = [](QVSEffectParam* p)
    {
        const juce::ScopedLock sl(p->eventLock);
        return p->eventCode;
    };
    if (auto* b = child<QVSPaintedButton>("btnSearch"); b != nullptr && source == b)
    {
        if (codeOf(b) == QVSEffectParam::eventClicked)
            searchBothTabs();
        return;
    }
    if (auto* panel = details(); panel != nullptr && source == panel)
    {
        handleDetailsEvent(panel->getEventCode());
        return;
    }
    if (source == child<juce::ChangeBroadcaster>("labelSearchFields"))
        return showSearchFieldMenu();
    if (source == child<juce::ChangeBroadcaster>("labelSearchSetups"))
        return showSetupMenu();
    if (source == child<juce::ChangeBroadcaster>("labelSearchProducts"))
        return showProductMenu();
    for (int t : {presetsTab, cabsTab})
        if (auto* tb = table(t); tb != nullptr && source == tb)
        {
            if (tb == shownTable)
                handleTableEvent(*tb);
            return;
        }
    if (source == child<juce::ChangeBroadcaster>("btnResultsPerPage"))
        return handlePerPageMenu();
    if (auto* p = pager(); p != nullptr && source == p)
    {
        int code = 0, page = 0;
        {
            const juce::ScopedLock sl(p->eventLock);
            code = p->lastEventCode;
            page = p->lastEventPage;
        }
        if (code >= 1 && code <= 5)
            // Row 0 may have been selected already, so no select event would
            // bring the new page's first item into the panel.
            search(page, 0, true,
                   [this]
                   {
                       updateResultLabels();
                       refreshDetails();
                   });
        return;
    }
    if (auto* splitter = child<QVSWindowSplitter>("windowSplitter"); splitter != nullptr && source == splitter)
    {
        const int code = splitter->getEventCode();
        if (code == 1 || code == 2)
        {
            fitToSplitter(table(presetsTab));
            fitToSplitter(table(cabsTab));
        }
    }
}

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
        editor->setWantsKeyboardFocus(true);
        editor->grabKeyboardFocus();
    }
}

void MorvikChange::startSearchEditing()
{
    showEditor("editSearchTerms", "labelSearchText", "labelClearSearchText", true);
}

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
}

void MorvikChange::startFilterEditing()
{
    showEditor("editFilterTerms", "labelFilterText", "labelClearFilterText", true);
}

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
        if (editor.isVisible())
            finishSearchEditing(false);
    }
    else if (editor.getName() == "editFilterTerms")
        finishFilterEditing();
}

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

void MorvikChange::closeWindow()
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->closeButtonPressed();
    else
        close();
}

bool MorvikChange::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        closeWindow();
        return true;
    }
    return false;
}

void MorvikChange::paint(juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage(backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    else
        g.fillAll(juce::Colour(0xFF17181B));
    if (logoImage.isValid())
        g.drawImage(logoImage, logoBounds.toFloat(), juce::RectanglePlacement::centred);
    if (tabStripImage.isValid())
        g.drawImage(tabStripImage, tabStripBounds.toFloat(), juce::RectanglePlacement::centred);
    g.setColour(juce::Colour(scrollBarColour));
    g.fillRect(scrollBarBounds);
}
