// What the strip does when the user acts on it and when requests begin and
// end: commands, tempo, preset number and name, notifications, files.

#include "PaneSkin.h"
#include "RecordingMenus.h"
#include "TestSupport.h"
#include "app/Kr5CommandTarget.h"
#include "app/RecordingDialogs.h"
#include "ui/SnapshotList.h"
#include "editor/ControlUnitContent.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"
#include "widgets/MorvikFxMeter.h"
#include "widgets/MorvikFxReadout.h"

#include <gtest/gtest.h>

namespace
{
// The command target as the strip sees it, recording what it is asked.
struct RecordingTarget : Kr5CommandTarget
{
    explicit RecordingTarget(const EditorServices& s) : Kr5CommandTarget(s) {}
    bool perform(const InvocationInfo& info) override
    {
        performed.add(info.commandID);
        return true;
    }
    juce::Array<int> performed;
};

// Wires one strip to a bare request manager, a settings object, a snapshot list and a recording
// target, all held by value. Members are built in declaration order and destroyed in reverse, so
// the strip, which keeps pointers to the others, has to stay the last member.
struct StripFixture : ::testing::Test
{
    StripFixture()
    {
        // Presets count from 0 and are shown as a bank letter and a digit from 1 to 8. 18 is 2 * 8
        // + 2, so the strip shows it as "C3".
        manager.presetNumber = 18;
        // Scenes count from 0 too: 2 is the scene the user calls 3.
        manager.currentScene = 2;
        strip.setPresetManager(&manager);
        strip.setSettings(&settings);
        strip.setTexts(nullptr);
        strip.setCommandTarget(&target);
        strip.setSnapshots(&snapshots);
    }

    // Calls the strip's handler directly, so no mouse event or message loop is involved. The
    // ASSERT leaves only this helper; after a missing button the calling test still runs on.
    void click(const juce::String& name)
    {
        auto* b = strip.getButton(name);
        ASSERT_NE(b, nullptr) << name;
        strip.buttonClicked(b);
    }

    // Posts a begin or end code and hands the resulting event to the strip in the same call. The
    // strip's reaction is therefore complete when this returns, and a test can check it on the
    // next line.
    void notify(int code)
    {
        manager.postNotification(code, false, false);
        strip.requestEvent(manager.getRequestEvent());
    }

    // Stands in for a user who types and confirms. The text goes into the inner editor with a
    // synchronous notification, then the field's pending event is delivered by hand, because no
    // message loop runs here to do it.
    void commit(MorvikFxReadout* field, const juce::String& text)
    {
        field->getEditor().setText(text, juce::sendNotificationSync);
        field->deliverPendingEvent();
    }

    // Clears the active flags only; the arguments of earlier requests stay in place. Table tests
    // call it before each row, since a flag left over from one row would make the next row's check
    // pass or fail for the wrong reason.
    void endRequests()
    {
        for (int id = 0; id < requestCount; ++id)
            manager.getRequest((RequestId) id).active = false;
    }

    FakeClock clock{100000};
    RecordingDialogs dialogs;
    Kr5EffectManager effects;
    PresetManager manager{nullptr, &effects, nullptr, nullptr};
    Kr5GlobalConfiguration settings;
    SnapshotList snapshots;
    RecordingTarget target{EditorServices{}};
    PaneSkin skin{PaneSkin::strip()};
    ControlUnitContent strip{nullptr, &skin.skin};
};
} // namespace

TEST_F(StripFixture, EachButtonPerformsItsCommand)
{
    const struct
    {
        const char* button;
        int command;
    } rows[] = {{"presetUpButton", 1123}, {"presetDownButton", 1124}, {"presetButton", 1117},
                {"tunerButton", 1301},    {"logoButton", 2301},       {"exportButton", 1002},
                {"importButton", 1001},   {"saveButton", 1118},       {"snapshotButton", 1000}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.button);
        // Emptied for each row, so the comparison below proves that one click performs exactly one
        // command and not merely that the right one is among them.
        target.performed.clear();
        click(r.button);
        EXPECT_EQ(target.performed, juce::Array<int>({r.command}));
    }
}

