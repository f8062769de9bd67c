#pragma once

class MidiProcessing;
class PresetManager;
class PresetMirrorView;
class Kr5EffectManager;
class Kr5EffectLayoutManager;
class Kr5GlobalConfiguration;
class Kr5BlockLibraryManager;
class UiTextTable;
class SkinManager;
class Kr5ControlManager;
class Kr5ImageDepot;
class SnapshotList;
namespace juce
{
class ApplicationCommandTarget;
}

// The objects the panes, widgets and command targets work on, handed down by
// reference from the application's root, which alone knows the singletons.
// A null member is a service this run does without (tests leave out what they
// do not drive); every use checks.
struct EditorServices
{
    MidiProcessing* midi = nullptr;
    // Where the panes start requests.
    PresetManager* presetManager = nullptr;
    // What they read of the unit's state: presetManager's own view.
    const PresetMirrorView* mirror = nullptr;
    Kr5EffectManager* effects = nullptr;
    Kr5EffectLayoutManager* layouts = nullptr;
    Kr5GlobalConfiguration* config = nullptr;
    Kr5BlockLibraryManager* blockLibrary = nullptr;
    UiTextTable* texts = nullptr;
    SkinManager* skin = nullptr;
    Kr5ControlManager* controls = nullptr;
    Kr5ImageDepot* depot = nullptr;
    SnapshotList* snapshots = nullptr;
    // Where the panes' buttons and menus send their commands.
    juce::ApplicationCommandTarget* commands = nullptr;
};
