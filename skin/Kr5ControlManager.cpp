#include "skin/Kr5ControlManager.h"

JUCE_IMPLEMENT_SINGLETON(Kr5ControlManager)

Kr5ControlManager::Kr5ControlManager() = default;

Kr5ControlManager::~Kr5ControlManager()
{
    clearSingletonInstance();
}

void Kr5ControlManager::loadFromSkin(const SkinManager&) {}
