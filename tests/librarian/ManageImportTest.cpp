/*
 * Tests how preset files get into and out of the bank manager view, from plain byte checks up to a
 * full round trip through a simulated unit. The first tests call PresetFileImport directly on
 * dumps built in memory. The rest use a fixture that joins the view, the request engine, scripted
 * dialogs and a temporary folder. Their usual path is to open the view, select or drop, tick the
 * rig until reads or saves are idle, and then compare flags, names, files and the unit's memory. A
 * change made in the view reaches the unit with a Save, so tests that check the unit's contents
 * save first.
 */
#include "../editor/GridRig.h"
#include "../requests/RequestRig.h"
#include "BrowserScanFiles.h"
#include "ManageDialogs.h"
#include "ManagePixels.h"
#include "FifoFile.h"
#include "TestSupport.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/PresetFileImport.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFunctions.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/SafeFileName.h"
#include "model/UiTextTable.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using scanfiles::concat;
using scanfiles::listFile;
using scanfiles::presetDump;
using scanfiles::presetWithCabs;
using scanfiles::write;

// Two frames, a start and an end with one payload byte, are enough here: the check has to tell
// from the frame types that this is no preset.
juce::MemoryBlock firmwareFile(uint8_t model)
{
    juce::MemoryBlock out;
    scanfiles::appendFrame(out, SYSEX_FW_UPDATE_START, {0, 0, 0, 0}, model);
    scanfiles::appendFrame(out, SYSEX_FW_UPDATE_END, {0}, model);
    return out;
}

// A lone start frame with no data after it. The check is expected to recognise system data from
// this and to give it a text of its own.
juce::MemoryBlock systemFile(uint8_t model)
{
    juce::MemoryBlock out;
    scanfiles::appendFrame(out, SYSEX_SYSTEM_DATA_START, {0, 0}, model);
    return out;
}

// The preset's checksum byte (the one before the last F7) changed: it still
// counts as one preset, but does not read.
juce::MemoryBlock brokenChecksum(const juce::MemoryBlock& dump)
{
    juce::MemoryBlock out(dump);
    // Flipping the lowest bit is sure to change the byte, and it leaves the top bit alone, so a
    // data byte below 0x80 stays below it and the SysEx framing holds. The dump must have at least
    // two bytes.
    static_cast<uint8_t*>(out.getData())[out.getSize() - 2] ^= 0x01;
    return out;
}

// Decodes a dump into the preset's own content. Dumps for two models differ in their framing, so
// tests compare these images rather than the raw bytes. The model passed must be the one the dump
// is framed for; a dump that does not read is reported as a failure, but the test goes on.
juce::MemoryBlock imageOf(const juce::MemoryBlock& dump, uint8_t model)
{
    PresetTranslator t;
    EXPECT_TRUE(t.readSysEx(dump, model));
    return t.getSourceImage();
}

// The model byte is the fifth of the frame: in F0 00 3E 11 05 index 4 holds 05. A shorter block
// gives -1, which no byte can equal, so an empty dump fails a comparison instead of being read
// past its end.
int modelByte(const juce::MemoryBlock& dump)
{
    return dump.getSize() > 4 ? static_cast<const uint8_t*>(dump.getData())[4] : -1;
}
} // namespace

//==============================================================================
// The decisions alone, over files our writers make.

TEST(PresetFileCheck, EachKindAndModelGetsItsRefusalInOrder)
{
    const auto five = presetDump(5, "Five");
    const auto ten = presetDump(10, "Ten");
    const auto three = presetDump(3, "Three");
    const auto seven = presetDump(7, "Seven");
    const auto cab = scanfiles::cabDump(5, "Cab");
    // One call of the check with its expected answer. The field multiple says whether the file
    // came together with others, unit is the model of the connected unit, and a namedModel of 0
    // means that the model reported for the file is not compared.
    struct Row
    {
        const char* what;
        juce::MemoryBlock file;
        bool multiple;
        int unit;
        int32_t text;
        int namedModel;
    };
    using namespace PresetFileImport;
    // Several rows repeat the same bytes with another multiple flag, because the flag alone
    // changes the answer: one cab gives textCabNotSupported, the same cab among several gives
    // textNotPresets. System data keeps its own text even among several, which shows that it is
    // tested first. The hand-written headers pass their length explicitly, since their second byte
    // is zero and would end a C string after one character.
    const Row rows[] = {
        {"own model", five, false, 5, textAccepted, 0},
        {"the other unit's preset", ten, false, 5, textAccepted, 0},
        {"the other way", five, false, 10, textAccepted, 0},
        {"several dropped presets, each fine", ten, true, 10, textAccepted, 0},
        {"system data first, also among several", systemFile(5), true, 5, textSystemBank, 0},
        {"several files: not presets", concat({five, five}), true, 5, textNotPresets, 0},
        {"a cab among several", cab, true, 5, textNotPresets, 0},
        {"one cab", cab, false, 5, textCabNotSupported, 0},
        {"several cabs in one file", concat({cab, cab}), false, 5, textNotSupported, 0},
        {"a preset with its cabs", scanfiles::presetWithCabs(5, "P", 2), false, 5, textNotSupported, 0},
        {"another model's preset among several", seven, true, 5, textNotPresets, 0},
        {"model 7 preset", seven, false, 5, textWrongModel, 7},
        {"model 3 preset on the later unit", three, false, 10, textWrongModel, 3},
        {"a bank of presets", concat({five, five}), false, 5, textNotSupported, 0},
        {"firmware", firmwareFile(5), false, 5, textNotSupported, 0},
        {"shorter than a header", juce::MemoryBlock("\xF0\x00\x3E\x11\x05", 5), false, 5, textNotSupported, 0},
        {"not our header", juce::MemoryBlock("\xF0\x00\x3E\x12\x05\x77\xF7", 7), false, 5, textNotSupported, 0},
        {"empty", juce::MemoryBlock(), false, 5, textNotSupported, 0},
    };
    for (const auto& r : rows)
    {
        const auto c = checkFile(r.file.getData(), r.file.getSize(), r.multiple, r.unit);
        EXPECT_EQ(c.text, r.text) << r.what;
        // The reported model matters for the wrong-model text, which has to name it, so just the
        // rows that expect a model look at it.
        if (r.namedModel != 0)
        {
            EXPECT_EQ(c.modelOfFile, r.namedModel) << r.what;
        }
    }
}

