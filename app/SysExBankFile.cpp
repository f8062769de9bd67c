/*
 * Cuts the bytes of a .syx file into preset dumps, then derives one name and one number text for
 * each, in the same order, so that the three arrays stay in step. A dump without a readable name
 * still gets an entry.
 */
#include "app/SysExBankFile.h"

#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "midi/SysExSplitter.h"
#include "midi/TextUtils.h"

namespace
{
// A dump starts with the 12-byte start message; the name is 32 characters of
// two 7-bit halves in the first data message after it.
constexpr int nameCharacters = 32;
constexpr size_t nameOffset = 26;
// The last character's halves lie at 26 + 3 * 31 = 119 and at 120, so a dump needs at least 121
// bytes.
constexpr size_t dumpBytesWithName = nameOffset + 3 * (nameCharacters - 1) + 2;
constexpr uint8_t patchDataFunction = 0x78;
} // namespace

int sysExFileModel(const juce::MemoryBlock& data)
{
    const ByteReader reader(data);
    return hasOurHeader(reader) ? reader.u8(4) : 0;
}

juce::String decodePresetDumpName(const juce::MemoryBlock& dump)
{
    const auto* b = static_cast<const uint8_t*>(dump.getData());
    if (dump.getSize() < dumpBytesWithName || b[5] != SYSEX_PATCH_START || b[17] != patchDataFunction)
        return {};

    juce::String name;
    for (int k = 0; k < nameCharacters; ++k)
    {
        // The low half comes first: 0x41 then 0x00 gives "A", and 0x69 then 0x01 gives 0xE9.
        const auto c = (uint8_t) ((b[nameOffset + 1 + 3 * k] << 7) | (b[nameOffset + 3 * k] & 0x7F));
        if (c != 0)
            name += juce::String::charToString((juce::juce_wchar) c);
    }
    name = name.trim();
    if (name.isNotEmpty() && name[0] < 0x20)
        return "EMPTY";
    return name;
}

void splitSysExBankFile(const juce::MemoryBlock& data, int fileModel, int firstDisplayedNumber, SysExBankFile& out)
{
    out.presets.clear();
    out.names.clear();
    out.numbers.clear();
    // The splitter takes its size as an int; a larger block leaves the cleared, empty result.
    if (data.getSize() > (size_t) std::numeric_limits<int>::max())
        return;
    splitAtSysExHeaders(static_cast<const uint8_t*>(data.getData()), (int) data.getSize(), SYSEX_PATCH_START,
                        (uint8_t) fileModel, out.presets);
    for (auto* dump : out.presets)
        out.names.add(decodePresetDumpName(*dump));
    appendNumberedNames(firstDisplayedNumber, out.presets.size(), {}, "  ", out.numbers);
}
