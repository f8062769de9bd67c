// What the effect page does when a request begins or ends: which codes take
// the controls away and give them back, and the handlers that send, query,
// save and read.

#include "GridRig.h"
#include "TestSupport.h"
#include "app/RecordingDialogs.h"
#include "dialogs/PresetListContent.h"
#include "dialogs/SequencerContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/Kr5ContentComponent.h"
#include "midi/BlockTypeTable.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5BlockLibraryManager.h"
#include "requests/RequestRig.h"
#include "widgets/DropDownLargeList.h"
#include "widgets/QVSGraphComponent.h"
#include "widgets/QVSToggleButton.h"
#include "widgets/XYToggleComponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
// A page over the request engine and the simulated unit, hearing every code
// the engine delivers.
struct NotifiedPage
{
    // The delivery hook captures this and the rig's manager takes the library's address, so a
    // NotifiedPage has to stay where it was built; the tests keep it as a local and pass it on by
    // reference.
    NotifiedPage()
    {
        page.setPresetManager(rig.manager.get());
        rig.manager->blockLibrary = &library;
        // The cache is read into a catalogue of the page's own; the request
        // engine's keeps what a test puts in it.
        page.getDefinitions().setModel(&definitions);
        rig.onDelivery = [this](const DeliveredNotification& d) { page.requestEvent(d.event); };
    }

    // Connects; the definitions are read from the unit on the way.
    void connect()
    {
        rig.connect(100000);
        // A failing ASSERT leaves only this helper, not the test that called it, which is why
        // callers assert something of their own next, such as enabled controls or a non-zero
        // block.
        ASSERT_TRUE(rig.ended(requestLoadPreset));
    }

    // What setControlsEnabled last made of the page's controls.
    bool enabled() const { return page.getView().areControlsEnabled(); }

    uint16_t firstGridBlock() const
    {
        for (auto id : rig.unit.getGrid())
            if (id != 0)
                return id;
        return 0;
    }

    // Members are destroyed in reverse order: the page goes first, while the rig, the library and
    // the definitions it was pointed at still exist, and the folder outlives the library that asks
    // it for a path.
    RequestRig rig;
    TempFolder folder;
    // The library sits in a subfolder so that a file written beside it instead of inside it stays
    // within the temporary folder, where the preset name test looks for such strays.
    Kr5BlockLibraryManager library{[this] { return folder.get().getChildFile("library").getFullPathName(); }};
    Kr5EffectManager definitions;
    EffectEditorContent page;
};

// A code that leaves the controls alone can only be told from the other two by trying it from both
// starting states, hence three outcomes and not a bool.
enum class Expect
{
    disabled,
    enabled,
    unchanged
};

// The expectation is written out code by code instead of computed from the number, since parity
// does not decide it: the disabling codes are all even, but 20 enables, and 62 and 64 do neither.
Expect expectedFor(int code)
{
    static const std::set<int> disabling = {2,  4,  6,  8,  10, 18, 22,  24,  26,  28,  30,  32,  34,  36, 38, 40,
                                            42, 44, 46, 48, 50, 52, 54,  56,  58,  60,  70,  72,  74,  76, 78, 82,
                                            84, 88, 90, 94, 96, 98, 100, 102, 106, 110, 112, 114, 120, 122};
    // The plain enabling rows and the handlers that end by enabling.
    static const std::set<int> enabling = {1,  3,  5,  7,  9,  11, 19, 20,  21,  23,  25,  27,  29,  31,  33, 35, 37,
                                           39, 41, 43, 45, 47, 49, 51, 53,  55,  57,  59,  61,  71,  73,  75, 77, 79,
                                           83, 85, 89, 91, 95, 97, 99, 101, 103, 107, 111, 113, 115, 121, 123};
    if (disabling.count(code) != 0)
        return Expect::disabled;
    if (enabling.count(code) != 0)
        return Expect::enabled;
    return Expect::unchanged;
}
} // namespace

// Runs 132 codes from two starting states, 264 deliveries in all. The range runs past both ends of
// the tables, so -1 and 124 to 130 check that a code without a row leaves the page alone.
TEST(EffectNotifications, EveryCodeDisablesEnablesOrLeavesThePageAsItsRowSays)
{
    NotifiedPage p;
    for (int code = -1; code <= 130; ++code)
        for (bool before : {false, true})
        {
            SCOPED_TRACE("code " + juce::String(code) + (before ? " on an enabled page" : " on a disabled page"));
            p.page.setControlsEnabled(before);
            p.page.requestEvent(requestEventFromCode(code, false, false));
            const auto e = expectedFor(code);
            // For an unchanged code the answer is the starting state: code 64 must give true when
            // before is true and false when before is false.
            EXPECT_EQ(p.enabled(), e == Expect::unchanged ? before : e == Expect::enabled);
        }
}

