#pragma once

#include "dialogs/SkinnedOverlay.h"
#include "midi/BlockTypeTable.h"
#include "ui/EditorServices.h"
#include "widgets/ParamControlUtilities.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The step sequencer of the Controllers block: 32 stage sliders with their
// readouts beside its other controls. A view only: whoever opens it hears
// its controls and does the talking to the unit.
class SequencerContent : public SkinnedOverlay, public ParamControlUtilities
{
public:
    explicit SequencerContent(const SkinManager* skin = nullptr, const EditorServices& services = {});
    ~SequencerContent() override;

    using ConnectControl = std::function<void(juce::Component& control, std::function<void()> overlayFirst)>;

    // Opens the dialog with the controls of the block's "Sequencer" page;
    // connect hands each control to the opener, who hears its events after
    // the dialog has focused it. An open dialog's controls are replaced,
    // never doubled.
    void buildControls(const ConnectControl& connect);
    void show() { buildControls({}); }
    // Hides the dialog and deletes its controls.
    void close();

    // The controls of (blockId, paramId), or every control for paramId -1;
    // nothing for another block.
    void updateParamValue(int16_t blockId, int16_t paramId, juce::Array<QVSEffectParam*>& out) const;

    // Every control but the labels; labels stay readable whatever the link.
    void setControlsEnabled(bool enabled);

    void openOverlay(const OverlayOpening& opening) override
    {
        buildControls(openingOf<ControlsOpening>(opening).connectControl);
    }
    void closeOverlay() override { close(); }
    juce::Array<juce::Component*> getOverlayControls() const override { return controls; }
    void setOverlayControlsEnabled(bool enabled) override { setControlsEnabled(enabled); }

    // The stage parameters of the Controllers block, in stage order.
    static int16_t stageParameter(int stage);
    static constexpr int stageCount = 32;

    static constexpr int16_t controllersBlockId = (int16_t)::controllersBlockId;
    // Placement of the stage sliders and their readouts.
    struct Placement
    {
        int32_t sliderPositionX = 0, sliderPositionY = 0, sliderXOffset = 0;
        int32_t fieldEvenPositionX = 0, fieldEvenPositionY = 0, fieldOddPositionX = 0, fieldOddPositionY = 0,
                fieldXOffset = 0;
    };
    const Placement& getPlacement() const { return placement; }

    // The open dialog's controls, as components, in creation order: those
    // the pause state enables and disables.
    juce::Array<juce::Component*>& getControls() { return controls; }

protected:
    EditorServices getServices() override { return services; }

private:
    void leave() override { close(); }
    void pauseChanged(bool paused) override { setControlsEnabled(! paused); }
    void deleteControls();
    void addControl(const EditorControl& entry);
    void focusControl(QVSEffectParam& control);

    const int16_t blockId = controllersBlockId;
    Placement placement;
    juce::Array<juce::Component*> controls;

    EditorServices services;
    std::vector<std::unique_ptr<QVSEffectParam>> owned;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SequencerContent)
};
