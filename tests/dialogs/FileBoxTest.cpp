// The box in which files and folders are chosen, as the windowed dialog layer
// shows it, on folders that hold a name which is not valid UTF-8 (overlong
// bytes, which the framework's own browser copied past its buffer), driven
// by clicks and keys.

#include "PreferencesRig.h"
#include "RawNames.h"
#include "editor/PeerInput.h"
#include "ui/DialogLayer.h"
#include "ui/FileBox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// A folder as a user's might be: a subfolder, a preset, a text file, a
// hidden file, and a file and a folder whose names are not valid UTF-8.
struct MixedFolder
{
    MixedFolder()
    {
        folder.child("Bank").createDirectory();
        folder.child("One.syx").replaceWithText("x");
        folder.child("notes.txt").replaceWithText("x");
        folder.child(".hidden.syx").replaceWithText("x");
        // This file and the folder after it are the two names counted in skippedTwo. They are made
        // from raw bytes, and the file ends in ".syx" so that its extension alone would not keep
        // it out of a "*.syx" listing.
        writeRaw(folder.get(), overlongName(".syx"), blockOf({0xF0, 0xF7}));
        ::mkdir((folder.get().getFullPathName().toStdString() + "/" + overlongName("")).c_str(), 0755);
    }
    juce::File get() const { return folder.get(); }
    juce::File child(const char* name) const { return folder.child(name); }
    TempFolder folder;
};

// Null when nothing is modal and also when something else is, such as a question asked on top of
// the box.
FileBox* openBox()
{
    return dynamic_cast<FileBox*>(juce::Component::getCurrentlyModalComponent());
}

// Pumps messages for up to 100 rounds of 20 ms. Being modal is not enough, since clicks need a box
// that is showing. Null means that none opened in that time.
FileBox* waitForBox()
{
    for (int i = 0; i < 100 && (openBox() == nullptr || ! openBox()->isShowing()); ++i)
        PeerInput::pump(20);
    return openBox();
}

// True once no box is open, the answers delivered.
bool boxGone()
{
    // Waits for any modal component to go, a question included, for at most 100 rounds.
    for (int i = 0; i < 100 && juce::Component::getCurrentlyModalComponent() != nullptr; ++i)
        PeerInput::pump(20);
    PeerInput::pump(20);
    // Looked up afresh, because an answer delivered by the last pump could itself have opened
    // something.
    return juce::Component::getCurrentlyModalComponent() == nullptr;
}

// Searches every window on the desktop, with its children at all depths. The function is held in a
// std::function so that it can call itself by name.
bool anyFrameworkBrowser()
{
    std::function<bool(juce::Component&)> holds = [&](juce::Component& c)
    {
        if (dynamic_cast<juce::FileBrowserComponent*>(&c) != nullptr)
            return true;
        for (auto* child : c.getChildren())
            if (holds(*child))
                return true;
        return false;
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (holds(*desktop.getComponent(i)))
            return true;
    return false;
}

// Text typed into whatever holds the keyboard focus in the box.
void type(FileBox& box, const juce::String& text)
{
    // Sends one key press per character, with the character as both key code and text. The caller
    // clicks the field first, as the focus decides where the text goes.
    for (auto c : text)
        PeerInput::press(box, juce::KeyPress((int) c, {}, c));
}

void pressKey(FileBox& box, int code)
{
    PeerInput::press(box, juce::KeyPress(code));
}

// Where a row of the list is, in the list.
juce::Point<int> rowCentre(FileBox& box, int row)
{
    // With true the position is relative to the list's own corner and takes scrolling into
    // account, which is what a click on the list needs.
    return box.getList().getRowPosition(row, true).getCentre();
}

bool clickRow(FileBox& box, int row)
{
    return PeerInput::click(box.getList(), juce::ModifierKeys::leftButtonModifier, 0, rowCentre(box, row));
}

// Finds the row by the name shown, relying on the names being in row order. An unknown name gives
// -1 and false, with no click made.
bool doubleClickRow(FileBox& box, const juce::String& name)
{
    const int row = box.getShownNames().indexOf(name);
    return row >= 0 && PeerInput::doubleClick(box.getList(), rowCentre(box, row));
}

// Null while the file box itself is the modal component, so a result means that a question was
// opened over it.
juce::AlertWindow* question()
{
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}

// Looks at direct children only and needs the exact caption. Null when there is no such button.
juce::Button* buttonOf(juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* b = dynamic_cast<juce::Button*>(child); b != nullptr && b->getButtonText() == text)
            return b;
    return nullptr;
}

