/*
 * Performs shell commands by number on a fresh rig and checks their effect on files, settings,
 * dialogs and views. Boxes and choosers are scripted through the rig's dialogs, so a test queues
 * its files or answers before it performs the command. A command word holds the command id in its
 * low 16 bits and an argument in the high 16. Some tests change state of the whole process, such
 * as PATH, the working directory or the file-size limit, and put it back before they end.
 */
#include "../RecordingLauncher.h"
#include "TargetRig.h"

#include "ui/DesktopLauncher.h"
#include "app/PresetNameListFile.h"
#include "dialogs/TunerContent.h"
#include "librarian/BankManagerListContent.h"
#include "midi/SysExFunctions.h"
#include "skin/TestArchive.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

namespace
{
// Takes the full command word, so 2003 | 5 << 16 is command 2003 with argument 5. A true result
// only means the command was handled; ids that merely report they have no action return true as
// well.
void perform(TargetRig& rig, uint32_t word)
{
    juce::ApplicationCommandTarget::InvocationInfo info((juce::CommandID) word);
    EXPECT_TRUE(rig.target->perform(info));
}

// The mirror's preset-name list, as the unit would have sent it.
void setPresetNames(TargetRig& rig, const juce::StringArray& names)
{
    auto& list = rig.requests.manager->presetNames;
    list.clear();
    for (int i = 0; i < names.size(); ++i)
    {
        PresetNameEntry e;
        // Splits the index into two parts of base 128: entry 129 gets high 1 and low 1.
        e.high = i / 128;
        e.low = i % 128;
        // Copies at most nameSize bytes including the terminating zero, so a longer name is cut
        // short.
        names[i].copyToUTF8((char*) e.name, PresetNameEntry::nameSize);
        list.add(e);
    }
}

// A missing file leaves the block empty and gives an empty string, so a comparison with expected
// text fails rather than stops the test.
juce::String bytesOf(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    return data.toString();
}

// Hands the file back so that a test can write it and use it in one expression.
juce::File writeBytes(const juce::File& file, const juce::MemoryBlock& data)
{
    file.replaceWithData(data.getData(), data.getSize());
    return file;
}

// A folder the program cannot write into. Root writes through missing
// permissions, so for root the file-size limit makes every write fail instead.
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const juce::File& f) : folder(f)
    {
        // Not recursive: the folder refuses new entries and renames, while the files in it keep
        // their own permissions.
        folder.setReadOnly(true, false);
        if (::geteuid() == 0)
        {
            getrlimit(RLIMIT_FSIZE, &old);
            // Starts from the old limits so that the hard limit stays as it was. Only the soft
            // limit is lowered, which lets the destructor raise it again.
            rlimit tiny = old;
            tiny.rlim_cur = 1;
            // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets
            // the write fail with an error instead, so this has to come before the limit is set.
            previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &tiny);
            limited = true;
        }
    }
    // The limit goes back before the signal handler, since a write over the limit with the default
    // handler in place would end the process. The folder is made writable last, so its contents
    // can be removed again.
    ~UnwritableFolder()
    {
        if (limited)
        {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, previousHandler);
        }
        folder.setReadOnly(false, false);
    }

private:
    juce::File folder;
    rlimit old{};
    // Tells the destructor whether limit and handler were changed, since for an ordinary user
    // neither was touched.
    bool limited = false;
    void (*previousHandler)(int) = SIG_DFL;
};
} // namespace

