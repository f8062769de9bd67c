#include "TestSupport.h"
#include "librarian/PresetBankImage.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "sim/SimulatedUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

using Ev = PresetBankEvent;

namespace
{
// A user cabinet dump of model 5: start, 32 values a data message, end with
// their XOR.
juce::MemoryBlock cabDump(const std::vector<uint32_t>& values)
{
    juce::MemoryBlock out;
    auto add = [&out](int function, const std::vector<uint8_t>& payload)
    {
        const auto m = buildSysExMessage(function, payload, 5);
        out.append(m.getRawData(), (size_t) m.getRawDataSize());
    };
    std::vector<uint8_t> start{3};
    appendSeptet14(start, (uint32_t) values.size());
    add(SYSEX_CABIR_START, start);
    uint32_t x = 0;
    for (size_t first = 0; first < values.size(); first += 32)
    {
        const size_t n = std::min<size_t>(32, values.size() - first);
        std::vector<uint8_t> data;
        appendSeptet14(data, (uint32_t) n);
        for (size_t j = first; j < first + n; ++j)
            appendSeptet32(data, values[j]);
        data.resize(162, 0);
        add(SYSEX_CABIR_DATA, data);
    }
    for (auto v : values)
        x ^= v;
    std::vector<uint8_t> end;
    appendSeptet32(end, x);
    add(SYSEX_CABIR_END, end);
    return out;
}

// Byte 31 of the unpacked samples is the top byte of sample 7.
std::vector<uint32_t> cabValues(size_t count, bool flagged)
{
    std::vector<uint32_t> v(count, 0x01020304u);
    v[7] = flagged ? 0xA0000000u : 0x10000000u;
    return v;
}
} // namespace

TEST(PresetBankImage, AnOpeningHoldsTheUnitsNamesAndLeavesNothingOfTheEditsBefore)
{
    PresetBankImage bank;
    bank.reset(0);
    EXPECT_EQ(bank.getSlotCount(), 0);
    EXPECT_EQ(bank.getSlot(0), nullptr);

    bank.open({"A", "B", "C", "D", "E", "F", "G"});
    ASSERT_EQ(bank.getSlotCount(), 7);
    bank.apply(Ev::Place{{{5, "Name", juce::MemoryBlock(16, true)}}});
    bank.apply(Ev::Rename{5, "Other"});
    EXPECT_EQ(bank.getFlags(5), PresetBankSlot::contentReplaced | PresetBankSlot::nameChanged);
    EXPECT_EQ(bank.findFlagged(0), 5);
    EXPECT_EQ(bank.findFlagged(6), -1);

    bank.open({"A", "B", "C", "D", "E", "F", "G"});
    const auto* kept = bank.getSlot(5);
    EXPECT_EQ(kept->flags, 0);
    EXPECT_EQ(kept->name, "F");
    EXPECT_TRUE(kept->dump.isEmpty());
    EXPECT_FALSE(bank.anyFlagged());
    EXPECT_EQ(bank.getFlags(200), 0) << "outside the bank";
    bank.apply(Ev::Clear{-1});
    bank.apply(Ev::Revert{200});
}

// The working copy is a value: apply() gives a new document and leaves the
// one it was given as it was, for the unit's report, the user's act taken and
// one refused; and the view hears of exactly the locations that changed.
TEST(PresetBankImage, ApplyLeavesTheDocumentItWasGivenAsItWas)
{
    struct Heard : PresetBankImage::Listener
    {
        juce::Array<int> locations;
        void slotChanged(int location) override { locations.add(location); }
    };
    auto describe = [](const PresetBankDocument& d)
    {
        juce::String out;
        for (int i = 0; i < d.getSlotCount(); ++i)
            out << i << ":" << d.getSlot(i)->name << "/" << d.getFlags(i) << "/" << d.getUnitName(i) << "/"
                << (int) d.unitDumpAt(i).getSize() << " ";
        return out << "journal " << (int) d.getJournal().size() << " clipboard " << d.getClipboard().size();
    };
    SimulatedUnit unit;
    PresetBankImage bank;
    bank.open({"A", "B", "C"});
    const PresetBankDocument opened = bank;
    const auto atOpening = describe(opened);

    const auto read = apply(opened, Ev::Read{1, "B", unit.getPresetDump(1)});
    EXPECT_EQ(read.document.unitDumpAt(1), unit.getPresetDump(1));
    const auto cleared = apply(read.document, Ev::Clear{{0, 1}});
    ASSERT_TRUE(cleared.outcome.taken) << cleared.document.getRefusal();
    EXPECT_EQ(cleared.outcome.removals.size(), 2u);
    EXPECT_EQ(cleared.document.getJournal().size(), 2u);
    EXPECT_EQ(describe(opened), atOpening) << "the unit's report left the opening as it was";
    EXPECT_TRUE(read.document.getJournal().empty()) << "the act left the document it was given as it was";
    EXPECT_EQ(read.document.getFlags(0), PresetBankSlot::notModified);

    const auto beforeRefusal = describe(cleared.document);
    const auto refused = apply(cleared.document, Ev::Move{{0, 1}, 2});
    EXPECT_FALSE(refused.outcome.taken);
    EXPECT_TRUE(refused.document.getRefusal().isNotEmpty());
    EXPECT_EQ(describe(refused.document), beforeRefusal) << "refused whole: only the word why is new";

    Heard heard;
    bank.addListener(&heard);
    bank.apply(Ev::Read{1, "B", unit.getPresetDump(1)});
    bank.apply(Ev::Clear{{2}});
    bank.removeListener(&heard);
    EXPECT_EQ(heard.locations, juce::Array<int>({1, 2}));
}

TEST(PresetBankImage, OnlyAUserCabWithTheMarkWithinTheBufferIsFlagged)
{
    SimulatedUnit unit;
    PresetBankImage bank;
    bank.open({"0", "1", "2", "3", "4"});
    bank.apply(Ev::Place{{{0, "0", unit.getPresetDump(0)}}});
    bank.apply(Ev::Place{{{2, "2", cabDump(cabValues(2048, true))}}});
    bank.apply(Ev::Place{{{3, "3", cabDump(cabValues(2048, false))}}});
    bank.apply(Ev::Place{{{4, "4", cabDump(cabValues(PresetBankImage::cabUnpackCapacity / 4 + 32, true))}}});

    struct Case
    {
        int slot;
        bool flagged;
        const char* what;
    };
    for (const auto c : {Case{0, false, "a preset dump"}, Case{1, false, "no dump"}, Case{2, true, "a marked cab"},
                         Case{3, false, "an unmarked cab"}, Case{4, false, "a cab larger than the buffer"},
                         Case{9, false, "beyond the bank"}})
        EXPECT_EQ(bank.isFlaggedCab(c.slot), c.flagged) << c.what;
}

namespace
{
// A bank whose every location was read: each preset's dump is its own tag,
// so where a preset is can be told from the dumps alone.
struct TaggedBank
{
    explicit TaggedBank(int count)
    {
        juce::StringArray names;
        for (int i = 0; i < count; ++i)
            names.add("U" + juce::String(i));
        bank.open(names);
        for (int i = 0; i < count; ++i)
        {
            bank.apply(Ev::Read{i, names[i], tag(names[i])});
            owed.insert(names[i].toStdString());
        }
    }

    static juce::MemoryBlock tag(const juce::String& t)
    {
        return juce::MemoryBlock(t.toRawUTF8(), t.getNumBytesAsUTF8());
    }
    std::string at(int l) const { return bank.getSlot(l)->dump.toString().toStdString(); }

    // A close or a lost link names this among the presets only the view holds.
    bool namedAsOnlyCopy(const juce::String& name) const
    {
        for (auto& c : bank.onlyInView())
            if (c.name == name)
                return true;
        return false;
    }

    // The location renamed before the view read it, then stored over at the
    // panel: the new name alone shows a preset the view could not tell.
    void renameThenStoreAtThePanelUnseen(int l)
    {
        bank.setNameBlindComparer(
            [](const juce::MemoryBlock& a, const juce::MemoryBlock& b)
            {
                return a.toString().upToFirstOccurrenceOf("|", false, false) ==
                       b.toString().upToFirstOccurrenceOf("|", false, false);
            });
        bank.apply(Ev::DumpReleased{l});
        ASSERT_TRUE(bank.apply(Ev::Rename{l, "New name"}));
        bank.apply(Ev::NewsAt{l});
        bank.apply(Ev::Read{l, "Panel", tag("U" + juce::String(l) + "|panel")});
    }

    // The offer of kept changes reads first what the unit holds where they go.
    void readForOffer()
    {
        for (auto l : bank.keptLocations())
            bank.apply(Ev::Read{l, "U" + juce::String(l), tag("U" + juce::String(l))});
    }

    std::set<std::string> everywhere() const
    {
        std::set<std::string> found;
        for (int l = 0; l < bank.getSlotCount(); ++l)
            if (! bank.getSlot(l)->dump.isEmpty())
                found.insert(at(l));
        if (bank.clipboardHoldsCut())
            for (auto* item : bank.getClipboard())
                found.insert(item->dump.toString().toStdString());
        return found;
    }

    // The user's own record: a preset counts until the user clears or
    // overwrites the place that holds it and no other place holds it.
    void removedOnPurpose(const std::vector<std::string>& tags)
    {
        const auto found = everywhere();
        for (const auto& t : tags)
            if (found.count(t) == 0)
                owed.erase(t);
    }

