/*
 * Drives the preset chooser through direct calls, made-up mouse and key events and the message
 * loop, then reads back which rows it shows and what its opener heard. A test builds its own list,
 * opens it with generated entries, acts, and compares the log, whose take() hands over the
 * recorded events and empties it. Time comes from a fake clock, so the 500 ms during which a fresh
 * list ignores choices passes only when a test advances it. Captions, modifier keys and the clock
 * have to be set before the opening, because the opening is what reads them.
 */
#include "OverlayLog.h"
#include "TestSupport.h"
#include "app/RecordingDialogs.h"
#include "dialogs/PresetListContent.h"
#include "editor/GridRig.h"
#include "editor/PaneSkin.h"
#include "model/Kr5GlobalConfiguration.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSToggleButton.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
// The chooser on the built-in skin, its clock and settings replaced.
struct Chooser
{
    // The list keeps to the settings object it is given here, so a test can change a field of
    // config after construction and see the effect. Members are built in the order they are
    // declared, which puts config ahead of list.
    Chooser() : list(&builtInSkin(), &config) {}

    // count entries "A1" ... with names "Preset 0" ...; captions default
    // unless the test set its own.
    void open(int count, int current, PresetListContent::Mode mode, bool filters, juce::Array<uint16_t> sizes = {})
    {
        juce::StringArray numbers, names;
        for (int i = 0; i < count; ++i)
        {
            // Eight entries share a letter: id 8 becomes "B1" and id 70 becomes "I7" (70 / 8 = 8,
            // 70 % 8 + 1 = 7). The letters start over at id 208, so numbers are unique only below
            // that.
            numbers.add(juce::String::charToString((juce::juce_wchar)('A' + (i / 8) % 26)) + juce::String(i % 8 + 1));
            names.add("Preset " + juce::String(i));
        }
        list.openWithNames(log.overlay.getCallbacks(), numbers, names, current, {}, mode, filters, sizes);
    }
    // Gives the filters their default texts in size class 2, the large button style. A list that
    // has not been closed before has no captions of its own, and without them its opening makes no
    // filter buttons.
    void defaultCaptions()
    {
        for (int k = 0; k < PresetListContent::bankFilterCount; ++k)
            list.setBankCaption(k, {2, PresetListContent::defaultCaptions[k]});
    }
    // The ids first to first + count - 1 in ascending order, the form in which the list reports an
    // unfiltered bank.
    juce::Array<int> range(int first, int count)
    {
        juce::Array<int> ids;
        for (int i = first; i < first + count; ++i)
            ids.add(i);
        return ids;
    }
    void press(juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // The position is in the list's own coordinates, and the list is both the event's
        // component and its origin. The handler is called directly, so no hit test or message loop
        // comes between the press and its effect.
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods, 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &list, &list, juce::Time::getCurrentTime(), at.toFloat(),
                                 juce::Time::getCurrentTime(), 1, false);
        list.mouseDown(e);
    }
    void commitSearch(const juce::String& text)
    {
        // Setting the text and then sending the commit event stands for typing and confirming. The
        // field is used unchecked, so this needs a skin that has a search field, as the built-in
        // one does.
        auto* field = list.getSearchField();
        field->setText(text);
        field->notify(QVSEffectParam::eventTextCommitted, true, 0);
    }

    // The order of these members matters: config reads the folder, the list holds a pointer to
    // config, and the log attaches to the list. Destruction runs the other way, so each is gone
    // before what it depends on.
    FakeClock clock{1000};
    TempFolder settingsFolder;
    Kr5GlobalConfiguration config{settingsFolder.get()};
    PresetListContent list;
    OverlayLog log{list};
};

// One cell with that id, as the list shows it.
const ScrollableListCell* cellOf(PresetListContent& list, int id)
{
    for (auto* cell : list.getListControl().getCells())
        if (cell->getId() == id)
            return cell;
    // A row that the current filter or search leaves out has no cell here, so look a cell up after
    // the last change of filter.
    return nullptr;
}
} // namespace

