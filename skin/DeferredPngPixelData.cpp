#include "skin/DeferredPngPixelData.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int maxSide = 16384;

// libpng writes the framework's pixel layout directly.
static_assert(juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2 &&
                  juce::PixelARGB::indexA == 3 && juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexR == 2,
              "pixels are not B, G, R, A in memory");

uint32_t bigEndian32(const uint8_t* p)
{
    return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
}

struct PngHeader
{
    int width = 0, height = 0;
    bool alpha = false;
};

// The size from IHDR, and whether the decoder will make the image ARGB: an
// alpha channel, or transparency given by a tRNS chunk before the pixels.
bool readPngHeader(const juce::MemoryBlock& png, PngHeader& out)
{
    static const uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto* bytes = static_cast<const uint8_t*>(png.getData());
    const size_t size = png.getSize();
    if (size < 8 + 8 + 13 || std::memcmp(bytes, signature, sizeof signature) != 0 ||
        std::memcmp(bytes + 12, "IHDR", 4) != 0 || bigEndian32(bytes + 8) != 13)
        return false;
    const auto width = bigEndian32(bytes + 16), height = bigEndian32(bytes + 20);
    if (width == 0 || height == 0 || width > (uint32_t) maxSide || height > (uint32_t) maxSide)
        return false;
    out.width = (int) width;
    out.height = (int) height;
    out.alpha = (bytes[25] & 4) != 0;
    for (size_t at = 8; ! out.alpha && at + 8 <= size;)
    {
        const uint64_t length = bigEndian32(bytes + at);
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0)
            break;
        out.alpha = std::memcmp(bytes + at + 4, "tRNS", 4) == 0 && length > 0;
        at += 12 + length;
    }
    return true;
}
} // namespace

bool DeferredPngPixelData::chunksAreWhole(const juce::MemoryBlock& bytes)
{
    const auto* p = static_cast<const uint8_t*>(bytes.getData());
    const size_t n = bytes.getSize();
    size_t at = 8;
    while (at + 12 <= n)
    {
        const uint32_t length = bigEndian32(p + at);
        if (length > n - at - 12)
            return false;
        const auto* type = p + at + 4;
        if (bigEndian32(type + 4 + length) != (uint32_t) crc32(0, type, (uInt) length + 4))
            return false;
        if (std::memcmp(type, "IEND", 4) == 0)
            return length == 0;
        at += 12 + (size_t) length;
    }
    return false;
}

bool DeferredPngPixelData::decodesCleanly(const juce::MemoryBlock& bytes)
{
    if (! chunksAreWhole(bytes))
        return false;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.getData(), bytes.getSize()) == 0)
        return false;
    // Far above any image of a skin; also bounds what this check allocates.
    constexpr png_uint_32 checkedSide = 8192;
    if (image.width > checkedSide || image.height > checkedSide)
    {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    const bool decoded = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return decoded && PNG_IMAGE_FAILED(image) == 0;
}

juce::Image DeferredPngPixelData::createImage(juce::MemoryBlock png)
{
    PngHeader header;
    if (! readPngHeader(png, header))
        return {};
    return juce::Image(*new DeferredPngPixelData(header.alpha ? juce::Image::ARGB : juce::Image::RGB, header.width,
                                                 header.height, std::move(png)));
}

DeferredPngPixelData::DeferredPngPixelData(juce::Image::PixelFormat format, int w, int h, juce::MemoryBlock png)
    : juce::ImagePixelData(format, w, h), compressed(std::move(png))
{
}

bool DeferredPngPixelData::isDecoded() const
{
    const juce::ScopedLock sl(lock);
    return pixels.isValid();
}

juce::Image DeferredPngPixelData::decodeCopy() const
{
    juce::Image image(pixelFormat, width, height, true, juce::SoftwareImageType());
    if (! chunksAreWhole(compressed))
        return image;
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, compressed.getData(), compressed.getSize()) == 0)
        return image;
    if ((int) png.width != width || (int) png.height != height)
    {
        png_image_free(&png);
        return image;
    }
    const bool alpha = pixelFormat == juce::Image::ARGB;
    // The framework's pixels in memory on this platform: B, G, R (, A).
    png.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    bool ok = false;
    {
        juce::Image::BitmapData out(image, juce::Image::BitmapData::writeOnly);
        ok = png_image_finish_read(&png, nullptr, out.data, (png_int_32) out.lineStride, nullptr) != 0 &&
             PNG_IMAGE_FAILED(png) == 0;
        if (ok && alpha)
            for (int y = 0; y < height; ++y)
            {
                auto* p = reinterpret_cast<juce::PixelARGB*>(out.getLinePointer(y));
                for (int x = 0; x < width; ++x)
                    p[x].premultiply();
            }
    }
    png_image_free(&png);
    if (! ok)
        image.clear(image.getBounds());
    return image;
}

juce::ImagePixelData& DeferredPngPixelData::decoded()
{
    const juce::ScopedLock sl(lock);
    if (pixels.isNull())
    {
        pixels = decodeCopy();
        compressed.reset();
    }
    return *pixels.getPixelData();
}

juce::Image DeferredPngPixelData::scaledCopy(const juce::Image& image, int w, int h)
{
    if (image.isNull() || w < 1 || h < 1)
        return {};
    juce::Image full = image;
    if (auto* deferred = dynamic_cast<DeferredPngPixelData*>(image.getPixelData()))
    {
        const juce::ScopedLock sl(deferred->lock);
        if (deferred->pixels.isNull())
            full = deferred->decodeCopy();
    }
    if (full.getWidth() == w && full.getHeight() == h)
        return full;
    return full.rescaled(w, h, juce::Graphics::highResamplingQuality);
}

std::unique_ptr<juce::LowLevelGraphicsContext> DeferredPngPixelData::createLowLevelContext()
{
    return decoded().createLowLevelContext();
}

juce::ImagePixelData::Ptr DeferredPngPixelData::clone()
{
    return decoded().clone();
}

std::unique_ptr<juce::ImageType> DeferredPngPixelData::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}

void DeferredPngPixelData::initialiseBitmapData(juce::Image::BitmapData& data, int x, int y,
                                                juce::Image::BitmapData::ReadWriteMode mode)
{
    decoded().initialiseBitmapData(data, x, y, mode);
    if (mode != juce::Image::BitmapData::readOnly)
        sendDataChangeMessage();
}
