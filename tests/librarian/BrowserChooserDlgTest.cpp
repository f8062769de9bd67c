/*
 * Runs the scan dialog with a real worker thread over presets written to a temporary folder, and
 * checks what reaches the list pane. A test starts a scan through the dialog's show or by a drop
 * on the pane, then calls pollToEnd in place of the timer, and presses the dialog's close button
 * as OK to hand the entries over. Button presses go through the message queue, so the loop must
 * run before their effect is checked. To look at a scan half way, a test holds the worker at a
 * chosen piece with two events. Native choosers and message boxes are recorded, so their texts can
 * be compared.
 */
#include "BrowserScanFiles.h"
#include "FifoFile.h"
#include "FileLimit.h"
#include "OverlayLog.h"
#include "RawNames.h"
#include "TestSupport.h"
#include "../editor/GridRig.h"
#include "../tools/shots/BrowserScenes.h"
#include "app/RecordingDialogs.h"
#include "librarian/BrowserChooserDlg.h"
#include "librarian/BrowserListComponent.h"
#include "model/Kr5GlobalConfiguration.h"

#include <gtest/gtest.h>

using namespace scanfiles;

namespace
{
// The bank in ScanRig is made of dumps for the same 5, while other/one.syx is made with 10. The
// tests expect that one to be listed for this unit too.
FirmwareInfo unit5()
{
    FirmwareInfo f;
    f.model = 5;
    return f;
}

// Polls as the timer would until the worker has ended.
void pollToEnd(BrowserChooserDlg& dialog)
{
    // The round limit keeps a scan that never ends from hanging the run: after 2000 rounds of at
    // least 1 ms the loop gives up, and the caller's own checks then fail.
    for (int i = 0; i < 2000 && dialog.isScanning(); ++i)
    {
        dialog.poll();
        juce::Thread::sleep(1);
    }
    // The loop may stop on its limit with the worker still running, so the thread gets up to 10 s
    // more. The poll after it lets the dialog take in what the worker left between the last round
    // and its end.
    dialog.getWorker().waitForThreadToExit(10000);
    dialog.poll();
}

juce::String barText(BrowserChooserDlg& dialog)
{
    return dialog.getProgressText();
}

// A dialog and a pane joined as in use, with one bank of 40 presets and one folder holding a
// single preset. The events are destroyed before the dialog, so a test that holds the worker must
// release it and see the scan end before the rig goes.
struct ScanRig
{
    ScanRig()
    {
        juce::MemoryBlock bank;
        // The 40 dumps, P0 to P39, lie end to end in one file, so the bank counts as one file but
        // gives 40 entries.
        for (int i = 0; i < 40; ++i)
        {
            const auto d = presetDump(5, "P" + juce::String(i));
            bank.append(d.getData(), d.getSize());
        }
        write(tmp.child("bank.syx"), bank);
        write(tmp.child("other/one.syx"), presetDump(10, "One"));
        dialog.setConfiguration(&settings);
        // This link works both ways: a drop on the pane starts the scan in this dialog, and OK in
        // the dialog fills this pane.
        pane.setScanDialog(&dialog);
        pane.setConfiguration(&settings);
        pane.setIdentity(unit5());
    }

    // The worker waits inside the bank until released.
    void holdAtPiece(int piece)
    {
        // Pieces count from 0, so holding at 5 stops the worker with pieces 0 to 4 done and five
        // entries found. The wait ends by itself after 10 s, so a test that fails before
        // signalling does not leave the thread stuck.
        dialog.getWorker().beforePiece = [this, piece](int p)
        {
            if (p == piece)
            {
                reached.signal();
                release.wait(10000);
            }
        };
    }

    juce::String bankPath() const { return tmp.child("bank.syx").getFullPathName(); }
    juce::String otherPath() const { return tmp.child("other").getFullPathName(); }

    // The folder comes first because the settings are built from a path inside it. Being first it
    // is also destroyed last, after the objects that use its files.
    TempFolder tmp;
    Kr5GlobalConfiguration settings{tmp.child("settings")};
    BrowserChooserDlg dialog;
    BrowserListComponent pane;
    juce::WaitableEvent reached, release;
};
} // namespace

