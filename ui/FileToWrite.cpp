/*
 * Runs the save chooser through the dialog layer, works out the name really written and asks once
 * more only when the added extension leads to another file that already exists. The callback
 * travels from the chooser through the confirmation.
 */
#include "ui/FileToWrite.h"

namespace
{
juce::File withFileExtension(const juce::File& chosen, const juce::String& extension)
{
    if (chosen == juce::File() || extension.isEmpty() || chosen.hasFileExtension(extension))
        return chosen;
    // The extension is added to the whole name and replaces nothing: take.v2 with .syx becomes
    // take.v2.syx. It is joined as it stands, so it must bring its own dot.
    return juce::File(chosen.getFullPathName() + extension);
}

void confirmFileToWrite(const juce::String& title, const juce::File& chosen, const juce::String& extension,
                        std::function<void(const juce::File&)> onAgreed)
{
    // An empty File means that nothing was chosen.
    if (chosen == juce::File() || ! onAgreed)
        return;
    const auto file = withFileExtension(chosen, extension);
    // The name as typed was the chooser's to warn about.
    if (file == chosen || ! file.exists())
        return onAgreed(file);
    dialogLayer().confirm(
        title,
        file.getFileName().quoted() + " already exists in " + file.getParentDirectory().getFullPathName() +
            ".\nDo you want to replace it?",
        "Replace", "Cancel",
        [file, onAgreed = std::move(onAgreed)](bool ok)
        {
            if (ok)
                onAgreed(file);
        },
        DialogLayer::Shown::asynchronously);
}

} // namespace

void chooseFileToWrite(const juce::String& title, const juce::File& start, const juce::String& extension,
                       std::function<void(const juce::File&)> onChosen)
{
    dialogLayer().chooseFileToSave(title, start, "*" + extension,
                                   [title, extension, onChosen = std::move(onChosen)](const juce::File& chosen)
                                   { confirmFileToWrite(title, chosen, extension, onChosen); });
}
