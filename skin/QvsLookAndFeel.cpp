#include "skin/QvsLookAndFeel.h"

QvsLookAndFeel::QvsLookAndFeel() = default;

QvsLookAndFeel::~QvsLookAndFeel() = default;

void QvsLookAndFeel::applySkin(const SkinManager&) {}

void QvsLookAndFeel::setBusy(bool shouldShowWaitCursor)
{
    if (busy.exchange(shouldShowWaitCursor) == shouldShowWaitCursor)
        return;
    // The cursor under the mouse changes now, not at the next mouse move.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
        juce::MessageManager::getInstance()->isThisTheMessageThread())
        juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
}

juce::MouseCursor QvsLookAndFeel::getMouseCursorFor(juce::Component& component)
{
    if (busy.load())
        return juce::MouseCursor::WaitCursor;
    return juce::LookAndFeel_V3::getMouseCursorFor(component);
}
