/*
 * Builds the tree of effect layouts, variants, pages and controls from the XML layout file and
 * answers lookups in it. The bytes go through parseLayoutFile, the root through checkLayoutFile,
 * and load then descends by way of readLayout, readVariant and readPage. Controls found in
 * variants and pages are made by the subclass through createEditorControls. Names are turned into
 * numbers by the symbol tables and the subclass, with -1 for an unknown one, so the tables decide
 * how much of the file is taken up.
 */
#include "model/EffectLayoutManager.h"

#include "midi/BlockTypeTable.h"
#include "model/LayoutFileValues.h"
#include "model/XmlSafety.h"

#include <algorithm>
#include <limits>

namespace
{
// Blanks between list items of the layout file.
constexpr const char* commaOrBlank = ", \t";
constexpr const char* commaSemicolonOrBlank = ",; \t";

// Keeps the order of first appearance: "3,1,3" gives 3, 1. Duplicates are judged after the cast to
// Int.
template <typename Int> void addIntegersOnce(juce::Array<Int>& out, const juce::String& text, const char* separators)
{
    for (auto& token : splitLayoutList(text, separators))
        out.addIfNotAlreadyThere((Int) readLayoutInteger(token));
}
} // namespace

EffectLayoutManager::~EffectLayoutManager() = default;

// The flag, not the numbers, tells whether a bound applies, since 0.0 is also what an unset bound
// holds. Bits are only added, so gate should come in fresh.
void readFirmwareGate(const juce::XmlElement& element, FirmwareGate& gate)
{
    const auto lower = element.getStringAttribute("version_gtet");
    if (lower.isNotEmpty())
    {
        gate.flags |= FirmwareGate::lowerBoundSet;
        readLayoutVersion(lower, gate.lowerMajor, gate.lowerMinor);
    }
    const auto upper = element.getStringAttribute("version_lt");
    if (upper.isNotEmpty())
    {
        gate.flags |= FirmwareGate::upperBoundSet;
        readLayoutVersion(upper, gate.upperMajor, gate.upperMinor);
    }
}

int32_t EffectLayoutManager::effectIdFromName(const juce::Array<LayoutSymbol>& table, const juce::String& text)
{
    for (auto& row : table)
        if (row.name == text)
            return row.id;
    return -1;
}

std::unique_ptr<juce::XmlElement> EffectLayoutManager::parseLayoutFile(const void* data, size_t size)
{
    // Sizes beyond the int range are refused before parsing. The caller gets the same null as for
    // malformed XML, and the text in problem is dropped.
    if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return nullptr;
    juce::String problem;
    return parseCheckedXml(data, size, defaultMaxXmlDepth, problem);
}

bool EffectLayoutManager::checkLayoutFile(const juce::XmlElement* root, juce::String& reason)
{
    // Cleared first, so a reason left from an earlier call does not survive a successful check.
    reason = {};
    if (root == nullptr || root->getStringAttribute("name") != "KR5-Edit")
    {
        reason = "Invalid application name.";
        return false;
    }
    if (readLayoutInteger(root->getStringAttribute("version")) != 1)
    {
        reason = "Invalid application version.";
        return false;
    }
    // Every Device entry must pass, and the first that fails sets the reason. A file without such
    // entries is accepted.
    for (auto* device : root->getChildWithTagNameIterator("Device"))
    {
        const auto model = readLayoutInteger(device->getStringAttribute("model"));
        if (! isKr5Model(model))
        {
            reason = "Invalid firmware model.";
            return false;
        }
        if (readLayoutInteger(device->getStringAttribute("majorVersion")) != 5)
        {
            reason = "Invalid firmware version.";
            return false;
        }
    }
    return true;
}

void EffectLayoutManager::load(const juce::XmlElement* root)
{
    if (root == nullptr)
        return;

    if (auto* effectLayouts = root->getChildByName("EffectLayouts"))
    {
        for (auto* element : effectLayouts->getChildWithTagNameIterator("EditorControls"))
        {
            auto layout = readLayout(*element);
            // The first layout of a block type wins. An unknown family comes back with block type
            // 0, so at most one layout of that type is kept, however many unknown names the file
            // has.
            const bool typeTaken =
                std::any_of(layouts.begin(), layouts.end(),
                            [&](const EffectLayout* l) { return l->blockType == layout->blockType; });
            if (! typeTaken)
                layouts.add(layout.release());
        }
    }

    if (auto* assignments = root->getChildByName("ModifierAssignment"))
        readModifierAssignments(*assignments);
}

