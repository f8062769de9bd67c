#include "librarian/PresetBankImage.h"

#include "midi/CabIrSysEx.h"
#include "midi/SysExFileKind.h"

#include <vector>

namespace
{
constexpr int flaggedCabByte = 31;
constexpr uint8_t flaggedCabMark = 0xA0;
} // namespace

void PresetBankImage::reset(int count)
{
    count = juce::jmax(0, count);
    if (count != slotCount)
    {
        slotCount = count;
        slots.clear();
        for (int i = 0; i < count; ++i)
            slots.add(new PresetBankSlot());
    }
    for (int i = 0; i < count; ++i)
    {
        auto* s = slots.getUnchecked(i);
        s->flags = PresetBankSlot::notModified;
        s->name.clear();
        s->dump.reset();
        s->movedTo = -1;
    }
}

int32_t PresetBankImage::getFlags(int index) const
{
    const juce::ScopedLock sl(lock);
    auto* s = slots[index];
    return s != nullptr ? s->flags : 0;
}

void PresetBankImage::clearFlags(int index)
{
    const juce::ScopedLock sl(lock);
    if (auto* s = slots[index])
    {
        s->flags = PresetBankSlot::notModified;
        s->movedTo = -1;
    }
}

int PresetBankImage::findFlagged(int start) const
{
    const juce::ScopedLock sl(lock);
    for (int i = juce::jmax(0, start); i < slots.size(); ++i)
        if (slots.getUnchecked(i)->flags != 0)
            return i;
    return -1;
}

bool PresetBankImage::isFlaggedCab(int index) const
{
    auto* s = slots[index];
    if (s == nullptr || s->dump.isEmpty())
        return false;
    if (classifySysExFile((const uint8_t*) s->dump.getData(), s->dump.getSize()) != SysExFileKind::Cab)
        return false;
    // The unpacker refuses a dump of more values than it is given room for.
    std::vector<uint32_t> samples(cabUnpackCapacity / sizeof(uint32_t));
    if (! unpackCabIrSysEx(s->dump, samples.data(), samples.size()))
        return false;
    return ((const uint8_t*) samples.data())[flaggedCabByte] == flaggedCabMark;
}