TEST(PresetFileCheck, PlacingFramesAgainBetweenTheTwoUnitsAndRefusesWhatDoesNotRead)
{
    using namespace PresetFileImport;
    // The pairs are file model, then unit model. For 10 on 5 the placed dump must carry 5 at index
    // 4, and its image, read as model 5, must equal the image of the source read as model 10. The
    // pair 5 on 5 has the stricter rule that the bytes stay identical.
    for (auto [file, unit] : {std::pair<uint8_t, uint8_t>{10, 5}, {5, 10}, {5, 5}})
    {
        const auto dump = presetDump(file, "Crunch");
        Placement p;
        ASSERT_TRUE(preparePlacement(dump, unit, p)) << int(file) << " on " << int(unit);
        EXPECT_EQ(modelByte(p.dump), unit);
        EXPECT_EQ(imageOf(p.dump, unit), imageOf(dump, file)) << "the same preset, only framed again";
        EXPECT_EQ(p.name, "Crunch");
        if (file == unit)
        {
            EXPECT_EQ(p.dump, dump) << "a dump of the unit's own model is placed as read";
        }
    }

    // A new Placement, so that the empty dump checked after the first refusal cannot be confused
    // with a result of the loop above. A refused placement hands out no bytes that a caller could
    // place by mistake.
    Placement p;
    EXPECT_FALSE(preparePlacement(brokenChecksum(presetDump(5, "X")), 5, p))
        << "one preset by its headers, but its checksum is wrong";
    EXPECT_TRUE(p.dump.isEmpty());
    EXPECT_FALSE(preparePlacement(presetDump(7, "X"), 6, p)) << "an accepted pair other than the two units";
    EXPECT_FALSE(preparePlacement(concat({presetDump(5, "A"), presetDump(5, "B")}), 5, p));
    EXPECT_FALSE(preparePlacement(juce::MemoryBlock(), 5, p));
}

TEST(PresetFileCheck, LoadingReadsTheWholeFileOnceUpToTheScansLimit)
{
    const TempFolder tmp;
    const auto dump = presetDump(5, "Disk");
    const auto f = tmp.get().getChildFile("p.syx");
    scanfiles::write(f, dump);
    // The same block is used for the good load and for the refusals after it. It holds the dump
    // after the first call, so finding it empty at the end shows that refusals do not leave the
    // bytes of an earlier file behind.
    juce::MemoryBlock out;
    juce::String refusal;
    ASSERT_TRUE(PresetFileImport::loadFile(f, out, refusal));
    EXPECT_EQ(out, dump);
    EXPECT_FALSE(PresetFileImport::loadFile(tmp.get().getChildFile("missing.syx"), out, refusal));
    EXPECT_FALSE(PresetFileImport::loadFile(tmp.get(), out, refusal)) << "a folder";

    const auto big = tmp.get().getChildFile("big.syx");
    {
        // Seeking to the limit and writing one byte makes a file of maxFileBytes() + 1 bytes, the
        // smallest size that is too large, without writing the content before it. The inner block
        // closes the stream, so the byte is on disk before the file is loaded.
        juce::FileOutputStream s(big);
        s.setPosition(PresetFileImport::maxFileBytes());
        s.writeByte(0);
    }
    EXPECT_FALSE(PresetFileImport::loadFile(big, out, refusal));
    EXPECT_TRUE(out.isEmpty());
}

//==============================================================================
// The view over the request engine and the simulated unit.

namespace
{
// The boxes and the file choosers, answered as scripted.
struct ImportDialogs : ManageDialogs
{
    void chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns,
                          std::function<void(const juce::File&)> onChosen) override
    {
        // Every chooser notes its call as one string joined by bars, starting with the kind of
        // chooser, so a test can compare title, start folder and patterns at once. The answer is
        // given inside the call itself, so there is no dialog to wait for.
        asked.add("open|" + title + "|" + start.getFullPathName() + "|" + patterns);
        onChosen(next);
    }
    void chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns,
                          std::function<void(const juce::File&)> onChosen) override
    {
        asked.add("save|" + title + "|" + start.getFullPathName() + "|" + patterns);
        onChosen(next);
    }
    void chooseFolder(const juce::String& title, const juce::File& start,
                      std::function<void(const juce::File&)> onChosen) override
    {
        asked.add("folder|" + title + "|" + start.getFullPathName());
        onChosen(next);
    }
    void chooseFolderToWriteIn(const juce::String& title, const juce::String& button, const juce::File& start,
                               std::function<void(const juce::File&)> onChosen) override
    {
        // Noted as a folder too, but with the button's label between title and start folder. That
        // is how a test tells this chooser from the plain one, as in "folder|Export 5 Presets to a
        // Folder|Export Here|".
        asked.add("folder|" + title + "|" + button + "|" + start.getFullPathName());
        onChosen(next);
    }
    void showOwnBox(const juce::String& message, int icon) override
    {
        // The icon number becomes part of the kind, so a box shown with icon 5 is found as "own5"
        // and can be told from the boxes that the base class records.
        boxes.push_back({"own" + juce::String(icon), {}, message, {}});
    }

    // The answer that each chooser gives, set by the test before the action. A default File stands
    // for a cancelled chooser. It is not reset after use, so a second action gets the same answer
    // unless the test changes it.
    juce::File next;
    juce::StringArray asked;
};

// The view connected to a simulated unit, with one list entry per location. The first number of
// the config is the unit's model, 5 here and 10 in the derived fixture. The view is not opened
// yet, so that a test can first prepare names, settings or the skin.
struct ManageImport : ::testing::Test
{
    explicit ManageImport(SimulatedUnit::Config config = {5, 6, 2, 1}) : rig(config)
    {
        rig.connect();
        view.setPresetManager(rig.manager.get());
        view.setMidi(rig.engine.get());
        view.setSettings(&settings);
        // The view is one of the window's overlays.
        rig.overlayShows = [this] { return view.isVisible(); };
        view.setTexts(&texts);
        view.setBubble([this](const juce::String& t) { bubbles.add(t); });
        // The note at each opening and the wait notice would stand between
        // the test and the view.
        settings.promptManagerLoad = false;
        settings.promptManagerWaitTime = false;
        // The number shown counts from 1 while the index kept in the entry counts from 0, so
        // location 7 in these tests is shown as 8. The entries are owned here, and the view is
        // handed plain pointers to them.
        for (int i = 0; i < SimulatedUnit::presetCount; ++i)
            entries.add(new PresetListEntry{juce::String(i + 1), rig.unit.getPresetName(i), {}, i});
        for (auto* e : entries)
            pointers.add(e);
    }

    // Runs before any member is destroyed, so the view lets go of the manager while both still
    // exist.
    ~ManageImport() override { view.setPresetManager(nullptr); }

    // Opening may itself send requests or show boxes. Both records are emptied afterwards, so that
    // the counts and alerts a test checks come from its own actions.
    void open()
    {
        view.open(pointers, 0, false);
        rig.clearSent();
        dialogs.boxes.clear();
    }

    // Ticks until the manager has no job left and the view's reads have ended. Both are needed:
    // the manager can be idle between two reads while the view still has locations to ask for. It
    // does not look at the save state; saveAll waits for that.
    void settle(int limit = 5000)
    {
        rig.tickUntil(
            [this]
            { return rig.manager->isIdle() && view.getTraffic().getReadState() == PresetBankTraffic::ReadState::idle; },
            limit);
    }

    // Saves and confirms the question. Something must be modified beforehand, because with nothing
    // to save the view shows an alert instead of a question and the answer fails. That assertion
    // leaves just this helper, so the calling test runs on after the failure is recorded.
    void saveAll()
    {
        view.save();
        ASSERT_TRUE(dialogs.answer(true));
        rig.tickUntil(
            [this]
            { return view.getTraffic().getSaveState() == PresetBankTraffic::SaveState::idle && rig.manager->isIdle(); },
            30000);
    }

