/*
 * Drives the preset list pane through its public calls, simulated mouse and key input and real
 * painting, then checks cells, dialogs, files and pixels. Tests append entries to the pane's array
 * and then sort or search, because that step turns entries into the cells the checks read. A cell
 * carries the running index of its entry as its id, so names are looked up from cells by that
 * index. File tests work in a temporary folder, with recorders standing in for message boxes, file
 * choosers, menus and the folder launcher. Tests that depend on painting or queued clicks run the
 * message loop before they look.
 */
#include "BrowserScanFiles.h"
#include "ScreenGrab.h"
#include "RecordingLauncher.h"
#include "RecordingMenus.h"
#include "editor/PeerInput.h"
#include "ui/CommandIds.h"
#include "TestSupport.h"
#include "../editor/GridRig.h"
#include "app/RecordingDialogs.h"
#include "librarian/BrowserChooserDlg.h"
#include "librarian/BrowserListComponent.h"
#include "skin/SkinValues.h"
#include "model/Kr5GlobalConfiguration.h"

#include <gtest/gtest.h>

using namespace scanfiles;

namespace
{
// Appends one entry to the list's own array and hands back the pointer so a caller can set further
// fields, such as the favourite mark. No cell is made here: a test has to sort, search or
// otherwise rebuild before the entry can be seen. The index should be unique within the list, as
// findEntry looks entries up by it.
BrowserEntry* add(BrowserListComponent& list, const juce::String& name, int32_t index, const juce::String& path = {})
{
    auto* e = list.getPresetEntries().add(new BrowserEntry());
    e->name = name;
    e->runningIndex = index;
    e->path = path;
    return e;
}

// Reads the names in display order by going from each cell's id back to its entry. The result of
// findEntry is used unchecked, so the cells must be up to date with the entries when this is
// called.
juce::StringArray shownNames(BrowserListComponent& list)
{
    juce::StringArray out;
    for (const auto& cell : list.getCells())
        out.add(list.findEntry(cell.id)->name);
    return out;
}

juce::StringArray numbers(const BrowserListComponent& list)
{
    juce::StringArray out;
    for (const auto& cell : list.getCells())
        out.add(cell.numberText());
    return out;
}

// Gives entry i both the name and the running index i, counted from 1, so a cell at position p
// shows p + 1 until something is moved, sorted or removed. Sorting as unsorted keeps the array
// order and builds the cells.
void fill(BrowserListComponent& list, int count)
{
    for (int i = 1; i <= count; ++i)
        add(list, juce::String(i), i);
    list.sortEntries(BrowserListComponent::unsorted);
}

// Makes the given positions the whole selection: selectCells(0) first clears what was selected.
// Positions count the shown cells from 0 and are not running indexes.
void select(BrowserListComponent& list, std::initializer_list<int> positions)
{
    list.selectCells(0);
    for (auto p : positions)
        list.setCellSelected(p, true);
}
} // namespace

TEST(BrowserListComponent, NumbersKeepTheirPlacesAndWidthUnderASearch)
{
    BrowserListComponent list;
    fill(list, 12);
    // The number is padded with zeros to the digits of the entry count: 12 entries give two
    // digits, so the first reads 01, and the 150 entries below give three, so the seventh reads
    // 007.
    EXPECT_EQ(numbers(list)[0], "01  ");
    EXPECT_EQ(numbers(list)[11], "12  ");

    list.clearEntries();
    // Only entries 7 and 120 contain the searched word, in different cases. Under the search they
    // must still be numbered 007 and 120, their places in the full list, not 001 and 002.
    for (int i = 1; i <= 150; ++i)
        add(list, i == 7 ? "Crunch Lead" : i == 120 ? "crunch rhythm" : "Clean " + juce::String(i), i);
    list.setSearchText("CRUNCH");
    EXPECT_EQ(numbers(list), juce::StringArray({"007  ", "120  "}));
    EXPECT_EQ(shownNames(list), juce::StringArray({"Crunch Lead", "crunch rhythm"}));

    // triggerClick only posts the click as a message, so the message loop has to run before the
    // search is cleared and all 150 cells are back.
    list.getSearchClearButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(list.getCells().size(), 150);
}

TEST(BrowserListComponent, UnmarkingUnderFavouritesOnlyDropsTheCellAndKeepsTheScroll)
{
    BrowserListComponent list;
    for (int i = 1; i <= 40; ++i)
        add(list, juce::String(i), i)->favourite = true;
    list.setShowOnlyFavorites(true);
    list.sortEntries(BrowserListComponent::unsorted);
    list.setScrollOffset(12);
    // Position 20 holds the entry named 21. Mode 0 takes its mark away, and since only favourites
    // are shown its cell must go at once, leaving 39 cells with the scroll offset still at 12.
    select(list, {20});
    list.setFavoriteOfSelected(0);
    EXPECT_EQ(list.getCells().size(), 39);
    EXPECT_EQ(list.getScrollOffset(), 12);
    EXPECT_FALSE(shownNames(list).contains("21"));
}

