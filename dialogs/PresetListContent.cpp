/*
 * Presents an opener's entries as a list narrowed by bank and typed text, and reports the picked
 * row through the opener's callbacks. Construction reads the skin and makes the lasting widgets;
 * open() then copies the entries, rebuilds the bank buttons and picks a starting bank. Bank choice
 * and search text both lead to refilter(), which refills the list and shownIds from entries. Picks
 * reach setResult() through chooseCell() for the user and chooseEntry() for the owner. That report
 * runs the owner's code, which may call close() before control returns, so what follows it must
 * not rely on entries or cells.
 */
#include "dialogs/PresetListContent.h"

#include "widgets/BuiltWidget.h"
#include "midi/MilliClock.h"
#include "midi/TextUtils.h"
#include "model/GlobalConfiguration.h"
#include "skin/SkinManager.h"
#include "ui/DialogLayer.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/SkinWidgetBuilder.h"

namespace
{
constexpr int searchMaxLength = 31;

juce::String printableAscii()
{
    juce::String s;
    // Both ends count: space (32) to tilde (126) gives 95 characters, so control characters and
    // accented letters stay out of the search field.
    for (juce::juce_wchar c = 32; c <= 126; ++c)
        s += juce::String::charToString(c);
    return s;
}

ScrollableListItem itemOf(const PresetListEntry& e)
{
    ScrollableListItem item;
    item.number = e.numberText;
    item.name = e.nameText;
    item.tooltip = e.thirdText;
    // The id is the entry's own index, not its row in the filtered list, so a pick still names the
    // right entry when the filter has left out rows above it.
    item.id = e.index;
    item.flagged = e.flag;
    item.hasCustomBackground = e.bandFlag;
    item.customBackgroundColour = e.bandColour.getARGB();
    item.dragAndDrop = false;
    item.acceptsFileDrops = false;
    return item;
}
} // namespace

// Slot 0 stands for no bank filter and slot k for bank k - 1; refilter() relies on that offset.
const char* const PresetListContent::defaultCaptions[bankFilterCount] = {"All", "Bank A", "B", "C", "D", "E", "F"};

PresetListContent::PresetListContent(const SkinManager* skinManager, GlobalConfiguration* globalSettings)
    : skin(skinManager), settings(globalSettings)
{
    // An empty caption makes no button, so a first opening has bank buttons only if captions were
    // set before it. The defaults come in with close().
    for (auto& r : bankCaptions)
        r = {2, {}};
    if (skin != nullptr)
        applySkin(*skin);
    // applySkin() leaves no list when the skin lacks the section, and a null skin skips it
    // altogether. The other methods use listControl without a check, so one must exist from here
    // on.
    if (listControl == nullptr)
    {
        listControl = std::make_unique<QvsScrollableListCtrl>(27, 84, 972, 519);
        addAndMakeVisible(*listControl);
    }
    listControl->setEventCallback([this](QvsScrollableListCtrl::Event event) { listEvent(event); });
    const auto& background = changeToBackground;
    // One size serves both modes: it comes from the changeTo background, and paint() stretches the
    // saveTo background into the same area.
    setSize(background.isValid() ? background.getWidth() : 1024, background.isValid() ? background.getHeight() : 646);
    setVisible(false);
}

// Defined here because the header only forward-declares several widget classes, and their
// unique_ptr members need the complete types to be destroyed.
PresetListContent::~PresetListContent() = default;

