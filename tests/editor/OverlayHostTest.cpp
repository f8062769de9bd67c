// The overlays as the panes reach them: by id through the main content's
// host, their results arriving through the callbacks their owner set.

#include "OverlayLog.h"
#include "dialogs/BlockLibNameDialog.h"
#include "dialogs/ModifierDlgContent.h"
#include "dialogs/PreferencesDialogContent.h"
#include "dialogs/PresetListContent.h"
#include "dialogs/TunerContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/Kr5ContentComponent.h"
#include "exchange/MorvikChangeWindow.h"

#include <gtest/gtest.h>

using Heard = std::vector<std::string>;

TEST(OverlayHost, EveryOverlayOpensAndClosesById)
{
    const struct
    {
        const char* name;
        OverlayId id;
        // What isAnyOverlayVisible() must answer while this overlay is the only one open. It is
        // false for the paused layer, which leaves the editor usable in that sense, and for the
        // exchange window, which is not a child of the content.
        bool blocksEditor;
    } cases[] = {
        {"preferences", OverlayId::preferences, true},
        {"tuner", OverlayId::tuner, true},
        {"name prompt", OverlayId::blockLibraryName, true},
        {"Manage view", OverlayId::bankManager, true},
        {"folder scan", OverlayId::browserChooser, true},
        {"paused layer", OverlayId::pausedComm, false},
        {"sequencer", OverlayId::sequencer, true},
        {"exchange window", OverlayId::exchange, false},
        {"modifier editor", OverlayId::modifierEditor, true},
        {"preset list", OverlayId::presetList, true},
    };
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto& host = content.getOverlays();
    // One content serves all rows, which works only because each row closes what it opened. The
    // checks before show() would catch an overlay left over from an earlier row.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(host.findOverlay(c.id), nullptr);
        EXPECT_FALSE(host.isShowing(c.id));
        // The result of close() tells whether there was an open overlay to close, so it is false
        // here and true after show().
        EXPECT_FALSE(host.close(c.id)) << "nothing to close";
        EXPECT_TRUE(host.show(c.id));
        EXPECT_TRUE(host.isShowing(c.id));
        EXPECT_EQ(content.isAnyOverlayVisible(), c.blocksEditor);
        EXPECT_TRUE(host.close(c.id));
        EXPECT_FALSE(host.isShowing(c.id));
        EXPECT_FALSE(content.isAnyOverlayVisible());
    }
}

TEST(OverlayHost, OverlaysOverTheContentCoverItAndStackInTheTablesOrder)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto& host = content.getOverlays();
    const auto covering = host.getCoveringOverlays();
    ASSERT_EQ(covering.size(), 9) << "all but the exchange window";
    EXPECT_EQ(host.find(OverlayId::exchange)->getParentComponent(), nullptr);
    // Starts below 0, the lowest child index, so that the first overlay passes too. A higher index
    // is drawn further in front. The indexes need only grow, not follow one another, so other
    // children may sit in between.
    int previous = -1;
    for (auto* overlay : covering)
    {
        EXPECT_EQ(overlay->getParentComponent(), &content);
        EXPECT_EQ(overlay->getBounds(), juce::Rectangle<int>(0, 0, 1024, 647));
        const int index = content.getIndexOfChildComponent(overlay);
        EXPECT_GT(index, previous);
        previous = index;
    }
    EXPECT_EQ(covering.getLast(), host.find(OverlayId::presetList)) << "the preset list on top";
}

TEST(OverlayHost, TheTunerReportsShownAndItsEscapeReportsClosed)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto& host = content.getOverlays();
    auto* tuner = host.get<TunerContent>(OverlayId::tuner);
    // Attached before the overlay is shown, or the "shown" report would go unheard. Each take()
    // gives only what came since the one before.
    OverlayLog log(*tuner);
    TunerOpening opening;
    opening.midiChannel = 4;
    host.show(OverlayId::tuner, opening);
    EXPECT_EQ(tuner->getMidiChannel(), 4);
    EXPECT_EQ(log.take(), Heard{"shown"});
    // The key is handed straight to the overlay, so the test needs neither a window nor keyboard
    // focus.
    EXPECT_TRUE(tuner->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(host.isShowing(OverlayId::tuner));
    EXPECT_EQ(log.take(), Heard{"closed"});
}

