// Every caption and every drop-down entry of the built-in pages fits the place
// the built-in skin gives it, in the skin's own fonts: nothing is cut to
// "Bypa..." or pressed against a field's edge.

#include "EffectPagesRig.h"
#include "midi/BlockTypeTable.h"
#include "widgets/QVSDropDownEx.h"
#include "widgets/QVSMeterComponent.h"
#include "widgets/QVSRotaryKnob.h"
#include "widgets/QVSSliderComponent.h"

#include <gtest/gtest.h>

namespace
{
// An empty result from collectBlockIdsOfType is final for every type but two: the layout and
// global footswitch types are looked up through getFirstBlockIdOfType instead. A return of 0 means
// the type has no block, and the test below skips such a layout, so 0 must not be shown as a
// block.
uint16_t firstBlockOfType(int32_t type)
{
    juce::Array<uint16_t> ids;
    collectBlockIdsOfType(type, ids);
    if (! ids.isEmpty())
        return ids[0];
    return type == BLOCKTYPE_LAYOUT || type == BLOCKTYPE_GLOBAL_FOOTSWITCH ? (uint16_t) getFirstBlockIdOfType(type)
                                                                           : (uint16_t) 0;
}

float widthOf(const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat(text);
}

// What does not fit, one line per widget.
juce::StringArray misfits(juce::Component& w)
{
    juce::StringArray out;
    // Values keep 3 px from each edge of their field.
    constexpr float margin = 6.0f;
    if (auto* list = dynamic_cast<QVSDropDownEx*>(&w))
    {
        // A caption above is drawn 2 px in from the field's left edge.
        const float room = (float) list->getLabelRect().getWidth() - (list->getLook().labelPosition == 1 ? 2.0f : 0.0f);
        const auto labelFont = list->getLook().labelFont.withHeight(list->getLook().labelFont.getHeight());
        // The check is on total width over all lines, not on where the words break: a label 60 px
        // wide with 2 lines admits a caption of up to 120 px. With labelLines at 0 the caption is
        // not measured.
        if (list->getLook().labelLines > 0 &&
            widthOf(labelFont, list->getLabelText()) > room * (float) list->getLook().labelLines)
            out.add("caption \"" + list->getLabelText() + "\"");
        // Entries are measured at itemFontHeight, whatever height fieldFont itself carries.
        const auto field = list->getLook().fieldFont.withHeight(list->getLook().itemFontHeight);
        // In a field 80 px wide an entry may take 74 px; at 74.5 px it is reported. Each entry is
        // checked by itself, so one list can add several lines.
        for (auto* item : list->getItems())
            if (widthOf(field, item->text) > (float) list->getFieldRect().getWidth() - margin)
                out.add("entry \"" + item->text + "\"");
    }
    else if (auto* knob = dynamic_cast<QVSRotaryKnob*>(&w))
    {
        // A knob whose caption is not a juce::Label, or is null, falls through the cast and
        // reports nothing.
        if (auto* caption = dynamic_cast<juce::Label*>(knob->getCaptionLabel()))
            if (widthOf(caption->getFont(), caption->getText()) > (float) caption->getWidth())
                out.add("caption \"" + caption->getText() + "\"");
    }
    else if (auto* slider = dynamic_cast<QVSSliderComponent*>(&w))
    {
        if (widthOf(slider->getLabelFont().withHeight(slider->getLabelFontHeight()), slider->getDisplayName()) >
            (float) slider->getLabelRect().getWidth())
            out.add("caption \"" + slider->getDisplayName() + "\"");
    }
    else if (auto* meter = dynamic_cast<QVSMeterComponent*>(&w))
    {
        // A meter that hides its caption may keep a text of any width.
        if (meter->getLook().showCaption && widthOf(meter->getLook().captionFont, meter->getLook().captionText) >
                                                (float) meter->getLook().captionRect.getWidth())
            out.add("caption \"" + meter->getLook().captionText + "\"");
    }
    // Widgets of other kinds come here with an empty list, which reads as a fit.
    return out;
}
} // namespace

TEST(PageTextFit, EveryCaptionAndDropDownEntryOfTheBuiltInPagesFits)
{
    PageBench bench(builtInLayouts());
    auto& page = *bench.page;
    int checked = 0;
    for (auto* layout : bench.layouts->layouts)
    {
        // One block stands for the whole type, since the layouts are chosen by type and every
        // variant is set by hand below.
        const auto blockId = firstBlockOfType(layout->blockType);
        if (blockId == 0)
            continue;
        learnSimDefinitions(bench.effects, blockId);
        bench.show(blockId);
        for (auto* variant : layout->variants)
            for (int p = 0; p < variant->pages.size(); ++p)
            {
                // Variant and page index are set before buildPage, and the widgets are fetched
                // after it, so the loop measures the page just built and not the one before.
                page.getView().setVariant(variant);
                page.getView().setPageIndex(p);
                page.buildPage();
                for (auto* w : page.getView().getWidgets())
                {
                    // Counts every widget, with or without text. ADD_FAILURE does not end the
                    // test, so one run lists all misfits.
                    ++checked;
                    for (const auto& misfit : misfits(*w))
                        ADD_FAILURE() << layout->name << " / " << variant->name << " / " << variant->pages[p]->name
                                      << ": " << w->getName() << ": " << misfit << " does not fit";
                }
            }
    }
    // Without this floor the test would pass with nothing measured, for instance if no layout type
    // had a block.
    EXPECT_GT(checked, 500);
}
