/*
 * Runs the effect page's block library actions (listing, saving, renaming, deleting, showing the
 * folder and taking dropped files) against a real library in temporary folders. A test puts block
 * values into the effect manager; saving copies them into a library entry, writes its file and
 * marks the entry as loaded in that block. The drop-down selects the entry loaded in the block the
 * page shows, and rename, delete and show folder start from that selection, so the tests fill the
 * list or save first. Questions, commands and folder openings end in recorders, which the tests
 * read back next to the files on disk.
 */
#include "GridRig.h"
#include "RecordingLauncher.h"
#include "RecordingCommandTarget.h"
#include "TestSupport.h"
#include "app/RecordingDialogs.h"
#include "dialogs/BlockLibNameDialog.h"
#include "editor/EffectEditorContent.h"
#include "midi/BlockTypeTable.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"
#include "widgets/QVSDropDownEx.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr uint16_t delay1 = 112;
// Looked up from the block id, so that entries made with this type are the ones the page lists
// when it shows that block.
const int32_t delayType = lookupBlockType(delay1);

// The page's library actions over a library in a folder of the test's own,
// the boxes, the desktop and the commands recorded.
struct LibraryPage
{
    // Wires the page to its helpers and leaves it showing the first delay with an unfilled list.
    // Tests call fillBlockLibraryDropDown, or an action that refills the list, before they read
    // it.
    LibraryPage()
    {
        // The same folder the library's own callback returns. The page falls back on this setting
        // when it shows the folder with nothing selected.
        config.blocksDefsDir = libraryFolder.get().getFullPathName();
        // The same three numbers that blockFile writes as model and firmware, so dropped files
        // come from a matching device.
        library.connectedDevice = {10, 6, 2};
        page.setPresetManager(&manager);
        page.getLibraryPanel().setLibrary(&library);
        page.getLibraryPanel().setNameDialog(&prompt);
        page.setCommandTarget(&target);
        // The first colour is for a loaded entry the block still holds, the second for every other
        // state. The colour checks in the tests rely on this order.
        page.getLibraryPanel().setColours(0xffffffff, 0xff808080);
        page.setBounds(0, 0, 1024, 280);
        // These bounds fix the drop target frame that the drag test expects.
        dropDown.setBounds(600, 30, 200, 40);
        page.addAndMakeVisible(dropDown);
        page.getLibraryPanel().setDropDown(&dropDown);
        page.getView().setBlockId(delay1);
    }

    // The drop-down is a member of this struct, not owned by the page, so it is detached before
    // the members are destroyed.
    ~LibraryPage() { page.removeChildComponent(&dropDown); }

    // Returns a reference to an entry the library keeps. It must not be used once the entry is
    // removed, so tests that delete copy the serial, key or path first.
    LibraryBlock& add(const juce::String& name, int32_t type = delayType)
    {
        auto* e = library.newEntry(type);
        e->name = name;
        // Makes the entry look already saved, so a test that later sees the mark set or cleared
        // knows what did it.
        e->modified = 0;
        return *e;
    }

    // Entries A and B, B last loaded into the block, the list filled.
    const LibraryBlock& listTwoWithSecondLoaded()
    {
        add("A");
        const auto& b = add("B");
        library.setLoadedEntry(delay1, b.serial);
        page.fillBlockLibraryDropDown();
        return b;
    }

    juce::StringArray listed() const
    {
        juce::StringArray names;
        // Names are taken in the order of the items, so comparing the result checks sorting as
        // well as content.
        for (auto* item : dropDown.getItems())
            names.add(item->text);
        return names;
    }

    // A block file of the type somewhere outside the library.
    juce::File blockFile(int32_t type, const juce::String& name)
    {
        LibraryBlock e;
        e.model = 10;
        e.firmwareMajor = 6;
        e.firmwareMinor = 2;
        e.effectType = type;
        e.name = name;
        const auto file = elsewhere.child(name + ".blk");
        const auto image = BlockLibraryManager::buildFileImage(e);
        file.replaceWithData(image.getData(), image.getSize());
        return file;
    }

