#include "editor/EffectEditorContent.h"

void EffectEditorContent::changeListenerCallback(juce::ChangeBroadcaster*) {}
