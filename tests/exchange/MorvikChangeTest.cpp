/*
 * Drives the preset exchange window against a fake service with recorded menus and dialogs, and
 * compares the requests it sends, its labels and the state of its widgets. A typical test opens a
 * MorvikChangeRig, clears the service's log, performs one action and compares the log, where a
 * line gives the kind, page and page size, followed by the terms, filter and sort in force.
 * Requests are answered later, not inside the call that sends them, so a result can be checked
 * only after the pending answers were handled. Other tests attach a view to a short skin written
 * in the test to see what happens when widgets are absent or named twice. The rest cover file
 * names and saving, the details panel, keyboard focus, the splitter and how pictures are drawn.
 */
#include "MorvikChangeRig.h"

#include "exchange/MorvikChangeDlg.h"
#include "exchange/MorvikChangeNotice.h"
#include "midi/CodeTextTable.h"
#include "midi/SysExFunctions.h"
#include "midi/TextUtils.h"

#include "skin/DeferredPngPixelData.h"
#include "widgets/QVSWindowSplitter.h"

namespace
{
// Ends the captions of the two buttons that open a menu, the page size and the scratchpad one.
// Written as a character code, it does not depend on the encoding of the source file.
const juce::String mark = juce::String::charToString((juce::juce_wchar) 214);
}

TEST(MorvikChangeView, TheFirstOpeningSearchesCabsThenPresetsAndReopeningAsksNothing)
{
    MorvikChangeRig rig;
    rig.open();
    // Cabs are asked first because presets is the tab in front, and the tab in front is searched
    // last. The joined text checks number, order and content of the requests in one comparison.
    EXPECT_EQ(rig.service.log.joinIntoString(" | "), "cab p1 n15 | preset p1 n15");
    EXPECT_EQ(rig.label("labelTabNumPresets"), "(31)");
    EXPECT_EQ(rig.label("labelTabNumCabs"), "(7)");
    EXPECT_EQ(rig.table(MorvikChange::presetsTab).selected, 0);
    EXPECT_EQ(rig.table(MorvikChange::cabsTab).selected, 0);
    EXPECT_EQ(rig.position(), "1 of 31");
    EXPECT_EQ(rig.details().getNameLabel()->getText(), "Preset 1");
    EXPECT_TRUE(rig.pager().isVisible());
    // 31 presets at 15 a page: two full pages and one with a single item.
    EXPECT_EQ(rig.pager().getPageCount(), 3);
    // The controls came back once the sequence ended.
    EXPECT_FALSE(rig.view.isBusy());
    EXPECT_TRUE(rig.view.child("btnSearch")->isEnabled());
    EXPECT_FALSE(rig.view.child("labelTableListBoxHeaderOverlay")->isVisible());

    rig.view.close();
    EXPECT_FALSE(rig.view.isVisible());
    rig.open();
    // Still the two searches of the first opening; the results, the selection and the position
    // survived the close.
    EXPECT_EQ(rig.service.log.size(), 2);
    EXPECT_EQ(rig.position(), "1 of 31");
}

TEST(MorvikChangeView, TheBuiltInSkinNamesOnlyWidgetsTheViewAndItsDetailsKnow)
{
    MorvikChangeRig rig;
    // Compared as text rather than with isEmpty(), so that a failure prints the report's lines.
    EXPECT_EQ(rig.view.getSkinReport().lines().joinIntoString("\n"), "");
}

TEST(MorvikChangeView, BothTabSearchesRunTheTabNotShownFirstAndSendTheTypedTerms)
{
    MorvikChangeRig rig;
    rig.open();
    rig.service.log.clear();
    // The false keeps JUCE from sending a text change message, so the terms reach the service
    // through the button alone.
    rig.view.child<juce::TextEditor>("editSearchTerms")->setText("lead", false);
    rig.click("btnSearch");
    EXPECT_EQ(rig.service.log.joinIntoString(" | "), "cab p1 n15 terms lead | preset p1 n15 terms lead");

    // With cabs in front the order turns round: from here on presets are searched first and cabs
    // last.
    rig.press("labelTabOverlayCab");
    rig.service.log.clear();
    // Clearing the text shows the placeholder and searches both tabs without
    // it, the shown one last; cleared again it asks nothing.
    rig.press("labelClearSearchText");
    EXPECT_EQ(rig.service.log.joinIntoString(" | "), "preset p1 n15 | cab p1 n15");
    EXPECT_EQ(rig.label("labelSearchText"), "Enter Search Terms");
    rig.service.log.clear();
    rig.press("labelClearSearchText");
    EXPECT_TRUE(rig.service.log.isEmpty());
    // Return searches both tabs even with an empty field, unlike the clear label, which asks
    // nothing once the field is empty.
    rig.view.textEditorReturnKeyPressed(*rig.view.child<juce::TextEditor>("editSearchTerms"));
    rig.settle();
    EXPECT_EQ(rig.service.log.joinIntoString(" | "), "preset p1 n15 | cab p1 n15");
    // The position counts within the shown tab, now the 7 cabs.
    EXPECT_EQ(rig.position(), "1 of 7");
}

TEST(MorvikChangeView, TheFilterSearchesTheCurrentTabOnlyWhenItsTextChangedOrIsCleared)
{
    MorvikChangeRig rig;
    rig.open();
    rig.service.log.clear();
    auto& editor = *rig.view.child<juce::TextEditor>("editFilterTerms");

    rig.press("labelFilterText");
    EXPECT_TRUE(editor.isVisible());
    // Called directly instead of moving the real focus, which would depend on the window being
    // active.
    rig.view.textEditorFocusLost(editor);
    EXPECT_TRUE(rig.service.log.isEmpty()) << "an unchanged filter asks nothing";
    EXPECT_FALSE(editor.isVisible());

    rig.press("labelFilterText");
    editor.setText("Preset 1", false);
    // Return hides the editor, and a hidden editor loses the focus, so both calls come for one
    // entry. Only one request may result: by the second call the text is no longer new.
    rig.view.textEditorReturnKeyPressed(editor);
    rig.view.textEditorFocusLost(editor);
    rig.settle();
    EXPECT_EQ(rig.service.log.joinIntoString(" | "), "preset p1 n15 filter Preset 1");
    EXPECT_EQ(rig.label("labelFilterText"), "Preset 1");
    // Preset 1 and 10..19.
    EXPECT_EQ(rig.label("labelTabNumPresets"), "(11)");
    EXPECT_EQ(rig.position(), "1 of 11");

    rig.service.log.clear();
    // Pressed twice on purpose. Clearing the filter searches even when it is already empty, unlike
    // clearing the search terms, so two requests are expected.
    rig.press("labelClearFilterText");
    rig.press("labelClearFilterText");
    EXPECT_EQ(rig.service.log.joinIntoString(" | "), "preset p1 n15 | preset p1 n15");
    EXPECT_EQ(rig.label("labelFilterText"), "");
    EXPECT_EQ(rig.pager().getCurrentPage(), 1);
}

TEST(MorvikChangeView, ASortIsSharedByBothTabsAndPutsThePagerOnPageOne)
{
    MorvikChangeRig rig;
    rig.open();
    rig.pagerTo(2);
    rig.service.log.clear();
    // Posts the event a header click would cause; the true is the forward direction, which the log
    // shows as a plus sign.
    rig.table(MorvikChange::presetsTab).post({ExchangeResultTable::eventSorted, 0, "downloads", true});
    rig.settle();
    EXPECT_EQ(rig.service.log.joinIntoString(" | "), "preset p1 n15 sort downloads+");
    EXPECT_EQ(rig.pager().getCurrentPage(), 1);
    rig.press("labelTabOverlayCab");
    rig.press("labelClearFilterText");
    // Entry 0 is the preset search from the sort. That the cab search is entry 1 also shows that
    // switching the tab sent nothing by itself.
    EXPECT_EQ(rig.service.log[1], "cab p1 n15 sort downloads+");
}