    // A block value store with raw data, as a parameter dump leaves it.
    void storeBlock(uint16_t blockId)
    {
        // Storing one parameter comes first because it makes the value store that findValueStore
        // returns below; that pointer is used without a check.
        ParamReply r;
        r.blockId = blockId;
        r.paramId = 1;
        effects.setParameterValue(0, r);
        const uint8_t raw[] = {1, 2, 3, 4};
        effects.findValueStore(blockId)->rawBlock.append(raw, sizeof(raw));
        // One modifier of the same block, so a save has both raw data and a modifier to carry into
        // the file.
        ModifierRecord m;
        m.blockId = blockId;
        effects.addModifierRecord(m);
    }

    // Members are built in this order and destroyed in reverse. The folders come before the
    // configuration that reads one of them, the manager after the three objects it points to, and
    // the page last, so that it goes first.
    TempFolder libraryFolder, elsewhere, settingsFolder;
    Kr5GlobalConfiguration config{settingsFolder.get()};
    Kr5EffectManager effects;
    // The path is asked for through a callback on each use, not fixed at construction.
    Kr5BlockLibraryManager library{[this] { return libraryFolder.get().getFullPathName(); }};
    PresetManager manager{nullptr, &effects, &config, &library};
    RecordingDialogs dialogs;
    RecordingLauncher launcher;
    RecordingTarget target;
    BlockLibNameDialog prompt;
    QVSDropDownEx dropDown;
    EffectEditorContent page;
};

bool keyIs(const BlockLibNameDialog& prompt, const LibraryBlock& entry)
{
    // Compares the 16 raw bytes of the id and not the name, because two entries may carry the same
    // name.
    return std::memcmp(prompt.getEntryKey(), entry.uniqueId.getRawData(), 16) == 0;
}
} // namespace

// Entries are added out of order on purpose. A plain text sort would put "Drive 10" before "Drive
// 2" and the lower case "drive 3" last; the list compares numbers by value and ignores case. The
// entry of another type is left out.
TEST(EffectLibrary, EntriesOfTheBlockTypeAreListedInNaturalOrder)
{
    LibraryPage t;
    const auto& d10 = t.add("Drive 10");
    const auto& d2 = t.add("Drive 2");
    const auto& d3 = t.add("drive 3");
    t.add("Other type", delayType + 1);
    t.page.fillBlockLibraryDropDown();

    EXPECT_EQ(t.listed(), (juce::StringArray{"Drive 2", "drive 3", "Drive 10"}));
    ASSERT_EQ(t.dropDown.getItems().size(), 3);
    // The short text is the position in the list, not part of the name, while the value is the
    // entry's serial. Actions therefore find the right entry however the list is sorted.
    EXPECT_EQ(t.dropDown.getItems()[0]->shortText, "1  ");
    EXPECT_EQ(t.dropDown.getItems()[2]->shortText, "3  ");
    EXPECT_EQ(t.dropDown.getItems()[0]->value, d2.serial);
    EXPECT_EQ(t.dropDown.getItems()[1]->value, d3.serial);
    EXPECT_EQ(t.dropDown.getItems()[2]->value, d10.serial);
    EXPECT_EQ(t.dropDown.getSelectedIndex(), -1) << "nothing loaded: nothing selected";
    EXPECT_EQ(t.dropDown.getItemColour(), 0xff808080u);

    // Spaces do not count; with ten or more entries the numbers get a zero.
    for (int i = 0; i < 9; ++i)
        t.add("Clean" + juce::String::repeatedString(" ", i % 2) + juce::String(20 + i));
    // The loop gave odd numbers a space: "Clean20", "Clean 21", up to "Clean28". If spaces
    // counted, "Clean 21" would come before "Clean20". Nine new entries and the three drives make
    // 12, so the position now has two digits.
    t.page.fillBlockLibraryDropDown();
    ASSERT_EQ(t.dropDown.getItems().size(), 12);
    EXPECT_EQ(t.dropDown.getItems()[0]->shortText, "01  ");
    EXPECT_EQ(t.dropDown.getItems()[11]->shortText, "12  ");
    EXPECT_EQ(t.listed()[0], "Clean20");
    EXPECT_EQ(t.listed()[1], "Clean 21");
    // The nine "Clean" entries take positions 0 to 8, so the first drive follows at 9.
    EXPECT_EQ(t.listed()[9], "Drive 2");
}

