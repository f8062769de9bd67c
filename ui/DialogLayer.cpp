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
    chooser = std::make_unique<juce::FileChooser>(title, start, patterns);
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [onChosen, back = FocusReturn()](const juce::FileChooser& fc)
                         {
                             back.restore();
                             if (onChosen)
                                 onChosen(fc.getResult());
                         });
}

void DialogLayer::chooseFileToSave(const juce::String& title, const juce::File& start, const juce::String& patterns,
                                   std::function<void(const juce::File&)> onChosen)
{
    chooser = std::make_unique<juce::FileChooser>(title, start, patterns);
    chooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting,
                         [onChosen, back = FocusReturn()](const juce::FileChooser& fc)
                         {
                             back.restore();
                             if (onChosen)
                                 onChosen(fc.getResult());
                         });
}

DialogLayer& dialogLayer()
{
    static DialogLayer windowed;
    auto* layer = installedLayer();
    return layer != nullptr ? *layer : windowed;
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
    chooser = std::make_unique<juce::FileChooser>(title, start, juce::String(), true, false, nullptr);
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                         [onChosen, back = FocusReturn()](const juce::FileChooser& fc)
                         {
                             back.restore();
                             if (onChosen)
                                 onChosen(fc.getResult());
                         });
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
    auto* browser = folderBrowser.get();
    folderBox->enterModalState(true,
                               juce::ModalCallbackFunction::create(
                                   [onChosen, browser, back = FocusReturn()](int result)
                                   {
                                       back.restore();
                                       if (onChosen)
                                           onChosen(result != 0 ? browser->getSelectedFile(0) : juce::File());
                                   }),
                               false);
}
