/*
 * Turns each request for an alert box into a closure and lets one box open at a time. The requests
 * go through enqueue, which runs the closure at once or queues it; when the box closes, the
 * framework's callback leads to boxClosed, which opens the next one or runs what
 * callWhenNoBoxIsOpen has parked. openBoxes counts the shown box and the queued ones together.
 * This state has no lock, so the calls belong on the message thread.
 */
#include "ui/AlertNotifier.h"

#include "skin/QvsLookAndFeel.h"
#include "ui/FocusReturn.h"

// The shared cell holds this object's address. Callbacks keep a weak_ptr to the cell instead of a
// plain this, so they don't extend the notifier's life and can tell when it has ended.
AlertNotifier::AlertNotifier(QvsLookAndFeel& lf) : lookAndFeel(lf), alive(std::make_shared<AlertNotifier*>(this)) {}

AlertNotifier::~AlertNotifier()
{
    *alive = nullptr;
}

void AlertNotifier::warn(const juce::String& title, const juce::String& message, const juce::String& buttonText)
{
    showBox(juce::MessageBoxIconType::WarningIcon, title, message, buttonText);
}

void AlertNotifier::inform(const juce::String& title, const juce::String& message, const juce::String& buttonText)
{
    showBox(juce::MessageBoxIconType::InfoIcon, title, message, buttonText);
}

void AlertNotifier::showBox(juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                            const juce::String& buttonText)
{
    std::weak_ptr<AlertNotifier*> self = alive;
    enqueue(
        [self, icon, title, message, buttonText]
        {
            // FocusReturn is built here, as the box is about to open, and not when it was asked
            // for: a queued box may open much later.
            juce::AlertWindow::showMessageBoxAsync(icon, title, message, buttonText, nullptr,
                                                   juce::ModalCallbackFunction::create(
                                                       [self, back = FocusReturn()](int)
                                                       {
                                                           back.restore();
                                                           if (auto p = self.lock(); p != nullptr && *p != nullptr)
                                                               (*p)->boxClosed();
                                                       }));
        });
}

void AlertNotifier::ask(const juce::String& title, const juce::String& message, const juce::String& okText,
                        const juce::String& cancelText, std::function<void(bool ok)> onAnswer)
{
    std::weak_ptr<AlertNotifier*> self = alive;
    enqueue(
        [self, title, message, okText, cancelText, onAnswer]
        {
            juce::AlertWindow::showOkCancelBox(
                juce::MessageBoxIconType::QuestionIcon, title, message, okText, cancelText, nullptr,
                juce::ModalCallbackFunction::create(
                    [self, onAnswer, back = FocusReturn()](int result)
                    {
                        back.restore();
                        // The answer's work (a save, a transfer) may hold the
                        // message thread for seconds: it waits until the window
                        // has drawn what the box covered.
                        juce::Timer::callAfterDelay(answerDelayMs,
                                                    [self, onAnswer, result]
                                                    {
                                                        // The framework reports cancel as 0, so onAnswer
                                                        // gets false for it.
                                                        if (onAnswer)
                                                            onAnswer(result != 0);
                                                        // The notifier is looked up only now, because
                                                        // onAnswer may have destroyed it.
                                                        if (auto p = self.lock(); p != nullptr && *p != nullptr)
                                                            (*p)->boxClosed();
                                                    });
                    }));
        });
}

void AlertNotifier::enqueue(std::function<void()> show)
{
    // Queued boxes count too: with one box up, two more requests make openBoxes 3 and leave two
    // entries in queued.
    ++openBoxes;
    if (showing)
    {
        queued.push_back(std::move(show));
        return;
    }
    showing = true;
    show();
}

void AlertNotifier::setBusy(bool shouldShowWaitCursor)
{
    lookAndFeel.setBusy(shouldShowWaitCursor);
}

bool AlertNotifier::isBusy() const
{
    return lookAndFeel.isBusy();
}

void AlertNotifier::callWhenNoBoxIsOpen(std::function<void()> then)
{
    // With no box open, then has already run when this call returns.
    if (openBoxes == 0)
        then();
    else
        waiting.push_back(std::move(then));
}

void AlertNotifier::boxClosed()
{
    showing = false;
    if (! queued.empty())
    {
        // The next box opens once the answer to this one has been acted on,
        // which may itself have asked for a box: that one waits its turn.
        auto next = std::move(queued.front());
        queued.pop_front();
        --openBoxes;
        // Set before next() runs, so that a request made from here on is queued and doesn't open a
        // second box.
        showing = true;
        next();
        return;
    }
    if (--openBoxes > 0)
        return;
    openBoxes = 0;
    // Moved out before the loop: a callback that calls callWhenNoBoxIsOpen again may add to
    // waiting, which must not change the list being walked.
    auto toRun = std::move(waiting);
    waiting.clear();
    for (auto& f : toRun)
        f();
}