// Filter 0 shows all entries and filter k shows bank k. The opening adds up the bank sizes until
// it reaches the bank holding the current entry: with {64, 64}, entry 70 lies past the first 64,
// so filter 2 is picked and the rows start at 64.
TEST(PresetListChooser, TheFirstFilterFollowsTheBankOfTheCurrentEntry)
{
    struct Case
    {
        const char* what;
        juce::Array<uint16_t> sizes;
        int current;
        bool filters;
        int filter;
        int firstShown, shownCount;
    };
    // In the seventh-bank case the six banks of 16 end at 95, so entry 100 belongs to bank 7. The
    // filters stop at 6, and the list falls back to filter 0 with all 128 rows instead of opening
    // on a filter that has no button.
    const Case cases[] = {
        {"no bank sizes", {}, 70, true, 0, 0, 128},
        {"two banks of 64", {64, 64}, 70, true, 2, 64, 64},
        {"first bank", {64, 64}, 3, true, 1, 0, 64},
        {"an id past the entries marks row 0", {64, 64}, 300, true, 1, 0, 64},
        {"the seventh bank has no filter", {16, 16, 16, 16, 16, 16, 32}, 100, true, 0, 0, 128},
        {"bank filters hidden", {64, 64}, 70, false, 0, 0, 128},
    };
    for (const auto& c : cases)
    {
        Chooser t;
        // The toggle check below dereferences the filter buttons, and those exist on a first
        // opening only if captions were set beforehand.
        t.defaultCaptions();
        t.open(128, c.current, PresetListContent::choose, c.filters, c.sizes);
        EXPECT_EQ(t.list.getFilterIndex(), c.filter) << c.what;
        EXPECT_EQ(t.list.getShownIds(), t.range(c.firstShown, c.shownCount)) << c.what;
        // Exactly one button may be lit, the one of the chosen filter. The check is skipped when
        // the bank filters are hidden, as there is no toggle state to speak of then.
        for (int k = 0; c.filters && k < PresetListContent::bankFilterCount; ++k)
            EXPECT_EQ(t.list.getBankFilterButton(k)->getToggleState(), k == c.filter ? 1 : 0) << c.what << " " << k;
    }
}

// The first half calls refilter() directly to test matching alone. The second half goes through
// the search field, since it is the committed text that moves the list from a bank filter back to
// filter 0.
TEST(PresetListChooser, SearchingNarrowsTheRowsOfTheFilterAndTypingLeavesABankFilter)
{
    struct Case
    {
        const char* what;
        bool numbersToo;
        juce::String search;
        juce::Array<int> shown;
    };
    // Sixteen entries carry the numbers A1 to B8, so "B1" is id 8 and matches no name. "preset 1"
    // finds id 1 and also 10 to 15, because a match need not cover the whole name.
    const Case cases[] = {
        {"a number without number search", false, "B1", {}},
        {"a number with number search", true, "B1", {8}},
        {"either case", true, "b1", {8}},
        {"a name, any case", false, "preset 1", {1, 10, 11, 12, 13, 14, 15}},
    };
    for (const auto& c : cases)
    {
        Chooser t;
        // The setting under test, both ways.
        t.config.searchNumberAndName = c.numbersToo;
        t.open(16, 0, PresetListContent::choose, false);
        t.list.refilter(c.search);
        EXPECT_EQ(t.list.getShownIds(), c.shown) << c.what;
    }

    Chooser t;
    t.defaultCaptions();
    t.open(128, 0, PresetListContent::choose, true);
    // With no sizes given, filter 1 covers ids 0 to 127 and filter 2 would begin at 128, one past
    // the last entry. An empty list is the expected result there, not a fallback to all rows.
    t.list.selectBankFilter(1);
    EXPECT_EQ(t.list.getShownIds(), t.range(0, 128)) << "without bank sizes a bank is 128 rows";
    t.list.selectBankFilter(2);
    EXPECT_TRUE(t.list.getShownIds().isEmpty()) << "and the next one is past the entries";
    // Starts from the empty bank 2 on purpose: had the search stayed inside that bank, it would
    // find nothing. Over all entries it finds 12 and 120 to 127, nine rows.
    t.commitSearch("Preset 12");
    EXPECT_EQ(t.list.getFilterIndex(), 0) << "a search looks at every bank";
    EXPECT_EQ(t.list.getShownIds(), (juce::Array<int>{12, 120, 121, 122, 123, 124, 125, 126, 127}));
    t.list.selectBankFilter(1);
    // Getting all 128 rows back shows that the old text no longer narrows the list, while the
    // index shows that clearing, unlike committing a search, does not send the list to filter 0.
    t.list.clearSearch();
    EXPECT_EQ(t.list.getFilterIndex(), 1) << "clearing the search keeps the filter";
    EXPECT_EQ(t.list.getShownIds().size(), 128);
}

