/*
 * Draws two bracket lines and holds two text labels, laid out from a skin section or from built-in
 * defaults. The create function reads the geometry, colour and label attributes first, then
 * positions the component and records the result as its design bounds. Painting uses the stored
 * line values, while the labels are child components that paint themselves. Scaling is applied to
 * the component and then passed on to each label that exists.
 */
#include "widgets/SliderSwitchLabel.h"

#include "skin/ControlManager.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"

SliderSwitchLabel::SliderSwitchLabel()
{
    setSize(122, 18);
}

std::unique_ptr<SliderSwitchLabel> SliderSwitchLabel::create(const SkinManager* skin, int x, int y)
{
    auto s = std::make_unique<SliderSwitchLabel>();
    const auto* element = skin != nullptr ? SkinValues::findSection(skin->getSkinRoot(), "SliderSwitchLabel") : nullptr;
    if (element != nullptr)
    {
        const WidgetAttributes a(*element);
        s->setSize(a.integer("controlWidth"), a.integer("controlHeight"));
        s->lineColour = a.hexColour("lineColor");
        s->lineWidth = (float) a.decimal("linePixelWidth");
        s->lineTopLength = a.integer("lineTopLength");
        s->lineHeight = a.integer("lineHeight");
        s->line1Offset = {a.integer("line1OffsetX"), a.integer("line1OffsetY")};
        s->line2Offset = {a.integer("line2OffsetX"), a.integer("line2OffsetY")};
        const auto font = ControlManager::fontOf(skin, a.text("labelFont"));
        const auto size = (float) a.decimal("labelFontSize");
        const auto colour = a.hexColour("labelFontColor");
        // Builds one label from four attribute or component names, sharing the font, size and
        // colour read above. The parent shows the label as a child but does not own it, so the
        // result must be stored in label1 or label2.
        auto label = [&](const char* rect, const char* text, const char* justify, const char* name)
        {
            const auto r = a.rectangle(rect);
            auto l = std::make_unique<QVSLabelComponent>(r.getX(), r.getY(), r.getWidth(), r.getHeight(), name, size,
                                                         a.text(text), font, colour,
                                                         juce::Justification(a.justification(justify)));
            s->addAndMakeVisible(*l);
            return l;
        };
        s->label1 = label("label1Rect", "label1String", "label1Justify", "Label1");
        s->label2 = label("label2Rect", "label2String", "label2Justify", "Label2");
    }
    s->setTopLeftPosition(x, y);
    // Must follow both the sizing and the positioning, because it records the bounds as they stand
    // at that moment.
    s->setDesignBounds(s->getBounds());
    return s;
}

void SliderSwitchLabel::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(lineColour));
    const auto l = (float) lineTopLength, v = (float) lineHeight;
    const auto p1 = line1Offset.toFloat(), p2 = line2Offset.toFloat();
    // With the defaults the first bracket runs from (40, 4) to (45, 4) and then down to (45, 17).
    // The second runs from (58, 4) to (63, 4), with its leg at the left end, down to (58, 17).
    g.drawLine(p1.x, p1.y, p1.x + l, p1.y, lineWidth);
    g.drawLine(p1.x + l, p1.y, p1.x + l, p1.y + v, lineWidth);
    g.drawLine(p2.x, p2.y, p2.x + l, p2.y, lineWidth);
    g.drawLine(p2.x, p2.y, p2.x, p2.y + v, lineWidth);
}

void SliderSwitchLabel::applyScale(bool apply)
{
    applyScaleTo(*this, apply);
    for (auto* label : {label1.get(), label2.get()})
        if (label != nullptr)
        {
            label->setScaleFactor(scaleFactor);
            label->applyScale(apply);
        }
}
