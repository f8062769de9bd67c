/*
 * Exercises the storing of effect definitions on disk through the effect page, from a good round
 * trip to damaged files and folders that refuse the write. The first fixture joins one page to a
 * catalogue and to settings whose folder is temporary; a test gives the page a unit identity,
 * fills the catalogue, writes or plants a file, then reads it and looks at the catalogue. The
 * second fixture drives the same steps through the end events of requests, with the catalogue of
 * the request engine. Message boxes land in a recorder, so failures can be checked without a
 * window.
 */
#include "TestSupport.h"
#include "app/RecordingDialogs.h"
#include "editor/EffectEditorContent.h"
#include "model/EffectDefinitionsCache.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/RequestRig.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Makes a folder refuse new files: its permissions for an ordinary user,
// and for root, whom permissions do not stop, a file-size limit of nothing.
class UnwritableFolder
{
public:
    // The permission change covers the folder but not the files in it. On a POSIX system that is
    // enough to stop files being created, renamed or deleted there, while the old file stays
    // readable for the comparison afterwards.
    explicit UnwritableFolder(const juce::File& f) : folder(f)
    {
        folder.setReadOnly(true, false);
        if (geteuid() == 0)
        {
            // The limit applies to the whole process, so the old value is kept for the destructor;
            // otherwise later tests could not write files either.
            getrlimit(RLIMIT_FSIZE, &saved);
            // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
            // signal ignored the write call fails with an error instead, which is the failure the
            // test wants to see.
            oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            // The copy keeps the hard limit and lowers the soft one alone, so the soft limit can
            // be raised again later.
            rlimit none = saved;
            none.rlim_cur = 0;
            limited = setrlimit(RLIMIT_FSIZE, &none) == 0;
        }
    }
    // Undoes the constructor in a safe order: the limit goes back before the signal handler, so
    // the default action is not in force while files are still limited to nothing.
    ~UnwritableFolder()
    {
        if (limited)
        {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
        }
        folder.setReadOnly(false, false);
    }
    // False when the process runs as root and the limit could not be set. A test must check this
    // first, since a write that succeeds would then say nothing about the page.
    bool isReady() const { return geteuid() != 0 || limited; }

private:
    juce::File folder;
    rlimit saved{};
    void (*oldHandler)(int) = nullptr;
    bool limited = false;
};

// The order of the members matters: the settings are built from the temporary folder, and the
// page, which is given pointers to the settings and the catalogue, comes last and so is destroyed
// first.
class EffectCache : public ::testing::Test
{
protected:
    EffectCache() : settings(tmp.child("user"))
    {
        // Names the folder without creating it. The round-trip test relies on that: the first
        // write has to make the folder itself.
        settings.effectDefsDir = juce::File::addTrailingSeparator(defsFolder().getFullPathName());
        page.getDefinitions().setModel(&effects);
        page.getDefinitions().setSettings(&settings);
    }

    juce::File defsFolder() const { return tmp.child("defs"); }
    juce::File cacheFile(uint8_t model) const { return EffectDefinitionsCache::getFile(settings.effectDefsDir, model); }

    // Sets the identity the page compares with a file. The firmware numbers in the catalogue are
    // separate fields, which tests set themselves where they matter. The page is a parameter so
    // that a second one can play the next connection.
    static void connect(EffectEditorContent& p, uint8_t model, int32_t major, int32_t minor)
    {
        FirmwareInfo unit;
        unit.major = major;
        unit.minor = minor;
        unit.model = model;
        p.getDefinitions().setIdentity(unit);
    }

    // count types from firstType on, each with one labelled definition.
    static void fill(EffectManager& into, int32_t firstType, int count)
    {
        // Replaces the catalogue instead of adding to it. For example, fill(effects, 5, 4) leaves
        // the types 5 to 8, and the last has parameter 3 with the labels "Off" and "On 3".
        into.effectTypes.clear();
        for (int i = 0; i < count; ++i)
        {
            auto* d = into.addEffectType(firstType + i)->addParameter((int16_t) i);
            d->maximum = 10.0f;
            d->valueLabels = {"Off", "On " + juce::String(i)};
        }
    }

