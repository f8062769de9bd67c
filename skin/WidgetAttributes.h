#pragma once

#include "skin/SkinValues.h"

// One skin element read by the value rules. The style readers and builders
// differ only in which rule a value takes and what a missing value gives;
// this says both in one call per attribute.
class WidgetAttributes
{
public:
    explicit WidgetAttributes(const juce::XmlElement& e) : element(e) {}

    juce::String text(juce::StringRef name) const { return SkinValues::text(element, name); }
    bool has(juce::StringRef name) const { return text(name).isNotEmpty(); }
    bool present(juce::StringRef name) const { return element.hasAttribute(name); }

    int integer(juce::StringRef name) const { return SkinValues::toInt(text(name)); }
    // A missing attribute gives the fallback; a present one is read, even empty.
    double decimal(juce::StringRef name, double missing = 0.0) const
    {
        return present(name) ? SkinValues::toDouble(text(name)) : missing;
    }
    bool flag(juce::StringRef name, bool missing = false) const { return SkinValues::toBool(element, name, missing); }
    juce::Rectangle<int> rectangle(juce::StringRef name) const { return SkinValues::toRectangle(text(name)); }
    // "bounds" when given, else the four placement attributes.
    juce::Rectangle<int> placement() const
    {
        if (has("bounds"))
            return rectangle("bounds");
        return {integer("positionX"), integer("positionY"), integer("width"), integer("height")};
    }
    // Hexadecimal digits only: the rule of the control styles.
    juce::uint32 hexColour(juce::StringRef name) const { return SkinValues::toHexColour(text(name)).getARGB(); }
    // With the skin's colour names: the rule of the widget builders.
    juce::uint32 colour(juce::StringRef name) const { return SkinValues::toColour(text(name)).getARGB(); }
    int justification(juce::StringRef name) const { return SkinValues::toJustification(text(name)); }
    juce::Image image(juce::StringRef name) const { return SkinValues::toImage(text(name)); }
    // Images are written only when named, so an earlier value stays.
    void imageInto(juce::StringRef name, juce::Image& target) const
    {
        if (has(name))
            target = image(name);
    }

private:
    const juce::XmlElement& element;
};