TEST(ShellCommands, ThePresetNameListHasExactlyItsLines)
{
    struct Case
    {
        const char* what;
        juce::StringArray names;
        const char* expected;
    };
    const Case cases[] = {
        {"names trimmed, TAB and LF, no byte-order mark",
         {juce::String("  Clean 1 "), "Crunch\t", "", juce::String(juce::CharPointer_UTF8("Gr\xc3\xbcn"))},
         "A1\tClean 1\nA2\tCrunch\nA3\t\nA4\tGr\xc3\xbcn\n"},
        {"an empty list gives an empty file", {}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(formatPresetNameList(c.names).toString(), juce::String(juce::CharPointer_UTF8(c.expected)));
    }

    juce::StringArray many;
    // 130 names go two past the 128 locations, which shows what happens to entries without a
    // location.
    for (int i = 0; i < 130; ++i)
        many.add("P" + juce::String(i));
    juce::StringArray lines;
    lines.addTokens(formatPresetNameList(many).toString(), "\n", {});
    // Each of the 130 lines ends in a line feed, so splitting there leaves one empty piece at the
    // end: 131 in all.
    ASSERT_EQ(lines.size(), 131);
    EXPECT_EQ(lines[0], "A1\tP0");
    // Eight locations share a letter, so index 127 = 15 * 8 + 7 is the eighth of the sixteenth
    // letter, P8.
    EXPECT_EQ(lines[127], "P8\tP127");
    EXPECT_EQ(lines[128], "\tP128") << "no location text past the 128th";
    EXPECT_EQ(lines[129], "\tP129");
    EXPECT_EQ(lines[130], "");
}

TEST(ShellCommands, ExportReplacesTheListWholeAndKeepsTheOldOneWhenItCannotWrite)
{
    TargetRig rig;
    const auto folder = rig.home.child("lists");
    folder.createDirectory();
    const auto file = folder.getChildFile("preset names.txt");
    // Longer than the list that replaces it, so writing over it without cutting it off would leave
    // old text at the end.
    file.replaceWithText("A1\tOld name that is long\nA2\tAnother old one\nA3\tAnd more\n");

    setPresetNames(rig, {" Lead ", "Solo"});
    rig.dialogs.files.push_back(file);
    perform(rig, 1304);
    EXPECT_EQ(rig.dialogs.chooserTitles[0], "Export Preset List");
    EXPECT_EQ(bytesOf(file), "A1\tLead\nA2\tSolo\n") << "no stale tail of the longer old list";
    EXPECT_EQ(rig.settings.mruDirectory, folder.getFullPathName());
    EXPECT_TRUE(rig.dialogs.boxes.empty());

    // Cancel leaves file and setting alone.
    rig.settings.mruDirectory = "/elsewhere";
    // No file is queued this time, so the chooser hands back an empty File, which counts as a
    // cancel.
    perform(rig, 1304);
    EXPECT_EQ(rig.settings.mruDirectory, "/elsewhere");

    setPresetNames(rig, {"New", "Names"});
    {
        // The block ends the lock before the checks below. While it lives, for root, the size
        // limit holds for every file the process writes, so it encloses only the export.
        UnwritableFolder locked(folder);
        rig.dialogs.files.push_back(file);
        perform(rig, 1304);
    }
    EXPECT_EQ(bytesOf(file), "A1\tLead\nA2\tSolo\n") << "the old list survives a failed write";
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].title, "Export Preset List");
    EXPECT_TRUE(rig.dialogs.boxes[0].message.contains(file.getFullPathName()));
    // The search does not leave out hidden files, so a hidden temporary file would be counted too.
    juce::Array<juce::File> leftovers;
    folder.findChildFiles(leftovers, juce::File::findFiles, false, "*");
    EXPECT_EQ(leftovers.size(), 1) << "no temporary file left behind";
}

TEST(ShellCommands, SysExFileInformationNamesDeviceAndKind)
{
    SimulatedUnit unit(SimulatedUnit::defaultConfig());
    juce::MemoryBlock bank = unit.getPresetDump(0);
    // Two preset dumps end to end are enough for the file to be reported as a bank.
    bank.append(unit.getPresetDump(1).getData(), unit.getPresetDump(1).getSize());
    // Opens a SysEx message with F0 but never closes it with F7.
    const uint8_t shortBytes[] = {0xF0, 0x00, 0x3E, 0x11, 0x0A};
    // A complete message from F0 to F7, so it is refused for its content and not for its framing.
    const uint8_t foreign[] = {0xF0, 0x00, 0x01, 0x74, 0x0A, 0x01, 0x02, 0xF7};

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* device;
        const char* type;
    };
    const Case cases[] = {
        {"short.syx", juce::MemoryBlock(shortBytes, sizeof shortBytes), "<unknown device>", "<unknown file type>"},
        {"foreign.syx", juce::MemoryBlock(foreign, sizeof foreign), "<unknown device>", "<unknown file type>"},
        {"one.syx", unit.getPresetDump(3), "KR5 MK II", "Preset File"},
        {"bank.syx", bank, "KR5 MK II", "Preset-Bank File"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps the first chooser title and the count of boxes tied to
        // that case alone.
        TargetRig rig;
        const auto file = writeBytes(rig.home.child(c.name), c.bytes);
        rig.dialogs.files.push_back(file);
        perform(rig, 1316);
        EXPECT_EQ(rig.dialogs.chooserTitles[0], "Select File");
        // This command remembers its folder in a setting of its own, apart from the mruDirectory
        // that the list export uses.
        EXPECT_EQ(rig.settings.mruSysExInfo, rig.home.get().getFullPathName());
        ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
        EXPECT_EQ(rig.dialogs.boxes[0].title, "Sysex Information");
        EXPECT_EQ(rig.dialogs.boxes[0].message,
                  file.getFullPathName() + "\n\nDevice:        " + c.device + "\nFile Type:    " + c.type);
    }
}

