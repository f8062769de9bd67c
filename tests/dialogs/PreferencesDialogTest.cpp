// The preferences dialog: tabs and pages from the skin, keys, hiding, and
// how it follows the requests, the pause and the zoom.

#include "PreferencesRig.h"
#include "editor/PeerInput.h"
#include "skin/WidgetAttributes.h"

#include <gtest/gtest.h>

namespace
{
const char* const tabNames[] = {"General", "Workspace", "Refresh", "Options"};

// The built-in skin's document as edit leaves it, over the same archive.
std::unique_ptr<SkinManager> skinEdited(const std::function<void(juce::XmlElement& document)>& edit)
{
    // The stream reads the embedded bytes in place (false: no copy) and the ZipFile deletes the
    // stream (true). The archive is gone when this function returns, so loadSkin has to finish
    // with it before then.
    juce::ZipFile archive(
        new juce::MemoryInputStream(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize, false),
        true);
    // Edits go to a deep copy: builtInSkin() is shared by the rigs and by section(), and a change
    // to its tree would leak into other tests.
    auto document = juce::XmlElement(*builtInSkin().getSkinRoot());
    edit(document);
    const auto text = document.toString();
    auto skin = std::make_unique<SkinManager>();
    EXPECT_TRUE(skin->loadSkin(juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()), archive).wasOk());
    return skin;
}

// The built-in skin without one section.
std::unique_ptr<SkinManager> skinWithout(const char* sectionName)
{
    return skinEdited([sectionName](juce::XmlElement& document)
                      { document.removeChildElement(document.getChildByName(sectionName), true); });
}
} // namespace

TEST(PreferencesDialog, TabsAndPagesComeFromTheSkinWithGeneralSelected)
{
    PreferencesRig rig;
    auto& dialog = *rig.dialog;
    const WidgetAttributes a(PreferencesRig::section("PreferencesDialog"));
    const auto column = a.rectangle("categoryBounds");
    const int s = a.integer("categoryTagSpacing"), h = a.integer("categoryHeight");

    ASSERT_EQ(dialog.getCategoryCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        auto* tab = dialog.getTab(i);
        EXPECT_EQ(tab->getText(), tabNames[i]);
        EXPECT_EQ(tab->getComponentID(), juce::String(i));
        // Tabs stack from the column's top with a gap of s above each. With s = 4 and h = 30 they
        // start 4, 38, 72 and 106 below it, and each is 8 narrower than the column.
        EXPECT_EQ(tab->getBounds(), juce::Rectangle<int>(column.getX() + s, column.getY() + s + i * (s + h),
                                                         column.getWidth() - 2 * s, h));
        EXPECT_EQ(tab->isSelected(), i == 0);
        EXPECT_EQ(dialog.getPage(i)->isVisible(), i == 0);
        EXPECT_EQ(dialog.getPage(i)->getBounds(), a.rectangle("userControlBounds"));
    }
    EXPECT_EQ(dialog.getBounds(), juce::Rectangle<int>(0, 0, 1024, 647)) << "the background's size";
    ASSERT_NE(dialog.getCloseButton(), nullptr);
}

TEST(PreferencesDialog, AMissingPageSectionShiftsTheOthersUp)
{
    // The rig keeps a bare pointer to this skin, so the skin is declared first and outlives it. Do
    // not call enabledState on such a rig: it dereferences the Workspace page, which is null here.
    const auto skin = skinWithout("PreferencesWorkspace");
    PreferencesRig rig(skin.get());
    auto& dialog = *rig.dialog;
    ASSERT_EQ(dialog.getCategoryCount(), 3);
    EXPECT_EQ(dialog.getWorkspacePage(), nullptr);
    EXPECT_EQ(dialog.getTab(1)->getText(), "Refresh");
    EXPECT_EQ(dialog.getTab(1)->getComponentID(), "1");
    // The step from tab 1 to tab 2 is measured and must equal the step from 0 to 1, so the absent
    // page leaves no gap.
    EXPECT_EQ(dialog.getTab(1)->getY(),
              dialog.getTab(0)->getY() + (dialog.getTab(2)->getY() - dialog.getTab(1)->getY()));
    dialog.show();
    dialog.keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(dialog.getSelectedCategory(), 2);
    EXPECT_TRUE(dialog.getPromptsPage()->isVisible());

    // Without the dialog's own section there are no categories, and showing it, refreshing the
    // port status and pressing a key must still run through.
    const auto bare = skinWithout("PreferencesDialog");
    PreferencesRig empty(bare.get());
    EXPECT_EQ(empty.dialog->getCategoryCount(), 0);
    empty.dialog->show();
    empty.dialog->refreshMidiStatus();
    EXPECT_FALSE(empty.dialog->keyPressed(juce::KeyPress('a')));
}

