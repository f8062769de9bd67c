#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the exchange window says in place of its results when it has none to
// show for a reason other than an empty search: the server failed, or none is
// set. A heading, the explanation and, when there is something to retry, a
// button that does.
class MorvikChangeNotice : public juce::Component
{
public:
    MorvikChangeNotice();

    // An empty retryCaption hides the button.
    void show(const juce::String& heading, const juce::String& text, const juce::String& retryCaption);
    void clear();
    bool isShown() const { return isVisible(); }

    std::function<void()> onRetry;

    juce::Label& getHeadingLabel() { return heading; }
    juce::Label& getTextLabel() { return text; }
    juce::TextButton& getRetryButton() { return retry; }

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    juce::Label heading, text;
    juce::TextButton retry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorvikChangeNotice)
};
