#include "exchange/MorvikChangeDlg.h"

MorvikChangeDlg::MorvikChangeDlg()
{
    resetSearch(true);
    setActive(false);
}

MorvikChangeDlg::~MorvikChangeDlg() = default;

void MorvikChangeDlg::resetSearch(bool all)
{
    MorvikChange::resetSearch(all);
    showEasySetup = true;
    cabAuditionPending = presetNamesPending = presetSavePending = false;
    cabSavePending = presetAuditionPending = cabImportPending = false;
    queriedCabBlock = 0;
}

bool MorvikChangeDlg::isTransferPending() const
{
    return cabAuditionPending || presetNamesPending || presetSavePending || cabSavePending || presetAuditionPending ||
           cabImportPending;
}

void MorvikChangeDlg::clearTransferFlags()
{
    cabAuditionPending = presetNamesPending = presetSavePending = cabSavePending = presetAuditionPending =
        cabImportPending = false;
}