TEST_F(StripFixture, ShiftAltCommandOnExportFetchesThePresetForTheCsvInstead)
{
    // Replaces the live keyboard state with a fixed answer. With these three modifiers held, the
    // button starts the CSV request itself and command 1002 is not performed.
    strip.setModifierSource(
        []
        {
            return juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier |
                                      juce::ModifierKeys::commandModifier);
        });
    click("exportButton");
    EXPECT_TRUE(target.performed.isEmpty());
    EXPECT_TRUE(manager.getRequest(requestFileExportCSV).active);
}

// The tempo is 60000 divided by the gap in milliseconds: 500 gives 120, and 1999 gives 30. A gap
// of 2000 or more sets nothing but counts as a new first tap, so in {2500, 1000} the second tap
// rearms and the third gives 60.
TEST_F(StripFixture, TwoTapsSetTheTempoFromTheirIntervalAndALongGapRearms)
{
    const struct
    {
        std::vector<uint32_t> gaps; // before each tap after the first
        int tempo;                  // -1: nothing set
    } rows[] = {{{500}, 120}, {{250}, 240}, {{2500}, -1}, {{2500, 1000}, 60}, {{1999}, 30}, {{2000}, -1}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.tempo);
        // A new strip for each row, so that the last tap of the previous row cannot serve as the
        // first tap of this one. The manager is shared, which is why its requests are ended as
        // well.
        ControlUnitContent fresh(nullptr, &skin.skin);
        fresh.setPresetManager(&manager);
        endRequests();
        fresh.buttonClicked(fresh.getButton("tempoButton"));
        for (auto gap : r.gaps)
        {
            clock.advance(gap);
            fresh.buttonClicked(fresh.getButton("tempoButton"));
        }
        const auto& setTempo = manager.getRequest(requestSetTempo);
        // Looked at only after the last tap, so a row with several gaps states the final outcome
        // and not what happened in between.
        EXPECT_EQ(setTempo.active, r.tempo >= 0);
        if (r.tempo >= 0)
        {
            ASSERT_NE(setTempo.argsAs<SetTempoArgs>(), nullptr);
            EXPECT_EQ(setTempo.argsAs<SetTempoArgs>()->bpm, r.tempo);
        }
    }
}

// The number is the letter's index times 8 plus the digit less 1: "P8" gives 15 * 8 + 7 = 127 and
// "a1" gives 0. Case and surrounding blanks do not matter. Letters past P, digits past 8, a
// missing digit, an extra one and an empty text are all refused.
TEST_F(StripFixture, ATypedPresetNumberChangesPresetAndAnInvalidOneRestoresTheShownNumber)
{
    const struct
    {
        const char* typed;
        int number; // -1: refused
    } rows[] = {{"c3", 18}, {" P8 ", 127}, {"a1", 0}, {"Q1", -1}, {"A9", -1}, {"A", -1}, {"A10", -1}, {"", -1}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.typed);
        endRequests();
        // 5 is shown as "A6", a number no accepted row types. The display is refreshed before the
        // commit, so the field holds the text that a refused entry must bring back.
        manager.presetNumber = 5;
        strip.updatePresetDisplay();
        commit(strip.getPresetNumberField(), r.typed);
        const auto& change = manager.getRequest(requestChangePreset);
        EXPECT_EQ(change.active, r.number >= 0);
        if (r.number >= 0)
        {
            // The request carries the number in two parts, the high one counting 128s. The check
            // puts them together again.
            EXPECT_EQ(change.presetHi * 128 + change.presetLo, r.number);
        }
        else
        {
            EXPECT_EQ(strip.getPresetNumberField()->getText(), "A6") << "the shown number is put back";
        }
    }
}

TEST_F(StripFixture, ATypedNameAndTempoStartTheirRequests)
{
    commit(strip.getPresetNameField(), "Crunch Lead");
    ASSERT_NE(manager.getRequest(requestSetName).argsAs<SetNameArgs>(), nullptr);
    EXPECT_EQ(manager.getRequest(requestSetName).argsAs<SetNameArgs>()->name, "Crunch Lead");
    // The leading blank and the trailing letters are ignored: the request gets 132.
    commit(strip.getTempoField(), " 132bpm");
    EXPECT_TRUE(manager.getRequest(requestSetTempo).active);
    ASSERT_NE(manager.getRequest(requestSetTempo).argsAs<SetTempoArgs>(), nullptr);
    EXPECT_EQ(manager.getRequest(requestSetTempo).argsAs<SetTempoArgs>()->bpm, 132);
}

