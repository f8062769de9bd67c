#pragma once

#include "model/EffectLayout.h"
#include "model/PageLayout.h"

#include <juce_core/juce_core.h>

#include <memory>

// One row of the name tables: a symbolic name of the layout file and its
// number.
struct LayoutSymbol
{
    juce::String name;
    int32_t id = 0;
};

// A parameter whose widgets show the modifier graphic.
struct ModifierAssignable
{
    int32_t blockType = 0;
    int16_t parameterId = 0;
    uint8_t assignable = 1;
};

// The effect pages read from the block-layout file: one EffectLayout per
// family, each with its variants, pages and controls. Built once at start-up,
// read-only afterwards; message thread only. The device subclass ties the
// file's symbols to the unit's numbers.
class EffectLayoutManager
{
public:
    EffectLayoutManager() = default;
    virtual ~EffectLayoutManager();

    virtual int32_t getBlockType(int32_t effectId) = 0;
    virtual int32_t getParameterIndex(int32_t blockType, const juce::String& symbol) = 0;
    // A new control owned by the caller, or null when the element does not
    // make a valid one.
    virtual std::unique_ptr<EditorControl> createEditorControl(int32_t blockType, const juce::XmlElement* element) = 0;

    // Builds the model from the file's root element. Call once, after the
    // name tables are filled and the file has passed checkLayoutFile.
    void load(const juce::XmlElement* root);

    EffectLayout* findLayout(int32_t blockType) const;

    // The page geometry of a layout id, or null.
    PageLayout* findPageLayout(int32_t layoutId) const;

    // The id of the first row named exactly text, or -1.
    static int32_t effectIdFromName(const juce::Array<LayoutSymbol>& table, const juce::String& text);

    // Makes the controls of the EditorControl children of element into dest,
    // numbering columns and carrying X offsets along the row.
    void createEditorControls(int32_t blockType, int32_t row, const juce::XmlElement* element,
                              juce::OwnedArray<EditorControl>& dest);

    // Parses the bytes of a layout file (UTF-8). Null for an empty file and for
    // one that fails the strict well-formedness check of outside XML.
    static std::unique_ptr<juce::XmlElement> parseLayoutFile(const void* data, size_t size);

    // Acceptance of the layout file before load: application name and
    // version, then the models and firmware of its Device entries. On failure
    // reason holds the text shown to the user.
    static bool checkLayoutFile(const juce::XmlElement* root, juce::String& reason);

    juce::Array<LayoutSymbol> familyTable;
    juce::Array<LayoutSymbol> effectIdTable;
    juce::Array<LayoutSymbol> pageLayoutTable;
    juce::OwnedArray<EffectLayout> layouts;
    juce::Array<ModifierAssignable> modifierAssignable;
    // Filled by the effect editor from the skin; searched by layoutId.
    juce::OwnedArray<PageLayout> pageLayouts;

private:
    std::unique_ptr<EffectLayout> readLayout(const juce::XmlElement& editorControls);
    std::unique_ptr<EffectVariantLayout> readVariant(const EffectLayout& layout, const juce::XmlElement& element);
    std::unique_ptr<LayoutPage> readPage(const EffectLayout& layout, const juce::XmlElement& element, int pageIndex);
    void readModifierAssignments(const juce::XmlElement& element);

    JUCE_DECLARE_NON_COPYABLE(EffectLayoutManager)
};

// Reads the firmware gate attributes version_gtet and version_lt of an
// element; an empty attribute leaves its bound unset.
void readFirmwareGate(const juce::XmlElement& element, FirmwareGate& gate);