// The step moves over filter indices, passes those without a button and wraps at both ends. With
// buttons 0 and 3, forward from 0 passes 1 and 2 and lands on 3, and forward again runs off the
// end and returns to 0.
TEST(PresetListChooser, CommandArrowsStepThroughTheFiltersThatHaveButtonsAndWrap)
{
    struct Case
    {
        const char* what;
        std::vector<int> withButtons;
        int start;
        bool forward;
        int expected;
    };
    const Case cases[] = {
        {"forward from the last wraps", {0, 1, 2, 3, 4, 5, 6}, 6, true, 0},
        {"back from the first wraps", {0, 1, 2, 3, 4, 5, 6}, 0, false, 6},
        {"missing buttons are skipped", {0, 3}, 0, true, 3},
        {"and forward from 3 wraps to 0", {0, 3}, 3, true, 0},
        {"back from 0 to the highest", {0, 3}, 0, false, 3},
        {"one button stays", {0}, 0, true, 0},
    };
    for (const auto& c : cases)
    {
        Chooser t;
        // Leaving a caption out before the first opening is how a filter is made to lack its
        // button.
        for (int k : c.withButtons)
            t.list.setBankCaption(k, {2, PresetListContent::defaultCaptions[k]});
        t.open(16, 0, PresetListContent::choose, true);
        // The opening picks a filter by itself, so the starting point is set explicitly
        // afterwards.
        t.list.selectBankFilter(c.start);
        const auto key = c.forward ? juce::KeyPress::rightKey : juce::KeyPress::leftKey;
        EXPECT_TRUE(t.list.keyPressed(juce::KeyPress(key, juce::ModifierKeys::commandModifier, 0))) << c.what;
        EXPECT_EQ(t.list.getFilterIndex(), c.expected) << c.what;
        // A false return tells the caller that the key was not used, which leaves the plain arrow
        // free for moving within the list.
        EXPECT_FALSE(t.list.keyPressed(juce::KeyPress(key))) << "without Command the arrow is the list's";
    }
}

// A press that lands before the user has seen the list was aimed at what was
// there before: it must not change the unit's preset.
TEST(PresetListChooser, APressWithin500MsOfOpeningChoosesNothing)
{
    // The second start lies 256 ms before a 32-bit millisecond counter wraps. 500 ms later the
    // clock reads 244, so the elapsed time comes out right only as an unsigned difference;
    // comparing the two times directly would go wrong there.
    for (const uint32_t openedAt : {1000u, 0xFFFFFF00u})
    {
        Chooser t;
        // Set before the opening, because the guard counts from the time read then.
        t.clock.set(openedAt);
        t.open(16, 0, PresetListContent::choose, false);
        const auto* cell = cellOf(t.list, 5);
        ASSERT_NE(cell, nullptr);
        // The limit itself still belongs to the guard: at exactly 500 ms the choice is dropped,
        // and one millisecond more lets it through.
        t.clock.advance(PresetListContent::clickGuardMs);
        t.list.chooseCell(cell, ScrollableListCell::released);
        EXPECT_TRUE(t.log.take().empty()) << "500 ms after opening at " << openedAt;
        t.clock.advance(1);
        t.list.chooseCell(cell, ScrollableListCell::released);
        EXPECT_EQ(t.log.take(), std::vector<std::string>{"chosen 5"}) << "501 ms after opening at " << openedAt;
        // After a choice the result can also be fetched from the list: the code says that
        // something was chosen and the value holds the row's id, the same 5 that the opener was
        // told.
        int32_t code = 0;
        uint16_t value = 0;
        t.list.getResult(code, value);
        EXPECT_EQ(code, PresetListContent::chosen);
        EXPECT_EQ(value, 5);
        EXPECT_TRUE(cell->isCurrent());
    }
}

