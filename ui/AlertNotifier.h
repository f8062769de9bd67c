#pragma once

#include "midi/UserNotifier.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>

class QvsLookAndFeel;

// The core's way to the user, in windows: the framework's alert windows,
// always shown asynchronously, and the look-and-feel's wait cursor. A box
// asked for inside a timer tick opens without running a modal loop there.
// One box is on screen at a time: one asked for while another shows opens
// when that one has closed, in the order they were asked for. Two boxes at
// once would let the framework restack them on any click or key, and the
// answer meant for the one in front go to the one behind.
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

    // Boxes shown or waiting to be shown.
    int getNumOpenBoxes() const { return openBoxes; }
    // Boxes asked for and not yet shown.
    int getNumWaitingBoxes() const { return (int) queued.size(); }
    // How long an answer waits after its box closed: two frames.
    static constexpr int answerDelayMs = 40;
    // Runs then at once when no box is open, else once the last one closes:
    // a quit after a failed start waits until the user has read why.
    void callWhenNoBoxIsOpen(std::function<void()> then);

private:
    void showBox(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                 const juce::String& buttonText);
    void boxClosed();
    void enqueue(std::function<void()> show);

    // The boxes asked for while one shows, first asked first.
    std::deque<std::function<void()>> queued;
    bool showing = false;
    QvsLookAndFeel& lookAndFeel;
    int openBoxes = 0;
    std::vector<std::function<void()>> waiting;
    // Boxes close through the message loop; a callback arriving after this
    // object is gone must do nothing.
    std::shared_ptr<AlertNotifier*> alive;

    JUCE_DECLARE_NON_COPYABLE(AlertNotifier)
};