TEST(BrowserListComponent, TheThreeSortsGiveADefinedOrderEvenForAFileThatIsGone)
{
    TempFolder tmp;
    const auto now = juce::Time::getCurrentTime();
    // Creates a file whose modification time lies the given number of minutes back. The distinct
    // times make the date order independent of how fast the files are written.
    const auto file = [&](const char* name, int minutesAgo)
    {
        const auto f = tmp.child(name);
        f.replaceWithText(name);
        f.setLastModificationTime(now - juce::RelativeTime::minutes(minutesAgo));
        return f.getFullPathName();
    };
    BrowserListComponent list;
    // The running indexes deliberately differ from the order of these calls, so orderAdded can
    // only pass by sorting on the index: d has 0, B 9 has 1, c has 2, b 10 has 3 and a has 4.
    add(list, "b 10", 3, file("new.syx", 1));
    add(list, "B 9", 1, tmp.child("deleted.syx").getFullPathName());
    add(list, "a", 4, file("old.syx", 30));
    add(list, "c", 2, tmp.child("also gone.syx").getFullPathName());
    add(list, "d", 0, file("middle.syx", 10));

    struct Case
    {
        int sort;
        juce::StringArray names;
    };
    // By name, case is ignored and digits compare as numbers, so B 9 precedes b 10. By date the
    // oldest file comes first, 30, 10 and then 1 minute ago, and the two entries without a file
    // follow at the end in a fixed order.
    const Case cases[] = {
        {BrowserListComponent::byName, {"a", "B 9", "b 10", "c", "d"}},
        {BrowserListComponent::orderAdded, {"d", "B 9", "c", "b 10", "a"}},
        {BrowserListComponent::byDate, {"a", "d", "b 10", "B 9", "c"}},
    };
    for (const auto& c : cases)
    {
        list.sortEntries(c.sort);
        EXPECT_EQ(shownNames(list), c.names) << c.sort;
    }
}

TEST(BrowserListComponent, SortingByNameGivesTheFrameworksNaturalOrderForAnyNames)
{
    // Names made of what makes the order hard: case, runs of digits with and
    // without leading zeros, white space inside, before and after, signs
    // below the letters, letters beyond ASCII.
    const juce::juce_wchar alphabet[] = {'a', 'A',  'b', 'B', 'z', '0', '0',  '1',  '2',  '9',  ' ',
                                         ' ', '\t', '-', '_', '.', '~', 0xE9, 0xC9, 0xDF, 0x3A9};
    // The fixed seed makes each run build the same names, so a failure can be repeated. Lengths
    // run from 0 to 8, which brings in empty names and many duplicates.
    juce::Random random(11);
    BrowserListComponent list;
    juce::Array<juce::String> names;
    for (int i = 0; i < 4000; ++i)
    {
        juce::String name;
        for (int n = random.nextInt(9); --n >= 0;)
            name += juce::String::charToString(alphabet[random.nextInt((int) std::size(alphabet))]);
        names.add(name);
        add(list, name, i);
    }
    // Names that differ only in case compare as equal here, and the stable sort leaves them in the
    // order they were added. The pane's sort must keep that order too, as the texts are compared
    // exactly below.
    std::stable_sort(names.begin(), names.end(),
                     [](const juce::String& a, const juce::String& b) { return a.compareNatural(b) < 0; });
    // With 4000 entries the list is below longListEntries, so the sort is done when this call
    // returns and the names can be read straight away.
    list.sortEntries(BrowserListComponent::byName);
    const auto shown = shownNames(list);
    ASSERT_EQ(shown.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        ASSERT_EQ(shown[i].toStdString(), names[i].toStdString()) << "at " << i;
}

// A sort of a long folder (by date it asks every file for its time) held
// the window with nothing on it to say why.
TEST(BrowserListComponent, ALongListSaysOnTheScreenThatItIsSortingBeforeItSortsAndAShortOneJustSorts)
{
    // Notes the busy notice as it stands at the start of each paint, which shows whether the text
    // was really there for a frame and not merely set and cleared between frames.
    struct Watched : BrowserListComponent
    {
        void paint(juce::Graphics& g) override
        {
            painted.add(getBusyNotice());
            BrowserListComponent::paint(g);
        }
        juce::StringArray painted;
    };
    // Runs once exactly at the threshold, which must already count as long, and once well below
    // it.
    for (const int count : {BrowserListComponent::longListEntries, 40})
    {
        Watched list;
        list.setSize(200, 500);
        list.addToDesktop(0);
        list.setVisible(true);
        // Names count down while indexes count up, so the name order and the order added differ.
        // The paths lead nowhere, so the date sort finds no file time for them.
        for (int i = 0; i < count; ++i)
            add(list, "Preset " + juce::String(count - i), i, "/nowhere/p" + juce::String(i) + ".syx");
        list.sortEntries(BrowserListComponent::unsorted);
        // Lets the first paints happen before the recording is cleared, so they do not mix with
        // the paints caused by a sort.
        PeerInput::pump(50);
        const auto notice = "Sorting " + juce::String(count) + " entries...";
        for (const int sort :
             {BrowserListComponent::byName, BrowserListComponent::orderAdded, BrowserListComponent::byDate})
        {
            SCOPED_TRACE(juce::String(count) + " entries, sort " + juce::String(sort));
            list.painted.clear();
            list.sortEntries(sort);
            const bool isLong = count >= BrowserListComponent::longListEntries;
            // For a long list sortEntries returns with the notice set and the sort still to come;
            // for a short one the sort is already done and no notice is set.
            EXPECT_EQ(list.getBusyNotice(), isLong ? notice : juce::String());
            // Runs the message loop in steps of 10 ms until the notice goes, giving up after about
            // five seconds so that a sort which never finishes fails the test instead of hanging
            // it.
            for (int waited = 0; waited < 5000 && list.getBusyNotice().isNotEmpty(); waited += 10)
                PeerInput::pump(10);
            EXPECT_TRUE(list.getBusyNotice().isEmpty());
            EXPECT_EQ(list.painted.contains(notice), isLong);
            list.painted.clear();
            PeerInput::pump(50);
            EXPECT_FALSE(list.painted.contains(notice)) << "gone once sorted";
        }
        // The last sort was by date, where no entry has a file, so the entry added first must
        // lead. Its name is the count itself, as count - i with i = 0, which also ties
        // longListEntries to 10000.
        EXPECT_EQ(shownNames(list)[0], count == 40 ? "Preset 40" : "Preset 10000");
    }
}

TEST(BrowserListComponent, DraggedEntriesMoveAsOneBlockBeforeOrAfterTheTarget)
{
    struct Case
    {
        // The dragged entries and the target are given by running index, which here equals the
        // name, and not by cell position.
        juce::Array<int32_t> dragged;
        int32_t target;
        bool after;
        const char* order;
    };
    // Entries 2 and 5 are not neighbours, yet they land side by side in their list order: after 8
    // gives 7 8 2 5 9, before 8 gives 7 2 5 8 9. In the last case the target is itself being
    // dragged, and the order must stay as it was.
    const Case cases[] = {
        {{2, 5}, 8, true, "1 3 4 6 7 8 2 5 9 10"},
        {{2, 5}, 8, false, "1 3 4 6 7 2 5 8 9 10"},
        {{9}, 1, false, "9 1 2 3 4 5 6 7 8 10"},
        {{2, 5}, 5, true, "1 2 3 4 5 6 7 8 9 10"},
    };
    for (const auto& c : cases)
    {
        BrowserListComponent list;
        fill(list, 10);
        list.moveEntries(c.dragged, c.target, c.after);
        EXPECT_EQ(shownNames(list).joinIntoString(" "), c.order);
    }

    BrowserListComponent list;
    fill(list, 10);
    list.setSearchText("1"); // shows 1 and 10
    // Takes the ids from the filtered cells: position 1 is entry 10 and position 0 is entry 1. Had
    // positions been used on the full list, entry 2 would have moved instead.
    list.moveEntries({list.getCells()[1].id}, list.getCells()[0].id, false);
    list.setSearchText({});
    EXPECT_EQ(shownNames(list).joinIntoString(" "), "10 1 2 3 4 5 6 7 8 9") << "the shown cells' entries moved";
}

TEST(BrowserListComponent, RemovalAndKeys)
{
    BrowserListComponent list;
    fill(list, 6);
    // An unused key must return false, so that JUCE can offer it to the parent component.
    EXPECT_FALSE(list.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey))) << "no selection: passed on";
    // Positions 1 and 3 hold the entries named 2 and 4, so 1 3 5 6 remain.
    select(list, {1, 3});
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(shownNames(list).joinIntoString(" "), "1 3 5 6");
}

