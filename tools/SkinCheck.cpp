/*
 * Examines a packed archive and collects every problem it meets instead of stopping at the first.
 * The entry names are gathered first, because both the test for required entries and the skin's
 * own references are answered from that set. Drawings follow, then the skin document; if that is
 * absent or does not parse, the problems found so far are returned.
 */
#include "SkinCheck.h"

#include "skin/SkinDocument.h"
#include "skin/SkinDrawingCheck.h"

#include <set>

namespace
{
// The three tests are independent, so one root can add three lines. The version is compared as a
// number: "2" and "2.0" both pass, while a missing attribute reads as 0 and is reported.
void checkRoot(const juce::XmlElement& root, juce::StringArray& problems)
{
    if (! root.getTagName().equalsIgnoreCase("SKIN"))
        problems.add("the root is <" + root.getTagName() + ">, not <SKIN>");
    if (root.getStringAttribute("skinEngineVersion").getDoubleValue() != 2.0)
        problems.add("the root's skinEngineVersion is \"" + root.getStringAttribute("skinEngineVersion") +
                     "\", not 2.0");
    if (root.getStringAttribute("skin").isEmpty())
        problems.add("the root names no archive in \"skin\"");
}
} // namespace

juce::StringArray checkSkinArchive(juce::ZipFile& archive)
{
    std::set<juce::String> entries;
    juce::StringArray problems;
    // The insertion fails for a name already in the set. Names differing only in case count as
    // different.
    for (int i = 0; i < archive.getNumEntries(); ++i)
        if (! entries.insert(archive.getEntry(i)->filename).second)
            problems.add("the archive holds \"" + archive.getEntry(i)->filename + "\" twice");

    for (auto* required : {ArchiveEntries::skin, ArchiveEntries::blockLayout, ArchiveEntries::releaseNotes,
                           ArchiveEntries::missingImage})
        if (entries.count(required) == 0)
            problems.add(juce::String("the archive has no \"") + required + "\"");

    // Drawings are checked as the program checks them when it loads the skin.
    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto name = archive.getEntry(i)->filename;
        // The pointer stays null for entries that are not drawings, and the loop passes over them.
        std::unique_ptr<juce::InputStream> drawing(name.endsWithIgnoreCase(".svg") ? archive.createStreamForEntry(i)
                                                                                   : nullptr);
        if (drawing == nullptr)
            continue;
        juce::MemoryBlock bytes;
        drawing->readIntoMemoryBlock(bytes);
        juce::String reason;
        if (SkinDrawingCheck::read(bytes.getData(), bytes.getSize(), reason) == nullptr)
            problems.add("the drawing \"" + name + "\" is refused: " + reason);
    }

    const auto* entry = archive.getEntry(ArchiveEntries::skin);
    std::unique_ptr<juce::InputStream> in(entry != nullptr ? archive.createStreamForEntry(*entry) : nullptr);
    // A missing skin entry was already reported with the required ones, so no line is added here.
    if (in == nullptr)
        return problems;

    juce::XmlDocument document(in->readEntireStreamAsString());
    const auto root = document.getDocumentElement();
    if (root == nullptr)
    {
        problems.add(juce::String(ArchiveEntries::skin) + " is not XML: " + document.getLastParseError());
        return problems;
    }
    checkRoot(*root, problems);

    // The records the program reads, so the check sees what it sees.
    SkinReport report;
    // The document works on the tree that root owns, so root has to stay alive through this call.
    SkinDocument(root.get())
        .reportValueForms(report, [&](const juce::String& name) { return entries.count(name) != 0; });
    problems.addArray(report.lines());
    return problems;
}