    void select(std::initializer_list<int> locations)
    {
        // Location -1 stands for the whole grid: this call drops the earlier selection, so that
        // the locations added below are the complete selection.
        view.getGrid().setCellSelected(-1, false, true, false);
        for (int l : locations)
            view.getGrid().setCellSelected(l, true, false, false);
    }

    // Writes the bytes into the test's temporary folder and returns the file. The name may contain
    // a subfolder, as in "locked/earlier.syx", and a name used again replaces the earlier file.
    juce::File file(const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto f = tmp.get().getChildFile(name);
        scanfiles::write(f, bytes);
        return f;
    }

    ScrollableListCell& cell(int l) { return *view.getGrid().getCell(l); }
    // Looks up the text the program would show, so that tests compare by number and do not depend
    // on the wording.
    juce::String text(int id) const
    {
        juce::String t;
        texts.getText(id, t);
        return t;
    }
    int flags(int l) { return view.getBankImage().getFlags(l); }
    // Counts the end messages of preset dumps sent since the last clearSent. Zero means that no
    // complete preset went out to the unit.
    int dumpsSent() const { return (int) rig.sentOf(SYSEX_PATCH_END).size(); }
    int readsSent() const { return (int) rig.sentOf(SYSEX_PATCH_DUMP).size(); }

    // The grid's drop of files on a cell, as the desktop brings it.
    void dropFiles(int location, const juce::StringArray& paths)
    {
        cell(location).filesDropped(paths, 0, 0);
        // Gives the message loop 20 ms, so that what the drop posts is carried out before the rig
        // is ticked. Without it the settle below could find everything idle before the drop had
        // begun.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        // A placing waits for the reads of what it goes over.
        settle();
    }

    // The order of these members matters. They are destroyed from the bottom up, so the view goes
    // before the texts, the dialogs, the rig and the temporary folder that it works with, and the
    // settings reference needs the rig to be constructed first.
    TempFolder tmp;
    RequestRig rig;
    ImportDialogs dialogs;
    // The one settings object of the program, which the tick reads too.
    Kr5GlobalConfiguration& settings = *rig.settings;
    UiTextTable texts;
    BankManagerListContent view;
    juce::OwnedArray<PresetListEntry> entries;
    juce::Array<const PresetListEntry*> pointers;
    juce::StringArray bubbles;
};

// The same tests' surroundings with the other model as the unit, so that a preset of model 5 is
// now the foreign one.
struct ManageImportOnLaterUnit : ManageImport
{
    ManageImportOnLaterUnit() : ManageImport({10, 6, 2, 1}) {}
};
} // namespace

TEST_F(ManageImport, ImportFramesTheOtherUnitsPresetAgainAndSaveStoresItWithTheUnitsModelByte)
{
    open();
    const auto source = presetDump(10, "From MK II");
    const auto f = file("mk2.syx", source);
    settings.mruDirImport = tmp.get().getFullPathName();
    select({7});
    dialogs.next = f;
    EXPECT_TRUE(view.keyPressed(juce::KeyPress('I', juce::ModifierKeys::commandModifier, 0)));
    // A placing first reads the location it goes over, so the flag and the name are checked after
    // that read and not straight after the key.
    settle();

    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0], "open|" + text(20) + "|" + tmp.get().getFullPathName() + "|*.syx");
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(flags(7), PresetBankSlot::contentReplaced) << "import sets exactly the replaced flag";
    EXPECT_EQ(cell(7).getNameText(), "From MK II");
    EXPECT_EQ(cell(7).getLook().numberColour, BankManagerListContent::failedNumberColour);
    EXPECT_TRUE(cell(7).isMarkShown());
    // The model byte is already the unit's before any Save: the dump is framed again when it is
    // placed, so the slot holds what the unit can take.
    EXPECT_EQ(modelByte(view.getBankImage().getSlot(7)->dump), 5);
    EXPECT_EQ(settings.mruDirImport, tmp.get().getFullPathName());

    saveAll();
    EXPECT_EQ(modelByte(rig.unit.getPresetDump(7)), 5);
    // The source is read as model 10 and the unit's memory as its own model. Equal images show
    // that translating and saving lost nothing of the preset.
    EXPECT_EQ(rig.unit.getPresetImage(7), imageOf(source, 10)) << "the unit holds the imported preset";
    EXPECT_EQ(rig.unit.getPresetName(7).trim(), "From MK II");
    EXPECT_EQ(cell(7).getLook().numberColour, BankManagerListContent::savedNumberColour);
}

TEST_F(ManageImport, AnImportOfTheOtherModelsPresetSaysItWasTranslated)
{
    open();
    const auto other = file("mk2.syx", presetDump(10, "From MK II"));
    const auto own = file("own.syx", presetDump(5, "Own"));
    // The status text depends on how many of the placed files were foreign. One alone is "The
    // preset", one of two is "one of them", two of two is "all of them", and none leaves the
    // translation unmentioned. The last row drops the same file twice and counts it as two
    // presets.
    const struct
    {
        const char* what;
        juce::StringArray files;
        const char* said; // empty: the status line says nothing of a translation
    } rows[] = {
        {"one of the unit's own model", {own.getFullPathName()}, ""},
        {"one of the other model",
         {other.getFullPathName()},
         "The preset was made for the KR5 MK II and was translated for this unit; Save stores it."},
        {"a drop of both",
         {other.getFullPathName(), own.getFullPathName()},
         "2 presets placed; one of them was made for the KR5 MK II and was translated for this unit; Save stores "
         "them."},
        {"a drop of the other model's only",
         {other.getFullPathName(), other.getFullPathName()},
         "2 presets placed; all of them were made for the KR5 MK II and were translated for this unit; Save stores "
         "them."},
    };
    int location = 20;
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        // A single file goes through the Import command and several go through a drop, so both
        // ways in are held to the same wording.
        if (r.files.size() == 1)
        {
            select({location});
            dialogs.next = juce::File(r.files[0]);
            EXPECT_TRUE(view.keyPressed(juce::KeyPress('I', juce::ModifierKeys::commandModifier, 0)));
            settle();
        }
        else
            dropFiles(location, r.files);
        EXPECT_EQ(flags(location), PresetBankSlot::contentReplaced);
        if (juce::String(r.said).isEmpty())
            EXPECT_FALSE(view.getStatusText().contains("translated")) << view.getStatusText();
        else
        {
            EXPECT_EQ(view.getStatusText(), r.said);
            EXPECT_TRUE(view.isStatusShown());
        }
        EXPECT_TRUE(dialogs.boxes.empty());
        // A drop of two files fills this location and the next. Steps of four keep the rows apart,
        // so no row meets cells that an earlier one has changed.
        location += 4;
    }
}

TEST_F(ManageImportOnLaterUnit, ImportOfTheEarlierUnitsPresetIsFramedForThisOne)
{
    open();
    // The reverse direction of the import above: a dump framed for 5 must come out with 10 as its
    // model byte and with the same image.
    const auto source = presetDump(5, "From KR5");
    select({3});
    dialogs.next = file("kr5.syx", source);
    view.importFile();
    settle();
    ASSERT_EQ(flags(3), PresetBankSlot::contentReplaced);
    saveAll();
    EXPECT_EQ(modelByte(rig.unit.getPresetDump(3)), 10);
    EXPECT_EQ(rig.unit.getPresetImage(3), imageOf(source, 5));
}