// What a chooser's caller heard.
struct Answer
{
    // Captures this, so the answer has to outlive a box that may still call it.
    std::function<void(const juce::File&)> callback()
    {
        return [this](const juce::File& f)
        {
            ++calls;
            file = f;
        };
    }
    // Tells a cancel from silence: a cancel adds a call and hands over an empty file, while a box
    // that answers nobody leaves the count as it was.
    int calls = 0;
    juce::File file;
};

const juce::String skippedTwo = "2 names could not be shown: not valid UTF-8";
} // namespace

TEST(FileBox, ThePreferencesFolderChoiceShowsTheFoldersItCanAndSaysWhatItSkipped)
{
    PreferencesRig rig;
    MixedFolder folder;
    // Set before the dialog is shown, because this is the folder the box is expected to start in.
    rig.config.snapshotsDir = folder.get().getFullPathName();
    auto& dialog = *rig.dialog;
    OnScreen screen(dialog);
    dialog.show();
    // Brings up the page that holds the browse button, which has to be on the screen to be
    // clicked.
    dialog.selectCategory(1);
    auto& browse = *dialog.getWorkspacePage()->getSnapshotsBrowse();

    // The folder as it is: chosen with the box's button.
    ASSERT_TRUE(PeerInput::click(browse));
    auto* box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(anyFrameworkBrowser());
    EXPECT_EQ(box->getFolder(), folder.get());
    EXPECT_EQ(box->getShownNames(), juce::StringArray("Bank")) << "folders only";
    // Both unreadable names are counted, the file too, although this box lists folders alone.
    EXPECT_EQ(box->getNoteText(), skippedTwo);
    EXPECT_EQ(box->getPathBox().getText(), folder.get().getFullPathName());
    ASSERT_TRUE(PeerInput::click(box->getActionButton()));
    EXPECT_TRUE(boxGone());
    EXPECT_EQ(rig.config.snapshotsDir, folder.get().getFullPathName());

    // Into the subfolder, then up again and the subfolder picked by a click.
    ASSERT_TRUE(PeerInput::click(browse));
    // Fetched again after each opening. The earlier box has closed, so its pointer must not be
    // used any more.
    box = waitForBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(doubleClickRow(*box, "Bank"));
    EXPECT_EQ(box->getFolder(), folder.child("Bank"));
    EXPECT_TRUE(box->getShownNames().isEmpty());
    // The note belongs to the folder shown: it empties on going into Bank and comes back on going
    // up.
    EXPECT_EQ(box->getNoteText(), "");
    ASSERT_TRUE(PeerInput::click(box->getUpButton()));
    EXPECT_EQ(box->getFolder(), folder.get());
    EXPECT_EQ(box->getNoteText(), skippedTwo);
    ASSERT_TRUE(clickRow(*box, 0));
    pressKey(*box, juce::KeyPress::returnKey);
    EXPECT_EQ(box->getFolder(), folder.child("Bank")) << "Return on a folder goes into it";
    // Nothing is picked after entering Bank, so this second Return takes the folder shown as the
    // answer.
    pressKey(*box, juce::KeyPress::returnKey);
    EXPECT_TRUE(boxGone());
    EXPECT_EQ(rig.config.snapshotsDir, folder.child("Bank").getFullPathName());

    // Escape changes nothing.
    ASSERT_TRUE(PeerInput::click(browse));
    box = waitForBox();
    ASSERT_NE(box, nullptr);
    pressKey(*box, juce::KeyPress::escapeKey);
    EXPECT_TRUE(boxGone());
    // Still the folder from the step before, so Escape neither clears the setting nor puts back an
    // older one.
    EXPECT_EQ(rig.config.snapshotsDir, folder.child("Bank").getFullPathName());
}

