/*
 * Keeps a PNG compressed behind a juce image until its pixels are needed, and can make smaller
 * copies straight from the compressed bytes. createImage takes size and format from the header
 * alone; drawing, cloning or mapping the bitmap goes through decoded(), which decodes once, keeps
 * the result and drops the PNG. scaledCopy and opaqueCopy leave that state as they find it. The
 * lock guards pixels and compressed together: while pixels is null, compressed holds the file, and
 * the decoding helpers are called under the lock in that state. They report no error but return a
 * cleared image.
 */
#include "skin/DeferredPngPixelData.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// At most 16384 x 16384 pixels of 4 bytes make 2^30 bytes, which still fits a signed 32-bit int.
constexpr int maxSide = 16384;

// libpng writes the framework's pixel layout directly.
static_assert(juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2 &&
                  juce::PixelARGB::indexA == 3 && juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexR == 2,
              "pixels are not B, G, R, A in memory");

// Built byte by byte, so neither alignment nor the machine's byte order matters: 00 00 01 02 gives
// 258. The casts come before the shifts because a byte promoted to int could overflow when shifted
// by 24. The caller makes sure four bytes are there.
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
    // 29 bytes cover the signature, the length and type of IHDR and its 13 data bytes, so the
    // fixed offsets up to 25 below stay inside the block. The size is tested first, before any
    // byte is read.
    if (size < 8 + 8 + 13 || std::memcmp(bytes, signature, sizeof signature) != 0 ||
        std::memcmp(bytes + 12, "IHDR", 4) != 0 || bigEndian32(bytes + 8) != 13)
        return false;
    const auto width = bigEndian32(bytes + 16), height = bigEndian32(bytes + 20);
    if (width == 0 || height == 0 || width > (uint32_t) maxSide || height > (uint32_t) maxSide)
        return false;
    out.width = (int) width;
    out.height = (int) height;
    // Byte 25 is the colour type, after width at 16, height at 20 and bit depth at 24. Its bit 4
    // marks an alpha channel, so types 4 and 6 count and palette type 3 does not.
    out.alpha = (bytes[25] & 4) != 0;
    // Walks the chunks from IHDR on: its 13 data bytes plus 12 for length, type and checksum lead
    // from 8 to 33. The walk ends at the first IDAT or when fewer than 8 bytes remain; checksums
    // are not looked at here.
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

// The read position of one decode. at never passes size, which readFromMemory relies on when it
// subtracts the two.
struct MemoryRead
{
    const uint8_t* data = nullptr;
    size_t size = 0, at = 0;
};

// Hands libpng exactly n bytes or fails: png_error does not return, so the copy below runs only
// when enough is left. Comparing with the remainder avoids a sum that could overflow.
void readFromMemory(png_structp png, png_bytep out, png_size_t n)
{
    auto* from = static_cast<MemoryRead*>(png_get_io_ptr(png));
    if (n > from->size - from->at)
        png_error(png, "truncated");
    std::memcpy(out, from->data + from->at, n);
    from->at += n;
}

// libpng requires that an error handler not return; this one jumps to the setjmp in readRows,
// which frees the structs and reports failure.
void stopOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Where source pixel i of n lands among the m pixels made of them: each
// source pixel covers [i * m, (i + 1) * m) and each made one [j * n, (j + 1) * n)
// on a common scale, so the weights of a made pixel add up to n.
struct Span
{
    int first = 0;         // the made pixel the source pixel starts in
    int weightInFirst = 0; // its share there; the rest goes to first + 1
};

// Needs m <= n, so that a source pixel touches at most two made ones. With n = 5 and m = 2, pixel
// 2 covers [4, 6): it starts in made pixel 0, whose boundary is 5, and gives 1 there and 1 to
// pixel 1. Made pixel 0 thus gets 2 + 2 + 1 = 5.
Span spanOf(int i, int n, int m)
{
    const int64_t start = (int64_t) i * m, end = start + m;
    const int first = (int) (start / n);
    const int64_t boundary = (int64_t) (first + 1) * n;
    return {first, (int) (juce::jmin(end, boundary) - start)};
}

