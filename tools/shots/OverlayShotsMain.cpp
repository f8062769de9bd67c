// Opens the editor on the simulated unit and writes a PNG of each live
// overlay: the modifier editor with a curve and its marker, the sequencer
// with its stages, the tuner in tune and flat, the cab easy set-up.
//
//   kr5_overlay_shots <folder>
//
// Run it under a headless X server (scripts/shots).

#include "Kr5Resources.h"
#include "tests/PageTourDriver.h"
#include "ShotsProgram.h"
#include "app/ApplicationShell.h"
#include "app/MainAppWindow.h"
#include "app/SimulatedUnitPorts.h"
#include "dialogs/CabEasySetupDlg.h"
#include "dialogs/ModifierDlgContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/Kr5ContentComponent.h"
#include "librarian/BankManagerListContent.h"
#include "midi/PresetLocationNames.h"
#include "midi/SysExFunctions.h"
#include "ui/DialogLayer.h"
#include "requests/PresetManager.h"

#include <iostream>

namespace
{
void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

bool writeShot(MainAppWindow& window, const juce::File& folder, const juce::String& name)
{
    const auto file = folder.getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    const bool ok = out.openedOk() && juce::PNGImageFormat().writeImageToStream(
                                          window.createComponentSnapshot(window.getLocalBounds(), true), out);
    if (! ok)
        std::cerr << "kr5_overlay_shots: cannot write " << name << std::endl;
    return ok;
}

void settle()
{
    auto* manager = PresetManager::getInstanceWithoutCreating();
    for (int i = 0; i < 300 && manager != nullptr && ! manager->isIdle(); ++i)
        pump(10);
    pump(200);
}
// Every question answered OK, every notice dropped: the program shows no box.
struct AnsweringDialogs : DialogLayer
{
    void alert(const juce::String&, const juce::String&, Shown) override {}
    void confirm(const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                 std::function<void(bool)> onAnswer, Shown) override
    {
        if (onAnswer)
            onAnswer(true);
    }
};
} // namespace