TEST_F(ManageImport, RefusedImportsShowTheirTextAndNothingReachesTheUnit)
{
    open();
    // Files that the check turns down and one that passes by its headers but does not read. The
    // bank and the broken checksum end in the same text 58.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        int text;
    } rows[] = {
        {"bank.syx", concat({presetDump(5, "A"), presetDump(5, "B")}), 58},
        {"system.syx", systemFile(5), 23},
        {"cab.syx", scanfiles::cabDump(5, "Cab"), 24},
        {"old.syx", presetDump(3, "Old"), 27},
        {"broken.syx", brokenChecksum(presetDump(5, "Broken")), 58},
    };
    for (const auto& r : rows)
    {
        dialogs.boxes.clear();
        select({9});
        dialogs.next = file(r.name, r.bytes);
        view.importFile();
        // There is no settle before this: the refusal has to be shown within the import call
        // itself, before any request is needed.
        ASSERT_EQ(dialogs.alerts().size(), 1) << r.name;
        auto expected = text(r.text);
        // Text 27 contains a placeholder which the view fills with the name of the file's model,
        // here that of model 3. The text from the table must be filled the same way before the two
        // can be equal.
        if (r.text == 27)
            expected = expected.replace("<QVSMODEL>", "Morvik-Fx Gamma 1/2");
        EXPECT_EQ(dialogs.alerts()[0], expected) << r.name;
        EXPECT_EQ(dialogs.boxes.front().title, text(45));
        EXPECT_EQ(flags(9), 0) << r.name;
    }
    // A cancelled chooser and a file that cannot be read do nothing.
    dialogs.boxes.clear();
    dialogs.next = juce::File();
    view.importFile();
    dialogs.next = tmp.get().getChildFile("gone.syx");
    view.importFile();
    EXPECT_TRUE(dialogs.boxes.empty());

    // With nothing modified, Save answers with text 53 and asks no question. This shows from the
    // view's own side that none of the refused files left a change behind.
    view.save();
    EXPECT_EQ(dialogs.alerts().joinIntoString("|"), text(53)) << "nothing to save";
    settle();
    EXPECT_EQ(dumpsSent(), 0);
}

TEST_F(ManageImport, AFileThatIsNotARegularFileOrTooLargeIsRefusedAtOnceAndSaysWhichAndWhy)
{
    open();
    // Opening a pipe for reading blocks until something opens it for writing, and nothing here
    // does. The file must therefore be recognised by its type before it is opened, or the import
    // would hang.
    FifoFile fifo(tmp.get().getChildFile("Lead 1.syx"));
    ASSERT_TRUE(fifo.wasMade());
    const auto big = tmp.get().getChildFile("Big Bank.syx");
    {
        juce::FileOutputStream s(big);
        // One byte written at 20 * 1024 * 1024 - 1 makes the file exactly 20 MB long, which the
        // message has to show as 20.0 MB beside the limit of 16.0 MB.
        s.setPosition(20 * 1024 * 1024 - 1);
        s.writeByte(0);
    }
    const auto good = file("good.syx", presetDump(5, "Good"));
    const struct
    {
        juce::File file;
        const char* why;
    } rows[] = {{fifo.path(), "it is a pipe"}, {big, "it is 20.0 MB, and files larger than 16.0 MB are not read"}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.file.getFileName());
        // Chosen in Import, as Cmd+I opens it.
        dialogs.boxes.clear();
        select({9});
        dialogs.next = r.file;
        // The time is taken around the key press because a blocked open would show up as a delay.
        // The counter is unsigned, so the difference stays right even if it wraps in between.
        const auto started = juce::Time::getMillisecondCounter();
        EXPECT_TRUE(view.keyPressed(juce::KeyPress('I', juce::ModifierKeys::commandModifier, 0)));
        EXPECT_LT(juce::Time::getMillisecondCounter() - started, 1000u);
        ASSERT_EQ(dialogs.alerts().size(), 1);
        EXPECT_EQ(dialogs.boxes.front().title, text(45));
        EXPECT_TRUE(dialogs.alerts()[0].contains("\"" + r.file.getFullPathName() + "\"")) << dialogs.alerts()[0];
        EXPECT_TRUE(dialogs.alerts()[0].contains(r.why)) << dialogs.alerts()[0];
        EXPECT_EQ(flags(9), 0);

        // Dropped on a location with a good file: the drop is refused whole.
        dialogs.boxes.clear();
        dropFiles(30, {good.getFullPathName(), r.file.getFullPathName()});
        ASSERT_EQ(dialogs.alerts().size(), 1);
        EXPECT_TRUE(dialogs.alerts()[0].contains(r.why)) << dialogs.alerts()[0];
        // Joining the two flags with "or" gives zero only if both locations are untouched, so the
        // good file must not have been placed either.
        EXPECT_EQ(flags(30) | flags(31), 0);
    }
    // Confirms from the pipe's side that nothing opened it to read, neither by Import nor by the
    // drop.
    EXPECT_FALSE(fifo.heldAReader());
    settle();
    EXPECT_EQ(dumpsSent(), 0);
}