TEST(MorvikChangeView, PagingAndNextAndPreviousCrossPageEnds)
{
    MorvikChangeRig rig;
    rig.open();
    auto& table = rig.table(MorvikChange::presetsTab);
    auto* next = rig.details().getNextButton();
    auto* previous = rig.details().getPreviousButton();
    rig.service.log.clear();

    rig.detailsEvent(next);
    EXPECT_EQ(table.selected, 1);
    // Jumps to the last row of the page, item 15, without raising an event, so the next step has
    // to cross to page 2.
    table.selected = 14;
    rig.detailsEvent(next);
    EXPECT_EQ(rig.service.log.joinIntoString(" | "), "preset p2 n15");
    EXPECT_EQ(table.selected, 0);
    EXPECT_EQ(rig.pager().getCurrentPage(), 2);
    // The position is the items on earlier pages plus the row plus one: 15 * 1 + 0 + 1 = 16.
    EXPECT_EQ(rig.position(), "16 of 31");

    table.selected = 14;
    rig.detailsEvent(next);
    EXPECT_EQ(rig.service.log[1], "preset p3 n15");
    // Page 3 holds one item, 15 * 2 + 0 + 1 = 31, so its row 0 is the first and the last item at
    // once. That is why Next then stops and Previous goes straight back a page.
    EXPECT_EQ(rig.position(), "31 of 31");
    rig.detailsEvent(next);
    EXPECT_EQ(rig.service.log.size(), 2) << "no page after the last";

    rig.detailsEvent(previous);
    EXPECT_EQ(rig.service.log[2], "preset p2 n15");
    // Going back selects the last row of the earlier page, not its first, so stepping back
    // continues from 31 to 30.
    EXPECT_EQ(table.selected, 14);
    EXPECT_GT(table.scrolledToTop, 0);
    EXPECT_EQ(rig.position(), "30 of 31");

    rig.pagerTo(1);
    EXPECT_EQ(rig.service.log[3], "preset p1 n15");
    // Row 0 of page 1 is the first item of all, the other end at which no request may go out.
    table.selected = 0;
    rig.detailsEvent(previous);
    EXPECT_EQ(rig.service.log.size(), 4) << "nothing before page 1";
}

TEST(MorvikChangeView, APerPageChangeKeepsTheSelectedItemAndAllHidesThePager)
{
    // 45 presets make three full pages of 15, so page 3 has a row 9 to select.
    MorvikChangeRig rig(45, 3);
    rig.open();
    rig.pagerTo(3);
    rig.table(MorvikChange::presetsTab).selected = 9; // item 40
    rig.service.log.clear();
    // The menu's item ids are the page sizes themselves, with 1 standing for All, and the recorded
    // menu answers with the ids queued here.
    rig.menus.choices = {50};
    rig.click("btnResultsPerPage");
    EXPECT_EQ(rig.service.log.joinIntoString(" | "), "preset p1 n50");
    // Row 9 of page 3 is item 15 * 2 + 9 + 1 = 40. With 50 a page that item falls on page 1 at row
    // 39, so both the page asked for and the row are worked out anew.
    EXPECT_EQ(rig.table(MorvikChange::presetsTab).selected, 39);
    EXPECT_EQ(rig.position(), "40 of 45");
    EXPECT_EQ(rig.view.child<QVSPaintedButton>("btnResultsPerPage")->getDisplayName(), "50  " + mark);

    rig.menus.choices = {1};
    rig.click("btnResultsPerPage");
    EXPECT_EQ(rig.service.log[1], "preset p1 n1");
    EXPECT_EQ(rig.table(MorvikChange::presetsTab).selected, 39);
    EXPECT_FALSE(rig.pager().isVisible());
    // The last of the 45 items. With a single page there is nothing for Next to load.
    rig.table(MorvikChange::presetsTab).selected = 44;
    rig.detailsEvent(rig.details().getNextButton());
    EXPECT_EQ(rig.service.log.size(), 2) << "All has one page";
    ASSERT_EQ(rig.menus.menus.size(), 2u);
    juce::StringArray texts;
    // The menu was opened twice; the first recording has the full list of choices in order.
    for (auto& item : rig.menus.menus[0])
        texts.add(item.text);
    EXPECT_EQ(texts.joinIntoString(","), "15,30,50,100,200,All");
}

TEST(MorvikChangeView, PerPageCaptions)
{
    // Two-digit sizes get two spaces before the mark and three-digit ones a single space. The size
    // 1 reads All.
    const std::pair<int, juce::String> cases[] = {
        {15, "15  " + mark}, {100, "100 " + mark}, {200, "200 " + mark}, {1, "All  " + mark}};
    for (const auto& [count, caption] : cases)
        EXPECT_EQ(resultsPerPageCaption(count), caption) << count;
}

TEST(MorvikChangeView, SwitchingTabsRestoresEachTabsFilterPageSizePagerAndTotal)
{
    // 20 cabs make two pages, so that the filter below can bring the cabs tab down to one and hide
    // its pager while the presets tab keeps three.
    MorvikChangeRig rig(31, 20);
    rig.open();
    auto& editor = *rig.view.child<juce::TextEditor>("editFilterTerms");
    rig.pagerTo(2);
    rig.press("labelTabOverlayCab");
    EXPECT_FALSE(rig.view.child("tabPreset")->isVisible());
    EXPECT_TRUE(rig.view.child("tabCab")->isVisible());
    EXPECT_TRUE(rig.details().getAuditionToButton()->isVisible());
    EXPECT_FALSE(rig.table(MorvikChange::presetsTab).isVisible());
    editor.setText("Cab 1", false);
    rig.view.textEditorFocusLost(editor);
    rig.settle();
    // "Cab 1" matches Cab 1 and Cab 10 to Cab 19, 11 in all, which fits one page of 15.
    EXPECT_EQ(rig.label("labelTabNumCabs"), "(11)");
    EXPECT_EQ(rig.pager().getPageCount(), 1);
    EXPECT_FALSE(rig.pager().isVisible());
    EXPECT_EQ(rig.position(), "1 of 11");

    rig.press("labelTabOverlayPreset");
    // The filter belongs to its tab: the label and the editor both return to the presets tab's
    // empty text, and page and total come back as they were left, on page 2 of 31 results.
    EXPECT_EQ(rig.label("labelFilterText"), "");
    EXPECT_EQ(editor.getText(), "");
    EXPECT_TRUE(rig.pager().isVisible());
    EXPECT_EQ(rig.pager().getCurrentPage(), 2);
    EXPECT_EQ(rig.pager().getTotalResults(), 31);
    EXPECT_FALSE(rig.details().getAuditionToButton()->isVisible());

    rig.press("labelTabOverlayCab");
    EXPECT_EQ(rig.label("labelFilterText"), "Cab 1");
    EXPECT_EQ(rig.pager().getTotalResults(), 11);
}