TEST(FileBox, OpeningShowsTheFilesOfItsPatternAndAFolderTypedIntoThePathLine)
{
    MixedFolder folder;
    TempFolder elsewhere;
    elsewhere.child("Two.syx").replaceWithText("x");
    Answer answer;
    dialogLayer().chooseFileToOpen("Import Preset", elsewhere.get(), "*.syx", answer.callback());
    auto* box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getShownNames(), juce::StringArray("Two.syx"));
    EXPECT_EQ(box->getNoteText(), "");
    EXPECT_FALSE(box->getActionButton().isEnabled()) << "nothing picked yet";

    // The other folder typed into the path line.
    ASSERT_TRUE(PeerInput::click(box->getPathBox()));
    // Selecting the old path makes the first typed character replace it. Without this the new path
    // would be inserted into the old one.
    box->getPathBox().selectAll();
    type(*box, folder.get().getFullPathName());
    pressKey(*box, juce::KeyPress::returnKey);
    EXPECT_EQ(box->getFolder(), folder.get());
    // The pattern applies to files. Folders stay listed whatever it is, or the user could not move
    // through them.
    EXPECT_EQ(box->getShownNames(), juce::StringArray({"Bank", "One.syx"})) << "no text, hidden or unreadable name";
    EXPECT_EQ(box->getNoteText(), skippedTwo);
    // Return in the path line moves to a folder and answers nothing, unlike Return or a double
    // click on a file.
    EXPECT_EQ(answer.calls, 0);

    ASSERT_TRUE(doubleClickRow(*box, "One.syx"));
    EXPECT_TRUE(boxGone());
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.file, folder.child("One.syx"));

    // Cancel answers with no file.
    dialogLayer().chooseFileToOpen("Import Preset", folder.child("One.syx"), "*.syx", answer.callback());
    box = waitForBox();
    ASSERT_NE(box, nullptr);
    // Row 0 is Bank, so One.syx is row 1. The box was given a file and opened on that file's
    // folder.
    EXPECT_EQ(box->getList().getSelectedRow(), 1) << "the file it was started on is picked";
    ASSERT_TRUE(PeerInput::click(box->getCancelButton()));
    EXPECT_TRUE(boxGone());
    // The count runs on from the first box. The empty file replaces the One.syx that the earlier
    // answer left, so the cancel really was delivered.
    EXPECT_EQ(answer.calls, 2);
    EXPECT_EQ(answer.file, juce::File());
}

TEST(FileBox, SavingOverAFileAsksFirstAndANewNameIsTakenAsTyped)
{
    MixedFolder folder;
    Answer answer;
    dialogLayer().chooseFileToSave("Save As Bank", folder.child("New.syx"), "*.syx", answer.callback());
    auto* box = waitForBox();
    ASSERT_NE(box, nullptr);
    // The starting file need not exist: its name goes into the name line and its folder is the one
    // shown.
    EXPECT_EQ(box->getNameBox().getText(), "New.syx");
    EXPECT_EQ(box->getNoteText(), skippedTwo);

    // A click on a shown file takes its name; saving over it asks.
    ASSERT_TRUE(clickRow(*box, 1));
    EXPECT_EQ(box->getNameBox().getText(), "One.syx");
    ASSERT_TRUE(PeerInput::click(box->getActionButton()));
    auto* asked = question();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->getName(), "File already exists");
    ASSERT_NE(buttonOf(*asked, "Cancel"), nullptr);
    ASSERT_TRUE(PeerInput::click(*buttonOf(*asked, "Cancel")));
    // Gives the question's answer time to reach the box. Checked at once, the box could seem to
    // have stayed only because nothing had been delivered.
    PeerInput::pump(50);
    EXPECT_EQ(openBox(), box) << "the box stays after No";
    EXPECT_EQ(answer.calls, 0);

    // Asked again on the second attempt, so the earlier Cancel is not remembered as a decision.
    ASSERT_TRUE(PeerInput::click(box->getActionButton()));
    asked = question();
    ASSERT_NE(asked, nullptr);
    ASSERT_TRUE(PeerInput::click(*buttonOf(*asked, "Overwrite")));
    EXPECT_TRUE(boxGone());
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.file, folder.child("One.syx"));

    // A new name typed and Return: no question.
    dialogLayer().chooseFileToSave("Save As Bank", folder.get(), "*.syx", answer.callback());
    box = waitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->getActionButton().isEnabled()) << "no name yet";
    ASSERT_TRUE(PeerInput::click(box->getNameBox()));
    type(*box, "Three.syx");
    pressKey(*box, juce::KeyPress::returnKey);
    EXPECT_TRUE(boxGone());
    EXPECT_EQ(answer.calls, 2);
    EXPECT_EQ(answer.file, folder.child("Three.syx"));
}