TEST_F(ManageImport, DroppedFilesArePlacedInNaturalOrderAndSelected)
{
    // A narrower pane than the default, so the grid's columns are fixed for the drop points.
    settings.browserSplitterPreset = 0.28;
    view.loadSkin(builtInSkin());
    open();
    // The files are dropped in the order 10, 2, 1 and must land as 1, 2, 10 at 20, 21 and 22.
    // Comparing character by character would put "take 10" before "take 2", and the capital in
    // "Take 2" would move that file to the front, so numbers must be compared by value and case
    // ignored.
    const auto f10 = file("take 10.syx", presetDump(5, "Ten"));
    const auto f2 = file("Take 2.syx", presetDump(10, "Two"));
    const auto f1 = file("take 1.syx", presetDump(5, "One"));
    dropFiles(20, {f10.getFullPathName(), f2.getFullPathName(), f1.getFullPathName()});
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(cell(20).getNameText(), "One");
    EXPECT_EQ(cell(21).getNameText(), "Two");
    EXPECT_EQ(cell(22).getNameText(), "Ten");
    for (int l : {20, 21, 22})
    {
        EXPECT_EQ(flags(l), PresetBankSlot::contentReplaced);
        EXPECT_TRUE(cell(l).isSelected());
    }
    // One of them was the other model's: the line says so rather than the count.
    EXPECT_EQ(view.getStatusText(), "3 presets placed; one of them was made for the KR5 MK II and was translated for "
                                    "this unit; Save stores them.");
    EXPECT_EQ(modelByte(view.getBankImage().getSlot(21)->dump), 5);

    // Drawn: red numbers, the modified dots and the new names; the cell
    // beside them untouched.
    const auto shot = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
    auto& grid = view.getGrid();
    // The picture is of the whole view, so a cell's rectangle must be turned into the view's
    // coordinates before pixels are counted in it.
    auto area = [&](int l) { return view.getLocalArea(grid.getCell(l), grid.getCell(l)->getLocalBounds()); };
    const juce::Colour red(BankManagerListContent::failedNumberColour), names(grid.getLook().nameColour);
    // The colour of the modified dot is taken from the middle of the skin's own mark image, so the
    // check follows the skin in use.
    const auto dot = grid.getLook().markImage.getPixelAt(grid.getLook().markImage.getWidth() / 2,
                                                         grid.getLook().markImage.getHeight() / 2);
    // Cell 23 is the control: it must show neither the red number nor the dot. Within a cell the
    // first 14 pixels hold the dot, the next 14 the number, and the name is looked for from pixel
    // 34 on.
    for (int l : {20, 21, 22, 23})
    {
        const bool placed = l != 23;
        EXPECT_EQ(pixelsNear(shot, area(l).withTrimmedLeft(14).withWidth(14), red) > 0, placed) << l;
        EXPECT_EQ(pixelsNear(shot, area(l).withWidth(14), dot, 10) > 10, placed) << l;
        EXPECT_GT(pixelsNear(shot, area(l).withTrimmedLeft(34), names, 60), 0) << l;
    }
    // Writes the picture out for a person to look at if the variable is set. The result of the
    // test does not depend on it.
    if (auto* dir = std::getenv("KR5_TEST_TMP"))
    {
        const auto out = juce::File(dir).getChildFile("manage-import.png");
        out.getParentDirectory().createDirectory();
        // A FileOutputStream on an existing file writes on at its end, so an older picture has to
        // go first or the new one would be appended to it.
        out.deleteFile();
        juce::FileOutputStream stream(out);
        if (stream.openedOk())
            juce::PNGImageFormat().writeImageToStream(shot, stream);
    }

    saveAll();
    EXPECT_EQ(rig.unit.getPresetName(20).trim(), "One");
    EXPECT_EQ(rig.unit.getPresetName(21).trim(), "Two");
    EXPECT_EQ(rig.unit.getPresetName(22).trim(), "Ten");
}

TEST_F(ManageImport, ADropIsCheckedWholeBeforeAnythingIsPlaced)
{
    open();
    const auto good = file("a.syx", presetDump(5, "Good"));
    const auto bank = file("b.syx", concat({presetDump(5, "A"), presetDump(5, "B")}));
    // The first file in order is fine and the second is a bank. Location 0 must stay untouched, so
    // placing may not begin until the last file has been checked. Text 29 is the wording for
    // several files; the same bank dropped alone gets text 58 below.
    dropFiles(0, {good.getFullPathName(), bank.getFullPathName()});
    EXPECT_EQ(dialogs.alerts().joinIntoString("|"), text(29));
    EXPECT_EQ(flags(0), 0) << "the first refusal cancels the whole drop";

    // A file that passes the check but does not read cancels the drop too.
    dialogs.boxes.clear();
    const auto broken = file("c0.syx", brokenChecksum(presetDump(5, "Broken")));
    dropFiles(0, {good.getFullPathName(), broken.getFullPathName()});
    EXPECT_EQ(dialogs.alerts().joinIntoString("|"), text(58));
    EXPECT_EQ(flags(0) | flags(1), 0);

    // One file of a bank alone gets the single file's text.
    dialogs.boxes.clear();
    dropFiles(0, {bank.getFullPathName()});
    EXPECT_EQ(dialogs.alerts().joinIntoString("|"), text(58));

    // Too many for the locations left.
    dialogs.boxes.clear();
    const auto c = file("c.syx", presetDump(5, "C"));
    // Three files from location 126 would need 126, 127 and 128, but 127 is the last location. The
    // drop is refused as a whole rather than filled as far as it goes.
    dropFiles(126, {good.getFullPathName(), good.getFullPathName(), c.getFullPathName()});
    EXPECT_EQ(dialogs.alerts().joinIntoString("|"), text(49));
    EXPECT_EQ(flags(126) | flags(127), 0);

    // A file that cannot be read is skipped; the others keep their places.
    dialogs.boxes.clear();
    // The missing name sorts between the other two, so its place would be 41. That location stays
    // empty of changes and the third file still goes to 42 instead of moving up.
    dropFiles(40, {good.getFullPathName(), tmp.get().getChildFile("b0.syx").getFullPathName(), c.getFullPathName()});
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(cell(40).getNameText(), "Good");
    EXPECT_EQ(flags(41), 0);
    EXPECT_EQ(cell(42).getNameText(), "C");
}

TEST_F(ManageImport, AFileReplacedAfterItsCheckCannotSlipThrough)
{
    open();
    const auto checked = presetDump(5, "Checked");
    const auto a = file("1.syx", checked);
    const auto b = file("2.syx", presetDump(5, "Second"));
    // Once a file has been read, something else writes a bank over it.
    int reads = 0;
    // The replaced reader does the real load and then overwrites the file with a bank of two
    // presets. A view that checked one reading and placed from another would meet the bank the
    // second time; the count of two reads for two files rules that out.
    view.setFileReader(
        [&](const juce::File& f, juce::MemoryBlock& out, juce::String& refusal)
        {
            ++reads;
            const bool ok = PresetFileImport::loadFile(f, out, refusal);
            scanfiles::write(f, concat({presetDump(5, "Other"), presetDump(5, "Other")}));
            return ok;
        });
    dropFiles(60, {a.getFullPathName(), b.getFullPathName()});
    EXPECT_EQ(reads, 2) << "each file is read once";
    EXPECT_TRUE(dialogs.boxes.empty());
    // The dump is of the unit's own model, which is placed unchanged, so the raw bytes can be
    // compared and not just the image.
    EXPECT_EQ(view.getBankImage().getSlot(60)->dump, checked) << "the bytes checked are the bytes placed";
    EXPECT_EQ(cell(61).getNameText(), "Second");
}

