// The file browser's scan dialog and pane, drawn into PNGs:
//
//   kr5_browser_shots <folder>
//
// Run it under a headless X server (scripts/shots).

#include "BrowserScenes.h"
#include "Kr5Resources.h"
#include "app/ArchiveEntry.h"
#include "skin/SkinManager.h"

#include <iostream>

namespace
{
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

// The built-in skin, as the program loads it.
bool loadBuiltInSkin(SkinManager& skin)
{
    // The stream reads the embedded bytes in place, without a copy, and the archive owns the
    // stream.
    juce::ZipFile archive(
        new juce::MemoryInputStream(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize, false),
        true);
    juce::MemoryBlock text;
    return readArchiveEntry(archive, "__components.xml", text) && skin.loadSkin(text, archive).wasOk();
}

bool writePng(juce::Component& c, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() &&
           juce::PNGImageFormat().writeImageToStream(c.createComponentSnapshot(c.getLocalBounds(), true), out);
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: kr5_browser_shots <folder>\n";
        return 2;
    }
    // Set before the initialiser below, which is when JUCE looks at it to choose its X error
    // handlers.
    juce::JUCEApplicationBase::createInstance = &noApplication;
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File out(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    out.createDirectory();
    // This only picks an unused path; writeBank creates the folder there.
    const auto scratch = juce::File::createTempFile("kr5-browser-shots");
    int status = 0;
    SkinManager skin;
    // A failed load marks the run as failed, but the pictures are still drawn.
    if (! loadBuiltInSkin(skin))
        status = 1;
    {
        BrowserChooserDlg dialog(&skin);
        juce::WaitableEvent release;
        // Forty presets leave the scan well short of its end when showMidScan holds it at piece
        // 12.
        const auto bank = BrowserScenes::writeBank(scratch, 40);
        if (! BrowserScenes::showMidScan(dialog, bank, release) ||
            ! writePng(dialog, out.getChildFile("browser_scan_running.png")))
            status = 1;
        // Runs even if the first picture failed: the worker may still be waiting on release, which
        // is destroyed before the dialog at the end of this block.
        BrowserScenes::finishScan(dialog, release);
        if (! writePng(dialog, out.getChildFile("browser_scan_finished.png")))
            status = 1;

        BrowserListComponent pane;
        // Shown, as in the window: its search field exists only then.
        pane.setVisible(true);
        pane.buildFromSkin(&skin);
        BrowserScenes::fillPane(pane);
        if (! writePng(pane, out.getChildFile("browser_pane_search.png")))
            status = 1;
    }
    // Done after the block has closed, when the dialog that scanned the bank is gone.
    scratch.deleteRecursively();
    return status;
}