    // A preset the user did not remove is in the working copy; or, off it,
    // the pool's (its bytes were read or placed and no removal names them),
    // and Save writes over no location where the unit holds it.
    void expectKept(const std::string& t, const std::string& after) const
    {
        if (everywhere().count(t) != 0)
            return;
        bool onUnit = false;
        for (int l = 0; l < bank.getSlotCount(); ++l)
            if (bank.unitDumpAt(l).toString().toStdString() == t)
            {
                onUnit = true;
                EXPECT_FALSE(bank.journalRemoves(bank.unitPresetAt(l))) << t << " counted removed after " << after;
                EXPECT_TRUE(bank.getFlags(l) == 0 || ! bank.checkWrite(l).writable)
                    << "Save would write over " << t << " at " << l << " after " << after;
            }
        for (auto& r : bank.getJournal())
            EXPECT_TRUE(onUnit || r.dump.toString().toStdString() != t) << t << " counted removed after " << after;
    }

    // Every preset the user did not remove is kept; the model agrees.
    void expectNothingLost(const std::string& after) const
    {
        for (const auto& t : owed)
            expectKept(t, after);
        EXPECT_TRUE(bank.findLostPresets().isEmpty())
            << bank.findLostPresets().joinIntoString("; ") << " after " << after;
    }

    PresetBankImage bank;
    std::set<std::string> owed;
};
} // namespace

// U1 moved over 2, a file placed on the place it left. Ctrl+Z on a selection
// is one act: taken whole, or refused whole with nothing changed.
TEST(PresetBankImage, ARevertOfASelectionIsTakenWholeOrNotAtAll)
{
    TaggedBank t(4);
    ASSERT_TRUE(t.bank.apply(Ev::Clear{{0}}));
    ASSERT_TRUE(t.bank.apply(Ev::Move{{1}, 2}));
    ASSERT_TRUE(t.bank.apply(Ev::Place{{{1, "F", TaggedBank::tag("F")}}}));

    // U1 cannot go home while the file stands there, and the file would go.
    for (const juce::Array<int>& refused : {juce::Array<int>{2}, juce::Array<int>{0, 2}})
    {
        EXPECT_FALSE(t.bank.apply(Ev::Revert{refused}));
        EXPECT_TRUE(t.bank.getRefusal().contains("\"F\"")) << t.bank.getRefusal();
        EXPECT_EQ(t.at(1), "F");
        EXPECT_EQ(t.at(2), "U1");
        EXPECT_EQ(t.bank.getFlags(0), PresetBankSlot::cleared) << "nothing of the selection went back";
    }

    ASSERT_TRUE(t.bank.apply(Ev::Revert{{0, 1, 2}}));
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(t.at(l), "U" + std::to_string(l));
    EXPECT_FALSE(t.bank.anyFlagged());
}

// The losses a user met: Ctrl+Z after moves that overlap or chain.
TEST(PresetBankImage, RevertAfterOverlappingOrChainedMovesLeavesEveryPresetSomewhere)
{
    struct Case
    {
        const char* what;
        std::function<void(PresetBankImage&)> edit;
        int reverted;
        std::map<int, std::string> expected; // what the locations hold afterwards
    };
    const Case cases[] = {
        {"two moved one place on, the last target reverted",
         [](PresetBankImage& b) {
             b.apply(Ev::Move{{5, 6}, 6});
         },
         7,
         {{5, "U5"}, {6, "U6"}, {7, "U7"}}},
        {"two moved one place back, the first target reverted",
         [](PresetBankImage& b) {
             b.apply(Ev::Move{{5, 6}, 4});
         },
         4,
         {{4, "U4"}, {5, "U5"}, {6, "U6"}}},
        {"a move, then another onto the emptied source, the first target reverted",
         [](PresetBankImage& b)
         {
             b.apply(Ev::Move{{5}, 20});
             b.apply(Ev::Move{{6}, 5});
         },
         20,
         {{5, "U5"}, {6, "U6"}, {20, "U20"}}},
        {"a swap, one side reverted",
         [](PresetBankImage& b) {
             b.apply(Ev::Swap{{2}, 3});
         },
         2,
         {{2, "U2"}, {3, "U3"}}},
        {"a cut pasted elsewhere, the paste reverted",
         [](PresetBankImage& b)
         {
             b.apply(Ev::Cut{{8}});
             b.apply(Ev::Paste{9});
         },
         9,
         {{8, "U8"}, {9, "U9"}}},
        {"an emptied source reverted keeps the moved preset too",
         [](PresetBankImage& b) {
             b.apply(Ev::Move{{10}, 11});
         },
         10,
         {{10, "U10"}, {11, "U10"}}},
    };
    for (const auto& c : cases)
    {
        TaggedBank t(32);
        c.edit(t.bank);
        EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << c.what;
        const auto result = t.bank.apply(Ev::Revert{c.reverted});
        EXPECT_TRUE(result.taken) << c.what;
        EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << c.what;
        for (const auto& [l, tag] : c.expected)
            EXPECT_EQ(t.at(l), tag) << c.what << ", location " << l;
    }
}

TEST(PresetBankImage, ARevertWhosePresetCannotGoBackLeavesTheLocationAsItWas)
{
    // A file placed at 3, moved on to 4; another file placed where it came from.
    TaggedBank t(8);
    t.bank.apply(Ev::Place{{{3, "F", TaggedBank::tag("F")}}});
    t.removedOnPurpose({"U3"});
    t.bank.apply(Ev::Move{{3}, 4});
    t.bank.apply(Ev::Place{{{3, "G", TaggedBank::tag("G")}}});
    t.owed.insert("F");
    t.owed.insert("G");
    t.removedOnPurpose({"U4"});
    t.expectNothingLost("the placements");
    const auto result = t.bank.apply(Ev::Revert{4});
    EXPECT_FALSE(result.taken);
    EXPECT_EQ(t.at(4), "F");
    EXPECT_EQ(t.at(3), "G");
    t.expectNothingLost("the refused revert");

    // Its own placement reverted is the user's removal.
    EXPECT_TRUE(t.bank.apply(Ev::Revert{3}).taken);
    t.removedOnPurpose({"G"});
    EXPECT_EQ(t.at(3), "U3");
    t.expectNothingLost("reverting a placement");
}

TEST(PresetBankImage, SaveWritesReceiversBeforeTheLocationsTheirPresetsCameFromAndEmptiedOnesLast)
{
    struct Case
    {
        const char* what;
        std::function<void(PresetBankImage&)> edit;
        juce::Array<int> plan;
    };
    const Case cases[] = {
        {"a move onto a later location",
         [](PresetBankImage& b) {
             b.apply(Ev::Move{{5}, 20});
         },
         {20, 5}},
        {"a chain of moves",
         [](PresetBankImage& b)
         {
             b.apply(Ev::Move{{5}, 20});
             b.apply(Ev::Move{{6}, 5});
         },
         {20, 5, 6}},
        {"a cut pasted later on",
         [](PresetBankImage& b)
         {
             b.apply(Ev::Cut{{1}});
             b.apply(Ev::Paste{30});
         },
         {30, 1}},
        {"two moved one place on",
         [](PresetBankImage& b) {
             b.apply(Ev::Move{{5, 6}, 6});
         },
         {7, 6, 5}},
        {"a swap has no safe order",
         [](PresetBankImage& b) {
             b.apply(Ev::Swap{{2}, 3});
         },
         {2, 3}},
        {"renames and clears",
         [](PresetBankImage& b)
         {
             b.apply(Ev::Clear{0});
             b.apply(Ev::Rename{9, "N"});
         },
         {9, 0}},
    };
    for (const auto& c : cases)
    {
        TaggedBank t(32);
        c.edit(t.bank);
        EXPECT_EQ(t.bank.savePlan(), c.plan) << c.what;
    }
}

// The journal holds the user's removals only: an act that took a preset's
// last copy. Moves, swaps and cuts remove nothing; a revert takes back the
// removals of what it brings back.
TEST(PresetBankImage, OnlyTheUsersActsJournalARemovalAndOnlyOfALastCopy)
{
    using Act = PresetRemoval::Act;
    struct Case
    {
        const char* what;
        std::function<void(PresetBankImage&)> edit;
        std::vector<std::pair<juce::String, Act>> journal;
    };
    const Case cases[] = {
        {"a clear", [](PresetBankImage& b) { b.apply(Ev::Clear{3}); }, {{"U3", Act::cleared}}},
        {"a clear of a preset copied elsewhere",
         [](PresetBankImage& b)
         {
             b.apply(Ev::CopyTo{{3}, 5});
             b.apply(Ev::Clear{3});
         },
         {{"U5", Act::overwritten}}},
        {"a move over a location",
         [](PresetBankImage& b) {
             b.apply(Ev::Move{{1}, 4});
         },
         {{"U4", Act::overwritten}}},
        {"a swap",
         [](PresetBankImage& b) {
             b.apply(Ev::Swap{{1}, 2});
         },
         {}},
        {"a cut", [](PresetBankImage& b) { b.apply(Ev::Cut{{1}}); }, {}},
        {"a cut pasted over a location",
         [](PresetBankImage& b)
         {
             b.apply(Ev::Cut{{1}});
             b.apply(Ev::Paste{6});
         },
         {{"U6", Act::overwritten}}},
        {"a clear of a selection holding two copies of one preset, one gesture",
         [](PresetBankImage& b)
         {
             b.apply(Ev::CopyTo{{3}, 5});
             b.apply(Ev::Clear{juce::Array<int>{1, 3, 5}});
         },
         {{"U5", Act::overwritten}, {"U1", Act::cleared}, {"U3", Act::cleared}}},
        {"a file placed",
         [](PresetBankImage& b) {
             b.apply(Ev::Place{{{2, "F", TaggedBank::tag("F")}}});
         },
         {{"U2", Act::placedOver}}},
        {"two files placed as one gesture",
         [](PresetBankImage& b) {
             b.apply(Ev::Place{{{2, "F", TaggedBank::tag("F")}, {3, "G", TaggedBank::tag("G")}}});
         },
         {{"U2", Act::placedOver}, {"U3", Act::placedOver}}},
        {"a file placed, then Ctrl+Z there",
         [](PresetBankImage& b)
         {
             b.apply(Ev::Place{{{2, "F", TaggedBank::tag("F")}}});
             b.apply(Ev::Revert{2});
         },
         {{"F", Act::placedTakenBack}}},
        {"a clear, then Revert All",
         [](PresetBankImage& b)
         {
             b.apply(Ev::Clear{3});
             b.apply(Ev::RevertAll{});
         },
         {}},
    };
    for (const auto& c : cases)
    {
        TaggedBank t(8);
        c.edit(t.bank);
        std::vector<std::pair<juce::String, Act>> journal;
        for (auto& r : t.bank.getJournal())
            journal.push_back({r.name, r.act});
        EXPECT_EQ(journal, c.journal) << c.what;
        EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << c.what;
    }
}