TEST(ShellCommands, LoadSnapshotForgetsAMissingFileAndAlertsPastTheList)
{
    TargetRig rig;
    rig.requests.connect();
    SimulatedUnit unit(SimulatedUnit::defaultConfig());
    const auto good = writeBytes(rig.home.child("good.syx"), unit.getPresetDump(4));
    rig.snapshots.addNewest({"good", good.getFullPathName()});
    // Added last, so it becomes entry 0 and pushes "good" to entry 1.
    rig.snapshots.addNewest({"gone", rig.home.child("gone.syx").getFullPathName()});

    // Entry 0 is the missing file, which is dropped from the list. That moves "good" up to entry
    // 0, so the same command word loads it the next time.
    perform(rig, 2003 | 0 << 16);
    ASSERT_EQ(rig.snapshots.getEntries().size(), 1);
    EXPECT_EQ(rig.snapshots.getEntries()[0].first, "good");
    rig.dialogs.boxes.clear();

    perform(rig, 2003 | 0 << 16);
    EXPECT_EQ(rig.snapshots.getEntries().size(), 1) << "a loaded snapshot stays";
    // Loading a snapshot goes through the paste request. The test stops at the request being
    // active and does not wait for it to end.
    EXPECT_TRUE(rig.requests.manager->getRequest(requestPastePreset).active);

    // Argument 5 lies past a list of one entry, so there is no path to name and the message ends
    // after its line feed.
    perform(rig, 2003 | 5 << 16);
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].title, "Load Snapshot");
    EXPECT_EQ(rig.dialogs.boxes[0].message, "Unable to locate snapshot file:\n");

    perform(rig, 1901);
    EXPECT_TRUE(rig.snapshots.getEntries().isEmpty());
}

TEST(ShellCommands, ShowHideTwiceReturnsTheSplitter)
{
    TargetRig rig;
    auto& view = *rig.content.getOverlays().get<BankManagerListContent>(OverlayId::bankManager);
    auto& splitter = view.getBrowserSplitter();
    view.setBounds(0, 0, 606, 400);
    splitter.setWindowBounds({0, 0, 606, 400});
    // With the splitter at 200, the browser list gets 200 - 2 * 2 = 196 pixels.
    splitter.setBounds(200, 0, 6, 400);
    ASSERT_EQ(view.getBrowserList().getWidth(), 196) << "inset by 2 on each side";

    view.setVisible(false);
    perform(rig, 2200);
    EXPECT_EQ(splitter.getX(), 200) << "nothing while the view is hidden";

    view.setVisible(true);
    // The first call moves the splitter to 0 and the second brings it back to 200, so the position
    // has to be remembered before it is given up.
    perform(rig, 2200);
    EXPECT_EQ(splitter.getX(), 0);
    EXPECT_EQ(view.getBrowserList().getWidth(), 0);
    perform(rig, 2200);
    EXPECT_EQ(splitter.getX(), 200);
    EXPECT_EQ(view.getBrowserList().getWidth(), 196);

    // Shown for the first time: the splitter's default, else a third.
    for (const double fallback : {0.5, 0.0})
    {
        // A negative proportion stands for nothing remembered, which makes the command fall back
        // on the default position.
        view.rememberSplitterProportion(-1.0);
        splitter.setDefaultPosition(fallback);
        // Puts the splitter at 0 so that the command shows the list instead of hiding it.
        splitter.setPosition(false, 0.0);
        perform(rig, 2200);
        // The splitter is 6 wide in a view of 606, so it can travel 600: half of that is 300, and
        // a third, used when the default is 0, is 200.
        EXPECT_EQ(splitter.getX(), fallback > 0 ? 300 : 200) << fallback;
    }
}