TEST(PreferencesDialog, TheFirstCloseOfTheSectionIsTheDialogsOnlyOne)
{
    const auto skin = skinEdited(
        [](juce::XmlElement& document)
        {
            // The copy keeps the original's attributes except its position and goes in at the end,
            // so document order decides which Close is kept. The section owns the added element.
            auto* section = document.getChildByName("PreferencesDialog");
            auto* second = new juce::XmlElement(*section->getChildByAttribute("name", "Close"));
            second->setAttribute("positionX", 3);
            second->setAttribute("positionY", 4);
            section->addChildElement(second);
        });
    PreferencesRig rig(skin.get());
    auto& dialog = *rig.dialog;
    // Placed as the skin's own Close: the copy stands elsewhere.
    const WidgetAttributes first(*PreferencesRig::section("PreferencesDialog").getChildByAttribute("name", "Close"));
    int closes = 0;
    for (auto* child : dialog.getChildren())
        closes += child->getName() == "Close" ? 1 : 0;
    EXPECT_EQ(closes, 1);
    ASSERT_NE(dialog.getCloseButton(), nullptr);
    EXPECT_EQ(dialog.getCloseButton()->getPosition(),
              juce::Point<int>(first.integer("positionX"), first.integer("positionY")));
    OnScreen screen(dialog);
    dialog.show();
    PeerInput::click(*dialog.getCloseButton());
    EXPECT_FALSE(dialog.isVisible()) << "the kept Close is heard";
}

TEST(PreferencesDialog, ArrowsWrapBothWaysAndOtherKeysPassOn)
{
    PreferencesRig rig;
    auto& dialog = *rig.dialog;
    dialog.show();
    const auto down = juce::KeyPress(juce::KeyPress::downKey), up = juce::KeyPress(juce::KeyPress::upKey);
    EXPECT_TRUE(dialog.keyPressed(up));
    EXPECT_EQ(dialog.getSelectedCategory(), 3) << "up from the first selects the last";
    EXPECT_TRUE(dialog.keyPressed(down));
    EXPECT_EQ(dialog.getSelectedCategory(), 0) << "down from the last selects the first";
    // The wrap left the selection at 0, so three downs pass 1, 2 and 3, and each has to hide the
    // page it leaves.
    for (int i = 1; i < 4; ++i)
    {
        dialog.keyPressed(down);
        EXPECT_EQ(dialog.getSelectedCategory(), i);
        EXPECT_TRUE(dialog.getPage(i)->isVisible() && ! dialog.getPage(i - 1)->isVisible());
    }
    for (const auto& key : {juce::KeyPress('a'), juce::KeyPress(juce::KeyPress::returnKey),
                            juce::KeyPress(juce::KeyPress::leftKey), juce::KeyPress(juce::KeyPress::tabKey)})
        EXPECT_FALSE(dialog.keyPressed(key)) << key.getTextDescription();
    EXPECT_TRUE(dialog.isVisible());
}