// A refused edit changes nothing: every slot is the very one it was, and no
// cell hears of a change.
TEST(PresetBankImage, ARefusedEditLeavesEverySlotAsItWasAndNotifiesNothing)
{
    struct Count : PresetBankImage::Listener
    {
        void slotChanged(int) override { ++changes; }
        int changes = 0;
    };
    TaggedBank t(8);
    t.bank.apply(Ev::Cut{{4}});
    t.bank.apply(Ev::Place{{{4, "F", TaggedBank::tag("F")}}});
    std::vector<const PresetBankSlot*> before;
    for (int l = 0; l < 8; ++l)
        before.push_back(t.bank.getSlot(l));
    Count count;
    t.bank.addListener(&count);
    EXPECT_FALSE(t.bank.apply(Ev::Copy{{0}})) << "the cut preset's place is taken";
    EXPECT_TRUE(t.bank.getRefusal().contains("\"U4\"")) << t.bank.getRefusal();
    for (int l = 0; l < 8; ++l)
        EXPECT_EQ(t.bank.getSlot(l), before[(size_t) l]) << l;
    EXPECT_EQ(count.changes, 0);
    EXPECT_TRUE(t.bank.clipboardHoldsCut());
    t.bank.removeListener(&count);
}

// Save writes a location only once the unit's preset there is the user's
// removal or held on the unit elsewhere: an unpasted Cut keeps its place, and
// a ring of swaps is named as such.
TEST(PresetBankImage, SaveLeavesACutsPlaceAndNamesTheRingItMustBreak)
{
    TaggedBank t(8);
    t.bank.apply(Ev::Cut{{1}});
    EXPECT_EQ(t.bank.savePlan(), juce::Array<int>{});
    const auto w = t.bank.checkWrite(1);
    EXPECT_FALSE(w.writable);
    EXPECT_TRUE(w.onlyOnClipboard);
    EXPECT_EQ(w.presetName, "U1");
    t.bank.apply(Ev::Paste{6});
    EXPECT_EQ(t.bank.savePlan(), (juce::Array<int>{6, 1}));

    TaggedBank ring(8);
    ring.bank.apply(Ev::Swap{{2, 3}, 4});
    juce::Array<int> starts;
    EXPECT_EQ(ring.bank.savePlan(&starts), (juce::Array<int>{2, 4, 3, 5}));
    EXPECT_EQ(starts, (juce::Array<int>{2, 3}));
    const auto said = ring.bank.ringWarnings([](int l) { return juce::String(l + 1); });
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].contains("Location 3 is written first in a ring of swaps: until location 5")) << said[0];
    EXPECT_TRUE(said[0].contains("\"U2\" exists only in this view")) << said[0];
}

TEST(PresetBankImage, ACutNotPastedGoesBackWhenTheClipboardIsTakenAgain)
{
    TaggedBank t(8);
    t.bank.apply(Ev::Cut{{2, 3}});
    EXPECT_TRUE(t.bank.getSlot(2)->dump.isEmpty());
    t.expectNothingLost("the cut");
    t.bank.apply(Ev::Paste{6});
    t.removedOnPurpose({"U6", "U7"});
    t.bank.apply(Ev::Cut{{1}});
    t.bank.apply(Ev::Clear{6});
    t.removedOnPurpose({"U2"});
    ASSERT_TRUE(t.bank.apply(Ev::Copy{{0}}));
    EXPECT_EQ(t.at(1), "U1") << "the cut preset, pasted nowhere, is back";
    t.expectNothingLost("the copy after a cut");

    // Its place taken meanwhile: the clipboard keeps it and says no.
    t.bank.apply(Ev::Cut{{4}});
    t.bank.apply(Ev::Place{{{4, "F", TaggedBank::tag("F")}}});
    t.owed.insert("F");
    EXPECT_FALSE(t.bank.apply(Ev::Copy{{0}}));
    EXPECT_TRUE(t.bank.clipboardHoldsCut());
    t.expectNothingLost("the refused copy");
}

// Seeded sequences of every operation, the user's own record of what was
// removed kept apart from the model's; the rule holds after each step.
TEST(PresetBankImage, NoPresetIsLostThatTheUserDidNotRemoveUnderRandomEdits)
{
    constexpr int count = 24;
    for (uint32_t seed = 1; seed <= 300; ++seed)
    {
        juce::Random random((juce::int64) seed * 7919);
        TaggedBank t(count);
        int files = 0;
        std::map<std::string, int> placedAt;
        std::map<std::string, int> home;
        for (int i = 0; i < count; ++i)
            home["U" + std::to_string(i)] = i;
        for (int step = 0; step < 60 && ! ::testing::Test::HasFailure(); ++step)
        {
            const int a = random.nextInt(count);
            const int n = 1 + random.nextInt(3);
            const int target = random.nextInt(count - n + 1);
            juce::Array<int> run;
            for (int k = 0; k < n && a + k < count; ++k)
                run.add(a + k);
            std::vector<std::string> before;
            for (int l = 0; l < count; ++l)
                before.push_back(t.at(l));
            auto overwritten = [&](const juce::Array<int>& places)
            {
                std::vector<std::string> tags;
                for (auto l : places)
                    tags.push_back(before[(size_t) l]);
                return tags;
            };
            std::string what;
            switch (random.nextInt(10))
            {
            case 0:
            {
                const auto f = "F" + std::to_string(++files);
                t.bank.apply(Ev::Place{{{a, f, TaggedBank::tag(f)}}});
                t.owed.insert(f);
                placedAt[f] = a;
                t.removedOnPurpose(overwritten({a}));
                what = "place at " + std::to_string(a);
                break;
            }
            case 1:
                t.bank.apply(Ev::Clear{a});
                t.removedOnPurpose(overwritten({a}));
                what = "clear " + std::to_string(a);
                break;
            case 2:
                t.bank.apply(Ev::Copy{run});
                what = "copy";
                break;
            case 3:
                t.bank.apply(Ev::Cut{run});
                what = "cut";
                break;
            case 4:
            {
                if (t.bank.getClipboard().isEmpty() || target + t.bank.getClipboard().size() > count)
                    break;
                juce::Array<int> places;
                for (int k = 0; k < t.bank.getClipboard().size(); ++k)
                    places.add(target + k);
                t.bank.apply(Ev::Paste{target});
                t.removedOnPurpose(overwritten(places));
                what = "paste at " + std::to_string(target);
                break;
            }
            case 5:
            {
                juce::Array<int> places;
                for (int k = 0; k < run.size(); ++k)
                    places.add(target + k);
                t.bank.apply(Ev::CopyTo{run, target});
                t.removedOnPurpose(overwritten(places));
                what = "drop copy";
                break;
            }
            case 6:
            {
                juce::Array<int> places;
                for (int k = 0; k < run.size(); ++k)
                    if (! run.contains(target + k))
                        places.add(target + k);
                t.bank.apply(Ev::Move{run, target});
                t.removedOnPurpose(overwritten(places));
                what = "move " + std::to_string(a) + "+" + std::to_string(run.size()) + " to " + std::to_string(target);
                break;
            }
            case 7:
            {
                bool overlaps = false;
                for (int k = 0; k < run.size(); ++k)
                    overlaps = overlaps || run.contains(target + k);
                if (! overlaps)
                    t.bank.apply(Ev::Swap{run, target});
                what = "swap";
                break;
            }
            default:
            {
                const auto was = before[(size_t) a];
                const auto result = t.bank.apply(Ev::Revert{a});
                // Taking back a file placed right there is the user's removal.
                if (result.taken && placedAt.count(was) != 0 && placedAt[was] == a)
                    t.removedOnPurpose({was});
                if (result.taken)
                    t.owed.insert("U" + std::to_string(a));
                what = "revert " + std::to_string(a);
                break;
            }
            }
            t.expectNothingLost("seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + what);
        }
    }
}

TEST(PresetBankImage, KeptChangesComeBackAtTheNextOpeningWithTheCutTheyDependOn)
{
    TaggedBank t(8);
    t.bank.apply(Ev::Move{{1}, 5});
    t.bank.apply(Ev::Cut{{2}});
    t.bank.apply(Ev::Rename{3, "Renamed"});
    t.bank.apply(Ev::LinkLost{});
    EXPECT_EQ(t.bank.keptChangeCount(), 4) << "the move's two places, the Cut's place and the rename";
    EXPECT_TRUE(t.bank.keptCut());

    t.bank.open({"U0", "U1", "U2", "U3", "U4", "U5", "U6", "U7"});
    t.bank.apply(Ev::ClearClipboard{});
    t.readForOffer();
    EXPECT_EQ(t.bank.apply(Ev::TakeKeptChanges{}).putBack, 4);
    EXPECT_EQ(t.bank.getFlags(1), PresetBankSlot::cleared);
    EXPECT_EQ(t.bank.getSlot(5)->dump.toString(), "U1");
    EXPECT_EQ(t.bank.getFlags(2), PresetBankSlot::cleared);
    EXPECT_TRUE(t.bank.clipboardHoldsCut());
    ASSERT_EQ(t.bank.getClipboard().size(), 1);
    EXPECT_EQ(t.bank.getClipboard()[0]->dump.toString(), "U2");
    EXPECT_EQ(t.bank.getSlot(3)->name, "Renamed");
    EXPECT_EQ(t.bank.keptChangeCount(), 0);
    EXPECT_FALSE(t.bank.keptCut());
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty());
    // Pasted, the cut preset is placed again and nothing is owed twice.
    t.bank.apply(Ev::Paste{6});
    EXPECT_EQ(t.bank.getSlot(6)->dump.toString(), "U2");
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty());
}

