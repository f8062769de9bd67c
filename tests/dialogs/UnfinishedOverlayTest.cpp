// The overlays whose views are still to come must never leave the user in
// front of a black window with no way out.

#include "dialogs/BlockLibNameDialog.h"
#include "dialogs/ModifierDlgContent.h"
#include "dialogs/PreferencesDialogContent.h"
#include "dialogs/PresetListContent.h"
#include "dialogs/SequencerContent.h"
#include "dialogs/TunerContent.h"
#include "librarian/BrowserChooserDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// One row of the table below, with the concrete overlay type hidden behind juce::Component, so a
// single loop can build, show and question overlays of different classes.
struct OverlayCase
{
    const char* name;
    std::function<std::unique_ptr<juce::Component>()> make;
    std::function<void(juce::Component&)> show;
    // The preset list reports its cancel and its owner hides it.
    std::function<bool(juce::Component&)> left = [](juce::Component& c) { return ! c.isVisible(); };
};

// The static_cast is unchecked. It holds because make and show come from the same T, so never pair
// the make of one row with the show of another.
template <typename T> OverlayCase overlay(const char* name, std::function<void(T&)> show)
{
    return {name, [] { return std::make_unique<T>(); }, [show](juce::Component& c) { show(static_cast<T&>(c)); }};
}

// Brightness is the strongest channel over 255, so a pixel counts from 0x9A up (154 / 255 =
// 0.604). Dark backgrounds stay out and light text is counted.
int brightPixels(const juce::Image& image)
{
    int n = 0;
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += data.getPixelColour(x, y).getBrightness() > 0.6f ? 1 : 0;
    return n;
}

const OverlayCase overlays[] = {
    overlay<SequencerContent>("sequencer", [](SequencerContent& o) { o.show(); }),
    overlay<ModifierDlgContent>("modifier", [](ModifierDlgContent& o) { o.show(110, 1); }),
    overlay<PreferencesDialogContent>("preferences", [](PreferencesDialogContent& o) { o.show(); }),
    overlay<BrowserChooserDlg>("folder scan", [](BrowserChooserDlg& o) { o.show(); }),
    overlay<TunerContent>("tuner", [](TunerContent& o) { o.show(1); }),
    overlay<BlockLibNameDialog>("name prompt",
                                [](BlockLibNameDialog& o) { o.show(BlockLibNameDialog::save, nullptr, "Lead"); }),
    []
    {
        // A lambda called on the spot, because this row has to replace the default test for having
        // left after the helper has filled in the rest.
        auto o = overlay<PresetListContent>("preset list", [](PresetListContent& p) { p.setVisible(true); });
        o.left = [](juce::Component& c)
        {
            int32_t code = 0;
            uint16_t value = 0;
            static_cast<PresetListContent&>(c).getResult(code, value);
            return code == PresetListContent::closed;
        };
        return o;
    }(),
};
} // namespace

TEST(UnfinishedOverlay, EachNamesItselfAndEscapeOrAClickLeavesIt)
{
    for (const auto& o : overlays)
    {
        SCOPED_TRACE(o.name);
        for (const bool byKey : {true, false})
        {
            // Each way out gets a fresh overlay, since the one before has already been closed.
            auto c = o.make();
            // The size is set before show, as a snapshot of empty bounds would hold no pixels to
            // count.
            c->setBounds(0, 0, 1024, 640);
            o.show(*c);
            // The overlay has no parent and no window. That is enough here, because isVisible
            // reports just the component's own flag.
            ASSERT_TRUE(c->isVisible());
            EXPECT_GT(brightPixels(c->createComponentSnapshot(c->getLocalBounds())), 200) << "some text is drawn";
            if (byKey)
                EXPECT_TRUE(c->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
            else
            {
                // The event is built by hand and passed straight to mouseDown, so no window has to
                // route it. Position and mouse-down position are both the centre: one click, no
                // drag.
                const auto centre = c->getLocalBounds().getCentre().toFloat();
                auto source = juce::Desktop::getInstance().getMainMouseSource();
                c->mouseDown(juce::MouseEvent(source, centre, {}, 1.0f, 0, 0, 0, 0, c.get(), c.get(),
                                              juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1,
                                              false));
            }
            EXPECT_TRUE(o.left(*c));
        }
    }
}
