/*
 * Turns the text of skin attributes into integers, decimals, flags, rectangles, colours and
 * justification flags, and finds the elements that carry it. The functions keep no state, and the
 * element pointers they hand out belong to the caller's XML tree, so they last only as long as it
 * does. Conversions report no errors: unreadable text becomes a fallback such as 0. Judging the
 * text is a separate path, in which formProblem lets formOf guess the expected form from the
 * attribute's name and then applies a stricter test than the conversions do.
 */
#include "skin/SkinValues.h"

#include "midi/TextUtils.h"

#include <cmath>
#include <limits>

namespace SkinValues
{
const juce::XmlElement* findSection(const juce::XmlElement* root, juce::StringRef sectionName)
{
    return root != nullptr ? root->getChildByName(sectionName) : nullptr;
}

// A null section gives an empty array, so findWidget can pass on a failed section lookup without a
// check of its own.
juce::Array<const juce::XmlElement*> widgetsOf(const juce::XmlElement* section)
{
    juce::Array<const juce::XmlElement*> widgets;
    if (section != nullptr)
        for (auto* child : section->getChildIterator())
            if (child->hasTagName("Widget"))
                widgets.add(child);
    return widgets;
}

const juce::XmlElement* findWidget(const juce::XmlElement* section, juce::StringRef widgetName)
{
    for (auto* widget : widgetsOf(section))
        if (widget->getStringAttribute("name") == widgetName)
            return widget;
    return nullptr;
}

juce::String text(const juce::XmlElement& element, juce::StringRef attribute)
{
    return element.getStringAttribute(attribute);
}

// "-12px" gives -12, while "- 5" gives 0 because the blank after the sign already ends the number.
int toInt(const juce::String& value)
{
    auto p = value.getCharPointer();
    while (p.isWhitespace())
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');
    juce::int64 magnitude = 0;
    // One above the largest int, so that the magnitude of the smallest int, 2147483648, still fits
    // before the sign is applied.
    constexpr juce::int64 limit = juce::int64(std::numeric_limits<int>::max()) + 1;
    while (p.isDigit())
    {
        // Capping at every digit keeps the product far inside 64 bits, however long the digit run
        // is.
        magnitude = juce::jmin(limit, magnitude * 10 + (p.getAndAdvance() - '0'));
    }
    const auto signedValue = negative ? -magnitude : magnitude;
    return (int) juce::jlimit<juce::int64>(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                           signedValue);
}

double toDouble(const juce::String& value)
{
    // "nan" and "1e999" parse; no size or position may take them.
    return parseDecimal(value, 0.0);
}

// The fallback applies only when the attribute is absent; one that is present but empty reads as
// false.
bool toBool(const juce::XmlElement& element, juce::StringRef attribute, bool missing)
{
    return element.getBoolAttribute(attribute, missing);
}

// Position is kept and each side is filled on its own: 10,20,0,30 with 100 and 50 gives
// 10,20,100,30.
juce::Rectangle<int> filledIn(juce::Rectangle<int> r, int width, int height)
{
    return r.withWidth(r.getWidth() == 0 ? width : r.getWidth())
        .withHeight(r.getHeight() == 0 ? height : r.getHeight());
}

juce::Rectangle<int> toRectangle(const juce::String& value)
{
    return juce::Rectangle<int>::fromString(value);
}

juce::Colour toColour(const juce::String& value)
{
    struct Named
    {
        const char* name;
        juce::uint32 argb;
    };
    static constexpr Named names[] = {
        {"qvsYellow", 0xFFFFBC00}, {"qvsYellowDim", 0xFFA47C16}, {"black", 0xFF000000}, {"white", 0xFFFFFFFF}};
    // The match is case-sensitive. "Black" falls through to the hexadecimal rule, which skips the
    // other letters and reads BAC, a colour with zero alpha.
    for (const auto& n : names)
        if (value == n.name)
            return juce::Colour(n.argb);
    return toHexColour(value);
}

// The digits are ARGB, so six of them leave alpha at zero: "FF0000" is a fully transparent red.
juce::Colour toHexColour(const juce::String& value)
{
    return juce::Colour((juce::uint32) value.getHexValue32());
}

int toJustification(const juce::String& value)
{
    struct Named
    {
        const char* name;
        int flags;
    };
    static constexpr Named names[] = {
        {"left", juce::Justification::left},
        {"right", juce::Justification::right},
        {"horizontallyCentred", juce::Justification::horizontallyCentred},
        {"top", juce::Justification::top},
        {"bottom", juce::Justification::bottom},
        {"verticallyCentred", juce::Justification::verticallyCentred},
        {"horizontallyJustified", juce::Justification::horizontallyJustified},
        {"centred", juce::Justification::centred},
        {"centredLeft", juce::Justification::centredLeft},
        {"centredRight", juce::Justification::centredRight},
        {"centredTop", juce::Justification::centredTop},
        {"centredBottom", juce::Justification::centredBottom},
        {"topLeft", juce::Justification::topLeft},
        {"topRight", juce::Justification::topRight},
        {"bottomLeft", juce::Justification::bottomLeft},
        {"bottomRight", juce::Justification::bottomRight},
    };
    for (const auto& n : names)
        if (value == n.name)
            return n.flags;
    // Numbers are taken as the combined flag bits, so "33" equals "centredLeft" (1 + 32); an
    // unknown name gives 0, no flags.
    return toInt(value);
}

namespace
{
enum class Form
{
    any,
    colour,
    rectangle,
    justification
};

// The readers' attribute names follow these patterns ("fontColor",
// "labelTextRectOn", "dlgBounds", "textJustify"); "useFocusRect" is a flag.
Form formOf(const juce::String& attribute)
{
    const auto name = attribute.toLowerCase();
    if (name.contains("color") || name.contains("colour"))
        return Form::colour;
    if (name.contains("justif"))
        return Form::justification;
    if (name.startsWith("use"))
        return Form::any;
    // The pager's gaps are counts of pixels, one of them named "...Bounds".
    if (name.startsWith("pixelbuffer"))
        return Form::any;
    // A state suffix is cut off first, so "labelTextRectOn" is judged by "labeltextrect".
    auto stem = name;
    if (stem.endsWith("on"))
        stem = stem.dropLastCharacters(2);
    else if (stem.endsWith("off"))
        stem = stem.dropLastCharacters(3);
    if (stem.endsWith("rect") || stem.endsWith("bounds") || stem.endsWith("area"))
        return Form::rectangle;
    return Form::any;
}

// A lone "-", a plus sign and empty text all fail; the size of the number is not checked.
bool isNumber(const juce::String& v, bool mayBeNegative)
{
    const auto digits = mayBeNegative && v.startsWithChar('-') ? v.substring(1) : v;
    return digits.isNotEmpty() && digits.containsOnly("0123456789");
}

bool isRectangle(const juce::String& v)
{
    juce::StringArray fields;
    fields.addTokens(v, ",", "");
    if (fields.size() != 4)
        return false;
    // Only x and y may be negative. Blanks stay in the fields, so "10, 1,155,20" fails at its
    // second field.
    for (int i = 0; i < 4; ++i)
        if (! isNumber(fields[i], i < 2))
            return false;
    return true;
}
} // namespace

// Colour and justification names that toColour and toJustification accept, such as "black" or
// "centred", are reported here, as is an empty value wherever the name implies a form.
juce::String formProblem(const juce::String& attribute, const juce::String& value)
{
    const auto quoted = "\"" + value + "\"";
    switch (formOf(attribute))
    {
    case Form::colour:
        if (value.length() != 8 || ! value.containsOnly("0123456789abcdefABCDEF"))
            return "colour " + quoted + " is not 8 hexadecimal digits";
        break;
    case Form::rectangle:
        if (! isRectangle(value))
            return "rectangle " + quoted + " is not x,y,w,h without blanks";
        break;
    case Form::justification:
        if (! isNumber(value, false))
            return "justification " + quoted + " is not a number";
        break;
    case Form::any:
        break;
    }
    return {};
}
} // namespace SkinValues
