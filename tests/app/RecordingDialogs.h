/*
 * Replaces on-screen boxes and choosers in tests with lists the test fills and reads. Every
 * callback runs before the call returns, so a command's whole dialogue is over once the command
 * is. Boxes and chooser titles are kept apart, so a chooser leaves the list of boxes unchanged.
 * Answers and files are used up from the front.
 */
#pragma once

#include "ui/DialogLayer.h"

#include <deque>
#include <vector>

// The shell's boxes and file choosers, recorded, with scripted answers: each
// question takes the next answer (OK when none is left), each chooser the
// next file (cancel when none is left).
class RecordingDialogs : public DialogLayer
{
public:
    struct Box
    {
        juce::String kind, title, message;
        Shown how;
    };

    RecordingDialogs() : scope(*this) {}

    void alert(const juce::String& title, const juce::String& message, Shown how) override
    {
        boxes.push_back({"alert", title, message, how});
    }
    void inform(const juce::String& title, const juce::String& message) override
    {
        boxes.push_back({"inform", title, message, Shown::asynchronously});
    }
    // The box is recorded first, then whileAsking runs, and only then is the answer taken. The
    // hook can therefore see the box and still queue its answer.
    void confirm(const juce::String& title, const juce::String& message, const juce::String&, const juce::String&,
                 std::function<void(bool ok)> onAnswer, Shown how) override
    {
        boxes.push_back({"confirm", title, message, how});
        // What goes on while the user reads the question.
        if (whileAsking)
            whileAsking();
        bool ok = true;
        if (! answers.empty())
        {
            ok = answers.front();
            answers.pop_front();
        }
        if (onAnswer)
            onAnswer(ok);
    }
    // The icon number becomes part of the kind: 2 is recorded as "own 2", with an empty title.
    void showOwnBox(const juce::String& message, int iconKind) override
    {
        boxes.push_back({"own " + juce::String(iconKind), {}, message, Shown::modally});
    }
    void chooseFileToOpen(const juce::String& title, const juce::File&, const juce::String&,
                          std::function<void(const juce::File&)> onChosen) override
    {
        choose(title, onChosen);
    }
    void chooseFileToSave(const juce::String& title, const juce::File&, const juce::String&,
                          std::function<void(const juce::File&)> onChosen) override
    {
        choose(title, onChosen);
    }
    void chooseFolder(const juce::String& title, const juce::File&,
                      std::function<void(const juce::File&)> onChosen) override
    {
        choose(title, onChosen);
    }
    void chooseFolderToWriteIn(const juce::String& title, const juce::String&, const juce::File&,
                               std::function<void(const juce::File&)> onChosen) override
    {
        choose(title, onChosen);
    }

    std::vector<Box> boxes;
    std::function<void()> whileAsking;
    std::deque<bool> answers;
    std::deque<juce::File> files;
    juce::StringArray chooserTitles;

private:
    // With no file queued, the callback still runs and gets an empty File, which stands for
    // cancel. The file is removed before the callback, so a chooser opened from inside it takes
    // the next one.
    void choose(const juce::String& title, const std::function<void(const juce::File&)>& onChosen)
    {
        chooserTitles.add(title);
        juce::File f;
        if (! files.empty())
        {
            f = files.front();
            files.pop_front();
        }
        if (onChosen)
            onChosen(f);
    }

    // Declared last, so it is built after the lists and destroyed before them.
    ScopedDialogLayer scope;
};
