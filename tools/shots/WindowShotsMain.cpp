// Opens the real editor window from the built-in archive, on the simulated
// unit, and writes one PNG per state worth judging:
//
//   kr5_window_shots <folder>
//
// Run it under a headless X server (scripts/shots). Window states are the
// window's own drawing; menus, boxes and tooltips are separate windows, so
// those are taken from the whole screen.

#include "Kr5Resources.h"
#include "tests/PageTourDriver.h"
#include "ShotsProgram.h"
#include "app/ApplicationShell.h"
#include "app/MainAppWindow.h"
#include "dialogs/BlockLibNameDialog.h"
#include "dialogs/GenericDialogContent.h"
#include "dialogs/PreferencesDialogContent.h"
#include "widgets/QVSLabelComponent.h"
#include "dialogs/PresetListContent.h"
#include "app/Kr5CommandTarget.h"
#include "requests/PresetManager.h"
#include "app/Kr5MenuBarModel.h"
#include "editor/ControlUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "model/Kr5GlobalConfiguration.h"
#include "ui/DialogLayer.h"

#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace
{
bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// The screen as the X server shows it, through ImageMagick's import.
bool grabScreen(const juce::File& file)
{
    pump(300);
    juce::ChildProcess import;
    if (! import.start(juce::StringArray{"import", "-window", "root", file.getFullPathName()}))
        return false;
    return import.waitForProcessToFinish(20000) && import.getExitCode() == 0;
}

class Shots
{
public:
    explicit Shots(const juce::File& f) : folder(f) {}

    void window(MainAppWindow& w, const juce::String& name)
    {
        check(writePng(w.createComponentSnapshot(w.getLocalBounds(), true), file(name)), name);
    }
    void component(juce::Component& c, const juce::String& name)
    {
        check(writePng(c.createComponentSnapshot(c.getLocalBounds(), true), file(name)), name);
    }
    void screen(const juce::String& name) { check(grabScreen(file(name)), name); }

    int status = 0;

private:
    juce::File file(const juce::String& name) const { return folder.getChildFile(name + ".png"); }
    void check(bool ok, const juce::String& name)
    {
        if (ok)
            return;
        std::cerr << "kr5_window_shots: cannot write " << name << std::endl;
        status = 1;
    }

    juce::File folder;
};
} // namespace