// Which cell action counts depends on the mode. When picking a save target a plain release must
// choose nothing, since the user first selects a row and then confirms with a double click or
// Save.
TEST(PresetListChooser, EachModeTakesItsOwnActionsAndSaveChoosesTheSelectedRow)
{
    struct Case
    {
        PresetListContent::Mode mode;
        int action;
        bool chooses;
    };
    const Case cases[] = {
        {PresetListContent::choose, ScrollableListCell::pressed, true},
        {PresetListContent::choose, ScrollableListCell::released, true},
        {PresetListContent::chooseFileEntry, ScrollableListCell::activated, true},
        {PresetListContent::chooseTarget, ScrollableListCell::released, false},
        // A double click records what Save chooses with.
        {PresetListContent::chooseTarget, ScrollableListCell::activated, true},
        {PresetListContent::chooseTarget, PresetListContent::saveAction, true},
    };
    for (const auto& c : cases)
    {
        Chooser t;
        t.open(16, 0, c.mode, false);
        // 600 ms is past the 500 ms guard. Without this step the cases that expect a choice would
        // fail for the wrong reason, and those that expect none would prove nothing.
        t.clock.advance(600);
        // Drops whatever the opening logged, so that the size below counts the action alone.
        t.log.take();
        t.list.chooseCell(cellOf(t.list, 3), c.action);
        EXPECT_EQ(t.log.take().size(), c.chooses ? 1u : 0u) << c.mode << " " << c.action;
    }

    Chooser t;
    t.open(16, 0, PresetListContent::chooseTarget, false);
    t.clock.advance(600);
    ASSERT_NE(t.list.getSaveButton(), nullptr);
    EXPECT_TRUE(t.list.getSaveButton()->isVisible());
    EXPECT_FALSE(t.list.getPushpin()->isVisible()) << "a save target is never pinned";
    // Row 0 was passed as the current entry, yet Save reports nothing: being current does not make
    // a row selected. Only the selection made next gives Save something to choose.
    t.list.buttonClicked(t.list.getSaveButton());
    EXPECT_TRUE(t.log.take().empty()) << "Save with nothing selected";
    t.list.getListControl().setCellSelected(4, true, true, false);
    t.list.buttonClicked(t.list.getSaveButton());
    EXPECT_EQ(t.log.take(), std::vector<std::string>{"chosen 4"});
}

// The mouse on a cell goes through the list control's event to the chooser,
// which reports the row once the list's word has arrived.
TEST(PresetListChooser, ACellClickedWithTheMouseReachesTheOpenerThroughTheList)
{
    // clicks is the number of full press and release pairs sent to the cell, and heard is what the
    // opener has been told after the last of them.
    struct Case
    {
        PresetListContent::Mode mode;
        int clicks;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {PresetListContent::choose, 1, {"chosen 3"}},
        {PresetListContent::chooseTarget, 1, {}},
        {PresetListContent::chooseTarget, 2, {"chosen 3"}},
    };
    for (const auto& c : cases)
    {
        Chooser t;
        t.open(16, 0, c.mode, false);
        t.clock.advance(600);
        t.log.take();
        // The lookup returns a const cell, while the mouse handlers change it, hence the cast.
        auto* cell = const_cast<ScrollableListCell*>(cellOf(t.list, 3));
        ASSERT_NE(cell, nullptr);
        const auto at = cell->getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        // A double click is a click, then a press and release counted as the
        // second, each in a turn of the message loop of its own.
        for (int n = 1; n <= c.clicks; ++n)
        {
            const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at,
                                     juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, cell, cell,
                                     now, at, now, n, false);
            cell->mouseDown(e);
            // The choice must arrive through a later message, which the loop below delivers. On
            // the second press this also shows that the first click of a double click on a save
            // target chose nothing.
            EXPECT_TRUE(t.log.take().empty()) << "nothing is chosen inside the mouse call";
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
            cell->mouseUp(e);
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
        // In choose mode both the press and the release are actions that can choose, yet a whole
        // click may reach the opener only once.
        EXPECT_EQ(t.log.take(), c.heard) << c.mode << " " << c.clicks;
    }
}