TEST(BrowserListComponent, SaveAsBankWritesTheDumpsBackToBack)
{
    TempFolder tmp;
    // The settings and the dialog recorder are declared before the list, so they are destroyed
    // after it and the pointer the list keeps to its configuration stays valid.
    Kr5GlobalConfiguration settings(tmp.child("settings"));
    RecordingDialogs dialogs;
    BrowserListComponent list;
    list.setConfiguration(&settings);
    juce::MemoryBlock expected;
    // Singles and a bank: each dump is read from its place in its file.
    juce::MemoryBlock bank;
    // Makes one dump more than a bank holds. P0 to P99 become single files, P100 to P128 share one
    // bank file, and expected collects only the first 128 dumps, which is what the later save has
    // to write.
    for (int i = 0; i < 129; ++i)
    {
        const auto dump = presetDump(5, "P" + juce::String(i));
        if (i < 128)
            expected.append(dump.getData(), dump.getSize());
        if (i < 100)
            write(tmp.child("in/P" + juce::String(i) + ".syx"), dump);
        else
            bank.append(dump.getData(), dump.getSize());
    }
    for (int i = 0; i < 100; ++i)
        listFile(list.getPresetEntries(), tmp.child("in/P" + juce::String(i) + ".syx"));
    write(tmp.child("in/Bank.syx"), bank);
    listFile(list.getPresetEntries(), tmp.child("in/Bank.syx"));
    ASSERT_EQ(list.getPresetEntries().size(), 129);

    // With 129 entries the limit must be checked before the chooser opens, so there is one box and
    // no chooser title.
    list.saveAsBank(false);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "KR5-Edit");
    EXPECT_TRUE(dialogs.boxes[0].message.startsWith("Banks can contain up to 128 entries."));
    EXPECT_TRUE(dialogs.chooserTitles.isEmpty()) << "nothing asked, nothing written";

    dialogs.files.push_back(tmp.child("out/Shifted"));
    list.saveAsBank(true);
    EXPECT_TRUE(tmp.child("out/Shifted.syx").existsAsFile()) << "Shift allows more, and the extension is added";

    // Drops P128, which leaves the 128 entries that expected was built from.
    list.getPresetEntries().removeLast();
    // P0 is the only favourite and does not contain P1, so the filters hide nearly everything. The
    // bank must still hold all 128 entries, as saving goes by the entries and not by the cells.
    list.getPresetEntries().getFirst()->favourite = true;
    list.setShowOnlyFavorites(true);
    list.setSearchText("P1");
    dialogs.files.push_back(tmp.child("banks/Gig.syx"));
    list.saveAsBank(false);
    // Two choosers so far: one for Shifted and one for this save. The refused attempt at the start
    // opened none.
    EXPECT_EQ(dialogs.chooserTitles.size(), 2);
    EXPECT_EQ(dialogs.chooserTitles[1], "Save As Bank");
    juce::MemoryBlock written;
    ASSERT_TRUE(tmp.child("banks/Gig.syx").loadFileAsData(written));
    EXPECT_TRUE(written == expected) << "every entry, whatever is shown";
    EXPECT_EQ(settings.mruDirectory, tmp.child("banks").getFullPathName());

    // A file gone since the scan leaves no hole in a bank: none is written,
    // and the box says which file and why.
    ASSERT_TRUE(tmp.child("in/P5.syx").deleteFile());
    dialogs.boxes.clear();
    // This answer is queued but must remain unused: the entries are read before the chooser is
    // shown, so the count of chooser titles stays at 2.
    dialogs.files.push_back(tmp.child("banks/Holed.syx"));
    list.saveAsBank(false);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].message.startsWith("No bank was written: 1 file could not be used."))
        << dialogs.boxes[0].message;
    EXPECT_TRUE(
        dialogs.boxes[0].message.contains("\"" + tmp.child("in/P5.syx").getFullPathName() + "\" is no longer there"))
        << dialogs.boxes[0].message;
    EXPECT_EQ(dialogs.chooserTitles.size(), 2) << "nothing asked";
    EXPECT_FALSE(tmp.child("banks/Holed.syx").existsAsFile());
}

