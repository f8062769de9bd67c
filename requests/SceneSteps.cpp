#include "requests/PresetManager.h"

PresetManager::StepOutcome PresetManager::runSceneStep(PresetStateMachine& r, int32_t kind)
{
    switch (kind)
    {
    case stepSceneGetParameters:
        collectSceneParams((uint16_t) currentScene, nullptr, r.paramChanges);
        break;
    default:
        break;
    }
    return StepOutcome::done;
}