TEST(MorvikChangeView, ThePagerShowsFivePageWindowsAndItsArrowsFollowThePage)
{
    // 135 presets, exactly nine pages of 15.
    MorvikChangeRig rig(15 * 9, 1);
    rig.open();
    auto numbers = [&]
    {
        juce::StringArray s;
        for (auto* b : rig.pager().getPageButtons())
            s.add(b->getDisplayName().trim());
        return s.joinIntoString(" ");
    };
    EXPECT_EQ(numbers(), "1 2 3 4 5");
    EXPECT_FALSE(rig.pager().getPreviousButton()->isEnabled());
    EXPECT_TRUE(rig.pager().getNextButton()->isEnabled());
    rig.pagerTo(5);
    rig.pager().updatePageButtons();
    // Five numbers centred on the current page: page 5 shows 3 to 7. Near an end the window stops
    // at the edge instead, so page 1 shows 1 to 5 and page 9 shows 5 to 9.
    EXPECT_EQ(numbers(), "3 4 5 6 7");
    rig.pagerTo(9);
    rig.pager().updatePageButtons();
    EXPECT_EQ(numbers(), "5 6 7 8 9");
    EXPECT_FALSE(rig.pager().getNextButton()->isEnabled());
    EXPECT_TRUE(rig.pager().getFirstButton()->isEnabled());
}

TEST(MorvikChangeView, EmptyTabsAndTheProductChooser)
{
    MorvikChangeRig rig(0, 0);
    rig.open();
    EXPECT_EQ(rig.position(), "0 of 0");
    EXPECT_EQ(rig.label("labelTabNumPresets"), "(0)");
    // An empty page still asks the table for 15 blank rows.
    EXPECT_EQ(rig.table(MorvikChange::presetsTab).rowCount, 15);
    EXPECT_FALSE(rig.pager().isVisible());
    // The built-in skin has no product chooser; its menu never opens.
    EXPECT_EQ(rig.view.child("labelSearchProducts"), nullptr);
    // Called directly, as there is no label to press; it must cope with the missing widget and
    // open nothing.
    rig.view.showProductMenu();
    EXPECT_TRUE(rig.menus.menus.empty());
}

TEST(MorvikChangeView, ChoosersChangeNothingUntilTheNextSearch)
{
    MorvikChangeRig rig;
    rig.open();
    rig.service.log.clear();
    // Choices are used up in order: 3 answers the search field menu and 2 the setup menu.
    rig.menus.choices = {3, 2};
    rig.click("labelSearchFields");
    rig.click("labelSearchSetups");
    EXPECT_TRUE(rig.service.log.isEmpty());
    EXPECT_EQ(rig.label("labelSearchFields"), "Description");
    EXPECT_EQ(rig.label("labelSearchSetups"), "Direct/FRFR");
    rig.click("btnSearch");
    ASSERT_FALSE(rig.service.queries.empty());
    // The last query is the shown tab's, since that tab is searched last.
    EXPECT_EQ(rig.service.queries.back().field, 3);
    EXPECT_EQ(rig.service.queries.back().setup, 2);
}

TEST(MorvikChangeDetails, ShowsEachTabsTextsWithYesAndNo)
{
    MorvikChangeRig rig;
    auto& d = rig.details();
    ExchangeResult cab;
    cab.name = "Cab A";
    cab.author = "Ann";
    cab.cabtype = "2x12";
    cab.quillet = false;
    cab.live = true;
    // The second argument picks the set of captions: 1 shows the item as a cab, 0 as a preset. The
    // same labels are reused, so the artist label carries the cab type, the song label the Quillet
    // answer and the instrument label the live one.
    d.showResult(&cab, 1);
    EXPECT_EQ(d.getNameLabel()->getText(), "Cab A");
    EXPECT_EQ(d.getAuthorLabel()->getText(), "Author: Ann");
    EXPECT_EQ(d.getArtistLabel()->getText(), "Type: 2x12");
    EXPECT_EQ(d.getSongLabel()->getText(), "Quillet: N");
    EXPECT_EQ(d.getInstrumentLabel()->getText(), "Tonematch of a live amp/cab: Y");
    // An empty text keeps its heading. Only clearDetails(), at the end of the test, removes the
    // heading as well.
    EXPECT_EQ(d.getDescriptionText()->getText(), "Description: ");

    ExchangeResult preset;
    preset.name = "Lead";
    preset.artist = "Band";
    preset.song = "Song";
    preset.instrument = "Strat";
    preset.description = "Bright";
    d.showResult(&preset, 0);
    EXPECT_EQ(d.getArtistLabel()->getText(), "Band/Artist/Player: Band");
    EXPECT_EQ(d.getSongLabel()->getText(), "Song: Song");
    EXPECT_EQ(d.getInstrumentLabel()->getText(), "Instrument: Strat");
    EXPECT_EQ(d.getDescriptionText()->getText(), "Description: Bright");

    // An index that is neither tab and a null result are both ignored, so the earlier texts stay;
    // emptying the panel takes clearDetails().
    d.showResult(&preset, 2);
    d.showResult(nullptr, 0);
    EXPECT_EQ(d.getNameLabel()->getText(), "Lead");
    d.clearDetails();
    EXPECT_EQ(d.getNameLabel()->getText(), "");
    EXPECT_EQ(d.getDescriptionText()->getText(), "");
}

TEST(MorvikChangeDetails, ButtonsPostNothingWhileDisabledAndTheScratchpadMenuSetsTheCaption)
{
    MorvikChangeRig rig;
    // The 6 is the number of scratchpads the device offers, which becomes the number of menu
    // entries.
    rig.open(6);
    auto& d = rig.details();
    EXPECT_EQ(d.getAuditionToButton()->getDisplayName(), "Scratchpad 1 " + mark);
    d.setEnabled(false);
    rig.service.log.clear();
    // The panel is disabled as a whole and the event comes from a button inside it, so the check
    // has to follow the parent's state.
    rig.detailsEvent(d.getSaveToDeviceButton());
    EXPECT_TRUE(rig.service.log.isEmpty());
    d.setEnabled(true);

    rig.menus.choices = {3};
    rig.detailsEvent(d.getAuditionToButton());
    ASSERT_EQ(rig.menus.menus.size(), 1u);
    EXPECT_EQ(rig.menus.menus[0].size(), 6u);
    EXPECT_EQ(rig.menus.menus[0][5].text, "Scratchpad 6");
    // Menu entries and the caption count from 1, the index from 0: choice 3 becomes "Scratchpad 3"
    // and index 2, and the audition further down gets that 2.
    EXPECT_EQ(d.getAuditionToButton()->getDisplayName(), "Scratchpad 3 " + mark);
    EXPECT_EQ(d.getScratchpadIndex(), 2);

    rig.press("labelTabOverlayCab");
    rig.detailsEvent(d.getAuditionButton());
    EXPECT_EQ(rig.view.auditions.joinIntoString("|"), "audition cab 15 to 2");

    // A dismissed menu, or none to offer, changes nothing.
    d.setScratchpadCount(0);
    rig.detailsEvent(d.getAuditionToButton());
    EXPECT_EQ(d.getScratchpadIndex(), 2);
}

TEST(MorvikChangeActions, AutoAuditionAuditionsASelectOnceAndNotAgainAfterTheRefresh)
{
    MorvikChangeRig rig;
    rig.open();
    // Set without a notification, so ticking the box does not audition the item already selected.
    rig.details().getAutoAuditionCheckbox()->setToggleState(true, juce::dontSendNotification);
    rig.service.log.clear();
    rig.table(MorvikChange::presetsTab).userSelects(2);
    rig.settle();
    // The file comes first, then the count, then a fresh page. The refresh selects the row again
    // by itself, and that must not count as a choice by the user, or each audition would start the
    // next; the single entry in auditions shows that it does not. The file number is the row, so
    // row 2 is preset_2.syx.
    EXPECT_EQ(rig.service.log.joinIntoString(" | "), "download 1 preset_2.syx | count 1 2 | preset p1 n15");
    EXPECT_EQ(rig.view.auditions.joinIntoString("|"), "audition preset 16");
    // The device side has the controls until it is done.
    EXPECT_FALSE(rig.view.child("btnSearch")->isEnabled());
    EXPECT_TRUE(rig.view.child("labelTableListBoxHeaderOverlay")->isVisible());
    // The close button is left out of the lock, so the window can be closed while the device is
    // busy.
    EXPECT_TRUE(rig.view.child("closeSmallX")->isEnabled());
    // The test plays the device side here, which hands the controls back when it is done.
    rig.view.setControlsEnabled(true);
    EXPECT_TRUE(rig.view.child("btnSearch")->isEnabled());
}

