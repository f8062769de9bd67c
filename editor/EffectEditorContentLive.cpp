#include "editor/EffectEditorContent.h"

void EffectEditorContent::setLooperStatusReporting(bool on)
{
    looperReporting = on;
}
void EffectEditorContent::updateBroadcastList(bool) {}