TEST_F(ManageImport, BrowserEntriesArePlacedWhateverTheModifiers)
{
    open();
    auto& pane = view.getBrowserList();
    for (auto [name, model] : {std::pair<const char*, uint8_t>{"Pane A", 5}, {"Pane B", 10}, {"Pane C", 5}})
        listFile(pane.getPresetEntries(), file(juce::String(name) + ".syx", presetDump(model, name)));
    // Sorting by unsorted builds the cells in the order the files were listed, so cell 0 is Pane
    // A, 1 is Pane B and 2 is Pane C.
    pane.sortEntries(BrowserListComponent::unsorted);
    ASSERT_EQ(pane.getCells().size(), 3);
    pane.setCellSelected(0, true);
    pane.setCellSelected(2, true);

    // The pane's drag finds the view as its container, and the cells take it.
    EXPECT_EQ(juce::DragAndDropContainer::findParentDragContainerFor(&pane),
              static_cast<juce::DragAndDropContainer*>(&view));
    const juce::DragAndDropTarget::SourceDetails details(BrowserListComponent::ownDragDescription, &pane, {});
    EXPECT_TRUE(cell(10).isInterestedInDragSource(details));

    auto& grid = view.getGrid();
    int target = 10;
    // The kinds are the different drops that modifier keys can produce within the grid. From the
    // pane they must have the same result: entries 0 and 2 land side by side at target and target
    // + 1, without the gap they had in the list.
    for (int kind : {1, 2, 3})
    {
        // Location 0 is selected beforehand, so that the check below can tell that the selection
        // moved to the placed cells and was not just added to.
        select({0});
        grid.cellsDropped(&cell(target), &pane, kind, 0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        settle();
        EXPECT_TRUE(dialogs.boxes.empty()) << kind;
        EXPECT_EQ(cell(target).getNameText(), "Pane A") << kind;
        EXPECT_EQ(cell(target + 1).getNameText(), "Pane C") << kind;
        EXPECT_TRUE(cell(target).isSelected() && cell(target + 1).isSelected() && ! cell(0).isSelected()) << kind;
        EXPECT_EQ(flags(target + 1), PresetBankSlot::contentReplaced);
        target += 4;
    }

    // Past the end: the count is the pane's selection.
    grid.cellsDropped(&cell(127), &pane, 3, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    settle();
    EXPECT_EQ(dialogs.alerts().joinIntoString("|"), text(49));
    EXPECT_EQ(flags(127), 0);

    // A listed file damaged since is refused, and with it the drop.
    dialogs.boxes.clear();
    const auto damaged = tmp.get().getChildFile("Pane C.syx");
    // The file has the same name and is still one preset by its headers; just its checksum
    // differs. The message must speak of the change since the listing, and Pane A, which is
    // intact, must not be placed either.
    write(damaged, brokenChecksum(presetDump(5, "Pane C")));
    grid.cellsDropped(&cell(100), &pane, 3, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    settle();
    EXPECT_TRUE(dialogs.alerts().joinIntoString("|").contains("\"" + damaged.getFullPathName() + "\" has changed"))
        << dialogs.alerts().joinIntoString("|");
    EXPECT_EQ(flags(100) | flags(101), 0);
}

TEST_F(ManageImport, AListedFileChangedOrGoneSinceTheScanIsRefusedWithAWordAndNothingIsPlaced)
{
    open();
    auto& pane = view.getBrowserList();
    const auto bank = tmp.get().getChildFile("Bank.syx");
    const auto single = tmp.get().getChildFile("Single.syx");
    const auto combo = tmp.get().getChildFile("Combo.syx");
    write(bank, concat({presetDump(5, "Bank 1"), presetDump(5, "Bank 2")}));
    write(single, presetDump(5, "Single"));
    write(combo, presetWithCabs(5, "Combo", 1));
    for (const auto& f : {bank, single, combo})
        listFile(pane.getPresetEntries(), f);
    pane.sortEntries(BrowserListComponent::unsorted);
    // Three files make four entries: the bank gives cells 0 and 1, the single file cell 2 and the
    // preset with its cab cell 3. Placing that last one works from the pane, while the check for
    // Import refuses a file of that kind.
    ASSERT_EQ(pane.getCells().size(), 4);
    auto& grid = view.getGrid();

    // Untouched, each is read from its place in its file.
    for (int i = 0; i < 4; ++i)
        pane.setCellSelected(i, true);
    grid.cellsDropped(&cell(20), &pane, 3, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    settle();
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.alerts().joinIntoString("|");
    EXPECT_EQ(cell(20).getNameText() + "|" + cell(21).getNameText() + "|" + cell(22).getNameText() + "|" +
                  cell(23).getNameText(),
              "Bank 1|Bank 2|Single|Combo");
    EXPECT_EQ(view.getBankImage().getSlot(21)->dump, presetDump(5, "Bank 2")) << "the second preset of the bank";

    struct Row
    {
        const char* what;
        int cell;
        std::function<void()> change;
        juce::String file;
        const char* said;
    };
    // Each row changes its file on disk after the listing and drops just the entry that lies in
    // it. In the second row the listed preset still stands unchanged at the start of the file, yet
    // the drop is refused because the file as a whole is no longer the one that was scanned.
    const Row rows[] = {
        {"a bank rewritten with other presets", 1,
         [&] {
             write(bank, concat({presetDump(5, "Other 1"), presetDump(5, "Other 2")}));
         },
         bank.getFullPathName(), "has changed since it was listed"},
        {"a single file grown", 2,
         [&] {
             write(single, concat({presetDump(5, "Single"), presetDump(5, "More")}));
         },
         single.getFullPathName(), "has changed since it was listed"},
        {"a preset with cabinets deleted", 3, [&] { combo.deleteFile(); }, combo.getFullPathName(),
         "is no longer there"},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        r.change();
        dialogs.boxes.clear();
        for (int i = 0; i < 4; ++i)
            pane.setCellSelected(i, i == r.cell);
        // Every row can use location 40 again, because a refused drop must leave it as it was.
        grid.cellsDropped(&cell(40), &pane, 3, 0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        settle();
        const auto said = dialogs.alerts().joinIntoString("|");
        EXPECT_TRUE(said.contains("\"" + r.file + "\" " + r.said)) << said;
        EXPECT_EQ(flags(40), 0) << "nothing placed";
        EXPECT_NE(cell(40).getNameText(), pane.getPresetEntries()[r.cell]->name);
    }
}

TEST_F(ManageImport, ExportReadsFreshAndWritesWhatTheUnitHolds)
{
    open();
    const auto folder = tmp.get().getChildFile("out");
    folder.createDirectory();
    settings.mruDirectory = folder.getFullPathName();

    // One location, a name typed without extension.
    select({4});
    // The chosen name has no extension, and the file is looked for below as mine.syx: the view
    // adds the extension itself.
    dialogs.next = folder.getChildFile("mine");
    EXPECT_TRUE(view.keyPressed(juce::KeyPress('E', juce::ModifierKeys::commandModifier, 0)));
    settle();
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0],
              "save|" + text(30) + "|" +
                  folder.getChildFile(safeFileName(cell(4).getNameText(), "Preset")).getFullPathName() + "|*.syx");
    juce::MemoryBlock written;
    ASSERT_TRUE(folder.getChildFile("mine.syx").loadFileAsData(written));
    EXPECT_EQ(imageOf(written, 5), rig.unit.getPresetImage(4));
    EXPECT_EQ(modelByte(written), 5);
    EXPECT_EQ(readsSent(), 1);
    // The slot keeps no dump after a single export. That is why the next export of the same
    // location has to ask the unit again, which the second half of the test counts.
    EXPECT_TRUE(view.getBankImage().getSlot(4)->dump.isEmpty()) << "the dump is given up after writing";
    EXPECT_EQ(bubbles.joinIntoString("|"), "Export complete.");

    // Again: read again from the unit.
    rig.clearSent();
    view.exportSelected();
    settle();
    EXPECT_EQ(readsSent(), 1) << "every export reads fresh";
}

TEST_F(ManageImport, ExportOfOneAsksBeforeTheAddedExtensionReplacesAFile)
{
    open();
    const auto folder = tmp.get().getChildFile("asked");
    folder.createDirectory();
    settings.mruDirectory = folder.getFullPathName();
    // The chooser returns "Lead", which does not exist, while the file really written is
    // "Lead.syx", which does. Just the view knows of the added extension, so it has to ask the
    // question itself.
    const auto lead = folder.getChildFile("Lead.syx");
    for (const bool replace : {false, true})
    {
        SCOPED_TRACE(replace ? "replaced" : "kept");
        // Written anew in each round, so that "earlier" proves in both that the file was still
        // untouched when the question came up.
        lead.replaceWithText("earlier");
        dialogs.boxes.clear();
        bubbles.clear();
        select({4});
        dialogs.next = folder.getChildFile("Lead");
        EXPECT_TRUE(view.keyPressed(juce::KeyPress('E', juce::ModifierKeys::commandModifier, 0)));
        settle();
        ASSERT_EQ(dialogs.questions().size(), 1);
        EXPECT_TRUE(dialogs.questions()[0].startsWith("\"Lead.syx\" already exists")) << dialogs.questions()[0];
        EXPECT_EQ(lead.loadFileAsString(), "earlier") << "nothing is written while the question is open";
        ASSERT_TRUE(dialogs.answer(replace));
        settle();
        if (replace)
        {
            juce::MemoryBlock written;
            ASSERT_TRUE(lead.loadFileAsData(written));
            EXPECT_EQ(imageOf(written, 5), rig.unit.getPresetImage(4));
            EXPECT_EQ(bubbles.joinIntoString("|"), "Export complete.");
        }
        else
        {
            EXPECT_EQ(lead.loadFileAsString(), "earlier");
            EXPECT_TRUE(bubbles.isEmpty());
        }
        EXPECT_FALSE(folder.getChildFile("Lead").exists());
        EXPECT_TRUE(view.getTraffic().isIdle()) << "a refused export leaves the view free";
    }
}

TEST_F(ManageImport, ExportOfSeveralNumbersEqualNamesAndKeepsUnitNamesInsideTheFolder)
{
    // Export reads the names with the dumps: the unit holds these.
    const std::pair<int, juce::String> named[] = {
        {1, "Same"}, {2, "Same"}, {3, "../../escape"}, {5, "a/b:c"}, {6, ".."}};
    for (const auto& [location, name] : named)
    {
        // The name is set in the list entry and in the unit, so that both agree when the view
        // opens. The job carries a name and no dump, which renames the location and leaves its
        // sound alone. A start that returns 0 was not accepted.
        entries[location]->nameText = name;
        ASSERT_NE(rig.manager->start(ManagePresetArgs{location, {}, name}), 0u);
        settle();
        ASSERT_EQ(rig.unit.getPresetName(location).trim(), name);
    }
    open();
    const auto folder = tmp.get().getChildFile("many");
    folder.createDirectory();
    select({1, 2, 3, 5, 6});
    dialogs.next = folder;
    view.exportSelected();
    settle();
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_TRUE(dialogs.asked[0].startsWith("folder|Export 5 Presets to a Folder|Export Here|")) << dialogs.asked[0];
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles(juce::File::findFiles, false))
        names.add(f.getFileName());
    // A folder listing has no fixed order, so the names are sorted without regard to case.
    // "Same(2).syx" comes before "Same.syx" because the bracket sorts before the dot.
    names.sort(true);
    EXPECT_EQ(names.joinIntoString("|"), "abc.syx|escape.syx|Preset.syx|Same(2).syx|Same.syx");
    EXPECT_EQ(tmp.get().findChildFiles(juce::File::findFiles, false).size(), 0) << "nothing written above it";
    EXPECT_EQ(settings.mruDirectory, folder.getFullPathName());
    juce::MemoryBlock second;
    ASSERT_TRUE(folder.getChildFile("Same(2).syx").loadFileAsData(second));
    // Numbering follows the locations: the file with the added number must hold the preset of
    // location 2, not that of 1.
    EXPECT_EQ(imageOf(second, 5), rig.unit.getPresetImage(2));
}

TEST_F(ManageImport, ExportOfSeveralJustReadTakesTheirDumpsAndRereadsOnlyWhatChanged)
{
    open();
    const auto folder = tmp.get().getChildFile("kept");
    folder.createDirectory();
    select({10, 11, 12});
    // Copy is used for its side effect: it reads the three dumps and keeps them, which gives the
    // export something to take over.
    EXPECT_TRUE(view.keyPressed(juce::KeyPress('C', juce::ModifierKeys::commandModifier, 0)));
    settle();
    ASSERT_EQ(readsSent(), 3) << "the copy reads them";

    // Another writer stores a preset at 11 meanwhile: only that is read
    // again, at once, so its cell shows it; the export reads nothing more.
    const auto other = rig.unit.getPresetDump(40);
    rig.clearSent();
    ASSERT_NE(rig.manager->start(ManagePresetArgs{11, other, std::nullopt}), 0u);
    // The higher limit leaves room for the whole preset being written to the unit and for the read
    // that follows from it.
    settle(20000);
    EXPECT_EQ(readsSent(), 1) << "only the location that changed is read";
    rig.clearSent();
    dialogs.next = folder;
    EXPECT_TRUE(view.keyPressed(juce::KeyPress('E', juce::ModifierKeys::commandModifier, 0)));
    settle();
    EXPECT_EQ(readsSent(), 0) << "what was read is taken";
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_TRUE(dialogs.asked[0].startsWith("folder|Export 3 Presets to a Folder|Export Here|"));
    const auto files = folder.findChildFiles(juce::File::findFiles, false);
    ASSERT_EQ(files.size(), 3);
    for (int l : {10, 11, 12})
    {
        juce::MemoryBlock written;
        // The file name is built from the name the cell shows now. For location 11 this is the new
        // preset's name, so the cell must have been brought up to date by the read above.
        ASSERT_TRUE(folder.getChildFile(safeFileName(cell(l).getNameText(), "Preset") + ".syx").loadFileAsData(written))
            << l;
        EXPECT_EQ(imageOf(written, 5), rig.unit.getPresetImage(l)) << l;
    }
    EXPECT_EQ(view.getStatusText(), "3 files written to " + folder.getFullPathName());
}

TEST_F(ManageImport, ExportIsRefusedWhileModifiedAndStopsAtAWriteError)
{
    open();
    // The change is at 50 while 1 and 2 are exported: any unsaved change in the bank blocks the
    // export, before a chooser opens or a read is sent. The Revert below takes it back, so that
    // the second part can run.
    view.getBankImage().apply(PresetBankEvent::Rename{50, "Renamed"});
    select({1, 2});
    view.exportSelected();
    settle();
    EXPECT_EQ(dialogs.alerts().joinIntoString("|"), text(64));
    EXPECT_EQ(readsSent(), 0);
    EXPECT_TRUE(dialogs.asked.isEmpty());
    view.getBankImage().apply(PresetBankEvent::Revert{50});

    // A folder that cannot be made: the write fails, its message names the
    // file, files already there stay.
    dialogs.boxes.clear();
    // An ordinary file stands where the folder's parent should be, so a folder "sub" beneath it
    // cannot be created, whatever the permissions.
    const auto blocker = file("blocker", presetDump(5, "Kept"));
    dialogs.next = blocker.getChildFile("sub");
    view.exportSelected();
    settle();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes.front().kind, "own5");
    EXPECT_TRUE(dialogs.boxes.front().message.startsWith(blocker.getChildFile("sub").getFullPathName()))
        << dialogs.boxes.front().message;
    EXPECT_TRUE(blocker.existsAsFile());
    EXPECT_TRUE(bubbles.isEmpty());
    EXPECT_TRUE(view.getBankImage().getSlot(2)->dump.isEmpty()) << "locations not written keep no dump";
    EXPECT_EQ(settings.mruDirectory, blocker.getChildFile("sub").getFullPathName());
}

TEST_F(ManageImport, ExportIntoAReadOnlyFolderGivesTheMessageAndKeepsWhatIsThere)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    open();
    const auto folder = tmp.get().getChildFile("locked");
    // The folder has not been made before; it comes into being with this file and must exist
    // before it can be locked.
    const auto earlier = file("locked/earlier.syx", presetDump(5, "Earlier"));
    ASSERT_TRUE(folder.setReadOnly(true, false));
    select({1, 2});
    dialogs.next = folder;
    view.exportSelected();
    settle();
    // Writing is allowed again before the first assertion. A failed assertion would leave the test
    // at once, and files in a locked folder could then not be removed with the temporary folder.
    folder.setReadOnly(false, false);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes.front().kind, "own5");
    EXPECT_TRUE(dialogs.boxes.front().message.startsWith(folder.getFullPathName()));
    EXPECT_TRUE(earlier.existsAsFile());
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false).size(), 1);
    EXPECT_TRUE(bubbles.isEmpty());
}

