#pragma once

#include "widgets/QVSResizableComponent.h"

// Holds the value before the framework bar, which reads it on construction.
struct QVSProgressValue
{
    double progressValue = 0.0;
};

// The main content's progress bar; the request engine writes progress.
class QVSProgressBar : public QVSProgressValue, public juce::ProgressBar, public QVSResizableComponent
{
public:
    QVSProgressBar() : juce::ProgressBar(progressValue) {}

    void applyScale(bool apply) override { applyScaleTo(*this, apply); }

    JUCE_DECLARE_NON_COPYABLE(QVSProgressBar)
};
