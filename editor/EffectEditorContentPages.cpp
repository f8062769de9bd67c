#include "editor/EffectEditorContent.h"

void EffectEditorContent::gridBlockSelected(int16_t, bool) {}
void EffectEditorContent::updateEffectHeader(uint16_t) {}
void EffectEditorContent::updatePageTabs() {}
void EffectEditorContent::buildPage() {}
void EffectEditorContent::buildControls(const PageLayout*, const LayoutPage*, const juce::OwnedArray<EditorControl>&,
                                        bool)
{
}
void EffectEditorContent::setFocusOrder() {}
int EffectEditorContent::findPageTab(const juce::String&) const
{
    return -1;
}
QVSEffectParam* EffectEditorContent::findWidget(int16_t, int16_t) const
{
    return nullptr;
}
bool EffectEditorContent::collectDependentWidgets(int16_t, int16_t, juce::Array<int16_t>& ids) const
{
    return ! ids.isEmpty();
}