// Reads the section once, during construction. The list is built before the widgets, so those
// added later lie in front of it.
void PresetListContent::applySkin(const SkinManager& skinManager)
{
    skinReport = {};
    const auto* section = skinManager.getDocument().section("PresetList");
    if (section == nullptr)
        return;
    const auto a = section->attributes();
    positionX = a.integer("positionX");
    positionY = a.integer("positionY");
    changeToBackground = a.image("changeToBackground");
    saveToBackground = a.image("saveToBackground");
    // Bounds are replaced only when the skin gives them; otherwise the rectangles set in the
    // header stay in force.
    if (a.has("changeToDlgBounds"))
        changeToDlgBounds = a.rectangle("changeToDlgBounds");
    if (a.has("saveToDlgBounds"))
        saveToDlgBounds = a.rectangle("saveToDlgBounds");
    buildList(skinManager, a);
    if (a.has("titleBarBounds"))
        titleBarBounds = a.rectangle("titleBarBounds");
    // The 14 is only a nominal height: paint() sets the real one from titleFontSize.
    titleFont = SkinValues::toFont(skinManager, a.text("titleFont"), 14.0);
    titleFontSize = (float) a.decimal("titleFontSize");
    titleColour = a.hexColour("titleFontColor");

    using K = WidgetKind;
    namespace F = WidgetFlag;
    // The names must match those in widgetFinishers(), which says what becomes of each widget. The
    // three kinds marked none yield no component, only a style that buildBankFilterButtons() uses
    // later.
    static const std::vector<WidgetDefault> widgetTable{
        {"searchClear", K::drawableButton, F::listened},
        {"Close", K::drawableButton, F::listened},
        // Shown only when saving to a location.
        {"SaveBtn", K::drawableButton, F::listened | F::hiddenAtStart},
        {"CancelBtn", K::drawableButton, F::listened | F::hiddenAtStart},
        {"pushpin", K::custom},
        {"searchField", K::readout},
        // The bank filters' looks, by size class.
        {"btnSmall", K::none},
        {"btnMedium", K::none},
        {"btnLarge", K::none},
    };
    WidgetHooks hooks;
    hooks.buttonListener = this;
    SkinWidgetBuilder(skinManager)
        .buildEach(section->bind(widgetTable, skinReport), hooks, widgetFinishers(skinManager), {});
    // The clear button sits on the search field, the bottom buttons over the
    // list's edge.
    for (juce::Component* c : {(juce::Component*) searchClear.get(), (juce::Component*) saveButton.get(),
                               (juce::Component*) cancelButton.get()})
        if (c != nullptr)
            c->toFront(false);
}

void PresetListContent::buildList(const SkinManager& skinManager, const WidgetAttributes& a)
{
    const auto numbersSize = (float) a.decimal("numbersFontSize");
    const auto namesSize = (float) a.decimal("namesFontSize");
    // Fonts are loaded at a nominal 14; the heights from the skin go to the list separately, next
    // to each font.
    const auto font = [&](const char* name) { return SkinValues::toFont(skinManager, a.text(name), 14.0); };
    const auto numberFont = font("fontNumber");
    const auto nameFont = font("fontPresetName"), boldFont = font("fontBold"), italicFont = font("fontItalic"),
               italicBoldFont = font("fontItalicBold");
    auto viewport = juce::Rectangle<int>(27, 84, 972, 519);
    if (a.has("viewportRect"))
        viewport = a.rectangle("viewportRect");
    // Overwrites the target only when the skin names the colour, so the value it already holds
    // serves as the default.
    const auto colourInto = [&a](const char* name, juce::uint32& target)
    {
        if (a.has(name))
            target = a.hexColour(name);
    };
    colourInto("mouseOverColor", overColour);
    colourInto("selectionColor", selectionColour);
    colourInto("overlappingColor", overlappingColour);
    colourInto("numbersColor", numbersColour);
    // Names are black on the shipped light cells; a dark skin says otherwise.
    juce::uint32 namesColour = 0xFF000000;
    colourInto("namesColor", namesColour);

    listControl = std::make_unique<QvsScrollableListCtrl>(viewport.getX(), viewport.getY(), viewport.getWidth(),
                                                          viewport.getHeight());
    listControl->setName("PresetList");
    listControl->look().minCellWidth = a.integer("cellWidth");
    listControl->look().minCellHeight = a.integer("cellHeight");
    listControl->look().markColumnWidth = a.integer("columnWidthSpacer");
    listControl->reserveScrollBarSpace();
    listControl->setCellFont(&numberFont, numbersColour, numbersSize);
    listControl->setNameFonts(&nameFont, &boldFont, &italicFont, &italicBoldFont, namesColour, namesSize);
    listControl->setCellColours(overColour, selectionColour, overlappingColour);
    addAndMakeVisible(*listControl);
}

