/*
 * Keeps a text editor in being only while its whole chain of ancestors is visible. Listener calls
 * from the parent and each component above it lead to update(), which builds at once but leaves
 * removal to the message loop, where the condition is tested again. Text and given bounds are held
 * here meanwhile and copied into the next editor, so owners can set and read them at either time.
 */
#include "widgets/ShownTextEditor.h"

ShownTextEditor::ShownTextEditor(juce::Component& owner, Make makeEditor, Wire wireEditor, bool shownAtStart)
    : parent(owner), make(std::move(makeEditor)), wire(std::move(wireEditor)), wanted(shownAtStart)
{
    watchAncestors();
    update();
}

ShownTextEditor::~ShownTextEditor()
{
    cancelPendingUpdate();
    unwatchAncestors();
    drop();
}

bool ShownTextEditor::shouldExist() const
{
    if (! wanted)
        return false;
    // Asks isVisible() rather than isShowing(), so a chain that is not on the desktop yet still
    // counts.
    for (auto* c = &parent; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

void ShownTextEditor::update()
{
    if (shouldExist())
    {
        // Calls off a removal left over from a brief hide; the same editor then stays, with its
        // caret and undo history.
        cancelPendingUpdate();
        build();
    }
    else if (editor != nullptr)
        // Not at once: the editor may be inside its own call (a key that
        // closed its overlay) when the overlay hides.
        triggerAsyncUpdate();
}

void ShownTextEditor::handleAsyncUpdate()
{
    if (! shouldExist())
        drop();
}

void ShownTextEditor::build()
{
    if (editor != nullptr || ! make)
        return;
    editor = make();
    if (editor == nullptr)
        return;
    if (boundsGiven)
        editor->setBounds(bounds);
    // Goes in before wire(), and without a change message, so restoring the text does not look
    // like typing.
    editor->setText(text, false);
    if (wire)
        wire(*editor);
    parent.addAndMakeVisible(*editor);
}

void ShownTextEditor::drop()
{
    if (editor == nullptr)
        return;
    // Typing reaches only the editor, so its text has to be read back before it goes.
    text = editor->getText();
    parent.removeChildComponent(editor.get());
    editor.reset();
}

void ShownTextEditor::setVisible(bool shouldBeShown)
{
    wanted = shouldBeShown;
    // Hides the editor at once, although its removal waits for the asynchronous update.
    if (editor != nullptr)
        editor->setVisible(shouldBeShown);
    update();
}

void ShownTextEditor::setText(const juce::String& newText)
{
    text = newText;
    if (editor != nullptr)
        editor->setText(newText, false);
}

juce::String ShownTextEditor::getText() const
{
    return editor != nullptr ? editor->getText() : text;
}

void ShownTextEditor::setBounds(juce::Rectangle<int> newBounds)
{
    bounds = newBounds;
    boundsGiven = true;
    if (editor != nullptr)
        editor->setBounds(newBounds);
}

juce::Rectangle<int> ShownTextEditor::getBounds() const
{
    return editor != nullptr ? editor->getBounds() : bounds;
}

void ShownTextEditor::grabKeyboardFocus()
{
    if (editor != nullptr && editor->isShowing())
        editor->grabKeyboardFocus();
}

void ShownTextEditor::watchAncestors()
{
    for (auto* c = &parent; c != nullptr; c = c->getParentComponent())
    {
        c->addComponentListener(this);
        watched.emplace_back(c);
    }
}

void ShownTextEditor::unwatchAncestors()
{
    for (auto& c : watched)
        if (c != nullptr)
            c->removeComponentListener(this);
    watched.clear();
}

void ShownTextEditor::componentVisibilityChanged(juce::Component&)
{
    update();
}

void ShownTextEditor::componentParentHierarchyChanged(juce::Component& changed)
{
    // Sent for the parent and everything below a component that moved: only
    // the parent's own line of ancestors matters here.
    if (&changed != &parent)
        return;
    // A move high up can replace several ancestors, so the whole chain is listed afresh.
    unwatchAncestors();
    watchAncestors();
    update();
}

void ShownTextEditor::componentBeingDeleted(juce::Component& gone)
{
    gone.removeComponentListener(this);
    if (&gone == &parent)
    {
        // The parent goes first when the owner holds this after its parts.
        cancelPendingUpdate();
        if (editor != nullptr)
            text = editor->getText();
        // With no editor left, drop() in the destructor returns before it touches the dead parent.
        editor.reset();
    }
}
