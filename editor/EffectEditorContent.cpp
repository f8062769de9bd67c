#include "editor/EffectEditorContent.h"

#include "app/DesktopLauncher.h"

#include "editor/Kr5ContentComponent.h"
#include "midi/MidiProcessing.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExTransaction.h"
#include "model/GlobalConfiguration.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"

namespace
{
constexpr uint16_t looperBlockId = 169;
} // namespace

EffectEditorContent::EffectEditorContent()
{
    setOpaque(true);
    if (auto* manager = PresetManager::getInstanceWithoutCreating())
        presetManager = manager;
}

EffectEditorContent::~EffectEditorContent() = default;

void EffectEditorContent::setControlsEnabled(bool enabled)
{
    controlsEnabled = enabled;
    for (auto* tab : pageTabs)
        tab->setEnabled(enabled);
    for (auto* w : pageWidgets)
        if (dynamic_cast<juce::Label*>(w) == nullptr)
            w->setEnabled(enabled);
}

void EffectEditorContent::processPendingRequests()
{
    pendingTransactions.retireOldest(
        [this](const SysExTransaction& t)
        {
            juce::MidiMessage reply;
            if (t.getEffectiveState() != SysExTransaction::complete || ! t.copyReply(0, reply))
                return;
            const int function = functionOf(t.getRequest());
            if (function == SYSEX_BROADCAST_KNOB)
            {
                KnobBroadcast record;
                if (decodeKnobBroadcast(reply, record))
                    applyBroadcastValues(record);
            }
            else if (function == SYSEX_LOOPER_STATE)
            {
                LooperState looper;
                if (decodeLooperState(reply, looper))
                    updateLooperState(looper);
            }
        });
}

void EffectEditorContent::applyBroadcastValues(const KnobBroadcast& record)
{
    auto* model = presetManager != nullptr ? presetManager->effects : nullptr;
    auto* store = model != nullptr ? model->findValueStore(currentBlockId) : nullptr;
    if (store == nullptr || record.count == 0)
        return;
    const int set = presetManager->getValueSetOf(currentBlockId);
    for (int k = 0; k < juce::jmin((int) record.count, KnobBroadcast::maxEntries); ++k)
    {
        ParamReply cached;
        if (! store->getValue(record.parameterIds[k], set, cached))
            continue;
        auto value = ParameterValue::fromReply(cached);
        value.position = record.values[k];
        store->setValue(set, value);
    }
    repaint();
}

void EffectEditorContent::setBroadcastParameters(const KnobBroadcast* list)
{
    if (list == nullptr || presetManager == nullptr || presetManager->midi == nullptr)
        return;
    broadcastOn = list->count != 0;
    const int count = juce::jmin((int) list->count, KnobBroadcast::maxEntries);
    std::vector<uint8_t> payload{(uint8_t) (count & 0x7F)};
    for (int k = 0; k < count; ++k)
        appendSeptet14(payload, (uint16_t) list->parameterIds[k]);
    submit(buildSysExMessage(SYSEX_BROADCAST_KNOB, payload, presetManager->identifiedModel));
}

void EffectEditorContent::updateLooperState(const LooperState& state)
{
    auto* model = presetManager != nullptr ? presetManager->effects : nullptr;
    if (! looperReporting || model == nullptr)
        return;
    const int set = presetManager->getValueSetOf(looperBlockId);
    const bool existed = model->findValueStore(looperBlockId) != nullptr;
    const struct
    {
        int16_t paramId;
        uint8_t mask;
    } bits[] = {{16, 0x01}, {17, 0x02}, {18, 0x04}, {19, 0x08}, {21, 0x10}, {22, 0x20}, {20, 0x40}};
    for (const auto& b : bits)
    {
        ParamReply reply;
        reply.blockId = looperBlockId;
        reply.paramId = (uint16_t) b.paramId;
        reply.value = (uint16_t) (state.flags & b.mask);
        model->setParameterValue(set, reply);
    }
    ParamReply position;
    position.blockId = looperBlockId;
    position.paramId = 0xF000;
    position.value = state.position;
    model->setParameterValue(set, position);
    if (! existed)
        if (auto* store = model->findValueStore(looperBlockId))
            store->staleSets[set] = 1;
    repaint();
}

void EffectEditorContent::clearControls()
{
    pageWidgets.clear();
    repaint();
}

void EffectEditorContent::selectPageRelative(bool next)
{
    int visibleCount = 0;
    for (auto* tab : pageTabs)
        if (tab->isVisible())
            ++visibleCount;
    if (visibleCount == 0)
        return;
    if (auto* content = findParentComponentOfClass<Kr5ContentComponent>())
        if (content->isAnyOverlayVisible())
            return;

    int index = currentPageIndex + (next ? 1 : -1);
    if (index >= visibleCount)
        index = 0;
    else if (index < 0)
        index = visibleCount - 1;
    if (auto* tab = pageTabs[index])
        selectPage(tab);
}

void EffectEditorContent::selectPage(juce::Button* tab)
{
    const int index = pageTabs.indexOf(tab);
    if (index < 0)
        return;
    for (auto* t : pageTabs)
        t->setToggleState(t == tab, juce::dontSendNotification);
    if (index != currentPageIndex)
    {
        previousPageIndex = currentPageIndex;
        currentPageIndex = index;
        repaint();
    }
}

// The library entries are picked in the library drop-down, which comes with
// the widgets; without it there is no entry to act on.
void EffectEditorContent::renameBlockLibraryEntry()
{
    if (libraryDropDown == nullptr)
        return;
}

void EffectEditorContent::deleteBlockLibraryEntry()
{
    if (libraryDropDown == nullptr)
        return;
}

void EffectEditorContent::showBlockLibraryFolder()
{
    auto* settings = presetManager != nullptr ? presetManager->config : nullptr;
    if (settings == nullptr || settings->blocksDefsDir.isEmpty())
        return;
    const juce::File folder(settings->blocksDefsDir);
    if (folder.exists())
        desktopLauncher().open(folder);
}

void EffectEditorContent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void EffectEditorContent::submit(const juce::MidiMessage& message)
{
    auto* engine = presetManager->midi;
    if (! engine->isInputPresent() || ! engine->isOutputPresent())
        return;
    auto* t = new SysExTransaction();
    t->setRequest(message);
    t->setExpectedCount(1);
    t->setTimeOut(3000);
    pendingTransactions.submit(*engine, t);
}