// A Cut taken off the clipboard by a new one goes back unless its preset is
// surely held elsewhere: a place the unit's news may have changed since is no
// such place.
TEST(PresetBankImage, ACutGoesBackThoughItsPresetIsShownWhereTheNewsMayHaveChangedIt)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{1}, 4}));
    t.bank.apply(Ev::Stored{4, TaggedBank::tag("U1"), "U1"});
    t.bank.apply(Ev::NewsAt{1});
    ASSERT_TRUE(t.bank.apply(Ev::Cut{{4}}));
    ASSERT_TRUE(t.bank.apply(Ev::Copy{{2}}));
    EXPECT_EQ(t.at(4), "U1") << "the Cut went back";
    t.bank.apply(Ev::Read{1, "Panel", TaggedBank::tag("Panel")});
    EXPECT_EQ(t.at(4), "U1");
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << t.bank.findLostPresets().joinIntoString("; ");
}

// A swap that fills the place a Cut emptied: without the Cut, the kept change
// there would erase the cut preset's only copy at the next Save.
TEST(PresetBankImage, AChangeKeptOverACutPlaceKeepsTheCutThatHoldsItsPreset)
{
    TaggedBank t(8);
    t.bank.apply(Ev::Cut{{2}});
    t.bank.apply(Ev::Swap{{4}, 2});
    EXPECT_EQ(t.bank.getSlot(2)->dump.toString(), "U4");
    t.bank.apply(Ev::LinkLost{});

    t.bank.open({"U0", "U1", "U2", "U3", "U4", "U5", "U6", "U7"});
    t.readForOffer();
    t.bank.apply(Ev::TakeKeptChanges{}).putBack;
    EXPECT_EQ(t.bank.getSlot(2)->dump.toString(), "U4");
    ASSERT_TRUE(t.bank.clipboardHoldsCut());
    EXPECT_EQ(t.bank.getClipboard()[0]->dump.toString(), "U2");
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty());
    // A new Copy cannot put the cut preset back on its taken place: refused,
    // the Cut stays.
    EXPECT_FALSE(t.bank.apply(Ev::Copy{{0}}));
    EXPECT_TRUE(t.bank.clipboardHoldsCut());

    // Declined, nothing of it comes back and the unit keeps all it holds.
    t.bank.apply(Ev::Cut{{2}});
    t.bank.apply(Ev::Swap{{4}, 2});
    t.bank.apply(Ev::LinkLost{});
    t.bank.open({"U0", "U1", "U2", "U3", "U4", "U5", "U6", "U7"});
    t.bank.apply(Ev::DropKeptChanges{});
    EXPECT_FALSE(t.bank.keptCut());
    EXPECT_EQ(t.bank.apply(Ev::TakeKeptChanges{}).putBack, 0);
    EXPECT_FALSE(t.bank.clipboardHoldsCut());
}

// The user placed a file holding U2's very bytes at 0, then moved U1 over 2,
// which went over one copy of U2 while the other stood. The link goes, and
// meanwhile the unit changed at 0, so the change there is not put back: the
// unit's U2 at 2 is its last copy, and taking the kept changes must keep it.
TEST(PresetBankImage, AnOverwriteWhileACopyStoodRemovesNothingWhenThatCopyIsNotPutBack)
{
    TaggedBank t(4);
    ASSERT_TRUE(t.bank.apply(Ev::Place{{{0, "U2", TaggedBank::tag("U2")}}}));
    ASSERT_TRUE(t.bank.apply(Ev::Move{{1}, 2}));
    t.removedOnPurpose({"U0"});
    t.bank.apply(Ev::LinkLost{});

    t.bank.open({"Panel", "U1", "U2", "U3"});
    t.bank.apply(Ev::Read{0, "Panel", TaggedBank::tag("Panel")});
    for (int l : {1, 2, 3})
        t.bank.apply(Ev::Read{l, "U" + juce::String(l), TaggedBank::tag("U" + juce::String(l))});
    ASSERT_TRUE(t.bank.keptLocationsChangedAtUnit().contains(0));
    ASSERT_TRUE(t.bank.apply(Ev::TakeKeptChanges{}));
    EXPECT_EQ(t.at(2), "U1") << "the change at 2 is put back";
    t.owed.insert("Panel");
    t.expectNothingLost("the kept changes taken");
    const auto w = t.bank.checkWrite(2);
    EXPECT_FALSE(w.writable) << "the unit's U2 there is its only copy";
    EXPECT_TRUE(w.onlyOnClipboard);
}

// A new name the unit stored under a name of its own, kept at a lost link;
// then the unit stores something else there: the renamed preset's only copy
// is the kept change, and taking the changes puts it on the clipboard.
TEST(PresetBankImage, ARenameTheUnitStoredUnderItsOwnNameIsKeptWhenStoredOverWhileTheLinkIsDown)
{
    TaggedBank t(6);
    t.bank.apply(Ev::DumpReleased{4});
    t.bank.apply(Ev::Rename{4, "New name"});
    t.bank.apply(Ev::HeldInstead{
        4, TaggedBank::tag("U4 misnamed"), "Misnamed", {}, PresetBankImage::HeldFrom::ownContentOtherName});
    t.bank.apply(Ev::LinkLost{});
    ASSERT_EQ(t.bank.keptOnlyCopies().size(), 1u);

    t.bank.open({"U0", "U1", "U2", "U3", "Panel", "U5"});
    t.bank.apply(Ev::Read{4, "Panel", TaggedBank::tag("Panel")});
    EXPECT_TRUE(t.bank.keptLocationsChangedAtUnit().contains(4));
    t.bank.apply(Ev::TakeKeptChanges{}).putBack;
    EXPECT_EQ(t.at(4), "Panel") << "the unit's new preset stays";
    ASSERT_TRUE(t.bank.clipboardHoldsCut());
    ASSERT_EQ(t.bank.getClipboard().size(), 1);
    EXPECT_EQ(t.bank.getClipboard()[0]->name, "New name");
    EXPECT_EQ(t.bank.getClipboard()[0]->dump.toString(), "U4 misnamed");
    EXPECT_EQ(t.bank.keptPutOnClipboard(), 1);
}

// A copy the user's edit went over while the unit still held its preset
// elsewhere: news that another hand stored over that place brings the copy
// back on the clipboard, unless a read found the preset there after the edit.
TEST(PresetBankImage, ACopyAnEditWentOverComesBackWhenTheUnitsNewsTookItsOtherCopy)
{
    for (const bool readSince : {false, true})
    {
        TaggedBank t(6);
        ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{1}, 4}));
        ASSERT_TRUE(t.bank.apply(Ev::Place{{{4, "File", TaggedBank::tag("F")}}}));
        if (readSince)
            t.bank.apply(Ev::Read{1, "U1", TaggedBank::tag("U1")});
        t.bank.apply(Ev::Read{1, "Panel", TaggedBank::tag("Panel")});
        EXPECT_EQ(t.bank.clipboardHoldsCut(), ! readSince) << readSince;
        if (! readSince)
        {
            ASSERT_EQ(t.bank.getClipboard().size(), 1);
            EXPECT_EQ(t.bank.getClipboard()[0]->dump.toString(), "U1");
        }
        EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << readSince;
    }
}

// A file of a preset the unit already holds, placed and saved: once stored
// it is that preset held twice, so a clear of the first copy removes
// nothing, and after the unit's news over the second Save does not write
// the clear over the last copy.
TEST(PresetBankImage, APlacedCopyOfAPresetOnTheUnitIsThatPresetOnceStored)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::Place{{{3, "Imported", TaggedBank::tag("U0")}}}));
    t.bank.apply(Ev::Stored{3, TaggedBank::tag("U0"), "Imported"});
    ASSERT_TRUE(t.bank.apply(Ev::Clear{0})) << t.bank.getRefusal();
    t.bank.apply(Ev::Read{3, "Panel", TaggedBank::tag("Panel")});
    t.expectKept("U0", "the news over the stored copy");
    EXPECT_EQ(t.bank.getFlags(0), PresetBankSlot::cleared) << "the user's clear stands";
    EXPECT_FALSE(t.bank.checkWrite(0).writable);
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty());
}

// A Cut that went back (a new Copy took the clipboard) where the unit was
// last seen to hold its preset: news that the unit holds another there
// brings the cut preset back on the clipboard.
TEST(PresetBankImage, ACutGoneBackIsKeptWhenNewsTellsItsPlaceWasStoredOver)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::Cut{{1}}));
    ASSERT_TRUE(t.bank.apply(Ev::Copy{{3}}));
    ASSERT_EQ(t.bank.getFlags(1), 0) << "back as the unit's";
    t.bank.apply(Ev::Read{1, "Panel", TaggedBank::tag("Panel")});
    ASSERT_TRUE(t.bank.clipboardHoldsCut());
    ASSERT_EQ(t.bank.getClipboard().size(), 1);
    EXPECT_EQ(t.bank.getClipboard()[0]->dump.toString(), "U1");
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty());
}

