#include "../librarian/ManageDialogs.h"
#include "../requests/RequestRig.h"
#include "MessagePump.h"
#include "RecordingMenus.h"
#include "dialogs/ExchangeDeviceOverlayMaker.h"
#include "dialogs/PresetListContent.h"
#include "editor/GridRig.h"
#include "exchange/ExchangeClient.h"
#include "exchange/MorvikChangeDlg.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5GlobalConfiguration.h"
#include "sim/ExchangeStandIn.h"

#include <gtest/gtest.h>

namespace
{
// The exchange window's dialog as a user meets it: the seeded stand-in
// exchange on 127.0.0.1 and the simulated unit behind the request engine.
struct StandInDevice
{
    // The port is known once standIn exists, so standIn must stay declared above client: members
    // are built in declaration order. The timeout is 2000 ms and the deadline 4000 ms.
    StandInDevice() : client(WebServer::fromHostSetting(standIn.hostSetting(), 2000, 4000))
    {
        rig.followUnitPresetChanges = true;
        rig.connect();
        service = ExchangeRequests::onServer(client);
        dlg.setDevice(rig.manager.get(), makeExchangeDeviceOverlays(&builtInSkin(), &settings));
        dlg.attach(&builtInSkin(), &settings, service.get(), {});
        SystemInfo system;
        system.known = 1;
        // The device and the service are in place before the device info goes in; settle() then
        // waits out the web requests, so a test starts with the presets listed.
        dlg.setDeviceInfo(rig.manager->firmware, system, 0);
        settle();
    }
    ~StandInDevice()
    {
        // Takes the dialog off the manager and stops it while each member still exists.
        dlg.setActive(false);
        dlg.setDevice(nullptr, {});
    }

