// A newcomer's path through the whole program against the simulated unit:
// keys pressed as the window's peer hands them over, so the focused widget,
// its parents, the window's key listener and the command manager each get
// their turn as they do on a desktop.

#include "NewcomerRig.h"
#include "MessagePump.h"
#include "ScreenGrab.h"
#include "editor/PeerInput.h"
#include "RecordingDialogs.h"

#include "app/Kr5CommandTarget.h"
#include "dialogs/BlockLibNameDialog.h"
#include "dialogs/GenericDialogContent.h"
#include "dialogs/PresetListContent.h"
#include "app/Kr5MenuBarModel.h"
#include "editor/ControlUnitContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "skin/QvsLookAndFeel.h"
#include "ui/DialogLayer.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSRotaryKnob.h"

#include <gtest/gtest.h>

namespace
{
using MK = juce::ModifierKeys;

juce::MenuBarComponent* findMenuBar(juce::Component& c)
{
    if (auto* bar = dynamic_cast<juce::MenuBarComponent*>(&c))
        return bar;
    for (auto* child : c.getChildren())
        if (auto* bar = findMenuBar(*child))
            return bar;
    return nullptr;
}

// The share of the area's pixels two pictures agree on.
double sameShare(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int same = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            same += a.getPixelAt(x, y) == b.getPixelAt(x, y) ? 1 : 0;
    return area.isEmpty() ? 0.0 : (double) same / (double) (area.getWidth() * area.getHeight());
}

// The screen once the window's first paint has reached it: on a loaded
// machine a grab right after the window is placed still shows the bare root,
// and every later picture would differ from that.
juce::Image screenShowing(const juce::Component& window, const juce::File& file)
{
    auto last = grabScreen(file);
    for (int i = 0; i < 40; ++i)
    {
        const auto area = window.getScreenBounds().getIntersection(last.getBounds());
        const auto corner =
            last.isValid() && ! area.isEmpty() ? last.getPixelAt(area.getX(), area.getY()) : juce::Colour();
        int other = 0;
        for (int y = area.getY(); y < area.getBottom(); y += 7)
            for (int x = area.getX(); x < area.getRight(); x += 7)
                other += last.getPixelAt(x, y) != corner ? 1 : 0;
        if (other > 0)
            return last;
        PeerInput::pump(250);
        last = grabScreen(file);
    }
    return last;
}

int brightPixels(const juce::Image& image)
{
    int n = 0;
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
            n += data.getPixelColour(x, y).getBrightness() > 0.6f ? 1 : 0;
    return n;
}
} // namespace

TEST(NewcomerPath, CtrlBOpensTheNamePromptAsAPanelThatEscapeLeaves)
{
    NewcomerRig rig;
    ASSERT_GE(rig.selectBlockCell(), 0);
    ASSERT_TRUE(rig.waitForFocus(*rig.grid, true));
    rig.press('B', MK::commandModifier);
    auto& host = rig.content->getOverlays();
    rig.tickUntil([&] { return host.isShowing(OverlayId::blockLibraryName); }, 3000);
    rig.settle();
    ASSERT_TRUE(host.isShowing(OverlayId::blockLibraryName));
    auto* prompt = host.find(OverlayId::blockLibraryName);
    EXPECT_GT(brightPixels(prompt->createComponentSnapshot(prompt->getLocalBounds())), 200) << "it says what it is";
    rig.press(juce::KeyPress::escapeKey);
    EXPECT_FALSE(host.isShowing(OverlayId::blockLibraryName));
    EXPECT_FALSE(rig.content->isAnyOverlayVisible());
}