// While the news is unread, the copy is named as maybe the only one, kept at
// a lost link, and back on the clipboard after it only if the unit holds
// its preset nowhere.
TEST(PresetBankImage, ACopyAnEditWentOverIsKeptAtALostLinkWhileTheNewsIsUnread)
{
    for (const bool storedOver : {false, true})
    {
        TaggedBank t(6);
        ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{1}, 4}));
        ASSERT_TRUE(t.bank.apply(Ev::Place{{{4, "File", TaggedBank::tag("F")}}}));
        t.bank.apply(Ev::NewsAnywhere{});
        const auto only = t.bank.onlyInView();
        bool named = false;
        for (auto& c : only)
            named = named || (c.replacedAt == 4 && c.unsure && c.name == "U1");
        EXPECT_TRUE(named) << storedOver;
        t.bank.apply(Ev::LinkLost{});

        t.bank.open({"U0", storedOver ? "Panel" : "U1", "U2", "U3", "U4", "U5"});
        for (auto l : t.bank.keptLocations())
            t.bank.apply(Ev::Read{l, t.bank.getUnitName(l), TaggedBank::tag(t.bank.getUnitName(l))});
        t.bank.apply(Ev::TakeKeptChanges{}).putBack;
        EXPECT_EQ(t.at(4), "F") << storedOver;
        EXPECT_EQ(t.bank.clipboardHoldsCut(), storedOver) << storedOver;
        if (storedOver)
        {
            EXPECT_EQ(t.bank.getClipboard()[0]->dump.toString(), "U1");
        }
    }
}

// A preset renamed and then moved: the unit holds its content only under
// the old name, so the new name lives in the view alone and a close names it.
TEST(PresetBankImage, APresetRenamedAndMovedIsNamedAsTheViewsOnlyCopy)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::Rename{1, "New name"}));
    ASSERT_TRUE(t.bank.apply(Ev::Move{{1}, 4}));
    bool named = false;
    for (auto& c : t.bank.onlyInView())
        named = named || (c.location == 4 && c.name == "New name" && ! c.unsure);
    EXPECT_TRUE(named);
    // Renamed in place, the unit's preset there is the same one.
    TaggedBank u(6);
    ASSERT_TRUE(u.bank.apply(Ev::Rename{1, "New name"}));
    EXPECT_TRUE(u.bank.onlyInView().empty());
}

// An edit over a preset's last sure copy while a write of Save's not heard to
// end may hold it elsewhere is no removal of it: the pool keeps it, whatever
// a read there then finds.
TEST(PresetBankImage, AnEditOverAPresetAWriteNotHeardToEndMayHoldIsNoRemovalOfIt)
{
    for (const bool landed : {false, true})
    {
        TaggedBank t(6);
        ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{2}, 5}));
        t.bank.apply(Ev::NotHeardToEnd{5});
        ASSERT_TRUE(t.bank.apply(Ev::RevertAll{}));
        ASSERT_TRUE(t.bank.apply(Ev::Place{{{2, "File", TaggedBank::tag("F")}}}));
        EXPECT_TRUE(t.bank.getJournal().empty() || t.bank.getJournal().back().location != 2) << landed;
        t.bank.apply(Ev::Read{5, landed ? "U2" : "Other", TaggedBank::tag(landed ? "U2" : "Other")});
        EXPECT_EQ(t.at(2), "F") << landed;
        t.expectKept("U2", landed ? "the read finds the write landed" : "the read finds it did not");
        EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << landed;
    }
}

// An edit over the last sure copy of a content that a write not heard to end
// carried elsewhere is no removal, whatever identity that copy has: the pool
// keeps it, whatever a read then tells.
TEST(PresetBankImage, AnEditOverAContentAWriteNotHeardToEndCarriedIsNoRemovalOfIt)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::Place{{{2, "File", TaggedBank::tag("F")}}}));
    t.bank.apply(Ev::NotHeardToEnd{2});
    ASSERT_TRUE(t.bank.apply(Ev::Place{{{4, "File", TaggedBank::tag("F")}}}));
    t.bank.apply(Ev::Stored{4, TaggedBank::tag("F"), "File"});
    t.bank.apply(Ev::NewsAt{4});
    t.bank.apply(Ev::Read{4, "File", TaggedBank::tag("F")});
    ASSERT_TRUE(t.bank.apply(Ev::Clear{4}));
    for (auto& r : t.bank.getJournal())
        EXPECT_NE(r.dump.toString(), "F") << "no removal while the write at 2 may hold it";
    t.bank.apply(Ev::Read{2, "Other", TaggedBank::tag("Other")});
    t.expectKept("F", "the read of the unheard write's place");
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << t.bank.findLostPresets().joinIntoString("; ");
}

// A new name alone whose write was not heard to end when the link went, then
// stored over at the panel: the content it named, as before the write, goes
// on the clipboard under the new name when the changes are taken.
TEST(PresetBankImage, ARenameWhoseWriteWasNotHeardIsKeptWhenStoredOverWhileTheLinkIsDown)
{
    TaggedBank t(6);
    t.bank.apply(Ev::NewsAt{4});
    ASSERT_TRUE(t.bank.apply(Ev::Rename{4, "New name"}));
    t.bank.apply(Ev::NotHeardToEnd{4});
    t.bank.apply(Ev::LinkLost{});

    t.bank.open({"U0", "U1", "U2", "U3", "Panel", "U5"});
    t.bank.apply(Ev::Read{4, "Panel", TaggedBank::tag("Panel")});
    t.bank.apply(Ev::TakeKeptChanges{}).putBack;
    EXPECT_EQ(t.at(4), "Panel");
    ASSERT_TRUE(t.bank.clipboardHoldsCut());
    EXPECT_EQ(t.bank.getClipboard()[0]->name, "New name");
    EXPECT_EQ(t.bank.getClipboard()[0]->dump.toString(), "U4");
}

// A new name given to a location never read, kept at a lost link that came
// after news from the unit; the panel then stores another preset there. The
// changes hold a name and no copy of the preset: the offer does not call them
// its only copy.
TEST(PresetBankImage, AKeptNewNameOverALocationNeverReadIsNoCopyOfThePreset)
{
    PresetBankImage bank;
    bank.open({"U0", "U1", "U2"});
    ASSERT_TRUE(bank.apply(Ev::Rename{1, "New name"}));
    bank.apply(Ev::NewsAnywhere{});
    bank.apply(Ev::LinkLost{});
    bank.open({"U0", "U1", "U2"});
    bank.apply(Ev::Read{1, "U1", TaggedBank::tag("U1 edited")});
    for (auto& c : bank.keptOnlyCopies())
        EXPECT_NE(c.name, "New name");
}

// A copy renamed, kept at a lost link: the unit holds its content only under
// the old name, so the offer names it as the changes' only copy, and taking
// them puts it back. Taken back, it is the same preset as that content on the
// unit: the user's edit over the old copy is no removal of it, and when
// another hand then stores over the renamed copy Save leaves the unit's old
// one where it is.
TEST(PresetBankImage, AKeptRenamedCopyIsNamedByTheOfferThoughItsContentIsOnTheUnit)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{1}, 4}));
    ASSERT_TRUE(t.bank.apply(Ev::Rename{4, "New name"}));
    t.bank.apply(Ev::LinkLost{});
    t.bank.open({"U0", "U1", "U2", "U3", "U4", "U5"});
    t.readForOffer();
    bool named = false;
    for (auto& c : t.bank.keptOnlyCopies())
        named = named || c.name == "New name";
    EXPECT_TRUE(named);
    t.bank.apply(Ev::TakeKeptChanges{}).putBack;
    EXPECT_EQ(t.bank.getSlot(4)->name, "New name");
    EXPECT_EQ(t.at(4), "U1");

    ASSERT_TRUE(t.bank.apply(Ev::Place{{{1, "File", TaggedBank::tag("F")}}}));
    t.bank.apply(Ev::Stored{4, TaggedBank::tag("U1"), "New name"});
    t.bank.apply(Ev::Read{4, "Panel", TaggedBank::tag("Panel")});
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << t.bank.findLostPresets().joinIntoString("; ");
    EXPECT_EQ(t.at(1), "F");
    t.expectKept("U1", "another hand's store over the renamed copy");
    EXPECT_FALSE(t.bank.checkWrite(1).writable) << "the unit's last copy is there";
}

// The user's change went over a preset's last copy; then the panel stored
// that preset again under another change of the user's; the link went. At the
// next opening both places read the same: the first change taken back is no
// removal of the copy the other change must leave, so neither goes over it.
TEST(PresetBankImage, AKeptChangeOverARemovedPresetDoesNotRemoveItsCopyStoredAtThePanelSince)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{4}, 2}));
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{5}, 3}));
    t.bank.apply(Ev::Read{3, "U2", TaggedBank::tag("U2")});
    t.bank.apply(Ev::LinkLost{});

    t.bank.open({"U0", "U1", "U2", "U2", "U4", "U5"});
    for (int l = 0; l < 6; ++l)
        t.bank.apply(
            Ev::Read{l, l == 3 ? "U2" : "U" + juce::String(l), TaggedBank::tag(l == 3 ? "U2" : "U" + juce::String(l))});
    t.bank.apply(Ev::TakeKeptChanges{}).putBack;
    EXPECT_EQ(t.everywhere().count("U2"), 1u) << "the panel's copy is kept";
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << t.bank.findLostPresets().joinIntoString("; ");
}

// A new name alone kept at a lost link and taken back is still the unit's
// preset there, not a new one over it: moved, stored and then stored over at
// the panel, the unit's copy under the old name is kept, not erased by Save.
// The user's change at the old place stands, and Save leaves it unwritten.
TEST(PresetBankImage, ARenameKeptAtALostLinkStaysTheUnitsPresetWhenTaken)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::Rename{1, "New name"}));
    t.bank.apply(Ev::LinkLost{});
    t.bank.open({"U0", "U1", "U2", "U3", "U4", "U5"});
    t.readForOffer();
    ASSERT_EQ(t.bank.apply(Ev::TakeKeptChanges{}).putBack, 1);
    EXPECT_TRUE(t.bank.getJournal().empty()) << "a new name removes nothing";

    ASSERT_TRUE(t.bank.apply(Ev::Move{{1}, 4}));
    t.bank.apply(Ev::Stored{4, TaggedBank::tag("U1"), "New name"});
    t.bank.apply(Ev::Read{4, "Panel", TaggedBank::tag("Panel")});
    EXPECT_EQ(t.bank.unitDumpAt(1), TaggedBank::tag("U1"));
    EXPECT_FALSE(t.bank.checkWrite(1).writable) << "the unit's last copy is there";
    t.expectKept("U1", "the panel's store over the new place");
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << t.bank.findLostPresets().joinIntoString("; ");
}