// The chooser returns Gig, a name that does not exist, so it had no reason to ask about replacing.
// Only after the extension is added does the name meet the existing Gig.syx, and the pane has to
// ask itself.
TEST(BrowserListComponent, SaveAsBankAsksBeforeTheAddedExtensionReplacesABank)
{
    TempFolder tmp;
    Kr5GlobalConfiguration settings(tmp.child("settings"));
    BrowserListComponent list;
    list.setConfiguration(&settings);
    const auto dump = presetDump(5, "P");
    write(tmp.child("in/P.syx"), dump);
    listFile(list.getPresetEntries(), tmp.child("in/P.syx"));
    const auto bank = tmp.child("Gig.syx");
    for (const bool replace : {false, true})
    {
        SCOPED_TRACE(replace ? "replaced" : "kept");
        // A new recorder for each pass keeps the boxes and answers of one pass out of the next.
        RecordingDialogs dialogs;
        // Writes the old content anew, because the pass that replaces it would otherwise decide
        // what a later pass finds.
        bank.replaceWithText("earlier");
        dialogs.answers = {replace};
        dialogs.files.push_back(tmp.child("Gig"));
        list.saveAsBank(false);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].kind, "confirm");
        EXPECT_EQ(dialogs.boxes[0].title, "Save As Bank");
        EXPECT_TRUE(dialogs.boxes[0].message.startsWith("\"Gig.syx\" already exists")) << dialogs.boxes[0].message;
        juce::MemoryBlock written;
        ASSERT_TRUE(bank.loadFileAsData(written));
        if (replace)
            EXPECT_TRUE(written == dump);
        else
            EXPECT_EQ(written.toString(), "earlier");
        // Whatever the answer, nothing may be left under the name without the extension.
        EXPECT_FALSE(tmp.child("Gig").exists());
    }
}

TEST(BrowserListComponent, AFailedBankWriteKeepsWhatWasThereAndSaysSo)
{
    TempFolder tmp;
    Kr5GlobalConfiguration settings(tmp.child("settings"));
    // A marker value: the remembered folder may change only after a bank has been written, so it
    // must read the same at the end.
    settings.mruDirectory = "/before";
    RecordingDialogs dialogs;
    BrowserListComponent list;
    list.setConfiguration(&settings);
    write(tmp.child("P.syx"), presetDump(5, "P"));
    listFile(list.getPresetEntries(), tmp.child("P.syx"));
    // A folder stands where the bank would go: nothing can replace it.
    const auto target = tmp.child("Taken.syx");
    // Creating the file also creates Taken.syx as its parent folder. The file inside then shows
    // that the failed save did not clear the folder away.
    target.getChildFile("kept.txt").create();
    dialogs.files.push_back(target);
    list.saveAsBank(false);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "KR5-Edit");
    EXPECT_TRUE(dialogs.boxes[0].message.isNotEmpty());
    EXPECT_TRUE(target.getChildFile("kept.txt").existsAsFile());
    EXPECT_EQ(settings.mruDirectory, "/before");
}

TEST(BrowserListComponent, GridDragsAreRefusedWithAMessage)
{
    RecordingDialogs dialogs;
    BrowserListComponent list;
    juce::Component source;
    const juce::DragAndDropTarget::SourceDetails grid{"Morvik-Manage Cell", &source, {}};
    // The pane has to declare interest in a drag it will refuse. JUCE delivers a drop only to
    // interested targets, so without this the user would get no message at all.
    EXPECT_TRUE(list.isInterestedInDragSource(grid));
    EXPECT_FALSE(list.isInterestedInDragSource({"Something else", &source, {}}));
    list.itemDropped(grid);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].message,
              "Dragging from the memory locations to the Browser is not currently supported.");
}

TEST(BrowserListComponent, ShowInFolderHandsTheFolderToTheLauncher)
{
    RecordingLauncher launcher;
    BrowserListComponent list;
    // The folder name has spaces, quotes, a dollar sign and backticks, which a command line would
    // treat specially. It must reach the launcher character for character, as a file object and
    // not as part of a command.
    add(list, "P", 0, "/tmp/a 'q' $(touch x) `y`/p.syx");
    list.sortEntries(BrowserListComponent::unsorted);
    select(list, {0});
    list.revealSelectedEntries();
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0].getFullPathName(), "/tmp/a 'q' $(touch x) `y`");
}