// Pairs each name of the widget table with the step that stores the widget in its member, hooks up
// its events and adds it as a child.
std::vector<WidgetFinisher> PresetListContent::widgetFinishers(const SkinManager& skinManager)
{
    // Shown at start as the table says: the bottom buttons wait for a save.
    const auto added = [this](const WidgetSpec&, juce::Component& widget) { addChildComponent(widget); };
    // The finisher holds references to the skin manager and to a member style, so it may run only
    // while both are alive.
    const auto styleOf = [&skinManager](QVSPaintedButtonStyle& style) -> WidgetFinish
    {
        return [&skinManager, &style](const WidgetSpec& spec, std::unique_ptr<juce::Component>)
        {
            QVSPaintedButton::readStyle(&skinManager, spec.element, style);
            // Null tells the builder there is no component to keep: the style has already been
            // written into the member.
            return std::unique_ptr<juce::Component>();
        };
    };
    return {
        {"searchClear", storeIn(searchClear, added)},
        {"Close", storeIn(closeButton, added)},
        {"SaveBtn", storeIn(saveButton, added)},
        {"CancelBtn", storeIn(cancelButton, added)},
        {"pushpin",
         [this](const WidgetSpec& spec, std::unique_ptr<juce::Component>)
         {
             const auto wa = spec.attributes();
             const auto off = wa.image("imageOff");
             // The pin takes its size from the off image alone, so the on image does not affect
             // its bounds.
             pushpin = std::make_unique<QVSToggleButton>(juce::Rectangle<int>(wa.integer("positionX"),
                                                                              wa.integer("positionY"), off.getWidth(),
                                                                              off.getHeight()),
                                                         0, 0, off, wa.image("imageOn"));
             pushpin->setName(spec.name);
             pushpin->setEventCallback([this](QVSEffectParam::Event event) { pushpinEvent(event); });
             addAndMakeVisible(*pushpin);
             return std::unique_ptr<juce::Component>();
         }},
        {"searchField", storeIn(searchField,
                                [this](const WidgetSpec&, MorvikFxReadout& field)
                                {
                                    field.setEventCallback([this](QVSEffectParam::Event event)
                                                           { searchFieldEvent(event); });
                                    field.options().editorMaxLength = searchMaxLength;
                                    field.options().editorAllowedCharacters = printableAscii();
                                    addAndMakeVisible(field);
                                })},
        {"btnSmall", styleOf(buttonStyles[0])},
        {"btnMedium", styleOf(buttonStyles[1])},
        {"btnLarge", styleOf(buttonStyles[2])},
    };
}

const QVSPaintedButtonStyle& PresetListContent::getButtonStyle(int sizeClass) const
{
    // Sizes out of range are pulled in: -1 gives the small style and 5 the large one.
    return buttonStyles[juce::jlimit(0, 2, sizeClass)];
}

QVSPaintedButton* PresetListContent::getBankFilterButton(int index) const
{
    // Null also for a valid index whose slot has no button, as with an empty caption, so callers
    // must check.
    return index >= 0 && index < bankFilterCount ? bankButtons[index].get() : nullptr;
}

juce::Rectangle<int> PresetListContent::getDialogBounds() const
{
    // Saving uses its own frame. With the built-in values it is 595 high instead of 559, reaching
    // 36 pixels further down.
    return mode == chooseTarget ? saveToDlgBounds : changeToDlgBounds;
}