TEST(MorvikChangeActions, ADoubleClickAuditionsWithAutoAuditionOffAndAPlainSelectDoesNot)
{
    MorvikChangeRig rig;
    rig.open();
    // A plain select with auto audition off only fills the details and the position: row 1 is the
    // second of 31 items.
    rig.table(MorvikChange::presetsTab).userSelects(1);
    rig.settle();
    EXPECT_TRUE(rig.view.auditions.isEmpty());
    EXPECT_EQ(rig.details().getNameLabel()->getText(), "Preset 2");
    EXPECT_EQ(rig.position(), "2 of 31");
    rig.table(MorvikChange::presetsTab).userSelects(1, ExchangeResultTable::eventDoubleClicked);
    rig.settle();
    EXPECT_EQ(rig.view.auditions.joinIntoString("|"), "audition preset 16");
    // Events of the table not shown are ignored.
    rig.table(MorvikChange::cabsTab).userSelects(1, ExchangeResultTable::eventDoubleClicked);
    rig.settle();
    EXPECT_EQ(rig.view.auditions.size(), 1);
}

TEST(MorvikChangeActions, ARefusedDownloadSaysWhyAndChangesNothing)
{
    MorvikChangeRig rig;
    rig.open();
    rig.service.refuseWith = "the file is not a preset of this model";
    rig.service.log.clear();
    rig.detailsEvent(rig.details().getAuditionButton());
    // The log stops at the download: a refused file is neither counted as downloaded nor followed
    // by a refresh, and the controls come back because no device side will return them.
    EXPECT_EQ(rig.service.log.joinIntoString(" | "), "download 1 preset_0.syx");
    EXPECT_TRUE(rig.view.auditions.isEmpty());
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].title, "Morvik-Change");
    EXPECT_TRUE(rig.dialogs.boxes[0].message.contains("not a preset of this model"));
    EXPECT_TRUE(rig.view.child("btnSearch")->isEnabled());
    EXPECT_TRUE(rig.details().getAuditionButton()->isEnabled());
}

TEST(MorvikChangeActions, SaveToDiskWritesTheBytesAndKeepsHostileNamesInsideTheFolder)
{
    MorvikChangeRig rig;
    rig.open();
    auto folder = rig.settingsFolder.getChildFile("saved");
    folder.createDirectory();
    rig.settings->mruDirectory = folder.getFullPathName();

    // The chooser answers with a name that has no extension; .syx is added before writing.
    rig.dialogs.files = {folder.getChildFile("abc")};
    rig.detailsEvent(rig.details().getSaveToDiskButton());
    EXPECT_EQ(rig.dialogs.chooserTitles[0], "Save Preset to Disk");
    // The proposal is made from the item's name in the last used folder, whatever the user picks
    // afterwards.
    EXPECT_EQ(rig.dialogs.proposals[0], folder.getChildFile("Preset 1.syx").getFullPathName());
    juce::MemoryBlock written;
    ASSERT_TRUE(folder.getChildFile("abc.syx").loadFileAsData(written));
    EXPECT_EQ(written, FakeExchange::fileBytes("preset_0.syx"));
    EXPECT_EQ(rig.settings->mruDirectory, folder.getFullPathName() + "/");

    // The extension is compared without regard to case, so a name ending in .SYX gets no second
    // one.
    rig.dialogs.files = {folder.getChildFile("abc.SYX")};
    rig.detailsEvent(rig.details().getSaveToDiskButton());
    EXPECT_TRUE(folder.getChildFile("abc.SYX").existsAsFile());
    EXPECT_FALSE(folder.getChildFile("abc.SYX.syx").exists());

    // The preset's own name first, then the server's file name, then a word.
    const struct
    {
        const char *name, *server, *proposed;
    } names[] = {{"Warm Lead", "x.syx", "Warm Lead.syx"},
                 {"~", "../../etc/passwd", "etcpasswd.syx"},
                 {"..", "..", "download.syx"},
                 {"", "a\\..\\b:c?.syx", "a..bc.syx"},
                 {"", "", "download.syx"},
                 {"~root", "dir/", "root.syx"}};
    for (const auto& n : names)
    {
        const auto file = proposedDownloadFile(folder, n.name, n.server);
        // The parent has to be the folder itself, not merely an ancestor, so a separator that
        // slipped through would fail here even if the file name looked right.
        EXPECT_EQ(file.getParentDirectory(), folder) << n.name << " " << n.server;
        EXPECT_EQ(file.getFileName(), n.proposed) << n.name << " " << n.server;
    }
}

TEST(MorvikChangeActions, SaveToDiskAsksBeforeTheAddedExtensionReplacesAFile)
{
    MorvikChangeRig rig;
    rig.open();
    auto folder = rig.settingsFolder.getChildFile("asked");
    folder.createDirectory();
    rig.settings->mruDirectory = folder.getFullPathName();
    const auto lead = folder.getChildFile("Lead.syx");
    const auto download = FakeExchange::fileBytes("preset_0.syx");
    // asked follows exists alone: a question appears only when the file with the added extension
    // is there. replace is the answer queued for it, unused in the third row, where nothing is
    // asked.
    const struct
    {
        const char* what;
        bool exists, replace;
        bool asked;
    } rows[] = {
        {"kept when the user says no", true, false, true},
        {"replaced when the user says yes", true, true, true},
        {"a free name is written without a question", false, true, false},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        lead.deleteFile();
        if (r.exists)
            lead.replaceWithText("earlier");
        rig.dialogs.boxes.clear();
        rig.dialogs.answers = {r.replace};
        // Typed without the extension the program adds.
        rig.dialogs.files = {folder.getChildFile("Lead")};
        rig.detailsEvent(rig.details().getSaveToDiskButton());
        // Asserted rather than expected, because the checks below read the first box and would go
        // past the end of an empty list.
        ASSERT_EQ(rig.dialogs.boxes.size(), r.asked ? 1u : 0u);
        if (r.asked)
        {
            EXPECT_EQ(rig.dialogs.boxes[0].kind, "confirm");
            EXPECT_EQ(rig.dialogs.boxes[0].title, "Save Preset to Disk");
            EXPECT_TRUE(rig.dialogs.boxes[0].message.contains("\"Lead.syx\" already exists"))
                << rig.dialogs.boxes[0].message;
        }
        juce::MemoryBlock written;
        ASSERT_TRUE(lead.loadFileAsData(written));
        // replace is true for the free name too, so the third row also expects the download here.
        if (r.replace)
            EXPECT_EQ(written, download);
        else
            EXPECT_EQ(written.toString(), "earlier");
        // The name as typed must not appear beside the one with the extension.
        EXPECT_FALSE(folder.getChildFile("Lead").exists());
    }
}

