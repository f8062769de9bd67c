#include "skin/SkinDrawingCheck.h"

#include "model/XmlSafety.h"
#include "skin/DeferredPngPixelData.h"

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace SkinDrawingCheck
{
namespace
{
juce::String tagOf(const juce::XmlElement& e)
{
    return e.getTagNameWithoutNamespace().toLowerCase();
}

// Exponent digits past these are more than any double holds, and past nine
// the framework's own reader overflows the int it gathers them in.
constexpr int maxExponentDigits = 8;

// A number read the way the framework's reader reads it (leading space, a
// sign, digits with one point, an exponent), but with its exponent gathered
// without overflow: past maxExponentDigits digits, longExponent is set and
// the value is infinite or 0. t is left after the number, or where it was
// when there is none.
double readNumber(juce::String::CharPointerType& t, bool& longExponent)
{
    const auto start = t;
    t = t.findEndOfWhitespace();
    bool negative = false;
    if (*t == '-' || *t == '+')
        negative = t.getAndAdvance() == '-';
    double mantissa = 0.0;
    int scale = 0, significant = 0;
    bool digits = false, point = false;
    for (;; ++t)
    {
        const auto c = *t;
        if (c == '.' && ! point)
        {
            point = true;
            continue;
        }
        if (! juce::CharacterFunctions::isDigit(c))
            break;
        digits = true;
        if (significant < 18 && (significant > 0 || c != '0'))
        {
            mantissa = mantissa * 10.0 + (double) (c - '0');
            ++significant;
            scale -= point ? 1 : 0;
        }
        else if (significant == 0)
            scale = juce::jmax(scale - (point ? 1 : 0), -(1 << 20)); // a leading zero
        else if (! point)
            scale = juce::jmin(scale + 1, 1 << 20); // a digit past what a double keeps
    }
    if (! digits)
    {
        t = start;
        return 0.0;
    }
    if (*t == 'e' || *t == 'E')
    {
        auto e = t + 1;
        bool negativeExponent = false;
        if (*e == '-' || *e == '+')
            negativeExponent = e.getAndAdvance() == '-';
        if (juce::CharacterFunctions::isDigit(*e))
        {
            int exponent = 0, exponentDigits = 0;
            for (; juce::CharacterFunctions::isDigit(*e); ++e)
            {
                if (exponent == 0 && *e == '0')
                    continue;
                if (++exponentDigits <= maxExponentDigits)
                    exponent = exponent * 10 + (int) (*e - '0');
            }
            longExponent = longExponent || exponentDigits > maxExponentDigits;
            if (exponentDigits > maxExponentDigits)
                exponent = 1 << 20;
            scale += negativeExponent ? -exponent : exponent;
            t = e;
        }
    }
    const double v = mantissa == 0.0 ? 0.0 : mantissa * std::pow(10.0, (double) juce::jlimit(-400, 400, scale));
    return negative ? -v : v;
}

// The reader's number: what does not parse or is not finite is 0.
float readerFloat(const juce::String& text)
{
    auto t = text.getCharPointer();
    bool longExponent = false;
    const auto n = (float) readNumber(t, longExponent);
    return std::isfinite(n) ? n : 0.0f;
}

// Whether any number in the text has more exponent digits than the
// framework's reader can gather.
bool hasLongExponent(const juce::String& text)
{
    if (! text.containsAnyOf("eE"))
        return false;
    bool longExponent = false;
    for (auto t = text.getCharPointer(); ! t.isEmpty() && ! longExponent;)
    {
        const auto before = t;
        readNumber(t, longExponent);
        if (t == before)
            ++t;
    }
    return longExponent;
}

// Whether any attribute or text of the drawing has such a number.
bool anyLongExponent(const juce::XmlElement& e)
{
    if (e.isTextElement())
        return hasLongExponent(e.getText());
    for (int i = 0; i < e.getNumAttributes(); ++i)
        if (hasLongExponent(e.getAttributeValue(i)))
            return true;
    for (auto* child : e.getChildIterator())
        if (anyLongExponent(*child))
            return true;
    return false;
}

// The transform list as the reader builds it.
juce::AffineTransform transformOf(juce::String t)
{
    juce::AffineTransform result;
    while (t.isNotEmpty())
    {
        juce::StringArray tokens;
        tokens.addTokens(t.fromFirstOccurrenceOf("(", false, false).upToFirstOccurrenceOf(")", false, false), ", ", "");
        tokens.removeEmptyStrings(true);
        float n[6];
        for (int i = 0; i < 6; ++i)
            n[i] = readerFloat(tokens[i]);

        juce::AffineTransform step;
        if (t.startsWithIgnoreCase("matrix"))
            step = juce::AffineTransform(n[0], n[2], n[4], n[1], n[3], n[5]);
        else if (t.startsWithIgnoreCase("translate"))
            step = juce::AffineTransform::translation(n[0], n[1]);
        else if (t.startsWithIgnoreCase("scale"))
            step = juce::AffineTransform::scale(n[0], n[tokens.size() > 1 ? 1 : 0]);
        else if (t.startsWithIgnoreCase("rotate"))
            step = juce::AffineTransform::rotation(juce::degreesToRadians(n[0]), n[1], n[2]);
        else if (t.startsWithIgnoreCase("skewX"))
            step = juce::AffineTransform::shear(std::tan(juce::degreesToRadians(n[0])), 0.0f);
        else if (t.startsWithIgnoreCase("skewY"))
            step = juce::AffineTransform::shear(0.0f, std::tan(juce::degreesToRadians(n[0])));
        result = step.followedBy(result);
        t = t.fromFirstOccurrenceOf(")", false, false).trimStart();
    }
    return result;
}

// How much a transform can enlarge, as a power of ten, and how far it moves;
// false when it cannot be used at all.
bool magnificationOf(const juce::AffineTransform& t, double& log10Scale, double& shift)
{
    const double m[] = {t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12};
    for (auto v : m)
        if (! std::isfinite(v))
            return false;
    if (std::abs(t.mat02) > maxSize || std::abs(t.mat12) > maxSize)
        return false;
    const double linear = std::abs(t.mat00) + std::abs(t.mat01) + std::abs(t.mat10) + std::abs(t.mat11);
    log10Scale = std::log10(juce::jmax(1.0, linear));
    shift = juce::jmax(std::abs(t.mat02), std::abs(t.mat12));
    return true;
}

// The largest magnitude of any number in the text, infinite past a double.
double largestNumberIn(const juce::String& text)
{
    double most = 0.0;
    auto t = text.getCharPointer();
    while (! t.isEmpty())
    {
        const auto c = *t;
        if (! juce::CharacterFunctions::isDigit(c) && ! (c == '.' && juce::CharacterFunctions::isDigit(t[1])))
        {
            ++t;
            continue;
        }
        const auto start = t;
        bool longExponent = false;
        const double v = readNumber(t, longExponent);
        if (t == start)
            ++t;
        most = juce::jmax(most, std::isfinite(v) ? std::abs(v) : HUGE_VAL);
    }
    return most;
}

// The largest length a style text gives to a property that places or sizes a
// shape; colours and names are left alone.
double largestStyleLength(const juce::String& style)
{
    double most = 0.0;
    juce::StringArray entries;
    entries.addTokens(style, ";{}", "");
    for (const auto& entry : entries)
    {
        const auto name = entry.upToFirstOccurrenceOf(":", false, false).trim().toLowerCase();
        if (name == "stroke-width" || name == "font-size")
            most = juce::jmax(most, largestNumberIn(entry.fromFirstOccurrenceOf(":", false, false)));
    }
    return most;
}

// The largest number among the attributes that place or size what an element draws.
double largestCoordinateOf(const juce::XmlElement& e)
{
    static const char* const names[] = {"x",  "y",      "width", "height",       "cx",        "cy",     "r",  "rx",
                                        "ry", "x1",     "y1",    "x2",           "y2",        "fx",     "fy", "dx",
                                        "dy", "points", "d",     "stroke-width", "font-size", "viewBox"};
    double most = largestStyleLength(e.getStringAttribute("style"));
    for (auto* name : names)
        if (e.hasAttribute(name))
            most = juce::jmax(most, largestNumberIn(e.getStringAttribute(name)));
    return most;
}

// Every id that a url(#id) in the text may name, as the reader cuts it out of
// a whole value and of one entry of a style list.
void addUrlTargets(const juce::String& text, std::set<juce::String>& out)
{
    if (! text.containsIgnoreCase("url"))
        return;
    for (int at = text.indexOfChar('#'); at >= 0; at = text.indexOfChar(at + 1, '#'))
    {
        const auto rest = text.substring(at + 1);
        out.insert(rest.upToFirstOccurrenceOf(")", false, false).trim());
        out.insert(rest.upToLastOccurrenceOf(")", false, false).trim());
    }
}

// The sides of a PNG from its header (already checked whole).
bool pngSides(const juce::MemoryBlock& png, int& width, int& height)
{
    if (png.getSize() < 24)
        return false;
    const auto* b = static_cast<const uint8_t*>(png.getData());
    auto be32 = [](const uint8_t* p)
    { return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3]; };
    const auto w = be32(b + 16), h = be32(b + 20);
    if (w > (uint32_t) maxImageSide || h > (uint32_t) maxImageSide)
        return false;
    width = (int) w;
    height = (int) h;
    return true;
}

// What the reader would do with an <image>: only images carried in the
// drawing are read, only PNG and only once libpng has read it whole, and it
// is scaled to no more than a skin could use.
juce::String imageProblem(const juce::XmlElement& e)
{
    const auto link = e.getStringAttribute("xlink:href");
    if (link.isEmpty())
        return {};
    if (! link.startsWith("data:"))
        return "an image is read from a file";

    const auto comma = link.indexOf(",");
    const auto format = link.substring(5, comma).trim();
    const auto semi = format.indexOf(";");
    if (! format.substring(semi + 1).trim().equalsIgnoreCase("base64"))
        return {};
    const auto mime = format.substring(0, semi).trim();
    if (! mime.equalsIgnoreCase("image/png") && ! mime.equalsIgnoreCase("image/jpeg"))
        return {};
    juce::MemoryOutputStream decoded;
    if (! juce::Base64::convertFromBase64(decoded, link.substring(comma + 1).removeCharacters("\t\n\r ")))
        return {};

    // The reader goes by the bytes, not by the type named.
    const auto bytes = decoded.getMemoryBlock();
    int width = 0, height = 0;
    if (! DeferredPngPixelData::decodesCleanly(bytes) || ! pngSides(bytes, width, height))
        return "an embedded image is not a whole PNG of a usable size";

    for (auto [name, own] : {std::pair<const char*, int>{"width", width}, {"height", height}})
    {
        const auto side = e.hasAttribute(name) ? readerFloat(e.getStringAttribute(name)) : (float) own;
        if (! (side >= 1.0f && side <= (float) maxImageSide))
            return juce::String("an image is scaled to a ") + name + " of " + e.getStringAttribute(name);
    }
    return {};
}

// The scale of an <svg>'s view box to its size.
bool svgMagnification(const juce::XmlElement& e, double& log10Scale)
{
    log10Scale = 0.0;
    double side[2];
    const char* names[] = {"width", "height"};
    for (int i = 0; i < 2; ++i)
    {
        side[i] = e.hasAttribute(names[i]) ? readerFloat(e.getStringAttribute(names[i])) : 512.0;
        if (side[i] > maxSize)
            return false;
        if (side[i] <= 0.0)
            side[i] = 100.0;
    }
    if (! e.hasAttribute("viewBox"))
        return true;
    juce::StringArray box;
    box.addTokens(e.getStringAttribute("viewBox"), ", \t\r\n", "");
    box.removeEmptyStrings(true);
    const double w = readerFloat(box[2]), h = readerFloat(box[3]);
    if (w > 0.0 && h > 0.0)
        log10Scale = std::log10(juce::jmax(1.0, juce::jmax(side[0] / w, side[1] / h)));
    return true;
}

class Walk
{
public:
    juce::String run(const juce::XmlElement& root)
    {
        if (! collect(root, true))
            return "the drawing has more than " + juce::String(maxElements) + " elements";
        if (anyLongExponent(root))
            return "a number's exponent has more than " + juce::String(maxExponentDigits) + " digits";

        std::set<juce::String> styleTargets;
        double styleLength = 0.0; // a class may give any shape these
        for (auto& n : nodes)
            if (tagOf(*n.xml) == "style")
            {
                addUrlTargets(n.xml->getAllSubText(), styleTargets);
                styleLength = juce::jmax(styleLength, largestStyleLength(n.xml->getAllSubText()));
            }

        for (auto& n : nodes)
        {
            const auto& e = *n.xml;
            const auto problem = ownProblem(e, n.log10Scale, n.shift);
            if (problem.isNotEmpty())
                return problem;
            n.ownScale = std::pow(10.0, n.log10Scale);
            n.coordinate = juce::jmax(styleLength, largestCoordinateOf(e));

            for (auto* child : e.getChildIterator())
                if (! child->isTextElement())
                    n.next.push_back(index.at(child));

            std::set<juce::String> targets;
            for (auto* name : {"xlink:href", "href"})
            {
                const auto link = e.getStringAttribute(name);
                if (link.startsWithChar('#'))
                    targets.insert(link.substring(1));
            }
            for (int i = 0; i < e.getNumAttributes(); ++i)
                addUrlTargets(e.getAttributeValue(i), targets);
            if (e.hasAttribute("class"))
                targets.insert(styleTargets.begin(), styleTargets.end());
            for (const auto& id : targets)
            {
                const auto found = ids.find(id);
                if (found != ids.end())
                    n.next.insert(n.next.end(), found->second.begin(), found->second.end());
            }
        }

        if (! visit(0, 1))
            return failure;
        if (nodes[0].log10Scale > std::log10(maxMagnification))
            return "the drawing is scaled up more than " + juce::String(maxMagnification) + " times";
        if (! (nodes[0].reach <= maxReach))
            return "a shape reaches past " + juce::String(maxReach, 0) + " once drawn";
        return {};
    }

private:
    struct Node
    {
        const juce::XmlElement* xml = nullptr;
        std::vector<size_t> next;
        double log10Scale = 0.0; // its own, then with the most any path below adds
        double ownScale = 1.0;   // how much its own transforms enlarge
        double shift = 0.0;      // how far its own transforms move
        double coordinate = 0.0; // its largest own number placing or sizing a shape
        double reach = 0.0;      // how far from its origin anything it draws can land
        int state = 0;           // 0 unseen, 1 on the path being followed, 2 done
        int depth = 0;
        juce::int64 count = 0;
    };

    bool collect(const juce::XmlElement& e, bool isRoot)
    {
        if (nodes.size() >= (size_t) maxElements)
            return false;
        index[&e] = nodes.size();
        Node node;
        node.xml = &e;
        nodes.push_back(node);
        // The reader looks for an id below the root, and skips a <defs> so named.
        if (! isRoot && e.hasAttribute("id") && tagOf(e) != "defs")
            ids[e.getStringAttribute("id")].push_back(nodes.size() - 1);
        for (auto* child : e.getChildIterator())
            if (! child->isTextElement() && ! collect(*child, false))
                return false;
        return true;
    }

    static juce::String ownProblem(const juce::XmlElement& e, double& log10Scale, double& shift)
    {
        log10Scale = 0.0;
        shift = 0.0;
        const auto tag = tagOf(e);
        if (tag == "image")
        {
            const auto problem = imageProblem(e);
            if (problem.isNotEmpty())
                return problem;
        }
        if (tag == "svg" && ! svgMagnification(e, log10Scale))
            return "the drawing's size is past " + juce::String(maxSize);
        for (auto* name : {"transform", "gradientTransform"})
        {
            double scale = 0.0, moved = 0.0;
            if (e.hasAttribute(name) && ! magnificationOf(transformOf(e.getStringAttribute(name)), scale, moved))
                return "a transform is past any usable size";
            log10Scale += scale;
            shift += moved;
        }
        return {};
    }

    bool visit(size_t i, int level)
    {
        auto& n = nodes[i];
        if (n.state == 1)
        {
            failure = "a <" + n.xml->getTagName() + "> refers to itself";
            return false;
        }
        if (level > maxDepth || (n.state == 2 && level + n.depth - 1 > maxDepth))
        {
            failure = "the drawing nests or refers deeper than " + juce::String(maxDepth);
            return false;
        }
        if (n.state == 2)
            return true;

        n.state = 1;
        int depth = 1;
        juce::int64 count = 1;
        double below = 0.0, reachBelow = 0.0;
        for (auto j : n.next)
        {
            if (! visit(j, level + 1))
                return false;
            const auto& m = nodes[j];
            depth = juce::jmax(depth, m.depth + 1);
            count += m.count;
            below = juce::jmax(below, m.log10Scale);
            reachBelow = juce::jmax(reachBelow, m.reach);
            if (count > maxElements)
            {
                failure = "the drawing's references read more than " + juce::String(maxElements) + " elements";
                return false;
            }
        }
        // nodes may not grow here, so n is still valid.
        n.depth = depth;
        n.count = count;
        n.log10Scale += below;
        // An offset of its own (a <use>'s x, a view box's origin) adds to what lies below.
        n.reach = n.ownScale * (n.coordinate + reachBelow) + n.shift;
        n.state = 2;
        return true;
    }

    std::vector<Node> nodes;
    std::map<const juce::XmlElement*, size_t> index;
    std::map<juce::String, std::vector<size_t>> ids;
    juce::String failure;
};
} // namespace

juce::String problemWith(const juce::XmlElement& svg)
{
    return Walk().run(svg);
}

std::unique_ptr<juce::XmlElement> read(const void* data, size_t size, juce::String& reason)
{
    auto svg = parseCheckedXml(data, size, defaultMaxXmlDepth, reason);
    if (svg == nullptr)
    {
        if (reason.isEmpty())
            reason = "not XML";
        return nullptr;
    }
    if (svg->getTagName() != "svg")
    {
        reason = "not an SVG drawing";
        return nullptr;
    }
    reason = problemWith(*svg);
    return reason.isEmpty() ? std::move(svg) : nullptr;
}
} // namespace SkinDrawingCheck