TEST(OverlayHost, AListReportsTheRowChosenAndWhetherItStaysOpen)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto& host = content.getOverlays();
    auto* list = host.get<PresetListContent>(OverlayId::presetList);
    Heard heard;
    OverlayCallbacks callbacks;
    callbacks.chosen = [&](int index, bool staysOpen)
    { heard.push_back("chosen " + std::to_string(index) + (staysOpen ? " open" : "")); };
    callbacks.closed = [&] { heard.push_back("closed"); };
    // The callbacks go in before show(), and closing the list drops them again, so an owner has to
    // set them for each opening.
    host.setCallbacks(OverlayId::presetList, callbacks);

    ListOpening opening;
    opening.title = "Type : pick one";
    for (const char* name : {"Clean", "Crunch", "Lead"})
    {
        PresetListEntry e;
        // The size is read before the row is added: "Clean" gets number text "1" and index 0,
        // "Lead" gets "3" and index 2. The list reports the index, not the number shown.
        e.numberText = juce::String(opening.entries.size() + 1);
        e.nameText = name;
        e.index = opening.entries.size();
        opening.entries.add(e);
    }
    opening.currentIndex = 1;
    host.show(OverlayId::presetList, opening);
    ASSERT_TRUE(host.isShowing(OverlayId::presetList));
    EXPECT_EQ(list->getNumEntries(), 3);
    EXPECT_EQ(list->getCurrentEntryId(), 1);
    EXPECT_EQ(list->getListTitle(), "Type : pick one");

    // Each action is delivered before the next one, so that no report can take the place of an
    // earlier one still waiting. Index 2 is "Lead"; pinning the list then adds the "open" mark to
    // the choice of index 0.
    list->chooseEntry(2);
    list->deliverPendingReport();
    list->setPinned(true);
    list->chooseEntry(0);
    list->deliverPendingReport();
    list->cancel();
    list->deliverPendingReport();
    EXPECT_EQ(heard, (Heard{"chosen 2", "chosen 0 open", "closed"}));

    // True means the list was still showing: choosing and cancelling only report, and hiding the
    // list is left to its owner.
    EXPECT_TRUE(host.close(OverlayId::presetList));
    list->chooseEntry(0);
    list->deliverPendingReport();
    EXPECT_EQ(heard.size(), 3u) << "a closed list forgets its opener";
}

TEST(OverlayHost, TheNamePromptReportsTheTextConfirmed)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto& host = content.getOverlays();
    auto* prompt = host.get<BlockLibNameDialog>(OverlayId::blockLibraryName);
    OverlayLog log(*prompt);
    NamePromptOpening opening;
    opening.mode = BlockLibNameDialog::rename;
    opening.proposedName = "Lead";
    // A new random id, so the comparison of all 16 bytes below cannot match by accident.
    opening.entryKey = juce::Uuid();
    host.show(OverlayId::blockLibraryName, opening);
    EXPECT_EQ(prompt->getMode(), BlockLibNameDialog::rename);
    EXPECT_EQ(std::memcmp(prompt->getEntryKey(), opening.entryKey.getRawData(), 16), 0);
    EXPECT_EQ(prompt->getTextBox().getText(), "Lead");
    prompt->getTextBox().setText("Lead 2");
    // Confirming hides the prompt and reports the text alone, with no "closed" after it. An owner
    // that waits for "closed" would miss a confirmed name.
    prompt->confirm();
    EXPECT_FALSE(host.isShowing(OverlayId::blockLibraryName));
    EXPECT_EQ(log.take(), Heard{"text Lead 2"});

    // Takes no opening data, so the prompt keeps the edited "Lead 2" instead of going back to the
    // proposed "Lead".
    host.reopen(OverlayId::blockLibraryName);
    EXPECT_TRUE(host.isShowing(OverlayId::blockLibraryName));
    EXPECT_EQ(prompt->getTextBox().getText(), "Lead 2") << "back as it was left";
    EXPECT_TRUE(log.take().empty()) << "a reopening reports nothing";
    host.close(OverlayId::blockLibraryName);
    EXPECT_EQ(log.take(), Heard{"closed"});
}

TEST(OverlayHost, ThePreferencesReportTheSettingThatChanged)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto& host = content.getOverlays();
    auto* preferences = host.get<PreferencesDialogContent>(OverlayId::preferences);
    OverlayLog log(*preferences);
    host.show(OverlayId::preferences);
    preferences->reportSettingChanged(PreferenceChange::wheelMode);
    EXPECT_EQ(log.take(), Heard{"value 2"});
    // Both changes are made before anything is taken from the log. The second report replaces the
    // first one still waiting, so the knobMode change is not heard at all.
    preferences->reportSettingChanged(PreferenceChange::knobMode);
    preferences->reportSettingChanged(PreferenceChange::wheelMode);
    EXPECT_EQ(log.take(), Heard{"value 2"}) << "the latest word only";
    host.close(OverlayId::preferences);
}

