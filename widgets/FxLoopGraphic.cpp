/*
 * Draws a line that turns and ends in an arrow at the row chosen by a parameter. setValue() stores
 * the row and asks for a repaint, and paint() gets the row's height from arrowRowY().
 */
#include "widgets/FxLoopGraphic.h"

#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"

std::unique_ptr<FxLoopGraphic> FxLoopGraphic::create(const SkinManager* skin)
{
    auto graphic = std::make_unique<FxLoopGraphic>();
    // A null skin, a missing element or a missing attribute leaves the default line colour.
    const auto* element = skin != nullptr ? SkinValues::findSection(skin->getSkinRoot(), "FxLoopGraphic") : nullptr;
    if (element != nullptr && WidgetAttributes(*element).present("lineColor"))
        graphic->lineColour = WidgetAttributes(*element).hexColour("lineColor");
    return graphic;
}

float FxLoopGraphic::arrowRowY() const
{
    const auto sy = (float) startPoint.y;
    // Fewer than two rows would make the divisor below zero or negative. With 9 rows, a height of
    // 160 and a top at 10, position 3 gives 10 + 3 * 20 = 70.
    if (positionCount < 2)
        return sy;
    return sy + (float) position * ((float) endPoint.y / (float) (positionCount - 1));
}

void FxLoopGraphic::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(lineColour));
    const auto sx = (float) startPoint.x, ex = (float) endPoint.x;
    const auto mid = (float) endPoint.y * 0.5f;
    const auto column = sx + ex * 0.5f;
    const auto rowY = arrowRowY();
    g.drawLine(sx + ex, mid, column, mid, lineWidth);
    g.drawLine(column, mid, column, rowY, lineWidth);
    g.drawArrow({column, rowY, sx, rowY}, lineWidth, arrowHeadWidth, arrowHeadLength);
}

void FxLoopGraphic::setValue(std::uint16_t value, unsigned, const juce::String&)
{
    // Values beyond the last row are ignored and the arrow stays where it was.
    if ((int) value >= positionCount || (int) value == position)
        return;
    position = value;
    repaint();
}