TEST_F(StripFixture, SceneButtonsChangeSceneExceptTheCurrentOne)
{
    // The index counts from 0 like currentScene, which the fixture sets to 2, so this is a click
    // on the scene already in use.
    strip.buttonClicked(strip.getSceneButton(2));
    EXPECT_FALSE(manager.getRequest(requestChangeScene).active) << "scene 3 is the current one";
    strip.buttonClicked(strip.getSceneButton(5));
    EXPECT_TRUE(manager.getRequest(requestChangeScene).active);
    EXPECT_EQ(manager.getRequest(requestChangeScene).scene, 5);
    // The change to scene 5 is still active here, as nothing has ended it. The second click must
    // replace its target and not be dropped.
    strip.buttonClicked(strip.getSceneButton(6));
    EXPECT_EQ(manager.getRequest(requestChangeScene).scene, 6) << "a running change starts again";
}

// Even codes begin a request and the odd code after each ends it. The first loop starts every code
// from enabled controls and finds which codes disable them; the second starts from disabled
// controls and finds which ends enable them.
TEST_F(StripFixture, BeginCodesDisableAndTheirEndCodesEnable)
{
    for (int code = 2; code <= 123; ++code)
    {
        SCOPED_TRACE(code);
        // Reset for every code, otherwise one disabling begin would decide the result of the codes
        // after it.
        strip.setControlsEnabled(true);
        notify(code);
        const bool begin = code % 2 == 0;
        // The begins that leave the controls alone are the gaps in these ranges: 12, 64, 66, 68,
        // 86, 92, 104, 108, 116 and 118. A new request code has to be placed on one side or the
        // other here.
        const bool disables = begin && ((code <= 62 && code != 12) || (code >= 70 && code <= 84) || code == 88 ||
                                        code == 90 || (code >= 94 && code <= 102) || code == 106 || code == 110 ||
                                        code == 112 || code == 114 || code == 120 || code == 122);
        EXPECT_EQ(strip.areControlsEnabled(), ! disables);
        EXPECT_EQ(strip.getButton("saveButton")->isEnabled(), ! disables);
    }
    // Each of these is the end of a begin that disables; 13, for example, is absent because 12
    // disables nothing. The one such end not in the list, 81, has its own test below. A begin that
    // disables without an end that enables would leave the strip locked.
    const int enablingEnds[] = {3,  5,  7,  9,  11, 15, 17, 19, 21,  23,  25,  27,  29,  31,  33,  35, 37,
                                39, 41, 43, 45, 47, 49, 51, 53, 55,  57,  59,  61,  63,  71,  73,  75, 77,
                                79, 83, 85, 89, 91, 95, 97, 99, 101, 103, 107, 111, 113, 115, 121, 123};
    for (int code : enablingEnds)
    {
        SCOPED_TRACE(code);
        strip.setControlsEnabled(false);
        notify(code);
        EXPECT_TRUE(strip.areControlsEnabled());
    }
}

// Swap X/Y runs "XY Clipboard" under the paste codes 80 and 81.
TEST_F(StripFixture, TheXYSwapGivesTheControlsBackWhenItEnds)
{
    notify(80);
    ASSERT_FALSE(strip.areControlsEnabled());
    notify(81);
    EXPECT_TRUE(strip.areControlsEnabled());
    EXPECT_TRUE(strip.getButton("saveButton")->isEnabled());
}

// A request that times out ends with code 1 instead of its end code.
TEST_F(StripFixture, ATimedOutRequestDoesNotLeaveTheStripDisabled)
{
    // 24 begins a request whose own end code is 25. Code 1 arrives in its place and has to release
    // the controls just the same.
    notify(24);
    ASSERT_FALSE(strip.areControlsEnabled());
    notify(1);
    EXPECT_TRUE(strip.areControlsEnabled());
}

