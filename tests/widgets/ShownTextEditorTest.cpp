/*
 * Checks a text field whose juce::TextEditor exists while the field is wanted and can be seen, and
 * is destroyed once that ends. Tree supplies the chain of components, with make and wire callbacks
 * that count, so a rebuilt editor can be told from a kept one. Showing takes effect within the
 * call, while destruction waits for the message loop, which is why deliverPending comes before a
 * check that the editor is gone.
 */
#include "widgets/ShownTextEditor.h"

#include <gtest/gtest.h>

namespace
{
// Runs the message loop for 20 ms so that the queued removal of a hidden editor gets delivered.
void deliverPending()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

// Counts c itself, then recurses, so an editor left attached at any depth is found.
int editorsIn(juce::Component& c)
{
    int n = dynamic_cast<juce::TextEditor*>(&c) != nullptr ? 1 : 0;
    for (auto* child : c.getChildren())
        n += editorsIn(*child);
    return n;
}

// A window's content, an overlay in it and a panel in the overlay, where the
// field lives; everything visible at first.
struct Tree
{
    Tree()
    {
        for (auto* c : {&window, &overlay, &panel})
            c->setVisible(true);
        window.addChildComponent(overlay);
        overlay.addChildComponent(panel);
    }

    ShownTextEditor::Make make = [this]
    {
        ++built;
        auto editor = std::make_unique<juce::TextEditor>("field");
        editor->setBounds(1, 2, 30, 20);
        return editor;
    };
    ShownTextEditor::Wire wire = [this](juce::TextEditor&) { ++wired; };

    juce::Component window, overlay, panel;
    int built = 0, wired = 0;
};
} // namespace

TEST(ShownTextEditor, ExistsOnlyWhileEveryComponentAboveItIsVisibleAndKeepsItsTextMeanwhile)
{
    Tree t;
    // Declared after t, so it is destroyed first, while the panel and the counters behind the
    // callbacks still exist.
    ShownTextEditor field(t.panel, t.make, t.wire);
    ASSERT_NE(field.get(), nullptr) << "built at once when it can be seen";
    EXPECT_EQ(field->getParentComponent(), &t.panel);
    EXPECT_EQ(field.getBounds(), juce::Rectangle<int>(1, 2, 30, 20)) << "the maker's bounds";
    field->setText("Crunch", false);

    t.overlay.setVisible(false);
    EXPECT_EQ(field.getText(), "Crunch");
    deliverPending();
    EXPECT_EQ(field.get(), nullptr) << "an ancestor hidden: gone";
    EXPECT_EQ(editorsIn(t.window), 0);
    EXPECT_EQ(field.getText(), "Crunch") << "typed text outlives it";
    // With no editor alive, the field itself has to hold this text and these bounds for the next
    // editor.
    field.setText("Lead");
    field.setBounds({5, 5, 50, 20});

    t.overlay.setVisible(true);
    ASSERT_NE(field.get(), nullptr) << "back at once, for the caller that showed the overlay";
    EXPECT_EQ(field->getText(), "Lead");
    EXPECT_EQ(field->getBounds(), juce::Rectangle<int>(5, 5, 50, 20)) << "bounds given since";
    EXPECT_EQ(t.built, 2);
    EXPECT_EQ(t.wired, 2) << "each new editor wired";

    // Hidden and shown again before the message loop runs: the same editor.
    auto* same = field.get();
    t.window.setVisible(false);
    t.window.setVisible(true);
    deliverPending();
    EXPECT_EQ(field.get(), same);
    EXPECT_EQ(t.built, 2);
}

TEST(ShownTextEditor, ItsOwnWishAndAMoveUnderAHiddenParentCountToo)
{
    Tree t;
    ShownTextEditor field(t.panel, t.make, {}, false);
    EXPECT_EQ(field.get(), nullptr) << "not wanted at start";
    field.setVisible(true);
    ASSERT_NE(field.get(), nullptr);
    field.setVisible(false);
    EXPECT_FALSE(field->isVisible()) << "hidden at once";
    deliverPending();
    EXPECT_EQ(field.get(), nullptr);

    field.setVisible(true);
    ASSERT_NE(field.get(), nullptr);
    juce::Component hiddenHome;
    // Takes the panel away from the overlay without touching the panel's own visible flag.
    hiddenHome.addChildComponent(t.panel);
    deliverPending();
    EXPECT_EQ(field.get(), nullptr) << "the panel moved under a hidden parent";
    hiddenHome.setVisible(true);
    EXPECT_NE(field.get(), nullptr) << "that parent shown: the new line of ancestors is watched";
    hiddenHome.removeChildComponent(&t.panel);
}