// A new name alone over a location the unit's news may have changed: Save
// reads it first and writes the name only onto the preset it was given to.
// Stored over, the renamed preset's content, where known, waits whole under
// the new name. The same content under another name may be a name given at
// the panel or another's store of it: not written either, and a revert shows
// the unit's.
TEST(PresetBankImage, ANewNameAloneIsWrittenOnlyOntoThePresetItWasGivenTo)
{
    struct Row
    {
        const char* what;
        bool readBefore;
        const char* unitName;
        const char* read;
        bool writable;
    };
    const Row rows[] = {
        {"stored over at the panel", true, "Panel", "Panel", false},
        {"the same content under another name", true, "At panel", "U4|at panel", false},
        {"never read, stored over", false, "Panel", "Panel", false},
        {"never read, the name it had", false, "U4", "U4", true},
    };
    for (const auto& row : rows)
    {
        TaggedBank t(6);
        t.bank.setNameBlindComparer(
            [](const juce::MemoryBlock& a, const juce::MemoryBlock& b)
            {
                return a.toString().upToFirstOccurrenceOf("|", false, false) ==
                       b.toString().upToFirstOccurrenceOf("|", false, false);
            });
        if (! row.readBefore)
            t.bank.apply(Ev::DumpReleased{4});
        ASSERT_TRUE(t.bank.apply(Ev::Rename{4, "New name"}));
        t.bank.apply(Ev::NewsAnywhere{});
        ASSERT_TRUE(t.bank.checkWrite(4).readFirst) << row.what;
        t.bank.apply(Ev::Read{4, row.unitName, TaggedBank::tag(row.read)});
        EXPECT_EQ(t.bank.checkWrite(4).writable, row.writable) << row.what;
        EXPECT_EQ(t.bank.getSlot(4)->name, "New name") << row.what;
        EXPECT_NE(t.bank.getFlags(4), 0) << row.what << ": still the user's change";
        if (row.readBefore && ! row.writable && juce::String(row.read) == "Panel")
        {
            EXPECT_EQ(t.at(4), "U4") << "the renamed preset, whole";
            EXPECT_NE(t.bank.getFlags(4) & PresetBankSlot::contentReplaced, 0);
        }
        EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << row.what;
        if (juce::String(row.read).contains("|"))
        {
            t.bank.apply(Ev::Revert{4});
            EXPECT_EQ(t.bank.getFlags(4), PresetBankSlot::notModified) << row.what;
            EXPECT_EQ(t.bank.getSlot(4)->name, "At panel") << row.what;
        }
    }
}

// News that named a location (the unit went there at its panel as Save's
// store was withheld) stays in doubt when later news is placed elsewhere: the
// next Save reads it first and does not write over what the panel stored.
// Doubt from news that named nothing is narrowed as before.
TEST(PresetBankImage, DoubtAtALocationTheNewsNamedOutlastsNewsElsewhere)
{
    for (const bool named : {true, false})
    {
        TaggedBank t(6);
        ASSERT_TRUE(t.bank.apply(Ev::Clear{3}));
        t.bank.apply(Ev::DumpReleased{3});
        if (named)
            t.bank.apply(Ev::NewsAt{3});
        else
            t.bank.apply(Ev::NewsAnywhere{});
        t.bank.apply(Ev::NewsWasAt{5});
        EXPECT_EQ(t.bank.checkWrite(3).readFirst, named);
        if (! named)
            continue;
        t.bank.apply(Ev::Read{3, "Panel", TaggedBank::tag("Panel")});
        EXPECT_FALSE(t.bank.checkWrite(3).writable);
        EXPECT_TRUE(t.bank.checkWrite(3).storedByAnotherWriter);
    }
}

// A new name alone whose write was not heard to end, then news naming no
// location: the read there still settles the write, and finds the preset the
// name was given to, which Save may then name.
TEST(PresetBankImage, NewsAfterARenameWhoseWriteWasNotHeardLeavesTheReadToSettleIt)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::Rename{4, "New name"}));
    t.bank.apply(Ev::NotHeardToEnd{4});
    t.bank.apply(Ev::NewsAnywhere{});
    t.bank.apply(Ev::Read{4, "New name", TaggedBank::tag("U4")});
    EXPECT_TRUE(t.bank.checkWrite(4).writable);
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << t.bank.findLostPresets().joinIntoString("; ");

    // Its content found under the new name, the name inside the dump: the
    // write landed, and that is no other writer's preset.
    t.bank.setNameBlindComparer(
        [](const juce::MemoryBlock& a, const juce::MemoryBlock& b)
        {
            return a.toString().upToFirstOccurrenceOf("|", false, false) ==
                   b.toString().upToFirstOccurrenceOf("|", false, false);
        });
    ASSERT_TRUE(t.bank.apply(Ev::Rename{3, "Again"}));
    t.bank.apply(Ev::NotHeardToEnd{3});
    t.bank.apply(Ev::NewsAnywhere{});
    t.bank.apply(Ev::Read{3, "Again", TaggedBank::tag("U3|Again")});
    EXPECT_TRUE(t.bank.checkWrite(3).writable);
    EXPECT_EQ(t.bank.getSlot(3)->name, "Again");
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << t.bank.findLostPresets().joinIntoString("; ");
}

// A new name alone over a location never read, its write not heard to end:
// a read there finds that preset (a name does not change the content), not
// another's, and the preset is not lost.
TEST(PresetBankImage, AReadAfterARenameWhoseWriteWasNotHeardFindsThatPreset)
{
    TaggedBank t(6);
    t.bank.apply(Ev::DumpReleased{3});
    ASSERT_TRUE(t.bank.apply(Ev::Rename{3, "New name"}));
    t.bank.apply(Ev::NotHeardToEnd{3});
    t.bank.apply(Ev::Read{3, "New name", TaggedBank::tag("U3")});
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << t.bank.findLostPresets().joinIntoString("; ");
    EXPECT_EQ(t.bank.getSlot(3)->name, "New name");
    EXPECT_EQ(t.at(3), "U3");
}

// A new name alone whose first write was not heard to end, then stored by the
// unit under a name of its own: the renamed preset stays the view's, named as
// its only copy.
TEST(PresetBankImage, ARenameTheUnitStoredUnderItsOwnNameAfterAnUnheardWriteStaysTheViews)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::Rename{1, "New name"}));
    t.bank.apply(Ev::NotHeardToEnd{1});
    t.bank.apply(Ev::HeldInstead{
        1, TaggedBank::tag("U1 misnamed"), "Misnamed", {}, PresetBankImage::HeldFrom::ownContentOtherName});
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << t.bank.findLostPresets().joinIntoString("; ");
    EXPECT_EQ(t.bank.getSlot(1)->name, "New name");
    EXPECT_TRUE(t.namedAsOnlyCopy("New name"));
}

// A Save whose check read back another preset than it wrote: the unit holds
// that now. The change stays to be saved again, a revert shows what the unit
// holds, and a new name waiting to be saved is kept.
TEST(PresetBankImage, AStoreThatReadsBackAnotherPresetTellsTheModelWhatTheUnitHolds)
{
    TaggedBank t(6);
    t.bank.apply(Ev::Place{{{2, "File", TaggedBank::tag("F")}}});
    t.bank.apply(Ev::HeldInstead{2, TaggedBank::tag("F'"), "File'"});
    EXPECT_EQ(t.at(2), "F");
    EXPECT_EQ(t.bank.getFlags(2), PresetBankSlot::contentReplaced);
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty());
    t.bank.apply(Ev::Revert{2});
    EXPECT_EQ(t.at(2), "F'");
    EXPECT_EQ(t.bank.getSlot(2)->name, "File'");
    EXPECT_EQ(t.bank.getFlags(2), 0);
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty());

    t.bank.apply(Ev::Rename{4, "New name"});
    t.bank.apply(Ev::HeldInstead{4, TaggedBank::tag("U4'"), "U4"});
    EXPECT_EQ(t.at(4), "U4'");
    EXPECT_EQ(t.bank.getSlot(4)->name, "New name");
    EXPECT_EQ(t.bank.getFlags(4), PresetBankSlot::nameChanged);
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty());
}

// The unit's news of a store at a location not known (a resync) leaves in
// doubt every preset the view counted on the unit, also where the user's
// change stands: a close or a quit then names a moved preset, whose old
// place may have been stored over, until a read shows the unit still holds it.
TEST(PresetBankImage, NewsFromTheUnitLeavesAMovedPresetNamedUntilItsOldPlaceIsReadAgain)
{
    TaggedBank t(8);
    ASSERT_TRUE(t.bank.apply(Ev::Move{{1}, 5}));
    EXPECT_TRUE(t.bank.onlyInView().empty()) << "the unit holds U1 at 1";

    t.bank.apply(Ev::NewsAnywhere{});
    auto only = t.bank.onlyInView();
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0].location, 5);
    EXPECT_EQ(only[0].name, "U1");
    EXPECT_TRUE(only[0].unsure);

    // Read again and the same: the unit holds it after all.
    t.bank.apply(Ev::Read{1, "U1", TaggedBank::tag("U1")});
    EXPECT_TRUE(t.bank.onlyInView().empty());

    // News at that location alone: the unit holds another preset there.
    t.bank.apply(Ev::AnotherWritersStore{1});
    only = t.bank.onlyInView();
    ASSERT_EQ(only.size(), 1u);
    EXPECT_FALSE(only[0].unsure);
}