std::unique_ptr<EffectLayout> EffectLayoutManager::readLayout(const juce::XmlElement& editorControls)
{
    auto layout = std::make_unique<EffectLayout>();
    const auto name = editorControls.getStringAttribute("name");
    const auto type = effectIdFromName(familyTable, name);
    // Returns an empty layout rather than null, because load reads blockType from the result
    // without a test.
    if (type == -1)
        return layout;

    layout->blockType = type;
    layout->name = name;

    for (auto* variants : editorControls.getChildWithTagNameIterator("EffectVariants"))
    {
        for (auto* element : variants->getChildWithTagNameIterator("EffectVariant"))
        {
            auto variant = readVariant(*layout, *element);
            const bool nameTaken = std::any_of(layout->variants.begin(), layout->variants.end(),
                                               [&](const EffectVariantLayout* v) { return v->name == variant->name; });
            // An unnamed variant is taken only in first place, where variantFor falls back to it.
            // The names "", "A", "A" keep the first two; "A", "" keeps just "A".
            const bool unnamedLater = variant->name.isEmpty() && ! layout->variants.isEmpty();
            if (! nameTaken && ! unnamedLater)
                layout->variants.add(variant.release());
        }
    }

    // Unknown symbols are skipped. Unlike the integer lists, this one keeps repeated entries.
    for (auto& token : splitLayoutList(editorControls.getStringAttribute("parameters"), commaSemicolonOrBlank))
    {
        const auto id = getParameterIndex(layout->blockType, token.trim());
        if (id != -1)
            layout->parameters.add((int16_t) id);
    }
    return layout;
}

std::unique_ptr<EffectVariantLayout> EffectLayoutManager::readVariant(const EffectLayout& layout,
                                                                      const juce::XmlElement& element)
{
    auto variant = std::make_unique<EffectVariantLayout>();
    variant->name = element.getStringAttribute("name");
    addIntegersOnce(variant->values, element.getStringAttribute("value"), ",");
    // Controls placed directly under the variant, outside its pages, all get row 0.
    createEditorControls(layout.blockType, 0, &element, variant->controls);

    int pageIndex = 0;
    // The index advances for pages with a pageNum of their own too: three pages with none, 7 and
    // none are numbered 0, 7, 2.
    for (auto* page : element.getChildWithTagNameIterator("Page"))
        variant->pages.add(readPage(layout, *page, pageIndex++).release());
    return variant;
}

std::unique_ptr<LayoutPage> EffectLayoutManager::readPage(const EffectLayout& layout, const juce::XmlElement& element,
                                                          int pageIndex)
{
    auto page = std::make_unique<LayoutPage>();
    page->name = element.getStringAttribute("name");
    const auto pageNum = element.getStringAttribute("pageNum");
    page->pageNumber = pageNum.isNotEmpty() ? readLayoutInteger(pageNum) : pageIndex;
    page->typeFilter = element.getStringAttribute("typeContains");

    // The symbols on this page are looked up in blockType. A known effectName switches it from the
    // family to that effect's block type, so this must come before the parameter and the controls
    // are read; an unknown name leaves the family's type in place.
    auto blockType = layout.blockType;
    const auto effectName = element.getStringAttribute("effectName");
    if (effectName.isNotEmpty())
    {
        const auto effectId = effectIdFromName(effectIdTable, effectName);
        if (effectId != -1)
        {
            page->effectId = (int16_t) effectId;
            blockType = getBlockType(effectId);
        }
    }

    const auto parameterId = getParameterIndex(blockType, element.getStringAttribute("parameterName"));
    if (parameterId != -1)
        page->parameterId = (int16_t) parameterId;
    addIntegersOnce(page->values, element.getStringAttribute("value"), commaOrBlank);

    const auto layoutId = effectIdFromName(pageLayoutTable, element.getStringAttribute("layout"));
    // A page without a known layout still joins the variant with its name, number, filter and
    // values, but gets no controls, graph index or firmware gate.
    if (layoutId == -1)
        return page;

    page->layoutId = layoutId;
    createEditorControls(blockType, 0, &element, page->pageControls);
    // Row numbers start at 0 again in each Parameters element, while all of the controls go into
    // the same list.
    for (auto* parameters : element.getChildWithTagNameIterator("Parameters"))
    {
        int row = 0;
        for (auto* rowElement : parameters->getChildWithTagNameIterator("Row"))
            createEditorControls(blockType, row++, rowElement, page->parameterControls);
    }
    // Only the first Mixer element is read, whereas Parameters may occur several times.
    if (auto* mixer = element.getChildByName("Mixer"))
    {
        int row = 0;
        for (auto* rowElement : mixer->getChildWithTagNameIterator("Row"))
            createEditorControls(blockType, row++, rowElement, page->mixerControls);
    }
    page->graphIndex = (uint8_t) readLayoutInteger(element.getStringAttribute("graphIndex"));
    readFirmwareGate(element, page->firmwareGate);
    // Tested for presence first, because getBoolAttribute returns false for a missing attribute
    // and would overwrite the page's default.
    if (element.hasAttribute("show_block_library"))
        page->showBlockLibrary = element.getBoolAttribute("show_block_library");
    return page;
}

