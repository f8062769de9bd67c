// The selection of the exchange view follows the preset the user chose, by
// its id, through refreshes, sorts and pages; what acts on a selection is off
// without one; and a save to disk proposes the preset's own name inside the
// folder used last, whatever the server calls it.

#include "MorvikChangeRig.h"

namespace
{
int idAt(MorvikChangeRig& rig, int row)
{
    const auto& list = rig.view.getResults(MorvikChange::presetsTab);
    return row >= 0 && row < list.size() ? list[row]->id : -1;
}

bool selectionButtonsOn(MorvikChangeRig& rig)
{
    auto& d = rig.details();
    return d.getAuditionButton()->isEnabled() && d.getSaveToDiskButton()->isEnabled() &&
           d.getSaveToDeviceButton()->isEnabled();
}

bool selectionButtonsOff(MorvikChangeRig& rig)
{
    auto& d = rig.details();
    return ! d.getAuditionButton()->isEnabled() && ! d.getSaveToDiskButton()->isEnabled() &&
           ! d.getSaveToDeviceButton()->isEnabled();
}
} // namespace

TEST(MorvikChangeSelection, ARefreshThatMovesThePresetKeepsItSelectedAndDescribed)
{
    MorvikChangeRig rig;
    rig.open();
    auto& table = rig.table(MorvikChange::presetsTab);
    table.userSelects(3);
    rig.settle();
    const int chosen = idAt(rig, 3);
    ASSERT_EQ(rig.details().getNameLabel()->getText(), "Preset 4");

    // The download is counted and the list comes back with the preset one
    // row further down, as a sort by downloads would move it.
    rig.service.presetItems.insert(0, FakeExchange::item(900, "Newcomer", false));
    rig.dialogs.files = {};
    rig.detailsEvent(rig.details().getSaveToDiskButton());
    EXPECT_EQ(table.selected, 4);
    EXPECT_EQ(idAt(rig, table.selected), chosen);
    EXPECT_EQ(rig.details().getNameLabel()->getText(), "Preset 4");
    EXPECT_EQ(rig.position(), "5 of 32");
    EXPECT_TRUE(selectionButtonsOn(rig));

    // The next save goes to what is selected: the same preset.
    rig.service.log.clear();
    rig.detailsEvent(rig.details().getSaveToDiskButton());
    EXPECT_TRUE(rig.service.log[0].startsWith("download 1 preset_3.syx")) << rig.service.log[0];
}

TEST(MorvikChangeSelection, ASortOrAPageWithoutThePresetLeavesNothingSelectedAndNothingToActOn)
{
    MorvikChangeRig rig;
    rig.open();
    auto& table = rig.table(MorvikChange::presetsTab);
    table.userSelects(2);
    rig.settle();
    ASSERT_TRUE(selectionButtonsOn(rig));

    // Sorted the other way round, the preset is on the second page.
    std::reverse(rig.service.presetItems.begin(), rig.service.presetItems.end());
    table.post({ExchangeResultTable::eventSorted, 0, "name", false});
    rig.settle();
    EXPECT_EQ(table.selected, -1);
    EXPECT_EQ(rig.details().getNameLabel()->getText(), "");
    EXPECT_EQ(rig.position(), "");
    EXPECT_TRUE(selectionButtonsOff(rig));
    rig.service.log.clear();
    rig.detailsEvent(rig.details().getAuditionButton());
    rig.detailsEvent(rig.details().getSaveToDiskButton());
    EXPECT_TRUE(rig.service.log.isEmpty()) << "nothing acts on an empty selection";
    EXPECT_TRUE(rig.view.auditions.isEmpty());

    // Its page: it is found and selected where it is now.
    rig.pagerTo(2);
    EXPECT_EQ(table.selected, 13);
    EXPECT_EQ(rig.details().getNameLabel()->getText(), "Preset 3");
    EXPECT_TRUE(selectionButtonsOn(rig));
    rig.pagerTo(1);
    EXPECT_EQ(table.selected, -1);
    EXPECT_TRUE(selectionButtonsOff(rig));
}

TEST(MorvikChangeSelection, ANewSearchSelectsItsFirstRowAndThePanelDescribesIt)
{
    MorvikChangeRig rig;
    rig.open();
    rig.table(MorvikChange::presetsTab).userSelects(5);
    rig.settle();
    ASSERT_EQ(rig.details().getNameLabel()->getText(), "Preset 6");
    auto* terms = rig.view.child<juce::TextEditor>("editSearchTerms");
    terms->setText("Preset 2", false);
    rig.view.textEditorReturnKeyPressed(*terms);
    rig.settle();
    EXPECT_EQ(rig.table(MorvikChange::presetsTab).selected, 0);
    EXPECT_EQ(rig.details().getNameLabel()->getText(), rig.view.getResults(MorvikChange::presetsTab)[0]->name);
    EXPECT_EQ(rig.position(), "1 of " + juce::String(rig.view.getTotalResults(MorvikChange::presetsTab)));
}

TEST(MorvikChangeSelection, SaveToDiskProposesThePresetsOwnNameDirectlyInsideTheLastFolder)
{
    MorvikChangeRig rig(0, 0);
    const char* const hostile[] = {"~", "~root", "../x", "a/b", "..", "CON", "Clean\tSong\n"};
    for (int i = 0; i < (int) std::size(hostile); ++i)
    {
        auto v = FakeExchange::item(i, hostile[i], false);
        v.getDynamicObject()->setProperty("filename", hostile[i]);
        rig.service.presetItems.add(v);
    }
    rig.open();
    auto folder = rig.settingsFolder.getChildFile("last used");
    folder.createDirectory();
    rig.settings->mruDirectory = folder.getFullPathName();
    for (int i = 0; i < (int) std::size(hostile); ++i)
    {
        rig.table(MorvikChange::presetsTab).userSelects(i);
        rig.settle();
        rig.dialogs.files = {};
        rig.detailsEvent(rig.details().getSaveToDiskButton());
    }
    const juce::StringArray expected{"download.syx", "root.syx", "x.syx",        "ab.syx",
                                     "download.syx", "_CON.syx", "CleanSong.syx"};
    ASSERT_EQ(rig.dialogs.proposals.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
    {
        const juce::File proposal(rig.dialogs.proposals[i]);
        EXPECT_EQ(proposal.getParentDirectory(), folder) << hostile[i];
        EXPECT_EQ(proposal.getFileName(), expected[i]) << hostile[i];
    }
}