TEST(NewcomerPath, EveryOverlayShowsItselfAndARealEscapeGivesTheEditorBack)
{
    NewcomerRig rig;
    ASSERT_GE(rig.selectBlockCell(), 0);
    auto& host = rig.content->getOverlays();
    const struct
    {
        OverlayId id;
        juce::KeyPress key; // the command's key; none: the host opens it as its page does
    } cases[] = {
        {OverlayId::preferences, juce::KeyPress('P', MK::commandModifier, 0)},
        {OverlayId::tuner, juce::KeyPress('T', MK::commandModifier, 0)},
        {OverlayId::blockLibraryName, juce::KeyPress('B', MK::commandModifier, 0)},
        {OverlayId::bankManager, juce::KeyPress('M', MK::commandModifier, 0)},
        {OverlayId::presetList, juce::KeyPress('P', 0, 'p')},
        {OverlayId::browserChooser, {}},
        {OverlayId::sequencer, {}},
        {OverlayId::modifierEditor, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE((int) c.id);
        ASSERT_TRUE(rig.waitForFocus(*rig.grid, true));
        if (c.key.isValid())
            rig.press(c.key);
        else
            host.show(c.id);
        rig.tickUntil([&] { return host.isShowing(c.id); }, 3000);
        rig.settle();
        ASSERT_TRUE(host.isShowing(c.id));
        auto* overlay = host.find(c.id);
        EXPECT_GT(brightPixels(overlay->createComponentSnapshot(overlay->getLocalBounds())), 200)
            << "it says what it is";
        rig.press(juce::KeyPress::escapeKey);
        EXPECT_FALSE(host.isShowing(c.id));
        EXPECT_FALSE(rig.content->isAnyOverlayVisible());
        EXPECT_TRUE(rig.waitForFocus(*rig.grid, false)) << "the focus is back where it was";
    }

    // And the editor's keys work again.
    const int before = rig.sim->getUnit().getCurrentPreset();
    rig.press(juce::KeyPress::pageUpKey, MK::commandModifier);
    EXPECT_EQ(rig.sim->getUnit().getCurrentPreset(), before + 1);
}

// A command's key pressed while the unit is busy says why nothing opens.
TEST(NewcomerPath, ACommandKeyWhileTheUnitIsBusySaysWhyItWaits)
{
    NewcomerRig rig;
    ASSERT_TRUE(rig.waitForFocus(*rig.grid, true));
    auto& host = rig.content->getOverlays();
    // The unit stops answering, so the next preset's load stays under way.
    rig.sim->getUnit().addFault({SimulatedUnit::Fault::silent});
    auto* peer = rig.window->getPeer();
    ASSERT_NE(peer, nullptr);
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::pageUpKey, MK::commandModifier, 0));
    auto* target = Kr5CommandTarget::getInstanceWithoutCreating();
    ASSERT_NE(target, nullptr);
    rig.tickUntil([&] { return ! target->areCommandsEnabled(); }, 100);
    ASSERT_FALSE(target->areCommandsEnabled()) << "the load holds the commands";
    peer->handleKeyPress(juce::KeyPress('P', MK::commandModifier, 0));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FALSE(host.isShowing(OverlayId::preferences));
    EXPECT_TRUE(rig.content->getBubble().isVisible());
    EXPECT_EQ(rig.content->getBubbleText(),
              "\"Preferences\" waits until the unit has finished what it is doing (a Save, a read or a load).");
    rig.sim->getUnit().clearFaults();
}

