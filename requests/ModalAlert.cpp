/*
 * Shows a warning through a replacement function when one is set, and otherwise through JUCE's
 * alert window.
 */
#include "requests/ModalAlert.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
ModalWarningFunction& replacementFunction()
{
    // Built on first use, so it is ready whatever the order of static initialisation; an empty
    // function means no replacement.
    static ModalWarningFunction f;
    return f;
}
} // namespace

void setModalWarningForTesting(ModalWarningFunction replacement)
{
    replacementFunction() = std::move(replacement);
}

void showModalWarning(const juce::String& title, const juce::String& message, const juce::String& buttonText)
{
    if (auto& f = replacementFunction())
    {
        f(title, message, buttonText);
        return;
    }
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, title, message, buttonText);
#else
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message, buttonText);
#endif
}
