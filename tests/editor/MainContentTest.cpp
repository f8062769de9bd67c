// The main content with skinned panes: zoom, the order in which requests and
// selections are heard, and the bubble's style.

#include "PaneSkin.h"
#include "dialogs/BlockLibNameDialog.h"
#include "dialogs/ModifierDlgContent.h"
#include "dialogs/PausedCommContent.h"
#include "dialogs/PreferencesDialogContent.h"
#include "dialogs/PresetListContent.h"
#include "dialogs/SequencerContent.h"
#include "dialogs/TunerContent.h"
#include "editor/ControlUnitContent.h"
#include "editor/EffectEditorContent.h"
#include "editor/GridUnitContent.h"
#include "editor/Kr5ContentComponent.h"
#include "librarian/BankManagerListContent.h"
#include "librarian/BrowserChooserDlg.h"

#include <gtest/gtest.h>

namespace
{
// Puts the effect page at y 367. With the 280 high page expected below, it ends at 367 + 280 =
// 647, the bottom edge of the content.
const char* pageSection = "<EffectEditorSkin background=\"page.png\" positionX=\"0\" positionY=\"367\"/>";

} // namespace

TEST(MainContent, TwiceAsWideZoomsEveryPaneAndOverlayByTwoAndKeepsTheirChildrensBounds)
{
    // Declared before the content, which is given a pointer into it, so that the content is
    // destroyed first.
    PaneSkin skin(PaneSkin::strip() + pageSection);
    Kr5ContentComponent content(nullptr, 1024, 647, nullptr, nullptr, &skin.skin);
    auto* strip = content.getControlUnit();
    auto* page = content.getEffectEditor();
    EXPECT_EQ(strip->getBounds(), juce::Rectangle<int>(0, 0, 64, 20)) << "the strip is its background's size";
    EXPECT_EQ(page->getBounds(), juce::Rectangle<int>(0, 367, 1024, 280));
    const auto ledBounds = strip->getMidiInLed()->getBounds();

    juce::ResizableWindow window("test", juce::Colours::black, false);
    window.setContentNonOwned(&content, false);
    // Doubles both sides, 2048 / 1024 = 1294 / 647 = 2. It comes after attaching because the
    // window fits the content to its own size at that point.
    content.setSize(2048, 1294);

    EXPECT_DOUBLE_EQ(strip->getScaleFactor(), 2.0);
    EXPECT_DOUBLE_EQ(page->getScaleFactor(), 2.0);
    // The three panes and the nine overlays that are children of the content. The exchange window
    // is left out because it has no parent here and so takes no zoom from the content.
    const juce::Component* zoomed[] = {strip,
                                       content.getGridUnit(),
                                       page,
                                       content.getOverlays().get<PresetListContent>(OverlayId::presetList),
                                       content.getOverlays().get<ModifierDlgContent>(OverlayId::modifierEditor),
                                       content.getOverlays().get<PreferencesDialogContent>(OverlayId::preferences),
                                       content.getOverlays().get<TunerContent>(OverlayId::tuner),
                                       content.getOverlays().get<BlockLibNameDialog>(OverlayId::blockLibraryName),
                                       content.getOverlays().get<BankManagerListContent>(OverlayId::bankManager),
                                       content.getOverlays().get<PausedCommContent>(OverlayId::pausedComm),
                                       content.getOverlays().get<SequencerContent>(OverlayId::sequencer),
                                       content.getOverlays().get<BrowserChooserDlg>(OverlayId::browserChooser)};
    for (auto* c : zoomed)
    {
        SCOPED_TRACE(c->getName());
        EXPECT_EQ(c->getTransform(), juce::AffineTransform::scale(2.0f));
    }
    // getBounds leaves the transform out. On the content the page now covers y 734 to 1294, twice
    // 367 to 647, while its own numbers stay as they were.
    EXPECT_EQ(page->getBounds(), juce::Rectangle<int>(0, 367, 1024, 280)) << "zoomed by transform, not moved";
    EXPECT_EQ(strip->getMidiInLed()->getBounds(), ledBounds) << "no relayout of the strip's widgets";
    // The LED is told the factor but must not apply it as a transform too: its pane already
    // doubles it, and a second doubling would make 4.
    EXPECT_DOUBLE_EQ(dynamic_cast<QVSResizableComponent*>(strip->getMidiInLed())->getScaleFactor(), 2.0);
    EXPECT_TRUE(strip->getMidiInLed()->getTransform().isIdentity()) << "only the pane carries the zoom";
    // Unlike the panes, the bar is zoomed by its bounds: 128, 623, 768 and 20 are each doubled.
    EXPECT_EQ(content.getProgressBar().getBounds(), juce::Rectangle<int>(256, 1246, 1536, 40));
    window.clearContentComponent();
}

TEST(MainContent, TheBubbleStyleComesFromItsSkinSectionAndAbsentValuesAreZero)
{
    const struct
    {
        const char* section;
        // A section without fontSize gives 0, which reads back as 0.1 because juce::Font does not
        // go below that height.
        float height;
        int popTime;
    } rows[] = {
        {"<PauseModeBubbleMsgSkin font=\"_s.stf\" fontSize=\"20\" bubblePopTime=\"3000\"/>", 20.0f, 3000},
        {"<PauseModeBubbleMsgSkin font=\"_s.stf\"/>", 0.1f, 0},
        {"", 12.0f, 2000},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.section);
        PaneSkin skin(r.section);
        // The skin is handed over in the constructor, so each row needs its own content.
        Kr5ContentComponent content(nullptr, 1024, 647, nullptr, nullptr, &skin.skin);
        EXPECT_EQ(content.getBubblePopTime(), r.popTime);
        content.showBubbleMessage("Paused", -1);
        EXPECT_TRUE(content.getBubble().isVisible());
        EXPECT_FLOAT_EQ(content.getBubbleFont().getHeight(), r.height);
        // Put up while the first message is still showing, with no message loop run in between.
        content.showBubbleMessage("Until clicked", 0);
        EXPECT_TRUE(content.getBubble().isVisible());
    }
}