TEST(EffectLibrary, TheLoadedEntryIsSelectedAndColouredByWhetherTheBlockStillHoldsIt)
{
    LibraryPage t;
    const auto& b = t.listTwoWithSecondLoaded();
    // The selection comes from the loaded mark for the block the page shows, matched to an item by
    // serial.
    EXPECT_EQ(t.dropDown.getValue(), b.serial);
    EXPECT_EQ(t.dropDown.getItemColour(), 0xffffffffu);

    t.library.loadedEntries[0]->flag = 0; // the block's parameters changed since
    t.page.fillBlockLibraryDropDown();
    // Only the colour reacts to the flag. The entry stays selected, so the user still sees where
    // the block came from.
    EXPECT_EQ(t.dropDown.getValue(), b.serial);
    EXPECT_EQ(t.dropDown.getItemColour(), 0xff808080u);
}

// Saving into the entry the block came from needs no name, and must not wait
// for the program to end to reach the disk.
TEST(EffectLibrary, SaveIntoAnExistingEntryWritesTheFileAtOnce)
{
    LibraryPage t;
    t.storeBlock(delay1);
    auto& entry = t.add("Slapback");
    // The mode must be set before the save, as it decides between writing at once and asking for a
    // name.
    t.page.getLibraryPanel().setSaveMode(EffectEditorContent::librarySave);
    t.page.saveBlockToLibrary(&entry, delay1, false);

    EXPECT_FALSE(t.prompt.isVisible());
    EXPECT_EQ(entry.modified, 0) << "written";
    const juce::File file(entry.filePath);
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_TRUE(file.isAChildOf(t.libraryFolder.get()));
    // The file is parsed into a fresh block, so the checks below see what is on disk and not what
    // the entry holds in memory. A parse result of 0 means success.
    LibraryBlock back;
    juce::MemoryBlock image;
    ASSERT_TRUE(file.loadFileAsData(image));
    ASSERT_EQ(BlockLibraryManager::parseFileImage(back, image), 0);
    EXPECT_EQ(back.parameterData, juce::MemoryBlock("\x01\x02\x03\x04", 4));
    ASSERT_EQ(back.modifiers.size(), 1);
    EXPECT_EQ(back.modifiers[0]->data.getSize(), sizeof(ModifierRecord));

    // The save also marks the entry as loaded in the block and refills the list; the test never
    // calls fillBlockLibraryDropDown itself.
    ASSERT_EQ(t.library.loadedEntries.size(), 1);
    EXPECT_EQ(t.library.loadedEntries[0]->serial, entry.serial);
    EXPECT_EQ(t.listed(), juce::StringArray{"Slapback"});
    EXPECT_EQ(t.dropDown.getValue(), entry.serial);
    EXPECT_EQ(t.dropDown.getItemColour(), 0xffffffffu);
}

TEST(EffectLibrary, SaveAsAsksForTheNameBeforeAnythingIsWritten)
{
    LibraryPage t;
    t.storeBlock(delay1);
    auto* entry = t.library.newEntry(delayType);
    t.page.getLibraryPanel().setSaveMode(EffectEditorContent::librarySaveAs);
    t.page.saveBlockToLibrary(entry, delay1, true);

    EXPECT_TRUE(t.prompt.isVisible());
    EXPECT_EQ(t.prompt.getMode(), BlockLibNameDialog::saveAs);
    EXPECT_TRUE(keyIs(t.prompt, *entry));
    // Still marked as modified and without a path: the entry waits for the name, and nothing is on
    // disk yet.
    EXPECT_EQ(entry->modified, 1);
    EXPECT_TRUE(entry->filePath.isEmpty());
    // The block's four raw bytes are copied before the prompt is answered, so the entry holds the
    // block as it was when the save was asked for.
    EXPECT_EQ(entry->parameterData.getSize(), 4u);

    // Nothing is copied from a block the model does not hold.
    auto* other = t.library.newEntry(delayType);
    // Block 113 was never given to storeBlock, so there is no value store to copy from.
    t.page.saveBlockToLibrary(other, 113, false);
    EXPECT_EQ(other->parameterData.getSize(), 0u);
    // A null entry must be ignored; getting past this call is the whole check.
    t.page.saveBlockToLibrary(nullptr, delay1, false);
}

