/*
 * Opens the block library's name prompt through show(), openOverlay() and reopenOverlay(), acts on
 * it with keys, button calls and presses, and checks the title, the box's text, the result and
 * what the log heard. Nearly all tests build a Prompt, which keeps a library in a temporary folder
 * and the dialog in a desktop window. Taking the log right after an opening drops the "shown"
 * entry, so the next comparison sees just what the action caused.
 */
#include "OverlayLog.h"
#include "TestSupport.h"
#include "dialogs/BlockLibNameDialog.h"
#include "editor/GridRig.h"
#include "model/Kr5BlockLibraryManager.h"
#include "widgets/QVSDrawableButton.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Heard = std::vector<std::string>;

// The prompt on the built-in skin inside a window, so the focus can land.
struct Prompt
{
    Prompt()
    {
        // The dialog goes in as a hidden child, so it is the opening call under test that has to
        // make it visible.
        window.setBounds(0, 0, 1024, 646);
        window.addChildComponent(dialog);
        window.addToDesktop(0);
        window.setVisible(true);
    }
    ~Prompt() { window.removeFromDesktop(); }

    // The entry is made by the library itself, so its uniqueId can be looked up there. The tests
    // pass that key to the dialog rather than the entry.
    LibraryBlock& entry(const juce::String& name, int32_t type)
    {
        auto* e = library.newEntry(type);
        e->name = name;
        return *e;
    }
    void press(juce::Point<int> at)
    {
        // The position is in the dialog's own coordinates. Calling mouseDown directly skips the
        // framework's hit test, so the dialog alone decides what a press at this point means.
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &dialog, &dialog,
                                 juce::Time::getCurrentTime(), at.toFloat(), juce::Time::getCurrentTime(), 1, false);
        dialog.mouseDown(e);
    }

    // The order of the members matters, as they are destroyed in reverse: the log goes before the
    // dialog it refers to, the dialog before its parent window, and the library before the folder
    // its callback reads.
    TempFolder folder;
    Kr5BlockLibraryManager library{[this] { return folder.get().getFullPathName(); }};
    juce::Component window;
    BlockLibNameDialog dialog{&builtInSkin()};
    OverlayLog log{dialog};
};

// Stands for a key that no entry has: looking it up must find nothing, even when the library holds
// an entry.
const uint8_t otherKey[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
} // namespace

