/*
 * Checks how ImageDepot hands block ids to image sets by the set's name and finds a set again by
 * id. The tests fill imageSets through addSet, call assignBlockIds and then query findImageSet, so
 * the sets must be in place before the assignment. Ids are compared with the range that
 * isBlockIdValid accepts.
 */
#include "midi/BlockTypeTable.h"
#include "model/Kr5ImageDepot.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
const char* const skinFamilies[] = {
    "Chorus",        "Compressor",
    "Delay",         "Drive",
    "Enhancer",      "Filter",
    "Flanger",       "Formant",
    "GateExpander",  "GraphicEQ",
    "MegaTap",       "MultiDelay",
    "ParametricEQ",  "Phaser",
    "Pitch",         "Reverb",
    "RingMod",       "Rotary",
    "Synth",         "VolPan",
    "PanTrem",       "Wah",
    "Looper",        "Noisegate",
    "Output",        "Midi",
    "Relay1",        "Relay2",
    "Controllers",   "Scene 1",
    "Scene 2",       "Scene 3",
    "Scene 4",       "Scene 5",
    "Scene 6",       "Scene 7",
    "Scene 8",       "Scene 1/2 Toggle",
    "Preset 1",      "Preset 2",
    "Preset 3",      "Preset 4",
    "Preset 5",      "Preset 6",
    "Preset 7",      "Preset 8",
    "Bank Up",       "Bank Down",
    "Ctrl Switch 1", "Ctrl Switch 2",
};

void addSet(ImageDepot& depot, const juce::String& name)
{
    // The raw pointer goes straight into imageSets and nothing here deletes it.
    auto* set = new BlockImageSet();
    set->name = name;
    depot.imageSets.add(set);
}
} // namespace

TEST(ImageDepot, SkinFamiliesCoverEveryValidBlockIdButTheGlobalOnceEach)
{
    Kr5ImageDepot depot;
    for (auto* name : skinFamilies)
        addSet(depot, name);
    depot.assignBlockIds();

    // A multiset keeps repeats, so an id given to two families shows up as a mismatch; a plain set
    // would hide it.
    std::multiset<int> assigned;
    for (auto* set : depot.imageSets)
    {
        EXPECT_FALSE(set->blockIds.isEmpty()) << set->name;
        for (auto id : set->blockIds)
            assigned.insert(id);
    }
    std::multiset<int> valid;
    // Starts at 2 because id 1, the global block, belongs to no family. The counter is an int
    // since a uint16_t could never reach 0x10000 and the loop would not end.
    for (int id = 2; id < 0x10000; ++id)
        if (isBlockIdValid((uint16_t) id))
            valid.insert(id);
    EXPECT_EQ(assigned, valid);

    EXPECT_EQ(depot.findImageSet(113)->name, "Delay");
    EXPECT_EQ(depot.findImageSet(186)->name, "Scene 3");
    EXPECT_EQ(depot.findImageSet(197)->name, "Preset 6");
    EXPECT_EQ(depot.findImageSet(173)->name, "Output");
    for (uint16_t absent : {1, 106, 108, 203, 0})
        EXPECT_EQ(depot.findImageSet(absent), nullptr) << absent;
}

TEST(ImageDepot, UnknownNamesGetNothingAndTheEarlierSetWins)
{
    Kr5ImageDepot depot;
    addSet(depot, "NoiseGate"); // misspelt: the skin says "Noisegate"
    addSet(depot, "Chorus");
    addSet(depot, "Chorus");
    depot.assignBlockIds();
    // Names match case-sensitively: "NoiseGate" gets no ids, so id 139 has no set.
    EXPECT_TRUE(depot.imageSets[0]->blockIds.isEmpty());
    EXPECT_EQ(depot.findImageSet(139), nullptr);
    // Compares pointers, because both sets are called "Chorus" and a name could not tell index 1
    // from index 2.
    EXPECT_EQ(depot.findImageSet(116), depot.imageSets[1]);

    depot.assignBlockIds(); // appends again
    EXPECT_EQ(depot.imageSets[1]->blockIds, juce::Array<uint16_t>({116, 117, 116, 117}));
}
