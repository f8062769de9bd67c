#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Small resource archives built in the test: entries in the order added, with
// a fixed time so two builds are the same bytes.
class TestArchive
{
public:
    TestArchive& add(const juce::String& name, const juce::MemoryBlock& data)
    {
        entries.push_back({name, data});
        return *this;
    }
    TestArchive& addText(const juce::String& name, const juce::String& text)
    {
        return add(name, juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }
    // A small PNG of one colour, so a test can tell images apart.
    TestArchive& addPng(const juce::String& name, juce::Colour colour, int size = 4)
    {
        return add(name, pngOf(colour, size));
    }
    // A typeface in the framework's serialised form, named after the entry.
    TestArchive& addTypeface(const juce::String& name)
    {
        juce::CustomTypeface face;
        face.setCharacteristics(name, 0.8f, false, false, 'A');
        juce::Path square;
        square.addRectangle(0.0f, -0.7f, 0.6f, 0.7f);
        face.addGlyph('A', square, 0.7f);
        juce::MemoryOutputStream out;
        face.writeToStream(out);
        return add(name, out.getMemoryBlock());
    }

    juce::MemoryBlock build() const
    {
        juce::ZipFile::Builder builder;
        for (const auto& e : entries)
            builder.addEntry(new juce::MemoryInputStream(e.data, true), 9, e.name, juce::Time(2020, 0, 1, 0, 0));
        juce::MemoryOutputStream out;
        builder.writeToStream(out, nullptr);
        return out.getMemoryBlock();
    }

    static juce::MemoryBlock pngOf(juce::Colour colour, int size)
    {
        juce::Image image(juce::Image::ARGB, size, size, true);
        image.clear(image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream(image, out);
        return out.getMemoryBlock();
    }

    // A skin root and a block-layout file that pass every start-up check.
    static constexpr const char* goodSkin = "<SKIN skinEngineVersion=\"2.0\" skin=\"resources.zip\"/>";
    static constexpr const char* goodLayout =
        "<BlockLayouts name=\"KR5-Edit\" version=\"1\"><Device model=\"5\" majorVersion=\"5\"/>"
        "<Device model=\"10\" majorVersion=\"5\"/></BlockLayouts>";

private:
    struct Entry
    {
        juce::String name;
        juce::MemoryBlock data;
    };
    std::vector<Entry> entries;
};

// Opens archive bytes as the program does, in place.
inline std::unique_ptr<juce::ZipFile> openArchive(const juce::MemoryBlock& bytes)
{
    return std::make_unique<juce::ZipFile>(new juce::MemoryInputStream(bytes, false), true);
}