// Runs at each opening because captions can change in between. It must come before
// selectBankFilter(), which sets the toggle states of the buttons made here.
void PresetListContent::buildBankFilterButtons()
{
    // All old buttons go first, so a slot whose caption is now empty ends up null and
    // stepBankFilter() passes over it.
    for (auto& b : bankButtons)
        if (b != nullptr)
        {
            removeChildComponent(b.get());
            b.reset();
        }
    // The large style gives the row its starting point, so without it nothing can be placed; the
    // small one is required as well. A medium style that is missing costs only the buttons that
    // use it.
    if (! buttonStyles[2].valid || ! buttonStyles[0].valid)
        return;
    int x = buttonStyles[2].x;
    const int y = buttonStyles[2].y;
    for (int k = 0; k < bankFilterCount; ++k)
    {
        // A skipped slot leaves no gap, since x moves on only after a button was made.
        const auto& record = bankCaptions[k];
        if (record.text.isEmpty())
            continue;
        const auto& s = getButtonStyle(record.sizeClass);
        if (! s.valid)
            continue;
        auto b = std::make_unique<QVSPaintedButton>(x, y, s.width, s.height);
        b->setName("bankFilter" + juce::String(k));
        b->setToggleMode(true);
        auto& look = b->look();
        look.hasOverLook = s.hasOverLook;
        look.useFocusRect = s.useFocusRect;
        look.cornerSize = s.cornerSize;
        look.borderThickness = s.borderThickness;
        look.borderColourNormal = s.borderColourNormal;
        look.borderColourOver = s.borderColourOver;
        look.borderColourDown = s.borderColourDown;
        look.fillNormal = s.fillNormal;
        look.fillOver = s.fillOver;
        look.fillDown = s.fillDown;
        look.labelColourNormal = s.labelColourNormal;
        look.labelColourOver = s.labelColourOver;
        look.labelColourDown = s.labelColourDown;
        look.labelJustification = s.labelJustification;
        look.labelFont = look.primaryFont = look.secondaryFont = s.labelFont;
        look.labelFontSize = s.labelFontSize;
        look.labelLineCount = s.labelLineCount;
        look.labelBounds = s.labelBounds;
        b->setOpacities(s.useOpacity, s.opacityNormal, s.opacityDown, s.opacityOver);
        b->setLabelText(record.text);
        // applyScale() reaches only the buttons that exist when it runs, so one made later has to
        // take the current factor here.
        b->setScaleFactor(scaleFactor);
        // k is captured by value: it is the slot number, which is also the filter index to select.
        b->setEventCallback([this, k](QVSEffectParam::Event) { selectBankFilter(k); });
        addAndMakeVisible(*b);
        // Ten pixels between buttons: one at x 100 that is 60 wide puts the next at 170.
        x += b->getWidth() + 10;
        bankButtons[k] = std::move(b);
    }
}

// The steps depend on each other: entries before the bank lookup, buttons before the filter is
// selected, visibility before focus. The given pointers must not point into this list's own
// entries, which are deleted before the copying starts.
void PresetListContent::open(const OverlayCallbacks& owner, const juce::Array<const PresetListEntry*>& given,
                             int currentId, Mode newMode, bool withBankFilters,
                             const juce::Array<uint16_t>& newBankSizes)
{
    setCallbacks(owner);
    mode = newMode;
    showBankFilters = withBankFilters;
    bankSizes = newBankSizes;

    entries.clear();
    // Null pointers are dropped and later entries move up, so positions here can differ from those
    // in the given array.
    for (auto* e : given)
        if (e != nullptr)
            entries.add(new PresetListEntry(*e));

    // An id outside the number of entries falls back to 0: with 128 entries both -1 and 128 become
    // 0.
    currentEntryId = (currentId >= 0 && currentId < entries.size()) ? (uint16_t) currentId : (uint16_t) 0;

    buildBankFilterButtons();
    for (auto& b : bankButtons)
        if (b != nullptr)
        {
            b->setVisible(showBankFilters);
            b->setEnabled(showBankFilters);
        }

    // 0 shows all entries. With bank filters on, the list starts in the bank that holds the
    // current entry, or stays at 0 when no bank does.
    int initial = 0;
    if (showBankFilters)
    {
        // Bank sizes count positions in the list, while the current id is an entry's index, so the
        // position has to be looked up first.
        int position = -1;
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i]->index == (int) currentEntryId)
            {
                position = i;
                break;
            }
        int start = 0;
        // Walks the banks by their running start. With sizes 128, 128, 64 and position 130, the
        // first covers 0 to 127 and the second 128 to 255, so initial becomes 2. The limit of 5
        // matches the six bank slots after the first.
        for (int b = 0; position >= 0 && b < bankSizes.size() && b <= 5; ++b)
        {
            if (position >= start && position < start + (int) bankSizes[b])
            {
                initial = b + 1;
                break;
            }
            start += (int) bankSizes[b];
        }
    }
    // This also fills the list, through refilter().
    selectBankFilter(initial);

    const bool saving = mode == chooseTarget;
    for (auto* b : {saveButton.get(), cancelButton.get()})
        if (b != nullptr)
        {
            b->setVisible(saving);
            b->setEnabled(saving);
        }
    // A file's entries are picked one after another, so that list starts pinned.
    const bool pinAtOpening =
        mode == chooseFileEntry || (mode == choose && juce::ModifierKeys::getCurrentModifiers().isCommandDown());
    if (pushpin != nullptr)
    {
        pushpin->setVisible(! saving);
        pushpin->setEnabled(! saving);
    }
    // Opening only sets the pin and does not clear it, so one set by the owner beforehand stays;
    // close() takes it off.
    if (pinAtOpening)
        setPinned(true);

    drawTitle = true;
    setVisible(true);
    setWantsKeyboardFocus(true);
    // With a single selection, the first selected cell is the only one, and that is the one
    // listEvent() and the Save button read.
    listControl->options().multiSelect = false;
    // Must follow setVisible(true): focusList() does nothing while the list is not showing.
    focusList();
    // Starts the guard time that chooseCell() checks before it accepts a press.
    openedAt = getMilliClock();
    repaint();
}