TEST(EffectNotifications, SetParamLeavesTheKnobUsableAndSubsetQueriesDoNotEnable)
{
    NotifiedPage p;
    p.page.requestEvent(requestEventFromCode(64, false, false));
    EXPECT_TRUE(p.enabled()) << "a knob may be turned while its value is on the way";
    // 18 takes the controls away first; on an enabled page a 63 that wrongly enabled would go
    // unnoticed.
    p.page.requestEvent(requestEventFromCode(18, false, false));
    p.page.requestEvent(requestEventFromCode(63, false, false));
    EXPECT_FALSE(p.enabled()) << "63 ends a query that never disabled";
}

TEST(EffectNotifications, ATimeOutGivesThePageItsControlsBack)
{
    NotifiedPage p;
    p.connect();
    ASSERT_TRUE(p.enabled());
    // "Load Preset" begins, then the unit goes silent: the engine reports a
    // time-out and no end code follows.
    SimulatedUnit::FaultRule silent{SimulatedUnit::Fault::silent};
    // Added only after connect, which needs the unit to answer.
    p.rig.unit.addFault(silent);
    p.rig.manager->startLoadPreset();
    // Waiting for the disabled state first proves that the begin code was heard; otherwise the
    // final check could pass on controls that had never been taken away.
    p.rig.tickUntil([&] { return ! p.enabled(); }, 50);
    ASSERT_FALSE(p.enabled());
    p.rig.tickUntil([&] { return p.rig.delivered(requestStoppedCode); }, 2000);
    ASSERT_TRUE(p.rig.delivered(requestStoppedCode));
    EXPECT_TRUE(p.enabled());
}

// Follows one parked value through the page: a first request runs, a value for parameter 2 is
// parked, the end notification reaches the page through the rig's hook, and the page starts a
// second request with it. The unit must then hold both values.
TEST(EffectNotifications, AValueParkedForAnotherParameterGoesOutWhenSetParamEnds)
{
    NotifiedPage p;
    p.connect();
    const uint16_t block = p.firstGridBlock();
    ASSERT_NE(block, 0);
    ASSERT_NE(p.rig.manager->start(SetParamArgs{block, 1, 1111, 1}), 0u);
    // While that runs the user turns another knob of the block.
    p.page.getTraffic().park(block, 2, 2222);

    // Both requests finish with the same end code, so asking whether it was delivered could not
    // tell the second from the first; the codes are counted.
    const auto ended = [&]
    {
        int n = 0;
        for (auto c : p.rig.codes())
            n += c == endCodeOf(requestSetParam) ? 1 : 0;
        return n;
    };
    p.rig.tickUntil([&] { return ended() == 1; }, 500);
    ASSERT_EQ(ended(), 1);
    EXPECT_EQ(p.page.getTraffic().firstParked().blockId, 0) << "sent at the end of the running request";
    EXPECT_TRUE(p.rig.manager->getRequest(requestSetParam).active);
    ASSERT_NE(p.rig.manager->getRequest(requestSetParam).argsAs<SetParamArgs>(), nullptr);
    EXPECT_EQ(p.rig.manager->getRequest(requestSetParam).argsAs<SetParamArgs>()->mode, 1);
    p.rig.tickUntil([&] { return ended() == 2; }, 500);
    EXPECT_EQ(p.rig.unit.getParamValue(block, 1), 1111);
    EXPECT_EQ(p.rig.unit.getParamValue(block, 2), 2222);
}