// A picture made smaller from its rows as they come, each made pixel the
// average of the (premultiplied) ones it covers: no more than one row of the
// picture is held at the size it was made.
class RowAverager
{
public:
    // The made image must be no larger than the source in either direction, and pixelBytes must be
    // its own bytes per pixel, as rows are written without gaps. Members are initialised in the
    // order they are declared, so channels and out must stay declared before rowSums, whose size
    // comes from them.
    RowAverager(int sourceWidth, int sourceHeight, int pixelBytes, juce::Image& made)
        : width(sourceWidth), height(sourceHeight), channels(pixelBytes), out(made, juce::Image::BitmapData::writeOnly),
          rowSums((size_t) out.width * (size_t) channels), whole((uint64_t) sourceWidth * (uint64_t) sourceHeight)
    {
        for (auto& sums : rowsSums)
            sums.assign(rowSums.size(), 0);
        // The horizontal spans are the same for every row, so they are worked out once.
        for (int x = 0; x < width; ++x)
            columns.push_back(spanOf(x, width, out.width));
    }

    // The next row, B, G, R (, A premultiplied) per pixel.
    void add(const uint8_t* row)
    {
        std::fill(rowSums.begin(), rowSums.end(), 0);
        for (int x = 0; x < width; ++x)
        {
            const auto* p = row + (size_t) x * (size_t) channels;
            const auto span = columns[(size_t) x];
            const int rest = out.width - span.weightInFirst;
            for (int c = 0; c < channels; ++c)
            {
                rowSums[(size_t) span.first * (size_t) channels + (size_t) c] +=
                    (uint64_t) p[c] * (uint64_t) span.weightInFirst;
                // The last source pixel ends exactly on the last boundary and leaves no rest.
                // Without this test first + 1 would index past the end of the sums there.
                if (rest > 0)
                    rowSums[(size_t) (span.first + 1) * (size_t) channels + (size_t) c] +=
                        (uint64_t) p[c] * (uint64_t) rest;
            }
        }
        // The same split vertically. rowsSums[0] belongs to made row number made, so rows that are
        // complete must go out before this one is added. Going from 5 rows to 2, source row 2
        // gives to both sums; row 3 starts in made row 1, so made row 0 is emitted first.
        const auto rows = spanOf(added++, height, out.height);
        while (made < rows.first)
            emit();
        const int rest = out.height - rows.weightInFirst;
        for (size_t i = 0; i < rowSums.size(); ++i)
        {
            rowsSums[0][i] += rowSums[i] * (uint64_t) rows.weightInFirst;
            if (rest > 0)
                rowsSums[1][i] += rowSums[i] * (uint64_t) rest;
        }
    }

    // After the last row.
    void finish()
    {
        // A made row is otherwise written only when a later source row starts beyond it, so the
        // last one is still waiting here.
        while (made < out.height)
            emit();
    }

private:
    void emit()
    {
        // The column weights add up to the source width and the row weights to its height, so
        // dividing by their product gives the average; adding half of it rounds to nearest. Two
        // pixels of 10 and 15 made into one give (25 + 1) / 2 = 13. The result can't exceed 255.
        auto* line = out.getLinePointer(made++);
        for (size_t i = 0; i < rowsSums[0].size(); ++i)
            line[i] = (uint8_t) ((rowsSums[0][i] + whole / 2) / whole);
        // The next row's partial sums move to the front, and the old buffer is cleared to collect
        // the row after it.
        std::swap(rowsSums[0], rowsSums[1]);
        std::fill(rowsSums[1].begin(), rowsSums[1].end(), 0);
    }