    // Builds the bytes of a file from a catalogue of its own, so the one under test stays
    // untouched. It holds three types, 20 to 22, where tests put two in memory, so the count tells
    // which of them is present.
    juce::MemoryBlock imageOf(uint8_t model, int32_t major, int32_t minor) const
    {
        Kr5EffectManager other;
        fill(other, 20, 3);
        return EffectDefinitionsCache::buildFileImage(model, major, minor, other.effectTypes);
    }

    TempFolder tmp;
    Kr5GlobalConfiguration settings;
    Kr5EffectManager effects;
    RecordingDialogs dialogs;
    EffectEditorContent page;
};
} // namespace

TEST_F(EffectCache, EachModelWritesItsOwnFileAndTheNextConnectionReadsItBack)
{
    // Model 10 shows that the file name carries the model in hexadecimal: 5 gives "05" and 10
    // gives "0a".
    for (const uint8_t model : {(uint8_t) 5, (uint8_t) 10})
    {
        connect(page, model, 16, model);
        effects.firmwareMajor = 16;
        effects.firmwareMinor = model;
        fill(effects, model, 4);
        page.writeDefinitionsCache();
        EXPECT_TRUE(dialogs.boxes.empty());

        // A new catalogue and a new page hold nothing from the write, so whatever is found below
        // must have come from the file.
        Kr5EffectManager later;
        EffectEditorContent next;
        next.getDefinitions().setModel(&later);
        next.getDefinitions().setSettings(&settings);
        connect(next, model, 16, model);
        next.readDefinitionsCache();
        ASSERT_EQ(later.effectTypes.size(), 4) << (int) model;
        EXPECT_EQ(later.effectTypes[0]->blockType, model);
        EXPECT_EQ(later.effectTypes[3]->parameters[0]->valueLabels, juce::StringArray({"Off", "On 3"}));
        EXPECT_EQ(later.effectTypes[3]->parameters[0]->fromUnit, 0);
        EXPECT_EQ(later.firmwareMajor, 16);
        EXPECT_EQ(later.firmwareMinor, model);
    }
    EXPECT_TRUE(defsFolder().getChildFile("effectDefinitions_05.cache").existsAsFile());
    EXPECT_TRUE(defsFolder().getChildFile("effectDefinitions_0a.cache").existsAsFile());
    EXPECT_EQ(defsFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2) << "no temporary file left";
}

// In each row the catalogue already holds two types and the right firmware numbers, yet it must
// end up empty. A file that is present but refused therefore also discards what was in memory,
// unlike a missing file.
TEST_F(EffectCache, AFileThatIsNotSoundOrNotThisUnitsLeavesNoDefinitionsSoTheyAreFetchedAgain)
{
    const auto sound = imageOf(5, 16, 4);
    const auto cut = [&](size_t size) { return juce::MemoryBlock(sound.getData(), size); };
    auto flipped = sound;
    // Changes one bit and leaves the length as it was, so the damage shows in the content alone.
    static_cast<uint8_t*>(flipped.getData())[60] ^= 0x08;
    // A file of the form without our envelope, with the records of a type.
    const uint8_t bare[] = {16, 0, 0, 0, 4, 0, 0, 0, 3, 0, 1, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0};

    struct Row
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const Row rows[] = {
        {"cut inside the third type", cut(sound.getSize() - 20)},
        {"cut inside the header", cut(12)},
        {"empty", {}},
        {"a bit flipped", flipped},
        {"the other model's file", imageOf(10, 16, 4)},
        {"another firmware", imageOf(5, 16, 3)},
        {"no envelope", juce::MemoryBlock(bare, sizeof bare)},
    };
    ASSERT_TRUE(defsFolder().createDirectory().wasOk());
    for (const auto& row : rows)
    {
        connect(page, 5, 16, 4);
        page.getDefinitions().setModelIdRead(5);
        effects.firmwareMajor = 16;
        effects.firmwareMinor = 4;
        // Refilled for each row, because the row before emptied it and the check for an empty list
        // would otherwise pass without any work by the page.
        fill(effects, 1, 2);
        // An empty block would delete the file rather than empty it.
        ASSERT_TRUE(cacheFile(5).deleteFile() && cacheFile(5).create().wasOk() &&
                    cacheFile(5).appendData(row.bytes.getData(), row.bytes.getSize()));

        page.readDefinitionsCache();
        EXPECT_TRUE(effects.effectTypes.isEmpty()) << row.what;
        // The refused files carry other numbers in some rows, such as 16.3, so 16.4 here shows
        // that nothing was taken over from them.
        EXPECT_EQ(effects.firmwareMajor, 16) << row.what;
        EXPECT_EQ(effects.firmwareMinor, 4) << row.what;
    }
}