TEST(NewcomerPath, ATypedPresetNumberGoesThereAndItsReturnOpensNothingElse)
{
    NewcomerRig rig;
    std::vector<juce::String> boxes;
    rig.window->onMessageBox = [&](juce::Component&, const juce::String& title) { boxes.push_back(title); };
    ASSERT_TRUE(rig.waitForFocus(*rig.grid, true));

    // Go To Preset opens the number field's editor; a second Return, as a
    // user presses it to be sure, must not land on a button of the strip.
    rig.press('G', MK::commandModifier);
    ASSERT_NE(dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()), nullptr);
    rig.type("B3");
    rig.press(juce::KeyPress::returnKey);
    rig.press(juce::KeyPress::returnKey);
    EXPECT_EQ(rig.sim->getUnit().getCurrentPreset(), 10) << "B3";
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // The rename commits the name only.
    rig.press(juce::KeyPress::F2Key);
    ASSERT_NE(dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()), nullptr);
    rig.press('A', MK::commandModifier);
    rig.type("Newcomer");
    rig.press(juce::KeyPress::returnKey);
    rig.press(juce::KeyPress::returnKey);
    EXPECT_EQ(rig.sim->getUnit().getEditBufferName().trim(), "Newcomer");
    EXPECT_EQ(rig.sim->getUnit().getCurrentPreset(), 10);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST(NewcomerPath, AClickInThePresetNumberFieldTakesATypedLocationAndEscapePutsTheShownOneBack)
{
    NewcomerRig rig;
    std::vector<juce::String> boxes;
    rig.window->onMessageBox = [&](juce::Component&, const juce::String& title) { boxes.push_back(title); };
    auto* field = rig.content->getControlUnit()->getPresetNumberField();
    ASSERT_NE(field, nullptr);
    const auto clickField = [&]
    {
        // The strip is disabled while the unit loads the last typed preset,
        // which can go on after its number is shown.
        rig.tickUntil([&] { return field->isEnabled() && ! rig.anyRequestActive(); }, 2000);
        PeerInput::click(*field);
        rig.settle();
        // The display hands the window the keyboard a moment after it asked.
        const auto typingInto = []
        { return dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()); };
        for (int i = 0; i < 100 && field->isEditing() && typingInto() == nullptr; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        return typingInto();
    };

    // Typed as shown, and in lower case.
    const struct
    {
        const char* typed;
        int location;
    } rows[] = {{"B3", 10}, {"c5", 20}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.typed);
        auto* editor = clickField();
        ASSERT_NE(editor, nullptr) << "a click opens the field for typing";
        rig.press('A', MK::commandModifier);
        rig.type(r.typed);
        rig.press(juce::KeyPress::returnKey);
        EXPECT_EQ(rig.sim->getUnit().getCurrentPreset(), r.location);
        // Shown as the unit reports it once there.
        const auto shown = juce::String(r.typed).toUpperCase();
        rig.tickUntil([&] { return field->getText() == shown; }, 200);
        EXPECT_EQ(field->getText(), shown);
    }

    // Escape leaves the unit where it is and shows its number again.
    ASSERT_NE(clickField(), nullptr);
    rig.press('A', MK::commandModifier);
    rig.type("P8");
    rig.press(juce::KeyPress::escapeKey);
    EXPECT_EQ(rig.sim->getUnit().getCurrentPreset(), 20);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->getText(), "C5");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST(NewcomerPath, AWheelNotchUpInTheOpenTempoFieldRaisesTheTempoByOne)
{
    NewcomerRig rig;
    auto* field = rig.content->getControlUnit()->getTempoField();
    ASSERT_NE(field, nullptr);
    const int before = rig.sim->getUnit().getTempo();
    PeerInput::click(*field);
    rig.settle();
    ASSERT_TRUE(field->isEditing());
    // Up on this framework is a positive deltaY.
    auto* peer = rig.window->getPeer();
    ASSERT_NE(peer, nullptr);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.25f;
    const auto at = peer->globalToLocal(field->getScreenBounds().getCentre().toFloat());
    peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, at, juce::Time::currentTimeMillis(), wheel);
    rig.settle();
    rig.press(juce::KeyPress::returnKey);
    EXPECT_EQ(rig.sim->getUnit().getTempo(), before + 1);
}