void PresetListContent::openWithNames(const OverlayCallbacks& owner, const juce::StringArray& numbers,
                                      const juce::StringArray& names, int currentId,
                                      const juce::Array<bool>& italicFlags, Mode newMode, bool withBankFilters,
                                      const juce::Array<uint16_t>& newBankSizes)
{
    // Owns the temporary entries until this method returns; open() makes its own copies, so the
    // pointers need not live longer.
    juce::OwnedArray<PresetListEntry> made;
    juce::Array<const PresetListEntry*> pointers;
    for (int i = 0; i < names.size(); ++i)
    {
        auto* e = made.add(new PresetListEntry());
        e->numberText = numbers[i];
        e->nameText = names[i].trim();
        e->index = i;
        // A flag array shorter than the names gives false for the rest, as JUCE arrays return a
        // default value past their end.
        e->flag = italicFlags[i];
        e->bandFlag = false;
        e->bandColour = juce::Colours::transparentBlack;
        pointers.add(e);
    }
    open(owner, pointers, currentId, newMode, withBankFilters, newBankSizes);
}

void PresetListContent::close()
{
    // A call on a hidden list changes nothing, so captions and a pin set for the next opening
    // survive it.
    if (! isVisible())
        return;
    entries.clear();
    if (searchField != nullptr)
    {
        searchField->setText({});
        searchField->setCommittedText({});
    }
    listControl->createCells({});
    shownIds.clear();
    // Once the callbacks are dropped, later results no longer reach the previous opener.
    setCallbacks({});
    for (auto& b : bankButtons)
        if (b != nullptr)
            b->setVisible(false);
    setPinned(false);
    // openOverlay() may have put other captions in for one opening. The defaults return here, and
    // the buttons follow when the next opening rebuilds them.
    for (int k = 0; k < bankFilterCount; ++k)
        bankCaptions[k] = {2, defaultCaptions[k]};
    setWantsKeyboardFocus(false);
    setVisible(false);
}

void PresetListContent::setPinned(bool keepOpen)
{
    // The flag is what gets reported with a pick; the button only mirrors it, so pinning also
    // works without a skin.
    pinned = keepOpen;
    if (pushpin != nullptr)
        pushpin->setValue(keepOpen ? 1 : 0, 0, {});
}

juce::String PresetListContent::searchText() const
{
    // Without a search field there is nothing typed: the bank filters still
    // work on every entry.
    return searchField != nullptr ? searchField->getText() : juce::String();
}

// Turns on the chosen button and turns off the others, then refilters. Text already typed stays in
// force, so bank and search narrow the list together.
void PresetListContent::selectBankFilter(int index)
{
    for (int k = 0; k < bankFilterCount; ++k)
        if (auto* b = bankButtons[k].get())
        {
            b->setToggleState(k == index ? 1 : 0);
            b->repaint();
        }
    // Both members must be set before refilter(), which reads them to find the range of entries.
    filterIndex = index;
    noBankFilter = index == 0;
    refilter(searchText());
    focusList();
}

void PresetListContent::stepBankFilter(bool forward)
{
    const int start = filterIndex;
    int k = start;
    do
    {
        // Stepping back adds 6 instead of subtracting 1, which keeps the remainder from going
        // negative: from 0, (0 + 6) % 7 is 6. The loop passes over slots without a button and ends
        // after a full turn at the latest.
        k = (k + (forward ? 1 : bankFilterCount - 1)) % bankFilterCount;
    } while (k != start && bankButtons[k] == nullptr);
    selectBankFilter(k);
}

