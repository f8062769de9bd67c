#include "editor/EffectEditorContent.h"

void EffectEditorContent::handleRequestNotification(int) {}