TEST(EffectLibrary, RenameOpensThePromptForTheSelectedEntry)
{
    LibraryPage t;
    const auto& b = t.listTwoWithSecondLoaded();
    t.page.renameBlockLibraryEntry();
    EXPECT_TRUE(t.prompt.isVisible());
    EXPECT_EQ(t.prompt.getMode(), BlockLibNameDialog::rename);
    // The prompt is given the entry's key, so the new name reaches this entry even if the list
    // changes while the prompt is open.
    EXPECT_TRUE(keyIs(t.prompt, b));

    // Without the prompt there is nothing to rename with.
    t.prompt.setVisible(false);
    // The prompt was hidden just before, because the first rename left it open and the last check
    // would otherwise see that one.
    t.page.getLibraryPanel().setNameDialog(nullptr);
    t.page.renameBlockLibraryEntry();
    EXPECT_FALSE(t.prompt.isVisible());
}

TEST(EffectLibrary, DeleteAsksThenRemovesTheEntryItsFileAndTheLoadedMark)
{
    LibraryPage t;
    t.storeBlock(delay1);
    t.add("Keep");
    auto& gone = t.add("Gone");
    t.page.saveBlockToLibrary(&gone, delay1, false);
    const juce::File file(gone.filePath);
    ASSERT_TRUE(file.existsAsFile());
    // Copied now, since the reference to the entry is dead once the delete goes through.
    const auto serial = gone.serial;

    // Scripts a single No for the first question.
    t.dialogs.answers = {false};
    t.page.deleteBlockLibraryEntry();
    ASSERT_EQ(t.dialogs.boxes.size(), 1u);
    EXPECT_EQ(t.dialogs.boxes[0].kind, "confirm");
    EXPECT_EQ(t.dialogs.boxes[0].title, "Confirm Block Library Delete");
    EXPECT_EQ(t.dialogs.boxes[0].message, "Deleting the block entry from the library will also delete the library "
                                          "file from disk.\nDo you want to continue?");
    EXPECT_TRUE(file.existsAsFile()) << "No keeps everything";
    EXPECT_EQ(t.listed().size(), 2);

    // The scripted No is used up, and the recorder now agrees, as the removal checked below shows.
    t.page.deleteBlockLibraryEntry();
    EXPECT_FALSE(file.existsAsFile());
    EXPECT_EQ(t.library.findEntryBySerial(serial), nullptr);
    EXPECT_EQ(t.listed(), juce::StringArray{"Keep"});
    // A mark left behind would point at a serial that no longer exists, so the delete has to clear
    // it with the entry.
    EXPECT_TRUE(t.library.loadedEntries.isEmpty());
    EXPECT_EQ(t.dropDown.getItemColour(), 0xff808080u);

    // A serial no entry has only refreshes.
    t.page.deleteBlockLibraryEntry();
    EXPECT_EQ(t.listed(), juce::StringArray{"Keep"});
}

namespace
{
// A question box that stays open while something else happens, then takes
// the answer.
struct OpenWhileDialogs : RecordingDialogs
{
    void confirm(const juce::String& title, const juce::String& message, const juce::String& ok,
                 const juce::String& cancel, std::function<void(bool)> onAnswer, Shown how) override
    {
        // The callback is kept back and the base class gets null, so it only records the box.
        // Passed on, it could be answered before whileOpen has run.
        auto answer = std::move(onAnswer);
        RecordingDialogs::confirm(title, message, ok, cancel, nullptr, how);
        // Optional: without it the box simply answers Yes.
        if (whileOpen)
            whileOpen();
        if (answer)
            answer(true);
    }
    std::function<void()> whileOpen;
};
} // namespace

