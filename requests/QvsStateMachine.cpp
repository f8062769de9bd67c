/*
 * Keeps a request's steps and its place among them; reset() rewinds the run, and only clearSteps()
 * empties the list.
 */
#include "requests/QvsStateMachine.h"

const char* const QvsStateMachine::defaultProgressText = "Please wait... Communicating";

QvsStateMachine::QvsStateMachine() : progressText(defaultProgressText)
{
    QvsStateMachine::reset();
}

void QvsStateMachine::reset()
{
    active = false;
    stepIndex = 0;
    startMs = 0;
    endMs = 0;
    attempts = 0;
    state = RequestState::idle;
    lastStep = 0;
}

void QvsStateMachine::advance()
{
    ++stepIndex;
    attempts = 0;
}

// required[i] belongs to steps[i], so the two arrays must grow and clear together.
void QvsStateMachine::addStep(int32_t stepKind, bool isRequired)
{
    steps.add(stepKind);
    required.add(isRequired);
}

void QvsStateMachine::clearSteps()
{
    steps.clear();
    required.clear();
}