// Picks a range of positions by bank, keeps the entries in it that match the search, and replaces
// the list's cells. A bank with no size of its own, when sizes were given, shows an empty list.
void PresetListContent::refilter(const juce::String& search)
{
    int first = 0, count = entries.size();
    if (! noBankFilter)
    {
        const int bank = filterIndex - 1;
        // Without sizes, banks are taken as 128 entries each: filter 3 is bank 2, so it starts at
        // position 256 and ends at 383.
        if (bankSizes.isEmpty())
        {
            first = bank * 128;
            count = 128;
        }
        else if (bank >= 0 && bank < bankSizes.size())
        {
            // The start is the sum of the banks before it: with sizes 128, 64, 128 and filter 3,
            // first is 192 and count is 128.
            first = 0;
            for (int b = 0; b < bank; ++b)
                first += (int) bankSizes[b];
            count = (int) bankSizes[bank];
        }
        else
            count = 0;
    }
    const bool numbersToo = settings == nullptr ? false : settings->searchNumberAndName;
    juce::Array<ScrollableListItem> kept;
    // The range is cut to the entries that exist, so a partly filled last bank shows just what it
    // has.
    for (int i = juce::jmax(0, first); i < juce::jmin(entries.size(), first + count); ++i)
    {
        const auto& e = *entries[i];
        if (search.isEmpty() || (numbersToo && e.numberText.containsIgnoreCase(search)) ||
            e.nameText.containsIgnoreCase(search))
            kept.add(itemOf(e));
    }
    // Pointers are taken only once kept is complete, because adding to it can move its items. They
    // are valid only until this method returns.
    juce::Array<const ScrollableListItem*> view;
    shownIds.clearQuick();
    for (const auto& item : kept)
    {
        view.add(&item);
        shownIds.add(item.id);
    }
    listControl->createCells(view);
    // The mark for the current entry is set again after the cells are replaced.
    listControl->setCurrentNumber(currentEntryId);
}

// Empties both the shown and the committed text. The bank filter stays as it is, so the list
// returns to the whole bank, not to all entries.
void PresetListContent::clearSearch()
{
    if (searchField != nullptr)
    {
        searchField->setText({});
        searchField->setCommittedText({});
    }
    refilter({});
}

juce::Array<int> PresetListContent::getShownIds() const
{
    return shownIds;
}

// The gate for picks by the user: a press that is too early, falls on an empty cell, or lacks the
// save action in save mode reports nothing.
void PresetListContent::chooseCell(const ScrollableListCell* cell, int action)
{
    // Save pressed with no row selected arrives here as null.
    if (cell == nullptr)
        return;
    if (! hasElapsed(getMilliClock(), openedAt, clickGuardMs))
    {
        // The row the early press selected must take the next press as a
        // fresh one, or the user's deliberate click would be lost too.
        listControl->setCellSelected(cell->getIndex(), false, false, false);
        return;
    }
    if (cell->isEmpty())
        return;
    // While saving, a press on a row only selects it; the Save button confirms the choice.
    if (mode == chooseTarget && action != saveAction)
        return;
    // Read before the result is reported: the owner may close the list in its callback, and that
    // replaces the cells.
    const int id = cell->getId();
    setResult(chosen, (uint16_t) id);
    listControl->setCurrentNumber(id);
}

// Searches all entries, so a row hidden by the current filter can be picked too. An entry with
// neither number nor name counts as blank and is ignored.
void PresetListContent::chooseEntry(int rowId)
{
    for (auto* e : entries)
    {
        if (e->index != rowId)
            continue;
        if (e->numberText.isEmpty() && e->nameText.isEmpty())
            return;
        // The owner may close the list in this callback, which deletes the entries. From here on
        // only rowId is used, and the return keeps the loop from going on through the array.
        setResult(chosen, (uint16_t) rowId);
        currentEntryId = (uint16_t) rowId;
        listControl->setCurrentNumber(rowId);
        return;
    }
}

void PresetListContent::cancel()
{
    setResult(closed, 0);
}