TEST(EffectLibrary, DeleteActsOnTheEntryTheQuestionNamedThoughThePageMovedOnMeanwhile)
{
    constexpr uint16_t delay2 = 113;
    LibraryPage t;
    // The page is not handed this object. The test relies on it receiving the questions in place
    // of the recorder inside t.
    OpenWhileDialogs dialogs;
    t.storeBlock(delay1);
    t.storeBlock(delay2);
    auto& confirmed = t.add("Confirmed");
    t.page.saveBlockToLibrary(&confirmed, delay1, false);
    auto& other = t.add("Other");
    // Saved into the second delay, so each of the two blocks now has its own loaded entry.
    t.page.saveBlockToLibrary(&other, delay2, false);
    const juce::File confirmedFile(confirmed.filePath), otherFile(other.filePath);
    ASSERT_TRUE(confirmedFile.existsAsFile());
    ASSERT_TRUE(otherFile.existsAsFile());
    const auto otherSerial = other.serial;
    t.page.fillBlockLibraryDropDown();
    // The page still shows the first delay, so its entry is selected although the other was saved
    // later.
    ASSERT_EQ(t.dropDown.getValue(), confirmed.serial);

    // A preset change at the unit brings the page to the other delay, whose
    // loaded entry the list now shows.
    dialogs.whileOpen = [&t]
    {
        // From here the selected value is the serial of "Other". A delete that read the selection
        // only after the answer would remove the wrong entry and file.
        t.page.getView().setBlockId(delay2);
        t.page.fillBlockLibraryDropDown();
    };
    t.page.deleteBlockLibraryEntry();
    EXPECT_FALSE(confirmedFile.existsAsFile()) << "the entry the question named is deleted";
    EXPECT_TRUE(otherFile.existsAsFile()) << "and no other";
    ASSERT_NE(t.library.findEntryBySerial(otherSerial), nullptr);
    // Only the mark of the first delay goes with its entry; the second delay keeps its own.
    EXPECT_EQ(t.library.loadedEntries.size(), 1);
    EXPECT_EQ(t.library.loadedEntries[0]->blockId, delay2);
    EXPECT_EQ(t.listed(), juce::StringArray{"Other"});
}

TEST(EffectLibrary, DeleteOfAnEntryThatWentAwayWhileAskedDeletesNothingAndSaysSo)
{
    LibraryPage t;
    OpenWhileDialogs dialogs;
    t.storeBlock(delay1);
    auto& next = t.add("Next");
    t.page.saveBlockToLibrary(&next, delay1, false);
    auto& asked = t.add("Asked");
    // The second save into the same block replaces the first as its loaded entry, which is why
    // "Asked" is the one selected below.
    t.page.saveBlockToLibrary(&asked, delay1, false);
    const juce::File nextFile(next.filePath);
    t.page.fillBlockLibraryDropDown();
    ASSERT_EQ(t.dropDown.getValue(), asked.serial);
    // Both are copies, because the entry asked about is destroyed inside the callback.
    const auto askedKey = asked.uniqueId;
    const auto nextSerial = next.serial;

    dialogs.whileOpen = [&]
    {
        t.library.removeEntry(askedKey, false);
        // Moves the selection to the surviving entry, so a delete that followed the list would hit
        // "Next" and fail the test.
        t.dropDown.setValue(nextSerial, 0, {});
    };
    t.page.deleteBlockLibraryEntry();
    EXPECT_TRUE(nextFile.existsAsFile());
    EXPECT_NE(t.library.findEntryBySerial(nextSerial), nullptr);
    // The first box is the question, the second the alert. The alert still names the entry, so the
    // name must have been kept from before the entry went away.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].kind, "alert");
    EXPECT_TRUE(dialogs.boxes[1].message.contains("Asked")) << dialogs.boxes[1].message;
}

