// Files of the model's own kinds that are pipes: each reader refuses at once,
// says which file and why, and goes on without it.
#include "FifoFile.h"
#include "TestSupport.h"
#include "model/EffectDefinitionsCache.h"
#include "model/Kr5BlockLibraryManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"

#include <gtest/gtest.h>

namespace
{
// Runs the read and checks it came back at once, without a writer's help.
template <typename Read> void promptly(const FifoFile& fifo, Read&& read)
{
    // Without a pipe the read would prove nothing, so the helper returns before calling it.
    ASSERT_TRUE(fifo.wasMade());
    // Opening a pipe for reading normally blocks until a writer opens it. The counter is unsigned,
    // so the difference stays right even if it wraps.
    const auto started = juce::Time::getMillisecondCounter();
    read();
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 1000u);
    EXPECT_FALSE(fifo.heldAReader());
}

bool saysPipe(const juce::String& text, const FifoFile& fifo)
{
    // Both parts are needed: the full path in quotes tells which file, the phrase tells why.
    return text.contains("\"" + fifo.path() + "\"") && text.contains("it is a pipe");
}
} // namespace

TEST(UserFilePipes, ABlockFileThatIsAPipeIsRefusedWhenDroppedAndSkippedByTheLibraryRead)
{
    TempFolder tmp;
    const auto lib = tmp.child("blocks");
    lib.createDirectory();
    // Captures lib by value, so the callback owns its copy of the path.
    Kr5BlockLibraryManager m{[lib] { return lib.getFullPathName(); }};
    m.addCompatibleDevices(Kr5BlockLibraryManager::kr5Devices);
    m.connectedDevice = {5, 6, 0};
    // One pipe lies outside the library for the import; the other sits in a subfolder of it, where
    // the library read has to come across it.
    FifoFile dropped(tmp.child("Drive.blk")), inLibrary(lib.getChildFile("Delay/Echo.blk"));

    promptly(dropped,
             [&]
             {
                 // Starts at 0 so that a nonzero value afterwards must come from importFile, which
                 // itself returns 0 here.
                 int32_t code = 0;
                 juce::String text;
                 EXPECT_EQ(m.importFile(dropped.path(), code, text), 0);
                 EXPECT_NE(code, 0);
                 EXPECT_TRUE(saysPipe(text, dropped)) << text;
             });
    promptly(inLibrary,
             [&]
             {
                 m.startLibraryRead();
                 // The read advances by one call at a time until it returns false; a refused file
                 // must not keep it from ending.
                 while (m.readNextLibraryFile())
                 {
                 }
                 EXPECT_EQ(m.entries.size(), 0);
                 EXPECT_TRUE(m.errorsLogged) << "the refusal goes into the library's log and its warning";
             });
}

TEST(UserFilePipes, SettingsAndColourFilesThatArePipesStartFromDefaultsAndSaySo)
{
    TempFolder tmp;
    // Set up before the load so that warnings raised during it are recorded.
    RecordingNotifier notifier;
    const auto folder = tmp.child("Quorvin Audio").getChildFile("KR5-Edit");
    FifoFile settings(folder.getChildFile("KR5-Edit.settings")), colours(folder.getChildFile("color-assignments.dat"));
    promptly(settings,
             [&]
             {
                 Kr5GlobalConfiguration c(tmp.get());
                 c.load();
             });
    // promptly watches only the settings pipe, but the same load also meets the colours file, so
    // that pipe is checked here. The time limit covers both.
    EXPECT_FALSE(colours.heldAReader());
    juce::StringArray said;
    for (const auto& w : notifier.warnings)
        said.add(w.message);
    // The order matters: the settings warning comes first, then the one for colours.
    EXPECT_TRUE(said.size() == 2 && saysPipe(said[0], settings) && saysPipe(said[1], colours))
        << said.joinIntoString("\n");
}

TEST(UserFilePipes, ADefinitionsCacheThatIsAPipeIsNotUsedAndSaysSo)
{
    TempFolder tmp;
    RecordingNotifier notifier;
    Kr5EffectManager effects;
    // One entry put in beforehand makes a change visible: the size must still be 1 after the
    // refused read, neither cleared nor added to.
    effects.addEffectType(99);
    FifoFile cache(EffectDefinitionsCache::getFile(tmp.get().getFullPathName(), 5));
    promptly(cache,
             [&]
             {
                 // A pipe counts as a damaged cache. The 5 matches the one given to getFile above.
                 EXPECT_EQ(EffectDefinitionsCache::readInto(juce::File(cache.path()), 5, 1, 2, effects),
                           EffectDefinitionsCache::Outcome::damaged);
             });
    // Stops the test here unless there is exactly one warning, since the next line indexes it.
    ASSERT_EQ(notifier.warnings.size(), 1u);
    EXPECT_TRUE(saysPipe(notifier.warnings[0].message, cache)) << notifier.warnings[0].message;
    EXPECT_EQ(effects.effectTypes.size(), 1) << "the catalogue is left as it was";
}