// Closing is a request to the opener: the list logs "closed" but stays visible until its owner
// calls close(). The clock is not advanced after opening, so these cases also show that the 500 ms
// guard does not hold back leaving.
TEST(PresetListChooser, EveryWayBackReportsClosedAndLeavesTheListToItsOwner)
{
    struct Case
    {
        const char* what;
        PresetListContent::Mode mode;
        std::function<void(Chooser&)> act;
        bool closes;
    };
    // The frame starts at (26, 45) and is 973 wide. Its left and top edges belong to it, its right
    // edge does not, so x = 26 counts as inside and x = 999 as outside. The point (500, 620) is
    // outside the list frame and counts as inside only in the mode that shows the save bar.
    const Case cases[] = {
        {"Escape", PresetListContent::choose,
         [](Chooser& t) { EXPECT_TRUE(t.list.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); }, true},
        {"Close", PresetListContent::choose, [](Chooser& t) { t.list.buttonClicked(t.list.getCloseButton()); }, true},
        {"Cancel", PresetListContent::chooseTarget, [](Chooser& t) { t.list.buttonClicked(t.list.getCancelButton()); },
         true},
        {"outside the frame", PresetListContent::choose,
         [](Chooser& t) {
             t.press({10, 10});
         },
         true},
        {"on the frame's top left corner", PresetListContent::choose,
         [](Chooser& t) {
             t.press({26, 45});
         },
         false},
        {"on its right edge", PresetListContent::choose,
         [](Chooser& t) {
             t.press({26 + 973, 100});
         },
         true},
        {"below the list frame, above the save bar", PresetListContent::choose,
         [](Chooser& t) {
             t.press({500, 620});
         },
         true},
        {"on the save bar", PresetListContent::chooseTarget,
         [](Chooser& t) {
             t.press({500, 620});
         },
         false},
    };
    for (const auto& c : cases)
    {
        Chooser t;
        t.open(8, 0, c.mode, false);
        c.act(t);
        EXPECT_EQ(t.log.take(), c.closes ? std::vector<std::string>{"closed"} : std::vector<std::string>{}) << c.what;
        EXPECT_TRUE(t.list.isVisible()) << c.what;
    }
}

// A pinned list stays open after a choice, which the opener sees as "chosen 2 open" instead of
// "chosen 2". File entries pin by themselves, Command pins an ordinary choice, and a save target
// is not pinned even with Command held.
TEST(PresetListChooser, PinnedAtOpeningForAFileOrWithCommandHeldAndCloseUnpins)
{
    struct Case
    {
        PresetListContent::Mode mode;
        bool command;
        bool pinned;
    };
    for (const auto& c :
         {Case{PresetListContent::choose, false, false}, Case{PresetListContent::choose, true, true},
          Case{PresetListContent::chooseFileEntry, false, true}, Case{PresetListContent::chooseTarget, true, false}})
    {
        Chooser t;
        // The modifier state is global to the process. It is put back right after the opening, so
        // that neither the later steps nor other tests see a Command key that is held down.
        const auto before = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers = c.command ? juce::ModifierKeys::commandModifier : juce::ModifierKeys();
        t.open(8, 0, c.mode, false);
        juce::ModifierKeys::currentModifiers = before;
        EXPECT_EQ(t.list.isPinned(), c.pinned) << c.mode << " " << c.command;
        EXPECT_EQ(t.list.getPushpin()->getValue() != 0, c.pinned);
        t.clock.advance(600);
        t.list.chooseCell(cellOf(t.list, 2), ScrollableListCell::released);
        // A release does not choose in the save target mode, so there is no report to compare for
        // it.
        if (c.mode != PresetListContent::chooseTarget)
        {
            EXPECT_EQ(t.log.take(), std::vector<std::string>{c.pinned ? "chosen 2 open" : "chosen 2"});
        }
        t.list.close();
        // The pin must not carry over to the next opening, and the pushpin has to show the same
        // state as isPinned().
        EXPECT_FALSE(t.list.isPinned());
        EXPECT_EQ(t.list.getPushpin()->getValue(), 0);
    }
}

