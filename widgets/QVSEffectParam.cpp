#include "widgets/QVSEffectParam.h"

void QVSEffectParam::notify(int code, bool synchronous, int argument)
{
    {
        const juce::ScopedLock lock(eventLock);
        eventCode = code;
        eventArgument = argument;
    }
    if (synchronous)
        sendSynchronousChangeMessage();
    else
        sendChangeMessage();
}