int main(int argc, char** argv)
{
    juce::File folder;
    if (! ShotsProgram::prepare("kr5_overlay_shots", argc, argv, folder))
        return 2;

    juce::ScopedJuceInitialiser_GUI gui;
    bool ok = true;
    {
        ApplicationShell shell([] {});
        if (! shell.initialise(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize) ||
            shell.getSimulatedPorts() == nullptr)
        {
            std::cerr << "kr5_overlay_shots: the start-up failed" << std::endl;
            return 1;
        }
        auto* window = shell.getMainWindow();
        auto& unit = shell.getSimulatedPorts()->getUnit();
        window->setTopLeftPosition(20, 20);
        PageTourDriver::seedDefinitions();
        PageTourDriver driver(*window);
        if (! driver.waitConnected(120000))
            std::cerr << "kr5_overlay_shots: the editor did not connect to the simulated unit" << std::endl;
        auto& overlays = window->getContent()->getOverlays();

        // The first block's second parameter, driven by LFO 2A, its curve
        // bent up and the modifier half way.
        const auto block = (uint16_t) unit.getGrid().front();
        window->getContent()->getEffectEditor()->openModifierEditor(block, 2, 2);
        settle();
        if (auto* editor = overlays.get<ModifierDlgContent>(OverlayId::modifierEditor))
        {
            auto set = [&](int16_t attribute, unsigned position, uint16_t value)
            {
                for (auto& c : editor->getControls())
                    if (c->getParameterId() == attribute)
                    {
                        c->setValue(value, position, {});
                        c->notify(QVSEffectParam::eventValueChanged, true, 0);
                    }
                settle();
            };
            set(ModifierDlgContent::source, 0, 3);
            set(ModifierDlgContent::mid, 95, 0);
            unit.sendModifierPosition(64);
            settle();
        }
        ok = writeShot(*window, folder, "overlay-modifier") && ok;
        overlays.closeAll();
        settle();

        // The Controllers block's "Sequencer" tab, as a user opens it.
        PageTourDriver::Family controllers;
        controllers.blockId = 141;
        driver.open(controllers);
        window->getContent()->getEffectEditor()->reselectPage(juce::String("Sequencer"));
        settle();
        ok = writeShot(*window, folder, "overlay-sequencer") && ok;
        overlays.closeAll();
        settle();

        TunerOpening tuner;
        tuner.midiChannel = unit.getMidiChannel();
        overlays.show(OverlayId::tuner, tuner);
        settle();
        for (auto [name, cents] : {std::pair{"overlay-tuner-in-tune", 63}, {"overlay-tuner-flat", 41}})
        {
            unit.sendTunerReading(7, 4, cents);
            pump(300);
            ok = writeShot(*window, folder, name) && ok;
        }
        overlays.closeAll();
        settle();

        // The Manage view over every location, numbered as the running
        // program numbers them.
        const auto showManage = [&]
        {
            ManageOpening manage;
            juce::StringArray numbers;
            buildPresetLocationNames({}, "  ", numbers);
            for (int i = 0; i < SimulatedUnit::presetCount; ++i)
                manage.entries.add({numbers[i], unit.getPresetName(i), {}, i});
            manage.currentIndex = -1;
            overlays.show(OverlayId::bankManager, manage);
            settle();
            return overlays.get<BankManagerListContent>(OverlayId::bankManager);
        };

        // The Manage view after editing: locations 1 and 6 swapped by a
        // plain drag, location 2 copied and pasted at 21.
        {
            AnsweringDialogs answers;
            ScopedDialogLayer scope(answers);
            if (auto* view = showManage())
            {
                auto& grid = view->getGrid();
                grid.setCellSelected(0, true, true, false);
                grid.setDragIndices({0});
                grid.cellsDropped(grid.getCell(5), grid.getCell(0), grid.getCell(5)->dropKind({}), 0);
                settle();
                grid.setCellSelected(1, true, true, false);
                view->copySelected(true);
                settle();
                grid.setCellSelected(20, true, true, false);
                view->paste();
                grid.setCellSelected(-1, false, true, true);
                settle();
            }
            ok = writeShot(*window, folder, "overlay-manage-edited") && ok;
            overlays.closeAll();
            settle();
        }

        // The Manage view after a Save of two renamed locations, the unit
        // keeping the first and storing something else for the second: one
        // green number, one red with its dot.
        {
            AnsweringDialogs answers;
            ScopedDialogLayer scope(answers);
            if (auto* view = showManage())
            {
                for (auto [location, name] : {std::pair{2, "Kept"}, {3, "Lost"}})
                    view->getBankImage().apply(PresetBankEvent::Rename{location, name});
                unit.addFault({SimulatedUnit::Fault::misstore, SYSEX_SAVE_PATCH, 1, 1});
                view->save();
                for (int i = 0; i < 500 && view->getTraffic().getSaveState() != PresetBankTraffic::SaveState::idle; ++i)
                    pump(10);
                settle();
                unit.clearFaults();
            }
            ok = writeShot(*window, folder, "overlay-manage-saved") && ok;

            // Both numbers on the selection, with a neighbour either side.
            if (auto* view = overlays.get<BankManagerListContent>(OverlayId::bankManager))
            {
                auto& grid = view->getGrid();
                for (int location = 1; location <= 4; ++location)
                    grid.setCellSelected(location, true, location == 1, false);
                settle();
            }
            ok = writeShot(*window, folder, "overlay-manage-selection") && ok;

            // The same at the smallest window the program allows.
            const auto normal = window->getBounds();
            if (auto* constrainer = window->getConstrainer())
                window->setSize(constrainer->getMinimumWidth(), constrainer->getMinimumHeight());
            settle();
            ok = writeShot(*window, folder, "overlay-manage-smallest") && ok;
            window->setBounds(normal);
            overlays.closeAll();
            settle();
        }
        // The cab audition's easy set-up over the editor: three of four
        // slots in use, the second scratchpad the unit's last.
        {
            CabEasySetupDlg easySetup(&shell.getSkinManager());
            window->getContent()->addChildComponent(easySetup);
            CabEasySetupRecord record;
            record.presetNumber = 12;
            record.presetName = unit.getPresetName(12);
            record.slots[0] = {true, "066: 4x12 Closed Back V30"};
            record.slots[1] = {true, "131: 2x12 Open Back Blue"};
            record.slots[3] = {true, "200: 1x12 Studio Combo"};
            easySetup.setup(record, 2);
            pump(200);
            ok = writeShot(*window, folder, "overlay-cab-easy-setup") && ok;
            window->getContent()->removeChildComponent(&easySetup);
        }
        shell.shutdown();
    }
    return ok ? 0 : 1;
}