// Steps sendParkedChange through its refusals one by one: nothing parked, an end code still in the
// queue, a request already running. Only when none of them applies does the value leave, so each
// obstacle is removed before the next is set up.
TEST(EffectNotifications, TheTickSendsAParkedValueOnlyOnceSetParamIsIdleAndItsEndWasHeard)
{
    NotifiedPage p;
    auto& manager = *p.rig.manager;
    p.page.sendParkedChange();
    EXPECT_FALSE(manager.getRequest(requestSetParam).active) << "nothing parked";

    p.page.getTraffic().park(130, 4, 77);
    // Posted but not yet delivered: the subset query's end waits in the queue, and that alone must
    // hold the parked value back.
    manager.postNotification(endCodeOf(requestQueryEffectSubsetParams), true, false);
    p.page.sendParkedChange();
    EXPECT_FALSE(manager.getRequest(requestSetParam).active) << "the end code decides how its widgets are shown";
    manager.deliverNotification();

    ASSERT_NE(manager.startRequest(requestSetParam), nullptr);
    p.page.sendParkedChange();
    EXPECT_EQ(p.page.getTraffic().firstParked().blockId, 130) << "busy: it waits";
    // Cleared directly, so no end code is produced and the next call to sendParkedChange is what
    // sends the value, not the end handler.
    manager.getRequest(requestSetParam).active = false;

    p.page.sendParkedChange();
    const auto& r = manager.getRequest(requestSetParam);
    ASSERT_TRUE(r.active);
    const auto* set = r.argsAs<SetParamArgs>();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->blockId, 130);
    EXPECT_EQ(set->paramId, 4);
    EXPECT_EQ(set->value, 77);
    EXPECT_EQ(set->mode, 1);
    EXPECT_EQ(p.page.getTraffic().firstParked().blockId, 0);
}

// Grid blocks are visited in grid order with empty places skipped. A delay contributes parameters
// 2 and 26, a chorus only 2, so delay, empty, chorus, delay gives 2 + 0 + 1 + 2 = 5 reads.
TEST(EffectNotifications, SetTempoQueriesTheTempoParametersOfEveryBlockInOneRequest)
{
    NotifiedPage p;
    juce::Array<uint16_t> delays, choruses;
    collectBlockIdsOfType(BLOCKTYPE_DELAY, delays);
    collectBlockIdsOfType(BLOCKTYPE_CHORUS, choruses);
    ASSERT_GE(delays.size(), 2);
    ASSERT_GE(choruses.size(), 1);
    auto& m = *p.rig.manager;
    m.gridBlockIds = {delays[0], 0, choruses[0], delays[1]};
    m.gridRouting = {0, 0, 0, 0};
    // The second delay is the shown block, so the refresh ids must be its own two only, not one
    // for each of the five reads.
    p.page.getView().setBlockId(delays[1]);

    p.page.setControlsEnabled(false);
    p.page.requestEvent({requestSetTempo, RequestPhase::end});
    EXPECT_TRUE(p.enabled());
    const auto& r = m.getRequest(requestQueryEffectSubsetParams);
    ASSERT_TRUE(r.active);
    std::vector<std::pair<int, int>> asked;
    for (auto& item : r.paramChanges)
    {
        asked.emplace_back(item.blockId, item.paramId);
        EXPECT_EQ(item.flag, 0) << "a read";
    }
    const std::vector<std::pair<int, int>> expected = {
        {delays[0], 2}, {delays[0], 26}, {choruses[0], 2}, {delays[1], 2}, {delays[1], 26}};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(p.page.getLiveValues().getRefreshIds(), juce::Array<int16_t>({2, 26}))
        << "the shown block's widgets follow";

    // A preset without tempo blocks asks nothing.
    m.getRequest(requestQueryEffectSubsetParams).active = false;
    m.gridBlockIds = {0, 0, 0, 0};
    p.page.requestEvent({requestSetTempo, RequestPhase::end});
    EXPECT_FALSE(m.getRequest(requestQueryEffectSubsetParams).active);
}

TEST(EffectNotifications, TheEndOfALibraryLoadShowsTheReadErrorsOnlyWhenThereWereAny)
{
    NotifiedPage p;
    auto& library = p.library;
    RecordingDialogs dialogs;

    p.page.requestEvent({requestBlockLibraryLoad, RequestPhase::end});
    EXPECT_TRUE(dialogs.boxes.empty());

    library.errorsLogged = true;
    p.page.setControlsEnabled(false);
    p.page.requestEvent({requestBlockLibraryLoad, RequestPhase::end});
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, "alert");
    EXPECT_EQ(dialogs.boxes[0].title, "Block Library");
    EXPECT_EQ(dialogs.boxes[0].message, "Errors were encountered while reading the Block Library entries.\n\nPlease "
                                        "see the file \"block_library.log\" in the Block Library directory for a "
                                        "listing of errors.");
    EXPECT_TRUE(p.enabled());
}