TEST(MorvikChangeActions, TheProposedNameOfALongItemNameCanBeWritten)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("kr5-long-proposal", {}, false);
    ASSERT_TRUE(folder.createDirectory());
    for (juce::juce_wchar sign :
         {(juce::juce_wchar) 'a', (juce::juce_wchar) 0x00E9, (juce::juce_wchar) 0x6F14, (juce::juce_wchar) 0x1F3B8})
    {
        // The four signs take 1, 2, 3 and 4 bytes in UTF-8. 120 of them are 120, 240, 360 and 480
        // bytes, so with .syx the first two fit a limit of 255 bytes and the last two have to be
        // shortened. Counting characters instead would pass 120 each time and miss that.
        const auto item = juce::String::repeatedString(juce::String::charToString(sign), 120);
        const auto proposal = proposedDownloadFile(folder, item, item + ".syx");
        EXPECT_LE(proposal.getFileName().getNumBytesAsUTF8(), 255u);
        EXPECT_EQ(proposal.getParentDirectory(), folder);
        juce::String error;
        // Really writes the file, since the file system has the last word on what name it accepts.
        saveDataToFile(error, proposal.getFullPathName(), FakeExchange::fileBytes("preset_0.syx"));
        EXPECT_TRUE(error.isEmpty()) << (int) sign << ": " << error;
        EXPECT_TRUE(proposal.existsAsFile()) << (int) sign;
    }
    folder.deleteRecursively();
}

TEST(MorvikChangeActions, AFailedSaveShowsItsTextAndLeavesTheFolderSetting)
{
    MorvikChangeRig rig;
    rig.open();
    // A "folder" that is a file fails for every user; a read-only folder
    // fails too unless the tests run as root.
    auto blocker = rig.settingsFolder.getChildFile("plain-file");
    blocker.replaceWithText("x");
    auto locked = rig.settingsFolder.getChildFile("locked");
    locked.createDirectory();
    locked.setReadOnly(true, false);
    const auto before = rig.settingsFolder.getFullPathName();
    rig.settings->mruDirectory = before;
    // The two saves take these in order: a path below a plain file, then a name in the locked
    // folder, to which .syx is added.
    rig.dialogs.files = {blocker.getChildFile("x.syx"), locked.getChildFile("y")};
    rig.detailsEvent(rig.details().getSaveToDiskButton());
    rig.detailsEvent(rig.details().getSaveToDiskButton());
    // Made writable again before the check, and so that the settings folder can be cleaned up
    // afterwards.
    locked.setReadOnly(false, false);
    const bool lockedFailed = ! locked.getChildFile("y.syx").exists();
    // A user who may write to the locked folder sees one message instead of two. The second save
    // has then succeeded and changed the folder setting, which is why the setting is compared only
    // when both failed.
    ASSERT_EQ(rig.dialogs.boxes.size(), lockedFailed ? 2u : 1u);
    for (auto& box : rig.dialogs.boxes)
    {
        EXPECT_EQ(box.title, "Morvik-Change");
        EXPECT_TRUE(box.message.isNotEmpty());
    }
    if (lockedFailed)
    {
        EXPECT_EQ(rig.settings->mruDirectory, before);
    }
}

TEST(MorvikChangeActions, ClosingDuringAStalledSearchCancelsItAndGivesTheControlsBack)
{
    MorvikChangeRig rig;
    // The fake takes the request but gives no answer, which keeps the opening sequence waiting at
    // its first search.
    rig.service.stalled = true;
    rig.open();
    EXPECT_TRUE(rig.view.isBusy());
    EXPECT_FALSE(rig.view.child("btnSearch")->isEnabled());
    // Still painting while it waits.
    auto snapshot = rig.view.createComponentSnapshot(rig.view.getLocalBounds());
    EXPECT_TRUE(snapshot.isValid());
    rig.view.close();
    // Closing has to cancel the request and end the busy state itself, as no answer will arrive to
    // do so.
    EXPECT_EQ(rig.service.cancels, 1);
    EXPECT_FALSE(rig.view.isBusy());
    EXPECT_FALSE(rig.view.child("labelTableListBoxHeaderOverlay")->isVisible());
    // A stalled answer that still comes is dropped.
    rig.service.stalled = false;
    rig.settle();
    // Still without a number: the preset search was due after the cab search, and the cancelled
    // sequence must not go on to it. The log's single entry says the same.
    EXPECT_EQ(rig.label("labelTabNumPresets"), "");
    EXPECT_TRUE(rig.service.log.size() == 1);
    // The search that never finished runs again on the next opening.
    rig.open();
    EXPECT_EQ(rig.label("labelTabNumPresets"), "(31)");
    EXPECT_TRUE(rig.view.child("btnSearch")->isEnabled());
}

TEST(MorvikChangeActions, WithoutAHostTheWindowItselfSaysSoInFrontPointsToWhatWorksAndAsksNothing)
{
    MorvikChangeRig rig;
    rig.service.host = false;
    rig.open();
    rig.view.close();
    // Opened a second time, because a first opening that asked nothing must not count as done and
    // leave the window without its notice.
    rig.open();
    EXPECT_TRUE(rig.service.log.isEmpty());
    EXPECT_TRUE(rig.dialogs.boxes.empty()) << "no box behind the window";
    auto* notice = rig.view.getNotice();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->getHeadingLabel().getText(), "No exchange server is set up");
    const auto text = notice->getTextLabel().getText();
    EXPECT_TRUE(text.contains("no preset exchange set up")) << text;
    EXPECT_TRUE(text.contains("Browser > Open Directory")) << text << "\npoints to what works";
    EXPECT_FALSE(text.contains("settings file") || text.contains("EXCHANGE_HOST")) << text;
    // Trying again cannot help while no server is set, so no button offers it.
    EXPECT_FALSE(notice->getRetryButton().isVisible());
    // In front: what a click at its middle reaches is the notice.
    const auto middle = rig.view.getLocalArea(notice->getParentComponent(), notice->getBounds()).getCentre();
    auto* hit = rig.view.getComponentAt(middle);
    // The middle may belong to a label inside the notice, so a descendant counts as well.
    EXPECT_TRUE(hit == notice || notice->isParentOf(hit));
    EXPECT_FALSE(rig.details().getAuditionButton()->isEnabled());
    EXPECT_FALSE(rig.details().getSaveToDeviceButton()->isEnabled());
}

