#pragma once

#include "skin/SkinDocument.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

// The skin of the whole user interface: the checked skin document and every
// image, typeface and drawable of its resource archive. Readers find their
// sections under getSkinRoot and turn values into colours, rectangles and
// fonts through skin/SkinValues.h. A failed check or load is a result for the
// caller to act on; the manager never shows a box.
class SkinManager : public juce::FileBasedDocument
{
public:
    SkinManager();
    ~SkinManager() override;

    juce::String getDocumentTitle() override;
    // A skin file on disk, with its archive beside it in the same folder.
    juce::Result loadDocument(const juce::File& skinFile) override;
    // Skins are never written.
    juce::Result saveDocument(const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened(const juce::File& file) override;

    // The skin checks on a document's text, then the archive's resources:
    // how the program loads its built-in skin.
    juce::Result loadSkin(const juce::MemoryBlock& skinText, juce::ZipFile& archive);

    // Keeps every image, typeface and drawable of the archive; PNG images
    // are decoded when first drawn.
    juce::Result loadResources(juce::ZipFile& archive);

    const juce::XmlElement* getSkinRoot() const { return skinRoot.get(); }
    // The root's sections and widgets as records, read once when the skin
    // is accepted; empty without a skin.
    const SkinDocument& getDocument() const { return document; }
    const juce::String& getArchiveName() const { return archiveName; }
    double getFoundEngineVersion() const { return foundEngineVersion; }

    // An image by the 64-bit hash code of its archive entry name; on a miss
    // "missing_image_release.png", else a null image.
    static juce::Image getImage(juce::int64 entryNameHash);
    // A typeface by its archive entry name, case-sensitive; on a miss the
    // typeface of "_missing_font.stf", else null. Not an owning pointer.
    juce::Typeface* getFont(const juce::String& entryName) const;

    // A drawing by its archive entry name; null when there is none or it was
    // refused. Not an owning pointer.
    const juce::Drawable* getDrawable(const juce::String& entryName) const;

    static juce::Colour parseColour(const juce::String& text);
    static int parseJustification(const juce::String& text);

    static constexpr const char* invalidSkinMessage = "Not a valid Skin file";
    static constexpr const char* missingImageName = "missing_image_release.png";
    static constexpr const char* missingFontName = "_missing_font.stf";

private:
    // Parses outside text after the safety check; null when it is not XML.
    static std::unique_ptr<juce::XmlElement> parseSkinText(const juce::MemoryBlock& text);
    juce::Result checkRoot(std::unique_ptr<juce::XmlElement> root);
    // The records point into the root, so both go together.
    void dropRoot();
    void addTypeface(const juce::String& name, juce::InputStream& stream);

    std::unique_ptr<juce::XmlElement> skinRoot;
    SkinDocument document;
    juce::String archiveName;
    const double requiredEngineVersion = 2.0;
    double foundEngineVersion = 0.0;
    juce::StringArray drawableNames;
    juce::OwnedArray<juce::Drawable> drawables;
    juce::OwnedArray<juce::Image> images;
    juce::StringArray fontNames;
    juce::Array<juce::Typeface::Ptr> typefaces;

    JUCE_DECLARE_NON_COPYABLE(SkinManager)
};