void PresetListContent::getResult(int32_t& code, uint16_t& value) const
{
    code = resultCode;
    value = resultValue;
}

// Stores the result before reporting it, so a callback that calls getResult() sees the new one.
// The pin goes along with a pick so the owner can tell whether to keep the list open.
void PresetListContent::setResult(int32_t code, uint16_t value)
{
    resultCode = code;
    resultValue = value;
    if (code == chosen)
        reportChosen(value, pinned);
    else if (code == closed)
        reportClosed();
}

void PresetListContent::focusList()
{
    // JUCE gives keyboard focus only to a component that is on screen. Keys the list does not use
    // then travel up to keyPressed().
    if (listControl->isShowing())
        listControl->grabKeyboardFocus();
}

void PresetListContent::listEvent(QvsScrollableListCtrl::Event event)
{
    // The cell's recorded event is passed on as the action. Other list events only bring the focus
    // back.
    if (event == QvsScrollableListCtrl::eventPressed || event == QvsScrollableListCtrl::eventActivated)
    {
        juce::Array<ScrollableListCell*> selected;
        listControl->getSelectedCells(selected);
        if (auto* cell = selected.getFirst())
            chooseCell(cell, cell->getLastEvent());
    }
    focusList();
}

void PresetListContent::searchFieldEvent(QVSEffectParam::Event event)
{
    // Returns without focusList(), which would take the keyboard away from the field being edited.
    if (event == QVSEffectParam::eventSelected)
    {
        if (searchClear != nullptr)
            searchClear->setVisible(false);
        return;
    }
    if (event == QVSEffectParam::eventTextCommitted)
    {
        const auto text = searchText();
        // A typed search covers all entries, so an active bank filter is dropped. Committing an
        // empty text keeps the bank.
        if (text.isNotEmpty() && filterIndex != 0)
            selectBankFilter(0);
        refilter(text);
    }
    if (searchClear != nullptr)
        searchClear->setVisible(true);
    focusList();
}

void PresetListContent::pushpinEvent(QVSEffectParam::Event event)
{
    // The button has already changed its own value, so only the flag has to follow.
    if (event != QVSEffectParam::eventSelected)
        pinned = pushpin->getValue() != 0;
    focusList();
}

void PresetListContent::buttonClicked(juce::Button* button)
{
    // Must come first: a button the skin did not provide is a null member, and a null argument
    // would compare equal to it.
    if (button == nullptr)
        return;
    if (button == closeButton.get() || button == cancelButton.get())
        setResult(closed, 0);
    else if (button == searchClear.get())
        clearSearch();
    else if (button == saveButton.get())
    {
        juce::Array<ScrollableListCell*> selected;
        listControl->getSelectedCells(selected);
        chooseCell(selected.getFirst(), saveAction);
    }
    focusList();
}

// Returns true for the keys it uses, so JUCE does not offer them to further components.
bool PresetListContent::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
    {
        setResult(closed, 0);
        return true;
    }
    // JUCE's command modifier is the Command key on macOS and Ctrl on Windows and Linux.
    if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && key.getModifiers().isCommandDown())
    {
        stepBankFilter(code == juce::KeyPress::rightKey);
        return true;
    }
    // The clear button sits on the search field, so it is hidden while the editor is open;
    // searchFieldEvent() shows it again.
    if (code == juce::KeyPress::F3Key && searchField != nullptr)
    {
        searchField->showEditor();
        if (searchClear != nullptr)
            searchClear->setVisible(false);
        return true;
    }
    return false;
}

void PresetListContent::mouseDown(const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo(this).getPosition();
    const auto mods = e.mods;
    // The three-key press on the title bar is tested first and returns, so it cannot also count as
    // a press outside the frame.
    if (titleBarBounds.contains(p) && mods.isShiftDown() && mods.isAltDown() && mods.isCommandDown())
    {
        askExportList();
        return;
    }
    // The overlay is larger than its frame: with the built-in values the frame starts at 26, 45,
    // so a press at 10, 10 closes the list.
    if (! getDialogBounds().contains(p))
        setResult(closed, 0);
}