TEST(BrowserChooserDlg, ShownWithoutPathsItWaitsForAFolderInTheTextsOfItsMode)
{
    BrowserChooserDlg dialog;
    // An empty path list starts no scan. The fourth argument sets the sub-folder box: false here
    // and true in the second show, and the box is checked against it both times.
    dialog.show(unit5(), browserModePresets, {}, false, false);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.getTitleLabel()->getText(), "BROWSE FOR PRESETS");
    EXPECT_EQ(dialog.getDescriptionLabel()->getText(),
              "Choose a directory. KR5-Edit will automatically scan it for Presets.");
    EXPECT_EQ(dialog.getRecursiveCheck()->getButtonText(), "Include sub-folders when scanning");
    EXPECT_EQ(dialog.getBankFilesCheck()->getButtonText(), "Include bank files when scanning");
    EXPECT_FALSE(dialog.getRecursiveCheck()->getToggleState());
    EXPECT_TRUE(dialog.getBankFilesCheck()->getToggleState());
    EXPECT_TRUE(dialog.getBrowseButton()->isEnabled());
    EXPECT_TRUE(dialog.getCancelButton()->isEnabled());
    EXPECT_FALSE(dialog.getCloseButton()->isEnabled());

    // The same dialog is shown again in another mode, so show itself has to set the texts and the
    // box anew each time.
    dialog.close();
    dialog.show(unit5(), browserModeUserCabs, {}, true, false);
    EXPECT_EQ(dialog.getTitleLabel()->getText(), "BROWSE FOR CABS");
    EXPECT_EQ(dialog.getDescriptionLabel()->getText(),
              "Choose a directory. KR5-Edit will automatically scan it for User Cabs.");
    EXPECT_TRUE(dialog.getRecursiveCheck()->getToggleState());
}

TEST(BrowserChooserDlg, CancelOrEscapeWhileIdleClosesWithResult3)
{
    // Escape acts within keyPressed. Return on a button only posts a click, so that branch runs
    // the message loop for 20 ms before the checks.
    for (const bool escape : {false, true})
    {
        BrowserChooserDlg dialog;
        OverlayLog log(dialog);
        dialog.show(unit5(), browserModePresets, {}, true, false);
        if (escape)
            EXPECT_TRUE(dialog.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
        else
            dialog.getCancelButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)),
                juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.getResult(), BrowserChooserDlg::resultClosed);
        const auto heard = log.take();
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), "closed");
    }
}

TEST(BrowserChooserDlg, ChooseFolderScansTheChosenFolderAndRemembersIt)
{
    ScanRig rig;
    // With nothing queued in files the chooser comes back as if dismissed. A queued folder is what
    // it picks on the next press.
    RecordingDialogs dialogs;
    rig.dialog.show(unit5(), browserModePresets, {}, true, false);
    rig.dialog.getBrowseButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(rig.dialog.isScanning()) << "a dismissed chooser changes nothing";
    EXPECT_TRUE(rig.dialog.isVisible());
    EXPECT_FALSE(rig.dialog.getCloseButton()->isEnabled());

    dialogs.files.push_back(rig.tmp.child("other"));
    rig.dialog.getBrowseButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // The folder is remembered and shown as soon as it is chosen, so both are checked before the
    // scan has been followed to its end.
    EXPECT_EQ(rig.settings.mruDirImport, rig.otherPath());
    EXPECT_EQ(rig.dialog.getDirectoryLabel()->getText(), rig.otherPath());
    pollToEnd(rig.dialog);
    EXPECT_EQ(rig.dialog.getProgressLabel()->getText(), "1 Presets Found");
    EXPECT_EQ(barText(rig.dialog), "Scan Complete.");
    EXPECT_TRUE(rig.dialog.getCloseButton()->isEnabled());
    EXPECT_EQ(dialogs.chooserTitles[0], "Choose a directory. KR5-Edit will automatically scan it for Presets.");
}