// A fresh list has no captions and so makes no filter buttons. close() empties the entries and
// cells and puts the default captions in place, which is why the same open() call makes the
// buttons the second time.
TEST(PresetListChooser, TheFirstOpeningHasNoBankButtonsAndCloseBringsTheDefaultCaptions)
{
    Chooser t;
    t.open(128, 0, PresetListContent::choose, true);
    for (int k = 0; k < PresetListContent::bankFilterCount; ++k)
        EXPECT_EQ(t.list.getBankFilterButton(k), nullptr) << k;
    EXPECT_EQ(t.list.getShownIds().size(), 128);
    t.list.close();
    EXPECT_FALSE(t.list.isVisible());
    EXPECT_EQ(t.list.getNumEntries(), 0);
    EXPECT_EQ(t.list.getListControl().getCells().size(), 0);
    for (int k = 0; k < PresetListContent::bankFilterCount; ++k)
        EXPECT_EQ(t.list.getBankCaption(k).text, PresetListContent::defaultCaptions[k]);

    t.open(128, 0, PresetListContent::choose, true);
    // Starting at -1 lets the first button sit at 0. After that each must begin further right than
    // the one before it.
    int x = -1;
    for (int k = 0; k < PresetListContent::bankFilterCount; ++k)
    {
        auto* b = t.list.getBankFilterButton(k);
        ASSERT_NE(b, nullptr) << k;
        EXPECT_EQ(b->getDisplayName(), PresetListContent::defaultCaptions[k]);
        EXPECT_GT(b->getX(), x) << "left to right";
        EXPECT_LE(b->getRight(), t.list.getSearchField()->getX()) << "clear of the search field";
        x = b->getX();
    }
}

