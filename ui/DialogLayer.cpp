/*
 * Shows the shell's warnings, questions and file choosers. Messages go to the notifier, or to a
 * blocking box when the caller asks for one and the build permits modal loops. The choosers all
 * pass through open(), which holds one box at a time and numbers it, so that a late answer can be
 * matched to the box it came from. Callers reach the current layer through dialogLayer(), where an
 * installed layer takes precedence over the windowed one.
 */
#include "ui/DialogLayer.h"

#include "midi/UserNotifier.h"
#include "ui/FocusReturn.h"

namespace
{
// Returned by reference, so that ScopedDialogLayer can assign to the slot as well as read it. Null
// stands for the windowed layer.
DialogLayer*& installedLayer()
{
    static DialogLayer* layer = nullptr;
    return layer;
}

const char* const programName = "KR5-Edit";
} // namespace

void DialogLayer::alert(const juce::String& title, const juce::String& message, Shown how)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    if (how == Shown::modally)
    {
        const FocusReturn back;
        juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, title, message, "OK");
        back.restore();
        return;
    }
#endif
    juce::ignoreUnused(how);
    userNotifier().warn(title, message, "OK");
}

void DialogLayer::inform(const juce::String& title, const juce::String& message)
{
    userNotifier().inform(title, message, "OK");
}

void DialogLayer::confirm(const juce::String& title, const juce::String& message, const juce::String& okText,
                          const juce::String& cancelText, std::function<void(bool ok)> onAnswer, Shown how)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    if (how == Shown::modally)
    {
        const FocusReturn back;
        const bool ok = juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, title, message,
                                                           okText, cancelText, nullptr, nullptr);
        back.restore();
        if (onAnswer)
            onAnswer(ok);
        return;
    }
#endif
    // Without modal loops a request for Shown::modally lands here too, so the answer may come
    // after this returns. What depends on the answer belongs in onAnswer.
    juce::ignoreUnused(how);
    userNotifier().ask(title, message, okText, cancelText, std::move(onAnswer));
}

void DialogLayer::showOwnBox(const juce::String& message, int iconKind)
{
    // Until the main window draws its own box, the framework's stands in.
    juce::ignoreUnused(iconKind);
    userNotifier().warn(programName, message, "OK");
}

void DialogLayer::chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns,
                                   std::function<void(const juce::File&)> onChosen)
{
    open(std::make_unique<FileBox>(title, FileBox::Mode::openFile, start, patterns, "Open"), std::move(onChosen));
}

void DialogLayer::chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns,
                                   std::function<void(const juce::File&)> onChosen)
{
    open(std::make_unique<FileBox>(title, FileBox::Mode::saveFile, start, patterns, "Save"), std::move(onChosen));
}

void DialogLayer::chooseFolder(const juce::String& title, const juce::File& start,
                               std::function<void(const juce::File&)> onChosen)
{
    // The empty pattern filters nothing: in this mode the box lists no files at all.
    open(std::make_unique<FileBox>(title, FileBox::Mode::chooseFolder, start, juce::String(), "Open"),
         std::move(onChosen));
}

void DialogLayer::chooseFolderToWriteIn(const juce::String& title, const juce::String& buttonText,
                                        const juce::File& start, std::function<void(const juce::File&)> onChosen)
{
    open(std::make_unique<FileBox>(title, FileBox::Mode::chooseFolder, start, juce::String(), buttonText),
         std::move(onChosen));
}

void DialogLayer::open(std::unique_ptr<FileBox> made, std::function<void(const juce::File&)> onChosen)
{
    // A box still open is replaced; its caller hears nothing.
    box = std::move(made);
    // The first box gets 1, its replacement 2; a late answer to the first compares 1 with 2 and is
    // dropped.
    const auto serial = ++boxSerial;
    // The last argument, false, keeps the framework from deleting the dismissed box, which the
    // unique_ptr owns.
    box->enterModalState(true,
                         juce::ModalCallbackFunction::create(
                             [layer = std::weak_ptr<DialogLayer*>(self), serial, onChosen, back = FocusReturn()](int)
                             {
                                 // One replaced or closed before its answer, or whose layer
                                 // has gone, has no one waiting.
                                 auto l = layer.lock();
                                 // The null test comes first, since the other two read through the
                                 // pointer.
                                 if (l == nullptr || serial != (*l)->boxSerial || (*l)->box == nullptr)
                                     return;
                                 // Let go of it at once: a box kept until this layer goes
                                 // would outlive the framework. It stays until the focus is
                                 // back, so the windows it covered are drawn again.
                                 const std::unique_ptr<FileBox> done = std::move((*l)->box);
                                 // Empty if the user cancelled. The layer's slot is already free
                                 // here, so onChosen may open another chooser.
                                 const auto chosen = done->getResult();
                                 back.restore();
                                 if (onChosen)
                                     onChosen(chosen);
                             }),
                         false);
    // Follows enterModalState(), as a component can take the keyboard only once it is showing.
    box->takeFocus();
}

void DialogLayer::closeAll()
{
    // Answers that would come after this go to nobody.
    ++boxSerial;
    box.reset();
}

namespace
{
DialogLayer& windowedLayer()
{
    static DialogLayer windowed;
    return windowed;
}
} // namespace

DialogLayer& dialogLayer()
{
    auto* layer = installedLayer();
    return layer != nullptr ? *layer : windowedLayer();
}

void closeEveryDialog()
{
    // Both are closed: a chooser opened before a scope began is still held by the windowed layer.
    windowedLayer().closeAll();
    if (auto* layer = installedLayer())
        layer->closeAll();
}

// Scopes nest. With A installed and then B, the end of B brings back A and the end of A the null
// before it, so they must end in reverse order.
ScopedDialogLayer::ScopedDialogLayer(DialogLayer& replacement) : previous(installedLayer())
{
    installedLayer() = &replacement;
}

ScopedDialogLayer::~ScopedDialogLayer()
{
    installedLayer() = previous;
}
