/*
 * Builds each pane from the built-in skin and asks it for its skin report, which must have no
 * lines. The table pairs a pane's name with a function that yields its report; the loop calls them
 * one after another, so a pane made inside its function lives just for that call. The grid and the
 * effect page come ready from the rig.
 */
#include "EffectPagesRig.h"
#include "editor/ControlUnitContent.h"
#include "editor/Kr5FootswitchGrid.h"
#include "editor/Kr5MiniControl.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserChooserDlg.h"
#include "librarian/BrowserListComponent.h"
#include "midi/BlockTypeTable.h"

#include <gtest/gtest.h>

#include <functional>

// A name missing from a pane's table leaves its widget out without a word
// on screen, so every section of the built-in skin must bind in full.
TEST(PaneSkinTables, EveryPaneKnowsEveryWidgetOfItsBuiltInSection)
{
    EffectPagesRig rig;
    auto& skin = builtInSkin();
    // The auto return type yields a copy of the report, so it stays valid after the local panel is
    // gone. The same holds for the footswitch grids below.
    auto mini = [&skin](int model)
    {
        Kr5MiniControl panel(&skin);
        panel.buildFromSkin((uint8_t) model);
        return panel.getSkinReport();
    };
    auto footswitches = [&rig](bool global)
    {
        Kr5FootswitchGrid grid(&builtInSkin(), &rig.depot, &rig.controls, global, rig.manager.get(), &rig.texts);
        return grid.getSkinReport();
    };
    const std::pair<const char*, std::function<SkinReport()>> panes[] = {
        {"grid", [&] { return rig.grid->getSkinReport(); }},
        {"effect page", [&] { return rig.page->getView().getSkinReport(); }},
        {"mini panel", [&] { return mini(kr5ModelId); }},
        {"mini panel Mark II", [&] { return mini(kr5MkIIModelId); }},
        {"preset footswitches", [&] { return footswitches(false); }},
        {"global footswitches", [&] { return footswitches(true); }},
        {"strip", [&] { return ControlUnitContent(nullptr, &skin).getSkinReport(); }},
        {"manage view",
         [&]
         {
             BankManagerListContent view;
             view.loadSkin(skin);
             return view.getSkinReport();
         }},
        {"folder dialog", [&] { return BrowserChooserDlg(&skin).getSkinReport(); }},
        {"file list",
         [&]
         {
             BrowserListComponent list;
             list.buildFromSkin(&skin);
             return list.getSkinReport();
         }},
    };
    // Comparing the joined lines with an empty text makes a failure print what the report says.
    for (const auto& [pane, reportOf] : panes)
        EXPECT_EQ(reportOf().lines().joinIntoString("\n"), "") << pane;
}