TEST(BrowserListComponent, SelectionCommandsFavouritesAndSortingActOnTheCells)
{
    BrowserListComponent list;
    add(list, "Lead 10", 0);
    add(list, "lead 9", 1);
    add(list, "Clean", 2);
    list.sortEntries(BrowserListComponent::byName);
    EXPECT_EQ(shownNames(list), juce::StringArray({"Clean", "lead 9", "Lead 10"}));

    // The argument picks the action: 1 selects all, 0 none and -1 inverts. Here all three are
    // selected, cell 0 is taken out, and inverting leaves cell 0 alone selected.
    list.selectCells(1);
    EXPECT_EQ(list.getNumSelectedCells(), 3);
    list.setCellSelected(0, false);
    list.selectCells(-1);
    EXPECT_EQ(list.getNumSelectedCells(), 1);
    EXPECT_TRUE(list.getCells()[0].selected);

    // Mode 1 marks Clean, and mode 2 below toggles Lead 10, which had no mark and so gains one.
    // Sorted by running index, Lead 10 with 0 comes before Clean with 2.
    list.setFavoriteOfSelected(1);
    list.selectCells(0);
    list.setCellSelected(2, true);
    list.setFavoriteOfSelected(2);
    list.setShowOnlyFavorites(true);
    list.sortEntries(BrowserListComponent::orderAdded);
    EXPECT_EQ(shownNames(list), juce::StringArray({"Lead 10", "Clean"}));

    list.clearFavorites();
    EXPECT_FALSE(list.isShowingOnlyFavorites()) << "clearing the marks also shows every entry again";
    EXPECT_EQ(list.getCells().size(), 3);
    // The cells are again in the order added, so position 1 is lead 9. Lead 10 was selected
    // earlier and must survive, so this also relies on that selection being gone once the marks
    // are cleared.
    list.setCellSelected(1, true);
    list.removeSelectedEntries();
    EXPECT_EQ(shownNames(list), juce::StringArray({"Lead 10", "Clean"}));

    list.clearEntries();
    EXPECT_TRUE(list.getPresetEntries().isEmpty());
}

TEST(BrowserListComponent, ClicksSelectAndTheContextMenuActsOnTheSelection)
{
    // Counts the audition requests. It is declared before the list, so it outlives the pane that
    // holds a pointer to it.
    struct Audition : BrowserListComponent::Listener
    {
        void auditionSelectedEntry() override { ++count; }
        int count = 0;
    } audition;
    TempFolder tmp;
    tmp.child("p.syx").replaceWithText("x");
    RecordingMenus menus;
    BrowserListComponent list;
    list.setListener(&audition);
    // Only entry 2, at position 1, gets a path to a file that exists. The others point to a file
    // that was never created, which is what tells the two audition attempts apart further down.
    for (int i = 1; i <= 5; ++i)
        add(list, juce::String(i), i, tmp.child(i == 2 ? "p.syx" : "gone.syx").getFullPathName());
    list.sortEntries(BrowserListComponent::unsorted);
    list.setBounds(0, 0, 200, 300);
    list.addToDesktop(0);
    list.setVisible(true);
    // Gives the middle of a row in the pane's coordinates, assuming rows 20 pixels high: row 1
    // lies 30 pixels below the search strip. A different cell height would send these clicks to
    // other rows.
    const auto rowCentre = [&](int row)
    { return juce::Point<int>(100, list.getLook().searchStripHeight + row * 20 + 10); };

    ASSERT_TRUE(PeerInput::click(list, juce::ModifierKeys::leftButtonModifier, 0, rowCentre(1)));
    PeerInput::click(list, juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::commandModifier, rowCentre(3));
    EXPECT_EQ(list.getNumSelectedCells(), 2);
    EXPECT_TRUE(list.getCells()[1].selected && list.getCells()[3].selected);

    // The answer has to be queued before the right click that opens the menu. The click lands on a
    // row that is already selected, so both selected rows must stay selected and both get the
    // mark.
    menus.choices.push_back(CommandId::browserMarkFavorites);
    PeerInput::click(list, juce::ModifierKeys::rightButtonModifier, 0, rowCentre(3));
    ASSERT_EQ(menus.menus.size(), 1u);
    juce::StringArray texts;
    for (const auto& item : menus.menus[0])
        texts.add(item.separator ? "-" : item.text + (item.enabled ? "" : " (off)"));
    EXPECT_EQ(texts.joinIntoString("|"), "Mark selected as Favorite(s)|Unmark selected as Favorite(s)|"
                                         "Toggle Mark/Unmark Favorites|-|Audition (off)|-|Clear selected entries|-|"
                                         "Show in folder (off)");
    // Positions 1 and 3 are running indexes 2 and 4, as the indexes start at 1. The cell's own
    // mark is checked as well, since painting relies on the cells being brought up to date.
    EXPECT_TRUE(list.findEntry(2)->favourite && list.findEntry(4)->favourite);
    EXPECT_TRUE(list.getCells()[3].favouriteMark);

    PeerInput::click(list, juce::ModifierKeys::leftButtonModifier, 0, rowCentre(3));
    // Calls the handler directly with an event that states two clicks, so the result does not hang
    // on the system's double-click timing.
    list.mouseDoubleClick(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), rowCentre(3).toFloat(),
                                           {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &list, &list, juce::Time(),
                                           rowCentre(3).toFloat(), juce::Time(), 2, false));
    EXPECT_EQ(audition.count, 0) << "its file is gone";
    PeerInput::click(list, juce::ModifierKeys::leftButtonModifier, 0, rowCentre(1));
    list.auditionSelected();
    EXPECT_EQ(audition.count, 1);
    list.removeFromDesktop();
}

