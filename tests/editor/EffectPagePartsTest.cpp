/*
 * Checks the classes behind the effect page one at a time, calling them directly with hand-made
 * values and a null engine where one is asked for. Each test builds its own objects, so nothing
 * carries over between tests, but inside a test the order of calls matters, as later checks build
 * on the queue, names or files that earlier ones left. The tests that touch files work in a
 * temporary folder and have dialogs recorded.
 */
#include "TestSupport.h"
#include "app/RecordingDialogs.h"
#include "editor/EffectLibraryPanel.h"
#include "editor/EffectLiveValues.h"
#include "editor/EffectPageDefinitions.h"
#include "editor/EffectPageView.h"
#include "editor/EffectParamTraffic.h"
#include "midi/BlockTypeTable.h"
#include "model/EffectDefinitionsCache.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "widgets/DropDownLargeList.h"

#include <gtest/gtest.h>

// The effect page's parts, each without a window or a unit.

TEST(EffectParamTrafficPart, ParkedValuesKeepTheNewestPerParameterAndGoOutLongestWaitingFirst)
{
    EffectParamTraffic traffic;
    // Block 0 is also what firstParked reports for an empty queue, so a value parked under it
    // could not be told from none.
    traffic.park(0, 7, 1);
    EXPECT_EQ(traffic.parkedCount(), 0u) << "block 0 stands for nothing";

    traffic.park(112, 3, 10);
    traffic.park(113, 3, 20);
    // Replaces the 10 parked above without moving it: the queue holds 112 with 11, then 113 with
    // 20.
    traffic.park(112, 3, 11);
    ASSERT_EQ(traffic.parkedCount(), 2u);
    EXPECT_TRUE(traffic.isParked(112, 3));
    EXPECT_FALSE(traffic.isParked(112, 4));
    EXPECT_EQ(traffic.firstParked().value, 11) << "the newest value in the oldest place";
    EXPECT_TRUE(traffic.hasWork());

    EffectParamTraffic::ParkedChange out;
    ASSERT_TRUE(traffic.takeParked(out));
    EXPECT_EQ(out.blockId, 112);
    ASSERT_TRUE(traffic.takeParked(out));
    EXPECT_EQ(out.blockId, 113);
    EXPECT_FALSE(traffic.takeParked(out));
    EXPECT_EQ(traffic.firstParked().blockId, 0);
    EXPECT_FALSE(traffic.hasWork());

    traffic.park(112, 3, 1);
    EXPECT_FALSE(traffic.startSetParam(nullptr, 112, 3, 1, 1)) << "no engine: nothing starts";
    EXPECT_TRUE(traffic.isParked(112, 3)) << "and the value still waits";
    traffic.sendParked(nullptr);
    EXPECT_EQ(traffic.parkedCount(), 1u);
    traffic.clearParked();
    EXPECT_EQ(traffic.parkedCount(), 0u);
}

TEST(EffectLiveValuesPart, ALooperReportIsStoredBitByBitAndTheFirstMarksTheValuesNew)
{
    Kr5EffectManager model;
    EXPECT_TRUE(EffectLiveValues::storeLooperState(model, 0, {0x41, 90}));
    EXPECT_FALSE(EffectLiveValues::storeLooperState(model, 0, {0x41, 90})) << "the values exist now";

    struct Case
    {
        int16_t param;
        uint16_t value;
    };
    // The stored value is the masked bit, not 0 or 1, and the parameter number does not follow the
    // bit's position: 0x41 gives 0x01 for 16 and 0x40 for 20, while 17 and 22 read 0. The second
    // number, 90, goes to 0xF000 unchanged.
    for (const auto& c : {Case{16, 0x01}, Case{17, 0}, Case{20, 0x40}, Case{22, 0}, Case{(int16_t) 0xF000, 90}})
    {
        ParamReply reply;
        ASSERT_TRUE(model.getParameterValue(169, c.param, 0, reply)) << c.param;
        EXPECT_EQ(reply.value, c.value) << c.param;
    }
}

TEST(EffectLiveValuesPart, CurveWordsAreFourteenBitSignedAndRefreshIdsCollectUntilCleared)
{
    EffectLiveValues live;
    int32_t words[128] = {};
    words[0] = 8191;
    words[1] = 0x2000;
    words[2] = 0x3FFF;
    words[3] = 0x14000; // only the low fourteen bits count
    const float* curve = live.decodeGraph(words);
    EXPECT_FLOAT_EQ(curve[0], 1.0f);
    EXPECT_FLOAT_EQ(curve[1], -8192.0f / 8191.0f);
    EXPECT_FLOAT_EQ(curve[2], -1.0f / 8191.0f);
    EXPECT_FLOAT_EQ(curve[3], 0.0f);
    // decodeGraph returns a pointer into live itself, so it stays usable only as long as that
    // object does.
    EXPECT_EQ(curve, live.getGraphCurve().data());

    live.addRefreshIds({3, 4});
    live.addRefreshId(7);
    EXPECT_EQ(live.getRefreshIds(), (juce::Array<int16_t>{3, 4, 7}));
    live.clearRefreshIds();
    EXPECT_TRUE(live.getRefreshIds().isEmpty());
}

