#pragma once

#include "requests/RequestEvent.h"
#include "skin/SkinDocument.h"
#include "ui/CommandIds.h"
#include "ui/EditorServices.h"
#include "ui/EditorWindow.h"
#include "widgets/QVSEffectParam.h"
#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class EditorCommands;
class MainMenuBar;
class Kr5GlobalConfiguration;
class EditorWindow;
class MorvikFxMeter;
class MorvikFxReadout;
class PresetManager;
class PresetMirrorView;
class QVSLabelComponent;
class SkinManager;
class SnapshotList;
class UiTextTable;
struct WidgetFinisher;

// The strip across the top of the editor, drawn like the unit's front panel:
// activity LEDs, tempo, CPU load, preset number and name, firmware, scenes
// and the buttons that save, export and browse presets.
class ControlUnitContent : public juce::Component,
                           public juce::Button::Listener,
                           public juce::FileDragAndDropTarget,
                           public QVSResizableComponent,
                           public RequestEventListener,
                           public PauseListener
{
public:
    // Without a skin the strip has no widgets; the shared objects come from
    // the record and may be replaced through the setters below.
    explicit ControlUnitContent(EditorWindow* window = nullptr, const SkinManager* skin = nullptr,
                                const EditorServices& services = {});
    ~ControlUnitContent() override;

    // Called on every timer tick with whether there was activity since the
    // last one: lit at once, dark a while after the activity stops.
    void flashMidiInLed(bool activity);
    void flashMidiOutLed(bool activity);
    void flashTempoLed(bool activity);
    // Darkens the LEDs whose activity stopped long enough ago.
    void updateLeds();
    // An LED is lit: the ticks must go on until it is dark.
    bool hasLedWork() const;

    void setConnected(bool connected);
    void setControlsEnabled(bool enabled);
    bool areControlsEnabled() const { return controlsEnabled; }

    void updatePresetDisplay();
    void updateFirmwareText();
    void updateCpuDisplay();
    void updateTempoDisplay();
    // The scene buttons of the unit's model (it may have changed).
    void loadSceneButtons();

    void gridBlockSelected(int16_t blockId, bool doubleClicked);
    void showBubbleAt(juce::Component* target, const juce::String& text);
    void showButtonMenu(juce::Component* source);
    void exportPresetFile(bool toTemplates);

    // Lit means enabled.
    juce::Component* getMidiInLed() const { return midiInLed.get(); }
    juce::Component* getMidiOutLed() const { return midiOutLed.get(); }
    juce::Component* getTempoLed() const { return tempoLed.get(); }
    juce::Component* getEditLed() const { return editLed.get(); }
    // What the last build found wrong in the strip's section.
    const SkinReport& getSkinReport() const { return skinReport; }
    juce::Button* getSceneButton(int index) const { return sceneButtons[index].get(); }
    juce::Button* getButton(const juce::String& skinName) const;
    MorvikFxReadout* getTempoField() const { return tempoField.get(); }
    MorvikFxReadout* getCpuField() const { return cpuField.get(); }
    MorvikFxReadout* getPresetNumberField() const { return presetNumberField.get(); }
    MorvikFxReadout* getPresetNameField() const { return presetNameField.get(); }
    MorvikFxMeter* getCpuMeter() const { return cpuMeter.get(); }
    QVSLabelComponent* getFirmwareLabel() const { return firmwareLabel.get(); }
    QVSLabelComponent* getSceneArrow() const { return sceneArrow.get(); }
    const juce::BubbleMessageComponent& getBubble() const { return bubble; }
    juce::Rectangle<int> getBackgroundSize() const { return {backgroundWidth, backgroundHeight}; }
    // Where the menu bar goes, in design coordinates ("MenuBarSkin").
    juce::Rectangle<int> getMenuBarBounds() const { return menuBarBounds; }
    // The main menu bar and its model.
    MainMenuBar* getMenuModel() const { return menuModel.get(); }
    // The application hands the strip its main menu bar; the strip owns it.
    void setMenuModel(std::unique_ptr<MainMenuBar> model);
    juce::MenuBarComponent& getMenuBar() { return menuBar; }
    bool isFileDragOver() const { return fileDragOver; }
    int16_t getSelectedBlockId() const { return selectedBlockId; }

    void mouseDown(const juce::MouseEvent& event) override;
    // The band colour of the preset lists (the preset window's stripe colour).
    juce::Colour getStripeColour() const { return stripeColour; }
    void setStripeColour(juce::Colour colour) { stripeColour = colour; }

    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    // What a text field of the strip reported.
    void fieldEvent(MorvikFxReadout* field, QVSEffectParam::Event event);
    void communicationPaused(bool paused) override;
    void requestEvent(const RequestEvent& event) override;
    const RequestEventTable& getRequestEventTable() const { return requestEvents; }
    void applyScale(bool apply) override;
    void layoutChildren();

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragMove(const juce::StringArray&, int, int) override {}
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // The shared objects the constructor took from the services, replaced;
    // any may be null (every use checks).
    void setPresetManager(PresetManager* manager);
    void setSettings(Kr5GlobalConfiguration* configuration) { settings = configuration; }
    void setTexts(UiTextTable* table) { texts = table; }
    void setCommandTarget(EditorCommands* target) { commandTarget = target; }
    void setSnapshots(SnapshotList* list) { snapshots = list; }
    void setEffects(Kr5EffectManager* manager) { effects = manager; }
    void setCommandManager(juce::ApplicationCommandManager* manager) { commandManager = manager; }
    // What the export button reads as the keys held when clicked.
    void setModifierSource(std::function<juce::ModifierKeys()> source) { currentModifiers = std::move(source); }

    // An LED goes dark on the first update this long after its last activity.
    static constexpr uint32_t ledOffDelayMs = 101;
    // Two taps further apart than this start a new measurement.
    static constexpr double tapWindowMs = 2000.0;

    static constexpr int commandSaveSnapshot = CommandId::saveSnapshot;
    static constexpr int commandImportPreset = CommandId::importPreset;
    static constexpr int commandExportPreset = CommandId::exportPreset;
    static constexpr int commandShowPresetList = CommandId::showPresetList;
    static constexpr int commandSavePreset = CommandId::savePreset;
    static constexpr int commandNextPreset = CommandId::nextPreset;
    static constexpr int commandPreviousPreset = CommandId::previousPreset;
    static constexpr int commandTuner = CommandId::showTuner;
    static constexpr int commandAbout = CommandId::about;
    static constexpr int commandLoadSnapshot = CommandId::loadSnapshot;

private:
    struct OffTimer
    {
        bool pending = false;
        uint32_t stamp = 0;
    };

    void loadSkin();
    struct Field;
    static const std::vector<Field>& fields();
    // What a widget of the strip does when used; empty for none.
    std::function<void(QVSEffectParam::Event)> widgetAction(const juce::String& name);
    // What the strip does with each widget of its section.
    std::vector<WidgetFinisher> widgetFinishers();
    // Keeps a built button in its slot, out of the keyboard order, with the
    // tooltip of its command (none for 0).
    juce::Button* installButton(std::unique_ptr<juce::Button>& slot, std::unique_ptr<juce::Component> made,
                                int tooltipCommand);
    void setCommandTooltip(juce::Button& button, int commandId) const;
    void readSnapshotBubble(const juce::XmlElement& element);
    std::unique_ptr<juce::Button> createSceneButton(const juce::XmlElement* element, const juce::String& name,
                                                    int commandId);
    int unitModel() const;
    void flash(juce::Component* led, OffTimer& timer, bool activity);
    void darkenWhenDue(juce::Component* led, OffTimer& timer, uint32_t now);

    void performCommand(int commandId);
    void tapTempo();
    void startSetTempo(int tempo);
    void startChangeScene(int scene);
    void commitField(MorvikFxReadout* field);
    RequestEventTable makeRequestEvents();
    void saveSnapshot();
    void exportCsv();
    juce::String presetNameText() const;
    juce::String presetFileName() const;
    juce::File folderOrDocuments(const juce::String& path) const;
    juce::String uiText(int id, const char* fallback) const;
    void warn(const juce::String& message) const;

    PresetManager* presetManager = nullptr;
    const PresetMirrorView* mirror = nullptr;
    Kr5GlobalConfiguration* settings = nullptr;
    UiTextTable* texts = nullptr;
    EditorCommands* commandTarget = nullptr;
    SnapshotList* snapshots = nullptr;
    // What the CSV export reads.
    Kr5EffectManager* effects = nullptr;
    Kr5EffectLayoutManager* layouts = nullptr;
    juce::ApplicationCommandManager* commandManager = nullptr;
    // When the export button is clicked.
    std::function<juce::ModifierKeys()> currentModifiers = [] { return juce::ModifierKeys::currentModifiers; };

    EditorWindow* window = nullptr;
    const SkinManager* skin = nullptr;

    int backgroundWidth = 0, backgroundHeight = 0;
    juce::Rectangle<int> menuBarBounds;
    void createMenuBar();
    std::unique_ptr<MainMenuBar> menuModel;
    juce::MenuBarComponent menuBar;
    int16_t selectedBlockId = -1;
    bool tapArmed = false;
    double firstTapMs = 0.0;

    juce::Font bubbleFont;
    juce::Colour bubbleTextColour{0xff000000};
    juce::Colour bubbleBackgroundColour{0xffffffff};
    int bubblePopTime = 2000;

    OffTimer midiInOff, midiOutOff, tempoOff;
    bool controlsEnabled = true;
    bool fileDragOver = false;
    juce::Rectangle<int> dragHighlight;
    juce::Colour dropHighlightColour{0xffffff00};
    juce::BubbleMessageComponent bubble{150};
    juce::Image backgroundImage;
    juce::Colour stripeColour{0xFFD3D3D3};

    std::unique_ptr<juce::Button> logoButton;
    std::unique_ptr<juce::Component> midiInLed;
    std::unique_ptr<juce::Component> midiOutLed;
    std::unique_ptr<juce::Button> tunerButton;
    std::unique_ptr<juce::Button> tapTempoButton;
    std::unique_ptr<MorvikFxReadout> tempoField;
    std::unique_ptr<juce::Button> tempoMenuButton;
    std::unique_ptr<juce::Component> tempoLed;
    std::unique_ptr<MorvikFxReadout> cpuField;
    std::unique_ptr<MorvikFxMeter> cpuMeter;
    std::unique_ptr<juce::Button> importButton;
    std::unique_ptr<juce::Button> presetListButton;
    std::unique_ptr<juce::Button> nextPresetButton;
    std::unique_ptr<juce::Button> previousPresetButton;
    std::unique_ptr<MorvikFxReadout> presetNumberField;
    std::unique_ptr<MorvikFxReadout> presetNameField;
    std::unique_ptr<QVSLabelComponent> firmwareLabel;
    std::unique_ptr<QVSLabelComponent> secondLabel;
    std::unique_ptr<MorvikFxReadout> sceneLabel;
    std::unique_ptr<QVSLabelComponent> sceneArrow;
    std::unique_ptr<juce::Button> sceneButtons[8];
    std::unique_ptr<juce::Button> saveButton;
    std::unique_ptr<MorvikFxReadout> editLabel;
    std::unique_ptr<juce::Component> editLed;
    std::unique_ptr<juce::Button> snapshotButton;
    std::unique_ptr<juce::Button> exportButton;
    SkinReport skinReport;

    RequestEventTable requestEvents = makeRequestEvents();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ControlUnitContent)
};