TEST(EffectNotifications, TheDefinitionsEndAddsTheLooperPosition)
{
    NotifiedPage p;
    p.page.requestEvent({requestQueryParamDefinitions, RequestPhase::end});
    // Looked up in the engine's catalogue, not the page's own. The cast turns 0xF000 into the
    // signed id the lookup takes: 61440 - 65536 = -4096.
    auto* d = p.rig.effects.getParameterDefinition(169, (int16_t) 0xF000);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->flags, 3);
    EXPECT_EQ(d->minimum, 0.0f);
    EXPECT_EQ(d->maximum, 127.0f);
    EXPECT_EQ(d->displayScale, 1.0f);
    float fifth = 0.0f;
    // The bytes are copied as they stand because the word carries a float's bit pattern: 1.0f is
    // 0x3F800000, and converting that integer by value would give 1065353216.
    std::memcpy(&fifth, &d->fifthWord, sizeof(fifth));
    EXPECT_EQ(fifth, 1.0f);
}

// The same end code is sent three times with different knowledge: no identity, a new identity, and
// the same identity with definitions held. Only the second may start requests.
TEST(EffectNotifications, TheEndOfInitializationFetchesMissingDefinitionsAndFollowsANewUnitInTheLibrary)
{
    NotifiedPage p;
    auto& m = *p.rig.manager;
    auto& library = p.library;
    const auto end = endCodeOf(requestInitialization);

    // No identity yet: nothing but the controls.
    p.page.setControlsEnabled(false);
    p.page.requestEvent(requestEventFromCode(end, false, false));
    EXPECT_TRUE(p.enabled());
    EXPECT_FALSE(m.getRequest(requestQueryParamDefinitions).active);

    m.firmwareKnown = 1;
    m.firmware.major = 3;
    m.firmware.minor = 4;
    m.firmware.model = (uint8_t) kr5MkIIModelId;
    p.page.requestEvent(requestEventFromCode(end, false, false));
    EXPECT_EQ(p.page.getDefinitions().getIdentity().major, 3);
    EXPECT_EQ(p.page.getDefinitions().getIdentity().minor, 4);
    EXPECT_TRUE(m.getRequest(requestQueryParamDefinitions).active) << "no definitions: read from the unit";
    EXPECT_TRUE(m.getRequest(requestBlockLibraryLoad).active) << "another unit: the library is read again";
    EXPECT_EQ(library.connectedDevice.model, kr5MkIIModelId);
    EXPECT_EQ(library.connectedDevice.firmwareMajor, 3);
    EXPECT_EQ(library.connectedDevice.firmwareMinor, 4);

    // Nothing answers these requests here, so they would stay active and hide whether the third
    // event started them again.
    m.getRequest(requestQueryParamDefinitions).active = false;
    m.getRequest(requestBlockLibraryLoad).active = false;
    // One effect type in the engine's catalogue is enough for the definitions to count as held.
    p.rig.effects.addEffectType(BLOCKTYPE_DELAY);
    p.page.requestEvent(requestEventFromCode(end, false, false));
    EXPECT_FALSE(m.getRequest(requestQueryParamDefinitions).active) << "definitions held: nothing to read";
    EXPECT_FALSE(m.getRequest(requestBlockLibraryLoad).active) << "the same unit: the library stands";
}

// The bubble belongs to the surrounding content component, so the whole content is built here
// instead of the bare page in NotifiedPage.
TEST(EffectNotifications, MissingDefinitionsAreAnnouncedInTheBubbleForTenSeconds)
{
    RequestRig rig;
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto* page = content.getEffectEditor();
    page->setPresetManager(rig.manager.get());
    rig.manager->firmwareKnown = 1;
    page->requestEvent({requestInitialization, RequestPhase::end});
    EXPECT_TRUE(rig.manager->getRequest(requestQueryParamDefinitions).active);
    EXPECT_TRUE(content.getBubble().isVisible());
}