TEST(NewcomerPath, AfterABoxTheWindowIsActiveAndTheFocusIsWhereItWas)
{
    NewcomerRig rig;
    ASSERT_GE(rig.selectBlockCell(), 0);
    const struct
    {
        const char* name;
        std::function<void()> show;
    } boxes[] = {
        {"About box", [&] { rig.window->showAboutBox(); }},
        {"question",
         [&] { dialogLayer().confirm("Question", "Sure?", "OK", "Cancel", nullptr, DialogLayer::Shown::modally); }},
        {"warning", [&] { dialogLayer().alert("Warning", "Careful.", DialogLayer::Shown::modally); }},
    };
    for (const auto& box : boxes)
    {
        SCOPED_TRACE(box.name);
        rig.window->toFront(true);
        ASSERT_TRUE(rig.waitForFocus(*rig.grid, true));
        // The user answers the box once it shows.
        juce::Timer::callAfterDelay(300,
                                    []
                                    {
                                        if (auto* modal = juce::Component::getCurrentlyModalComponent())
                                            modal->exitModalState(0);
                                    });
        box.show();
        EXPECT_TRUE(rig.waitForFocus(*rig.grid, false));
        EXPECT_TRUE(rig.window->isActiveWindow());
    }
}

TEST(NewcomerPath, AFocusedKnobLetsTheEditorsCommandKeysThrough)
{
    NewcomerRig rig;
    const auto focusKnob = [&]
    {
        // The first block whose page shows a knob: not every page has one.
        QVSRotaryKnob* knob = nullptr;
        for (int i = 0; i < GridUnitContent::cellCount && knob == nullptr; ++i)
        {
            const auto id = rig.grid->getCellBlockId(i);
            if (id == 0)
                continue;
            rig.grid->selectBlockById(id);
            rig.settle();
            for (auto* c : rig.content->getEffectEditor()->getView().getWidgets())
                if (auto* k = dynamic_cast<QVSRotaryKnob*>(c); k != nullptr && k->isShowing() && k->isEnabled())
                    knob = k;
        }
        return knob != nullptr && rig.waitForFocus(*knob, true);
    };

    ASSERT_TRUE(focusKnob());
    const int preset = rig.sim->getUnit().getCurrentPreset();
    rig.press(juce::KeyPress::pageUpKey, MK::commandModifier);
    EXPECT_EQ(rig.sim->getUnit().getCurrentPreset(), preset + 1) << "Next Preset";

    ASSERT_TRUE(focusKnob());
    rig.press(juce::KeyPress::F8Key);
    rig.tickUntil([&] { return rig.engine->isPaused(); }, 300);
    EXPECT_TRUE(rig.engine->isPaused()) << "Pause Communications";
}

TEST(NewcomerPath, PausedTheEditorShowsDimmedAndTheTitleSaysSoUntilTheResume)
{
    NewcomerRig rig;
    auto* lf = QvsLookAndFeel::getDefault();
    ASSERT_NE(lf, nullptr);
    auto& content = *rig.content;
    const auto corner = content.getLocalBounds().getTopLeft() + juce::Point<int>(200, 30);
    const auto before = content.createComponentSnapshot(content.getLocalBounds()).getPixelAt(corner.x, corner.y);
    EXPECT_EQ(lf->titleStateText(), " Connected! (simulated unit)");

    ASSERT_TRUE(rig.waitForFocus(*rig.grid, true));
    rig.press(juce::KeyPress::F8Key);
    rig.tickUntil([&] { return rig.engine->isPaused(); }, 300);
    ASSERT_TRUE(rig.engine->isPaused());
    const auto shot = content.createComponentSnapshot(content.getLocalBounds());
    const auto dimmed = shot.getPixelAt(corner.x, corner.y);
    EXPECT_GT(dimmed.getBrightness(), 0.0f) << "the editor shows through";
    EXPECT_LT(dimmed.getBrightness(), before.getBrightness()) << "dimmed";
    EXPECT_NEAR(dimmed.getBrightness(), before.getBrightness() / 2.0f, 0.05f);
    EXPECT_GT(brightPixels(shot.getClippedImage(content.getLocalBounds().withSizeKeepingCentre(700, 200))), 100)
        << "the box says why";
    EXPECT_EQ(lf->titleStateText(), " Paused! (simulated unit)");

    // Space on the layer resumes, as the layer says.
    rig.press(juce::KeyPress::spaceKey);
    rig.tickUntil([&] { return ! rig.engine->isPaused(); }, 300);
    EXPECT_FALSE(rig.engine->isPaused());
    EXPECT_EQ(lf->titleStateText(), " Connected! (simulated unit)");
    const auto after = content.createComponentSnapshot(content.getLocalBounds()).getPixelAt(corner.x, corner.y);
    EXPECT_EQ(after, before);
}