TEST(EffectLibraryPanelPart, TheListSortsNaturallyAndTypedNamesAreCheckedAgainstTheBlockType)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TempFolder folder;
    RecordingDialogs dialogs;
    Kr5BlockLibraryManager library{[&folder] { return folder.get().getFullPathName(); }};
    const uint16_t delay1 = 112;
    const int32_t type = lookupBlockType(delay1);
    auto add = [&](const juce::String& name)
    {
        auto* e = library.newEntry(type);
        e->name = name;
        return e;
    };
    // Added out of order and with mixed case, so that neither order of creation nor plain text
    // comparison, which puts "Lead 10" before "Lead 2", gives the expected list.
    add("Lead 10");
    auto* second = add("lead 9");
    add("Lead 2");
    library.setLoadedEntry(delay1, second->serial);

    EffectLibraryPanel panel;
    panel.setOwnedDropDown(std::make_unique<DropDownLargeList>(nullptr));
    panel.setColours(0xff00ff00, 0xffff0000);
    panel.fill(&library, delay1);
    auto* list = panel.getOwnedDropDown();
    ASSERT_EQ(list->getItems().size(), 3);
    EXPECT_EQ(list->getItems()[0]->text, "Lead 2");
    EXPECT_EQ(list->getItems()[1]->text, "lead 9");
    EXPECT_EQ(list->getItems()[2]->text, "Lead 10");
    EXPECT_EQ(list->getValue(), second->serial) << "the entry loaded into the block";
    EXPECT_EQ(list->getItemColour(), 0xff00ff00u) << "the block holds the entry as loaded";
    library.loadedEntries[0]->flag = 0;
    panel.applyColour(&library, delay1);
    EXPECT_EQ(list->getItemColour(), 0xffff0000u) << "changed since";

    // The prompt keeps the entry's id, not a pointer, so the name check can notice at the end that
    // the entry has been removed.
    panel.setPrompt({NamePromptOpening::rename, second->uniqueId, &library});
    struct Case
    {
        const char* typed;
        EffectLibraryPanel::NameCheck outcome;
    };
    using N = EffectLibraryPanel::NameCheck;
    // Order matters: "lead 9" counts as unchanged only before the last case renames the entry, and
    // "Lead 2" is refused because another entry of the same type has it.
    for (const auto& c :
         {Case{"   ", N::empty}, Case{"Lead 2", N::inUse}, Case{"lead 9", N::unchanged}, Case{"  Lead 3 ", N::named}})
        EXPECT_EQ(panel.applyName(nullptr, c.typed), c.outcome) << c.typed;
    EXPECT_EQ(second->name, "Lead 3") << "trimmed";

    library.removeEntry(second->uniqueId, true);
    EXPECT_EQ(panel.applyName(nullptr, "Lead 4"), N::entryGone);
}

TEST(EffectPageDefinitionsPart, AFileWrittenForOneUnitIsReadBackOnlyForThatModelAndFirmware)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TempFolder folder;
    RecordingDialogs dialogs;
    Kr5GlobalConfiguration settings(folder.child("user"));
    settings.effectDefsDir = juce::File::addTrailingSeparator(folder.child("defs").getFullPathName());

    FirmwareInfo unit;
    unit.major = 3;
    unit.minor = 2;
    unit.model = (uint8_t) kr5ModelId;
    Kr5EffectManager written;
    written.firmwareMajor = 3;
    written.firmwareMinor = 2;
    written.addEffectType(20)->addParameter(1)->valueLabels = {"Off", "On"};
    EffectPageDefinitions definitions;
    definitions.setIdentity(unit);
    definitions.write(&written, &settings);
    // The file is found by folder and model alone, so the firmware has to be compared when it is
    // read: written for 3.2, it must give nothing to a 3.3 unit.
    ASSERT_TRUE(EffectDefinitionsCache::getFile(settings.effectDefsDir, unit.model).existsAsFile());

    Kr5EffectManager read;
    definitions.read(&read, &settings);
    EXPECT_EQ(definitions.getModelIdRead(), kr5ModelId);
    EXPECT_EQ(read.effectTypes.size(), 1) << "the same unit: the file is used";

    unit.minor = 3;
    definitions.setIdentity(unit);
    definitions.read(&read, &settings);
    // The type from the first read must go too, or the new firmware would be described with old
    // definitions.
    EXPECT_TRUE(read.effectTypes.isEmpty()) << "other firmware: nothing of the file is trusted";
    EXPECT_EQ(read.firmwareMinor, 3);

    // The part's own model wins over the one a call is given.
    Kr5EffectManager own;
    // Back to 3.2, so the file matches again and the only thing under test is which catalogue it
    // fills.
    unit.minor = 2;
    definitions.setIdentity(unit);
    definitions.setModel(&own);
    definitions.read(&read, &settings);
    EXPECT_EQ(own.effectTypes.size(), 1);
}

TEST(EffectPageViewPart, MovingToAnotherPageRemembersTheOneLeft)
{
    EffectPageView view;
    EXPECT_FALSE(view.movePageIndex(0)) << "already there";
    EXPECT_TRUE(view.movePageIndex(2));
    EXPECT_TRUE(view.movePageIndex(1));
    EXPECT_EQ(view.getPreviousPageIndex(), 2);
    // A move would have made the previous page 1, the one being left; setPageIndex changes the
    // current page only.
    view.setPageIndex(4);
    EXPECT_EQ(view.getPreviousPageIndex(), 2) << "a plain set leaves it";
}