    // The message loop for the web answers and the engine's ticks for the
    // unit, until done holds.
    bool runUntil(const std::function<bool()>& done, int limitMs = 8000)
    {
        return pumpUntil(
            [&]
            {
                // One tick per poll: without it the web answers would arrive but the unit's
                // requests would stand still.
                rig.tick();
                return done();
            },
            limitMs);
    }
    void settle()
    {
        // The dialog, the client and the engine must be quiet at the same moment, as work passes
        // from one to the next. The 20 ms after it run what was posted to the message loop at the
        // end.
        EXPECT_TRUE(runUntil([&] { return ! dlg.isBusy() && ! client.isBusy() && rig.manager->isIdle(); }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    void press(QVSPaintedButton* button)
    {
        // A fatal assertion leaves this helper, not the test that called it.
        ASSERT_NE(button, nullptr);
        button->notify(QVSEffectParam::eventClicked, true, 0);
    }
    // The image inside the preset file the stand-in serves for the selection.
    juce::MemoryBlock selectedPresetImage()
    {
        auto* table = dlg.table(MorvikChange::presetsTab);
        const auto* item = dlg.getResults(MorvikChange::presetsTab)[table->getSelectedRow()];
        const auto file = standIn.fileNamed(false, item->filename);
        PresetTranslator reader;
        // Byte 4 of the dump is passed as the model to read it for, so at least 5 bytes must be
        // there. A file that cannot be read gives an empty block.
        if (file.getSize() < 5 || ! reader.readSysEx(file, ((const uint8_t*) file.getData())[4]))
            return {};
        return reader.getSourceImage();
    }

    ScopedModelId model{10};
    RequestRig rig;
    ManageDialogs dialogs;
    RecordingMenus menus;
    Kr5GlobalConfiguration settings{juce::File()};
    ExchangeStandIn standIn;
    ExchangeClient client;
    std::unique_ptr<ExchangeRequests> service;
    MorvikChangeDlg dlg;
};
} // namespace

// Location names count eight to a letter from zero: 77 is 9 * 8 + 5, the tenth letter and the
// sixth place, so J6.
TEST(MorvikChangeDeviceStandIn, AStandInPresetAuditionedReachesTheEditBufferAndOneSavedReachesItsLocation)
{
    StandInDevice s;
    ASSERT_TRUE(s.standIn.isListening());
    ASSERT_GT(s.dlg.getTotalResults(MorvikChange::presetsTab), 0);

    const auto auditioned = s.selectedPresetImage();
    ASSERT_FALSE(auditioned.isEmpty());
    // If the buffer held this image already, the comparison after the audition would prove
    // nothing.
    ASSERT_NE(s.rig.unit.getPresetImage(SimulatedUnit::editBuffer), auditioned);
    s.press(s.dlg.details()->getAuditionButton());
    // Waiting for the paste's end as well keeps a dialog that is briefly not busy from ending the
    // wait too early.
    EXPECT_TRUE(s.runUntil([&] { return s.rig.ended(requestPastePreset) && ! s.dlg.isBusy(); }));
    s.settle();
    EXPECT_EQ(s.rig.unit.getPresetImage(SimulatedUnit::editBuffer), auditioned);
    EXPECT_TRUE(s.dlg.details()->getAuditionButton()->isEnabled());

    auto* table = s.dlg.table(MorvikChange::presetsTab);
    table->selectRow(1);
    const auto saved = s.selectedPresetImage();
    ASSERT_NE(s.rig.unit.getPresetImage(77), saved);
    s.press(s.dlg.details()->getSaveToDeviceButton());
    auto& chooser = *dynamic_cast<PresetListContent*>(s.dlg.device().getSlotChooser());
    EXPECT_TRUE(s.runUntil([&] { return chooser.isVisible(); }));
    chooser.chooseEntry(77);
    // The choice waits as a pending report; delivering it here starts the save without depending
    // on the message loop's timing.
    chooser.deliverPendingReport();
    EXPECT_TRUE(s.runUntil([&] { return ! s.dlg.isTransferPending(); }, 20000));
    s.settle();
    EXPECT_EQ(s.rig.unit.getPresetImage(77), saved);
    EXPECT_TRUE(s.dlg.details()->getAuditionButton()->isEnabled());
    // Its one box says where the preset went and that the unit holds it,
    // without the warning sign.
    EXPECT_TRUE(s.dialogs.alerts().isEmpty()) << s.dialogs.alerts().joinIntoString("\n");
    ASSERT_EQ(s.dialogs.informs().size(), 1);
    EXPECT_TRUE(s.dialogs.informs()[0].contains("The preset was saved to location J6; the unit holds it."))
        << s.dialogs.informs()[0];
}

TEST(MorvikChangeDeviceStandIn, APresetRecalledAtTheUnitBetweenThePasteAndTheStoreIsNotStoredOverTheLocation)
{
    StandInDevice s;
    ASSERT_GT(s.dlg.getTotalResults(MorvikChange::presetsTab), 1);
    s.dlg.table(MorvikChange::presetsTab)->selectRow(1);
    const auto download = s.selectedPresetImage();
    const auto ownImage = s.rig.unit.getPresetImage(77);
    ASSERT_NE(ownImage, download);
    // The counts of sent messages below must cover this save alone.
    s.rig.clearSent();

    s.press(s.dlg.details()->getSaveToDeviceButton());
    auto& chooser = *dynamic_cast<PresetListContent*>(s.dlg.device().getSlotChooser());
    EXPECT_TRUE(s.runUntil([&] { return chooser.isVisible(); }));
    chooser.chooseEntry(77);
    chooser.deliverPendingReport();
    // The download is in the edit buffer, the store not yet sent: someone
    // recalls another preset at the unit's panel.
    EXPECT_TRUE(s.runUntil([&] { return s.rig.unit.getPresetImage(SimulatedUnit::editBuffer) == download; }));
    // Checks that the test caught the gap it is about. Had the store gone out already, the recall
    // below would come too late to matter.
    ASSERT_TRUE(s.rig.sentOf(SYSEX_SAVE_PATCH).empty()) << "no moment between paste and store";
    // Index 12 is 1 * 8 + 4, so the alert must name it B5.
    s.rig.unit.recallFromPanel(12);
    EXPECT_TRUE(s.runUntil([&] { return ! s.dlg.isTransferPending(); }, 20000));
    s.settle();

    EXPECT_TRUE(s.rig.sentOf(SYSEX_SAVE_PATCH).empty());
    EXPECT_EQ(s.rig.unit.getPresetImage(77), ownImage) << "the location keeps its own preset";
    EXPECT_TRUE(s.dlg.details()->getSaveToDeviceButton()->isEnabled());
    ASSERT_EQ(s.dialogs.alerts().size(), 1) << s.dialogs.alerts().joinIntoString("\n");
    EXPECT_TRUE(s.dialogs.alerts()[0].startsWith(
        "Nothing was saved to location J6: the unit reported another preset (location B5)"))
        << s.dialogs.alerts()[0];
    EXPECT_FALSE(s.dialogs.alerts()[0].contains("the unit holds it"));
}