TEST(NewcomerPath, TheEditCommandsOfAnIdleEditorFollowTheCellAndTheClipboard)
{
    NewcomerRig rig;
    auto* target = Kr5CommandTarget::getInstanceWithoutCreating();
    ASSERT_NE(target, nullptr);
    const auto enabled = [&](int id)
    {
        juce::ApplicationCommandInfo info(id);
        target->getCommandInfo(id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    };
    int blockCell = -1, emptyCell = -1;
    for (int i = 0; i < GridUnitContent::cellCount; ++i)
        (rig.grid->getCellBlockId(i) != 0 ? blockCell : emptyCell) = i;
    ASSERT_GE(blockCell, 0);
    ASSERT_GE(emptyCell, 0);
    const auto select = [&](int cell)
    {
        rig.grid->getCell(cell / 4, cell % 4)->triggerClick();
        rig.settle();
        // Idle: the periodic polls run and end on their own.
        for (int i = 0; i < 200; ++i)
            rig.tick();
        rig.tickUntil([&] { return ! rig.anyRequestActive(); });
    };

    const struct
    {
        const char* name;
        int cell;
        bool clipboard;
        bool copy, paste, disconnect, insert;
    } cases[] = {
        {"block, nothing copied", blockCell, false, true, false, true, true},
        {"empty cell, nothing copied", emptyCell, false, false, false, true, true},
        {"block, a block copied", blockCell, true, true, true, true, true},
        {"empty cell, a block copied", emptyCell, true, false, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.clipboard && rig.manager->blockClipboard.block.getSize() == 0)
        {
            select(blockCell);
            rig.press('C', MK::commandModifier);
            rig.tickUntil([&] { return rig.manager->blockClipboard.block.getSize() > 0 && ! rig.anyRequestActive(); });
            ASSERT_GT(rig.manager->blockClipboard.block.getSize(), 0u);
        }
        select(c.cell);
        EXPECT_EQ(enabled(CommandId::copyBlock), c.copy);
        EXPECT_EQ(enabled(CommandId::pasteBlock), c.paste);
        EXPECT_EQ(enabled(CommandId::disconnectAll), c.disconnect);
        EXPECT_EQ(enabled(CommandId::insertBlock), c.insert);
        EXPECT_EQ(enabled(CommandId::cutBlock), c.copy);
        // The menu bar shows the same.
        auto* menus = rig.content->getControlUnit()->getMenuModel();
        const auto block = menus->getMenuForIndex(1, menus->getMenuBarNames()[1]);
        for (juce::PopupMenu::MenuItemIterator it(block); it.next();)
        {
            const auto& item = it.getItem();
            if (item.itemID == CommandId::copyBlock || item.itemID == CommandId::pasteBlock ||
                item.itemID == CommandId::disconnectAll || item.itemID == CommandId::cutBlock)
            {
                EXPECT_EQ(item.isEnabled, enabled(item.itemID)) << item.text;
            }
        }
    }
}

TEST(NewcomerPath, SaveToNewNumberWritesNothingWhenTheUnitChangedPresetWhileItAsked)
{
    NewcomerRig rig;
    RecordingDialogs dialogs;
    auto& unit = rig.sim->getUnit();
    auto* target = Kr5CommandTarget::getInstanceWithoutCreating();
    auto* list = rig.content->getOverlays().get<PresetListContent>(OverlayId::presetList);
    ASSERT_NE(list, nullptr);
    const int edited = unit.getCurrentPreset();
    const int other = edited + 2;
    const int location = edited + 5;
    const auto otherName = unit.getPresetName(other);
    const auto locationName = unit.getPresetName(location);
    ASSERT_NE(otherName, unit.getPresetName(edited));

    // The user picks a location and, while the question is open, someone
    // recalls another preset at the unit.
    dialogs.whileAsking = [&]
    {
        const auto heard = rig.manager->presetReportsFromUnit;
        unit.recallFromPanel(other);
        juce::Thread::sleep(5);
        rig.tickUntil([&] { return rig.manager->presetReportsFromUnit > heard; }, 300);
        rig.settle();
    };
    rig.codes.clear();
    target->presets().showPresetList(true);
    rig.settle();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->getMode(), PresetListContent::chooseTarget);
    list->chooseEntry(location);
    list->deliverPendingReport();
    rig.settle();

    ASSERT_EQ(dialogs.boxes.size(), 2u) << "the question, then why nothing was saved";
    EXPECT_EQ(dialogs.boxes[0].kind, "confirm");
    EXPECT_EQ(dialogs.boxes[1].kind, "alert");
    EXPECT_EQ(unit.getPresetName(location), locationName) << "the location the box named is untouched";
    EXPECT_FALSE(rig.begun(requestSavePreset));

    // Asked again with nothing moving, it saves the preset now in the editor.
    dialogs.whileAsking = nullptr;
    target->presets().showPresetList(true);
    rig.settle();
    list->chooseEntry(location);
    list->deliverPendingReport();
    rig.settle();
    EXPECT_EQ(unit.getPresetName(location), otherName);
}

