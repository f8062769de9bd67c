// The page tour run as a person would run it (scripts/shots): its pictures of
// every family's first page are read back and checked pixel by pixel.

#include "ShotPictures.h"
#include "TestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
// The families of the built-in layout file that a block shows: all but the
// modifier editor's.
juce::StringArray layoutFamilies()
{
    // A layout file that can't be parsed gives an empty list, which the test catches by asking for
    // at least 31 families before its loop; an empty loop would otherwise check no picture.
    juce::StringArray names;
    const auto xml = juce::parseXML(juce::File(KR5_SOURCE_DIR).getChildFile("resources/__block_layout.xml"));
    if (xml == nullptr)
        return names;
    if (auto* layouts = xml->getChildByName("EffectLayouts"))
        for (auto* family : layouts->getChildWithTagNameIterator("EditorControls"))
            if (family->getStringAttribute("name") != "ModifierDlg")
                names.add(family->getStringAttribute("name"));
    return names;
}

struct Control
{
    juce::Rectangle<int> bounds;
    juce::String kind, name;
};

// Groups the controls by the picture they appear in. A line holds seven fields parted by tabs:
// picture, x, y, width, height, kind, name. For example, "page-Delay.png 10 20 64 64 knob Time",
// with tabs for the spaces, adds a 64 by 64 control at (10, 20) under "page-Delay.png". A file
// that can't be read gives an empty map.
std::map<juce::String, std::vector<Control>> readManifest(const juce::File& file)
{
    std::map<juce::String, std::vector<Control>> out;
    juce::StringArray lines;
    lines.addLines(file.loadFileAsString());
    for (const auto& line : lines)
    {
        juce::StringArray f;
        // Empty tokens are kept, so a control without a name still has seven fields as long as its
        // last tab is there. Blank or shorter lines are skipped below.
        f.addTokens(line, "\t", "");
        if (f.size() < 7)
            continue;
        out[f[0]].push_back(
            {{f[1].getIntValue(), f[2].getIntValue(), f[3].getIntValue(), f[4].getIntValue()}, f[5], f[6]});
    }
    return out;
}

using ShotPictures::near;

// Pixels of the area that stand out from its most common colour: what the
// control drew over the page's background.
int drawnPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    // Clipping keeps the direct pixel reads inside the bitmap. An area wholly outside the picture
    // becomes empty and counts 0, which fails the test's minimum of 3.
    area = area.getIntersection(image.getBounds());
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[data.getPixelColour(x, y).getARGB()];
    // The most common colour is taken as the background, and on a tie the lowest ARGB value wins
    // because the map is sorted. A control that fills its whole area with one flat colour is
    // therefore taken for background and counts 0.
    juce::uint32 common = 0;
    int most = 0;
    for (const auto& [argb, count] : counts)
        if (count > most)
            std::tie(common, most) = std::tie(argb, count);
    // In an area of 100 pixels with 90 of the common colour, 6 close to it and 4 far from it, the
    // result is 4.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += near(data.getPixelColour(x, y), juce::Colour(common), 24) ? 0 : 1;
    return n;
}
} // namespace

TEST(PageTour, EveryFamilysFirstPageHasNoPlaceholderAndEveryControlDraws)
{
    const auto program = ShotPictures::toolsProgram("kr5_page_tour");
    ASSERT_TRUE(program.existsAsFile()) << "the tour is built with the tests, at " << program.getFullPathName();
    TempFolder folder;
    const auto tour = ShotPictures::run(program, folder.get(), 180000);
    ASSERT_TRUE(tour.started && tour.finished);
    const auto& output = tour.output;
    std::cout << output;
    EXPECT_EQ(tour.exitCode, 0u) << output;

    const auto controls = readManifest(folder.child("page-tour.txt"));
    const auto families = layoutFamilies();
    ASSERT_GE(families.size(), 31);
    int checked = 0;
    for (const auto& family : families)
    {
        // This name is both the file to load and the key in the manifest, so spaces must turn into
        // hyphens exactly as the tour writes them.
        const auto name = "page-" + family.replaceCharacter(' ', '-') + ".png";
        SCOPED_TRACE(name);
        const auto image = juce::ImageFileFormat::loadFrom(folder.child(name));
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(ShotPictures::placeholderPixels(image), 0) << "a missing image shows its placeholder";
        const auto found = controls.find(name);
        // A page without listed controls is still checked for placeholders. The total at the end
        // keeps a missing or nearly empty manifest from passing this way.
        if (found == controls.end())
            continue;
        for (const auto& c : found->second)
        {
            SCOPED_TRACE((c.kind + " " + c.name + " at " + c.bounds.toString()).toStdString());
            EXPECT_FALSE(c.bounds.isEmpty());
            EXPECT_GE(drawnPixels(image, c.bounds), 3) << "the control drew nothing";
            ++checked;
        }
    }
    std::cout << families.size() << " family pictures, " << checked << " controls checked" << std::endl;
    EXPECT_GT(checked, 200) << "the first pages hold most of the controls";
}