TEST(BrowserChooserDlg, CancelShowsCancellingUntilTheWorkerHasEndedAndOkStillDeliversTheEntries)
{
    ScanRig rig;
    rig.holdAtPiece(5);
    // A path in the list starts the scan at once, without the browse button.
    rig.dialog.show(unit5(), browserModePresets, {rig.bankPath()}, true, false);
    EXPECT_EQ(barText(rig.dialog), "Scanning...");
    EXPECT_FALSE(rig.dialog.getCloseButton()->isEnabled());
    // From here the worker is known to stand at piece 5. Without this wait, Escape could come
    // before anything had been found and the count of 5 below would be left to chance.
    ASSERT_TRUE(rig.reached.wait(10000));

    // While a scan runs, Escape asks it to stop and leaves the dialog open. Only an idle dialog
    // closes on it.
    EXPECT_TRUE(rig.dialog.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    rig.dialog.poll();
    EXPECT_TRUE(rig.dialog.isVisible());
    EXPECT_TRUE(rig.dialog.isScanning()) << "nothing killed it";
    EXPECT_EQ(barText(rig.dialog), "Cancelling...");
    // OK stays disabled until the worker has ended, so entries cannot be accepted while the worker
    // may still add to them.
    EXPECT_FALSE(rig.dialog.getCloseButton()->isEnabled());

    rig.release.signal();
    pollToEnd(rig.dialog);
    EXPECT_EQ(barText(rig.dialog), "Scan Canceled.");
    // The worker stops before it takes piece 5, so pieces 0 to 4 remain. A cancelled scan keeps
    // what it found.
    EXPECT_EQ(rig.dialog.getNumHeldEntries(), 5);
    EXPECT_TRUE(rig.dialog.getCloseButton()->isEnabled());

    rig.dialog.getCloseButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(rig.dialog.getResult(), BrowserChooserDlg::resultAccepted);
    EXPECT_EQ(rig.pane.getPresetEntries().size(), 5);

    // The next scan runs to its end: no lock was left held.
    rig.dialog.getWorker().beforePiece = nullptr;
    // With the hook gone the bank is read past piece 5 without a stop. The 40 also shows that the
    // five entries of the cancelled scan were dropped, as keeping them would give 45.
    rig.dialog.show(unit5(), browserModePresets, {rig.bankPath()}, true, false);
    pollToEnd(rig.dialog);
    EXPECT_EQ(rig.dialog.getNumHeldEntries(), 40);
}

TEST(BrowserChooserDlg, ClosingMidScanLeavesNothingForTheNextShow)
{
    ScanRig rig;
    rig.holdAtPiece(5);
    rig.dialog.show(unit5(), browserModePresets, {rig.bankPath()}, true, false);
    ASSERT_TRUE(rig.reached.wait(10000));
    // Unlike Escape, close takes the dialog down at once, although the worker is still waiting
    // inside the bank.
    rig.dialog.close();
    EXPECT_FALSE(rig.dialog.isVisible());
    EXPECT_EQ(rig.dialog.getResult(), BrowserChooserDlg::resultClosed);
    rig.release.signal();

    // The old worker may still be on its way out when this show comes. Had its five entries leaked
    // into the new scan, the count would be 6 and not 1.
    rig.dialog.show(unit5(), browserModePresets, {rig.otherPath()}, true, false);
    pollToEnd(rig.dialog);
    EXPECT_EQ(rig.dialog.getNumHeldEntries(), 1) << "only the new scan's entry";
    rig.dialog.getCloseButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_EQ(rig.pane.getPresetEntries().size(), 1);
    EXPECT_EQ(rig.pane.getPresetEntries()[0]->name, "One");
}

TEST(BrowserChooserDlg, OkReplacesThePaneListOrAppendsAfterAShiftDropAndStoresTheRecursiveChoice)
{
    ScanRig rig;
    rig.pane.scanDroppedFiles({rig.otherPath()}, false);
    pollToEnd(rig.dialog);
    // The click turns the box off, and the setting is read only after OK has been pressed.
    rig.dialog.getRecursiveCheck()->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    rig.dialog.getCloseButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(rig.settings.browserRecurseDirectories);
    ASSERT_EQ(rig.pane.getPresetEntries().size(), 1);

    rig.pane.setSearchText("nothing matches");
    // The same preset is scanned again and entries are not merged: 1 held plus 1 new gives 2.
    rig.pane.scanDroppedFiles({rig.tmp.child("other/one.syx").getFullPathName()}, true);
    pollToEnd(rig.dialog);
    rig.dialog.getCloseButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(rig.pane.getPresetEntries().size(), 2) << "appended";
    // The search text set above matches no entry, so leaving it in place would hide both rows.
    // Taking in a scan clears it.
    EXPECT_EQ(rig.pane.getSearchText(), "");
    EXPECT_EQ(rig.pane.getCells().size(), 2);

    rig.pane.scanDroppedFiles({rig.tmp.child("other/one.syx").getFullPathName()}, false);
    pollToEnd(rig.dialog);
    rig.dialog.getCloseButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(rig.pane.getPresetEntries().size(), 1) << "replaced";
}

TEST(BrowserChooserDlg, APipeDroppedOnTheListIsRefusedAndSaidWhileTheOtherFilesAreListed)
{
    ScanRig rig;
    RecordingDialogs dialogs;
    FifoFile fifo(rig.tmp.child("Lead 1.syx"));
    ASSERT_TRUE(fifo.wasMade());
    // Opening a pipe for reading blocks until somebody writes to it, and nobody does here. The
    // time limit shows that the scan never waited on it.
    const auto started = juce::Time::getMillisecondCounter();
    // The last two arguments are the position of the drop within the pane.
    rig.pane.filesDropped({fifo.path(), rig.tmp.child("other/one.syx").getFullPathName()}, 10, 40);
    pollToEnd(rig.dialog);
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 2000u);
    EXPECT_FALSE(fifo.heldAReader());
    EXPECT_EQ(rig.dialog.getProgressLabel()->getText(), "1 Presets Found");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].message, "1 file was not read:\n\n\"" + fifo.path() +
                                            "\" was not read: it is a pipe, not a file that holds data.");
    rig.dialog.getCloseButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(rig.pane.getPresetEntries().size(), 1);
}