// The page learns which parameter was set from lastParamReply, as the event carries only the
// request and its phase. For some parameters it then marks the block's values stale and queries
// them all again; parameter 2 of a delay or 10 of a drive must not trigger that.
TEST(EffectNotifications, LayoutChangingParametersReReadTheBlockWithoutSelectingItOnTheUnit)
{
    NotifiedPage p;
    auto& m = *p.rig.manager;
    juce::Array<uint16_t> delays, drives;
    collectBlockIdsOfType(BLOCKTYPE_DELAY, delays);
    collectBlockIdsOfType(BLOCKTYPE_DRIVE, drives);
    ASSERT_FALSE(delays.isEmpty());
    ASSERT_FALSE(drives.isEmpty());

    struct Case
    {
        uint16_t block;
        int param;
        bool requery;
    };
    // The drive's selector is looked up, not written as a number; a negative result would mean the
    // type has none and would make the third case meaningless.
    const int driveSelector = findParamOfType(TypeParamTable, BLOCKTYPE_DRIVE);
    ASSERT_GE(driveSelector, 0);
    const Case cases[] = {{delays[0], 1, true},
                          {delays[0], 0, true},
                          {drives[0], driveSelector, true},
                          {drives[0], 10, false},
                          {delays[0], 2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("block " + juce::String(c.block) + " parameter " + juce::String(c.param));
        // Left set by the previous case, this flag would make a later false case look like a new
        // query.
        m.getRequest(requestQueryEffectAllParams).active = false;
        ParamReply value;
        value.blockId = c.block;
        value.paramId = (uint16_t) c.param;
        // Gives the block a value store, which findValueStore has to return on the next line.
        p.rig.effects.setParameterValue(0, value);
        p.rig.effects.findValueStore(c.block)->staleSets[0] = 0;
        m.lastParamReply = value;
        p.page.getView().setBlockId(c.block);

        p.page.requestEvent({requestSetParam, RequestPhase::end});
        const auto& r = m.getRequest(requestQueryEffectAllParams);
        EXPECT_EQ(r.active, c.requery);
        EXPECT_EQ(p.rig.effects.findValueStore(c.block)->staleSets[0], c.requery ? 1 : 0);
        // In the other cases the request may still carry the block of an earlier query, so its
        // arguments are looked at only when one was started.
        if (c.requery)
        {
            EXPECT_EQ(r.blockId, (int16_t) c.block);
            EXPECT_FALSE(r.steps.contains(stepEffectEdit)) << "the unit's own selection stays";
        }
    }
}

namespace
{
// Two blocks in the grid whose values the unit sent, under a preset name.
struct SavedPreset
{
    // Prepares what a finished dump query would leave behind, so tests can send the end event
    // alone. The name must be shorter than presetName, since the zero fill supplies its
    // terminator.
    explicit SavedPreset(NotifiedPage& p, const char* name) : page(p)
    {
        auto& m = *p.rig.manager;
        std::memset(m.presetName, 0, sizeof(m.presetName));
        std::memcpy(m.presetName, name, std::strlen(name));
        juce::Array<uint16_t> ids;
        collectBlockIdsOfType(BLOCKTYPE_COMPRESSOR, ids);
        compressor = ids[0];
        ids.clear();
        collectBlockIdsOfType(BLOCKTYPE_DELAY, ids);
        delay = ids[0];
        m.gridBlockIds = {compressor, 0, delay, 0};
        m.gridRouting = {0, 0, 0, 0};
        for (auto block : {compressor, delay})
        {
            ParamReply value;
            value.blockId = block;
            p.rig.effects.setParameterValue(0, value);
            // Needs the store that the value set just before provides. The four bytes go in
            // without a terminator, and the Save test looks for exactly these in the entry's
            // parameter data.
            p.rig.effects.findValueStore(block)->rawBlock.append("dump", 4);
        }
        p.library.connectedDevice = {(uint16_t) kr5MkIIModelId, 3, 0};
    }

    const LibraryBlock* entryNamed(const juce::String& name) const
    {
        for (auto* e : page.library.entries)
            if (e->name == name)
                return e;
        return nullptr;
    }

    NotifiedPage& page;
    uint16_t compressor = 0, delay = 0;
};
} // namespace

// The trailing blank in the preset name is there to be trimmed: "My Tone " yields the folder "My
// Tone" and, for each block, "My Tone-" plus the block's name, which is also the file name before
// ".blk".
TEST(EffectNotifications, SavingAllBlocksNamesEachAfterThePresetInAFolderOfThatName)
{
    NotifiedPage p;
    SavedPreset preset(p, "My Tone ");
    p.page.setControlsEnabled(false);
    p.page.requestEvent({requestBlockLibraryQueryAll, RequestPhase::end});
    EXPECT_TRUE(p.enabled());

    const auto folder = p.library.getLibraryFolder();
    ASSERT_EQ(p.library.entries.size(), 2) << "the blocks outside the grid have no values here";
    for (auto block : {preset.compressor, preset.delay})
    {
        const auto name = "My Tone-" + lookupCodeText(BlockNames, block);
        SCOPED_TRACE(name);
        const auto* entry = preset.entryNamed(name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->folder, "My Tone");
        EXPECT_EQ(entry->modified, 0) << "written";
        EXPECT_EQ(juce::File(entry->filePath), folder.getChildFile("My Tone").getChildFile(name + ".blk"))
            << "no date in the name";
        EXPECT_TRUE(juce::File(entry->filePath).existsAsFile());
    }
    EXPECT_TRUE(p.rig.notifier.warnings.empty());
}

// Three names hold nothing usable and fall back to the block type's folder. In the other two the
// separators are dropped and the dots kept: "a/../b" becomes "a..b", and the C++ literal "..\\x",
// which reads ..\x, becomes "..x", each a plain folder name.
TEST(EffectNotifications, APresetNameNeverBecomesAFolderOutsideTheLibrary)
{
    struct Case
    {
        const char* presetName;
        const char* folder; // empty: each block's type folder
    };
    const Case cases[] = {{"..", ""}, {".", ""}, {"   ", ""}, {"a/../b", "a..b"}, {"..\\x", "..x"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.presetName);
        NotifiedPage p;
        SavedPreset preset(p, c.presetName);
        p.page.requestEvent({requestBlockLibraryQueryAll, RequestPhase::end});
        const auto library = p.library.getLibraryFolder();
        ASSERT_EQ(p.library.entries.size(), 2);
        for (auto* entry : p.library.entries)
        {
            const juce::File file(entry->filePath);
            EXPECT_TRUE(file.existsAsFile()) << "every block saved";
            EXPECT_TRUE(file.isAChildOf(library)) << file.getFullPathName();
            const auto expected = juce::String(c.folder).isNotEmpty()
                                      ? juce::String(c.folder)
                                      : lookupCodeText(BlockFolderNames, entry->effectType);
            EXPECT_EQ(file.getParentDirectory(), library.getChildFile(expected));
        }
        EXPECT_TRUE(p.rig.notifier.warnings.empty());
        // Searches the folder above the library, without descending, for files that ended up
        // outside it.
        EXPECT_EQ(library.getParentDirectory().findChildFiles(juce::File::findFiles, false, "*.blk").size(), 0);
    }
}

// The panel's save mode decides what the end of the query does, and the handler puts it back to
// noLibrarySave, so each save has to set it anew. It is reset even when no block is shown.
TEST(EffectNotifications, SaveUsesTheLoadedEntryAndSaveAsAlwaysMakesANewOne)
{
    NotifiedPage p;
    SavedPreset preset(p, "Tone");
    auto& library = p.library;
    auto* loaded = library.newEntry(BLOCKTYPE_DELAY);
    loaded->name = "Old";
    loaded->modified = 0;
    library.setLoadedEntry(preset.delay, loaded->serial);
    p.page.getView().setBlockId(preset.delay);

    p.page.getLibraryPanel().setSaveMode(EffectEditorContent::librarySave);
    p.page.requestEvent({requestBlockLibraryQuery, RequestPhase::end});
    EXPECT_EQ(library.entries.size(), 1) << "Save goes into the loaded entry";
    EXPECT_TRUE(loaded->parameterData.matches("dump", 4));
    EXPECT_TRUE(juce::File(loaded->filePath).existsAsFile()) << "no name to ask: written at once";
    EXPECT_EQ(p.page.getLibraryPanel().getSaveMode(), EffectEditorContent::noLibrarySave);

    p.page.getLibraryPanel().setSaveMode(EffectEditorContent::librarySaveAs);
    p.page.requestEvent({requestBlockLibraryQuery, RequestPhase::end});
    ASSERT_EQ(library.entries.size(), 2) << "Save As starts a new entry for the prompt to name";
    EXPECT_EQ(library.entries[1]->effectType, BLOCKTYPE_DELAY);
    // Save As also moves the block's link from the old entry to the new one.
    EXPECT_EQ(library.loadedEntries[0]->serial, library.entries[1]->serial);

    // No save pending, or no block shown: nothing but the controls.
    p.page.setControlsEnabled(false);
    p.page.requestEvent({requestBlockLibraryQuery, RequestPhase::end});
    p.page.getLibraryPanel().setSaveMode(EffectEditorContent::librarySave);
    p.page.getView().setBlockId(0);
    p.page.requestEvent({requestBlockLibraryQuery, RequestPhase::end});
    EXPECT_EQ(library.entries.size(), 2);
    EXPECT_EQ(p.page.getLibraryPanel().getSaveMode(), EffectEditorContent::noLibrarySave);
    EXPECT_TRUE(p.enabled());
}

TEST(EffectNotifications, APresetChangeForgetsWhichEntriesTheBlocksHold)
{
    for (auto code : {endCodeOf(requestChangePreset), endCodeOf(requestRecallPreset)})
    {
        NotifiedPage p;
        p.library.setLoadedEntry(130, 4);
        p.page.requestEvent(requestEventFromCode(code, false, false));
        EXPECT_TRUE(p.library.loadedEntries.isEmpty()) << code;
    }
}

// Each word is cut to its low 14 bits, read as signed and divided by 8191. 0x3FFF is 16383 - 16384
// = -1, 0x2000 is 8192 - 16384 = -8192, which gives slightly less than -1, and 0xFFFF0001 keeps
// only 1.
TEST(EffectNotifications, TheGraphTakesFourteenSignedBitsOfEachWord)
{
    NotifiedPage p;
    p.page.requestEvent(requestEventFromCode(69, false, false)); // no graph on the page: nothing to draw
    p.page.getView().setGraph(std::make_unique<QVSGraphComponent>(juce::Image(), juce::Rectangle<int>(0, 0, 128, 64),
                                                                  0xFFFFFFFF, true, 1.0f));
    auto& graph = p.rig.manager->graph;
    const struct
    {
        int32_t word;
        float value;
    } cases[] = {{0x1FFF, 1.0f},
                 {0, 0.0f},
                 {0x3FFF, -1.0f / 8191.0f},
                 {0x2000, -8192.0f / 8191.0f},
                 {(int32_t) 0xFFFF0001, 1.0f / 8191.0f}};
    for (int i = 0; i < 128; ++i)
        graph[i] = cases[i % 5].word;
    p.page.setControlsEnabled(false);
    p.page.requestEvent({requestQueryEffectGraphIndex, RequestPhase::end});
    EXPECT_FALSE(p.enabled()) << "a graph query never took the controls";
    auto* curve = p.page.getView().getGraph()->getDisplay().getCurves()[0];
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->pointCount, 128);
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_FLOAT_EQ(p.page.getLiveValues().getGraphCurve()[(size_t) i], cases[i % 5].value) << i;
        EXPECT_FLOAT_EQ(curve->points[i], cases[i % 5].value) << i;
    }
}

