#pragma once

#include "skin/SkinDocument.h"
#include "ui/ExchangeDeviceOverlays.h"
#include "widgets/QVSEffectParam.h"
#include "widgets/QVSResizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QVSLabelComponent;
class QVSPaintedButton;
class QVSToggleButton;
class SkinManager;
struct WidgetFinisher;

// What the cab audition's easy set-up and its owner hand each other: the
// unit's current preset, its four cab slots (Cab 1 L, Cab 1 R, Cab 2 L,
// Cab 2 R) and, per slot, the scratchpad chosen for it.
struct CabEasySetupRecord
{
    static constexpr int slotCount = 4;

    struct Slot
    {
        bool used = false;
        juce::String cabName;
    };

    // As shown: the owner adds the display offset.
    int32_t presetNumber = 0;
    juce::String presetName;
    Slot slots[slotCount];
    // 0-based scratchpad index per slot; noChange leaves the slot's cab.
    int32_t chosenScratchpad[slotCount]{-1, -1, -1, -1};
    bool dontShowAgain = true;
    // Empty: the built-in caption of the slot.
    juce::String slotCaption[slotCount];

    static constexpr int32_t noChange = -1;
};

// The overlay shown before a cab audition: the current preset, what each cab
// slot holds and a scratchpad (or "No Change") for every used one. A child of
// the exchange view, hidden until setup. Every state change reaches
// onStateChanged; after stateOk the owner takes the record with getResult.
class CabEasySetupDlg : public juce::Component,
                        public QVSResizableComponent,
                        public juce::Button::Listener,
                        private juce::AsyncUpdater
{
public:
    using State = CabSetupPanel::State;
    static constexpr State stateNew = CabSetupPanel::stateNew;
    static constexpr State stateShown = CabSetupPanel::stateShown;
    static constexpr State stateCancelled = CabSetupPanel::stateCancelled;
    static constexpr State stateOk = CabSetupPanel::stateOk;

    // Builds everything from the skin's "CabEasySetupDialog" section; the
    // dialog stays hidden. The skin is not owned and may be null.
    explicit CabEasySetupDlg(const SkinManager* skinManager);
    ~CabEasySetupDlg() override;

    // Fills the dialog from a copy of the record and shows it (stateShown).
    void setup(const CabEasySetupRecord& record, int scratchpadCount);
    // Hides it with stateOk when ok, else stateCancelled.
    void close(bool ok);
    // The dialog's record as the user left it.
    void getResult(CabEasySetupRecord& out) const;

    State getState() const { return state; }
    // The state as it is when heard: on the message thread after the call
    // that changed it, several changes in a row heard once.
    void setStateCallback(std::function<void(State)> heard) { onStateChanged = std::move(heard); }
    // Hands a change not yet heard to onStateChanged now (tests).
    void deliverPendingState() { handleUpdateNowIfNeeded(); }

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void applyScale(bool applyTransform) override;
    void buttonClicked(juce::Button*) override {}

    // The section's look, as read.
    juce::Colour getBackdropColour() const { return backgroundColor; }
    juce::Rectangle<int> getDialogBounds() const { return dlgBounds; }
    // What the skin read found wrong; the owner decides what to say.
    const SkinReport& getSkinReport() const { return skinReport; }

    static constexpr const char* sectionName = "CabEasySetupDialog";
    static constexpr const char* notUsedText = "(Not used in this preset)";
    static constexpr const char* noChangeText = "No Change";
    static constexpr const char* scratchpadText = "Scratchpad ";

    // The widgets by their skin names; any may be null.
    QVSLabelComponent* getTitleLabel() const { return labelTitle.get(); }
    QVSLabelComponent* getPresetValueLabel() const { return labelPresetValue.get(); }
    QVSLabelComponent* getFooterSwatch() const { return swatchFooter.get(); }
    QVSLabelComponent* getCabLabel(int slot) const { return labelCab[slot].get(); }
    QVSLabelComponent* getCabValueLabel(int slot) const { return labelCabValue[slot].get(); }
    QVSPaintedButton* getScratchpadButton(int slot) const { return btnScratchpad[slot].get(); }
    QVSLabelComponent* getScratchpadArrow(int slot) const { return arrowScratchpad[slot].get(); }
    QVSToggleButton* getDontShowCheck() const { return checkDontShow.get(); }
    QVSPaintedButton* getOkButton() const { return btnOK.get(); }
    QVSPaintedButton* getCancelButton() const { return btnCancel.get(); }

    // The scratchpad menu as setup last built it.
    const juce::PopupMenu& getScratchpadMenu() const { return scratchpadMenu; }
    int getScratchpadCount() const { return scratchpadCount; }

private:
    void build(const SkinSection& section);
    // Adds each widget's kind and flags to table; returns what the dialog
    // does with it.
    std::vector<WidgetFinisher> widgetFinishers(std::vector<WidgetDefault>& table);
    void hideWithState(State newState);
    void setState(State newState);
    void handleAsyncUpdate() override;
    void showChoice(int index, QVSPaintedButton* button);
    void setCabLabel(bool used, const juce::String& cabName, QVSLabelComponent* label);
    void openMenu(int slot);
    void dontShowEvent(QVSEffectParam::Event event);

    std::function<void(State)> onStateChanged;
    // The section's look, as read.
    juce::Colour backgroundColor{0xFF000000};
    juce::Rectangle<int> backgroudBounds;
    juce::Colour dlgColor{0xFF808080};
    juce::Rectangle<int> dlgBounds;
    float cornerSize = 6.0f;

    std::unique_ptr<QVSLabelComponent> labelTitle, labelDescription1, labelDescription2, labelReview, labelPreset,
        labelPresetValue, swatchHeaderTop, swatchHeaderBtm, swatchFooter, labelHeaderLocation, labelHeaderCab,
        labelHeaderChangeTo;
    std::unique_ptr<QVSLabelComponent> swatchCab[CabEasySetupRecord::slotCount];
    std::unique_ptr<QVSLabelComponent> labelCab[CabEasySetupRecord::slotCount];
    std::unique_ptr<QVSLabelComponent> labelCabValue[CabEasySetupRecord::slotCount];
    std::unique_ptr<QVSPaintedButton> btnScratchpad[CabEasySetupRecord::slotCount];
    std::unique_ptr<QVSLabelComponent> arrowScratchpad[CabEasySetupRecord::slotCount];
    std::unique_ptr<QVSToggleButton> checkDontShow;
    std::unique_ptr<QVSPaintedButton> btnCancel, btnOK;

    State state = stateNew;
    CabEasySetupRecord record;
    juce::PopupMenu scratchpadMenu;
    int scratchpadCount = 0;
    const SkinManager* skin = nullptr;
    SkinReport skinReport;
    // The arrow glyph of the symbol typeface.
    const juce::String arrowText = juce::String::charToString((juce::juce_wchar) 0xD6);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CabEasySetupDlg)
};