// Without a search field nothing is typed: the bank filters still work.
TEST(PresetListChooser, ASkinWithoutASearchFieldStillFiltersByBank)
{
    // The skin offers just the two button styles, with different widths so that the test can tell
    // which one a filter received.
    PaneSkin skin("<PresetList><Widget name=\"btnLarge\" width=\"40\" height=\"20\"/>"
                  "<Widget name=\"btnSmall\" width=\"20\" height=\"20\"/></PresetList>");
    FakeClock clock;
    PresetListContent list(&skin.skin, nullptr);
    EXPECT_EQ(list.getSearchField(), nullptr);
    // Even filters get size class 0 and odd ones class 2, so neighbouring buttons 0 and 1 show
    // both styles.
    for (int k = 0; k < PresetListContent::bankFilterCount; ++k)
        list.setBankCaption(k, {k % 2 == 0 ? 0 : 2, PresetListContent::defaultCaptions[k]});
    juce::StringArray names;
    for (int i = 0; i < 20; ++i)
        names.add("n" + juce::String(i));
    // Entry 12 lies in the second bank of ten, so the list opens on filter 2. The opener's
    // callbacks and the numbers are left empty, which the list has to accept.
    list.openWithNames({}, {}, names, 12, {}, PresetListContent::choose, true, {10, 10});
    EXPECT_EQ(list.getFilterIndex(), 2);
    EXPECT_EQ(list.getShownIds(), (juce::Array<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(list.getBankFilterButton(0)->getWidth(), 20) << "size class 0 is the small style";
    EXPECT_EQ(list.getBankFilterButton(1)->getWidth(), 40);
    EXPECT_EQ(list.getBankFilterButton(1)->getX(), list.getBankFilterButton(0)->getRight() + 10);
    // Eleven names contain "n1": n1 itself and n10 to n19. Ten rows therefore mean that the search
    // stayed inside bank 2, as refilter() does not leave a bank filter the way a committed search
    // does.
    list.refilter("n1");
    EXPECT_EQ(list.getShownIds().size(), 10) << "names only: settings are unknown";
}

TEST(PresetListChooser, TheExportWritesEveryEntryTrimmedWhateverTheFilter)
{
    Chooser t;
    TempFolder folder;
    t.list.openWithNames({}, {" A1 ", "A2", ""}, {"  Clean ", "Lead", "Empty"}, 0, {}, PresetListContent::choose, true,
                         {1, 2});
    // Narrows the view to one row before exporting, so an export of the shown rows would differ
    // from the expected text.
    t.list.refilter("Lead");
    const auto file = folder.child("list.txt");
    // An empty return means success. A line is number, comma, name, each trimmed, and an entry
    // without a number keeps its comma so that the name stays in the second column.
    EXPECT_TRUE(t.list.exportList(file).isEmpty());
    EXPECT_EQ(file.loadFileAsString(), "A1,Clean\nA2,Lead\n,Empty\n");
}

// The list is written through a temporary file: a folder that refuses the
// write keeps the old list, and the user is told.
TEST(PresetListChooser, AFailedExportKeepsTheOldFileAndSaysSo)
{
    Chooser t;
    TempFolder folder;
    // Takes the place of the real file chooser and message box: it answers with the files queued
    // in it and records what would have been shown. It has to exist before the press that starts
    // the export.
    RecordingDialogs dialogs;
    const auto old = folder.child("list.txt");
    ASSERT_TRUE(old.replaceWithText("old list\n", false, false, "\n"));
    const auto path = folder.get().getFullPathName();
    ASSERT_EQ(::chmod(path.toRawUTF8(), 0555), 0);
    // The superuser writes into read-only folders; a file size limit stops
    // it all the same, as a full disk would.
    const bool folderRefuses = ! folder.child("probe").create().wasOk();
    // Has to go again where it was created, or the count of files at the end would include it.
    folder.child("probe").deleteFile();
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it turns
    // into an ordinary write error that the export can report, so this must come before the limit
    // is lowered.
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    if (! folderRefuses)
    {
        rlimit tiny = before;
        // Four bytes is less than the four exported entries need. Only the soft limit changes,
        // since a process without privileges could not raise a lowered hard limit again.
        tiny.rlim_cur = 4;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    // Queued as the chooser's answer, so the export aims at the file that already has content.
    dialogs.files.push_back(old);
    t.open(4, 0, PresetListContent::choose, false);
    // The export has no button here: it starts from a press on the title bar with Shift, Alt and
    // Command held together.
    t.press(t.list.getTitleBarBounds().getCentre(),
            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier |
                               juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier));
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, oldSignal);
    ::chmod(path.toRawUTF8(), 0755);

    // The limit, the signal handler and the folder's permissions are restored before these checks,
    // because a failing ASSERT returns at once and would leave them changed for the tests that
    // follow.
    ASSERT_EQ(dialogs.chooserTitles, juce::StringArray{"Export List Items"});
    EXPECT_EQ(old.loadFileAsString(), "old list\n");
    ASSERT_EQ(dialogs.boxes.size(), 1u) << "the failure is shown";
    EXPECT_TRUE(dialogs.boxes[0].message.contains("left as it was"));
    // One child means that the old list is alone in the folder and the temporary file was removed
    // after the failure.
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1) << "nothing left behind";
    EXPECT_TRUE(t.log.take().empty()) << "the export press closes nothing";
}