TEST(EffectLibrary, ShowFolderOpensTheSelectedEntrysFolderElseTheLibraryFolder)
{
    LibraryPage t;
    t.storeBlock(delay1);
    // Nothing is selected yet, so the folder from the configuration is opened.
    t.page.showBlockLibraryFolder();
    ASSERT_EQ(t.launcher.opened.size(), 1u);
    EXPECT_EQ(t.launcher.opened[0], t.libraryFolder.get());

    auto& entry = t.add("Echo");
    // Saving also selects the entry, so the next call takes the folder from its file path.
    t.page.saveBlockToLibrary(&entry, delay1, false);
    t.page.showBlockLibraryFolder();
    ASSERT_EQ(t.launcher.opened.size(), 2u);
    EXPECT_EQ(t.launcher.opened[1], juce::File(entry.filePath).getParentDirectory()) << "the folder holding it";

    // A path that is not there is not handed to the desktop.
    t.config.blocksDefsDir = t.libraryFolder.child("missing").getFullPathName();
    // Emptying the list removes the selection and forces the fallback to the configured folder,
    // which now does not exist.
    t.dropDown.setItems({}, {}, {}, {}, -1);
    t.page.showBlockLibraryFolder();
    EXPECT_EQ(t.launcher.opened.size(), 2u);
}

TEST(EffectLibrary, OnlyOneFileOverTheVisibleDropDownIsWelcome)
{
    LibraryPage t;
    EXPECT_TRUE(t.page.isInterestedInFileDrag({"/tmp/a.blk"}));
    EXPECT_TRUE(t.page.isInterestedInFileDrag({"/tmp/a.txt"})) << "the import judges the content";
    EXPECT_FALSE(t.page.isInterestedInFileDrag({"/tmp/a.blk", "/tmp/b.blk"}));

    t.page.fileDragEnter({"/tmp/a.blk"}, 0, 0);
    EXPECT_TRUE(t.page.getLibraryPanel().isDropTargetShown());
    // The drop-down's bounds grown by 2 on every side: 600 - 2 = 598, 30 - 2 = 28, 200 + 4 = 204
    // and 40 + 4 = 44.
    EXPECT_EQ(t.page.getLibraryPanel().getDropTargetArea(), juce::Rectangle<int>(598, 28, 204, 44));
    t.page.fileDragExit({"/tmp/a.blk"});
    EXPECT_FALSE(t.page.getLibraryPanel().isDropTargetShown());

    t.dropDown.setVisible(false);
    EXPECT_FALSE(t.page.isInterestedInFileDrag({"/tmp/a.blk"}));
    // An enter that arrives while the list is hidden must show no frame either, and the area stays
    // empty.
    t.page.fileDragEnter({"/tmp/a.blk"}, 0, 0);
    EXPECT_FALSE(t.page.getLibraryPanel().isDropTargetShown());
    EXPECT_TRUE(t.page.getLibraryPanel().getDropTargetArea().isEmpty());
}