// Save stored a moved preset at its new place and was emptying its old one
// when the unit stopped answering; then another writer stored over the new
// place. The unit may hold the preset only at the old place now: the pool
// keeps it, and the next Save reads the old place before it writes there.
TEST(PresetBankImage, APresetAWriteNotHeardToEndWentOverStaysWhenItsOtherCopyIsStoredOver)
{
    TaggedBank t(4);
    ASSERT_TRUE(t.bank.apply(Ev::Move{{0}, 1}));
    t.removedOnPurpose({"U1"});
    ASSERT_EQ(t.bank.nextWrite({}).location, 1);
    t.bank.apply(Ev::Stored{1, TaggedBank::tag("U0"), "U0"});
    ASSERT_EQ(t.bank.nextWrite({1}).location, 0);
    t.bank.apply(Ev::NotHeardToEnd{0});

    t.bank.apply(Ev::AnotherWritersStore{1});
    t.expectNothingLost("another writer's store over the new place");
    EXPECT_TRUE(t.bank.checkWrite(0).readFirst);

    // Read: the write had not landed, and the old place is the unit's last copy.
    t.bank.apply(Ev::Read{0, "U0", TaggedBank::tag("U0")});
    EXPECT_FALSE(t.bank.checkWrite(0).writable);
    t.expectNothingLost("the read of the old place");
}

// A store read back the content Save wrote under a name the unit chose, over
// a location the user changed: another's preset, as far as the view can
// tell. A read finds that content at another location too, so it is a preset
// the view knows, and the working copy keeps it as any other when the user
// clears the location and another writer stores over its other place.
TEST(PresetBankImage, AMisnamedStoreOfAKnownPresetIsKeptAsThatPreset)
{
    TaggedBank t(4);
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{1}, 0}));
    t.removedOnPurpose({"U0"});
    t.bank.apply(Ev::HeldInstead{0, TaggedBank::tag("U1"), "Misnamed", {}, PresetBankImage::HeldFrom::anothersPreset});
    t.bank.apply(Ev::Read{1, "U1", TaggedBank::tag("U1")});
    ASSERT_TRUE(t.bank.apply(Ev::Clear{0}));
    t.removedOnPurpose({"U1"});
    t.expectNothingLost("the clear");

    t.bank.apply(Ev::AnotherWritersStore{1});
    t.expectNothingLost("another writer's store over its other place");
}

// Another writer stores, under a change of the user's, a copy of a preset the
// user removed elsewhere: the copy counts from then on, and Save does not
// write over it for being the same content as the one removed.
TEST(PresetBankImage, ACopyStoredAnewOfARemovedPresetIsNotWrittenOver)
{
    TaggedBank t(4);
    ASSERT_TRUE(t.bank.apply(Ev::Place{{{1, "F1", TaggedBank::tag("F1")}}}));
    ASSERT_TRUE(t.bank.apply(Ev::Place{{{2, "F2", TaggedBank::tag("F2")}}}));
    t.bank.apply(Ev::AnotherWritersStore{2});
    t.bank.apply(Ev::Read{2, "U1", TaggedBank::tag("U1")});
    const auto check = t.bank.checkWrite(2);
    EXPECT_FALSE(check.writable);
    EXPECT_TRUE(check.storedByAnotherWriter);
    EXPECT_TRUE(t.bank.checkWrite(1).writable) << "the unit's U1 there is the one the user placed over";
}

// Save's store at 1 read back the content of the preset at 2, where the unit
// went meanwhile, but under another name: a preset of its own, whether the
// view knew what 2 held then or reads it only before writing there. The
// preset at 2, stored there by another writer under a change of the user's,
// is still held only there, and Save does not write over it.
TEST(PresetBankImage, AStoreThatCopiedAnotherLocationUnderAnotherNameLeavesThatPresetAlone)
{
    for (const bool readBefore : {true, false})
    {
        SCOPED_TRACE(readBefore ? "2 read before the store" : "2 read after it");
        TaggedBank t(4);
        ASSERT_TRUE(t.bank.apply(Ev::Clear{{1, 2}}));
        t.bank.apply(Ev::AnotherWritersStore{2});
        if (readBefore)
            t.bank.apply(Ev::Read{2, "X", TaggedBank::tag("X")});
        ASSERT_EQ(t.bank.nextWrite({}).location, 1);
        t.bank.apply(
            Ev::HeldInstead{1, TaggedBank::tag("X renamed"), "X renamed", {}, PresetBankImage::HeldFrom::copyAt(2)});
        if (! readBefore)
            t.bank.apply(Ev::Read{2, "X", TaggedBank::tag("X")});
        EXPECT_FALSE(t.bank.checkWrite(2).writable) << "X is held at 2 alone";
        EXPECT_FALSE(t.bank.checkWrite(1).writable) << "what the unit stored at 1 is no one's removal";
    }

    // The same content is that preset: then 2 is no longer its only place.
    TaggedBank same(4);
    ASSERT_TRUE(same.bank.apply(Ev::Clear{{1, 2}}));
    same.bank.apply(Ev::AnotherWritersStore{2});
    same.bank.apply(Ev::Read{2, "X", TaggedBank::tag("X")});
    same.bank.apply(Ev::HeldInstead{1, TaggedBank::tag("X"), "X", {}, PresetBankImage::HeldFrom::copyAt(2)});
    EXPECT_TRUE(same.bank.checkWrite(2).writable);
}

// Two locations hold one preset; one is renamed and the name stored. Cut
// from there, it is on the clipboard alone: the copy under the old name does
// not stand for it, so Save leaves its place.
TEST(PresetBankImage, ACopyRenamedAndStoredIsAPresetOfItsOwn)
{
    TaggedBank t(4);
    t.bank.apply(Ev::Read{1, "U0", TaggedBank::tag("U0")});
    ASSERT_TRUE(t.bank.apply(Ev::Rename{1, "Named"}));
    t.bank.apply(Ev::Stored{1, TaggedBank::tag("U0 Named"), "Named"});
    ASSERT_TRUE(t.bank.apply(Ev::Cut{{1}}));
    const auto check = t.bank.checkWrite(1);
    EXPECT_FALSE(check.writable);
    EXPECT_TRUE(check.onlyOnClipboard);
}

// A file placed and saved twice, each write unanswered; Revert All takes the
// placed preset back, but the unit turns out to hold it: it is the unit's
// preset there now, and a Cut of it is not dropped when the clipboard is
// taken again with its place filled.
TEST(PresetBankImage, APlacedPresetARevertTookBackButTheUnitHoldsCountsAsTheUnits)
{
    TaggedBank t(4);
    const auto file = TaggedBank::tag("F");
    ASSERT_TRUE(t.bank.apply(Ev::Place{{{1, "F", file}}}));
    t.bank.apply(Ev::NotHeardToEnd{1});
    t.bank.apply(Ev::Read{1, "F", file});
    t.bank.apply(Ev::NotHeardToEnd{1});
    ASSERT_TRUE(t.bank.apply(Ev::RevertAll{}));
    t.bank.apply(Ev::Read{1, "F", file});
    EXPECT_EQ(t.at(1), "F");

    ASSERT_TRUE(t.bank.apply(Ev::Cut{{1}}));
    ASSERT_TRUE(t.bank.apply(Ev::Move{{2}, 1}));
    EXPECT_FALSE(t.bank.apply(Ev::Copy{{3}})) << "the Cut holds the unit's F, whose place is taken";
    EXPECT_TRUE(t.bank.clipboardHoldsCut());
}

// Another writer stores the content of a file the user placed, elsewhere;
// the user drops another preset over that copy while the placed one stands,
// so nothing is removed, then stores the placed one. The copy written over
// is that preset too: when another writer stores over the stored one, the
// working copy keeps the copy the unit still holds under the drop.
TEST(PresetBankImage, ACopyOverwrittenWhileTheSamePresetStoodIsThatPresetOnceStored)
{
    TaggedBank t(4);
    const auto file = TaggedBank::tag("F");
    ASSERT_TRUE(t.bank.apply(Ev::Place{{{1, "F", file}}}));
    t.removedOnPurpose({"U1"});
    t.owed.insert("F");
    t.bank.apply(Ev::AnotherWritersStore{2});
    t.bank.apply(Ev::Read{2, "F", file});
    t.owed.erase("U2"); // gone by another writer's hand
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{3}, 2}));
    t.bank.apply(Ev::Stored{1, file});

    t.bank.apply(Ev::AnotherWritersStore{1});
    t.expectNothingLost("another writer's store over the stored copy");
}

// Save was writing a copy when the unit stopped answering; the user then
// cleared that place, and another writer stored over the copy's source. The
// unit may hold the preset only where the unanswered write put it: the clear
// is no removal of it, and the pool keeps it.
TEST(PresetBankImage, APresetAWriteNotHeardToEndCarriedStaysWhenItsOtherCopyIsStoredOver)
{
    TaggedBank t(4);
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{2}, 0}));
    t.removedOnPurpose({"U0"});
    ASSERT_EQ(t.bank.nextWrite({}).location, 0);
    t.bank.apply(Ev::NotHeardToEnd{0});
    ASSERT_TRUE(t.bank.apply(Ev::Clear{0}));
    t.removedOnPurpose({"U2"});

    t.bank.apply(Ev::AnotherWritersStore{2});
    t.expectNothingLost("another writer's store over the copy's source");
}

