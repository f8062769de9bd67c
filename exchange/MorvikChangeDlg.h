#pragma once

#include "exchange/MorvikChange.h"

// The exchange view wired to the connected unit: what it downloads goes to the
// unit's edit buffer or into a location. The transfer flags say which
// transfer waits for what.
class MorvikChangeDlg : public MorvikChange
{
public:
    MorvikChangeDlg();
    ~MorvikChangeDlg() override;

    void resetSearch(bool all) override;
    bool isTransferPending() const;
    // A lost link ends every transfer that waits.
    void clearTransferFlags();

    bool showEasySetup = true;
    bool cabAuditionPending = false;
    bool presetNamesPending = false;
    bool presetSavePending = false;
    bool cabSavePending = false;
    bool presetAuditionPending = false;
    bool cabImportPending = false;
    int16_t queriedCabBlock = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorvikChangeDlg)
};
