#include "skin/SkinManager.h"

#include "midi/TextUtils.h"
#include "model/XmlSafety.h"
#include "skin/DeferredPngPixelData.h"
#include "skin/SkinDrawingCheck.h"
#include "skin/SkinValues.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace
{
// Far above any skin document; a larger file is not one.
constexpr juce::int64 maxSkinFileBytes = 16 * 1024 * 1024;

// The C library's general form: six significant digits, no trailing zeros.
juce::String versionText(double version)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%g", version);
    return buffer;
}

// The framework's JPEG loader lets the library carry on after a fatal error,
// which crashes on a damaged file; the library is run here first with an
// error handler that stops it, over the whole image.
struct JpegStop
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

bool jpegDecodesCleanly(const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return false;
    jpeg_decompress_struct info{};
    JpegStop stop{};
    info.err = jpeg_std_error(&stop.manager);
    stop.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegStop*>(c->err)->jump, 1); };
    stop.manager.output_message = [](j_common_ptr) {};
    if (setjmp(stop.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(bytes.getData()), (unsigned long) bytes.getSize());
    bool whole =
        jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && info.image_width <= 16384 && info.image_height <= 16384;
    if (whole && jpeg_start_decompress(&info))
    {
        // From the library's own pool, so a stop in the middle frees it too.
        JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                   info.output_width * (JDIMENSION) info.output_components, 1);
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, row, 1);
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return whole;
}

// The framework's typeface reader believes the glyph and kerning counts it
// reads and goes on past the end of the data, so a damaged entry kept the
// skin loading for hours; each kerning pair also searches the glyphs. The
// form it reads is walked here first, over the bytes it would see.
constexpr int maxTypefaceGlyphs = 8192;
constexpr juce::int64 maxKerningSearch = 1 << 24;

class TypefaceWalk
{
public:
    explicit TypefaceWalk(const juce::MemoryBlock& b)
        : p(static_cast<const uint8_t*>(b.getData())), end(p + b.getSize())
    {
    }

    bool isWhole()
    {
        if (p == end)
            return false;
        const auto* nameEnd = static_cast<const uint8_t*>(std::memchr(p, 0, (size_t) (end - p)));
        if (nameEnd == nullptr)
            return false;
        p = nameEnd + 1;
        int glyphs = 0, pairs = 0;
        if (! (skip(2 + 4) && character() && count(glyphs)) || glyphs > maxTypefaceGlyphs)
            return false;
        for (int i = 0; i < glyphs; ++i)
            if (! (character() && skip(4) && path()))
                return false;
        if (! count(pairs) || (juce::int64) pairs * glyphs > maxKerningSearch)
            return false;
        for (int i = 0; i < pairs; ++i)
            if (! (character() && character() && skip(4)))
                return false;
        return true;
    }

private:
    bool skip(size_t n)
    {
        if ((size_t) (end - p) < n)
            return false;
        p += n;
        return true;
    }
    bool character()
    {
        if (end - p < 2)
            return false;
        const int unit = p[0] | (p[1] << 8);
        return skip(unit >= 0xD800 && unit <= 0xDFFF ? 4 : 2);
    }
    bool count(int& n)
    {
        if (end - p < 4)
            return false;
        n = (int) ((uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24));
        p += 4;
        return n >= 0;
    }
    bool path()
    {
        while (p < end)
            switch (*p++)
            {
            case 'm':
            case 'l':
                if (! skip(8))
                    return false;
                break;
            case 'q':
                if (! skip(16))
                    return false;
                break;
            case 'b':
                if (! skip(24))
                    return false;
                break;
            case 'c':
            case 'n':
            case 'z':
                break;
            case 'e':
                return true;
            default:
                return false;
            }
        return false;
    }

    const uint8_t* p;
    const uint8_t* end;
};
} // namespace

SkinManager::SkinManager() : juce::FileBasedDocument(".xml", "*.xml", "Load Skin", "Save Skin") {}

SkinManager::~SkinManager()
{
    dropRoot();
    typefaces.clear();
    drawables.clear();
    images.clear();
}