TEST(MorvikChangeActions, EscapeAndTheSmallCloseButtonCloseEvenWithTheControlsOff)
{
    MorvikChangeRig rig;
    rig.open();
    rig.view.setControlsEnabled(false);
    // Returns true because the view used the key. Other keys return false, so JUCE can offer them
    // to the parent components.
    EXPECT_TRUE(rig.view.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(rig.view.isVisible());
    EXPECT_FALSE(rig.view.keyPressed(juce::KeyPress('a')));
    rig.open();
    rig.view.setControlsEnabled(false);
    rig.view.buttonClicked(rig.view.child<juce::Button>("closeSmallX"));
    EXPECT_FALSE(rig.view.isVisible());
}

TEST(MorvikChangeSkin, EveryChildHasItsDesignBounds)
{
    MorvikChangeRig rig;
    // Positions from the built-in skin in the view's own coordinates, before anything is opened or
    // resized.
    const std::pair<const char*, juce::Rectangle<int>> expected[] = {
        {"closeSmallX", {1000, 16, 16, 16}},
        {"searchBackground", {257, 10, 394, 29}},
        {"editSearchTerms", {261, 13, 385, 23}},
        {"labelSearchText", {261, 13, 385, 23}},
        {"btnSearch", {657, 12, 65, 24}},
        {"tabPreset", {25, 52, 207, 32}},
        {"tabCabBack", {234, 52, 207, 31}},
        {"labelTabOverlayCab", {234, 52, 207, 32}},
        {"filterBackground", {105, 89, 205, 21}},
        {"labelColumnHeaderDownloads", {949, 118, 50, 21}},
        {"tableListBoxPresets", {9, 119, 1007, 351}},
        {"tableListBoxCabs", {9, 119, 1007, 351}},
        {"detailsComponent", {9, 477, 1007, 162}},
        {"windowSplitter", {9, 470, 1007, 5}},
    };
    for (const auto& [name, bounds] : expected)
    {
        auto* c = rig.view.child(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->getBounds(), bounds) << name;
        // The design bounds are what later resizing starts from, so they have to match the first
        // layout. Widgets of other types, or with none recorded, are checked by their actual
        // bounds only.
        if (auto* r = dynamic_cast<QVSResizableComponent*>(c); r != nullptr && ! r->getDesignBounds().isEmpty())
        {
            EXPECT_EQ(r->getDesignBounds(), bounds) << name;
        }
    }
    EXPECT_EQ(rig.view.getBounds(), juce::Rectangle<int>(0, 0, 1024, 646));
    EXPECT_FALSE(rig.view.isVisible());
    EXPECT_FALSE(rig.view.child("tabPresetBack")->isVisible());
    EXPECT_FALSE(rig.view.child("tabCab")->isVisible());
    EXPECT_FALSE(rig.view.child("editSearchTerms")->isVisible());
    EXPECT_FALSE(rig.pager().isVisible());
    // JUCE draws children in order and gives clicks to the last one first, so the pager must stay
    // at the end to lie on top.
    EXPECT_EQ(rig.view.getChildComponent(rig.view.getNumChildComponents() - 1), &rig.pager());
    EXPECT_EQ(rig.pager().getRight(), 737 + 269);
    EXPECT_EQ(rig.details().getDescriptionMargin(), 6);
    EXPECT_EQ(rig.details().getPositionLabel()->getBounds(), juce::Rectangle<int>(144, 3, 110, 24));
    EXPECT_FALSE(rig.details().getAuditionToButton()->isVisible());
    EXPECT_EQ(rig.label("labelSearchText"), "Enter Search Terms");
    EXPECT_EQ(rig.view.getShownTable(), rig.view.table(MorvikChange::presetsTab));

    // Moving the splitter moves the table's bottom and the panel's top.
    auto* splitter = rig.view.child<QVSWindowSplitter>("windowSplitter");
    splitter->setTopLeftPosition(9, 400);
    // Called by hand, since setTopLeftPosition() is not a drag by the user.
    rig.view.fitToSplitter(rig.view.table(MorvikChange::presetsTab));
    EXPECT_EQ(rig.view.table(MorvikChange::presetsTab)->getBottom(), 400);
    // The splitter is 5 pixels high, so the panel starts at 400 + 5. Its bottom stays at 477 + 162
    // = 639, which makes it 234 high instead of 162, and the description takes up the gain down to
    // its margin of 6.
    EXPECT_EQ(rig.details().getY(), 405);
    EXPECT_EQ(rig.details().getBottom(), 477 + 162);
    EXPECT_EQ(rig.details().getDescriptionText()->getBottom(), rig.details().getHeight() - 6);
}

// The bar dragged with the mouse tells the view, which fits both tables and
// the details strip to it.
TEST(MorvikChangeView, DraggingTheSplitterFitsTheTablesAndTheDetailsToIt)
{
    MorvikChangeRig rig;
    rig.open();
    auto* splitter = rig.view.child<QVSWindowSplitter>("windowSplitter");
    ASSERT_NE(splitter, nullptr);
    const int bottom = rig.details().getBottom();
    const auto grip = splitter->getLocalBounds().getCentre();
    // Positions are relative to the splitter, and the press is recorded at the grip in each event,
    // so a drag is measured from there.
    auto mouse = [&](juce::Point<int> at)
    {
        const auto time = juce::Time(1000);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                                juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, splitter,
                                splitter, time, grip.toFloat(), time, 1, true);
    };
    // Halfway up the bar's travel.
    const int target = (splitter->getWindowBounds().getY() + splitter->getY()) / 2;
    ASSERT_LT(target, splitter->getY());
    splitter->mouseDown(mouse(grip));
    splitter->mouseDrag(mouse(grip.translated(0, target - splitter->getY())));
    // By now the bar has followed the pointer, so the pointer is at the grip again in the bar's
    // own coordinates.
    splitter->mouseUp(mouse(grip));
    ASSERT_EQ(splitter->getY(), target);
    // The bar moves during the drag, but the view hears of it through a posted message, so the
    // tables fit only after the loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    for (int tab : {MorvikChange::presetsTab, MorvikChange::cabsTab})
        EXPECT_EQ(rig.view.table(tab)->getBottom(), target) << tab;
    EXPECT_EQ(rig.details().getY(), splitter->getBottom());
    EXPECT_EQ(rig.details().getBottom(), bottom);
}

TEST(MorvikChangeSkin, MissingEntriesAreToleratedAndARepeatedNameReplacesTheEarlierChild)
{
    // The second labelTabNumPresets replaces the first, so its bounds win. The third entry differs
    // only in the case of one letter and is skipped, as names are matched exactly. The view takes
    // its size from the attribute backgroudBounds, spelled as here.
    PaneSkin skin("<MorvikChangeDlg backgroudBounds=\"0,0,300,200\">"
                  "<Widget name=\"labelTabNumPresets\" positionX=\"1\" positionY=\"2\" width=\"30\" height=\"10\"/>"
                  "<Widget name=\"labelTabNumPresets\" positionX=\"5\" positionY=\"6\" width=\"40\" height=\"12\"/>"
                  "<Widget name=\"labelTabNumpresets\" positionX=\"9\" positionY=\"9\" width=\"9\" height=\"9\"/>"
                  "</MorvikChangeDlg>");
    FakeExchange service(20, 0);
    RecordingExchange view;
    // No settings and no way to make tables are given either, so the view has to run with neither.
    view.attach(&skin.skin, nullptr, &service, {});
    EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
    // The label once, and the hidden notice a failed search shows.
    EXPECT_EQ(view.getNumChildComponents(), 2);
    EXPECT_FALSE(view.getChildComponent(1)->isVisible());
    EXPECT_EQ(view.child("labelTabNumPresets")->getBounds(), juce::Rectangle<int>(5, 6, 40, 12));
    EXPECT_EQ(view.child("labelTabNumpresets"), nullptr);
    EXPECT_EQ(view.pager(), nullptr);
    EXPECT_EQ(view.details(), nullptr);

    FirmwareInfo firmware;
    SystemInfo system;
    view.setDeviceInfo(firmware, system, 0);
    // An answer can cause the next request, so this goes on until none is left; it does the work
    // of the rig's settle() for a view outside a rig.
    while (service.answer())
        ;
    EXPECT_EQ(view.child<juce::Label>("labelTabNumPresets")->getText(), "(20)");
    // These calls reach for widgets the skin does not have. Nothing is compared after most of
    // them: the test is that they return.
    view.updateResultLabels();
    view.selectTab(nullptr);
    view.setControlsEnabled(false);
    view.setResultsPerPage(30);
    view.showSearchFieldMenu();
    EXPECT_FALSE(view.keyPressed(juce::KeyPress('x')));
}