TEST(NewcomerPath, TheAboutBoxKeepsItsAddressOffItsEdges)
{
    WindowRig rig(WindowRig::Skin::builtIn);
    bool seen = false;
    rig.window->onMessageBox = [&](juce::Component& box, const juce::String&)
    {
        auto& about = dynamic_cast<GenericDialogContent&>(box);
        ASSERT_NE(about.getLink(), nullptr);
        const auto link = about.getLink()->getBounds();
        EXPECT_GE(link.getX(), GenericDialogContent::sideMargin);
        EXPECT_LE(link.getRight(), about.getWidth() - GenericDialogContent::sideMargin);
        EXPECT_GE(about.getTextRect().getX(), 0);
        seen = true;
    };
    rig.window->showAboutBox();
    EXPECT_TRUE(seen);
}

// Without a window manager nothing repaints what a menu covered unless the
// program does; the Help menu stayed drawn behind the box its item opened.
TEST(NewcomerPath, AClosedMenuIsGoneFromTheScreenAtOnceWhetherLeftOrChosenFrom)
{
    NewcomerRig rig;
    rig.window->setTopLeftPosition(0, 0);
    rig.settle();
    auto* bar = findMenuBar(*rig.window);
    ASSERT_NE(bar, nullptr);
    const auto tmp = juce::File::getSpecialLocation(juce::File::tempDirectory);
    const auto before = screenShowing(*rig.window, tmp.getChildFile("kr5-menu-before.png"));
    ASSERT_TRUE(before.isValid());

    for (const bool choose : {false, true})
    {
        SCOPED_TRACE(choose ? "Check for updates chosen" : "left with Escape");
        bar->showMenu(bar->getModel()->getMenuBarNames().size() - 1);
        PeerInput::pump(200);
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE(menu, nullptr);
        const auto area = menu->getScreenBounds().getIntersection(before.getBounds());
        ASSERT_FALSE(area.isEmpty());
        // A box the item opens is answered once the picture is taken.
        auto share = std::make_shared<double>(-1.0);
        juce::Timer::callAfterDelay(150,
                                    [share, before, area, tmp]
                                    {
                                        *share =
                                            sameShare(before, grabScreen(tmp.getChildFile("kr5-menu-after.png")), area);
                                        if (auto* box = juce::Component::getCurrentlyModalComponent())
                                            box->exitModalState(0);
                                    });
        if (choose)
            PeerInput::press(*menu, juce::KeyPress(juce::KeyPress::downKey));
        PeerInput::press(*menu, juce::KeyPress(choose ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
        pumpUntil([&] { return *share >= 0.0; }, 8000);
        // The meters and lamps under it may have moved; the menu's own face
        // would leave well under nine in ten alike.
        EXPECT_GT(*share, 0.9);
        PeerInput::pump(300);
        if (auto* box = juce::Component::getCurrentlyModalComponent())
            box->exitModalState(0);
        PeerInput::pump(100);
    }
}

// A message box's window held the keyboard itself (as the display gives it
// whenever it activates the box): Return and Space did nothing.
TEST(NewcomerPath, AMessageBoxAnswersReturnSpaceAndEscapeAndIsGoneFromTheScreenAtOnce)
{
    NewcomerRig rig;
    rig.window->setTopLeftPosition(0, 0);
    rig.settle();
    const auto tmp = juce::File::getSpecialLocation(juce::File::tempDirectory);
    for (const int code : {juce::KeyPress::returnKey, juce::KeyPress::spaceKey, juce::KeyPress::escapeKey})
    {
        SCOPED_TRACE(juce::KeyPress(code).getTextDescription().toStdString());
        const auto before = screenShowing(*rig.window, tmp.getChildFile("kr5-box-before.png"));
        ASSERT_TRUE(before.isValid());
        struct Seen
        {
            bool closedByKey = false;
            juce::Rectangle<int> area;
            double share = -1.0;
        };
        auto seen = std::make_shared<Seen>();
        juce::Timer::callAfterDelay(
            300,
            [seen, code, before, tmp]
            {
                auto* box = juce::Component::getCurrentlyModalComponent();
                if (box == nullptr)
                    return;
                seen->area = box->getScreenBounds().getIntersection(before.getBounds());
                // As the display leaves it once it has activated the box.
                box->grabKeyboardFocus();
                PeerInput::press(*box, juce::KeyPress(code));
                seen->closedByKey = juce::Component::getCurrentlyModalComponent() == nullptr;
                // Never left waiting on a box the key did not close.
                if (! seen->closedByKey)
                    box->exitModalState(0);
                juce::Timer::callAfterDelay(
                    100,
                    [seen, before, tmp] {
                        seen->share = sameShare(before, grabScreen(tmp.getChildFile("kr5-box-after.png")), seen->area);
                    });
            });
        rig.window->showMessage("Software Update", "No update available.", GenericDialogContent::iconNone, {}, {},
                                false, "OK");
        EXPECT_TRUE(seen->closedByKey);
        ASSERT_TRUE(pumpUntil([&] { return seen->share >= 0.0; }, 8000));
        ASSERT_FALSE(seen->area.isEmpty());
        // The meters and lamps under it may have moved; the box's own face
        // would leave well under nine in ten alike.
        EXPECT_GT(seen->share, 0.9);
    }
}

// After a box in a window of its own closed, the display activated the
// editor's window and gave the keyboard to the window itself: Ctrl+A in the
// Manage view did nothing until a click.
TEST(NewcomerPath, TheKeyboardGoesBackToItsControlWhenTheDisplayActivatesTheWindowAgain)
{
    NewcomerRig rig;
    ASSERT_GE(rig.selectBlockCell(), 0);
    ASSERT_TRUE(rig.waitForFocus(*rig.grid, true));
    PeerInput::pump(100);
    auto* control = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control, rig.window);
    {
        juce::Component box;
        box.setBounds(900, 0, 60, 40);
        box.setWantsKeyboardFocus(true);
        box.addToDesktop(0);
        box.setVisible(true);
        box.grabKeyboardFocus();
        PeerInput::pump(100);
        ASSERT_TRUE(box.hasKeyboardFocus(false));
    }
    // What the display does once the box has gone.
    rig.window->grabKeyboardFocus();
    PeerInput::pump(100);
    EXPECT_EQ(juce::Component::getCurrentlyFocusedComponent(), control);
}