juce::String SkinManager::getDocumentTitle()
{
    const auto file = getFile();
    return file.existsAsFile() ? file.getFileNameWithoutExtension() : juce::String("Unnamed");
}

std::unique_ptr<juce::XmlElement> SkinManager::parseSkinText(const juce::MemoryBlock& text)
{
    juce::String reason;
    return parseCheckedXml(text.getData(), text.getSize(), defaultMaxXmlDepth, reason);
}

juce::Result SkinManager::checkRoot(std::unique_ptr<juce::XmlElement> root)
{
    document = {};
    skinRoot = std::move(root);
    archiveName = {};
    foundEngineVersion = 0.0;
    if (skinRoot == nullptr)
        return juce::Result::fail(invalidSkinMessage);
    if (! skinRoot->hasTagName("SKIN"))
    {
        dropRoot();
        return juce::Result::fail(invalidSkinMessage);
    }
    archiveName = skinRoot->getStringAttribute("skin");
    foundEngineVersion = SkinValues::toDouble(skinRoot->getStringAttribute("skinEngineVersion"));
    if (foundEngineVersion != requiredEngineVersion)
    {
        dropRoot();
        return juce::Result::fail("Wrong Skin Engine Version; " + versionText(foundEngineVersion) +
                                  " != " + versionText(requiredEngineVersion));
    }
    if (archiveName.isEmpty())
    {
        dropRoot();
        return juce::Result::fail(invalidSkinMessage);
    }
    document = SkinDocument(skinRoot.get());
    return juce::Result::ok();
}

void SkinManager::dropRoot()
{
    document = {};
    skinRoot.reset();
}

juce::Result SkinManager::loadDocument(const juce::File& skinFile)
{
    juce::MemoryBlock text;
    if (skinFile.getSize() <= maxSkinFileBytes)
        skinFile.loadFileAsData(text);
    auto checked = checkRoot(parseSkinText(text));
    if (checked.failed())
        return checked;

    // The archive's name comes from the file, so only its last part counts,
    // and only inside the skin's own folder.
    const auto folder = skinFile.getParentDirectory();
    const auto name =
        archiveName.substring(0, 256).fromLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("\\", false, false);
    const auto archiveFile = folder.getChildFile(name);
    if (name.isEmpty() || name == "." || name == ".." || archiveFile.getParentDirectory() != folder)
    {
        dropRoot();
        return juce::Result::fail(invalidSkinMessage);
    }
    juce::ZipFile archive(archiveFile);
    return loadResources(archive);
}

juce::Result SkinManager::loadSkin(const juce::MemoryBlock& skinText, juce::ZipFile& archive)
{
    auto checked = checkRoot(parseSkinText(skinText));
    return checked.failed() ? checked : loadResources(archive);
}

juce::Result SkinManager::saveDocument(const juce::File&)
{
    return juce::Result::fail("Couldn't create Skin file.");
}

juce::File SkinManager::getLastDocumentOpened()
{
    return {};
}

void SkinManager::setLastDocumentOpened(const juce::File&) {}