TEST(BrowserChooserDlg, FilesNotReadAreSaidOnceWhenTheScanEndsWithHowManyWhichAndWhy)
{
    ScanRig rig;
    RecordingDialogs dialogs;
    // Large files beside the bank, in the folder and below it, and a pipe.
    juce::StringArray large;
    for (const auto* name : {"Big 1.syx", "other/Big 2.syx", "other/deeper/Big 3.syx"})
    {
        const auto big = rig.tmp.child(name);
        big.getParentDirectory().createDirectory();
        juce::FileOutputStream s(big);
        // Seeking to one byte short of the size and writing a single byte gives a file of exactly
        // 20 MB without writing its content.
        s.setPosition(20 * 1024 * 1024 - 1);
        s.writeByte(0);
        large.add(big.getFullPathName());
    }
    FifoFile fifo(rig.tmp.child("other/Lead 1.syx"));
    ASSERT_TRUE(fifo.wasMade());

    rig.dialog.show(unit5(), browserModePresets, {rig.tmp.get().getFullPathName()}, true, false);
    for (int i = 0; i < 4000 && rig.dialog.isScanning(); ++i)
    {
        // The message loop runs between polls so that a box posted too early would turn up here,
        // during the scan.
        rig.dialog.poll();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        ASSERT_TRUE(dialogs.boxes.empty()) << "nothing covers the count while the scan runs";
    }
    pollToEnd(rig.dialog);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // 40 from the bank and 1 from other/one.syx. The four files refused are the three large ones
    // and the pipe.
    EXPECT_EQ(rig.dialog.getProgressLabel()->getText(), "41 Presets Found");
    EXPECT_EQ(barText(rig.dialog), "Scan Complete.");
    ASSERT_EQ(dialogs.boxes.size(), 1u) << "one box for them all";
    const auto& said = dialogs.boxes[0].message;
    EXPECT_TRUE(said.startsWith("4 files were not read:\n")) << said;
    for (const auto& path : large)
        EXPECT_TRUE(said.contains("\"" + path + "\" was not read: it is 20.0 MB, and files larger than 16.0 MB"))
            << said;
    EXPECT_TRUE(said.contains("\"" + fifo.path() + "\" was not read: it is a pipe")) << said;

    // Past a few the rest are counted, not named.
    rig.tmp.child("more").createDirectory();
    for (int i = 4; i < 9; ++i)
    {
        juce::FileOutputStream s(rig.tmp.child("more/Big " + juce::String(i) + ".syx"));
        // One byte past 17 MB is just enough to be over the 16 MB limit.
        s.setPosition(17 * 1024 * 1024);
        s.writeByte(0);
    }
    dialogs.boxes.clear();
    rig.dialog.show(unit5(), browserModePresets, {rig.tmp.get().getFullPathName()}, true, false);
    pollToEnd(rig.dialog);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // The four refused before and the five new ones, 4 to 8, make 9. The box names five of them
    // and counts the other 4.
    EXPECT_TRUE(dialogs.boxes[0].message.startsWith("9 files were not read:\n")) << dialogs.boxes[0].message;
    EXPECT_TRUE(dialogs.boxes[0].message.endsWith("\n... and 4 more.")) << dialogs.boxes[0].message;
}