TEST(BlockLibNameDialog, TheTitleNamesTheModeAndTheBoxProposesANameAllSelected)
{
    struct Case
    {
        const char* what;
        BlockLibNameDialog::Mode mode;
        juce::String proposed;
        juce::String entryName;
        bool matching;
        bool withLibrary;
        juce::String shown;
        juce::String title;
    };
    // The rows follow the order of fallbacks: proposal, entry's name, name of the entry's type,
    // empty text. In the third row both names are empty and the entry has type 8, so "Delay" is
    // shown.
    const Case cases[] = {
        {"the proposed name first", BlockLibNameDialog::saveAs, "Lead", "Old", true, true, "Lead",
         "Block Library: Save As"},
        {"else the entry's name", BlockLibNameDialog::rename, "", "Old", true, true, "Old", "Block Library: Rename"},
        {"else its type's name", BlockLibNameDialog::rename, "", "", true, true, "Delay", "Block Library: Rename"},
        {"no entry and no proposal: empty", BlockLibNameDialog::save, "", "Old", false, true, "",
         "Block Library: Save"},
        {"no list: the proposal", BlockLibNameDialog::save, "Clean", "", false, false, "Clean", "Block Library: Save"},
        {"no list, no proposal: empty", BlockLibNameDialog::saveAs, "", "", false, false, "", "Block Library: Save As"},
        {"an unknown mode has no word", static_cast<BlockLibNameDialog::Mode>(0), "x", "", false, false, "x",
         "Block Library: "},
    };
    for (const auto& c : cases)
    {
        Prompt t;
        // The entry is made in every case. In the row without a match the library therefore does
        // hold "Old", and the empty box proves that it was not offered for a foreign key.
        auto& e = t.entry(c.entryName, 8);
        // What the last prompt left typed must not be offered for this entry.
        t.dialog.getTextBox().setText("typed for another entry");
        t.dialog.show(c.mode, c.matching ? e.uniqueId.getRawData() : otherKey, c.proposed,
                      c.withLibrary ? &t.library : nullptr);
        EXPECT_EQ(t.dialog.getTitle(), c.title) << c.what;
        EXPECT_EQ(t.dialog.getTextBox().getText(), c.shown) << c.what;
        // The highlight must span the whole text, so that the first typed character replaces the
        // proposal.
        EXPECT_EQ(t.dialog.getTextBox()->getHighlightedRegion().getLength(), c.shown.length()) << c.what;
        EXPECT_EQ(t.dialog.getResult(), BlockLibNameDialog::shown);
        EXPECT_TRUE(t.dialog.isVisible());
        EXPECT_EQ(t.log.take(), Heard{"shown"});
    }
    Prompt t;
    t.dialog.show(BlockLibNameDialog::save, otherKey, "Lead");
    // The focus may arrive only after messages have run, so this waits up to 50 rounds of 10 ms
    // and stops as soon as the box has it.
    for (int i = 0; i < 50 && ! t.dialog.getTextBox().hasKeyboardFocus(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_TRUE(t.dialog.getTextBox().hasKeyboardFocus()) << "typing goes into the box at once";
}

TEST(BlockLibNameDialog, AnOpeningWithoutANameProposesTheLibrarysEntry)
{
    Prompt t;
    // openOverlay() has no library parameter, unlike show(), so the library must be set before the
    // opening.
    t.dialog.setLibrary(&t.library);
    const auto& renamed = t.entry("Old Lead", 8);
    NamePromptOpening opening;
    opening.mode = BlockLibNameDialog::rename;
    opening.entryKey = renamed.uniqueId;
    t.dialog.openOverlay(opening);
    EXPECT_EQ(t.dialog.getTextBox().getText(), "Old Lead");
    // The prompt is opened again without being closed, so "Old Lead" must give way to the new
    // entry's proposal.
    const auto& fresh = t.entry("", 8);
    opening.mode = BlockLibNameDialog::saveAs;
    opening.entryKey = fresh.uniqueId;
    t.dialog.openOverlay(opening);
    EXPECT_EQ(t.dialog.getTextBox().getText(), "Delay") << "a new entry: its type";
}

TEST(BlockLibNameDialog, ReturnConfirmsInItsModeEachTimeTheOwnerAsksAgain)
{
    Prompt t;
    t.dialog.show(BlockLibNameDialog::saveAs, otherKey, "Lead");
    t.log.take();
    EXPECT_TRUE(t.dialog.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(t.dialog.getResult(), BlockLibNameDialog::saveAsConfirmed);
    // Confirming reports the text alone, without a "closed" entry: that one belongs to cancelling.
    EXPECT_EQ(t.log.take(), Heard{"text Lead"});

    // The owner refused the name: the prompt is back, the user types again.
    t.dialog.reopenOverlay();
    EXPECT_TRUE(t.dialog.isVisible());
    // Inserting replaces a selection. If reopening left "Lead" in the box with a bare caret behind
    // it, the result would be "LeadLead 2".
    t.dialog.getTextBox()->insertTextAtCaret("Lead 2");
    EXPECT_TRUE(t.dialog.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(t.log.take(), Heard{"text Lead 2"});

    t.dialog.show(BlockLibNameDialog::save, otherKey, "x");
    t.log.take();
    t.dialog.buttonClicked(t.dialog.getSaveButton());
    EXPECT_EQ(t.dialog.getResult(), BlockLibNameDialog::saveConfirmed);
    EXPECT_EQ(t.log.take(), Heard{"text x"});
    EXPECT_FALSE(t.dialog.keyPressed(juce::KeyPress('a', 0, 'a'))) << "other keys are the box's";
}

TEST(BlockLibNameDialog, EscapeCloseCancelAndAPressOutsideCancel)
{
    struct Case
    {
        const char* what;
        std::function<void(Prompt&)> act;
        bool cancels;
    };
    // The last two rows test both sides of the frame's edge: one pixel left of the top-left corner
    // is outside, while the corner itself still belongs to the rectangle.
    const Case cases[] = {
        {"Escape", [](Prompt& t) { EXPECT_TRUE(t.dialog.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); },
         true},
        {"Close", [](Prompt& t) { t.dialog.buttonClicked(t.dialog.getCloseButton()); }, true},
        {"Cancel", [](Prompt& t) { t.dialog.buttonClicked(t.dialog.getCancelButton()); }, true},
        {"a press outside the frame",
         [](Prompt& t) { t.press(t.dialog.getFrameBounds().getTopLeft() - juce::Point<int>(1, 0)); }, true},
        {"a press on the frame", [](Prompt& t) { t.press(t.dialog.getFrameBounds().getTopLeft()); }, false},
    };
    for (const auto& c : cases)
    {
        Prompt t;
        t.dialog.show(BlockLibNameDialog::rename, otherKey, "Lead");
        t.log.take();
        c.act(t);
        EXPECT_EQ(t.dialog.isVisible(), ! c.cancels) << c.what;
        EXPECT_EQ(t.dialog.getResult(), c.cancels ? BlockLibNameDialog::cancelled : BlockLibNameDialog::shown)
            << c.what;
        EXPECT_EQ(t.log.take(), c.cancels ? Heard{"closed"} : Heard{}) << c.what;
    }
}

TEST(BlockLibNameDialog, TheBoxTakesOnly31PrintableAsciiCharactersTypedOrPasted)
{
    Prompt t;
    t.dialog.show(BlockLibNameDialog::save, otherKey, "");
    // Nine characters go in and six stay. The tilde is the last printable ASCII character, so it
    // tests the upper end of the range.
    t.dialog.getTextBox()->insertTextAtCaret(juce::CharPointer_UTF8("Dr\xc3\xa4ve\t1\n~"));
    EXPECT_EQ(t.dialog.getTextBox().getText(), "Drve1~") << "pasted: umlaut, tab and line feed refused";
    // Typed characters reach the box by another path than pasted ones, so the filter is tested
    // here again with one character beyond ASCII and one within it.
    t.dialog.getTextBox()->keyPressed(juce::KeyPress(0xe9, 0, 0xe9));
    t.dialog.getTextBox()->keyPressed(juce::KeyPress('!', 0, '!'));
    EXPECT_EQ(t.dialog.getTextBox().getText(), "Drve1~!") << "typed";
    // Seven characters are already in the box, so all 40 would make 47. The insertion must be cut
    // at the limit.
    t.dialog.getTextBox()->insertTextAtCaret(juce::String::repeatedString("x", 40));
    EXPECT_EQ(t.dialog.getTextBox().getText().length(), BlockLibNameDialog::maxNameLength);
}

TEST(BlockLibNameDialog, TheButtonsLieOverTheDescriptionInTheirOwnOrder)
{
    // The built-in skin lists Close before the description.
    Prompt p;
    // JUCE lists children from back to front, so the description has to come first to lie beneath
    // the buttons.
    juce::StringArray children;
    for (auto* child : p.dialog.getChildren())
        children.add(child->getName());
    EXPECT_EQ(children, juce::StringArray({"description", "Close", "SaveBtn", "CancelBtn"}));
}

TEST(BlockLibNameDialog, WithoutASkinThePromptStillWorksByKeys)
{
    BlockLibNameDialog dialog;
    OverlayLog log(dialog);
    dialog.show(BlockLibNameDialog::save, otherKey, "Lead");
    EXPECT_EQ(dialog.getSaveButton(), nullptr);
    // The words before the colon come from the skin, so without one only the mode's word is left.
    EXPECT_EQ(dialog.getTitle(), ": Save");
    EXPECT_TRUE(dialog.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(log.take(), (Heard{"text Lead"}));
}