TEST(OverlayHost, TheModifierEditorReportsWhichParameterItEditedWhenItCloses)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto& host = content.getOverlays();
    auto* editor = host.get<ModifierDlgContent>(OverlayId::modifierEditor);
    OverlayLog log(*editor);
    ParameterOpening opening;
    opening.title = "Edit Modifier: Reverb 1 - Mix";
    // The block and parameter ids stay with the editor while it is open and come back in its
    // closing report as 105/3.
    opening.blockId = 105;
    opening.parameterId = 3;
    host.show(OverlayId::modifierEditor, opening);
    EXPECT_EQ(editor->getName(), opening.title);
    EXPECT_EQ(log.take(), Heard{"shown"});
    host.close(OverlayId::modifierEditor);
    EXPECT_EQ(log.take(), Heard{"closed 105/3"});
}

TEST(OverlayHost, TheContentHandsTheTunersComingAndGoingToTheEffectPage)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto& host = content.getOverlays();
    auto* page = content.getEffectEditor();
    host.show(OverlayId::tuner);
    // The page learns of the tuner through the report, not through show() itself, so the report
    // has to be delivered before the page is checked. The same holds for the closing below.
    host.findOverlay(OverlayId::tuner)->deliverPendingReport();
    EXPECT_FALSE(page->getView().areControlsEnabled()) << "the page holds still under the tuner";
    host.close(OverlayId::tuner);
    host.findOverlay(OverlayId::tuner)->deliverPendingReport();
    EXPECT_TRUE(page->getView().areControlsEnabled());
}

TEST(OverlayHost, NoReportReachesAnOwnerAfterTheHostIsGone)
{
    // Lives outside the block because the callback refers to it: a report arriving late would then
    // be counted instead of writing to a variable that is gone.
    int heard = 0;
    {
        Kr5ContentComponent content(nullptr, 1024, 647);
        auto& host = content.getOverlays();
        OverlayCallbacks callbacks;
        callbacks.shown = [&heard] { ++heard; };
        host.setCallbacks(OverlayId::sequencer, callbacks);
        // Leaves the "shown" report waiting on purpose, so that the host is destroyed with
        // something still to deliver.
        host.show(OverlayId::sequencer);
    }
    // Gives a message already posted the time to arrive. Without running the loop the count would
    // be 0 whether or not the report had been dropped.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(heard, 0);
}

TEST(OverlayHost, AnOverlayOpeningHidesTheTipOfTheControlItCovers)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    // Puts the content in a window of its own, so that it is really on screen and its points can
    // be turned into screen positions for the tip.
    content.addToDesktop(0);
    content.setVisible(true);
    auto& host = content.getOverlays();
    // Without a parent the tip is a window of its own, not a child that an overlay could simply
    // cover. The 700 ms delay does not matter, since displayTip shows it at once.
    juce::TooltipWindow tips(nullptr, 700);
    for (const auto id : {OverlayId::modifierEditor, OverlayId::preferences, OverlayId::tuner,
                          OverlayId::blockLibraryName, OverlayId::bankManager, OverlayId::browserChooser,
                          OverlayId::sequencer, OverlayId::presetList, OverlayId::pausedComm})
    {
        SCOPED_TRACE((int) id);
        // A knob's tip, up as the pointer rests on the knob.
        tips.displayTip(content.localPointToGlobal(juce::Point<int>(300, 300)), "Drive");
        // Checked in each round, since the overlay before hid the tip and a tip that never came up
        // would let the next check pass for nothing.
        ASSERT_TRUE(tips.isVisible());
        ASSERT_TRUE(host.show(id));
        EXPECT_FALSE(tips.isVisible()) << "the tip stays over the overlay";
        host.close(id);
    }
    content.removeFromDesktop();
}

TEST(OverlayHost, AnOverlayGivenAnotherKindOfOpeningOpensOnItsOwnDefaults)
{
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto& host = content.getOverlays();

    // The Manage view's opening is no save target for the list.
    ManageOpening manage;
    // A row the list could show, so that the count of 0 below proves it was ignored and not just
    // absent.
    manage.entries.add({"1", "Clean", {}, 0});
    host.show(OverlayId::presetList, manage);
    auto* list = host.get<PresetListContent>(OverlayId::presetList);
    EXPECT_EQ(list->getMode(), PresetListContent::choose);
    EXPECT_EQ(list->getNumEntries(), 0);
    host.close(OverlayId::presetList);

    TunerOpening tuner;
    tuner.midiChannel = 3;
    host.show(OverlayId::blockLibraryName, tuner);
    auto* prompt = host.get<BlockLibNameDialog>(OverlayId::blockLibraryName);
    // The prompt finds no mode in a tuner's opening and falls back to save.
    EXPECT_EQ(prompt->getMode(), BlockLibNameDialog::save);
    host.close(OverlayId::blockLibraryName);

    ListOpening rows;
    rows.mode = ListOpening::chooseTarget;
    host.show(OverlayId::tuner, rows);
    // The tuner takes its channel only from a TunerOpening; given list rows it stays at 0.
    EXPECT_EQ(host.get<TunerContent>(OverlayId::tuner)->getMidiChannel(), 0);
    host.close(OverlayId::tuner);
}
