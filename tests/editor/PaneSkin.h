/*
 * Builds a complete skin in memory, so that panes can be tested against pictures whose sizes and
 * colours are known. The constructor draws the pictures, packs them into an archive with a
 * typeface, wraps the given sections in a SKIN root and loads both into the skin member, whose
 * address a test then hands to a component. For the strip, strip() writes a ready section to pass
 * to the constructor. The sections must name pictures by the file names the constructor packs.
 */
#pragma once

#include "skin/SkinManager.h"
#include "skin/TestArchive.h"

#include <gtest/gtest.h>

// A small skin for the panes: pictures of known sizes and colours, one
// typeface, and the sections the test passes in.
struct PaneSkin
{
    // The values are 0xAARRGGBB with full alpha, so each picture is opaque.
    static constexpr juce::uint32 backgroundColour = 0xFF305070;
    static constexpr juce::uint32 ledOnColour = 0xFF30D060;
    static constexpr juce::uint32 ledOffColour = 0xFF103020;

    // The sections go unchanged between the root tags and must be well-formed XML elements. An
    // empty string gives a skin with no sections at all.
    explicit PaneSkin(const juce::String& sections)
    {
        TestArchive archive;
        archive.add("bg.png", png(64, 20, juce::Colour(backgroundColour)))
            .add("page.png", png(1024, 280, juce::Colours::darkgrey))
            .add("led_on.png", png(6, 6, juce::Colour(ledOnColour)))
            .add("led_off.png", png(6, 6, juce::Colour(ledOffColour)))
            .add("b.png", png(10, 8, juce::Colours::grey))
            .add("f.png", png(20, 8, juce::Colours::black))
            .add("meter.png", png(50, 4, juce::Colours::orange))
            .add("sw.png", png(30, 12, juce::Colours::white))
            .add("missing_image_release.png", png(4, 4, juce::Colours::magenta))
            .addTypeface("_s.stf");
        const auto text = "<SKIN skinEngineVersion=\"2.0\" skin=\"r.zip\">" + sections + "</SKIN>";
        // Stored in the member, not in a local, so the packed archive lasts as long as this
        // object.
        bytes = archive.build();
        auto zip = openArchive(bytes);
        // The block takes the text's UTF-8 bytes without the terminating null.
        const auto result = skin.loadSkin(juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()), *zip);
        // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor,
        // so a failed load is recorded here and the test runs on.
        EXPECT_TRUE(result.wasOk()) << result.getErrorMessage();
    }

    static juce::MemoryBlock png(int width, int height, juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream(image, out);
        return out.getMemoryBlock();
    }

    // A strip with every widget the strip reads, both models' scene buttons.
    static juce::String strip(const juce::String& extra = {})
    {
        juce::String s = "<ControlUnitSkin background=\"bg.png\">";
        for (auto* led : {"midiInLed", "midiOutLed", "tempoLed", "editLed"})
            s << "<Widget name=\"" << led << "\" imageOn=\"led_on.png\" imageOff=\"led_off.png\"/>";
        int x = 0;
        // x grows before it is written: the first button stands at 10, the eleventh at 110.
        for (auto* button :
             {"logoButton", "tempoButton", "tempoDropDown", "tunerButton", "presetUpButton", "presetDownButton",
              "presetButton", "importButton", "exportButton", "saveButton", "snapshotButton"})
            s << "<Widget name=\"" << button << "\" upImage=\"b.png\" positionX=\"" << (x += 10) << "\"/>";
        for (auto* field : {"tempoField", "cpuField", "presetNumber", "presetName", "editLabel", "sceneLabel"})
            s << "<Widget name=\"" << field << "\" background=\"f.png\" font=\"_s.stf\" fontSize=\"8\"/>";
        s << "<Widget name=\"presetSource\" positionX=\"10\" positionY=\"2\" width=\"30\" height=\"6\"/>"
          << "<Widget name=\"presetAmps\" positionX=\"12\" positionY=\"10\" width=\"30\" height=\"6\"/>"
          << "<Widget name=\"sceneArrow\" width=\"6\" height=\"6\"/>"
          << "<Widget name=\"cpuMeter\" imageOn=\"meter.png\" imageOff=\"meter.png\"/>"
          << "<Widget name=\"snapshotBubble\" bubblePopTime=\"1500\"/>";
        // For n = 3 this writes sceneButton3 at x 30 and sceneButton3-MarkII at x 30, y 10. The
        // picture is 10 px wide, so neighbours touch without overlapping.
        for (int n = 1; n <= 8; ++n)
        {
            s << "<Widget name=\"sceneButton" << n << "\" upImage=\"b.png\" positionX=\"" << n * 10 << "\"/>";
            s << "<Widget name=\"sceneButton" << n << "-MarkII\" upImage=\"b.png\" positionX=\"" << n * 10
              << "\" positionY=\"10\"/>";
        }
        // The extra text lands inside the section, after the standard widgets, so it has to be
        // child elements and not a section of its own.
        return s + extra + "</ControlUnitSkin>";
    }

    SkinManager skin;
    juce::MemoryBlock bytes;
};