TEST(FileBox, AFolderToWriteInNamesItsButtonAndABoxOpenedOverAnotherReplacesIt)
{
    MixedFolder folder;
    Answer first, second;
    dialogLayer().chooseFolder("Save installer to...", folder.get(), first.callback());
    auto* replaced = waitForBox();
    ASSERT_NE(replaced, nullptr);
    // Opened while the first box is still up. The first pointer is not used from here on.
    dialogLayer().chooseFolderToWriteIn("Export 2 Presets to a Folder", "Export Here", folder.get(), second.callback());
    auto* box = waitForBox();
    ASSERT_NE(box, nullptr);
    // The caption also shows that the box found is the second one and not the one it replaced.
    EXPECT_EQ(box->getActionButton().getButtonText(), "Export Here");
    ASSERT_TRUE(doubleClickRow(*box, "Bank"));
    // With no row picked after entering Bank, the button answers with Bank itself.
    ASSERT_TRUE(PeerInput::click(box->getActionButton()));
    EXPECT_TRUE(boxGone());
    EXPECT_EQ(first.calls, 0) << "a replaced box answers nobody";
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.file, folder.child("Bank"));

    // One closed unanswered answers nobody either.
    dialogLayer().chooseFolder("Save installer to...", folder.get(), first.callback());
    ASSERT_NE(waitForBox(), nullptr);
    closeEveryDialog();
    EXPECT_TRUE(boxGone());
    EXPECT_EQ(first.calls, 0);
}

