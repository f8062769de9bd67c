#pragma once

#include "widgets/QVSCheckBox.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSPaintedButton.h"
#include "widgets/QVSResizableComponent.h"
#include "widgets/WidgetEvent.h"

#include <functional>
#include <vector>

struct ExchangeResult;
class SkinManager;
class SkinReport;
class SkinSection;
struct WidgetFinisher;

// The strip below the result tables: the selected item's texts, the action
// buttons, and on the Cabs tab the scratchpad a cab audition goes to. A click
// becomes one event for the view's callback.
class MorvikChangeDetailsComponent : public juce::Component, public QVSResizableComponent
{
public:
    enum Event
    {
        eventPrevious = 1,
        eventNext = 2,
        eventAudition = 3,
        eventSaveToDisk = 4,
        eventSaveToUnit = 5,
    };

    explicit MorvikChangeDetailsComponent(const SkinManager* skin);
    ~MorvikChangeDetailsComponent() override;

    // Children from the section's Widget entries; a repeated name replaces
    // the earlier child.
    // Problems of the section go into the caller's report.
    void buildFromSkin(const SkinSection& section, SkinReport& report);

    // tab 0 Presets, 1 Cabs; nothing for a null item or another tab.
    void showResult(const ExchangeResult* item, int tab);
    void clearDetails();
    void setScratchpadCaption(int number);
    void setEventCallback(std::function<void(Event)> callback) { events.setCallback(std::move(callback)); }

    void paint(juce::Graphics&) override;
    void applyScale(bool apply) override { applyScaleTo(*this, apply); }
    // What a button of the strip reported; a click is what counts.
    void buttonEvent(QVSPaintedButton* button, QVSEffectParam::Event event);

    // The children the skin made; any may be null.
    QVSPaintedButton* getPreviousButton() const { return btnPreviousPreset.get(); }
    QVSPaintedButton* getNextButton() const { return btnNextPreset.get(); }
    QVSPaintedButton* getAuditionToButton() const { return btnAuditionTo.get(); }
    QVSPaintedButton* getAuditionButton() const { return btnAudition.get(); }
    QVSPaintedButton* getSaveToDiskButton() const { return btnSaveToDisk.get(); }
    QVSPaintedButton* getSaveToDeviceButton() const { return btnSaveToDevice.get(); }
    QVSLabelComponent* getPositionLabel() const { return labelSelectedItemIndex.get(); }
    QVSLabelComponent* getAuditionToLabel() const { return labelAuditionTo.get(); }
    QVSLabelComponent* getNameLabel() const { return labelName.get(); }
    QVSLabelComponent* getAuthorLabel() const { return labelAuthor.get(); }
    QVSLabelComponent* getArtistLabel() const { return labelArtist.get(); }
    QVSLabelComponent* getSongLabel() const { return labelSong.get(); }
    QVSLabelComponent* getInstrumentLabel() const { return labelInstrument.get(); }
    QVSCheckBox* getAutoAuditionCheckbox() const { return autoAuditionCheckbox.get(); }
    juce::TextEditor* getDescriptionText() const { return descriptionText.get(); }

    // Between the description's bottom and the panel's, kept as the panel
    // grows; measured once the skin has built the panel.
    int getDescriptionMargin() const { return descriptionMargin; }
    void measureDescriptionMargin();
    // The scratchpad a cab audition goes to, 0-based, and how many the unit has.
    int16_t getScratchpadIndex() const { return scratchpadIndex; }
    void setScratchpadCount(int count) { scratchpadCount = count; }

private:
    const SkinManager* skinManager;
    juce::Rectangle<int> topRect, dividerRect, bottomRect;
    juce::uint32 topColour = 0xFF808080, dividerColour = 0xFF808080, bottomColour = 0xFF808080;
    float cornerSize = 0.0f, outlineThickness = 0.0f;

    std::unique_ptr<QVSPaintedButton> btnPreviousPreset, btnNextPreset, btnAuditionTo, btnAudition, btnSaveToDisk,
        btnSaveToDevice;
    std::unique_ptr<QVSLabelComponent> labelSelectedItemIndex, labelAuditionTo, labelName, labelAuthor, labelArtist,
        labelSong, labelInstrument;
    std::unique_ptr<QVSCheckBox> autoAuditionCheckbox;
    std::unique_ptr<juce::TextEditor> descriptionText;

    int descriptionMargin = 0;
    int16_t scratchpadIndex = 0;
    int scratchpadCount = 4;

    // What the panel does with its skin's widgets by name.
    std::vector<WidgetFinisher> skinFinishers();
    void post(Event event);
    void chooseScratchpad();

    WidgetEvent<Event> events;

    JUCE_DECLARE_NON_COPYABLE(MorvikChangeDetailsComponent)
};

// "Scratchpad n", a blank and the arrow mark of the symbol typeface.
juce::String scratchpadCaption(int number);