TEST(MorvikChangeActions, WithoutADeviceSideAnAuditionLeavesTheControlsOn)
{
    MorvikChangeRig rig;
    // The plain dialog instead of the rig's recording view, so nothing takes the audition over. It
    // is declared after the rig and thus destroyed before the service it uses.
    MorvikChangeDlg dialog;
    // Borrowed: the dialog owns the table that the function below hands over, and this pointer is
    // valid only while the dialog lives.
    FakeTable* presets = nullptr;
    dialog.attach(&builtInSkin(), rig.settings.get(), &rig.service,
                  [&](const juce::XmlElement& entry, const SkinManager&)
                  {
                      auto t = std::make_unique<FakeTable>();
                      if (entry.getStringAttribute("name") == "tableListBoxPresets")
                          presets = t.get();
                      return t;
                  });
    FirmwareInfo firmware;
    SystemInfo system;
    dialog.setDeviceInfo(firmware, system, 0);
    rig.settle();
    ASSERT_NE(presets, nullptr);
    presets->userSelects(0, ExchangeResultTable::eventDoubleClicked);
    rig.settle();
    EXPECT_TRUE(rig.service.log.contains("download 1 preset_0.syx"));
    // With no device side to hand the controls back, the dialog must do so itself once the
    // download is through; otherwise they would stay locked for good.
    EXPECT_TRUE(dialog.child("btnSearch")->isEnabled());
    EXPECT_FALSE(dialog.child("labelTableListBoxHeaderOverlay")->isVisible());
}

TEST(MorvikChangeView, TheProductChooserShowsOnlyOnThePresetsTabAndOnlyAfterATabSwitch)
{
    // A short skin with just the tab pictures, the two tab labels and the chooser, which the
    // built-in skin lacks.
    juce::String section = "<MorvikChangeDlg backgroudBounds=\"0,0,500,300\">";
    for (auto* tab : {"tabPreset", "tabPresetBack", "tabCab", "tabCabBack", "searchProductsBackground"})
        section << "<Widget name=\"" << tab << "\" upImage=\"b.png\" width=\"20\" height=\"10\"/>";
    for (auto* label : {"labelTabOverlayPreset", "labelTabOverlayCab", "labelSearchProducts"})
        section << "<Widget name=\"" << label << "\" width=\"20\" height=\"10\"/>";
    PaneSkin skin(section + "</MorvikChangeDlg>");
    // Sets the model for this test's scope; the chooser's caption is the name looked up for the
    // same number, 5.
    ScopedModelId model(5);
    FakeExchange service(3, 3);
    RecordingExchange view;
    view.attach(&skin.skin, nullptr, &service, {});
    FirmwareInfo firmware;
    SystemInfo system;
    view.setDeviceInfo(firmware, system, 0);
    while (service.answer())
        ;
    auto* products = view.child("labelSearchProducts");
    ASSERT_NE(products, nullptr);
    EXPECT_FALSE(products->isVisible()) << "an empty product list hides it";
    EXPECT_EQ(view.child<juce::Label>("labelSearchProducts")->getText(), lookupCodeText(DeviceModelNames, 5));

    auto pressOn = [&](const char* name) { view.mouseDown(MorvikChangeRig::pressOn(*view.child(name))); };
    pressOn("labelTabOverlayCab");
    EXPECT_FALSE(products->isVisible());
    EXPECT_EQ(view.getCurrentTab(), (int) MorvikChange::cabsTab);
    pressOn("labelTabOverlayPreset");
    // Switching to the presets tab shows the chooser without looking at its list, so it appears
    // here although it was hidden after opening.
    EXPECT_TRUE(products->isVisible());
    EXPECT_TRUE(view.child("searchProductsBackground")->isVisible());
    // The tab already in front only refreshes what it shows.
    pressOn("labelTabOverlayPreset");
    EXPECT_EQ(view.getCurrentTab(), (int) MorvikChange::presetsTab);
    EXPECT_TRUE(view.child("tabPreset")->isVisible());
    EXPECT_FALSE(view.child("tabCab")->isVisible());

    RecordingMenus menus;
    view.showProductMenu();
    EXPECT_TRUE(menus.menus.empty()) << "nothing fills the product list";
}

// Tab goes through the flagged widgets and the editors; the skin's drawables,
// captions, splitter and panel are for the mouse.
TEST(MorvikChangeSkin, OnlyTheFlaggedWidgetsAndTheEditorsTakeTheKeyboard)
{
    MorvikChangeRig rig;
    const std::pair<const char*, bool> cases[] = {
        {"labelSearchText", true},   {"labelTabOverlayPreset", true},
        {"labelFilterText", true},   {"btnSearch", true},
        {"btnResultsPerPage", true}, {"editSearchTerms", true},
        {"editFilterTerms", true},   {"closeSmallX", false},
        {"tabPreset", false},        {"labelClearSearchText", false},
        {"labelTabPresets", false},  {"labelColumnHeaderName", false},
        {"windowSplitter", false},   {"detailsComponent", false},
    };
    for (const auto& [name, wants] : cases)
    {
        // Asserted before use, so a widget renamed in the skin stops the test with its name
        // instead of a null access.
        auto* c = rig.view.child(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->getWantsKeyboardFocus(), wants) << name;
    }
}

TEST(MorvikChangeDetails, ARepeatedNameKeepsTheLaterWidgetWhichStillPosts)
{
    // Two buttons share a name with a label between them. The last entry is no widget but an area,
    // which only gives a height.
    PaneSkin skin("<MorvikChangeDetailsComponent>"
                  "<Widget name=\"btnAudition\" positionX=\"1\" positionY=\"2\" width=\"30\" height=\"10\"/>"
                  "<Widget name=\"labelName\" positionX=\"0\" positionY=\"0\" width=\"40\" height=\"12\"/>"
                  "<Widget name=\"btnAudition\" positionX=\"5\" positionY=\"6\" width=\"40\" height=\"12\"/>"
                  "<Widget name=\"detailsBottomRect\" bounds=\"0,20,50,30\"/>"
                  "</MorvikChangeDetailsComponent>");
    MorvikChangeDetailsComponent d(&skin.skin);
    SkinReport report;
    d.buildFromSkin(*skin.skin.getDocument().section("MorvikChangeDetailsComponent"), report);
    EXPECT_TRUE(report.isEmpty());
    // The label and the later button. The earlier button is gone, and the replacement goes to the
    // end of the children, behind the label that was read before it.
    ASSERT_EQ(d.getNumChildComponents(), 2);
    EXPECT_EQ(d.getChildComponent(0), d.getNameLabel());
    auto* button = d.getAuditionButton();
    ASSERT_EQ(d.getChildComponent(1), button);
    EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(5, 6, 40, 12));
    EXPECT_EQ(button->getDesignBounds(), button->getBounds());
    EXPECT_TRUE(button->isVisible());
    d.measureDescriptionMargin();
    EXPECT_EQ(d.getDescriptionMargin(), 30) << "the bottom area's height, without a description";

    std::vector<MorvikChangeDetailsComponent::Event> posted;
    d.setEventCallback([&](MorvikChangeDetailsComponent::Event event) { posted.push_back(event); });
    // Raises the click on the surviving button, which shows that the replacement was connected to
    // the panel too and not only put in the place of the first one.
    button->notify(QVSEffectParam::eventClicked, true, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // Compared as a whole list, so a second event from one click would fail as well.
    EXPECT_EQ(posted, std::vector<MorvikChangeDetailsComponent::Event>{MorvikChangeDetailsComponent::eventAudition});
}