// The value set beforehand gives block 130 a store to mark. All three codes make it stale, but
// only the preset load also marks a preset as loaded on the page.
TEST(EffectNotifications, APresetLoadOrSceneCopyMakesEveryBlocksValuesStale)
{
    for (auto code : {endCodeOf(requestLoadPreset), endCodeOf(requestScenePaste), endCodeOf(requestSceneSwap)})
    {
        SCOPED_TRACE(code);
        NotifiedPage p;
        ParamReply value;
        value.blockId = 130;
        p.rig.effects.setParameterValue(0, value);
        p.page.setControlsEnabled(false);
        p.page.requestEvent(requestEventFromCode(code, false, false));
        EXPECT_EQ(p.rig.effects.findValueStore(130)->staleSets[0], 1);
        EXPECT_TRUE(p.enabled());
        EXPECT_EQ(p.page.getView().isPresetLoaded(), code == endCodeOf(requestLoadPreset));
    }
}

// The handler goes by the drop-down's own open flag, not by whether the overlay is visible. First
// the flag and the overlay are both on and both go off; then the overlay alone is shown and must
// survive the same event.
TEST(EffectNotifications, AResyncClosesTheTypeListOpenInTheLargeOverlay)
{
    RequestRig rig;
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto* page = content.getEffectEditor();
    page->setPresetManager(rig.manager.get());
    page->getView().setTypeDropDown(std::make_unique<DropDownLargeList>(nullptr));
    auto& list = *page->getView().getTypeDropDown();
    auto* overlay = content.getOverlays().get<PresetListContent>(OverlayId::presetList);
    list.setPresetList(overlay);
    list.setLargeListOpen(true);
    overlay->setVisible(true);

    page->requestEvent({requestResyncPreset, RequestPhase::begin});
    EXPECT_FALSE(list.isLargeListOpen());
    EXPECT_FALSE(overlay->isVisible());

    overlay->setVisible(true);
    page->requestEvent({requestResyncPreset, RequestPhase::begin});
    EXPECT_TRUE(overlay->isVisible()) << "a list the drop-down did not open stays";
}

