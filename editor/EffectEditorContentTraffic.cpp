#include "editor/EffectEditorContent.h"

void EffectEditorContent::sendParameterChange(QVSEffectParam*) {}
void EffectEditorContent::setWidgetValue(QVSEffectParam*, const ParameterValue&) {}
void EffectEditorContent::refreshPageValues() {}
void EffectEditorContent::updateModifierStates() {}
void EffectEditorContent::openModifierEditor(uint16_t, int16_t, int16_t) {}