int main(int argc, char** argv)
{
    juce::File folder;
    if (! ShotsProgram::prepare("kr5_window_shots", argc, argv, folder))
        return 2;

    juce::ScopedJuceInitialiser_GUI gui;
    Shots shots(folder);
    {
        ApplicationShell shell([] {});
        if (! shell.initialise(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize))
        {
            std::cerr << "kr5_window_shots: the start-up failed" << std::endl;
            return 1;
        }
        auto* window = shell.getMainWindow();
        window->setTopLeftPosition(20, 20);
        // Before the first tick: no port is open yet.
        shots.window(*window, "window-disconnected");

        // A unit met before, so the picture shows the grid and a page rather
        // than the first reading of the definitions.
        if (! PageTourDriver::seedDefinitions())
            std::cerr << "kr5_window_shots: no definitions cache; the unit is read instead" << std::endl;
        PageTourDriver driver(*window);
        if (! driver.waitConnected(120000))
            std::cerr << "kr5_window_shots: the editor did not connect to the simulated unit" << std::endl;
        pump(200);
        shots.window(*window, "window-connected");
        shots.screen("screen-connected");

        // The preferences, each page.
        if (auto* preferences =
                window->getContent()->getOverlays().get<PreferencesDialogContent>(OverlayId::preferences))
        {
            // The Options page with boxes in both states.
            auto* settings = Kr5GlobalConfiguration::getInstance();
            const bool waitTime = settings->promptManagerWaitTime, search = settings->searchNumberAndName;
            settings->promptManagerWaitTime = settings->searchNumberAndName = false;
            preferences->show();
            for (int page = 0; page < preferences->getCategoryCount(); ++page)
            {
                preferences->selectCategory(page);
                pump(100);
                shots.window(*window, "preferences-" + preferences->getTab(page)->getText().toLowerCase());
            }
            preferences->selectCategory(0);
            preferences->close();
            settings->promptManagerWaitTime = waitTime;
            settings->searchNumberAndName = search;
        }

        // Each menu of the main menu bar, opened as a click would.
        auto& bar = window->getContent()->getControlUnit()->getMenuBar();
        const auto names = window->getContent()->getControlUnit()->getMenuModel()->getMenuBarNames();
        for (int index = 0; index < names.size(); ++index)
        {
            bar.showMenu(index);
            shots.screen("menu-" + names[index].toLowerCase());
            juce::PopupMenu::dismissAllActiveMenus();
            // A dismissed menu fades out: wait until it is gone from the screen.
            pump(600);
        }

        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "KR5-Edit",
                                               "Communication time-out:\nLoad Preset (Query Block States)");
        shots.screen("message-box");
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState(0);
        pump(100);

        window->onMessageBox = [&](juce::Component& box, const juce::String&) { shots.component(box, "about-box"); };
        window->showAboutBox();
        window->onMessageBox = [&](juce::Component& box, const juce::String&)
        { shots.component(box, "message-box-own"); };
        window->showMessage("KR5-Edit",
                            "Another instance of KR5-Edit was trying to start.\nOnly one instance can "
                            "execute at a time.",
                            GenericDialogContent::iconWarningSmall, {}, {}, false, {});
        window->onMessageBox = nullptr;

        juce::TooltipWindow tip(nullptr, 0);
        tip.displayTip(window->getScreenPosition() + juce::Point<int>(170, 30), "Pause Communications");
        shots.screen("tooltip");
        tip.hideTip();

        // The file box, saving and choosing a folder to write in, on a folder
        // that holds a name it cannot show.
        {
            const auto presets = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Presets");
            presets.getChildFile("Live Set").createDirectory();
            presets.getChildFile("Studio").createDirectory();
            for (const char* name : {"Clean Chorus.syx", "Crunch Lead.syx", "Ambient Pad.syx", "Notes.txt"})
                presets.getChildFile(name).replaceWithText("F0 F7");
            std::string unreadable = presets.getFullPathName().toStdString() + "/";
            for (int i = 0; i < 60; ++i)
                unreadable += "\xC1\x81";
            unreadable += ".syx";
            ::close(::open(unreadable.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            const struct
            {
                const char* picture;
                std::function<void()> open;
            } boxes[] = {
                {"file-box-save",
                 [&] {
                     dialogLayer().chooseFileToSave("Save As Bank", presets.getChildFile("Bank 1.syx"), "*.syx",
                                                    nullptr);
                 }},
                {"file-box-folder",
                 [&] {
                     dialogLayer().chooseFolderToWriteIn("Export 2 Presets to a Folder", "Export Here", presets,
                                                         nullptr);
                 }},
            };
            for (const auto& box : boxes)
            {
                box.open();
                shots.screen(box.picture);
                closeEveryDialog();
                pump(300);
            }
            // The next run empties this home with the framework's walk,
            // which must not meet the name.
            ::unlink(unreadable.c_str());
        }

        // The chooser over the connected editor: its second opening has the
        // bank filters; then as a save target, then the name prompt.
        if (auto* target = Kr5CommandTarget::getInstanceWithoutCreating())
        {
            auto& overlays = window->getContent()->getOverlays();
            auto* list = overlays.get<PresetListContent>(OverlayId::presetList);
            target->presets().showPresetList(false);
            list->close();
            target->presets().showPresetList(false);
            pump(200);
            shots.window(*window, "preset-list");
            list->close();
            target->presets().showPresetList(true);
            pump(200);
            shots.window(*window, "preset-list-save");
            list->close();
            if (auto* prompt = overlays.get<BlockLibNameDialog>(OverlayId::blockLibraryName))
            {
                const uint8_t key[16] = {};
                prompt->show(BlockLibNameDialog::saveAs, key, "Warm Lead");
                pump(200);
                shots.window(*window, "block-library-name");
                prompt->cancel();
            }
        }

        // Communication paused: the editor dimmed under the layer, the title
        // saying so.
        window->requestPauseToggle();
        pump(300);
        shots.window(*window, "window-paused");
        window->requestPauseToggle();
        pump(300);

        shell.shutdown();
    }
    return shots.status;
}
