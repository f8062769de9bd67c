/*
 * Creates the exchange device's two overlays and adapts the easy set-up dialog to the
 * CabSetupPanel interface. The host copies the owner's fill into its record, passes that to the
 * dialog, and reads the record back in takeResult.
 */
#include "dialogs/ExchangeDeviceOverlayMaker.h"

#include "dialogs/CabEasySetupDlg.h"
#include "dialogs/PresetListContent.h"

namespace
{
// The easy set-up behind the exchange's face of it. The record lives here
// between showings, so the chosen scratchpads and the captions carry over.
class CabEasySetupHost : public CabSetupPanel
{
public:
    explicit CabEasySetupHost(const SkinManager* skin) : dialog(skin) {}

    juce::Component& getComponent() override { return dialog; }
    void setStateCallback(std::function<void(State)> heard) override { dialog.setStateCallback(std::move(heard)); }

    void setup(const CabSetupFill& fill, int scratchpadCount) override
    {
        record.presetNumber = fill.presetNumber;
        record.presetName = fill.presetName;
        for (int i = 0; i < CabSetupFill::slotCount; ++i)
        {
            record.slots[i].used = fill.used[i];
            record.slots[i].cabName = fill.cabName[i];
        }
        // The fill carries neither choices nor captions, so those fields keep what the record
        // already holds.
        record.dontShowAgain = fill.dontShowAgain;
        dialog.setup(record, scratchpadCount);
    }

    void close(bool ok) override { dialog.close(ok); }

    State getState() const override { return dialog.getState(); }

    void takeResult(bool& dontShowAgain, int32_t (&chosenScratchpad)[CabSetupFill::slotCount]) override
    {
        // Takes the whole record back, not just the two results, so the next setup starts from it.
        dialog.getResult(record);
        dontShowAgain = record.dontShowAgain;
        for (int i = 0; i < CabSetupFill::slotCount; ++i)
            chosenScratchpad[i] = record.chosenScratchpad[i];
    }

private:
    CabEasySetupDlg dialog;
    CabEasySetupRecord record;
};

// The host's loops count by CabSetupFill but also index the record's arrays, so the sizes must
// agree.
static_assert(CabSetupFill::slotCount == CabEasySetupRecord::slotCount);
} // namespace

// The caller owns both overlays through the returned struct.
ExchangeDeviceOverlays makeExchangeDeviceOverlays(const SkinManager* skin, GlobalConfiguration* settings)
{
    ExchangeDeviceOverlays made;
    made.slotChooser = std::make_unique<PresetListContent>(skin, settings);
    made.easySetup = std::make_unique<CabEasySetupHost>(skin);
    return made;
}