TEST_F(ManageImport, ExportSaysInTheStatusLineWhatItWroteWhereOrWhyItStopped)
{
    open();
    const auto folder = tmp.get().getChildFile("said");
    folder.createDirectory();
    select({1, 2, 3});
    dialogs.next = folder;
    view.exportSelected();
    settle();
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false).size(), 3);
    EXPECT_EQ(view.getStatusText(), "3 files written to " + folder.getFullPathName());
    EXPECT_TRUE(view.isStatusShown());

    const auto blocker = file("wall", presetDump(5, "Kept"));
    dialogs.next = blocker.getChildFile("sub");
    view.exportSelected();
    settle();
    // The path is expected twice: once as the folder chosen for the export, and again after the
    // semicolon, where the error message itself begins with it.
    EXPECT_TRUE(view.getStatusText().startsWith("Export stopped after 0 files written to " +
                                                blocker.getChildFile("sub").getFullPathName() + "; " +
                                                blocker.getChildFile("sub").getFullPathName()))
        << view.getStatusText();
    EXPECT_TRUE(view.isStatusShown());
}

// While a Save writes, the grid takes no edits, yet a drop from the pane or
// the desktop still reaches the view, which says why nothing was placed.
TEST_F(ManageImport, ADropOnTheGridWhileASaveHoldsItIsRefusedWithAWord)
{
    open();
    const auto f = file("dropped.syx", presetDump(5, "Dropped"));
    auto& pane = view.getBrowserList();
    listFile(pane.getPresetEntries(), f);
    pane.sortEntries(BrowserListComponent::unsorted);
    pane.setCellSelected(0, true);
    view.getBankImage().apply(PresetBankEvent::Rename{3, "Renamed"});
    // The delay slows the unit's answers so that the Save is still running while the drop is
    // tried. With a quick unit the grid could be free again before the checks.
    rig.unit.addFault({SimulatedUnit::Fault::delay, -1, 0, -1, 1.0, 200});
    view.save();
    ASSERT_TRUE(dialogs.answer(true));
    // Ticks just until the grid is locked, not until the Save is done, since the refusal can be
    // seen only in between.
    rig.tickUntil([this] { return ! view.getGrid().isEnabled(); }, 200);
    ASSERT_FALSE(view.getGrid().isEnabled()) << "the Save holds the grid";

    const juce::DragAndDropTarget::SourceDetails details(BrowserListComponent::ownDragDescription, &pane, {});
    // A cell that declined the drag would never be offered the drop, and the user would get no
    // explanation. So the cells must keep accepting while the grid is disabled, and the refusal is
    // left to the view.
    EXPECT_TRUE(cell(40).isInterestedInDragSource(details));
    EXPECT_TRUE(cell(40).isInterestedInFileDrag({f.getFullPathName()}));
    dialogs.boxes.clear();
    view.getGrid().cellsDropped(&cell(40), &pane, 3, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(flags(40), 0);
    EXPECT_TRUE(dialogs.alerts().joinIntoString("\n").contains("still being read or saved"))
        << dialogs.alerts().joinIntoString("\n");
    // The delay is lifted and the work still under way is run to its end, so that the fixture is
    // not taken down with requests open.
    rig.unit.clearFaultRules();
    settle();
}

TEST_F(ManageImport, ADropWhileTheViewReadsIsRefusedWithAWordAndLandsWholeOnceTheReadEnded)
{
    open();
    const auto dropped = presetDump(5, "Dropped");
    const auto f = file("dropped.syx", dropped);
    auto& pane = view.getBrowserList();
    listFile(pane.getPresetEntries(), f);
    pane.sortEntries(BrowserListComponent::unsorted);

    struct Case
    {
        const char* what;
        std::function<void(int location)> drop;
    };
    // Both ways of dropping must meet the same refusal. The desktop case settles within dropFiles,
    // so for it the checks also show that a refused drop is not carried out later, when the read
    // has ended.
    const Case cases[] = {
        {"a file from the desktop", [&](int location) { dropFiles(location, {f.getFullPathName()}); }},
        {"an entry of the browser pane",
         [&](int location)
         {
             pane.setCellSelected(0, true);
             view.getGrid().cellsDropped(&cell(location), &pane, 3, 0);
             juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
         }},
    };
    int location = 40;
    for (const auto& c : cases)
    {
        dialogs.boxes.clear();
        const auto before = cell(location).getNameText();
        select({location});
        // Copy reads the location; the drop lands while its read runs.
        ASSERT_TRUE(view.keyPressed(juce::KeyPress('C', juce::ModifierKeys::commandModifier, 0)));
        // Makes sure that the read has really begun. If it were already over, the drop would be
        // accepted and the test would check the wrong situation.
        ASSERT_EQ(view.getTraffic().getReadState(), PresetBankTraffic::ReadState::reading) << c.what;
        c.drop(location);
        EXPECT_EQ(flags(location), 0) << c.what;
        EXPECT_EQ(cell(location).getNameText(), before) << c.what;
        EXPECT_TRUE(dialogs.alerts().joinIntoString("\n").contains("still being read")) << c.what;

        settle();
        // The same drop at the same location, with the read finished as the one difference. The
        // pane case does not settle after it, so the flag must be set once the 20 ms of messages
        // are over; the copy has read the location just before.
        c.drop(location);
        ASSERT_EQ(flags(location), PresetBankSlot::contentReplaced) << c.what;
        saveAll();
        EXPECT_EQ(rig.unit.getPresetImage(location), imageOf(dropped, 5)) << c.what;
        EXPECT_EQ(cell(location).getLook().numberColour, BankManagerListContent::savedNumberColour) << c.what;
        location += 10;
    }
}
