#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// How a request last ended, or that it runs.
struct RequestState
{
    enum : int32_t
    {
        idle = 0,
        running = 1,
        done = 2,
        portsMissing = 3, // the MIDI input and output were not both present
        timedOut = 4,     // a required step failed three times
        cancelled = 5
    };
};

// A list of numbered steps with a cursor and the bookkeeping of one run. The
// engine resets and reuses the same object for every run of a request.
class QvsStateMachine
{
public:
    QvsStateMachine();
    virtual ~QvsStateMachine() = default;

    // Idle again: cursor, times, attempts, state and last step back to 0.
    virtual void reset();
    // Moves on to the next step.
    virtual void advance();

    void addStep(int32_t stepKind, bool isRequired);
    // Empties the step list; a starter that builds its steps at run time calls it first.
    void clearSteps();

    bool isPastEnd() const { return stepIndex < 0 || stepIndex >= steps.size(); }
    // The kind at the cursor; -1 past the end.
    int32_t getCurrentStep() const { return isPastEnd() ? -1 : steps.getUnchecked(stepIndex); }
    bool isCurrentStepRequired() const { return isPastEnd() || required.getUnchecked(stepIndex); }

    bool active = false;
    int32_t stepIndex = 0;
    int32_t beginCode = 0;
    int32_t endCode = 0;
    juce::Array<int32_t> steps;
    juce::Array<bool> required;
    juce::String name;
    juce::String progressText;
    bool showProgress = true;
    int32_t progressDelayMs = 125;
    bool busyCursor = true;
    bool reportTimeOut = true;
    uint32_t startMs = 0;
    uint32_t endMs = 0;
    uint32_t lastStartMs = 0; // survives the next start
    uint8_t attempts = 0;
    int32_t state = RequestState::idle;
    int32_t lastStep = 0;
    // Names this run among all runs of every request (0: never started), so
    // a caller can tell its own end code from another caller's.
    uint32_t runToken = 0;

    static const char* const defaultProgressText;

private:
    JUCE_DECLARE_NON_COPYABLE(QvsStateMachine)
};