void EffectLayoutManager::readModifierAssignments(const juce::XmlElement& element)
{
    for (auto* parameter : element.getChildWithTagNameIterator("EffectParameter"))
    {
        const auto type = effectIdFromName(familyTable, parameter->getStringAttribute("id"));
        if (type == -1)
            continue;
        const auto id = getParameterIndex(type, parameter->getStringAttribute("name"));
        if (id == -1)
            continue;
        // Stored ids are 16 bits wide, so the new one is narrowed in the same way before
        // comparing. A pair that the file repeats is entered once.
        const bool listed = std::any_of(modifierAssignable.begin(), modifierAssignable.end(),
                                        [&](auto& m) { return m.blockType == type && m.parameterId == (int16_t) id; });
        if (! listed)
            modifierAssignable.add({type, (int16_t) id, 1});
    }
}

void EffectLayoutManager::createEditorControls(int32_t blockType, int32_t row, const juce::XmlElement* element,
                                               juce::OwnedArray<EditorControl>& dest)
{
    if (element == nullptr)
        return;
    // Counts only the controls without a column of their own: unset, 5, unset become 0, 5, 1. An
    // element that yields no control uses up no number.
    int32_t column = 0;
    // Offsets of 10, none, 0, none come out as 10, 10, 0 and unset: an explicit 0 ends the shift.
    // Both counters are local, so nothing carries over into the next row.
    int32_t carriedOffsetX = 0;
    for (auto* child : element->getChildWithTagNameIterator("EditorControl"))
    {
        auto control = createEditorControl(blockType, child);
        if (control == nullptr)
            continue;
        control->row = row;
        if (control->column == -1)
            control->column = column++;
        // An offsetX shifts the rest of its row until the next one.
        if (control->offsetX.set)
            carriedOffsetX = control->offsetX.value;
        else if (carriedOffsetX != 0)
            control->offsetX = {true, carriedOffsetX};
        dest.add(control.release());
    }
}

EffectLayout* EffectLayoutManager::findLayout(int32_t blockType) const
{
    for (auto* layout : layouts)
        if (layout->blockType == blockType)
            return layout;
    // Families can share a name. With rows X = 10 and X = 11, readLayout gives the layout of X
    // type 10, the first match, and a search for 11 reaches it here through the name.
    for (auto& row : familyTable)
    {
        if (row.id != blockType)
            continue;
        for (auto* layout : layouts)
            if (layout->name == row.name)
                return layout;
        // Only the first row with this id is tried; a later row with the same id and another name
        // is not.
        return nullptr;
    }
    return nullptr;
}

// load does not fill pageLayouts, so the answer is null until the geometry has been added.
PageLayout* EffectLayoutManager::findPageLayout(int32_t layoutId) const
{
    for (auto* p : pageLayouts)
        if (p->layoutId == layoutId)
            return p;
    return nullptr;
}