TEST(BrowserListComponent, TheBuiltInSkinBuildsThePaneAndTheDialogWithEveryWidgetInItsBox)
{
    const auto& skin = builtInSkin();
    BrowserListComponent pane;
    // Puts in a look that is plainly not the skin's, so the colour checked below can only come
    // from buildFromSkin overwriting it.
    auto red = pane.getLook();
    red.backgroundColour = juce::Colours::red;
    pane.setLook(red);
    pane.buildFromSkin(&skin);
    EXPECT_EQ(pane.getLook().backgroundColour, juce::Colour(0xFF202226));
    EXPECT_EQ(pane.getLook().searchStripColour, juce::Colour(0xFF2A2D32));
    EXPECT_EQ(pane.getLook().searchStripHeight, 30);
    EXPECT_EQ(pane.getLook().listBounds.getY(), 30) << "the cells start below the search strip";
    EXPECT_EQ(pane.getLook().starImage.getWidth(), 16);
    EXPECT_TRUE(pane.getLook().searchFieldImage.isValid());
    EXPECT_NE(pane.getSearchClearButton().getNormalImage(), nullptr);
    // Wider than designed, the field grows and its button keeps to the right edge.
    pane.setSize(320, 400);
    EXPECT_EQ(pane.getSearchClearButton().getRight(), 320 - 4);
    EXPECT_LE(pane.getSearchField().getRight(), pane.getSearchClearButton().getX());
    EXPECT_GT(pane.getSearchField().getWidth(), 200);

    BrowserChooserDlg dialog(&skin);
    dialog.show(FirmwareInfo(), browserModeUserCabs, {}, true, false);
    EXPECT_EQ(dialog.getBounds(), juce::Rectangle<int>(0, 0, 1024, 646));
    EXPECT_EQ(dialog.getLook().boxBounds, juce::Rectangle<int>(261, 216, 502, 235));
    EXPECT_EQ(dialog.getLook().backgroundColour, juce::Colour(0x7F000000));
    EXPECT_EQ(dialog.getLook().boxColour, juce::Colour(0xFF2A2D32));
    // The exact count makes sure the loop below looks at the full set of widgets; a widget added
    // to the dialog has to be counted here.
    EXPECT_EQ(dialog.getNumChildComponents(), 11);
    // With 8 pixels taken off each side, the box leaves 269 to 755 across and 224 to 443 down, and
    // each child must lie wholly inside that.
    for (auto* child : dialog.getChildren())
        EXPECT_TRUE(dialog.getLook().boxBounds.reduced(8).contains(child->getBounds())) << child->getName();
    EXPECT_GE(dialog.getCloseButton()->getRight(), dialog.getCancelButton()->getRight());
    // The longest texts fit where they are shown.
    for (auto* label : {dialog.getTitleLabel(), dialog.getDescriptionLabel()})
        EXPECT_LE(label->getFont().getStringWidthFloat(label->getText()), (float) label->getWidth() - 6.0f)
            << label->getText();
    dialog.close();
}

TEST(BrowserListComponent, EitherThePaneOrItsScanDialogMayBeDestroyedFirst)
{
    {
        BrowserListComponent pane;
        auto dialog = std::make_unique<BrowserChooserDlg>();
        pane.setScanDialog(dialog.get());
        // The dialog dies while the pane still knows of it. openDirectory must notice that and not
        // reach for the destroyed object.
        dialog.reset();
        pane.openDirectory();
    }
    BrowserChooserDlg dialog;
    {
        BrowserListComponent pane;
        pane.setScanDialog(&dialog);
    }
    dialog.show();
    // Return on a JUCE button posts a click instead of acting at once, so the loop has to run
    // before the result is there. The pane is already gone, so closing must not call back into it.
    dialog.getCancelButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(dialog.getResult(), BrowserChooserDlg::resultClosed);
}

TEST(BrowserListComponent, TheRowUnderThePointerTakesTheSkinsOverColoursAndLosesThemWhenThePointerLeaves)
{
    BrowserListComponent list;
    list.buildFromSkin(&builtInSkin());
    for (int i = 1; i <= 5; ++i)
        add(list, juce::String(i), i);
    list.sortEntries(BrowserListComponent::unsorted);
    list.setCellSelected(3, true);
    list.setBounds(0, 0, 200, 300);
    list.addToDesktop(0);
    list.setVisible(true);
    auto* peer = list.getPeer();
    ASSERT_NE(peer, nullptr);
    // Sends a pointer move through the window's peer, so it takes the same route as a real one,
    // with enter, move and exit worked out by JUCE. The pump lets the handlers run before a colour
    // is read.
    auto moveTo = [&](int y)
    {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                               peer->globalToLocal(list.localPointToGlobal(juce::Point<int>(150, y)).toFloat()),
                               juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        PeerInput::pump();
    };
    const auto rowY = [&](int row)
    { return list.getLook().listBounds.getY() + row * list.getLook().cellHeight + list.getLook().cellHeight / 2; };
    // Paints the pane afresh into an image, so the pixel reflects the current hover and selection
    // state, not whether a repaint was requested. The point at x 150 has to stay clear of the
    // row's text.
    const auto colourAt = [&](int row)
    { return list.createComponentSnapshot(list.getLocalBounds(), false).getPixelAt(150, rowY(row)); };

    moveTo(rowY(1));
    EXPECT_EQ(colourAt(1), juce::Colour(0xFF2A2D32)) << "over";
    EXPECT_EQ(colourAt(3), juce::Colour(0xFF33373D)) << "selected";
    moveTo(rowY(3));
    EXPECT_EQ(colourAt(3), juce::Colour(0xFF3B3F46)) << "over a selected row";
    EXPECT_EQ(colourAt(1), list.getLook().backgroundColour);
    // The search strip is 30 pixels high, so y = 10 is still inside the pane but above the first
    // row. The hover has to end there too, not only when the pointer leaves the component.
    moveTo(10);
    EXPECT_EQ(colourAt(3), juce::Colour(0xFF33373D)) << "in the search strip no row is under the pointer";
    list.removeFromDesktop();
}

