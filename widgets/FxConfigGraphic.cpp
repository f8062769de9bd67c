/*
 * Places the boxes of the signal chain and draws them with their connecting lines. Each paint()
 * first runs layoutBoxes(), which rebuilds the shared box array from the effect manager's layout
 * values; the drawing then works from those positions. The connection width ties the two together:
 * the layout spaces columns by it, and the lines meet halfway across each gap.
 */
#include "widgets/FxConfigGraphic.h"

#include "model/Kr5EffectManager.h"

#include <cmath>

namespace
{
constexpr int layoutNumPreFx = 0;

float roundHalfEven(float v)
{
    return std::nearbyint(v);
}
} // namespace

FxConfigGraphic::FxConfigGraphic(Kr5EffectManager* effects) : effectManager(effects) {}

void FxConfigGraphic::setColours(juce::uint32 block, juce::uint32 fxLoop, juce::uint32 link)
{
    if (block == graphicLook.blockColour && fxLoop == graphicLook.fxLoopColour && link == graphicLook.linkColour)
        return;
    graphicLook.blockColour = block, graphicLook.fxLoopColour = fxLoop, graphicLook.linkColour = link;
    repaint();
}

void FxConfigGraphic::layoutBoxes()
{
    // With no manager the boxes and the group count stay as the last layout left them.
    if (effectManager == nullptr)
        return;
    for (auto& box : boxes)
        box = Box();
    groupCount = 0;
    auto valueOf = [this](int param, int missing)
    {
        const auto* record = effectManager->findLayoutValue(0, param);
        return record != nullptr ? (int) record->value : missing;
    };
    // The halving is in whole numbers: a height of 100 and a block height of 25 give 50 - 12 = 38.
    // A block taller than the component starts at 0.
    const float y0 = juce::jmax(0.0f, (float) getHeight() * 0.5f - (float) (graphicLook.blockHeight / 2));
    float x = (float) juce::jmax(0, graphicLook.xOffsetFirstBlock);
    // How many slots come before the FX loop: 0 puts it first, 8 puts it behind them all.
    const int fxLoopBefore = valueOf(layoutNumPreFx, 0);
    int group = 0, previous = 0, i = 0;
    const float step = (float) (graphicLook.blockWidth + graphicLook.connectionWidth);
    for (int slot = 0; slot < 8; ++slot)
    {
        // A slot without a record takes the value of the slot before it, and the first one counts
        // as not parallel.
        const int parallel = valueOf(slot + 1, previous);
        // Leaving a parallel run takes half a connection more, the room paint() uses to bring the
        // lines of stacked boxes back to the middle.
        if (parallel == 0 && previous != 0)
            x += (float) graphicLook.connectionWidth * 0.5f;
        // The loop box goes in ahead of the slot and moves i on, so the slot's own box may only be
        // fetched after this.
        if (slot == fxLoopBefore)
        {
            boxes[i++] = {'A', x, y0, false, (std::uint8_t) ++group};
            x += step;
        }
        auto& box = boxes[i];
        box.label = (char) ('1' + slot);
        box.x = x, box.y = y0;
        // A parallel slot joins the column of the box before it: the boxes already there move up
        // by ySubtractor and the new one goes below the last. With block height 20, separator 10,
        // subtractor 15 and y0 40, two boxes land at 25 and 55, and a third makes it 10, 40 and
        // 70. x stays put, as the column's first box has already advanced it.
        if (parallel != 0)
        {
            box.parallel = true;
            box.group = (std::uint8_t) group;
            if (i > 0)
            {
                for (int back = i - 1; back >= 0 && boxes[back].group == group; --back)
                    boxes[back].y -= (float) graphicLook.ySubtractor;
                box.x = boxes[i - 1].x;
                box.y = boxes[i - 1].y + (float) (graphicLook.blockHeight + graphicLook.ySeparator);
            }
        }
        else
        {
            box.group = (std::uint8_t) ++group;
            x += step;
        }
        ++i;
        previous = parallel;
    }
    // The loop above places "A" only ahead of a slot, so the position after the eighth slot is
    // handled here, where i is 8.
    if (fxLoopBefore == 8)
        boxes[i] = {'A', x, y0, false, 0};
    groupCount = (std::uint8_t) group;
}

void FxConfigGraphic::paint(juce::Graphics& g)
{
    layoutBoxes();
    const float bw = (float) graphicLook.blockWidth, bh = (float) graphicLook.blockHeight,
                hc = (float) graphicLook.connectionWidth * 0.5f;
    const float thickness = (float) graphicLook.connectionHeight;
    const float yMid = (float) getHeight() * 0.5f;
    const auto font = graphicLook.blockFont.withHeight(
        graphicLook.blockHeight < 1 ? 0.1f : (float) juce::jmin(graphicLook.blockHeight, 10000));
    for (const auto& box : boxes)
    {
        g.setColour(juce::Colour(box.label == 'A' ? graphicLook.fxLoopColour : graphicLook.blockColour));
        g.fillRect(box.x, box.y, bw, bh);
        g.setColour(juce::Colour(graphicLook.blockFontColour));
        g.setFont(font);
        g.drawFittedText(juce::String::charToString((juce::juce_wchar)(juce::uint8) box.label),
                         {(int) box.x, (int) box.y, graphicLook.blockWidth, graphicLook.blockHeight},
                         juce::Justification::centred, 1, 1.0f);
        g.setColour(juce::Colour(graphicLook.linkColour));
        const float cy = box.y + bh * 0.5f;
        // Each box draws half a connection to either side, and the neighbour in the next column
        // draws the other half.
        const float left = roundHalfEven(box.x - hc), right = roundHalfEven(box.x + bw + hc);
        // A box on the middle line needs only a straight stub each side. Any other box also gets
        // lines between the middle and its own height, and a further half connection along the
        // middle behind it.
        if (cy == yMid)
        {
            g.drawLine(left, cy, box.x, cy, thickness);
            g.drawLine(box.x + bw, cy, right, cy, thickness);
            continue;
        }
        g.drawLine(left, yMid, box.x - hc, cy, thickness);
        g.drawLine(left, cy, box.x, cy, thickness);
        g.drawLine(box.x + bw, cy, right, cy, thickness);
        g.drawLine(box.x + bw + hc, cy, right, yMid, thickness);
        g.drawLine(box.x + bw + hc, yMid, roundHalfEven(box.x + bw + 2.0f * hc), yMid, thickness);
    }
    // The first and last entries are the ends of the chain, so the lead-in and the arrow attach to
    // them.
    g.drawLine(hc, yMid, roundHalfEven(boxes[0].x - hc), yMid, thickness);
    g.drawArrow({roundHalfEven(boxes[8].x + bw + hc), yMid, (float) getWidth() - hc, yMid}, thickness,
                graphicLook.arrowHeadWidth, graphicLook.arrowHeadLength);
}