    const int width, height, channels;
    const juce::Image::BitmapData out;
    std::vector<uint64_t> rowSums;     // one source row, narrowed to the made width
    std::vector<uint64_t> rowsSums[2]; // the made row being filled and the next
    std::vector<Span> columns;
    const uint64_t whole;
    int added = 0, made = 0;
};

} // namespace

// Checks the chunk structure without decompressing: each chunk must lie inside the block and match
// its checksum, up to an empty IEND. The signature is skipped unchecked, and bytes after IEND are
// ignored. An empty or very short block returns false without being read.
bool DeferredPngPixelData::chunksAreWhole(const juce::MemoryBlock& bytes)
{
    const auto* p = static_cast<const uint8_t*>(bytes.getData());
    const size_t n = bytes.getSize();
    size_t at = 8;
    while (at + 12 <= n)
    {
        const uint32_t length = bigEndian32(p + at);
        // The loop condition guarantees 12 bytes from at, so the subtraction can't wrap, while at
        // + 12 + length might where size_t is 32 bits.
        if (length > n - at - 12)
            return false;
        const auto* type = p + at + 4;
        // A PNG checksum covers the type and the data but not the length, hence length + 4 bytes
        // starting at the type. The stored value follows the data.
        if (bigEndian32(type + 4 + length) != (uint32_t) crc32(0, type, (uInt) length + 4))
            return false;
        if (std::memcmp(type, "IEND", 4) == 0)
            return length == 0;
        at += 12 + (size_t) length;
    }
    return false;
}

// A trial decode into a throwaway buffer, for callers that must know beforehand, as the deferred
// image itself shows damage only as a cleared picture.
bool DeferredPngPixelData::decodesCleanly(const juce::MemoryBlock& bytes)
{
    if (! chunksAreWhole(bytes))
        return false;
    png_image image;
    // libpng's simplified interface expects a zeroed struct with the version set before the first
    // call.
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
    // The format must be set before PNG_IMAGE_SIZE, which computes from it. At the largest
    // accepted size the buffer is 8192 x 8192 x 4 bytes, 256 MiB.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    const bool decoded = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return decoded && PNG_IMAGE_FAILED(image) == 0;
}

// Looks only at the header, so damage further on isn't noticed here; an unusable header gives a
// null image. The returned image holds the reference that keeps the new pixel data alive.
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

// Returns an image of the announced size whatever happens, cleared if the PNG can't be decoded. It
// neither takes the lock nor stores anything: callers hold the lock and call it only while pixels
// is null, since compressed is empty afterwards.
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
    // The target was allocated from the header's size, but libpng writes as many pixels as it
    // found itself, so the two must agree.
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
        // The stride is counted in components, which equals bytes for these 8-bit formats, so
        // padded bitmap lines work too.
        ok = png_image_finish_read(&png, nullptr, out.data, (png_int_32) out.lineStride, nullptr) != 0 &&
             PNG_IMAGE_FAILED(png) == 0;
        // libpng delivers straight alpha here, while the framework's ARGB pixels are
        // premultiplied.
        if (ok && alpha)
            for (int y = 0; y < height; ++y)
            {
                auto* p = reinterpret_cast<juce::PixelARGB*>(out.getLinePointer(y));
                for (int x = 0; x < width; ++x)
                    p[x].premultiply();
            }
    }
    png_image_free(&png);
    // A failed decode may have filled some lines already; clearing prevents a half picture. The
    // BitmapData is out of scope by now.
    if (! ok)
        image.clear(image.getBounds());
    return image;
}

