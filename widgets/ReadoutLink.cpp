/*
 * Builds the value readout that a knob or slider shows and reaches its parameter binding through a
 * cast, so the helpers also cope with a readout that has none.
 */
#include "widgets/ReadoutLink.h"

#include "widgets/QVSEffectParam.h"

namespace ReadoutLink
{
std::unique_ptr<MorvikFxReadout> make(juce::Rectangle<int> bounds, const juce::Image& background,
                                      const juce::Font& font, float fontHeight, juce::Colour textColour,
                                      int justification, juce::Rectangle<int> textRect,
                                      std::function<void(QVSEffectParam::Event)> onEvent)
{
    auto readout = std::make_unique<MorvikFxReadout>(bounds.getX(), bounds.getY(), bounds.getWidth(),
                                                     bounds.getHeight(), juce::String(), fontHeight, &background, &font,
                                                     textColour, justification, textRect);
    readout->setEventCallback(std::move(onEvent));
    return readout;
}

QVSEffectParam* bindingOf(MorvikFxReadout* readout)
{
    // Null for a null readout too, so callers test only this result.
    return dynamic_cast<QVSEffectParam*>(readout);
}

void passUnit(MorvikFxReadout* readout, const juce::String& unitText)
{
    auto* binding = bindingOf(readout);
    if (binding == nullptr)
        return;
    // The table ends at the row whose text is null; a match passes its code and returns, so
    // setUnitText sees only texts absent from the table.
    for (const auto* row = ParamUnitTexts; row->text != nullptr; ++row)
        if (unitText == row->text)
        {
            binding->setUnitId(row->code);
            return;
        }
    binding->setUnitText(unitText);
    binding->unitChanged();
}

bool isEditing(MorvikFxReadout* readout)
{
    return readout != nullptr && readout->isEditorOpen();
}

void cancelEditing(MorvikFxReadout* readout)
{
    // Without a binding the editor is closed directly, and only if open.
    if (auto* binding = bindingOf(readout))
        binding->cancelEditing();
    else if (isEditing(readout))
        readout->getEditor().hideEditor(true);
}
} // namespace ReadoutLink