TEST(BrowserListComponent, EveryActionOnFiftyThousandEntriesTakesTimeInProportionToTheListNotItsSquare)
{
    // The goal is one frame (16 ms) in an optimised build; this build carries
    // the sanitizers and shares the machine, so the bound is loose. A walk of
    // the whole list per cell (as a lookup by running index once was) takes
    // seconds here.
    constexpr int count = 50000;
    // This gives 640 ms. A scan of all entries for each cell would mean 50000 times 50000, or 2.5
    // billion steps, which is far beyond it.
    constexpr double bound = 16.0 * 40;
    BrowserListComponent list;
    list.setSize(200, 521);
    juce::Random random(7);
    // Random numbers below the count give names out of order with many duplicates, and the fixed
    // seed repeats them on each run.
    for (int i = 0; i < count; ++i)
        add(list, "Preset " + juce::String(random.nextInt(count)), i);
    juce::Image canvas(juce::Image::ARGB, list.getWidth(), list.getHeight(), true);
    juce::Graphics g(canvas);

    // Runs the action once, prints its time so that a run leaves a table to compare, and returns
    // the milliseconds for the check.
    const auto timed = [](const char* what, auto&& action)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        action();
        const auto ms = juce::Time::getMillisecondCounterHiRes() - started;
        std::printf("%-36s %8.1f ms\n", what, ms);
        return ms;
    };
    // An unsorted pass fills the cells at once even for a list this long, which the size check on
    // the next line depends on.
    EXPECT_LT(timed("fill", [&] { list.sortEntries(BrowserListComponent::unsorted); }), bound);
    ASSERT_EQ(list.getCells().size(), count);
    EXPECT_LT(timed("paint at the top", [&] { list.paint(g); }), bound);
    list.setScrollOffset(count - 20);
    EXPECT_LT(timed("paint at the end", [&] { list.paint(g); }), bound);
    // The text matches the number 4999 and those from 49990 to 49999, so about 11 of the 50000
    // entries are expected to remain.
    EXPECT_LT(timed("search", [&] { list.setSearchText("Preset 4999"); }), bound);
    EXPECT_GT(list.getCells().size(), 0);
    EXPECT_LT(timed("search cleared", [&] { list.setSearchText({}); }), bound);
    EXPECT_LT(timed("select all", [&] { list.selectCells(1); }), bound);
    EXPECT_LT(timed("favourite (Space)", [&] { list.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)); }), bound);
    EXPECT_TRUE(list.findEntry(count - 1)->favourite);
    list.setScrollOffset(count - 20);
    EXPECT_LT(timed("paint the selection at the end", [&] { list.paint(g); }), bound);
    // Uses sortNow because sortEntries on a long list only announces the sort and returns, so its
    // time would say nothing about the sorting. Comparing names costs more than comparing indexes,
    // hence four times the bound, 2560 ms.
    EXPECT_LT(timed("sort by name", [&] { list.sortNow(BrowserListComponent::byName); }), bound * 4);
    EXPECT_LT(timed("sort by order added", [&] { list.sortNow(BrowserListComponent::orderAdded); }), bound);
    // Everything was selected before the two sorts. Exactly half can only remain if sorting drops
    // the selection, so that these even positions are all that Delete removes.
    for (int i = 0; i < count; i += 2)
        list.setCellSelected(i, true);
    EXPECT_LT(timed("remove every other (Delete)", [&] { list.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)); }),
              bound);
    EXPECT_EQ(list.getPresetEntries().size(), count / 2);
    EXPECT_EQ(shownNames(list).size(), count / 2);
    // After the sort by order added, position i holds running index i, so the even indexes are
    // gone. The rest keep their numbers, and looking up a removed index gives a null pointer.
    EXPECT_EQ(list.findEntry(1)->runningIndex, 1);
    EXPECT_EQ(list.findEntry(0), nullptr);
}

TEST(BrowserListComponent, ADragShowsOnlyTheDraggedRowsAndNothingOfThemStaysOnTheScreenAfterTheDrop)
{
    // The Manage view in small: a window that holds the drags, the pane at
    // its right, bare ground to its left where the picture goes too.
    const juce::Colour ground(0xFF101418);
    // Stands in for the main window: JUCE looks up the parent chain for a drag container, and the
    // one found here carries the drag picture as its child. It paints one flat colour, so a pixel
    // that differs must come from something else.
    struct Window : juce::Component, juce::DragAndDropContainer
    {
        juce::Colour colour;
        void paint(juce::Graphics& g) override { g.fillAll(colour); }
    } window;
    window.colour = ground;
    window.setOpaque(true);
    TempFolder tmp;
    BrowserListComponent list;
    fill(list, 30);
    window.setBounds(0, 0, 500, 400);
    list.setBounds(300, 0, 200, 400);
    window.addAndMakeVisible(list);
    window.addToDesktop(0);
    window.setVisible(true);
    select(list, {2, 3, 4});
    PeerInput::pump(100);

    // Pressed on a selected row and moved left: the selection goes as one.
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto at = [&](int x, int y)
    { return peer->globalToLocal(window.localPointToGlobal(juce::Point<int>(x, y)).toFloat()); };
    const int rowY = list.getLook().searchStripHeight + 3 * list.getLook().cellHeight + list.getLook().cellHeight / 2;
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    // The times start 200 seconds ahead and only grow. JUCE counts presses close together in time
    // and place as multiple clicks, and this press has to count as a single one.
    auto time = juce::Time::currentTimeMillis() + 200000;
    // The first event has no button and only places the pointer; the second presses at the same
    // spot, 20 pixels inside the pane on row 3.
    peer->handleMouseEvent(source, at(320, rowY), {}, pressure, 0.0f, time);
    peer->handleMouseEvent(source, at(320, rowY), left, pressure, 0.0f, time += 10);
    // Four steps lead from x 320 to 312 and 40 pixels down, far enough for the pane to take it as
    // a drag, while the pointer stays right of the pane's left edge at 300.
    for (int step = 1; step <= 4; ++step)
        peer->handleMouseEvent(source, at(320 - step * 2, rowY + step * 10), left, pressure, 0.0f, time += 20);
    ASSERT_TRUE(window.isDragAndDropActive());
    // Pressing on a selected row must not reduce the selection to that row, or only one of the
    // three would be dragged.
    EXPECT_EQ(list.getNumSelectedCells(), 3);

    // The window has the list as its only child of its own, so any other child during the drag is
    // the picture.
    juce::Component* picture = nullptr;
    for (auto* child : window.getChildren())
        if (child != &list)
            picture = child;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getWidth(), list.getWidth());
    EXPECT_EQ(picture->getHeight(), 3 * list.getLook().cellHeight)
        << "three rows, not the list of " << list.getHeight();

    // On the screen: the rows beside the pointer over the ground, nothing
    // above or below them.
    const int dropY = rowY + 40;
    PeerInput::pump(60);
    const auto dragging = grabScreen(tmp.child("dragging.png"));
    ASSERT_TRUE(dragging.isValid());
    // x = 250 lies left of the pane, over bare ground. The pointer holds the middle one of three
    // rows, so the picture reaches about one and a half rows up and down, and two rows away the
    // ground must show.
    EXPECT_NE(dragging.getPixelAt(250, dropY), ground) << "the dragged rows show beside the pointer";
    EXPECT_EQ(dragging.getPixelAt(250, dropY - 2 * list.getLook().cellHeight), ground);
    EXPECT_EQ(dragging.getPixelAt(250, dropY + 2 * list.getLook().cellHeight), ground);

    // Dropped on the pane: at the next frame the ground is bare again.
    peer->handleMouseEvent(source, at(312, dropY), {}, pressure, 0.0f, time += 20);
    // A loaded machine may paint the next frame late, never a wrong one: the
    // screen is looked at until it is bare, for up to two seconds.
    int remaining = -1;
    for (const auto until = juce::Time::getMillisecondCounter() + 2000;
         remaining != 0 && juce::Time::getMillisecondCounter() < until;)
    {
        PeerInput::pump(30);
        const auto dropped = grabScreen(tmp.child("dropped.png"));
        ASSERT_TRUE(dropped.isValid());
        remaining = 0;
        // Counts the differing pixels over the whole ground left of the pane, 300 by 400, and not
        // just where the picture was last seen.
        for (int y = 0; y < window.getHeight(); ++y)
            for (int x = 0; x < list.getX(); ++x)
                remaining += dropped.getPixelAt(x, y) != ground ? 1 : 0;
    }
    EXPECT_EQ(remaining, 0) << "pixels of the picture left on the ground after the drop";
    EXPECT_FALSE(window.isDragAndDropActive());
    PeerInput::pump(300);
    window.removeFromDesktop();
}