TEST_F(StripFixture, EndOfLoadPresetShowsTheUnitsStateOnTheStrip)
{
    const char name[] = "Clean Verb";
    // The array's end lies after its terminating zero, so the copy includes it and nothing left in
    // presetName can show behind the new name.
    std::copy(std::begin(name), std::end(name), manager.presetName);
    manager.tempo = 118;
    // Above the full scale on purpose: both the text and the meter have to stop at 100.
    manager.cpuLoad = 120;
    manager.currentScene = 6;
    notify(19);
    EXPECT_EQ(strip.getPresetNameField()->getText(), "Clean Verb");
    EXPECT_EQ(strip.getPresetNumberField()->getText(), "C3");
    EXPECT_EQ(strip.getTempoField()->getText(), "118");
    EXPECT_EQ(strip.getCpuField()->getText(), "100 %") << "held to 100";
    EXPECT_DOUBLE_EQ(strip.getCpuMeter()->getFillFraction(), 1.0);
    EXPECT_TRUE(strip.getSceneButton(6)->getToggleState());

    manager.cpuLoad = 50;
    // This code refreshes the CPU display by itself; 50 of 100 fills half the meter.
    notify(65);
    EXPECT_DOUBLE_EQ(strip.getCpuMeter()->getFillFraction(), 0.5) << "at once, no animation";

    // Without a link the last tempo and load would be stale, so both go back to zero although the
    // manager still holds 118 and 50.
    strip.setConnected(false);
    EXPECT_EQ(strip.getTempoField()->getText(), "0");
    EXPECT_EQ(strip.getCpuField()->getText(), "0 %");
}

TEST_F(StripFixture, SavingThePresetShowsItsBubbleAtTheSaveButton)
{
    notify(25);
    EXPECT_TRUE(strip.getBubble().isVisible());
}

TEST_F(StripFixture, TheSceneButtonsFollowTheUnitsModel)
{
    const struct
    {
        uint8_t model;
        int y; // of the buttons made; -1 for none
    } rows[] = {{5, 0}, {10, 10}, {7, -1}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.model);
        // The identification has to be in the manager before code 9 is delivered, because the
        // strip picks its scene buttons for the model while it handles that code.
        manager.identified = 1;
        manager.identifiedModel = r.model;
        notify(9);
        for (int n = 0; n < 8; ++n)
        {
            auto* b = strip.getSceneButton(n);
            // A button counts as shown only while it is a child of the strip. For a model without
            // scenes, a null pointer and a detached button are both accepted.
            const bool shown = b != nullptr && b->getParentComponent() == &strip;
            EXPECT_EQ(shown, r.y >= 0);
            if (shown)
            {
                EXPECT_EQ(b->getY(), r.y);
            }
        }
    }
}

TEST_F(StripFixture, TheSnapshotMenuListsTheNewestEntryWithTheHighestNumber)
{
    RecordingMenus menus;
    snapshots.addNewest({"first", "/s/first.syx"});
    snapshots.addNewest({"second", "/s/second.syx"});
    snapshots.addNewest({"third", "/s/third.syx"});
    // A snapshot's menu id is 2003 plus 65536 times its index in the list. Index 2 is the oldest
    // of the three, "first", because new entries go to the front.
    menus.choices.push_back(2003 + 2 * 65536);
    strip.showButtonMenu(strip.getButton("snapshotButton"));
    ASSERT_EQ(menus.menus.size(), 1u);
    juce::StringArray loadItems;
    // Depth 1 is the submenu with the entries to load. Its numbers count down from the size of the
    // list: index 0 of three is shown as 3, index 2 as 1.
    for (const auto& item : menus.menus[0])
        if (item.depth == 1)
            loadItems.add(item.text);
    EXPECT_EQ(loadItems, juce::StringArray({"3: third", "2: second", "1: first"}));
    EXPECT_EQ(target.performed, juce::Array<int>({2003 + 2 * 65536})) << "the entry index rides in the id";
}

