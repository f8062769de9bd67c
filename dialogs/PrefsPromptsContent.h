/*
 * Declares a page whose check boxes sit in an array indexed by an enum, so that building,
 * refreshing and click handling can share one loop index for box, caption and setting.
 */
#pragma once

#include "dialogs/PreferencesCategory.h"
#include "requests/RequestEvent.h"

#include <array>
#include <memory>

class QVSCheckBox;

// The "Options" page: six boxes, each one switch of the settings, written
// when clicked. Tooltips also come and go at once.
class PrefsPromptsContent : public PreferencesCategory, private juce::Button::Listener, private RequestEventListener
{
public:
    PrefsPromptsContent(PreferencesDialogContent& owner, const juce::String& name, const PreferencesServices& services);
    // Defined in the .cpp file, where QVSCheckBox is a complete type, as unique_ptr needs to
    // delete the boxes.
    ~PrefsPromptsContent() override;

    void refreshFromConfig() override;
    void setControlsEnabled(bool enabled) override;

    // These values index boxes, boxRows and the array in settingOf. A new entry needs the same
    // position in all three, ahead of boxCount.
    enum Box
    {
        managerLoad,
        managerWaitTime,
        showTooltips,
        searchNumberAndName,
        checkForUpdate,
        autoPauseOnResync,
        boxCount
    };
    QVSCheckBox* getBox(Box box) const { return boxes[(size_t) box].get(); }

private:
    std::unique_ptr<QVSLabelComponent> generalNotes;

    void buttonClicked(juce::Button* button) override;
    void requestEvent(const RequestEvent& event) override;
    bool* settingOf(int box) const;

    std::array<std::unique_ptr<QVSCheckBox>, boxCount> boxes;
    RequestEventTable requestEvents;

    JUCE_DECLARE_NON_COPYABLE(PrefsPromptsContent)
};
