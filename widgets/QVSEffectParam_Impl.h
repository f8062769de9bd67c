#pragma once

#include "widgets/QVSEffectParam.h"

// The binding with a harmless body for every operation a widget may leave
// alone; each widget still says how it refreshes.
class QVSEffectParam_Impl : public QVSEffectParam
{
public:
    std::uint16_t getValue() override { return 0; }
    std::uint16_t getSecondaryValue() override { return 0; }
    float getNumericValue() override { return 0.0f; }
    void getDisplayText(juce::String& text) override { text.clear(); }
    void setValue(std::uint16_t, unsigned, const juce::String&) override {}
    QVSEffectParam* getSecondaryButton() override { return nullptr; }
    juce::Component* getCaptionLabel() override { return nullptr; }
    // True when the event comes from the widget itself (or its caption).
    bool hitTest(const juce::MouseEvent& event) override;
    void modifierAttachedChanged() override {}
    void unitChanged() override {}
    void rangeChanged() override {}
    void modifierAssignableChanged() override {}
    void wheelModeChanged() override {}
    void reservedSlot19() override {}
};