TEST(BrowserListComponent, TheSearchFindsWhatTheCaseInsensitiveMatchFindsInNamesScannedOrAddedLater)
{
    TempFolder folder;
    // The name with an umlaut is there for case matching beyond ASCII: it is stored with the
    // capital letter and searched with the small one.
    const juce::StringArray names{"Crunch Lead", "crunch RHYTHM", juce::CharPointer_UTF8("\xc3\x84rger Drive"),
                                  "Clean 12", "EMPTY"};
    juce::MemoryBlock bank;
    for (const auto& name : names)
        bank.append(presetDump(5, name).getData(), presetDump(5, name).getSize());
    write(folder.child("bank.syx"), bank);

    BrowserListComponent list;
    // Half as a scan lists them, half added as an import adds them.
    listFile(list.getPresetEntries(), folder.child("bank.syx"));
    ASSERT_EQ(list.getPresetEntries().size(), names.size());
    // The indexes start at 900 to keep apart from those of the scanned entries, because shownNames
    // finds a name by index and a shared one would return the wrong entry.
    for (int i = 0; i < names.size(); ++i)
        add(list, names[i], 900 + i);
    list.sortEntries(BrowserListComponent::unsorted);

    const juce::String searches[] = {"crunch", "CRUNCH",      "Rhythm", "12", juce::CharPointer_UTF8("\xc3\xa4rg"),
                                     "empty",  "none of them"};
    for (const auto& search : searches)
    {
        list.setSearchText(search);
        // Works out the expected names from the entries themselves with JUCE's own match, in array
        // order. A search without hits has to give an empty list.
        juce::StringArray expected;
        for (auto* e : list.getPresetEntries())
            if (e->name.containsIgnoreCase(search))
                expected.add(e->name);
        EXPECT_EQ(shownNames(list), expected) << search;
        EXPECT_EQ(list.getCells().size(), expected.size()) << search;
    }
}

TEST(BrowserListComponent, RemoveAllGivesTheMemoryBackAfterThePaintThatShowsTheListEmpty)
{
    struct Watched : BrowserListComponent
    {
        // Notes the paint only after the base class has finished, so an event that follows it in
        // the record really came after a complete paint.
        void paint(juce::Graphics& g) override
        {
            BrowserListComponent::paint(g);
            events.add("paint");
        }
        juce::StringArray events;
    };
    Watched list;
    list.onMemoryGivenBack = [&] { list.events.add("memory"); };
    list.setSize(200, 500);
    list.addToDesktop(0);
    list.setVisible(true);
    fill(list, 3000);
    PeerInput::pump(50);
    // Forgets the paints from opening and filling the window, so that the record starts with the
    // removal.
    list.events.clear();

    list.selectCells(1);
    list.removeSelectedEntries();
    EXPECT_TRUE(list.events.isEmpty()) << "nothing given back inside the removal: " << list.events.joinIntoString(",");
    EXPECT_TRUE(list.getCells().isEmpty());
    PeerInput::pump(100);
    ASSERT_FALSE(list.events.isEmpty());
    EXPECT_EQ(list.events[0], "paint");
    // The memory event must come directly after the first paint. If it never came, indexOf would
    // give -1 and the comparison would fail.
    EXPECT_EQ(list.events.indexOf("memory"), list.events.indexOf("paint") + 1) << list.events.joinIntoString(",");
    EXPECT_EQ(std::count(list.events.begin(), list.events.end(), "memory"), 1) << "once";
}
