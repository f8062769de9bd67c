#pragma once

#include "dialogs/SkinnedOverlay.h"
#include "requests/RequestEvent.h"
#include "ui/EditorServices.h"
#include "widgets/ParamControlUtilities.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

class QVSGraphComponent;
struct ModifierSlot;

// The modifier editor: the source, engagement and response curve of the
// modifier on one parameter, every edit sent to the unit at once, the curve
// drawn from the values shown and, while a source drives it, a marker at the
// modifier's live position.
class ModifierDlgContent : public SkinnedOverlay, public ParamControlUtilities, public RequestEventListener
{
public:
    explicit ModifierDlgContent(const SkinManager* skin = nullptr, const EditorServices& services = {});
    ~ModifierDlgContent() override;

    // Opens the editor on the modifier of (blockId, paramId); widgetParamId
    // is the opening widget's, only kept for the owner.
    void show(const juce::String& title, int16_t blockId, int16_t widgetParamId, int16_t paramId);
    void show(int16_t block, int16_t param) { show("Edit Modifier", block, param, param); }
    // Stops the broadcast, deletes the controls and the graph, hides.
    void close();

    void openOverlay(const OverlayOpening& overlayOpening) override
    {
        const auto opening = openingOf<ParameterOpening>(overlayOpening);
        show(opening.title.isNotEmpty() ? opening.title : juce::String("Edit Modifier"), opening.blockId,
             opening.parameterId, opening.parameterId);
    }
    void closeOverlay() override { close(); }
    juce::Array<juce::Component*> getOverlayControls() const override;
    void setOverlayControlsEnabled(bool enabled) override;

    // A modifier broadcast from the unit: moves the marker while the live
    // position is followed. False when nothing changed.
    bool setLivePosition(int32_t position);

    bool fillValueList(int16_t blockId, int16_t parameterId, juce::StringArray& shortTexts, juce::StringArray& texts,
                       juce::Array<int16_t>& values, juce::Array<bool>& flags) override;

    void requestEvent(const RequestEvent& event) override;

    // The curve the values of a slot describe (no slot: flat at 0.5), into
    // the fixed array.
    static void computeCurve(const ModifierSlot* slot, float (&out)[128]);
    // The dialog's slot: the bypass-mode parameter's is filed under 255.
    const ModifierSlot* findSlot() const;

    // The modifier attributes, by index.
    enum Attribute : int16_t
    {
        source = 0,
        minimum = 1,
        maximum = 2,
        start = 3,
        mid = 4,
        end = 5,
        slope = 6,
        damping = 7,
        autoEngage = 10,
        pcReset = 11,
        offValue = 12,
        scale = 13,
        offset = 14,
        attributeCount = 15
    };

    static constexpr const char* directEntryTooltip =
        "Min and Max can not be edited through direct entry.\nTheir range of values are determined by the "
        "parameter being modified.\n\nPlease use the knob below to change the value.";

    // The set sent last, not yet ended.
    struct LastSet
    {
        int16_t blockId = 0; // 0: nothing pending
        int16_t paramId = 0;
        int16_t attribute = 0;
        uint16_t value = 0;
    };

    int16_t getBlockId() const { return blockId; }
    int16_t getParamId() const { return paramId; }
    // Whether broadcasts move the marker; setting it changes only that.
    bool isBroadcastOn() const { return broadcastOn; }
    void setBroadcastOn(bool on) { broadcastOn = on; }
    uint16_t getSourceValue() const { return sourceValue; }
    using Curve = float[128];
    const Curve& getCurve() const { return curve; }
    const LastSet& getLastSet() const { return lastSet; }
    const std::vector<std::unique_ptr<QVSEffectParam>>& getControls() const { return controls; }
    QVSGraphComponent* getGraph() const { return graph.get(); }

protected:
    EditorServices getServices() override { return services; }

private:
    void leave() override { close(); }
    void pauseChanged(bool paused) override;
    void buildControls();
    void deleteControls();
    void reloadValues();
    // Puts the slot's value into one control, also over a refused typing.
    void showSlotValue(QVSEffectParam& control);
    // Enablement, curve and broadcast, in this order.
    void updateFromSlot();
    void updateEnablement(const ModifierSlot* slot);
    void updateBroadcast(const ModifierSlot* slot);
    void setAllEnabled(bool enabled);
    void controlEvent(QVSEffectParam& control, QVSEffectParam::Event event);
    void modifierSetEnded();
    QVSEffectParam* controlFor(int16_t attribute) const;

    int16_t blockId = 0;
    int16_t widgetParamId = 0;
    int16_t paramId = 0;
    bool broadcastOn = false;
    uint16_t sourceValue = 0;
    float curve[128] = {};
    LastSet lastSet;

    std::vector<std::unique_ptr<QVSEffectParam>> controls;
    std::unique_ptr<QVSGraphComponent> graph;

    EditorServices services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModifierDlgContent)
};
