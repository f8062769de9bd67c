// The per-user instance lock: who is stopped by whom, and the knock that
// brings the running editor forward.

#include "app/ApplicationShell.h"
#include "app/InstanceLock.h"
#include "model/Kr5GlobalConfiguration.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Sets or clears one environment variable for the scope of the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* n, const juce::String& value) : name(n)
    {
        if (const char* old = std::getenv(name))
            previous = juce::String(old);
        else
            hadNone = true;
        if (value.isEmpty())
            unsetenv(name);
        else
            setenv(name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (hadNone)
            unsetenv(name);
        else
            setenv(name, previous.toRawUTF8(), 1);
    }

private:
    const char* name;
    juce::String previous;
    bool hadNone = false;
};

bool pumpUntil(const std::function<bool()>& done, int limitMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}
} // namespace

TEST(InstanceLock, TheLockLiesInTheUsersRuntimeFolderElseTheFallback)
{
    TempFolder tmp;
    const auto runtime = tmp.child("run");
    ASSERT_TRUE(runtime.createDirectory());
    const auto fallback = tmp.child("config");
    struct Row
    {
        juce::String value;
        juce::File expected;
    };
    const Row rows[] = {
        {runtime.getFullPathName(), runtime},
        {{}, fallback},
        {"relative/run", fallback},
        {tmp.child("missing").getFullPathName(), fallback},
    };
    for (const auto& row : rows)
    {
        const ScopedEnvironment env("XDG_RUNTIME_DIR", row.value);
        EXPECT_EQ(InstanceLock::folderFor(fallback), row.expected) << row.value;
    }
}

TEST(InstanceLock, OnlyTheSameUsersSecondStartIsStoppedAndItsKnockReachesTheHolder)
{
    TempFolder userA, userB;
    const auto folderOf = [](const TempFolder& home)
    {
        const auto runtime = home.child("run");
        EXPECT_TRUE(runtime.createDirectory());
        const ScopedEnvironment env("XDG_RUNTIME_DIR", runtime.getFullPathName());
        return InstanceLock::folderFor(home.child(".config"));
    };
    const auto folderA = folderOf(userA), folderB = folderOf(userB);

    InstanceLock first(folderA, "KR5-Edit");
    ASSERT_TRUE(first.isHeld());
    EXPECT_TRUE(first.getLockFile().isAChildOf(userA.get()));
    int knocks = 0;
    first.listen([&] { ++knocks; });

    // Another user's editor runs beside it.
    InstanceLock otherUser(folderB, "KR5-Edit");
    EXPECT_TRUE(otherUser.isHeld());

    // The same user's second start is stopped, and its knock arrives.
    {
        InstanceLock second(folderA, "KR5-Edit");
        EXPECT_FALSE(second.isHeld());
        EXPECT_TRUE(second.isHeldByAnother());
        EXPECT_TRUE(second.knock());
        EXPECT_TRUE(pumpUntil([&] { return knocks == 1; }));
    }
    // A holder that does not listen hears nothing, and says so.
    InstanceLock third(folderB, "KR5-Edit");
    EXPECT_FALSE(third.isHeld());
    EXPECT_FALSE(third.knock());

    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(knocks, 1) << "a stopped start knocks once";
}

TEST(InstanceLock, ALockIsFreeOnceItsHolderHasGone)
{
    TempFolder home;
    {
        InstanceLock holder(home.get(), "KR5-Edit");
        ASSERT_TRUE(holder.isHeld());
        holder.listen([] {});
    }
    InstanceLock next(home.get(), "KR5-Edit");
    EXPECT_TRUE(next.isHeld());
    InstanceLock stopped(home.get(), "KR5-Edit");
    EXPECT_FALSE(stopped.isHeld());
    EXPECT_FALSE(stopped.knock()) << "the old holder's pipe is gone with it";

    // A folder that cannot be made holds nothing and stops nobody.
    const auto blocked = home.child("file");
    ASSERT_TRUE(blocked.replaceWithText("x"));
    InstanceLock unmade(blocked.getChildFile("run"), "KR5-Edit");
    EXPECT_FALSE(unmade.isHeld());
    EXPECT_FALSE(unmade.isHeldByAnother());
}

// scripts/run --exchange-standin started again while its editor runs: the
// second start is refused, so the settings keep the address of the stand-in
// the running editor talks to.
TEST(InstanceLock, TheStandInSettingsAreLeftAsTheyAreWhileAnEditorHoldsTheirLock)
{
    TempFolder config;
    const auto script = juce::File(KR5_SOURCE_DIR).getChildFile("scripts/standin-settings").getFullPathName();
    auto run = [&](const juce::String& host)
    {
        juce::ChildProcess p;
        if (! p.start(juce::StringArray{"bash", script, config.get().getFullPathName(), host}))
            return -1;
        p.waitForProcessToFinish(10000);
        return (int) p.getExitCode();
    };
    auto storedHost = [&]
    {
        Kr5GlobalConfiguration settings(config.get());
        settings.load();
        return settings.exchangeHost;
    };

    ASSERT_EQ(run("127.0.0.1:40001"), 0);
    {
        // Where the application takes its lock.
        const auto folder = Kr5GlobalConfiguration(config.get()).getSettingsFile().getParentDirectory();
        InstanceLock running(folder, ApplicationShell::applicationName);
        ASSERT_TRUE(running.isHeld());
        EXPECT_EQ(run("127.0.0.1:40777"), 3);
        EXPECT_EQ(storedHost(), "127.0.0.1:40001");
    }
    EXPECT_EQ(run("127.0.0.1:40777"), 0) << "no editor runs any more";
    EXPECT_EQ(storedHost(), "127.0.0.1:40777");
}
