#include "widgets/DropDownLargeList.h"

#include "app/Kr5EditApplication.h"
#include "app/MainAppWindow.h"
#include "dialogs/PresetListContent.h"
#include "editor/Kr5ContentComponent.h"
#include "model/UiTextTable.h"

namespace
{
constexpr int32_t largeListTitleText = 17;
}

DropDownLargeList::~DropDownLargeList()
{
    if (presetList == nullptr)
        return;
    if (largeListOpen)
        closeOverlay();
    // The overlay must not call back into a drop-down that is gone.
    presetList->removeChangeListener(this);
}

PresetListContent* DropDownLargeList::findOverlay()
{
    if (presetList != nullptr)
        return presetList;
    auto* app = dynamic_cast<Kr5EditApplication*>(juce::JUCEApplicationBase::getInstance());
    auto* window = app != nullptr ? app->getShell().getMainWindow() : nullptr;
    auto* content = window != nullptr ? window->getContent() : nullptr;
    presetList = content != nullptr ? content->getPresetList() : nullptr;
    return presetList;
}

void DropDownLargeList::closeOverlay()
{
    largeListOpen = false;
    if (presetList != nullptr)
        presetList->close();
}

void DropDownLargeList::showPopup()
{
    const bool wanted = juce::ModifierKeys::getCurrentModifiers().isShiftDown() || items.size() >= largeListThreshold;
    auto* overlay = wanted ? findOverlay() : nullptr;
    if (overlay == nullptr)
    {
        QVSDropDownEx::showPopup();
        return;
    }

    juce::String prompt;
    if (uiTexts != nullptr)
        uiTexts->getText(largeListTitleText, prompt);
    overlay->title = labelText + " : " + prompt;

    juce::OwnedArray<PresetListEntry> entries;
    juce::Array<const PresetListEntry*> pointers;
    for (int i = 0; i < items.size(); ++i)
    {
        auto* e = entries.add(new PresetListEntry());
        e->numberText = items[i]->shortText;
        e->nameText = items[i]->text.trim();
        e->index = i;
        e->flag = items[i]->flag;
        e->bandFlag = items[i]->bandFlag != 0;
        e->bandColour = juce::Colour((juce::uint32) items[i]->colour);
        pointers.add(e);
    }

    overlay->bankCaptions[0] = {2, overlay->savedFirstCaption};
    for (int i = 0; i < 4; ++i)
        overlay->bankCaptions[i + 1] = {2, filterCaptions[i]};
    overlay->bankCaptions[5] = overlay->bankCaptions[6] = {2, {}};
    overlay->getListControl().setLayout(0, 1);

    overlay->open(this, pointers, (uint16_t) selectedIndex, PresetListContent::choose, overlayArgument1 != 0,
                  bankSizes);
    largeListOpen = true;
}

void DropDownLargeList::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (presetList == nullptr || source != presetList.getComponent())
        return;
    int32_t state = 0;
    uint16_t chosen = 0;
    presetList->getResult(state, chosen);
    if (state == PresetListContent::closed)
    {
        if (largeListOpen)
            closeOverlay();
        notify(eventSelected, false, 0);
    }
    else if (state == PresetListContent::chosen)
    {
        if (chosen < items.size())
            choose(chosen);
        if (! presetList->isPinned() && largeListOpen)
            closeOverlay();
    }
}