juce::Result SkinManager::loadResources(juce::ZipFile& archive)
{
    if (archive.getNumEntries() == 0)
        return juce::Result::fail(invalidSkinMessage);

    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto name = archive.getEntry(i)->filename;
        std::unique_ptr<juce::InputStream> stream(archive.createStreamForEntry(i));
        if (stream == nullptr)
            continue;

        if (auto* format = juce::ImageFileFormat::findImageFormatForStream(*stream))
        {
            // PNG images are decoded when first drawn: most belong to
            // dialogs and pages that a session may never open. The framework's
            // decoder cannot survive a damaged PNG, so each is checked first.
            juce::Image image;
            if (dynamic_cast<juce::PNGImageFormat*>(format) != nullptr)
            {
                juce::MemoryBlock bytes;
                stream->readIntoMemoryBlock(bytes, (juce::pointer_sized_int) maxSkinFileBytes);
                if (! DeferredPngPixelData::chunksAreWhole(bytes))
                    continue;
                image = DeferredPngPixelData::createImage(bytes);
                if (image.isNull())
                {
                    // One the deferred reader cannot take (its header) is
                    // decoded now, and only once libpng has read it whole.
                    if (! DeferredPngPixelData::decodesCleanly(bytes))
                        continue;
                    juce::MemoryInputStream in(bytes, false);
                    image = format->decodeImage(in);
                }
            }
            else if (dynamic_cast<juce::JPEGImageFormat*>(format) != nullptr)
            {
                juce::MemoryBlock bytes;
                stream->readIntoMemoryBlock(bytes, (juce::pointer_sized_int) maxSkinFileBytes);
                if (! jpegDecodesCleanly(bytes))
                    continue;
                juce::MemoryInputStream in(bytes, false);
                image = format->decodeImage(in);
            }
            else
            {
                image = format->decodeImage(*stream);
            }
            if (image.isValid())
            {
                images.add(new juce::Image(image));
                juce::ImageCache::addImageToCache(image, name.hashCode64());
            }
            continue;
        }

        // ".ttf" entries are left alone: turning them into typefaces is the
        // resource generator's job, not something to do in the user's folder.
        if (name.endsWithIgnoreCase(".svg"))
        {
            // The framework's own reader of drawables parses SVG unchecked.
            juce::MemoryBlock text;
            stream->readIntoMemoryBlock(text, (juce::pointer_sized_int) maxSkinFileBytes);
            juce::String reason;
            const auto svg = SkinDrawingCheck::read(text.getData(), text.getSize(), reason);
            drawableNames.add(name);
            drawables.add(svg != nullptr ? juce::Drawable::createFromSVG(*svg).release() : nullptr);
        }
        else if (name.endsWithIgnoreCase(".stf"))
        {
            addTypeface(name, *stream);
        }
    }
    return juce::Result::ok();
}

void SkinManager::addTypeface(const juce::String& name, juce::InputStream& stream)
{
    juce::MemoryBlock packed, form;
    stream.readIntoMemoryBlock(packed, (juce::pointer_sized_int) maxSkinFileBytes);
    {
        juce::MemoryInputStream in(packed, false);
        juce::GZIPDecompressorInputStream unpacked(in);
        unpacked.readIntoMemoryBlock(form, (juce::pointer_sized_int) maxSkinFileBytes);
    }
    // A damaged typeface is left out: text falls back to the skin's missing font.
    if (! TypefaceWalk(form).isWhole())
        return;
    juce::MemoryInputStream in(packed, false);
    fontNames.add(name);
    typefaces.add(new juce::CustomTypeface(in));
}

juce::Image SkinManager::getImage(juce::int64 entryNameHash)
{
    auto image = juce::ImageCache::getFromHashCode(entryNameHash);
    if (image.isNull())
        image = juce::ImageCache::getFromHashCode(juce::String(missingImageName).hashCode64());
    return image;
}

const juce::Drawable* SkinManager::getDrawable(const juce::String& entryName) const
{
    return drawables[drawableNames.indexOf(entryName)];
}

juce::Typeface* SkinManager::getFont(const juce::String& entryName) const
{
    const auto find = [this](const juce::String& name) -> juce::Typeface*
    {
        const int index = fontNames.indexOf(name);
        return index >= 0 && index < typefaces.size() ? typefaces.getReference(index).get() : nullptr;
    };
    if (auto* typeface = find(entryName))
        return typeface;
    return find(missingFontName);
}

juce::Colour SkinManager::parseColour(const juce::String& text)
{
    return SkinValues::toColour(text);
}

int SkinManager::parseJustification(const juce::String& text)
{
    return SkinValues::toJustification(text);
}

namespace SkinValues
{
// The readers that reach the loaded resources live here, so the text readers
// link without the windows.
juce::Image toImage(const juce::String& fileName)
{
    if (fileName.isEmpty())
        return {};
    return SkinManager::getImage(fileName.hashCode64());
}

juce::Font toFont(const SkinManager& skin, const juce::String& typefaceFileName, double height)
{
    const auto h = (float) juce::jlimit(0.1, 10000.0, height);
    if (auto* typeface = skin.getFont(typefaceFileName))
        return juce::Font(juce::Typeface::Ptr(typeface)).withHeight(h);
    return juce::Font(h);
}
} // namespace SkinValues
