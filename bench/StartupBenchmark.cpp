// How long the program takes to come up from its built-in archive: opening
// the archive, checking the skin document, decoding every image and
// typeface, and from the start of the application object to the first paint
// of the main window. Run it on a display (xvfb-run on a machine without one).

#include "BenchSupport.h"
#include "app/ApplicationShell.h"
#include "app/MainAppWindow.h"
#include "skin/SkinManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

#if KR5_HAVE_RESOURCES
#include "Kr5Resources.h"

namespace
{
void print(const char* what, double ms, double goalMs)
{
    std::printf("%-44s %8.1f ms   goal < %5.0f ms   %s\n", what, ms, goalMs, ms < goalMs ? "ok" : "SLOWER");
}

juce::MemoryBlock entryOf(juce::ZipFile& archive, const char* name)
{
    juce::MemoryBlock out;
    std::unique_ptr<juce::InputStream> in(archive.createStreamForEntry(archive.getIndexOfFileName(name)));
    if (in != nullptr)
        in->readIntoMemoryBlock(out);
    return out;
}

// Paints nothing; notes when the window first paints its content.
struct PaintProbe : juce::Component
{
    void paint(juce::Graphics&) override
    {
        if (firstPaintMs == 0.0)
            firstPaintMs = nowMs();
    }
    double firstPaintMs = 0.0;
};
} // namespace

int main()
{
    const BenchProgramScope program;
    const void* data = Kr5Resources::resources_zip;
    const auto size = (size_t) Kr5Resources::resources_zipSize;
    int failures = 0;

    {
        auto t0 = nowMs();
        juce::ZipFile archive(new juce::MemoryInputStream(data, size, false), true);
        const auto entries = archive.getNumEntries();
        print("open the archive (entries listed)", nowMs() - t0, 20);

        // The document checks alone: against an archive with just the skin.
        const auto skinText = entryOf(archive, "__components.xml");
        juce::ZipFile::Builder onlySkin;
        onlySkin.addEntry(new juce::MemoryInputStream(skinText, true), 0, "__components.xml", juce::Time());
        juce::MemoryOutputStream onlySkinBytes;
        onlySkin.writeToStream(onlySkinBytes, nullptr);
        juce::ZipFile skinArchive(new juce::MemoryInputStream(onlySkinBytes.getMemoryBlock(), true), true);
        t0 = nowMs();
        SkinManager check;
        failures += check.loadSkin(skinText, skinArchive).failed();
        print("skin check (XML safety, parse, root)", nowMs() - t0, 20);

        t0 = nowMs();
        SkinManager skin;
        failures += skin.loadSkin(skinText, archive).failed();
        char what[64];
        std::snprintf(what, sizeof(what), "load the skin and its %d entries", entries);
        print(what, nowMs() - t0, 300);
    }

    {
        juce::ImageCache::releaseUnusedImages();
        PaintProbe probe;
        const auto t0 = nowMs();
        ApplicationShell shell([&failures] { ++failures; });
        if (shell.initialise(data, size) && shell.getMainWindow() != nullptr)
        {
            // Over the editor, so it paints right after the content does.
            auto* content = shell.getMainWindow()->getContentComponent();
            probe.setInterceptsMouseClicks(false, false);
            probe.setBounds(content->getLocalBounds());
            content->addAndMakeVisible(probe);
            while (probe.firstPaintMs == 0.0 && nowMs() - t0 < 10000)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
            print("start to first paint of the main window", probe.firstPaintMs - t0, 500);
            content->removeChildComponent(&probe);
        }
        else
        {
            std::printf("the start-up stopped\n");
            ++failures;
        }
        shell.shutdown();
    }
    return failures == 0 ? 0 : 1;
}
#else
int main()
{
    return reportNoArchive();
}
#endif