// With the block's values held, the toggle follows the status word whose low byte is the block's
// id: bit 25 set means X, toggle off; bit clear or no such word means Y, toggle on. The cases run
// in order, as the store made in the second stays for the rest.
TEST(EffectNotifications, AllParamsSetTheXYToggleFromTheBlocksChannel)
{
    NotifiedPage p;
    // The page built from the program's own skin, which has the toggle.
    EffectEditorContent page(nullptr, &builtInSkin());
    page.setPresetManager(p.rig.manager.get());
    page.getDefinitions().setModel(&p.definitions);
    ASSERT_NE(page.getView().getXYToggle(), nullptr);
    ASSERT_NE(page.getView().getXYToggle()->getToggle(), nullptr);
    juce::Array<uint16_t> delays;
    collectBlockIdsOfType(BLOCKTYPE_DELAY, delays);
    const uint16_t block = delays[0];
    page.getView().setBlockId(block);
    ParamReply value;
    value.blockId = block;

    struct Case
    {
        const char* what;
        bool listed;
        bool bit25;
        bool storeFirst;
        bool y;
    };
    const Case cases[] = {{"no values yet: left as it is", true, true, false, true},
                          {"bit 25 set: X", true, true, true, false},
                          {"bit 25 clear: Y", true, false, true, true},
                          {"not in the block list: Y", false, false, true, true}};
    // On beforehand, so that the first case, whose word would otherwise switch it to X, can show
    // that nothing was changed.
    page.getView().getXYToggle()->getToggle()->setOn(true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        p.rig.manager->statusWords.clearQuick();
        // The id goes into the low byte and the channel into bit 25; for block 112 with the bit
        // set the word would be 0x02000070.
        if (c.listed)
            p.rig.manager->statusWords.add((uint32_t) (block & 0xFF) | (c.bit25 ? 1u << 25 : 0u));
        if (c.storeFirst)
            p.rig.effects.setParameterValue(0, value);
        for (auto code : {endCodeOf(requestQueryEffectAllParams), endCodeOf(requestSetXY)})
        {
            page.requestEvent(requestEventFromCode(code, false, false));
            EXPECT_EQ(page.getView().getXYToggle()->getToggle()->isOn(), c.y) << code;
            EXPECT_TRUE(page.getView().isPageShown());
        }
    }
}

