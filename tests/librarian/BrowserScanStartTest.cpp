// A scan announces its start, so the Manage view keeps the user off its grid
// from the first moment, not only once the scan has ended.

#include "../requests/RequestRig.h"
#include "BrowserScanFiles.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserChooserDlg.h"
#include "model/Kr5GlobalConfiguration.h"

#include <gtest/gtest.h>

using namespace scanfiles;

namespace
{
// Registers with the dialog on construction and deregisters on destruction, so it has to be
// destroyed before the dialog it refers to; declaring it after the dialog in the test sees to
// that. Results are kept in the order heard.
struct HeardResults : BrowserChooserDlg::ResultListener
{
    explicit HeardResults(BrowserChooserDlg& d) : dialog(d) { dialog.addResultListener(this); }
    ~HeardResults() override { dialog.removeResultListener(this); }
    void scanResult(BrowserChooserDlg::Result result) override { results.push_back(result); }

    BrowserChooserDlg& dialog;
    std::vector<int32_t> results;
};

void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

// Joins the worker's thread first, for at most ten seconds, and then calls poll() by hand, so the
// dialog takes up the finished scan at a known point of the test.
void pollToEnd(BrowserChooserDlg& dialog)
{
    dialog.getWorker().waitForThreadToExit(10000);
    dialog.poll();
}
} // namespace

TEST(BrowserScanStart, TheDialogSaysAScanRunsAndTheManageViewDisablesItsControlsUntilTheOutcome)
{
    RequestRig rig;
    rig.connect();
    TempFolder tmp;
    juce::MemoryBlock bank;
    for (const auto* name : {"One", "Two", "Three"})
        bank.append(presetDump(5, name).getData(), presetDump(5, name).getSize());
    write(tmp.child("bank.syx"), bank);
    Kr5GlobalConfiguration settings{tmp.child("settings")};
    // The Manage view's note at each opening would stand between the test and the scan.
    settings.promptManagerLoad = false;

    BrowserChooserDlg dialog;
    dialog.setConfiguration(&settings);
    BankManagerListContent view;
    view.setPresetManager(rig.manager.get());
    view.setSettings(&settings);
    view.setScanDialog(&dialog);
    view.getBrowserList().setScanDialog(&dialog);
    view.open({}, -1, false);
    HeardResults heard(dialog);

    // The hook runs on the worker's thread. Pieces count from 0, so the scan halts before the
    // second of the three presets and stays there until release is signalled, while this thread
    // looks at the view. Both waits give up after ten seconds, so a failing test still ends.
    juce::WaitableEvent reached, release;
    dialog.getWorker().beforePiece = [&](int piece)
    {
        if (piece == 1)
        {
            reached.signal();
            release.wait(10000);
        }
    };
    FirmwareInfo unit;
    unit.model = 5;
    dialog.show(unit, browserModePresets, {tmp.child("bank.syx").getFullPathName()}, true, false);
    ASSERT_TRUE(reached.wait(10000));
    pump();
    EXPECT_EQ(heard.results, std::vector<int32_t>{BrowserChooserDlg::resultScanning});
    EXPECT_FALSE(view.getGrid().isEnabled()) << "disabled while the scan runs";
    EXPECT_FALSE(view.getBrowserList().isEnabled());

    release.signal();
    pollToEnd(dialog);
    EXPECT_FALSE(view.getGrid().isEnabled()) << "the results still wait for OK";
    dialog.getCloseButton()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    pump();
    // The last result is compared, not the whole list, because others may have been heard on the
    // way.
    EXPECT_EQ(heard.results.back(), BrowserChooserDlg::resultAccepted);
    EXPECT_TRUE(view.getGrid().isEnabled());
    EXPECT_EQ(view.getBrowserList().getPresetEntries().size(), 3);

    // A scan cut short by closing gives the controls back as well.
    reached.reset();
    release.reset();
    dialog.show(unit, browserModePresets, {tmp.child("bank.syx").getFullPathName()}, true, false);
    ASSERT_TRUE(reached.wait(10000));
    pump();
    EXPECT_FALSE(view.getGrid().isEnabled());
    // The worker is still held at piece 1 here. Signalling release only after close() makes
    // certain that the close meets an unfinished scan, not one that ended by itself.
    dialog.close();
    release.signal();
    pump();
    EXPECT_TRUE(view.getGrid().isEnabled());
    EXPECT_EQ(heard.results.back(), BrowserChooserDlg::resultClosed);
    view.setPresetManager(nullptr);
}
