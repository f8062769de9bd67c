#pragma once

#include "midi/UserNotifier.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QvsLookAndFeel;

// The core's way to the user, in windows: the framework's alert windows,
// always shown asynchronously, and the look-and-feel's wait cursor. A box
// asked for inside a timer tick opens without running a modal loop there.
class AlertNotifier : public UserNotifier
{
public:
    explicit AlertNotifier(QvsLookAndFeel& lookAndFeel);
    ~AlertNotifier() override;

    void warn(const juce::String& title, const juce::String& message, const juce::String& buttonText) override;
    void inform(const juce::String& title, const juce::String& message, const juce::String& buttonText) override;
    void ask(const juce::String& title, const juce::String& message, const juce::String& okText,
             const juce::String& cancelText, std::function<void(bool ok)> onAnswer) override;
    void setBusy(bool shouldShowWaitCursor) override;
    bool isBusy() const override;

    int getNumOpenBoxes() const { return openBoxes; }
    // How long an answer waits after its box closed: two frames.
    static constexpr int answerDelayMs = 40;
    // Runs then at once when no box is open, else once the last one closes:
    // a quit after a failed start waits until the user has read why.
    void callWhenNoBoxIsOpen(std::function<void()> then);

private:
    void showBox(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                 const juce::String& buttonText);
    void boxClosed();

    QvsLookAndFeel& lookAndFeel;
    int openBoxes = 0;
    std::vector<std::function<void()>> waiting;
    // Boxes close through the message loop; a callback arriving after this
    // object is gone must do nothing.
    std::shared_ptr<AlertNotifier*> alive;

    JUCE_DECLARE_NON_COPYABLE(AlertNotifier)
};