TEST_F(EffectCache, WithoutAFileTheCatalogueStaysForTheSameModelAndFirmwareOnly)
{
    connect(page, 5, 16, 4);
    page.readDefinitionsCache();
    fill(effects, 1, 2);
    effects.firmwareMajor = 16;
    effects.firmwareMinor = 4;
    page.readDefinitionsCache();
    EXPECT_EQ(effects.effectTypes.size(), 2) << "the same unit again";

    // The catalogue still says 16.4 and so does the new unit. A comparison of firmware numbers
    // alone would keep definitions that belong to model 5.
    connect(page, 10, 16, 4);
    page.readDefinitionsCache();
    EXPECT_TRUE(effects.effectTypes.isEmpty()) << "another model, although the firmware numbers agree";

    connect(page, 10, 16, 5);
    fill(effects, 1, 2);
    page.readDefinitionsCache();
    EXPECT_TRUE(effects.effectTypes.isEmpty()) << "another firmware";
    // The test itself assigns no 5 to the catalogue; the number comes from the identity given to
    // the page.
    EXPECT_EQ(effects.firmwareMinor, 5);
}

TEST_F(EffectCache, AFolderThatCannotBeMadeShowsTheBoxAndWritesNothing)
{
    // A plain file stands where a parent folder is needed, so creating "defs" beneath it must
    // fail, for root as well.
    const auto blocker = tmp.child("blocker");
    ASSERT_TRUE(blocker.replaceWithText("a file, not a folder"));
    connect(page, 5, 16, 4);
    fill(effects, 1, 2);

    for (const auto& folder :
         {juce::File::addTrailingSeparator(blocker.getChildFile("defs").getFullPathName()), juce::String()})
    {
        dialogs.boxes.clear();
        settings.effectDefsDir = folder;
        page.writeDefinitionsCache();
        ASSERT_EQ(dialogs.boxes.size(), 1u) << folder;
        const auto& box = dialogs.boxes[0];
        EXPECT_EQ(box.kind, "alert");
        EXPECT_EQ(box.title, "Effect Definitions");
        const auto lead = "Unable to create default directory: " + folder + "\n";
        EXPECT_TRUE(box.message.startsWith(lead)) << box.message;
        EXPECT_GT(box.message.length(), lead.length()) << "the error follows";
        EXPECT_EQ(box.how, DialogLayer::Shown::asynchronously) << "never modal inside the request tick";
    }
    EXPECT_EQ(blocker.loadFileAsString(), "a file, not a folder");
}

TEST_F(EffectCache, AFolderThatRefusesTheWriteKeepsTheOldFileAndShowsTheBox)
{
    connect(page, 5, 16, 4);
    effects.firmwareMajor = 16;
    effects.firmwareMinor = 4;
    fill(effects, 1, 2);
    page.writeDefinitionsCache();
    juce::MemoryBlock old;
    ASSERT_TRUE(cacheFile(5).loadFileAsData(old));

    // Five types against two in the stored file: a write that got through would change the bytes
    // compared below.
    fill(effects, 1, 5);
    {
        // The inner block ends the refusal before the file is read back and the folder is counted.
        UnwritableFolder readOnly(defsFolder());
        ASSERT_TRUE(readOnly.isReady());
        page.writeDefinitionsCache();
    }
    juce::MemoryBlock after;
    ASSERT_TRUE(cacheFile(5).loadFileAsData(after));
    EXPECT_EQ(after, old);
    EXPECT_EQ(defsFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1) << "no temporary file left";
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Effect Definitions");
    EXPECT_TRUE(dialogs.boxes[0].message.startsWith("Unable to write " + cacheFile(5).getFullPathName() + "\n"))
        << dialogs.boxes[0].message;

    page.readDefinitionsCache();
    // Memory held five types before this read, so two can only come from the old file.
    EXPECT_EQ(effects.effectTypes.size(), 2) << "the old file still reads whole";
}