// Which block files each tab of the grid takes: the entry is imported in
// every case; a match loads it, a mismatch says why.
TEST(EffectLibrary, DroppedBlocksMustSuitTheGridTab)
{
    const int32_t gate = 35, output = 36, controllers = 37, looperType = 38, fxLoop = 40;
    // Each row gives the highlighted tab, the type of block the page shows, the type of the
    // dropped file and the expected message. On the gate and output tab the shown block decides:
    // an output file loads over an output block but is refused over a gate. The effects tab takes
    // another effect type than the one shown, but neither the looper nor the effects loop.
    const struct
    {
        int tab;
        int32_t pageBlockType;
        int32_t fileType;
        const char* message; // empty: loaded
    } cases[] = {
        {GridUnitContent::controllersTab, controllers, controllers, ""},
        {GridUnitContent::controllersTab, controllers, delayType, "Block file is not a Controller block."},
        {GridUnitContent::gateOutTab, output, output, ""},
        {GridUnitContent::gateOutTab, output, gate, "Block file is not a Output block."},
        {GridUnitContent::gateOutTab, gate, output, "Block file is not a NoiseGate block."},
        {GridUnitContent::effectsTab, delayType, looperType, "Block file is not a routable effect block."},
        {GridUnitContent::effectsTab, delayType, fxLoop, "Block file is not a routable effect block."},
        {GridUnitContent::effectsTab, delayType, delayType + 1, ""},
        {GridUnitContent::looperTab, looperType, delayType, "Block file is not a Looper block."},
        {GridUnitContent::looperTab, looperType, looperType, ""},
        {GridUnitContent::configTab, delayType, looperType, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.tab) + " " + juce::String(c.fileType));
        // Page, library and recorders are new for each row, so the counts below start from zero.
        LibraryPage t;
        GridParts parts;
        auto grid = parts.makePane(t.manager, t.effects);
        t.page.getLibraryPanel().setGrid(grid.get());
        grid->highlightTab(c.tab);
        t.page.getView().setBlockId((uint16_t) getFirstBlockIdOfType(c.pageBlockType));
        const auto file = t.blockFile(c.fileType, "Dropped");
        const auto original = file.loadFileAsString();

        // The enter shows the frame, and no exit follows, so the drop itself has to hide it.
        t.page.fileDragEnter({file.getFullPathName()}, 0, 0);
        t.page.filesDropped({file.getFullPathName()}, 0, 0);
        EXPECT_FALSE(t.page.getLibraryPanel().isDropTargetShown());

        ASSERT_EQ(t.library.entries.size(), 1) << "imported whatever the tab";
        const auto* entry = t.library.entries[0];
        EXPECT_TRUE(juce::File(entry->filePath).isAChildOf(t.libraryFolder.get())) << "a copy inside the library";
        EXPECT_TRUE(file.existsAsFile());
        EXPECT_EQ(file.loadFileAsString(), original) << "the dropped file is only read";
        if (juce::String(c.message).isEmpty())
        {
            EXPECT_TRUE(t.dialogs.boxes.empty());
            // The load is sent as one number, the serial in the upper bits and 2002 in the lower
            // 16. A serial of 1 would give 65536 + 2002 = 67538.
            EXPECT_EQ(t.target.performed, std::vector<int>{(int) ((entry->serial << 16) | 2002)});
        }
        else
        {
            EXPECT_TRUE(t.target.performed.empty());
            ASSERT_EQ(t.dialogs.boxes.size(), 1u);
            EXPECT_EQ(t.dialogs.boxes[0].title, "Block Libary Insert");
            EXPECT_EQ(t.dialogs.boxes[0].message, file.getFullPathName() + ": " + c.message);
        }
    }
}

TEST(EffectLibrary, AFileThatIsNoBlockFileIsRefusedWithTheImportsOwnText)
{
    LibraryPage t;
    GridParts parts;
    auto grid = parts.makePane(t.manager, t.effects);
    t.page.getLibraryPanel().setGrid(grid.get());
    grid->highlightTab(GridUnitContent::effectsTab);
    // The name ends like a block file, so only the content can be the reason for the refusal.
    const auto file = t.elsewhere.child("notes.blk");
    file.replaceWithText("not a block");

    t.page.filesDropped({file.getFullPathName()}, 0, 0);
    EXPECT_TRUE(t.library.entries.isEmpty());
    EXPECT_TRUE(t.target.performed.empty());
    ASSERT_EQ(t.dialogs.boxes.size(), 1u);
    EXPECT_EQ(t.dialogs.boxes[0].title, "Block Libary Insert");
    // Only the path in front is checked here; the rest is the import's own wording.
    EXPECT_TRUE(t.dialogs.boxes[0].message.startsWith(file.getFullPathName() + ": "));
    EXPECT_EQ(file.loadFileAsString(), "not a block");

    // Two files at once are not imported at all.
    t.page.filesDropped({file.getFullPathName(), file.getFullPathName()}, 0, 0);
    // Still the one box from the first drop: two files are ignored without a message.
    EXPECT_EQ(t.dialogs.boxes.size(), 1u);
}