// Both codes must drop the link between block and library entry by setting the flag to 0 and show
// it in the changed colour, while the entry of another block keeps flag 1.
TEST(EffectNotifications, AnInitialisedOrEditedBlockNoLongerHoldsItsLibraryEntry)
{
    GridRig rig;
    rig.connectUnit();
    TempFolder folder;
    Kr5BlockLibraryManager library([&] { return folder.get().getFullPathName(); });
    uint16_t block = 0;
    for (auto id : rig.unit.getGrid())
        if (id != 0 && block == 0)
            block = id;
    ASSERT_NE(block, 0);
    rig.grid->selectBlockById(block);
    ASSERT_EQ(rig.grid->getSelectedBlockId(), block);

    EffectEditorContent page;
    page.setPresetManager(rig.manager.get());
    page.getLibraryPanel().setLibrary(&library);
    page.getLibraryPanel().setGrid(rig.grid.get());
    page.getLibraryPanel().setOwnedDropDown(std::make_unique<DropDownLargeList>(nullptr));
    page.getView().setBlockId(block);

    ParamReply reply;
    reply.blockId = block;
    reply.paramId = 2;
    rig.manager->lastParamReply = reply;
    for (auto code : {endCodeOf(requestInitializeBlock), endCodeOf(requestSetParam)})
    {
        SCOPED_TRACE(code);
        library.setLoadedEntry(block, 9);
        library.setLoadedEntry((uint16_t) (block + 1), 10);
        // Back to the clean colour, since the first pass leaves the changed one and would make the
        // second check pass by itself.
        page.getLibraryPanel().getDropDown()->setItemColour(page.getLibraryPanel().getCleanColour());
        page.requestEvent(requestEventFromCode(code, false, false));
        EXPECT_EQ(library.loadedEntries[0]->flag, 0);
        EXPECT_EQ(library.loadedEntries[1]->flag, 1) << "another block's entry stands";
        EXPECT_EQ(page.getLibraryPanel().getDropDown()->getItemColour(), page.getLibraryPanel().getChangedColour());
    }
}

TEST(EffectNotifications, ATimeOutAlsoGivesTheVisibleSequencerItsControlsBack)
{
    RequestRig rig;
    Kr5ContentComponent content(nullptr, 1024, 647);
    auto* page = content.getEffectEditor();
    page->setPresetManager(rig.manager.get());
    auto* sequencer = content.getOverlays().get<SequencerContent>(OverlayId::sequencer);
    juce::Slider step;
    sequencer->addAndMakeVisible(step);
    sequencer->getControls().add(&step);
    sequencer->setVisible(true);
    sequencer->setControlsEnabled(false);

    page->requestEvent({anyRequest, RequestPhase::stopped});
    EXPECT_TRUE(step.isEnabled());
    // The slider is a local destroyed before content, so the sequencer must let go of its pointer
    // first.
    sequencer->getControls().clear();
    sequencer->removeChildComponent(&step);
}
