/*
 * Gives style tests a loaded skin without files on disk. A test calls load() with its widget XML;
 * that packs generated pictures and a typeface into an archive, wraps the XML in a skin root,
 * loads both into skin and then fills manager from it. Tests can then compare sizes and colours
 * with the values set here.
 */
#pragma once

#include "skin/Kr5ControlManager.h"
#include "skin/SkinManager.h"
#include "skin/TestArchive.h"

#include <gtest/gtest.h>

// A skin whose archive holds pictures of known sizes and one typeface, with
// the test's widget elements in its "GenericControls" section, read into a
// control manager of the test's own.
class StyleFixture : public ::testing::Test
{
protected:
    // The image cache is shared by the whole process. TearDown runs before the members are
    // destroyed, so pictures they still hold stay cached until this call in the next test.
    void SetUp() override { juce::ImageCache::releaseUnusedImages(); }
    void TearDown() override { juce::ImageCache::releaseUnusedImages(); }

    static juce::MemoryBlock png(int width, int height, juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream(image, out);
        return out.getMemoryBlock();
    }

    // Loads the skin; rootChildren go beside the section.
    void load(const juce::String& widgets, const juce::String& rootChildren = {},
              const juce::String& sectionTag = "GenericControls")
    {
        TestArchive archive;
        archive.add("off60x30.png", png(60, 30, juce::Colour(offColour)))
            .add("on42x56.png", png(42, 56, juce::Colour(onColour)))
            .add("k50x40.png", png(50, 40, juce::Colours::blue))
            .add("w120x20.png", png(120, 20, juce::Colours::green))
            .add("mod8x6.png", png(8, 6, juce::Colours::yellow))
            .add("field59x24.png", png(59, 24, juce::Colours::grey))
            .add("field37x24.png", png(37, 24, juce::Colours::grey))
            .add("btn12x12.png", png(12, 12, juce::Colours::white))
            .add("btn12x10.png", png(12, 10, juce::Colours::white))
            .addTypeface("_s.stf");
        const auto text = "<SKIN skinEngineVersion=\"2.0\" skin=\"r.zip\"><" + sectionTag + ">" + widgets + "</" +
                          sectionTag + ">" + rootChildren + "</SKIN>";
        bytes = archive.build();
        // The zip reads the member bytes in place and is itself gone when load() returns.
        auto zip = openArchive(bytes);
        const auto result = skin.loadSkin(juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()), *zip);
        // A failure returns from load() only: manager stays unfilled and the test body goes on.
        ASSERT_TRUE(result.wasOk()) << result.getErrorMessage();
        manager.loadFromSkin(&skin);
    }

    // Both are opaque and differ in every channel, so one pixel tells the off picture from the on
    // picture.
    static constexpr juce::uint32 offColour = 0xFF804020;
    static constexpr juce::uint32 onColour = 0xFF208040;

    // Declared before manager, which is given its address, so it is destroyed after manager.
    SkinManager skin;
    Kr5ControlManager manager;
    juce::MemoryBlock bytes;
};
