/*
 * Builds a QvsLookAndFeel from skin XML that a test writes inline. skinWith packs generated
 * pictures and typefaces into an archive in memory, loads the wrapped sections through the
 * SkinManager and applies the skin, and the members keep the results alive while the test looks at
 * them.
 */
#pragma once

#include "skin/QvsLookAndFeel.h"
#include "skin/SkinManager.h"
#include "skin/TestArchive.h"
#include "widgets/SkinWidgetBuilder.h"

#include <gtest/gtest.h>

// A look-and-feel skinned from the test's own sections, over an archive of
// one-colour pictures, the missing-image picture and two typefaces.
class LookAndFeelFixture : public ::testing::Test
{
protected:
    void SetUp() override { juce::ImageCache::releaseUnusedImages(); }
    // The look-and-feel goes first, because the cache releases only pictures that nothing else
    // holds.
    void TearDown() override
    {
        lookAndFeel.reset();
        juce::ImageCache::releaseUnusedImages();
    }

    static juce::MemoryBlock png(int width, int height, juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream(image, out);
        return out.getMemoryBlock();
    }

    // Reads sections (the skin root's children) into a new look-and-feel.
    QvsLookAndFeel& skinWith(const juce::String& sections)
    {
        TestArchive archive;
        archive.add("missing_image_release.png", png(32, 32, juce::Colour(missingColour)))
            .add("red20x10.png", png(20, 10, juce::Colours::red))
            .add("green30x12.png", png(30, 12, juce::Colours::green))
            .add("blue16.png", png(16, 16, juce::Colours::blue))
            .addTypeface("_s.stf")
            .addTypeface("_sym.stf");
        const auto text = "<SKIN skinEngineVersion=\"2.0\" skin=\"r.zip\">" + sections + "</SKIN>";
        // Held in a member, so the bytes outlast the zip opened on them.
        bytes = archive.build();
        auto zip = openArchive(bytes);
        const auto result = skin.loadSkin(juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()), *zip);
        EXPECT_TRUE(result.wasOk()) << result.getErrorMessage();
        // A second call destroys the look-and-feel returned by the first.
        lookAndFeel = std::make_unique<QvsLookAndFeel>();
        // Must come before applySkin, which makes the title bar buttons and makes none without a
        // maker.
        lookAndFeel->setTitleBarButtonMaker(SkinWidgetBuilder(skin).titleBarButtonMaker());
        lookAndFeel->applySkin(&skin);
        return *lookAndFeel;
    }

    static constexpr juce::uint32 missingColour = 0xFFFF00FF;

    SkinManager skin;
    juce::MemoryBlock bytes;
    std::unique_ptr<QvsLookAndFeel> lookAndFeel;
};
