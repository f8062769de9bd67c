#pragma once

#include "ui/Kr5TooltipWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MainAppWindow;
class PresetPool;
class QvsLookAndFeel;
class SimulatedUnitPorts;
class SkinManager;

// What the application object does, apart from the framework's application
// class so that tests run it: the members and singletons in their order, the
// start-up from the built-in archive, the shut-down and the destruction.
// Boxes go through the user notifier (midi/UserNotifier.h).
class ApplicationShell
{
public:
    // requestQuit ends the program (the framework's quit, in the product).
    // trace, when given, hears the name of each singleton as it is created
    // and deleted and of each start-up step as it begins.
    explicit ApplicationShell(std::function<void()> requestQuit, std::function<void(const juce::String&)> trace = {});
    ~ApplicationShell();

    // The start-up on the resource archive at archiveData. False when it
    // stopped (the program is then quitting).
    bool initialise(const void* archiveData, size_t archiveSize);
    void shutdown();

    void systemRequestedQuit();
    void anotherInstanceStarted();

    // Reloads the settings, so a change saved by a running instance counts.
    bool moreThanOneInstanceAllowed();

    QvsLookAndFeel& getLookAndFeel() { return *lookAndFeel; }
    juce::ApplicationCommandManager& getCommandManager() { return *commandManager; }
    SkinManager& getSkinManager() { return *skinManager; }
    MainAppWindow* getMainWindow() { return mainWindow.get(); }
    // The simulated unit, when the machine had no MIDI port at start-up.
    SimulatedUnitPorts* getSimulatedPorts() { return simulatedPorts.get(); }
    Kr5TooltipWindow* getTooltipWindow() { return tooltipWindow.get(); }
    // The tooltip window made or removed at once.
    void showTooltips(bool shown);
    const juce::XmlElement* getBlockLayoutXml() const { return blockLayoutXml.get(); }
    PresetPool* getPresetPool() { return presetPool.get(); }

    static constexpr const char* applicationName = "KR5-Edit";
    static constexpr const char* applicationVersion = "1.07.02";

private:
    bool loadBlockLayouts(juce::ZipFile& archive);
    void stopWith(const juce::String& title, const juce::String& message);
    void step(const juce::String& name);

    std::function<void()> requestQuit;
    std::function<void(const juce::String&)> trace;

    std::unique_ptr<QvsLookAndFeel> lookAndFeel;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<juce::XmlElement> blockLayoutXml;
    std::unique_ptr<Kr5TooltipWindow> tooltipWindow;
    std::unique_ptr<MainAppWindow> mainWindow;
    std::unique_ptr<SkinManager> skinManager;
    std::unique_ptr<SimulatedUnitPorts> simulatedPorts;
    // Every preset the program has seen, kept on disk for the Manage view.
    std::unique_ptr<PresetPool> presetPool;

    JUCE_DECLARE_NON_COPYABLE(ApplicationShell)
};

// The checks on the block-layout file's root, stopping at the first failure:
// its reason, or empty when the file is for this program and these units.
juce::String checkBlockLayoutRoot(const juce::XmlElement& root);