juce::String PresetListContent::exportList(const juce::File& file) const
{
    juce::String text;
    for (auto* e : entries)
        text << e->numberText.trim() << "," << e->nameText.trim() << "\n";
    juce::String problem;
    // The byte count leaves out the terminating zero, so the file holds nothing but the text.
    saveDataToFile(problem, file.getFullPathName(), juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
    return problem;
}

void PresetListContent::askExportList()
{
    // A local copy, so the stored setting is not touched by what ensureFolder() does with the
    // string.
    juce::String folder = settings != nullptr ? settings->mruDirectory : juce::String();
    if (settings != nullptr)
        GlobalConfiguration::ensureFolder(folder);
    const auto start = folder.isNotEmpty() ? juce::File(folder) : juce::File();
    // The answer can come after this list is gone; the safe pointer is then null and the callback
    // does nothing. An empty file, as from a cancelled chooser, is ignored as well.
    juce::Component::SafePointer<PresetListContent> self(this);
    dialogLayer().chooseFileToSave("Export List Items", start, "*.txt",
                                   [self](const juce::File& file)
                                   {
                                       if (self == nullptr || file == juce::File())
                                           return;
                                       const auto problem = self->exportList(file);
                                       if (problem.isNotEmpty())
                                           dialogLayer().alert("Export List Items",
                                                               "Unable to write " + file.getFullPathName() + "\n" +
                                                                   problem + "\nThe file was left as it was.",
                                                               DialogLayer::Shown::asynchronously);
                                   });
}

void PresetListContent::paint(juce::Graphics& g)
{
    const auto& background = mode == chooseTarget ? saveToBackground : changeToBackground;
    if (background.isValid())
        g.drawImage(background, juce::Rectangle<float>((float) positionX, (float) positionY, (float) getWidth(),
                                                       (float) getHeight()));
    if (drawTitle)
    {
        // The limits keep a zero or negative size from the skin from reaching the font.
        g.setFont(titleFont.withHeight(juce::jlimit(0.1f, 10000.0f, titleFontSize)));
        g.setColour(juce::Colour(titleColour));
        g.drawText(title, getTitleArea(), juce::Justification::centredLeft, true);
    }
}

juce::Rectangle<int> PresetListContent::getTitleArea() const
{
    // The bank filters share the title bar: the title follows the last one.
    auto area = titleBarBounds;
    for (const auto& b : bankButtons)
        if (b != nullptr && b->isVisible())
            area.setLeft(juce::jmax(area.getX(), b->getRight() + titleGap));
    return area;
}

void PresetListContent::applyScale(bool applyTransform)
{
    applyScaleTo(*this, applyTransform);
    auto pass = [this](QVSResizableComponent* c)
    {
        if (c == nullptr)
            return;
        // Each child needs the new factor before it lays itself out. Widgets the skin did not
        // provide are null and skipped.
        c->setScaleFactor(scaleFactor);
        c->applyScale(false);
    };
    for (auto& b : bankButtons)
        pass(b.get());
    pass(searchClear.get());
    pass(closeButton.get());
    pass(pushpin.get());
    pass(searchField.get());
    pass(saveButton.get());
    pass(cancelButton.get());
    pass(listControl.get());
}

// Title, captions and row layout have to be in place before open(), which builds the buttons from
// the captions and fills the list.
void PresetListContent::openOverlay(const OverlayOpening& overlayOpening)
{
    const auto opening = openingOf<ListOpening>(overlayOpening);
    title = opening.title;
    if (opening.replaceFilterCaptions)
    {
        bankCaptions[0] = {2, savedFirstCaption};
        // The opening brings four bank captions for slots 1 to 4. The last two slots are emptied
        // below, so they get no button.
        for (int i = 0; i < 4; ++i)
            bankCaptions[i + 1] = {2, opening.filterCaptions[i]};
        bankCaptions[5] = bankCaptions[6] = {2, {}};
    }
    listControl->setLayout(opening.rowLayout, opening.rowSize);
    juce::Array<const PresetListEntry*> pointers;
    for (const auto& e : opening.entries)
        pointers.add(&e);
    // open() sets the callbacks anew, so those already set by the host are copied and passed back
    // in.
    const auto owner = getCallbacks();
    open(owner, pointers, opening.currentIndex, opening.mode, opening.showBankFilters, opening.bankSizes);
}
