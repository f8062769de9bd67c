// A skin from arbitrary bytes, loaded as the program loads a skin: its
// document through the XML check and the skin's checks, then every entry of
// its archive (images, drawings, typefaces).
#include "skin/SkinManager.h"

#include <cstdint>

namespace
{
// Two bytes of length, then that many bytes (cut at the end).
juce::MemoryBlock piece(const uint8_t*& p, const uint8_t* end)
{
    if (end - p < 2)
        return {};
    const size_t n = juce::jmin((size_t) (p[0] | (p[1] << 8)), (size_t) (end - p - 2));
    juce::MemoryBlock out(p + 2, n);
    p += 2 + n;
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept to the end: shut down by a static destructor, the framework would
    // free its list of objects deleted at shutdown twice.
    static const auto* messageManager = new juce::ScopedJuceInitialiser_GUI();
    (void) messageManager;
    if (size > 64 * 1024)
        return 0;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    const auto skinText = piece(p, end);

    // The archive: an image, a drawing and a typeface, then the rest.
    juce::ZipFile::Builder builder;
    const char* names[] = {"image.png", "drawing.svg", "font.stf", "rest.png"};
    for (auto* name : names)
    {
        auto bytes = name == names[3] ? juce::MemoryBlock(p, (size_t) (end - p)) : piece(p, end);
        // Copied from the pointer: the framework's copy of an empty block
        // passes null to memcpy.
        builder.addEntry(new juce::MemoryInputStream(bytes.getData(), bytes.getSize(), true), 0, name,
                         juce::Time(2020, 0, 1, 0, 0));
    }
    juce::MemoryOutputStream zipped;
    builder.writeToStream(zipped, nullptr);
    juce::MemoryInputStream zipStream(zipped.getData(), zipped.getDataSize(), false);
    juce::ZipFile archive(zipStream);

    SkinManager skin;
    if (skin.loadSkin(skinText, archive).wasOk())
    {
        // Read as drawn: an image is checked in full and decoded only then.
        (void) SkinManager::getImage(juce::String("image.png").hashCode64()).getPixelAt(0, 0);
        (void) skin.getFont("font.stf");
    }
    juce::ImageCache::releaseUnusedImages();
    return 0;
}