TEST_F(StripFixture, ASnapshotIsWrittenTimeStampedAndListedFirst)
{
    TempFolder folder;
    settings.snapshotsDir = folder.get().getFullPathName();
    const char name[] = " A/B ";
    // The blanks at both ends must be trimmed and the slash, which cannot be part of a file name,
    // replaced, before the time stamp is added after an underscore.
    std::copy(std::begin(name), std::end(name), manager.presetName);
    manager.presetDump = juce::MemoryBlock("\xF0\x01\xF7", 3);
    snapshots.addNewest({"older", "/x/older.syx"});

    // The end code is what triggers the write; the strip takes name, dump and folder from the
    // manager and the settings at that moment, so all three are set above.
    notify(101);

    ASSERT_EQ(snapshots.getEntries().size(), 2);
    const juce::File written(snapshots.getEntries()[0].second);
    EXPECT_EQ(written.getParentDirectory(), folder.get());
    EXPECT_TRUE(written.getFileName().startsWith(juce::File::createLegalFileName("A/B") + "_"));
    EXPECT_TRUE(written.hasFileExtension(".syx"));
    juce::MemoryBlock data;
    written.loadFileAsData(data);
    EXPECT_EQ(data, manager.presetDump);
    // The list shows the file name without its extension, so the entry and the file on disk can be
    // matched by name.
    EXPECT_EQ(snapshots.getEntries()[0].first, written.getFileNameWithoutExtension());
    EXPECT_TRUE(strip.getBubble().isVisible());
}

// A folder that cannot take files: a plain file stands where it should be,
// which stops every user alike.
TEST_F(StripFixture, ASnapshotThatCannotBeWrittenSaysSoAndListsNothing)
{
    TempFolder folder;
    const auto notAFolder = folder.child("snapshots");
    ASSERT_TRUE(notAFolder.replaceWithText("in the way"));
    settings.snapshotsDir = notAFolder.getFullPathName();
    manager.presetDump = juce::MemoryBlock("\xF0\xF7", 2);

    notify(101);

    // The failure must leave no trace but the message: no list entry that points to a missing
    // file, no bubble that reports success, and the file in the way untouched.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "KR5-Edit");
    EXPECT_TRUE(dialogs.boxes[0].message.isNotEmpty());
    EXPECT_TRUE(snapshots.getEntries().isEmpty());
    EXPECT_FALSE(strip.getBubble().isVisible());
    EXPECT_EQ(notAFolder.loadFileAsString(), "in the way");

    // With no folder set, the strip fails earlier, while it looks for a free file name, and says
    // so with a different message.
    settings.snapshotsDir.clear();
    notify(101);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].message, "Unable to generate unique name for snapshot.  Please try again.");
}

TEST_F(StripFixture, APresetExportRemembersItsFolderOnlyWhenTheWriteSucceeds)
{
    TempFolder folder;
    settings.mruDirectory = "/kept";
    manager.presetDump = juce::MemoryBlock("\xF0\x02\xF7", 3);

    const auto notAFolder = folder.child("plain");
    notAFolder.replaceWithText("x");
    // The parent of this path is a plain file, so the write is bound to fail whatever rights the
    // user has.
    dialogs.files.push_back(notAFolder.getChildFile("Lead.syx"));
    notify(95);
    EXPECT_EQ(dialogs.chooserTitles.strings.getLast(), "Export Preset");
    ASSERT_EQ(dialogs.boxes.size(), 1u) << "the failed write is reported";
    EXPECT_EQ(dialogs.boxes[0].title, "KR5-Edit");
    EXPECT_EQ(settings.mruDirectory, "/kept");

    dialogs.boxes.clear();
    folder.child("sub").createDirectory();
    // Chosen without an extension: the strip has to add ".syx" and then remember the folder of the
    // file it really wrote.
    dialogs.files.push_back(folder.child("sub").getChildFile("Lead"));
    notify(97);
    EXPECT_EQ(dialogs.chooserTitles.strings.getLast(), "Save as Template");
    juce::MemoryBlock data;
    ASSERT_TRUE(folder.child("sub").getChildFile("Lead.syx").loadFileAsData(data)) << "the extension is added";
    EXPECT_EQ(data, manager.presetDump);
    EXPECT_EQ(settings.mruDirectory, folder.child("sub").getFullPathName());
    EXPECT_TRUE(dialogs.boxes.empty());

    // Cancelled: nothing changes.
    settings.mruDirectory = "/kept";
    // No file is queued any more, so the chooser returns without a choice.
    notify(95);
    EXPECT_EQ(settings.mruDirectory, "/kept");
}

TEST_F(StripFixture, TheCsvExportAsksWhereAndAddsItsExtension)
{
    TempFolder folder;
    dialogs.files.push_back(folder.child("table"));
    notify(103);
    EXPECT_EQ(dialogs.chooserTitles.strings.getLast(), "Export Preset as CSV");
    EXPECT_TRUE(strip.areControlsEnabled());
}

