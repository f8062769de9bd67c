#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// A text editor that exists only while it can be seen. Every juce::TextEditor
// listens to the mouse globally for as long as it exists, and one such
// listener keeps the desktop polling the pointer ten times a second: a few
// hidden editors kept the idle program from ever resting.
//
// The editor is built as soon as its parent and every component above it are
// visible (and it is itself to be shown), and goes a moment after one of them
// is hidden. Its text, bounds and wish to be shown outlive it.
class ShownTextEditor : private juce::ComponentListener, private juce::AsyncUpdater
{
public:
    using Make = std::function<std::unique_ptr<juce::TextEditor>()>;
    using Wire = std::function<void(juce::TextEditor&)>;

    // make builds the editor with its looks (and bounds, unless setBounds
    // gave them); wire, when set, is called on each new one before it joins
    // the parent: listeners, restrictions, what the owner changed since.
    ShownTextEditor(juce::Component& parent, Make make, Wire wire = {}, bool shownAtStart = true);
    ~ShownTextEditor() override;

    // The editor while it exists.
    juce::TextEditor* get() const { return editor.get(); }
    juce::TextEditor* operator->() const { return editor.get(); }
    explicit operator bool() const { return editor != nullptr; }

    // Its own wish; it still shows only while the parent does.
    void setVisible(bool shouldBeShown);
    bool isVisible() const { return wanted; }

    void setText(const juce::String& newText);
    juce::String getText() const;
    void clear() { setText({}); }

    void setBounds(juce::Rectangle<int> newBounds);
    juce::Rectangle<int> getBounds() const;
    int getRight() const { return getBounds().getRight(); }
    int getWidth() const { return getBounds().getWidth(); }

    bool hasKeyboardFocus() const { return editor != nullptr && editor->hasKeyboardFocus(true); }
    void grabKeyboardFocus();

    // Builds or drops the editor now, as the parent's state asks.
    void update();

private:
    bool shouldExist() const;
    void build();
    void drop();
    void watchAncestors();
    void unwatchAncestors();

    void componentVisibilityChanged(juce::Component&) override;
    void componentParentHierarchyChanged(juce::Component&) override;
    void componentBeingDeleted(juce::Component&) override;
    void handleAsyncUpdate() override;

    juce::Component& parent;
    Make make;
    Wire wire;
    std::unique_ptr<juce::TextEditor> editor;
    std::vector<juce::Component::SafePointer<juce::Component>> watched;
    juce::String text;
    juce::Rectangle<int> bounds;
    bool boundsGiven = false;
    bool wanted = true;

    JUCE_DECLARE_NON_COPYABLE(ShownTextEditor)
};
