#include "SkinCheck.h"
#include <set>

namespace
{
enum class ValueKind
{
    text,
    colour,
    rectangle,
    justification
};

// The readers' attribute names follow these patterns ("fontColor",
// "labelTextRectOn", "dlgBounds", "textJustify"); "useFocusRect" is a flag.
ValueKind kindOf(const juce::String& attribute)
{
    const auto name = attribute.toLowerCase();
    if (name.contains("color") || name.contains("colour"))
        return ValueKind::colour;
    if (name.contains("justif"))
        return ValueKind::justification;
    if (name.startsWith("use"))
        return ValueKind::text;
    // The pager's gaps are counts of pixels, one of them named "...Bounds".
    if (name.startsWith("pixelbuffer"))
        return ValueKind::text;
    auto stem = name;
    if (stem.endsWith("on"))
        stem = stem.dropLastCharacters(2);
    else if (stem.endsWith("off"))
        stem = stem.dropLastCharacters(3);
    if (stem.endsWith("rect") || stem.endsWith("bounds") || stem.endsWith("area"))
        return ValueKind::rectangle;
    return ValueKind::text;
}

bool isColour(const juce::String& v)
{
    return v.length() == 8 && v.containsOnly("0123456789abcdefABCDEF");
}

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
    for (int i = 0; i < 4; ++i)
        if (! isNumber(fields[i], i < 2))
            return false;
    return true;
}

juce::String describe(const juce::XmlElement& e)
{
    const auto name = e.getStringAttribute("name");
    return name.isEmpty() ? e.getTagName() : e.getTagName() + "[" + name + "]";
}

struct Checker
{
    std::set<juce::String> entries;
    juce::StringArray problems;

    void checkNames(const juce::String& where, const juce::String& value)
    {
        const bool image = value.endsWithIgnoreCase(".png");
        if ((image || value.endsWithIgnoreCase(".stf")) && entries.count(value) == 0)
            problems.add(where + ": the archive has no " + (image ? "image" : "typeface") + " \"" + value + "\"");
    }

    void checkElement(const juce::XmlElement& e, const juce::String& path)
    {
        const auto here = path + describe(e);
        for (int i = 0; i < e.getNumAttributes(); ++i)
        {
            const auto name = e.getAttributeName(i);
            const auto value = e.getAttributeValue(i);
            const auto where = here + " " + name;
            checkNames(where, value);
            switch (kindOf(name))
            {
            case ValueKind::colour:
                if (! isColour(value))
                    problems.add(where + ": colour \"" + value + "\" is not 8 hexadecimal digits");
                break;
            case ValueKind::rectangle:
                if (! isRectangle(value))
                    problems.add(where + ": rectangle \"" + value + "\" is not x,y,w,h without blanks");
                break;
            case ValueKind::justification:
                if (! isNumber(value, false))
                    problems.add(where + ": justification \"" + value + "\" is not a number");
                break;
            case ValueKind::text:
                break;
            }
        }
        for (auto* child : e.getChildIterator())
            checkElement(*child, here + "/");
    }

    void checkRoot(const juce::XmlElement& root)
    {
        if (! root.getTagName().equalsIgnoreCase("SKIN"))
            problems.add("the root is <" + root.getTagName() + ">, not <SKIN>");
        if (root.getStringAttribute("skinEngineVersion").getDoubleValue() != 2.0)
            problems.add("the root's skinEngineVersion is \"" + root.getStringAttribute("skinEngineVersion") +
                         "\", not 2.0");
        if (root.getStringAttribute("skin").isEmpty())
            problems.add("the root names no archive in \"skin\"");
    }
};
} // namespace

juce::StringArray checkSkinArchive(juce::ZipFile& archive)
{
    Checker checker;
    for (int i = 0; i < archive.getNumEntries(); ++i)
        if (! checker.entries.insert(archive.getEntry(i)->filename).second)
            checker.problems.add("the archive holds \"" + archive.getEntry(i)->filename + "\" twice");

    for (auto* required : {ArchiveEntries::skin, ArchiveEntries::blockLayout, ArchiveEntries::releaseNotes,
                           ArchiveEntries::missingImage})
        if (checker.entries.count(required) == 0)
            checker.problems.add(juce::String("the archive has no \"") + required + "\"");

    const auto* entry = archive.getEntry(ArchiveEntries::skin);
    std::unique_ptr<juce::InputStream> in(entry != nullptr ? archive.createStreamForEntry(*entry) : nullptr);
    if (in == nullptr)
        return checker.problems;

    juce::XmlDocument document(in->readEntireStreamAsString());
    const auto root = document.getDocumentElement();
    if (root == nullptr)
    {
        checker.problems.add(juce::String(ArchiveEntries::skin) + " is not XML: " + document.getLastParseError());
        return checker.problems;
    }
    checker.checkRoot(*root);
    checker.checkElement(*root, {});
    return checker.problems;
}
