#include "ui/DialogLayer.h"

#include "midi/UserNotifier.h"
#include "ui/FocusReturn.h"

namespace
{
DialogLayer*& installedLayer()
{
    static DialogLayer* layer = nullptr;
    return layer;
}

const char* const programName = "KR5-Edit";

class FolderBrowser : public juce::FileBrowserComponent
{
public:
    FolderBrowser(const juce::File& start, const juce::String& verb)
        : juce::FileBrowserComponent(openMode | canSelectDirectories, start, nullptr, nullptr), actionVerb(verb)
    {
    }
    juce::String getActionVerb() const override { return actionVerb; }

private:
    juce::String actionVerb;
};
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
    launch(std::make_unique<juce::FileChooser>(title, start, patterns),
           juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, std::move(onChosen));
}

void DialogLayer::chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns,
                                   std::function<void(const juce::File&)> onChosen)
{
    launch(std::make_unique<juce::FileChooser>(title, start, patterns),
           juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
               juce::FileBrowserComponent::warnAboutOverwriting,
           std::move(onChosen));
}

void DialogLayer::launch(std::unique_ptr<juce::FileChooser> made, int flags,
                         std::function<void(const juce::File&)> onChosen)
{
    chooser = std::move(made);
    const auto serial = ++chooserSerial;
    chooser->launchAsync(
        flags,
        [layer = std::weak_ptr<DialogLayer*>(self), serial, onChosen, back = FocusReturn()](const juce::FileChooser& fc)
        {
            const auto chosen = fc.getResult();
            // Let go of it at once: a chooser kept after its answer
            // would be destroyed with this layer, after the framework.
            std::unique_ptr<juce::FileChooser> done;
            if (auto l = layer.lock(); l != nullptr && serial == (*l)->chooserSerial)
                done = std::move((*l)->chooser);
            back.restore();
            if (onChosen)
                onChosen(chosen);
        });
}

void DialogLayer::closeAll()
{
    // Answers that would come after this go to nobody.
    ++chooserSerial;
    ++folderSerial;
    chooser.reset();
    folderBox.reset();
    folderBrowser.reset();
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
    windowedLayer().closeAll();
    if (auto* layer = installedLayer())
        layer->closeAll();
}

ScopedDialogLayer::ScopedDialogLayer(DialogLayer& replacement) : previous(installedLayer())
{
    installedLayer() = &replacement;
}

ScopedDialogLayer::~ScopedDialogLayer()
{
    installedLayer() = previous;
}

void DialogLayer::chooseFolder(const juce::String& title, const juce::File& start,
                               std::function<void(const juce::File&)> onChosen)
{
    launch(std::make_unique<juce::FileChooser>(title, start, juce::String(), true, false, nullptr),
           juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
           std::move(onChosen));
}

void DialogLayer::chooseFolderToWriteIn(const juce::String& title, const juce::String& buttonText,
                                        const juce::File& start, std::function<void(const juce::File&)> onChosen)
{
    // The framework's own box: only it takes another text for its button.
    folderBox.reset();
    folderBrowser = std::make_unique<FolderBrowser>(start, buttonText);
    folderBox = std::make_unique<juce::FileChooserDialogBox>(
        title, juce::String(), *folderBrowser, false,
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::AlertWindow::backgroundColourId));
    folderBox->centreWithDefaultSize(nullptr);
    const auto serial = ++folderSerial;
    folderBox->enterModalState(
        true,
        juce::ModalCallbackFunction::create(
            [layer = std::weak_ptr<DialogLayer*>(self), serial, onChosen, back = FocusReturn()](int result)
            {
                // One replaced or closed before its answer, or whose layer
                // has gone, has no one waiting.
                auto l = layer.lock();
                if (l == nullptr || serial != (*l)->folderSerial || (*l)->folderBrowser == nullptr)
                    return;
                auto& owner = **l;
                const auto chosen = result != 0 ? owner.folderBrowser->getSelectedFile(0) : juce::File();
                // The box goes as soon as it is answered: one kept until
                // this layer goes would outlive the framework.
                owner.folderBox.reset();
                owner.folderBrowser.reset();
                back.restore();
                if (onChosen)
                    onChosen(chosen);
            }),
        false);
}