TEST(BrowserChooserDlg, PicturesShowTheBoxTheProgressFillAndAFavouriteStar)
{
    TempFolder tmp;
    BrowserChooserDlg dialog(&builtInSkin());
    juce::WaitableEvent release;
    // The scene leaves the worker held, so the picture shows a running scan however fast the
    // machine is. finishScan lets it go through the same event.
    ASSERT_TRUE(BrowserScenes::showMidScan(dialog, BrowserScenes::writeBank(tmp.get(), 40), release));
    auto running = dialog.createComponentSnapshot(dialog.getLocalBounds(), false);
    const auto box = dialog.getLook().boxBounds;
    EXPECT_EQ(running.getPixelAt(box.getX() + 8, box.getY() + 140), dialog.getLook().boxColour);
    const auto bar = dialog.getProgressBar()->getBounds();
    // The bar runs full while the scan goes on, in the accent colour.
    const auto fill = running.getPixelAt(bar.getX() + 4, bar.getCentreY());
    // Ranges are checked, not one exact colour, so shading within the fill does not fail the test.
    EXPECT_GT(fill.getRed(), 200);
    EXPECT_GT(fill.getGreen(), 140);
    EXPECT_LT(fill.getBlue(), 80);
    BrowserScenes::finishScan(dialog, release);
    EXPECT_EQ(dialog.getProgressText(), "Scan Complete.");

    BrowserListComponent pane;
    pane.buildFromSkin(&builtInSkin());
    BrowserScenes::fillPane(pane);
    auto picture = pane.createComponentSnapshot(pane.getLocalBounds(), false);
    int starRow = -1;
    for (int i = 0; i < pane.getCells().size() && starRow < 0; ++i)
        if (pane.getCells()[i].favouriteMark)
            starRow = i;
    ASSERT_GE(starRow, 0);
    // Rows are 20 high and start below the search strip, so row 2, for example, has its middle at
    // the strip height plus 50. The star is drawn around x = 11.
    const auto star = picture.getPixelAt(11, pane.getLook().searchStripHeight + starRow * 20 + 10);
    EXPECT_GT(star.getRed(), 200);
    EXPECT_LT(star.getBlue(), 80);
    for (int i = 0; i < pane.getCells().size(); ++i)
    {
        // A selected row has another background and a marked row has a star at this spot, so
        // neither can be compared with the plain background.
        if (pane.getCells()[i].favouriteMark || pane.getCells()[i].selected)
            continue;
        EXPECT_EQ(picture.getPixelAt(11, pane.getLook().searchStripHeight + i * 20 + 10),
                  pane.getLook().backgroundColour)
            << "no star on " << i;
    }
}

