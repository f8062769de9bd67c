// The file browser's scan dialog and pane, drawn into PNGs:
//
//   kr5_browser_shots <folder>
//
// Run it under a headless X server (scripts/shots).

#include "BrowserScenes.h"

#include <iostream>

namespace
{
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

bool writePng(juce::Component& c, const juce::File& file)
{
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
    juce::JUCEApplicationBase::createInstance = &noApplication;
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File out(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    out.createDirectory();
    const auto scratch = juce::File::createTempFile("kr5-browser-shots");
    int status = 0;
    {
        BrowserChooserDlg dialog;
        juce::WaitableEvent release;
        const auto bank = BrowserScenes::writeBank(scratch, 40);
        if (! BrowserScenes::showMidScan(dialog, bank, release) ||
            ! writePng(dialog, out.getChildFile("browser_scan_running.png")))
            status = 1;
        BrowserScenes::finishScan(dialog, release);
        if (! writePng(dialog, out.getChildFile("browser_scan_finished.png")))
            status = 1;

        BrowserListComponent pane;
        BrowserScenes::fillPane(pane);
        if (! writePng(pane, out.getChildFile("browser_pane_search.png")))
            status = 1;
    }
    scratch.deleteRecursively();
    return status;
}
