// Builds resources.zip: draws every image of the image table, converts the
// typefaces, adds the documents of resources/, checks the skin against the
// result and only then replaces the archive.
//
//   kr5_resgen --fonts <DejaVu folder> --resources <resources/> --out <resources.zip>

#include "ImageTable.h"
#include "SkinCheck.h"
#include "Theme.h"
#include "Typefaces.h"
#include <juce_events/juce_events.h>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace
{
// One archive entry, held complete in memory until pack() writes it. The compression is the level
// handed to the zip builder, from 0 for stored to 9 for smallest.
struct Entry
{
    juce::String name;
    juce::MemoryBlock data;
    // PNG and typeface streams are compressed already.
    int compression;
};

// Gives the argument that follows the option. An option in last place reads past the end of the
// array, which StringArray answers with an empty string, so main() treats it like a missing one.
juce::String argument(const juce::StringArray& args, const juce::String& option)
{
    const auto i = args.indexOf(option);
    return i >= 0 ? args[i + 1] : juce::String();
}

// Returns the exit code for failure, so main() can report and leave in one statement.
int fail(const juce::String& message)
{
    std::cerr << "kr5_resgen: " << message << std::endl;
    return 1;
}

// Has to run before addImages(): three of the typefaces also become the theme's faces, which the
// images' texts are drawn with. The others only go into the archive. The first typeface that
// cannot be made ends the loop, with the reason filled in by the maker.
bool addTypefaces(const juce::File& fontsFolder, std::vector<Entry>& entries, juce::String& reason)
{
    TypefaceMaker maker(fontsFolder);
    for (auto& row : typefaceTable())
    {
        auto typeface = maker.make(row, reason);
        if (typeface == nullptr)
            return false;
        entries.push_back({row.entry, serialise(*typeface), 0});
        const juce::String name(row.entry);
        if (name == "_s.stf")
            Theme::setFace(Theme::Face::regular, typeface);
        else if (name == "_sb.stf")
            Theme::setFace(Theme::Face::bold, typeface);
        else if (name == "_qts.stf")
            Theme::setFace(Theme::Face::condensed, typeface);
    }
    return true;
}

// This is where the table's rows are actually drawn, one after the other in table order.
void addImages(std::vector<Entry>& entries)
{
    juce::PNGImageFormat png;
    for (auto& row : imageTable())
    {
        juce::MemoryOutputStream out;
        png.writeImageToStream(render(row), out);
        entries.push_back({row.name, out.getMemoryBlock(), 0});
    }
}

bool addDocuments(const juce::File& folder, std::vector<Entry>& entries, juce::String& reason)
{
    // All three documents are required, so the first unreadable one ends the run. They are text
    // and go in at level 9.
    for (auto* name : {ArchiveEntries::skin, ArchiveEntries::blockLayout, ArchiveEntries::releaseNotes})
    {
        juce::MemoryBlock data;
        if (! folder.getChildFile(name).loadFileAsData(data))
        {
            reason = "cannot read " + folder.getChildFile(name).getFullPathName();
            return false;
        }
        entries.push_back({name, std::move(data), 9});
    }
    return true;
}

juce::MemoryBlock pack(const std::vector<Entry>& entries)
{
    // A fixed entry time, so one source tree always gives the same archive.
    const juce::Time fixedTime(2026, 0, 1, 0, 0, 0, 0, false);
    juce::ZipFile::Builder builder;
    // The builder owns and deletes the streams, but they only refer to the entries' data without
    // copying it. The entries must stay unchanged until writeToStream() is done.
    for (auto& e : entries)
        builder.addEntry(new juce::MemoryInputStream(e.data, false), e.compression, e.name, fixedTime);
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}
} // namespace

int main(int argc, char** argv)
{
    // The archive stores local times; the same everywhere keeps it reproducible.
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new zone, before any time is converted for the archive.
    tzset();
    juce::ScopedJuceInitialiser_GUI juce;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(argv[i]);
    const auto fonts = argument(args, "--fonts");
    const auto resources = argument(args, "--resources");
    const auto out = argument(args, "--out");
    if (fonts.isEmpty() || resources.isEmpty() || out.isEmpty())
        return fail("usage: kr5_resgen --fonts <folder> --resources <folder> --out <resources.zip>");

    std::vector<Entry> entries;
    juce::String reason;
    if (! addTypefaces(juce::File(fonts), entries, reason))
        return fail(reason);
    addImages(entries);
    if (! addDocuments(juce::File(resources), entries, reason))
        return fail(reason);
    const auto archive = pack(entries);

    // The check reads the packed bytes themselves, again without a copy, so the archive has to
    // outlive both the stream and the zip reader.
    juce::MemoryInputStream archiveStream(archive, false);
    juce::ZipFile zip(archiveStream);
    // The target is not touched until this has passed; a failed check leaves the previous archive
    // in place.
    const auto problems = checkSkinArchive(zip);
    if (! problems.isEmpty())
        return fail("the skin check failed:\n  " + problems.joinIntoString("\n  "));

    const juce::File target(out);
    // The temporary file lies beside the target and replaces it only after all bytes are written,
    // so a failed write does not leave half an archive under the target's name.
    juce::TemporaryFile temporary(target);
    if (! temporary.getFile().replaceWithData(archive.getData(), archive.getSize()) ||
        ! temporary.overwriteTargetFileWithTemporary())
        return fail("cannot write " + target.getFullPathName());

    std::cout << "kr5_resgen: " << entries.size() << " entries, " << archive.getSize() << " bytes in "
              << juce::roundToInt(juce::Time::getMillisecondCounterHiRes() - start) << " ms" << std::endl;
    return 0;
}
