#pragma once

#include <juce_graphics/juce_graphics.h>

// The pixels of a PNG image, decoded the first time anything reads or draws
// them. Its size and format come from the file's header, so layout code sees
// the image as it is; a skin image of a dialog nobody opens then costs its
// compressed bytes only.
class DeferredPngPixelData : public juce::ImagePixelData
{
public:
    // An image that decodes png when first drawn; a null image when the bytes
    // do not start as a PNG file with a usable size.
    static juce::Image createImage(juce::MemoryBlock png);

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData(juce::Image::BitmapData& data, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override;

    bool isDecoded() const;

    // The image at w x h pixels, made once for a caller that keeps it: a
    // deferred image that nothing has drawn yet is decoded for this only and
    // stays undecoded, so a large picture drawn small costs its drawn size.
    static juce::Image scaledCopy(const juce::Image& image, int w, int h);
    // The same without an alpha channel when every pixel of the picture is
    // opaque, as a backdrop's are, and a null image when one is not. A
    // deferred picture nothing has drawn is read twice a row at a time, to
    // find that out and to make the copy: no copy with alpha is made and let
    // go of.
    static juce::Image opaqueCopy(const juce::Image& image, int w, int h);

    // The framework's PNG reader, built against the system's libpng, jumps
    // into a frame that has already returned when libpng reports an error: a
    // damaged PNG would crash it. libpng's own reader catches its errors, so
    // an image goes to the framework only once that reader has decoded all of
    // it, which happens when the image is first drawn.
    static bool decodesCleanly(const juce::MemoryBlock& png);
    // libpng's reader stops after the image data; the framework's reads on to
    // the end, so every chunk's length and checksum up to IEND are checked:
    // cheap enough for every image as the skin is loaded.
    static bool chunksAreWhole(const juce::MemoryBlock& png);

private:
    DeferredPngPixelData(juce::Image::PixelFormat format, int width, int height, juce::MemoryBlock png);
    // The decoded pixels in this image's format; an empty (cleared) image of
    // its size when the bytes do not decode.
    juce::ImagePixelData& decoded();
    // The same as a new image, read by libpng alone straight into its pixels:
    // one full-size buffer, and no second reader that could fail on the bytes.
    juce::Image decodeCopy() const;
    // The picture at w x h pixels, no larger than it is made, each made pixel
    // the average of the ones it covers; read a row at a time, so it never
    // costs more than one row at the size it was made.
    juce::Image decodeScaledCopy(int w, int h, juce::Image::PixelFormat format) const;
    // Reads the rows in order as B, G, R (, A straight) into a buffer handed
    // to row, until row returns false; true when every row was read.
    template <typename Row> bool readRows(bool alpha, Row&& row) const;

    mutable juce::CriticalSection lock;
    juce::MemoryBlock compressed;
    juce::Image pixels;

    JUCE_DECLARE_NON_COPYABLE(DeferredPngPixelData)
};