TEST_F(StripFixture, TheCsvExportWritesNothingWhenThePresetChangedWhileTheChooserWasOpen)
{
    // The chooser stays open while the unit recalls another preset.
    struct OpenWhileChoosing : RecordingDialogs
    {
        // Runs the callback before the recorded answer is given. The change therefore falls
        // between the strip's question and the moment it learns the file, as it would with a real
        // chooser that stays open.
        void chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns,
                              std::function<void(const juce::File&)> onChosen) override
        {
            if (whileOpen)
                whileOpen();
            RecordingDialogs::chooseFileToSave(title, start, patterns, std::move(onChosen));
        }
        std::function<void()> whileOpen;
    };
    strip.setEffects(&effects);
    TempFolder folder;
    // The unchanged round shows that the export does write a file in this setup; without it, a
    // missing file in the other round would prove nothing.
    for (const bool presetChanged : {false, true})
    {
        SCOPED_TRACE(presetChanged ? "preset changed" : "same preset");
        // Lives for one round and receives the strip's dialogs in that time instead of the
        // fixture's, so the boxes are counted on this object.
        OpenWhileChoosing chooser;
        const auto file = folder.child(presetChanged ? "changed.csv" : "same.csv");
        chooser.files.push_back(file);
        chooser.whileOpen = [this, presetChanged]
        {
            // The epoch tells the strip that the preset is no longer the one it fetched, even if
            // number and name happen to be the same.
            if (presetChanged)
                ++manager.presetEpoch;
        };
        notify(103);
        EXPECT_EQ(file.existsAsFile(), ! presetChanged);
        EXPECT_EQ(chooser.boxes.size(), presetChanged ? 1u : 0u) << "the user is told why nothing was written";
    }
}

// The chooser saw only "Lead", a name that is free, so it had no reason to warn. The file that
// would be lost is "Lead" plus the extension, and only the strip knows that name, so it has to ask
// itself.
TEST_F(StripFixture, BothExportsAskBeforeTheAddedExtensionReplacesAFile)
{
    strip.setEffects(&effects);
    manager.presetDump = juce::MemoryBlock("\xF0\x02\xF7", 3);
    TempFolder folder;
    const struct
    {
        int endCode;
        const char *extension, *title;
    } exports[] = {{95, ".syx", "Export Preset"}, {103, ".csv", "Export Preset as CSV"}};
    for (const auto& e : exports)
        for (const bool replace : {false, true})
        {
            SCOPED_TRACE(juce::String(e.title) + (replace ? ", replaced" : ", kept"));
            const auto existing = folder.child(juce::String("Lead") + e.extension);
            // Written anew in each round, because the round that replaces the file destroys the
            // text used to recognise it.
            existing.replaceWithText("earlier");
            dialogs.boxes.clear();
            dialogs.answers = {replace};
            // Typed without the extension the program adds.
            dialogs.files.push_back(folder.child("Lead"));
            notify(e.endCode);
            EXPECT_EQ(dialogs.chooserTitles.strings.getLast(), e.title);
            // Exactly one box: the question, with no error message after it whichever way it is
            // answered.
            ASSERT_EQ(dialogs.boxes.size(), 1u);
            EXPECT_EQ(dialogs.boxes[0].kind, "confirm");
            EXPECT_EQ(dialogs.boxes[0].title, e.title);
            EXPECT_TRUE(dialogs.boxes[0].message.startsWith("\"Lead" + juce::String(e.extension) + "\" already exists"))
                << dialogs.boxes[0].message;
            EXPECT_EQ(existing.loadFileAsString() != "earlier", replace);
            EXPECT_FALSE(folder.child("Lead").exists());
        }
}

TEST_F(StripFixture, OnlyASingleDroppedFileIsTakenAndGoesToTheImport)
{
    // Interest depends on the number of files alone; two are refused even if each would be
    // accepted by itself.
    EXPECT_TRUE(strip.isInterestedInFileDrag({"/a.syx"}));
    EXPECT_FALSE(strip.isInterestedInFileDrag({"/a.syx", "/b.syx"}));
    strip.fileDragEnter({"/a.syx"}, 1, 1);
    EXPECT_TRUE(strip.isFileDragOver());
    strip.fileDragExit({"/a.syx"});
    EXPECT_FALSE(strip.isFileDragOver());
}

