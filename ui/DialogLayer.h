#pragma once

#include "ui/FileBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Every box and file chooser the shell shows goes through here, so tests put
// a recorder with scripted answers in its place. Warnings and questions reach
// the user through the core's notifier (midi/UserNotifier.h), which is what
// the core uses too; this layer adds what only windows have.
class DialogLayer
{
public:
    enum class Shown
    {
        modally,       // returns once the user has answered
        asynchronously // returns at once; the answer arrives later
    };

    virtual ~DialogLayer() = default;

    // A warning box with one OK button.
    virtual void alert(const juce::String& title, const juce::String& message, Shown how);

    // A box with one OK button that tells of something done, without the
    // warning icon; shown asynchronously.
    virtual void inform(const juce::String& title, const juce::String& message);

    // OK/Cancel with the warning icon; onAnswer gets true for OK. Shown
    // modally, the answer has arrived when this returns.
    virtual void confirm(const juce::String& title, const juce::String& message, const juce::String& okText,
                         const juce::String& cancelText, std::function<void(bool ok)> onAnswer, Shown how);

    // The program's own box (icon kinds: 0 none, 1 stop, 2 small stop,
    // 3 question, 4 small question, 5 warning, 6 small warning).
    virtual void showOwnBox(const juce::String& message, int iconKind);

    // A file to open or to save; onChosen gets an empty File on cancel.
    virtual void chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns,
                                  std::function<void(const juce::File&)> onChosen);
    virtual void chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns,
                                  std::function<void(const juce::File&)> onChosen);
    // A folder; onChosen gets an empty File on cancel.
    virtual void chooseFolder(const juce::String& title, const juce::File& start,
                              std::function<void(const juce::File&)> onChosen);
    // A folder that files are written into, with a button that says so.
    virtual void chooseFolderToWriteIn(const juce::String& title, const juce::String& buttonText,
                                       const juce::File& start, std::function<void(const juce::File&)> onChosen);

    // Closes any box or chooser still open, unanswered, and lets go of it:
    // nothing that holds a component may outlive the framework.
    void closeAll();

private:
    void open(std::unique_ptr<FileBox> made, std::function<void(const juce::File&)> onChosen);

    // Held only until it is answered.
    std::unique_ptr<FileBox> box;
    // Which box an answer belongs to.
    int boxSerial = 0;
    // Answers arrive through the message loop, maybe after this has gone.
    std::shared_ptr<DialogLayer*> self = std::make_shared<DialogLayer*>(this);
};

// The process-wide layer; the windowed one until a scope replaces it.
DialogLayer& dialogLayer();

// Closes what the windowed layer and an installed one hold (the shell, as
// it shuts down).
void closeEveryDialog();

// Installs a layer for the scope of this object, then restores the one
// before. The layer must outlive the scope.
class ScopedDialogLayer
{
public:
    explicit ScopedDialogLayer(DialogLayer& replacement);
    ~ScopedDialogLayer();

    ScopedDialogLayer(const ScopedDialogLayer&) = delete;
    ScopedDialogLayer& operator=(const ScopedDialogLayer&) = delete;

private:
    DialogLayer* previous;
};