TEST(BrowserChooserDlg, RemoveAllEmptiesThePaneAtOnceLeavesTheFilesAndTheNextScanListsOnlyItsOwn)
{
    ScanRig rig;
    auto& pane = rig.pane;
    pane.setSize(200, 500);
    // The pane needs a window of its own to be painted on the screen, as the memory of removed
    // entries is given back only after that.
    pane.addToDesktop(0);
    pane.setVisible(true);
    int givenBack = 0;
    pane.onMemoryGivenBack = [&] { ++givenBack; };
    const auto scan = [&](const juce::String& path, bool shiftHeld)
    {
        pane.scanDroppedFiles({path}, shiftHeld);
        pollToEnd(rig.dialog);
        rig.dialog.getCloseButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    };
    const auto firstRow = [&]
    {
        // One pixel in the middle of the first row tells its state: the selection colour when
        // selected, the background when there is no row.
        const auto& look = pane.getLook();
        return pane.createComponentSnapshot(pane.getLocalBounds(), false)
            .getPixelAt(150, look.listBounds.getY() + look.cellHeight / 2);
    };
    const auto bytesOf = [](const juce::File& f)
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData(bytes);
        return bytes;
    };
    const auto bankBytes = bytesOf(rig.tmp.child("bank.syx"));
    const juce::String others[] = {rig.tmp.child("other/one.syx").getFullPathName(), rig.otherPath()};

    // Select all and Delete, then the menu's "Clear all entries".
    for (const bool byMenu : {false, true})
    {
        SCOPED_TRACE(byMenu ? "clear all entries" : "select all, Delete");
        scan(rig.bankPath(), false);
        ASSERT_EQ(pane.getCells().size(), 40);
        // This selects all 40 rows, which is why Delete below empties the whole pane.
        pane.selectCells(1);
        EXPECT_EQ(firstRow(), pane.getLook().selectionColour);
        // What the scan's refill gave back lands first, on a loaded machine late.
        for (int quiet = 0, last = givenBack, i = 0; quiet < 5 && i < 200; ++i)
        {
            // Five rounds in a row without a new count, about 50 ms, pass for quiet, and each
            // change starts the count again. After 200 rounds, about 2 s, the wait is given up.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
            quiet = givenBack == last ? quiet + 1 : 0;
            last = givenBack;
        }
        const int before = givenBack;
        if (byMenu)
        {
            pane.clearEntries();
            pane.sortEntries(BrowserListComponent::unsorted);
        }
        else
        {
            EXPECT_TRUE(pane.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
        }
        // No message loop has run since the removal, so the rows must be gone when the call
        // returns and not at a later update.
        EXPECT_TRUE(pane.getCells().isEmpty()) << "empty at once";
        EXPECT_TRUE(pane.getPresetEntries().isEmpty());
        EXPECT_EQ(pane.getNumSelectedCells(), 0);
        EXPECT_EQ(firstRow(), pane.getLook().backgroundColour) << "no row drawn";
        EXPECT_EQ(bytesOf(rig.tmp.child("bank.syx")), bankBytes) << "the files stay as they were";

        // With Shift the scan appends to what the pane holds: nothing.
        scan(others[byMenu ? 1 : 0], true);
        // One entry, not 41: the append found nothing of the bank left in the pane.
        ASSERT_EQ(pane.getPresetEntries().size(), 1);
        EXPECT_EQ(pane.getPresetEntries()[0]->name, "One");
        ASSERT_EQ(pane.getCells().size(), 1);
        EXPECT_EQ(pane.findEntry(pane.getCells()[0].id)->name, "One");
        for (int i = 0; i < 100 && givenBack == before; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        EXPECT_EQ(givenBack, before + 1) << "the memory goes back once the removal is on the screen";
        EXPECT_EQ(pane.getPresetEntries().size(), 1) << "what the scan listed since is kept";
    }

    // Taken down with a removal still to free: nothing leaks, nothing is used after.
    scan(rig.bankPath(), false);
    pane.selectCells(1);
    // The test ends without running the message loop again, so the removed entries are still
    // waiting to be freed when the rig is destroyed.
    pane.removeSelectedEntries();
}

TEST(BrowserChooserDlg, AFolderLeftOutForWantOfOpenFilesIsSaidWhenTheScanEnds)
{
    ScanRig rig;
    RecordingDialogs dialogs;
    // A preset at the bottom of folders deeper than the scan may hold open.
    juce::String deep = rig.tmp.child("deep").getFullPathName();
    // 80 nested folders against a limit of 12 open files: a scan that keeps each parent open while
    // it goes down must run out on the way.
    for (int i = 0; i < 80; ++i)
        deep << "/d";
    write(juce::File(deep + "/low.syx"), presetDump(5, "Low"));
    {
        // The limit holds for this block only, and the whole scan has to finish inside it. The
        // preset is written before, while files can still be opened freely.
        const FileLimit few(12);
        ASSERT_TRUE(few.wasLowered());
        rig.dialog.show(unit5(), browserModePresets, {rig.tmp.child("deep").getFullPathName()}, true, false);
        pollToEnd(rig.dialog);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(rig.dialog.getProgressLabel()->getText(), "0 Presets Found");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const auto& said = dialogs.boxes[0].message;
    // How deep the scan gets depends on the files the process already has open, so only the first
    // levels of the named path are checked.
    EXPECT_TRUE(said.startsWith("1 file was not read:\n\n\"" + rig.tmp.child("deep").getFullPathName() + "/d/d/"))
        << said;
    EXPECT_TRUE(said.endsWith("\" was not read: the program has too many files open.")) << said;

    // With the files back, the same scan finds the preset.
    dialogs.boxes.clear();
    rig.dialog.show(unit5(), browserModePresets, {rig.tmp.child("deep").getFullPathName()}, true, false);
    pollToEnd(rig.dialog);
    EXPECT_EQ(rig.dialog.getProgressLabel()->getText(), "1 Presets Found");
    EXPECT_TRUE(dialogs.boxes.empty());
}

namespace
{
// A file manager's text/uri-list entry for a path of raw bytes: every byte
// outside the unreserved set percent-encoded.
juce::String fileAddress(const std::string& path)
{
    juce::String address = "file://";
    for (const auto c : path)
    {
        // The cast keeps bytes above 0x7F positive, as a negative char would turn into eight hex
        // digits. Padding keeps small values at two: a line feed becomes %0A and a space %20.
        const auto b = (uint8_t) c;
        if (juce::CharacterFunctions::isLetterOrDigit((juce::juce_wchar) b) || b == '/' || b == '.' || b == '-' ||
            b == '_')
            address += juce::String::charToString((juce::juce_wchar) b);
        else
            address += "%" + juce::String::toHexString((int) b).paddedLeft('0', 2).toUpperCase();
    }
    return address;
}

// The paths the framework's X11 drop hands filesDropped for such a list.
juce::StringArray pathsAsDropped(const juce::StringArray& uriList)
{
    // The framework's decoder turns a plus sign into a space, so each one is first written as %2B
    // and comes back as a plus.
    juce::StringArray files;
    for (const auto& line : uriList)
        files.add(juce::URL::removeEscapeChars(line.replace("+", "%2B").replace("file://", {}, true)));
    return files;
}
} // namespace

// Names that are not UTF-8 reach the pane through the framework's decoding
// of the dropped address, past every check of ours.
TEST(BrowserChooserDlg, ADroppedNameThatIsNotUtf8IsListedOrRefusedWithAWordAndNeverReadsAnotherFile)
{
    struct Row
    {
        const char* what;
        std::string name; // in sub/
    };
    // A lax decoder would take the third name for ../preset.syx and so leave sub/. The others test
    // different ways for bytes to be invalid.
    const Row rows[] = {
        {"overlong forms", overlongName(".syx")},
        {"overlong dots and slashes", "\xC0\xAE\xE0\x80\xAF\xF0\x80\x80\xAF" + overlongName(".syx")},
        {"overlong dots before the name", "\xC0\xAE\xC0\xAE\xC0\xAFpreset.syx"},
        {"a surrogate, a value past U+10FFFF and a cut sequence", "\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82.syx"},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        ScanRig rig;
        RecordingDialogs dialogs;
        const auto sub = rig.tmp.child("sub");
        ASSERT_TRUE(sub.createDirectory());
        // What "../preset.syx" would name, and a file in its place below.
        write(rig.tmp.child("preset.syx"), presetDump(5, "One folder up"));
        // The two presets differ in name, so the entry listed tells which of the files was read.
        ASSERT_TRUE(writeRaw(sub, r.name, presetDump(5, "Where named")));

        rig.pane.filesDropped(pathsAsDropped({fileAddress(sub.getFullPathName().toStdString() + "/" + r.name)}), 10,
                              40);
        pollToEnd(rig.dialog);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        rig.dialog.getCloseButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);

        // Either outcome is accepted for a name: its own preset listed, or a refusal in one box.
        // An entry from any other file fails here.
        for (const auto* e : rig.pane.getPresetEntries())
            EXPECT_EQ(e->name, "Where named");
        if (rig.pane.getPresetEntries().isEmpty())
        {
            if (dialogs.boxes.size() != 1u)
            {
                // Skipping to the next row keeps the remaining names tested, and avoids reading a
                // first box that may not exist.
                ADD_FAILURE() << "neither listed nor refused with a word";
                continue;
            }
            EXPECT_TRUE(dialogs.boxes[0].message.startsWith("1 file was not read:\n")) << dialogs.boxes[0].message;
            EXPECT_TRUE(dialogs.boxes[0].message.contains("\"" + sub.getFullPathName() + "/"))
                << dialogs.boxes[0].message;
            EXPECT_TRUE(dialogs.boxes[0].message.endsWith("\" was not read: its name is not valid UTF-8."))
                << dialogs.boxes[0].message;
        }
    }
}
