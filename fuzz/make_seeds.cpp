// Writes the seed corpus of every fuzz target from our own builders and
// writers, so the seeds are valid inputs the fuzzer mutates from.
// Usage: make_seeds <fuzz/corpus folder>
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes frame(int function, const Bytes& payload, int model = 5)
{
    const auto m = buildSysExMessage(function, payload, model);
    return Bytes(m.getRawData(), m.getRawData() + m.getRawDataSize());
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

void write(const juce::File& folder, const juce::String& name, const Bytes& bytes)
{
    folder.createDirectory();
    folder.getChildFile(name).replaceWithData(bytes.data(), bytes.size());
}

void splitterSeeds(const juce::File& dir)
{
    const Bytes start = frame(SYSEX_PATCH_START, {0, 3, 0, 1});
    const Bytes data = frame(SYSEX_PATCH_DATA, Bytes(194, 0x11));
    const Bytes end = frame(SYSEX_PATCH_END, {0x22});
    write(dir, "preset_model5", concat({{0}, start, data, end}));
    write(dir, "junk_between_any", concat({{2}, {1, 2}, start, {9, 9}, end}));
    write(dir, "any_sysex", concat({{3}, start, {0xF0, 0x41, 0xF7}, end}));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds <corpus folder>\n");
        return 2;
    }
    const juce::File root(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const std::map<juce::String, std::function<void(const juce::File&)>> makers = {
        {"sysex_splitter", splitterSeeds},
    };
    for (auto& [name, make] : makers)
        make(root.getChildFile(name));
    return 0;
}