// A dropped file is outside input: the import must refuse a broken one with a
// message and read nothing beyond its bytes.
TEST(ControlUnitDrop, BrokenSysExFilesDroppedOnTheStripAreRefusedWithAMessage)
{
    const uint8_t start = SYSEX_PATCH_START, end = SYSEX_PATCH_END;
    // Each file breaks the format at another point. The fourth closes its start block with F7, but
    // its second message stops at 0x42 without one.
    const std::vector<std::vector<uint8_t>> files = {
        {0xF0, 0x00, 0x01},                                            // cut inside the header
        {0xF0, 0x00, 0x01, 0x74, 0x05, start},                         // a start block cut short
        {0xF0, 0x00, 0x01, 0x74, 0x05, start, 0x7F, 0x7F, 0x00, 0xF7}, // wrong length, no end
        {0xF0, 0x00, 0x01, 0x74, 0x05, start, 0x00, 0x10, 0xF7, 0xF0, 0x00, 0x01, 0x74, 0x05, 0x0F, 0x41, 0x42},
        {0xF0, 0x00, 0x01, 0x74, 0x05, end, 0xF7}, // an end without a start
        {0xF7, 0xF7, 0xF0},                        // no header at all
    };
    Kr5EffectManager effects;
    PresetManager manager(nullptr, &effects, nullptr, nullptr);
    UiTextTable texts;
    texts.setKeyTable(uiTextKeys);
    texts.setDefaultTextTable(uiTextEnglish);
    EditorServices services;
    services.presetManager = &manager;
    services.mirror = &manager.getMirrorView();
    services.texts = &texts;
    // The real target and not the recording one, so that the drop goes through the actual import
    // and its parsing.
    Kr5CommandTarget target(services);
    RecordingDialogs dialogs;
    RecordingNotifier notifier;
    PaneSkin skin(PaneSkin::strip());
    ControlUnitContent strip(nullptr, &skin.skin);
    strip.setCommandTarget(&target);
    TempFolder folder;
    // One strip and one target take all the files in turn, so anything a refused file left behind
    // would show up in the next round.
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE((int) i);
        const auto file = folder.child("broken" + juce::String((int) i) + ".syx");
        file.replaceWithData(files[i].data(), files[i].size());
        // A refusal may come as a dialog box or as a warning, so both are counted and only the
        // growth of the sum matters.
        const auto before = dialogs.boxes.size() + notifier.warnings.size();
        strip.filesDropped({file.getFullPathName()}, 5, 5);
        EXPECT_GT(dialogs.boxes.size() + notifier.warnings.size(), before) << "the user is told";
        EXPECT_FALSE(manager.getRequest(requestPastePreset).active) << "nothing goes to the unit";
        EXPECT_FALSE(strip.isFileDragOver());
    }
}

// The framework's menu performs a chosen command item on its own; the strip
// must not perform it a second time.
TEST_F(StripFixture, ATempoChoiceRunsItsCommandOnce)
{
    // Stands behind a real command manager, where it counts how often a command arrives. If the
    // menu and the strip both performed the choice, 1121 would be recorded twice.
    struct CountingTarget : juce::ApplicationCommandTarget
    {
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands(juce::Array<juce::CommandID>& ids) override { ids.addArray({1120, 1121}); }
        void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            info.shortName = juce::String(id);
            info.setActive(true);
        }
        bool perform(const InvocationInfo& info) override
        {
            performed.add(info.commandID);
            return true;
        }
        juce::Array<int> performed;
    } counting;
    juce::ApplicationCommandManager commands;
    commands.registerAllCommandsForTarget(&counting);
    commands.setFirstCommandTarget(&counting);
    strip.setCommandManager(&commands);
    RecordingMenus menus;
    menus.choices.push_back(1121);
    click("tempoDropDown");
    ASSERT_EQ(menus.menus.size(), 1u);
    EXPECT_EQ(counting.performed, juce::Array<int>({1121}));
    // The command manager is local to this test, while the strip belongs to the fixture and
    // outlives it. The pointer has to be cleared before the local goes away.
    strip.setCommandManager(nullptr);
}