TEST(PreferencesDialog, EscapeCloseAndAPressOutsideHideItAndItReopensOnTheSamePage)
{
    PreferencesRig rig;
    auto& dialog = *rig.dialog;
    OnScreen screen(dialog);
    const auto frame = dialog.getFrameBounds();

    dialog.show();
    PeerInput::click(*dialog.getTab(1));
    EXPECT_EQ(dialog.getSelectedCategory(), 1) << "a click on a tab selects it";

    PeerInput::click(dialog, juce::ModifierKeys::leftButtonModifier, 0, frame.getPosition() + juce::Point<int>(16, 16));
    EXPECT_TRUE(dialog.isVisible()) << "a press inside the frame does nothing";
    // The frame is smaller than the dialog component, so a point 34 to the left of its corner
    // still reaches the dialog's own mouse handling.
    PeerInput::click(dialog, juce::ModifierKeys::leftButtonModifier, 0, frame.getPosition() - juce::Point<int>(34, 0));
    EXPECT_FALSE(dialog.isVisible()) << "a press outside the frame hides it";
    EXPECT_FALSE(dialog.getWantsKeyboardFocus());

    dialog.show();
    EXPECT_TRUE(dialog.getWorkspacePage()->isVisible()) << "shown again on the page it was left on";
    PeerInput::click(*dialog.getCloseButton());
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    EXPECT_TRUE(PeerInput::press(dialog, juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.getSelectedCategory(), 1);
}

TEST(PreferencesDialog, RequestsThatChangeThePagesDisableItUntilTheirEnd)
{
    PreferencesRig rig;
    auto& dialog = *rig.dialog;
    dialog.show();
    auto& channel = *dialog.getGeneralPage()->getMidiChannelValue();
    for (const auto id : {requestQueryDeviceVersion, requestInitialization, requestRefreshConfig,
                          requestRefreshPresetNames, requestBlockLibraryLoad})
    {
        SCOPED_TRACE(id);
        rig.deliver(id, RequestPhase::begin);
        EXPECT_EQ(rig.enabledState(), 0);
        // Each request writes its own channel number, so text left over from the pass before
        // cannot satisfy the check after the end phase.
        rig.config.midiChannel = (uint8_t) (id + 2);
        rig.deliver(id, RequestPhase::end);
        EXPECT_EQ(rig.enabledState(), 1);
        EXPECT_EQ(channel.getText(), juce::String(id + 2)) << "every page is read again at the end";
    }

    // The stopped phase gives the controls back without reloading: the config already says 16
    // while the label keeps the number from the last completed request.
    rig.deliver(requestInitialization, RequestPhase::begin);
    rig.config.midiChannel = 16;
    rig.deliver(requestInitialization, RequestPhase::stopped);
    EXPECT_EQ(rig.enabledState(), 1) << "a time-out enables";
    EXPECT_NE(channel.getText(), "16") << "but reads nothing again";

    // enabledState does not look at the Refresh page's buttons, so one tab and one of those
    // buttons are asked directly.
    rig.deliver(requestQueryParamDefinitions, RequestPhase::begin);
    EXPECT_TRUE(dialog.getTab(1)->isEnabled()) << "left to the Refresh page";
    EXPECT_FALSE(dialog.getCachePage()->getBlockDefsRefreshBtn()->isEnabled());
    rig.deliver(requestQueryParamDefinitions, RequestPhase::end);
    EXPECT_EQ(rig.enabledState(), 1);
}

TEST(PreferencesDialog, APauseDisablesItAndTheResumeEnablesIt)
{
    PreferencesRig rig;
    auto& dialog = *rig.dialog;
    dialog.show();
    // A pause takes two steps here, as the dialog listens to the window and not to the engine.
    // Until the window reports it, the controls have to stay enabled.
    rig.engine->setPaused(true);
    EXPECT_EQ(rig.enabledState(), 1) << "the engine's state alone changes nothing";
    rig.window.report(true);
    EXPECT_EQ(rig.enabledState(), 0);
    // Only the keyboard changes the page while disabled.
    dialog.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(dialog.getSelectedCategory(), 1);
    rig.engine->setPaused(false);
    rig.window.report(false);
    EXPECT_EQ(rig.enabledState(), 1);
}

TEST(PreferencesDialog, AtTwiceTheSizeEveryPageWidgetStandsAtTwiceItsDesignPosition)
{
    PreferencesRig rig;
    auto& dialog = *rig.dialog;
    juce::Component parent;
    parent.setBounds(0, 0, 2048, 1294);
    parent.addAndMakeVisible(dialog);
    dialog.setScaleFactor(2.0);
    // The second call must leave the scale at 2. Were the factor multiplied onto the last result,
    // the widgets would stand at 4 times their design position.
    dialog.applyScale(true);
    dialog.applyScale(true);

    const auto pageArea = dialog.getPageBounds();
    for (int i = 0; i < dialog.getCategoryCount(); ++i)
    {
        auto& page = *dialog.getPage(i);
        EXPECT_EQ(page.getBounds(), pageArea) << page.getPageName() << " keeps its design bounds";
        for (auto* widget : page.getChildren())
        {
            // isVisible reads the widget's own flag, so widgets on unselected pages are measured
            // too, and just those hidden themselves are left out.
            if (! widget->isVisible())
                continue;
            // Page coordinates become dialog coordinates first. A 50 by 20 widget at (10, 20) on a
            // page at (200, 60) has its design at (210, 80) and must appear at (420, 160), sized
            // 100 by 40.
            const auto design = widget->getBounds() + pageArea.getPosition();
            EXPECT_EQ(parent.getLocalArea(widget, widget->getLocalBounds()), design * 2)
                << page.getPageName() << " " << widget->getName();
        }
    }
}
