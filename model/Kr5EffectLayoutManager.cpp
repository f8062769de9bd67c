/*
 * Turns one element of a layout file into an EditorControl, translating its names into numbers
 * through lookup tables. A named effect is resolved first, because it selects the block type whose
 * symbols the parameter, modifier, controller and lock names are searched in. Whether the control
 * is kept depends on its type and, except for spacers and dividers, on a resolved parameter; a
 * rejected one is dropped only at the end.
 */
#include "model/Kr5EffectLayoutManager.h"

#include "midi/BlockTypeTable.h"
#include "model/LayoutFileValues.h"
#include "model/LayoutNameTables.h"
#include "model/ParameterSymbols.h"

namespace
{
// Differs from the -1 of an unknown symbol, so callers testing for -1 store it like any other
// index.
constexpr int32_t noSymbolTable = 666;
constexpr int32_t globalBlockType = 0xFFFE;
constexpr int32_t looperBlockType = 38;
constexpr int32_t spacerControl = 1;
constexpr int32_t verticalDividerControl = 16;
constexpr int32_t defaultLabelStyle = 2;
} // namespace

JUCE_IMPLEMENT_SINGLETON(Kr5EffectLayoutManager)

Kr5EffectLayoutManager::~Kr5EffectLayoutManager()
{
    clearSingletonInstance();
}

int32_t Kr5EffectLayoutManager::getBlockType(int32_t effectId)
{
    // The catalogue compares the whole number; an id beyond 16 bits is not in it.
    if (effectId < 0 || effectId > 0xFFFF)
        return 0;
    // The range check has to come first, since the cast drops the high bits: 65539 would be looked
    // up as 3.
    return lookupBlockType((uint16_t) effectId);
}

// The block's own symbols are searched before the global ones, so they win when both hold the same
// name; -1 means neither does. A block type without a table returns early and never reaches the
// global search.
int32_t Kr5EffectLayoutManager::getParameterIndex(int32_t blockType, const juce::String& symbol)
{
    const auto* table = findParameterSymbolTable(blockType);
    if (table == nullptr)
        return noSymbolTable;
    const auto id = findParameterSymbol(table, symbol);
    if (id != -1)
        return id;
    return findParameterSymbol(findParameterSymbolTable(globalBlockType), symbol);
}

std::unique_ptr<EditorControl> Kr5EffectLayoutManager::createEditorControl(int32_t blockType,
                                                                           const juce::XmlElement* element)
{
    if (element == nullptr)
        return nullptr;

    auto control = std::make_unique<EditorControl>();
    control->name = element->getStringAttribute("name");

    int32_t controlType = 0;
    bool valid = findLayoutName(controlTypeNames, element->getStringAttribute("type"), controlType);
    control->controlType = controlType;

    auto targetType = blockType;
    // Spacers and dividers need no parameter, so their type alone decides whether they are valid,
    // and their lock symbols are looked up in the page's block.
    if (controlType != spacerControl && controlType != verticalDividerControl)
    {
        const auto effectName = element->getStringAttribute("effectName");
        int32_t effectId = 0;
        // An effect name the table does not know leaves the page's block as the target.
        if (effectName.isNotEmpty() && findLayoutName(layoutEffectIdNames, effectName, effectId))
        {
            control->effectId = (uint16_t) effectId;
            targetType = getBlockType(effectId);
        }

        const auto parameter = getParameterIndex(targetType, element->getStringAttribute("parameterName"));
        if (parameter != -1)
            control->parameter = {true, (int16_t) parameter};
        const auto modifier = getParameterIndex(targetType, element->getStringAttribute("modifierName"));
        if (modifier != -1)
            control->modifierParameter = {true, (int16_t) modifier};

        const auto controllerName = element->getStringAttribute("controllerName");
        if (controllerName.isNotEmpty())
        {
            const auto controller = getParameterIndex(targetType, controllerName);
            // A controller that resolves replaces the parameter taken from parameterName; one that
            // does not leaves it in place.
            if (controller != -1)
                control->parameter = {true, (int16_t) controller};
            int32_t number = 0;
            // The looper number is stored beside the parameter and does not make the control valid
            // by itself.
            if (targetType == looperBlockType && findLayoutName(looperControlNumbers, controllerName, number))
                control->looperControl = {true, (int16_t) number};
        }
        valid = valid && control->parameter.set;
    }

    const auto offsetX = element->getStringAttribute("offsetX");
    if (offsetX.isNotEmpty())
        control->offsetX = {true, readLayoutInteger(offsetX)};
    const auto offsetY = element->getStringAttribute("offsetY");
    if (offsetY.isNotEmpty())
        control->offsetY = {true, readLayoutInteger(offsetY)};
    const auto position = element->getStringAttribute("positionExact");
    if (position.isNotEmpty())
    {
        control->exactPosition.set = true;
        readLayoutVersion(position, control->exactPosition.x, control->exactPosition.y);
    }
    const auto sceneNum = element->getStringAttribute("sceneNum");
    if (sceneNum.isNotEmpty())
    {
        const auto scene = readLayoutInteger(sceneNum);
        // A number out of range is ignored rather than clamped: 9 leaves the scene as it was
        // constructed, not at 8.
        if (scene >= 0 && scene <= 8)
            control->scene = {true, (int16_t) scene};
    }
    readFirmwareGate(*element, control->firmwareGate);
    const auto col = element->getStringAttribute("col");
    if (col.isNotEmpty())
        control->column = readLayoutInteger(col);

    // The controlling parameter belongs to the page's block, not to a block
    // named by effectName.
    const auto controllingName = element->getStringAttribute("controllingParamName");
    if (controllingName.isNotEmpty())
    {
        const auto controlling = getParameterIndex(blockType, controllingName);
        if (controlling != -1)
        {
            // The values are read only once their parameter has resolved, as they say nothing
            // without it.
            control->controllingParameter = {true, (int16_t) controlling};
            for (auto& token : splitLayoutList(element->getStringAttribute("controllingParamValue"), ","))
                control->controllingValues.add((int16_t) readLayoutInteger(token));
            control->controllingStrValues.addArray(
                splitLayoutList(element->getStringAttribute("controllingParamStrValue"), ","));
        }
    }

    const auto lock = element->getStringAttribute("lock");
    if (lock.isNotEmpty())
    {
        for (auto& token : splitLayoutList(lock, ","))
        {
            // An unknown symbol is skipped and the other locks still apply.
            const auto id = getParameterIndex(targetType, token.trim());
            if (id != -1)
                control->lockParameters.add((int16_t) id);
        }
    }

    int32_t labelStyle = defaultLabelStyle;
    findLayoutName(labelStyleNames, element->getStringAttribute("labelStyle"), labelStyle);
    control->labelStyle = labelStyle;

    const auto labelWidth = element->getStringAttribute("labelWidth");
    if (labelWidth.isNotEmpty())
        control->labelWidth = (int16_t) readLayoutInteger(labelWidth);

    // Only the type and the parameter can reject a control; an ignored scene, lock or controlling
    // parameter leaves it usable.
    if (! valid)
        return nullptr;
    return control;
}