TEST(ShellCommands, AnIdWithoutAnActionSaysSoUnderTheCommandsName)
{
    // The third word is command 1103 with argument 7; it must give the same title and message as
    // the plain id.
    for (const uint32_t word : {1103u, 2213u, 1103u | 7u << 16})
    {
        SCOPED_TRACE(word);
        TargetRig rig;
        perform(rig, word);
        // The command info is looked up by the bare id, so the argument in the high 16 bits is
        // masked off first.
        juce::ApplicationCommandInfo info((juce::CommandID)(word & 0xFFFF));
        rig.target->getCommandInfo(info.commandID, info);
        ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
        EXPECT_EQ(rig.dialogs.boxes[0].title, info.shortName);
        EXPECT_EQ(rig.dialogs.boxes[0].message, "Not yet implemented.");
        EXPECT_EQ(rig.dialogs.boxes[0].how, DialogLayer::Shown::modally);
    }
}

TEST(ShellCommands, ShowFolderMakesAMissingFolderAndRefusesAnEmptySetting)
{
    TargetRig rig;
    RecordingLauncher launcher;
    const auto folder = rig.home.child("Snapshots").getChildFile("new");
    rig.settings.snapshotsDir = folder.getFullPathName();
    perform(rig, 1900);
    EXPECT_TRUE(folder.isDirectory());
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0], folder);

    rig.settings.snapshotsDir = {};
    perform(rig, 1900);
    // The count is still 1, so the empty setting opened nothing and led to the box instead.
    EXPECT_EQ(launcher.opened.size(), 1u);
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].title, "Show Snapshots");
    EXPECT_TRUE(rig.dialogs.boxes[0].message.startsWith("Unable to open Snapshots directory: "));
}