namespace
{
// The page behind a request engine whose unit has identified itself.
class EffectCacheConnected : public EffectCache
{
protected:
    // Replaces the catalogue that the base constructor set, so these tests look at rig.effects and
    // not at effects. The unit is model 5 with firmware 16.4, the same identity as the sound
    // image.
    EffectCacheConnected()
    {
        // The catalogue is the request engine's, as in the program.
        page.setPresetManager(&m);
        page.getDefinitions().setModel(nullptr);
        m.firmwareKnown = 1;
        m.firmware.major = 16;
        m.firmware.minor = 4;
        m.firmware.model = 5;
    }
    // The rig belongs to this class and the page to the base, so the rig is destroyed first; the
    // page must let go of the manager before that.
    ~EffectCacheConnected() override { page.setPresetManager(nullptr); }

    // The end of "Initialization": true when it asks the unit for the definitions.
    bool initialise(EffectEditorContent& p)
    {
        // Cleared first, so the returned flag speaks for this event and not for an earlier one.
        m.getRequest(requestQueryParamDefinitions).active = false;
        p.requestEvent({requestInitialization, RequestPhase::end});
        return m.getRequest(requestQueryParamDefinitions).active;
    }

    RequestRig rig;
    // Bound to the manager inside the rig, which therefore has to be declared before it.
    PresetManager& m = *rig.manager;
};
} // namespace

TEST_F(EffectCacheConnected, AtTheEndOfInitializationOnlyASoundFileOfThisUnitSparesTheFetch)
{
    struct Row
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool fetched;
    };
    const auto sound = imageOf(5, 16, 4);
    const Row rows[] = {
        {"this unit's file", sound, false},
        {"cut short", juce::MemoryBlock(sound.getData(), sound.getSize() / 2), true},
        {"another firmware", imageOf(5, 16, 3), true},
        {"the other model's file", imageOf(10, 16, 4), true},
    };
    ASSERT_TRUE(defsFolder().createDirectory().wasOk());
    for (const auto& row : rows)
    {
        fill(rig.effects, 1, 2);
        ASSERT_TRUE(cacheFile(5).replaceWithData(row.bytes.getData(), row.bytes.getSize()));
        EXPECT_EQ(initialise(page), row.fetched) << row.what;
        // Three types come from the planted file. Zero means that the two put in memory were
        // dropped and the unit is asked.
        EXPECT_EQ(rig.effects.effectTypes.size(), row.fetched ? 0 : 3) << row.what;
    }
}

TEST_F(EffectCacheConnected, TheDefinitionsEndWritesTheFileWithTheLooperPositionForTheNextConnection)
{
    EXPECT_TRUE(initialise(page)) << "no file yet";
    fill(rig.effects, BLOCKTYPE_DELAY, 1);
    // The end of the fetch is what makes the page write the file; the test does not call the write
    // itself.
    page.requestEvent({requestQueryParamDefinitions, RequestPhase::end});
    EXPECT_TRUE(dialogs.boxes.empty());

    // The next program run: nothing in memory.
    rig.effects.effectTypes.clear();
    rig.effects.firmwareMajor = rig.effects.firmwareMinor = 0;
    EffectEditorContent next;
    next.setPresetManager(&m);
    next.getDefinitions().setSettings(&settings);
    EXPECT_FALSE(initialise(next)) << "the file serves";
    next.setPresetManager(nullptr);
    const auto& later = rig.effects;
    // The test put in the delay type alone, so the looper type with its position parameter was
    // added by the program.
    ASSERT_EQ(later.effectTypes.size(), 2);
    EXPECT_EQ(later.effectTypes[0]->blockType, BLOCKTYPE_DELAY);
    const auto* looper = later.findEffectType(BLOCKTYPE_LOOPER);
    ASSERT_NE(looper, nullptr);
    // As a signed 16-bit number 0xF000 is -4096, hence the cast for the search.
    const auto* position = looper->findParameter((int16_t) 0xF000);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->maximum, 127.0f);
    EXPECT_EQ(position->fromUnit, 0);
}