// A copy stored, read back under a name the unit chose: the content is the
// preset read where the copy came from, so when another drop goes over the
// copy's place and another writer stores over that source, the working copy
// keeps the preset the unit now holds only at the copy's place.
TEST(PresetBankImage, AMisnamedStoreOfAPresetReadElsewhereIsThatPreset)
{
    TaggedBank t(4);
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{0}, 2}));
    t.removedOnPurpose({"U2"});
    t.bank.apply(Ev::HeldInstead{2, TaggedBank::tag("U0"), "Misnamed", {}, PresetBankImage::HeldFrom::anothersPreset});
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{1}, 2}));
    t.bank.apply(Ev::AnotherWritersStore{0});
    t.expectNothingLost("another writer's store over the source");
}

// A new name alone that Save did not write because the panel had named the
// preset meanwhile, kept at a lost link; with the cable out the panel stores
// an edited preset there. Taken back, the renamed preset waits on the
// clipboard: the user's change named it, and the unit holds it nowhere.
TEST(PresetBankImage, ARenamedPresetKeptAtALostLinkWaitsWhenThePanelStoredOverIt)
{
    TaggedBank t(6);
    t.bank.setNameBlindComparer(
        [](const juce::MemoryBlock& a, const juce::MemoryBlock& b)
        {
            return a.toString().upToFirstOccurrenceOf("|", false, false) ==
                   b.toString().upToFirstOccurrenceOf("|", false, false);
        });
    ASSERT_TRUE(t.bank.apply(Ev::Rename{2, "New name"}));
    t.bank.apply(Ev::NewsAt{2});
    ASSERT_TRUE(t.bank.checkWrite(2).readFirst);
    t.bank.apply(Ev::Read{2, "Panel", TaggedBank::tag("U2|panel")});
    ASSERT_FALSE(t.bank.checkWrite(2).writable);
    t.bank.apply(Ev::LinkLost{});
    t.bank.reset(0);
    t.bank.apply(Ev::ClearClipboard{});

    t.bank.open({"U0", "U1", "Panel", "U3", "U4", "U5"});
    for (auto l : t.bank.keptLocations())
        t.bank.apply(Ev::Read{l, l == 2 ? "Panel" : "U" + juce::String(l),
                              TaggedBank::tag(l == 2 ? "Edited|panel" : "U" + juce::String(l))});
    EXPECT_FALSE(t.bank.keptOnlyCopies().empty()) << "the offer names it";
    t.bank.apply(Ev::TakeKeptChanges{}).putBack;
    bool waits = false;
    if (t.bank.clipboardHoldsCut())
        for (auto* item : t.bank.getClipboard())
            waits = waits || item->dump.toString().startsWith("U2");
    EXPECT_TRUE(waits) << "the renamed preset waits on the clipboard";
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << t.bank.findLostPresets().joinIntoString("; ");
}

// Save's new name alone, stored by the unit under a name of its own (the
// panel named it as the store went): a read there afterwards finds the same
// content, which is no preset of another's that the next Save would write
// over. The next edit goes through and the new name is written again.
TEST(PresetBankImage, AReadOfWhatTheUnitStoredForANewNameMakesNoPresetOfAnothers)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::Rename{4, "New name"}));
    t.bank.apply(Ev::HeldInstead{
        4, TaggedBank::tag("U4 misnamed"), "Panel", {}, PresetBankImage::HeldFrom::ownContentOtherName});
    t.bank.apply(Ev::Read{4, "Panel", TaggedBank::tag("U4 misnamed")});
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << t.bank.findLostPresets().joinIntoString("; ");
    EXPECT_TRUE(t.bank.apply(Ev::Clear{1})) << t.bank.getRefusal();
    EXPECT_TRUE(t.bank.checkWrite(4).writable);
    EXPECT_EQ(t.bank.getSlot(4)->name, "New name");
}

// Save wrote a preset and the unit stored it under a name of its own: that
// copy is the written preset still. Clearing its other copy is then no
// removal of it, and when another hand stores over the unit's copy Save
// leaves the cleared one on the unit.
TEST(PresetBankImage, WrittenContentTheUnitStoredUnderItsOwnNameIsTheWrittenPreset)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{2}, 5}));
    t.bank.apply(
        Ev::HeldInstead{5, TaggedBank::tag("U2"), "Misstored", {}, PresetBankImage::HeldFrom::writtenUnderUnitsName});
    ASSERT_TRUE(t.bank.apply(Ev::Revert{5}).taken);
    EXPECT_EQ(t.bank.getSlot(5)->name, "Misstored");
    ASSERT_TRUE(t.bank.apply(Ev::Clear{2})) << t.bank.getRefusal();
    for (auto& r : t.bank.getJournal())
        EXPECT_NE(r.location, 2) << "the unit holds it at 5";
    t.bank.apply(Ev::NewsAt{5});
    t.bank.apply(Ev::Read{5, "Other", TaggedBank::tag("Other")});
    t.expectKept("U2", "another hand's store over the unit's copy");
    EXPECT_EQ(t.bank.unitDumpAt(2), TaggedBank::tag("U2"));
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << t.bank.findLostPresets().joinIntoString("; ");
}

// A new name alone over the same content the panel named otherwise: the view
// cannot tell whose it is, yet it shows it. A copy of the location carries
// that content as the unit's preset there, not an empty one.
TEST(PresetBankImage, ACopyOfANewNameWhosePresetTheViewCouldNotTellCarriesWhatItShows)
{
    TaggedBank t(6);
    t.renameThenStoreAtThePanelUnseen(2);
    ASSERT_FALSE(t.bank.checkWrite(2).writable);
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{2}, 4})) << t.bank.getRefusal();
    EXPECT_EQ(t.at(4), "U2|panel");
    EXPECT_NE(t.bank.getSlot(4)->preset, 0);
    ASSERT_TRUE(t.bank.apply(Ev::Clear{2})) << t.bank.getRefusal();
    for (auto& r : t.bank.getJournal())
        EXPECT_NE(r.location, 2) << "the copy at 4 holds it";
}

// Another writer stored a preset under a new name alone the view could not
// tell: the location holds that preset. A copy of it written over is no
// removal, and moved away and then stored over at the unit, it is named as
// the view's only copy.
TEST(PresetBankImage, ANewNameOverAPresetTheViewCouldNotTellHoldsThatPreset)
{
    TaggedBank t(6);
    t.renameThenStoreAtThePanelUnseen(2);
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{2}, 4})) << t.bank.getRefusal();
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{1}, 4})) << t.bank.getRefusal();
    for (auto& r : t.bank.getJournal())
        EXPECT_NE(r.name.trim(), "New name") << "location 2 holds it";
    ASSERT_TRUE(t.bank.apply(Ev::Move{{2}, 5})) << t.bank.getRefusal();
    t.bank.apply(Ev::NewsAt{2});
    t.bank.apply(Ev::Read{2, "Another", TaggedBank::tag("Another")});
    EXPECT_TRUE(t.namedAsOnlyCopy("New name"));
}

// What the unit stored for Save's new name alone, once the user takes the
// location back and sees it, is a preset the user knows: moved away and then
// stored over at the unit, it is named as the view's only copy.
TEST(PresetBankImage, WhatTheUnitStoredForANewNameCountsOnceTheUserSeesIt)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::Rename{4, "New name"}));
    t.bank.apply(Ev::HeldInstead{
        4, TaggedBank::tag("U4 misnamed"), "Misnamed", {}, PresetBankImage::HeldFrom::ownContentOtherName});
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{4}, 5})) << t.bank.getRefusal();
    ASSERT_TRUE(t.bank.apply(Ev::Revert{4}).taken) << t.bank.getRefusal();
    ASSERT_EQ(t.bank.getSlot(4)->name, "Misnamed");
    ASSERT_TRUE(t.bank.apply(Ev::Move{{4}, 1})) << t.bank.getRefusal();
    t.bank.apply(Ev::NewsAt{4});
    t.bank.apply(Ev::Read{4, "Other", TaggedBank::tag("Other")});
    EXPECT_TRUE(t.namedAsOnlyCopy("Misnamed"));
}

// A preset the view alone holds, shown under two names (a copy renamed): a
// close or a lost link names it under each, as the user knows it.
TEST(PresetBankImage, APresetOnlyTheViewHoldsIsNamedUnderEachNameItIsShownBy)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::Place{{{1, "File", TaggedBank::tag("F")}}}));
    ASSERT_TRUE(t.bank.apply(Ev::CopyTo{{1}, 4}));
    ASSERT_TRUE(t.bank.apply(Ev::Rename{4, "New name"}));
    EXPECT_TRUE(t.namedAsOnlyCopy("File"));
    EXPECT_TRUE(t.namedAsOnlyCopy("New name"));
}

// A new name alone the unit keeps storing under a name of its own, with a
// write between that was not heard to end: the location's preset stays the
// renamed one, and nothing the user does later is refused for it.
TEST(PresetBankImage, ARenameTheUnitStoresUnderItsOwnNameAgainAfterAnUnheardWriteStaysTheRenamedPreset)
{
    TaggedBank t(6);
    ASSERT_TRUE(t.bank.apply(Ev::Rename{2, "New name"}));
    const auto renamed = t.bank.getSlot(2)->preset;
    t.bank.apply(Ev::HeldInstead{
        2, TaggedBank::tag("U2 misnamed"), "Misnamed", {}, PresetBankImage::HeldFrom::ownContentOtherName});
    t.bank.apply(Ev::NotHeardToEnd{2});
    t.bank.apply(Ev::HeldInstead{
        2, TaggedBank::tag("U2 misnamed"), "Misnamed", {}, PresetBankImage::HeldFrom::ownContentOtherName});
    t.bank.apply(Ev::Read{2, "Misnamed", TaggedBank::tag("U2 misnamed")});
    EXPECT_EQ(t.bank.getSlot(2)->preset, renamed);
    EXPECT_EQ(t.bank.getSlot(2)->name, "New name");
    EXPECT_TRUE(t.bank.findLostPresets().isEmpty()) << t.bank.findLostPresets().joinIntoString("; ");
    EXPECT_TRUE(t.bank.apply(Ev::Clear{4})) << t.bank.getRefusal();
}
