#include "editor/EffectEditorContent.h"

void EffectEditorContent::fillBlockLibraryDropDown() {}
bool EffectEditorContent::isInterestedInFileDrag(const juce::StringArray&)
{
    return false;
}
void EffectEditorContent::fileDragEnter(const juce::StringArray&, int, int) {}
void EffectEditorContent::fileDragExit(const juce::StringArray&) {}
void EffectEditorContent::filesDropped(const juce::StringArray&, int, int) {}
