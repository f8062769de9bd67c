#pragma once

#include <juce_core/juce_core.h>

class SkinManager;

// The style sheet of the effect editor's controls, read once from the skin.
// Its styles and factories arrive with the control-style work; for now it is
// the singleton the application creates, loads and deletes in its place.
class Kr5ControlManager
{
public:
    Kr5ControlManager();
    ~Kr5ControlManager();

    void loadFromSkin(const SkinManager& skin);

    JUCE_DECLARE_SINGLETON(Kr5ControlManager, true)
    JUCE_DECLARE_NON_COPYABLE(Kr5ControlManager)
};
