#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// A modal warning box with one button; returns once the user has closed it.
void showModalWarning(const juce::String& title, const juce::String& message, const juce::String& buttonText = "OK");

// Replaces the box, e.g. by a recorder in tests; nullptr restores the box.
using ModalWarningFunction =
    std::function<void(const juce::String& title, const juce::String& message, const juce::String& buttonText)>;
void setModalWarningForTesting(ModalWarningFunction replacement);
