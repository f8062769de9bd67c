#include "dialogs/SequencerContent.h"

SequencerContent::SequencerContent() : UnfinishedOverlay("Step Sequencer") {}

SequencerContent::~SequencerContent() = default;

void SequencerContent::show()
{
    setVisible(true);
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
    reportShown();
}

void SequencerContent::close()
{
    setVisible(false);
    setWantsKeyboardFocus(false);
    reportClosed();
}

void SequencerContent::setControlsEnabled(bool enabled)
{
    for (auto* c : controls)
        if (dynamic_cast<juce::Label*>(c) == nullptr)
            c->setEnabled(enabled);
}

void SequencerContent::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (readWindowChangeCode == nullptr)
        return;
    windowChanged(readWindowChangeCode(), isCommunicationPaused != nullptr && isCommunicationPaused());
}

void SequencerContent::windowChanged(int32_t changeCode, bool paused)
{
    if (changeCode == pauseStateChanged)
        setControlsEnabled(! paused);
}
