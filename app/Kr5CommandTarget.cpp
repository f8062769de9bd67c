#include "app/Kr5CommandTarget.h"

JUCE_IMPLEMENT_SINGLETON(Kr5CommandTarget)

Kr5CommandTarget::Kr5CommandTarget() = default;

Kr5CommandTarget::~Kr5CommandTarget()
{
    clearSingletonInstance();
}