TEST(FileBox, ANameTypedToSaveIsOneEntryOfTheFolderShownOrRefusedWithAWord)
{
    MixedFolder folder;
    // A file whose name begins as the home shorthand does, already listed.
    ASSERT_TRUE(juce::File(folder.child("Bank").getFullPathName() + "/~Listed.syx").replaceWithText("old"));
    // Joins the path as text. JUCE's getChildFile takes a name beginning with "~" as an absolute
    // path and would leave the folder.
    const auto literal = [&folder](const juce::String& name)
    { return juce::File(folder.get().getFullPathName() + "/" + name); };
    // The count includes the four bytes of ".syx": 255 means 251 letters and the extension.
    const auto nameOfBytes = [](int bytes) { return juce::String::repeatedString("a", bytes - 4) + ".syx"; };
    struct Row
    {
        juce::String typed;
        const char* refusal; // nullptr: saved as that name in the folder shown
    };
    // The accepted names look like paths but are single entries where "/" is the separator: a
    // backslash, a leading "~", outer spaces and "..." are ordinary characters. The length limit
    // is in bytes, so 255 passes and 256 does not. The last row has just 128 characters, but each
    // takes two bytes in UTF-8, which makes 256.
    const Row rows[] = {
        {"~Lead.syx", nullptr},
        {"~", nullptr},
        {"~root", nullptr},
        {"\\Lead.syx", nullptr},
        {"..\\Lead.syx", nullptr},
        {"...", nullptr},
        {" Lead 2.syx ", nullptr},
        {nameOfBytes(255), nullptr},
        {"~/Lead.syx", "A file name cannot hold a \"/\": choose the folder above and type the name alone."},
        {"/tmp/Lead.syx", "A file name cannot hold a \"/\": choose the folder above and type the name alone."},
        {"../Lead.syx", "A file name cannot hold a \"/\": choose the folder above and type the name alone."},
        {"Bank/Lead.syx", "A file name cannot hold a \"/\": choose the folder above and type the name alone."},
        {".", "\".\" names a folder, not a file."},
        {"..", "\"..\" names a folder, not a file."},
        {nameOfBytes(256), "The name is 256 bytes long; a file name here may have at most 255."},
        {juce::String::repeatedString(juce::String::fromUTF8("\xC3\xA4"), 128),
         "The name is 256 bytes long; a file name here may have at most 255."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.typed.toStdString());
        // A fresh answer and a fresh box for each row, so the counts below are the row's own.
        Answer answer;
        dialogLayer().chooseFileToSave("Save As Bank", folder.get(), "*.syx", answer.callback());
        auto* box = waitForBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(PeerInput::click(box->getNameBox()));
        type(*box, row.typed);
        // Checked before Return, so that a name altered or cut short while typing is not mistaken
        // for a fault in how it is judged.
        EXPECT_EQ(box->getNameBox().getText(), row.typed);
        pressKey(*box, juce::KeyPress::returnKey);
        if (row.refusal == nullptr)
        {
            ASSERT_TRUE(boxGone());
            ASSERT_EQ(answer.calls, 1);
            EXPECT_EQ(answer.file.getFullPathName(), literal(row.typed).getFullPathName());
            // Parent and name are checked apart from the full path, to show that the name was
            // neither expanded to a home folder nor split into folders.
            EXPECT_EQ(answer.file.getParentDirectory(), folder.get());
            EXPECT_EQ(answer.file.getFileName(), row.typed);
            // The name chosen can be written.
            EXPECT_TRUE(juce::FileOutputStream(answer.file).openedOk());
            // The stream is a temporary and has closed by now. The file is removed so that later
            // rows start from the same folder contents.
            EXPECT_TRUE(answer.file.deleteFile());
            continue;
        }
        PeerInput::pump(20);
        // Comparing pointers shows that it is the same box, not a new one opened after the
        // refusal.
        EXPECT_EQ(openBox(), box) << "the box stays";
        EXPECT_EQ(box->getNoteText(), row.refusal);
        EXPECT_EQ(box->getFolder(), folder.get());
        EXPECT_EQ(answer.calls, 0);
        ASSERT_TRUE(PeerInput::click(box->getCancelButton()));
        EXPECT_TRUE(boxGone());
        EXPECT_EQ(answer.file, juce::File());
    }

    // A listed "~" file is the one asked about and overwritten.
    Answer answer;
    dialogLayer().chooseFileToSave("Save As Bank", folder.child("Bank"), "*.syx", answer.callback());
    auto* box = waitForBox();
    ASSERT_NE(box, nullptr);
    // The pattern matches and the name is listed as it is, so the click below picks row 0.
    ASSERT_EQ(box->getShownNames(), juce::StringArray("~Listed.syx"));
    ASSERT_TRUE(clickRow(*box, 0));
    ASSERT_TRUE(PeerInput::click(box->getActionButton()));
    auto* asked = question();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->getName(), "File already exists");
    ASSERT_TRUE(PeerInput::click(*buttonOf(*asked, "Overwrite")));
    EXPECT_TRUE(boxGone());
    ASSERT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.file.getFullPathName(), folder.child("Bank").getFullPathName() + "/~Listed.syx");
    // The old text is still there after Overwrite: the box only reports the file, and writing is
    // left to whoever asked.
    EXPECT_EQ(answer.file.loadFileAsString(), "old");

    // A path typed in the line above: "~name" is a folder below the one shown.
    ASSERT_TRUE(juce::File(folder.child("Bank").getFullPathName() + "/~Sub").createDirectory());
    dialogLayer().chooseFileToSave("Save As Bank", folder.get(), "*.syx", answer.callback());
    box = waitForBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(PeerInput::click(box->getPathBox()));
    box->getPathBox().selectAll();
    // A relative path is resolved against the folder shown, which is what leads to Bank here.
    type(*box, "Bank");
    pressKey(*box, juce::KeyPress::returnKey);
    ASSERT_EQ(box->getFolder(), folder.child("Bank"));
    ASSERT_TRUE(PeerInput::click(box->getPathBox()));
    box->getPathBox().selectAll();
    type(*box, "~Sub");
    pressKey(*box, juce::KeyPress::returnKey);
    // Compared as text with the path joined by hand, so a "~Sub" looked up as a user's home folder
    // would fail.
    EXPECT_EQ(box->getFolder().getFullPathName(), folder.child("Bank").getFullPathName() + "/~Sub");
    ASSERT_TRUE(PeerInput::click(box->getCancelButton()));
    EXPECT_TRUE(boxGone());
}
