#include "editor/EffectEditorContent.h"

void EffectEditorContent::readDefinitionsCache() {}
void EffectEditorContent::writeDefinitionsCache() {}