TEST(MorvikChangeView, ItsSkinPicturesAreDrawnFromCopiesAtTheirDrawnSizeNotFromFullSizeDecodes)
{
    MorvikChangeRig rig;
    rig.open();
    // Drawn once at normal size and once at double. The pictures have to be drawn before the check
    // below, or an undecoded picture would prove nothing.
    const auto shown = rig.view.createComponentSnapshot(rig.view.getLocalBounds(), true, 1.0f);
    const auto twice = rig.view.createComponentSnapshot(rig.view.getLocalBounds(), true, 2.0f);
    // The skin's pictures are made at twice the size they are drawn: the
    // view's own and those of its tabs, fields and drop-downs.
    for (auto* name : {"bg-blank.png", "logo-morvikchange.png", "tabs-top-bar.png", "tab-front.png", "tab-back.png",
                       "field-search.png", "dropdown-search.png", "field-filter.png"})
    {
        const auto image = SkinManager::getImage(juce::String(name).hashCode64());
        const auto* deferred = dynamic_cast<DeferredPngPixelData*>(image.getPixelData());
        ASSERT_NE(deferred, nullptr) << name;
        EXPECT_FALSE(deferred->isDecoded()) << name << " was decoded at its full size and kept";
    }
    // What the copies show is the picture: the backdrop left of the results
    // and the tab strip's middle, at either zoom.
    const auto backdrop =
        DeferredPngPixelData::scaledCopy(SkinManager::getImage(juce::String("bg-blank.png").hashCode64()), 1024, 646);
    // Sums the channel differences with a limit of 6, as the two zoom levels scale the picture
    // separately and may round differently.
    const auto near = [](juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                   std::abs(a.getBlue() - b.getBlue()) <=
               6;
    };
    EXPECT_EQ(shown.getPixelAt(4, 300), backdrop.getPixelAt(4, 300));
    // Design pixel (4, 300) covers (8, 600) to (9, 601) at double size.
    EXPECT_TRUE(near(shown.getPixelAt(4, 300), twice.getPixelAt(8, 600)))
        << shown.getPixelAt(4, 300).toString() << " " << twice.getPixelAt(8, 600).toString();
    const auto strip = DeferredPngPixelData::scaledCopy(
        SkinManager::getImage(juce::String("tabs-top-bar.png").hashCode64()), 1009, 57);
    // The strip is drawn at (8, 83), so the view's pixel (708, 88) is the strip's own (700, 5).
    EXPECT_EQ(shown.getPixelAt(8 + 700, 83 + 5), strip.getPixelAt(700, 5));

    // The backdrop's top bar and body, pixel for pixel at either zoom.
    const auto backdropTwice =
        DeferredPngPixelData::scaledCopy(SkinManager::getImage(juce::String("bg-blank.png").hashCode64()), 2048, 1292);
    for (const auto& at :
         {juce::Point<int>(4, 20), juce::Point<int>(1020, 47), juce::Point<int>(1020, 48), juce::Point<int>(3, 645)})
    {
        EXPECT_EQ(shown.getPixelAt(at.x, at.y), backdrop.getPixelAt(at.x, at.y)) << at.toString();
        // Adding 1 takes the lower right of the four pixels that stand for one design pixel, so a
        // picture merely doubled from the smaller copy could differ here.
        EXPECT_EQ(twice.getPixelAt(2 * at.x + 1, 2 * at.y + 1), backdropTwice.getPixelAt(2 * at.x + 1, 2 * at.y + 1))
            << at.toString();
    }
    // Inside a field's and a drop-down's left edge, where their pictures are
    // opaque: the pictures at the size shown.
    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
    } fields[] = {{"field-filter.png", {105, 89, 205, 21}},
                  {"dropdown-search.png", {729, 10, 119, 29}},
                  {"field-search.png", {257, 10, 394, 29}}};
    for (const auto& f : fields)
    {
        const auto picture = SkinManager::getImage(juce::String(f.name).hashCode64());
        const auto atOne = DeferredPngPixelData::scaledCopy(picture, f.bounds.getWidth(), f.bounds.getHeight());
        const auto atTwo = DeferredPngPixelData::scaledCopy(picture, 2 * f.bounds.getWidth(), 2 * f.bounds.getHeight());
        for (int x : {2, 3, 4})
        {
            const int y = f.bounds.getHeight() / 2;
            // A precondition: a translucent pixel would be mixed with the backdrop, and comparing
            // it with the bare picture would mean nothing.
            ASSERT_EQ(atOne.getPixelAt(x, y).getAlpha(), 255) << f.name;
            EXPECT_EQ(shown.getPixelAt(f.bounds.getX() + x, f.bounds.getY() + y), atOne.getPixelAt(x, y)) << f.name;
            // Origin and offset are both doubled: for the filter field, x = 2 puts the view's
            // pixel at 2 * (105 + 2) = 214 and the picture's at 4.
            EXPECT_EQ(twice.getPixelAt(2 * (f.bounds.getX() + x), 2 * (f.bounds.getY() + y)),
                      atTwo.getPixelAt(2 * x, 2 * y))
                << f.name;
        }
    }
}

TEST(MorvikChangeView, ThePagerOffersOnlyThePagesTheResultHasWithNextAfterTheLast)
{
    // 3, 2 and 9 pages of 15, 30 and 15 results per page.
    MorvikChangeRig rig(15 * 2 + 1, 1);
    rig.open();
    auto& pager = rig.pager();
    const auto rightEdge = pager.getRight();
    // Reads the visible buttons only. Buttons for pages that do not exist stay in the list but are
    // hidden.
    const auto shown = [&]
    {
        juce::StringArray s;
        for (auto* b : pager.getPageButtons())
            if (b->isVisible())
                s.add(b->getDisplayName().trim());
        return s.joinIntoString(" ");
    };
    const auto lastShown = [&]
    {
        QVSPaintedButton* last = nullptr;
        for (auto* b : pager.getPageButtons())
            if (b->isVisible())
                last = b;
        return last;
    };
    // dividers is the highest divider number that may show. For three pages it is 3: two between
    // the numbers and one before Next.
    const auto check = [&](const char* numbers, int dividers, const juce::String& what)
    {
        EXPECT_TRUE(pager.isVisible()) << what;
        EXPECT_EQ(shown(), numbers) << what;
        // A divider between numbers and before Next, none for pages not there.
        for (int i = 1; i < 6; ++i)
        {
            // A divider the skin does not provide is passed over rather than counted as a failure.
            if (auto* divider = pager.getDivider(i))
            {
                EXPECT_EQ(divider->isVisible(), i <= dividers) << what << ", divider " << i + 1;
            }
        }
        auto* last = lastShown();
        ASSERT_NE(last, nullptr) << what;
        // Next has to move left when there are fewer numbers: right of the last visible one, but
        // less than 30 pixels away, so no gap is left where the hidden buttons were.
        EXPECT_GT(pager.getNextButton()->getX(), last->getRight()) << what;
        EXPECT_LT(pager.getNextButton()->getX(), last->getRight() + 30) << what << ": Next follows the last page";
        // The pager as a whole keeps its right edge, so it is the left side that gives way when it
        // gets narrower.
        EXPECT_EQ(pager.getRight(), rightEdge) << what << ": the pager keeps its right edge";
    };
    check("1 2 3", 3, "3 pages");
    // 31 results at 30 a page make two pages, the second with one item.
    rig.menus.choices = {30};
    rig.click("btnResultsPerPage");
    check("1 2", 2, "2 pages");

    // The opposite case: nine pages for five buttons, so all five numbers are visible.
    MorvikChangeRig nine(15 * 9, 1);
    nine.open();
    auto& all = nine.pager();
    juce::StringArray numbers;
    for (auto* b : all.getPageButtons())
        if (b->isVisible())
            numbers.add(b->getDisplayName().trim());
    EXPECT_EQ(numbers.joinIntoString(" "), "1 2 3 4 5") << "more pages than buttons";
}
