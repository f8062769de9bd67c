#pragma once

#include "app/PresetCommandTarget.h"
#include "app/ShellCommandTarget.h"
#include "app/ToolCommandTarget.h"
#include "editor/BlockCommandTarget.h"
#include "editor/BlockLibraryCommandTarget.h"
#include "exchange/ExchangeCommandTarget.h"
#include "librarian/BrowserCommandTarget.h"
#include "requests/RequestEvent.h"
#include "ui/EditorCommands.h"

#include <functional>

// The root of the command chain: it owns one target per area, each beside
// what it acts on, chained in a fixed order; more targets link in behind
// them. It decides which commands the user can reach at all and follows the
// request engine's notifications.
class Kr5CommandTarget : public EditorCommands, public RequestEventListener
{
public:
    // The singleton starts without services; the application's root hands
    // them over once they all exist.
    Kr5CommandTarget();
    explicit Kr5CommandTarget(const EditorServices& services);
    ~Kr5CommandTarget() override;

    JUCE_DECLARE_SINGLETON(Kr5CommandTarget, true)

    void setServices(const EditorServices& services);

    // The main window hands over itself and its content, whose panes go to
    // the areas that act on them. Null detaches.
    void attachToWindow(MainAppWindow* window, Kr5ContentComponent* content);
    // The application's command manager: its key mappings name the keys in
    // tooltips.
    void setCommandManager(juce::ApplicationCommandManager* manager) { commandManager = manager; }

    // Links a target in at the end of the chain; it must outlive this root.
    // Without a gate of its own it takes the root's rules.
    void appendTarget(TableCommandTarget& target);
    // The area targets in chain order, then the appended ones.
    const juce::Array<TableCommandTarget*>& getTargets() const { return chain; }

    // The areas whose own operations other code calls.
    PresetCommandTarget& presets() { return presetArea; }
    BlockCommandTarget& blocks() { return blockArea; }
    ToolCommandTarget& tools() { return toolArea; }

    // The root lists no command of its own: the framework walks the chain.
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>&) override {}
    // Both answer for any command of the chain, so callers may ask the root.
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

    void getCommandTooltip(int32_t commandId, juce::String& tooltip) override;
    LoadResult loadSysExFile(const juce::File& file, bool rememberFolder) override;

    void requestEvent(const RequestEvent& event) override;

    // The main window's sign-off: "Editor Disconnect" ended.
    std::function<void()> onSignOffFinished;

    bool areCommandsEnabled() const { return commandsEnabled; }
    // Why a command cannot run now, for a key pressed for it; empty when it
    // can, or when its refusal is the command's own and needs no word.
    juce::String whyNotNow(int32_t id);

private:
    // The rules every area shares, around the command's own.
    bool isReachable(const CommandRow& row);
    juce::ApplicationCommandTarget* handlerOf(int32_t id);

    MidiProcessing* midiProcessing = nullptr;
    PresetManager* presetManager = nullptr;
    OverlayHost* overlays = nullptr;
    juce::ApplicationCommandManager* commandManager = nullptr;

    PresetCommandTarget presetArea;
    BlockCommandTarget blockArea;
    BlockLibraryCommandTarget libraryArea;
    ToolCommandTarget toolArea{presetArea};
    ExchangeCommandTarget exchangeArea;
    ShellCommandTarget shellArea;
    BrowserCommandTarget browserArea;
    juce::Array<TableCommandTarget*> chain;
    bool commandsEnabled = true;

    JUCE_DECLARE_NON_COPYABLE(Kr5CommandTarget)
};
