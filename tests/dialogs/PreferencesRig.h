#pragma once

#include "dialogs/PreferencesDialogContent.h"
#include "dialogs/PrefsCacheContent.h"
#include "dialogs/PrefsGeneralContent.h"
#include "dialogs/PrefsPromptsContent.h"
#include "dialogs/PrefsWorkspaceContent.h"
#include "editor/GridRig.h"
#include "skin/SkinValues.h"
#include "ui/EditorWindow.h"
#include "widgets/QVSCheckBox.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLabelComponent.h"

// The main window as the dialog hears it: its skin and its pause news.
struct StandInWindow : EditorWindow
{
    void addPauseListener(PauseListener* l) override { listeners.add(l); }
    void removePauseListener(PauseListener* l) override { listeners.remove(l); }
    SkinManager& getSkinManager() const override { return builtInSkin(); }

    // A pause or resume carried out.
    void report(bool paused)
    {
        listeners.call([paused](PauseListener& l) { l.communicationPaused(paused); });
    }

    juce::ListenerList<PauseListener> listeners;
};

// The preferences dialog from the built-in skin over the request engine and
// the simulated unit, with settings and English texts of its own.
struct PreferencesRig : RequestRig, GridParts
{
    explicit PreferencesRig(const SkinManager* skin = &builtInSkin())
    {
        // The simulated unit's port chosen, as the user picks it.
        config.midiIn = config.midiOut = link->getPortName();
        services.midi = engine.get();
        services.presets = manager.get();
        services.config = &config;
        services.texts = &texts;
        services.skin = skin;
        services.window = &window;
        services.showTooltips = [this](bool shown) { tooltipCalls.push_back(shown); };
        dialog = std::make_unique<PreferencesDialogContent>(services);
        dialog->setBounds(0, 0, 1024, 647);
    }

    ~PreferencesRig() override { dialog.reset(); }

    // A notification of the request engine, delivered as a tick would.
    void deliver(RequestId id, RequestPhase phase)
    {
        manager->postNotification(codeOfRequestEvent({id, phase}), false, false, id);
        manager->deliverNotification();
    }

    bool anyActive() const
    {
        for (int id = 0; id < requestCount; ++id)
            if (manager->getRequest((RequestId) id).active)
                return true;
        return false;
    }

    // Tab and page controls as one state; -1 when they differ.
    int enabledState() const
    {
        juce::Array<juce::Component*> controls;
        for (int i = 0; i < dialog->getCategoryCount(); ++i)
            controls.add(dialog->getTab(i));
        auto& general = *dialog->getGeneralPage();
        for (juce::Component* c :
             {(juce::Component*) general.getMidiInButton(), (juce::Component*) general.getMidiOutButton(),
              (juce::Component*) general.getKnobModeButton(), (juce::Component*) general.getMouseWheelButton(),
              (juce::Component*) dialog->getWorkspacePage()->getBlockLibBrowse(),
              (juce::Component*) dialog->getPromptsPage()->getBox(PrefsPromptsContent::showTooltips)})
            controls.add(c);
        int state = controls.getFirst()->isEnabled() ? 1 : 0;
        for (auto* c : controls)
            if ((c->isEnabled() ? 1 : 0) != state)
                return -1;
        return state;
    }

    // The section of the built-in skin, for values the tests compute from.
    static const juce::XmlElement& section(const char* name)
    {
        return *SkinValues::findSection(builtInSkin().getSkinRoot(), name);
    }

    StandInWindow window;
    PreferencesServices services;
    std::vector<bool> tooltipCalls;
    std::unique_ptr<PreferencesDialogContent> dialog;
};

// The dialog in a window of its own, so clicks and keys travel the tree as
// the X server's do.
struct OnScreen
{
    explicit OnScreen(juce::Component& c) : component(c)
    {
        component.addToDesktop(0);
        component.setVisible(true);
        if (auto* peer = component.getPeer())
            peer->grabFocus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    ~OnScreen() { component.removeFromDesktop(); }
    juce::Component& component;
};
