// Every page of every variant of every family in the built-in layout file,
// built by the real editor against the simulated unit once the block's values
// have arrived: each control has its widget, drop-downs have entries, knobs
// and readouts show a text, and no image falls back to the placeholder.

#include "ConnectedProgram.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSDropDownEx.h"
#include "widgets/QVSRotaryKnob.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
// Counts pixels that are nearly pure magenta, the colour taken here as the mark of the placeholder
// image. With these limits (255, 0, 255) counts, while (240, 0, 240) does not, so a dark or tinted
// magenta in real artwork is not mistaken for it.
int placeholderPixels(const juce::Image& image)
{
    int n = 0;
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = data.getPixelColour(x, y);
            n += c.getRed() > 245 && c.getGreen() < 10 && c.getBlue() > 245 ? 1 : 0;
        }
    return n;
}

// Pages the page does not build from its control lists.
bool isSpecialPage(uint16_t blockId, const juce::String& name)
{
    // Both the block id and the page name must match, so a page called "Global" in another family
    // is still checked control by control.
    return (blockId == 1 && (name == "Preset" || name == "Global")) ||
           (blockId == 141 && (name == "Sequencer" || name == "Modifiers"));
}

// A control the page builds whatever the firmware and the other values are,
// and that edits one parameter.
bool alwaysBuilt(const EditorControl& c)
{
    using T = ParamControlUtilities::ControlType;
    // A firmware gate or a controlling parameter can leave a control out at run time, and the
    // listed types edit nothing by themselves. Demanding a widget for one of them would fail on a
    // correctly built page.
    return c.parameter.set && c.firmwareGate.flags == 0 && ! c.controllingParameter.set && c.controlType != T::spacer &&
           c.controlType != T::verticalDivider && c.controlType != T::fxLoopGraphic &&
           c.controlType != T::fxConfigGraphic;
}
} // namespace

TEST(WholeProgramConnected, EveryPageOfEveryFamilyBuildsWithEveryWidgetFilled)
{
    auto* program = ConnectedProgram::get();
    ASSERT_NE(program, nullptr);
    auto& driver = *program->driver;

    const auto families = PageTourDriver::families();
    // Guards against a layout that loads only in part: with few or no families the loops below
    // would pass without checking much.
    EXPECT_GE(families.size(), 31);
    int pages = 0, widgets = 0;
    for (const auto& family : families)
    {
        SCOPED_TRACE(family.name.toStdString());
        // Must succeed before driver.page() is dereferenced, and a failure ends the whole test
        // instead of skipping the family.
        ASSERT_TRUE(driver.open(family));
        auto& page = *driver.page();
        for (auto* variant : family.layout->variants)
            for (int p = 0; p < variant->pages.size(); ++p)
            {
                const auto& layoutPage = *variant->pages[p];
                SCOPED_TRACE((variant->name + " / " + layoutPage.name).toStdString());
                page.updatePageTabs();
                // The variant goes in before the index, because p counts within this variant's
                // pages. Building comes next, and the values are refreshed last, once there are
                // widgets to show them.
                page.getView().setVariant(variant);
                page.getView().setPageIndex(p);
                page.buildPage();
                page.refreshPageValues();
                ++pages;

                for (auto* c : page.getView().getWidgets())
                {
                    ASSERT_NE(c, nullptr);
                    ++widgets;
                    if (auto* list = dynamic_cast<QVSDropDownEx*>(c))
                    {
                        EXPECT_FALSE(list->getItems().isEmpty()) << "empty drop-down " << c->getName();
                    }
                    if (auto* knob = dynamic_cast<QVSRotaryKnob*>(c))
                    {
                        // An assertion, not an expectation, because the next line dereferences the
                        // readout.
                        ASSERT_NE(knob->getReadout(), nullptr) << "no readout under " << c->getName();
                        EXPECT_TRUE(knob->getReadout()->getText().isNotEmpty()) << "no text on " << c->getName();
                    }
                    if (auto* readout = dynamic_cast<MorvikFxReadout*>(c))
                    {
                        EXPECT_TRUE(readout->getText().isNotEmpty()) << "no text on " << c->getName();
                    }
                }
                if (! isSpecialPage(family.blockId, layoutPage.name))
                {
                    // The block is found from the inside out: the control's own effectId, then the
                    // page's, then the family's blockId. With 0 on both control and page in family
                    // 141, the widget is looked up under 141.
                    const int16_t block = layoutPage.effectId != 0 ? layoutPage.effectId : (int16_t) family.blockId;
                    using List = const juce::OwnedArray<EditorControl>*;
                    for (List list :
                         std::initializer_list<List>{&variant->controls, &layoutPage.pageControls,
                                                     &layoutPage.parameterControls, &layoutPage.mixerControls})
                        for (auto* c : *list)
                        {
                            if (! alwaysBuilt(*c))
                                continue;
                            const auto b = c->effectId != 0 ? (int16_t) c->effectId : block;
                            EXPECT_NE(page.findWidget(b, c->parameter.value), nullptr) << "no widget for " << c->name;
                        }
                }
                // Taking the snapshot paints the page and its children, so images are checked as
                // drawn and not merely as loaded.
                EXPECT_EQ(placeholderPixels(page.createComponentSnapshot(page.getLocalBounds())), 0)
                    << "an image fell back to the placeholder";
                // Lets requests started by this page finish, for at most 5000 ms, so that they do
                // not run on into the next page.
                PageTourDriver::waitFor([] { return ! PageTourDriver::anyRequestActive(); }, 5000);
            }
    }
    std::cout << families.size() << " families, " << pages << " pages built, " << widgets << " widgets" << std::endl;
    EXPECT_GT(pages, 100);
}