// Calls row with each decoded line from top to bottom, reusing one buffer, so the callable must
// copy what it wants to keep. It can return false to stop early. The result is true only if all
// lines were read and accepted, so a refusal and a read error look the same to the caller.
template <typename Row> bool DeferredPngPixelData::readRows(bool alpha, Row&& row) const
{
    if (! chunksAreWhole(compressed))
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopOnError, ignoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemoryRead source{static_cast<const uint8_t*>(compressed.getData()), compressed.getSize(), 0};
    // Kept off this frame: libpng jumps back into it on an error.
    const auto buffer = std::make_unique<std::vector<png_byte>>((size_t) width * (alpha ? 4u : 3u));
    // An error in any libpng call below lands here a second time with a nonzero value. Such a jump
    // runs no destructors, so don't add objects that need one to the code between here and the
    // last libpng read.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readFromMemory);
    png_read_info(png, info);
    if ((int) png_get_image_width(png, info) != width || (int) png_get_image_height(png, info) != height ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        png_error(png, "not read row by row");
    // Whatever the file holds, rows of 8-bit B, G, R (, A) as the framework
    // keeps them.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (alpha)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    else
        png_set_strip_alpha(png);
    // Must follow the png_set calls: only then does png_get_rowbytes describe the converted rows.
    png_read_update_info(png, info);
    // png_read_row writes a full row without knowing the buffer's size, so the two must match: a
    // width of 100 needs 400 bytes with alpha and 300 without.
    if (png_get_rowbytes(png, info) != buffer->size())
        png_error(png, "unexpected row layout");
    bool whole = true;
    for (int y = 0; y < height && whole; ++y)
    {
        png_read_row(png, buffer->data(), nullptr);
        whole = row(buffer->data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return whole;
}

// Needs w and h no larger than the picture, as RowAverager does. The format may differ from
// pixelFormat: opaqueCopy asks for RGB from an ARGB picture after finding no transparency in it.
juce::Image DeferredPngPixelData::decodeScaledCopy(int w, int h, juce::Image::PixelFormat format) const
{
    juce::Image image(format, w, h, true, juce::SoftwareImageType());
    const bool alpha = format == juce::Image::ARGB;
    const auto averager = std::make_unique<RowAverager>(width, height, alpha ? 4 : 3, image);
    const bool read = readRows(alpha,
                               [&](png_byte* row)
                               {
                                   if (alpha)
                                       for (int x = 0; x < width; ++x)
                                       {
                                           // Averaged premultiplied, as the framework keeps them.
                                           auto* p = row + 4 * (size_t) x;
                                           // The bytes arrive as B, G, R, A, while the constructor
                                           // takes alpha, red, green, blue. Premultiplying first
                                           // keeps hidden colours out of the average: opaque red
                                           // beside fully transparent green gives red 128, alpha
                                           // 128 and green 0 rather than 128.
                                           juce::PixelARGB px(p[3], p[2], p[1], p[0]);
                                           px.premultiply();
                                           p[0] = px.getBlue();
                                           p[1] = px.getGreen();
                                           p[2] = px.getRed();
                                       }
                                   averager->add(row);
                                   return true;
                               });
    if (! read)
    {
        // Lines finished before the error are already in the image, so they are wiped.
        image.clear(image.getBounds());
        return image;
    }
    averager->finish();
    return image;
}

// Gives an RGB copy of the asked size, or a null image if any pixel is not fully opaque or the
// format is neither ARGB nor RGB. The alpha test runs on the source pixels, before scaling could
// round a slight transparency away.
juce::Image DeferredPngPixelData::opaqueCopy(const juce::Image& image, int w, int h)
{
    if (image.isNull() || w < 1 || h < 1)
        return {};
    juce::Image full = image;
    if (auto* deferred = dynamic_cast<DeferredPngPixelData*>(image.getPixelData()))
    {
        const juce::ScopedLock sl(deferred->lock);
        // Drawn larger than made: the picture is decoded for this only.
        if (deferred->pixels.isNull() && (w > image.getWidth() || h > image.getHeight()))
            full = deferred->decodeCopy();
        else if (deferred->pixels.isNull())
        {
            if (deferred->pixelFormat != juce::Image::ARGB)
                return deferred->decodeScaledCopy(w, h, juce::Image::RGB);
            const int n = image.getWidth();
            // A first pass only looks at alpha and stops at the first pixel below 255; an opaque
            // picture is then read a second time for scaling. That costs time but never holds the
            // whole picture in memory.
            const bool opaque = deferred->readRows(true,
                                                   [n](const png_byte* row)
                                                   {
                                                       for (int x = 0; x < n; ++x)
                                                           if (row[4 * (size_t) x + 3] != 0xFF)
                                                               return false;
                                                       return true;
                                                   });
            return opaque ? deferred->decodeScaledCopy(w, h, juce::Image::RGB) : juce::Image();
        }
    }
    if (full.getFormat() == juce::Image::ARGB)
    {
        const juce::Image::BitmapData in(full, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < in.height; ++y)
        {
            const auto* p = reinterpret_cast<const juce::PixelARGB*>(in.getLinePointer(y));
            for (int x = 0; x < in.width; ++x)
                if (p[x].getAlpha() != 0xFF)
                    return {};
        }
    }
    else if (full.getFormat() != juce::Image::RGB)
        return {};
    return scaledCopy(full, w, h).convertedToFormat(juce::Image::RGB);
}

// The first call decodes and later ones return the same pixels. A failed decode is kept too, as a
// cleared picture, and isn't tried again. The reference stays good as long as this object lives,
// since pixels is not replaced once set.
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
        // Drawn smaller than made: read down to the drawn size row by row, so
        // the picture never exists whole at the size it was made.
        if (deferred->pixels.isNull() && w <= image.getWidth() && h <= image.getHeight() &&
            (w < image.getWidth() || h < image.getHeight()))
            return deferred->decodeScaledCopy(w, h, deferred->pixelFormat);
        // Decoded for this call only: pixels stays null and the PNG is kept, so asking for a copy
        // doesn't pin the full picture in memory.
        if (deferred->pixels.isNull())
            full = deferred->decodeCopy();
    }
    // This may be the very image passed in, sharing its pixels; a caller that wants to draw on the
    // result needs a duplicate.
    if (full.getWidth() == w && full.getHeight() == h)
        return full;
    // Made smaller the same way whether the picture was decoded or not.
    if (w <= full.getWidth() && h <= full.getHeight() &&
        (full.getFormat() == juce::Image::ARGB || full.getFormat() == juce::Image::RGB))
    {
        juce::Image made(full.getFormat(), w, h, true, juce::SoftwareImageType());
        const juce::Image::BitmapData in(full, juce::Image::BitmapData::readOnly);
        RowAverager averager(in.width, in.height, in.pixelStride, made);
        for (int y = 0; y < in.height; ++y)
            averager.add(in.getLinePointer(y));
        averager.finish();
        return made;
    }
    // Reached when either side grows, as in 100 x 100 to 50 x 200, which the averager's spans
    // can't handle.
    return full.rescaled(w, h, juce::Graphics::highResamplingQuality);
}

// Drawing into the image needs real pixels, so this forces the full decode.
std::unique_ptr<juce::LowLevelGraphicsContext> DeferredPngPixelData::createLowLevelContext()
{
    return decoded().createLowLevelContext();
}

// The clone is made from the decoded pixels and doesn't defer anything itself.
juce::ImagePixelData::Ptr DeferredPngPixelData::clone()
{
    return decoded().clone();
}

std::unique_ptr<juce::ImageType> DeferredPngPixelData::createType() const
{
    return std::make_unique<juce::SoftwareImageType>();
}

// Mapping pixels, even just to read them, decodes the picture for good. For a writing mode this
// object's own listeners must be told as well, because they are registered here and not on the
// inner image that is handed out.
void DeferredPngPixelData::initialiseBitmapData(juce::Image::BitmapData& data, int x, int y,
                                                juce::Image::BitmapData::ReadWriteMode mode)
{
    decoded().initialiseBitmapData(data, x, y, mode);
    if (mode != juce::Image::BitmapData::readOnly)
        sendDataChangeMessage();
}