// Mend: the folder setting reaches the desktop's handler as one argument of an
// argument vector; no shell ever sees it.
TEST(ShellCommands, TheSnapshotFolderReachesTheDesktopHandlerAsOneArgument)
{
    TargetRig rig;
    TempFolder scratch;
    const auto bin = scratch.child("bin");
    // Becomes the working directory, so a touch run by a shell would leave its file here, where
    // the test looks.
    const auto work = scratch.child("work");
    bin.createDirectory();
    work.createDirectory();
    const auto record = scratch.child("argv");
    const auto handler = bin.getChildFile(DesktopLauncher::handlerProgram);
    handler.replaceWithText("#!/bin/sh\n"
                            "printf '%s\\n' \"$#\" > '" +
                                record.getFullPathName() +
                                ".count'\n"
                                "printf '%s' \"$1\" > '" +
                                record.getFullPathName() + "'\n",
                            false, false, "\n");
    handler.setExecutePermission(true);

    // Quotes, spaces, both forms of command substitution and a semicolon: a shell reading this
    // unquoted would split it and create the made files.
    const auto folder = work.getChildFile("snaps 'q' $(touch made1) `touch made2` ; touch made3");
    ASSERT_TRUE(folder.createDirectory().wasOk());
    rig.settings.snapshotsDir = folder.getFullPathName();

    const juce::String oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    const auto oldCwd = juce::File::getCurrentWorkingDirectory();
    work.setAsCurrentWorkingDirectory();

    perform(rig, 1900);
    const auto count = juce::File(record.getFullPathName() + ".count");
    // Waits up to 100 * 50 ms = 5 s for both files. A box on record keeps the loop going to its
    // end.
    for (int i = 0; i < 100 && ! (count.existsAsFile() && rig.dialogs.boxes.empty() && record.existsAsFile()); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    // Let the watch reap the handler and report how it ended.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);

    // Directory and PATH belong to the whole process. They are restored before the checks, and the
    // directory is left before the scratch folder is removed.
    oldCwd.setAsCurrentWorkingDirectory();
    setenv("PATH", oldPath.toRawUTF8(), 1);

    EXPECT_EQ(bytesOf(count).trim(), "1");
    EXPECT_EQ(bytesOf(record), folder.getFullPathName());
    for (const auto* made : {"made1", "made2", "made3"})
    {
        EXPECT_FALSE(work.getChildFile(made).exists()) << made;
        EXPECT_FALSE(folder.getChildFile(made).exists()) << made;
    }
    // The text after the check is evaluated only on failure, when there is at least one box, so
    // front() is not called on an empty list.
    EXPECT_TRUE(rig.dialogs.boxes.empty()) << "the handler succeeded: " << rig.dialogs.boxes.front().message;
}

TEST(ShellCommands, TheReleaseNotesWindowShowsTheArchivesText)
{
    const juce::String notes = "KR5-Edit 1.07.02\n\nNew: the release notes window.\nFixed: nothing was lost.";
    // Declared before the rig, so it is destroyed after it; the tools are given only a pointer and
    // a size.
    const auto archive = TestArchive().addText("Kr5-Edit-Release-Notes.txt", notes).build();
    TargetRig rig;
    rig.target->tools().setResourceArchive(archive.getData(), archive.getSize());

    perform(rig, 2302);
    auto* window = rig.target->tools().getReleaseNotesWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getName(), "Release Notes");
    auto* container = rig.target->tools().getReleaseNotesContainer();
    auto* editor = rig.target->tools().getReleaseNotesEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(container->getName(), "Release Notes");
    // The window may lend its content a few pixels of its frame.
    EXPECT_GE(container->getWidth(), 800);
    EXPECT_GE(container->getHeight(), 500);
    EXPECT_LE(container->getWidth(), 820);
    EXPECT_LE(container->getHeight(), 540);
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 800, 500));
    EXPECT_EQ(editor->getText(), notes);
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_TRUE(editor->isMultiLine());

    // Text is drawn in the text area: its first lines differ from the
    // background found at the bottom right, far from any text.
    const auto shot = editor->createComponentSnapshot(editor->getLocalBounds());
    const auto background = shot.getPixelAt(790, 490);
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x)
            inked += shot.getPixelAt(x, y) != background ? 1 : 0;
    // Counts over an area of 300 * 40 = 12000 pixels, so the threshold of 50 asks only for some
    // drawn text and does not depend on the font.
    EXPECT_GT(inked, 50);
    // The picture is written only when the variable is set; otherwise the test leaves no file.
    if (const char* shots = std::getenv("KR5_SCREENSHOT_DIR"))
    {
        const auto png = juce::File(shots).getChildFile("release-notes.png");
        // An output stream on an existing file appends to it, so an old picture has to go first.
        png.deleteFile();
        if (auto out = png.createOutputStream())
            juce::PNGImageFormat().writeImageToStream(shot, *out);
    }

    // A second request reuses the window and the text.
    editor->setText("kept");
    // The text was replaced by hand just before, so loading the notes again would show as a
    // changed text.
    perform(rig, 2302);
    EXPECT_EQ(rig.target->tools().getReleaseNotesWindow(), window);
    EXPECT_EQ(editor->getText(), "kept");
}

TEST(ShellCommands, PresetManagerAsksBeforeDiscardingAnEditAndOpensOnOk)
{
    for (const bool ok : {false, true})
    {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TargetRig rig;
        setPresetNames(rig, {"One", "Two"});
        // A set flag marks an unsaved edit, which is what makes the command ask first.
        rig.requests.manager->presetFlags[0] = 1;
        auto* tuner = rig.content.getOverlays().get<TunerContent>(OverlayId::tuner);
        tuner->setVisible(true);
        // Used by the question. On OK no second answer is queued, and the backup warning accounts
        // for the second box.
        rig.dialogs.answers.push_back(ok);
        perform(rig, 1302);
        // OK opens the view, which warns about backups.
        ASSERT_EQ(rig.dialogs.boxes.size(), ok ? 2u : 1u);
        EXPECT_EQ(rig.dialogs.boxes[0].kind, "confirm");
        EXPECT_EQ(rig.dialogs.boxes[0].title, "KR5 Preset Manager");
        auto& view = *rig.content.getOverlays().get<BankManagerListContent>(OverlayId::bankManager);
        EXPECT_EQ(view.isVisible(), ok);
        EXPECT_EQ(tuner->isVisible(), ! ok) << "Cancel leaves the overlays open";
        // The view takes the names as it opens, so after Cancel its list is still empty.
        EXPECT_EQ(view.getNamesAtOpen(), ok ? juce::StringArray("One", "Two") : juce::StringArray());
    }
}
