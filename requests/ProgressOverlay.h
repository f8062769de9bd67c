#pragma once

#include <juce_core/juce_core.h>

// The progress bar the main content shows over the panes while a long request
// runs. The main content owns it and hands it to the request engine, which
// only drives it.
class ProgressOverlay
{
public:
    virtual ~ProgressOverlay() = default;

    virtual void setProgressValue(double zeroToOne) = 0;
    // Shown in place of the percentage.
    virtual void setProgressText(const juce::String& text) = 0;
    virtual void setOverlayVisible(bool shouldBeVisible) = 0;
};
