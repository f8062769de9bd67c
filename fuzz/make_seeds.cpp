// Writes the seed corpus of every fuzz target from our own builders and
// writers, so the seeds are valid inputs the fuzzer mutates from.
// Usage: make_seeds <fuzz/corpus folder>
#include "midi/PresetTranslator.h"
#include "midi/SysExCodecs.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "model/BlockLibraryManager.h"
#include "model/ColorAssignments.h"
#include "model/EffectDefinitionsCache.h"
#include "model/GlobalConfiguration.h"
#include "model/UiTextTable.h"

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

void write(const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto* first = static_cast<const uint8_t*>(bytes.getData());
    write(folder, name, Bytes(first, first + bytes.getSize()));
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
// Seeds of sysex_codecs: function, model, then the rest of a frame.
void codecSeeds(const juce::File& dir)
{
    const std::vector<std::pair<int, Bytes>> payloads = {
        {SYSEX_PARAM_DUMP, {100, 0, 3, 0, 0x7F, 0x7F, 3, 0, 0, 0, 0, 0, 0, '5', '0', ' ', '%', 0}},
        {SYSEX_MODIFIER, Bytes(6 + 15 * 3, 1)},
        {SYSEX_PATCHNUM, {0, 5}},
        {SYSEX_PATCH_START, {0, 3, 0, 8}},
        {SYSEX_PATCH_DATA, Bytes(2 + 192, 2)},
        {SYSEX_MULTIMSG_START, {0, 34, 0}},
        {SYSEX_CABIR_START, {1, 0, 0, 0, 0, 0, 4, 0, 0, 0}},
        {SYSEX_CABIR_DATA, Bytes(2 + 160, 3)},
        {SYSEX_EFFECT_START, {106, 0, 0, 2, 7, 1}},
        {SYSEX_LOOPER_STATE, {3, 64}},
        {SYSEX_BROADCAST_KNOB, {2, 1, 0, 64, 2, 0, 32}},
        {SYSEX_BROADCAST_MODIFIER, {100, 0, 50}},
        {SYSEX_SYSTEM_DATA_START, {0, 2, 0}},
        {SYSEX_PATCH_PLUS_CAB_DUMP, {3, 0}},
        {SYSEX_STATUS_MSG, {SYSEX_SET_SCENE, 0}},
    };
    for (auto& [function, payload] : payloads)
    {
        const Bytes f = frame(function, payload);
        write(dir, juce::String(lookupCodeText(SysExFunctionNames, function)).toLowerCase(),
              concat({{(uint8_t) function, 5}, Bytes(f.begin() + 6, f.end())}));
    }
}

void fileKindSeeds(const juce::File& dir)
{
    PatchHeader header;
    header.locationLow = 3;
    header.wordCount = 2048;
    juce::MidiMessage start;
    buildPatchStartMessage(start, header);
    Bytes preset(start.getRawData(), start.getRawData() + start.getRawDataSize());
    for (int i = 0; i < 32; ++i)
        preset = concat({preset, frame(SYSEX_PATCH_DATA, concat({{64, 0}, Bytes(192, 0)}))});
    preset = concat({preset, frame(SYSEX_PATCH_END, {0})});
    write(dir, "preset", preset);
    write(dir, "bank", concat({preset, preset}));
    write(dir, "cab",
          concat({frame(SYSEX_CABIR_START, {0, 0, 0, 0, 0, 32, 0, 0, 0, 0}),
                  frame(SYSEX_CABIR_DATA, concat({{32, 0}, Bytes(160, 0)})), frame(SYSEX_CABIR_END, {0})}));
}
void colorSeeds(const juce::File& dir)
{
    ColorAssignments colors;
    auto* list = colors.lists.add(new ColorAssignmentList());
    list->listId = 1;
    list->assign(3, "Clean Verb");
    list->assign(5, juce::String::fromUTF8("Cr\xc3\xa8me Lead"));
    auto image = colors.toFileImage();
    write(dir, "two_tags", Bytes((const uint8_t*) image.getData(), (const uint8_t*) image.getData() + image.getSize()));
}

void settingsSeeds(const juce::File& dir)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("kr5-seeds");
    {
        GlobalConfiguration config(folder);
        config.load();
        config.save();
        juce::MemoryBlock image;
        config.getSettingsFile().loadFileAsData(image);
        write(dir, "defaults",
              Bytes((const uint8_t*) image.getData(), (const uint8_t*) image.getData() + image.getSize()));
    }
    folder.deleteRecursively();
}

void languageSeeds(const juce::File& dir)
{
    juce::PropertiesFile::Options options;
    options.doNotSave = false;
    const auto file = juce::File::createTempFile("laxml");
    {
        juce::PropertiesFile texts(file, options);
        texts.setValue("OK", "D'accord");
        texts.setValue("CANCEL", "Annuler");
        texts.saveIfNeeded();
    }
    juce::MemoryBlock image;
    file.loadFileAsData(image);
    file.deleteFile();
    write(dir, "two_texts",
          Bytes((const uint8_t*) image.getData(), (const uint8_t*) image.getData() + image.getSize()));
}
void presetSeeds(const juce::File& dir)
{
    const std::pair<uint8_t, uint8_t> cases[] = {{5, 1}, {10, 2}};
    for (auto [model, selector] : cases)
    {
        PresetTranslator translator;
        juce::MemoryBlock dump;
        if (! translator.initDefault(model) || ! translator.translate(model) || ! translator.writeSysEx(dump))
            continue;
        Bytes bytes{selector};
        bytes.insert(bytes.end(), (const uint8_t*) dump.getData(), (const uint8_t*) dump.getData() + dump.getSize());
        write(dir, "empty_model" + juce::String(model), bytes);
    }
}
// Seeds of preset_file_import: a selector byte (bit 0 unit model 10, bit 1
// several files, bit 2 the cab mode), then the file as our writer makes it.
void importSeeds(const juce::File& dir)
{
    auto dumpOf = [](uint8_t model)
    {
        PresetTranslator translator;
        juce::MemoryBlock dump;
        translator.initDefault(model);
        translator.setDestination(translator.getSourceImage(), model);
        translator.writeSysEx(dump);
        const auto* first = static_cast<const uint8_t*>(dump.getData());
        return Bytes(first, first + dump.getSize());
    };
    const auto five = dumpOf(5), ten = dumpOf(10);
    write(dir, "model5_on_5", concat({{0}, five}));
    write(dir, "model10_on_5", concat({{0}, ten}));
    write(dir, "model5_on_10", concat({{1}, five}));
    write(dir, "two_presets", concat({{0}, five, five}));
    write(dir, "several_files", concat({{2}, ten}));
    auto broken = five;
    broken[broken.size() - 2] ^= 0x01;
    write(dir, "broken_end", concat({{1}, broken}));
    write(dir, "system_data", concat({{0}, frame(SYSEX_SYSTEM_DATA_START, {0, 0})}));
}
void blockSeeds(const juce::File& dir)
{
    for (uint16_t model : {(uint16_t) 5, (uint16_t) 10, (uint16_t) 3})
    {
        LibraryBlock entry;
        entry.model = model;
        entry.firmwareMajor = 5;
        entry.effectType = 7;
        entry.xyState = 1;
        entry.name = juce::String::fromUTF8("Cr\xc3\xa8me Delay");
        entry.extraText = "seed";
        for (int i = 0; i < 40; ++i)
            entry.parameterData.append(&i, 1);
        auto* mod = entry.modifiers.add(new LibraryModifier());
        mod->id = 100;
        mod->data = juce::MemoryBlock(68, true);
        const auto image = BlockLibraryManager::buildFileImage(entry);
        write(dir, "model" + juce::String(model),
              Bytes((const uint8_t*) image.getData(), (const uint8_t*) image.getData() + image.getSize()));
    }
}
// Seeds of effect_defs_cache: a catalogue of each model, one empty.
void definitionsSeeds(const juce::File& dir)
{
    juce::OwnedArray<EffectTypeDefinition> types;
    auto* delay = types.add(new EffectTypeDefinition());
    delay->blockType = 8;
    auto* d = delay->addParameter(0);
    d->flags = 0x30;
    d->maximum = 3.0f;
    d->displayScale = 1.0f;
    d->valueLabels = {"Digital", "Analog", juce::String::fromUTF8("Cr\xc3\xa8me")};
    d->cacheShort = 2;
    d->cacheList = {1, 2};
    delay->addParameter(26)->maximum = 100.0f;
    types.add(new EffectTypeDefinition())->blockType = 7;
    for (const uint8_t model : {(uint8_t) 5, (uint8_t) 10})
        write(dir, "model" + juce::String(model), EffectDefinitionsCache::buildFileImage(model, 16, 4, types));
    write(dir, "empty", EffectDefinitionsCache::buildFileImage(5, 1, 0, juce::OwnedArray<EffectTypeDefinition>()));
}
// Seeds of engine_input: the function in flight, its expected count, then
// what the unit sends.
void engineSeeds(const juce::File& dir)
{
    write(dir, "cpu_load_reply", concat({{SYSEX_CPU_LOAD, 1}, frame(SYSEX_CPU_LOAD, {42})}));
    write(dir, "names_then_beat",
          concat({{SYSEX_QUERY_NAME_BY_NUM, 2},
                  frame(SYSEX_QUERY_NAME_BY_NUM, {0, 0, 'A', 0}),
                  frame(SYSEX_TEMPO, {}),
                  frame(SYSEX_QUERY_NAME_BY_NUM, {0, 1, 'B', 0})}));
    write(dir, "unsolicited",
          concat({{SYSEX_GET_FLAGS, 1},
                  frame(SYSEX_PATCHNUM, {0, 5}),
                  frame(SYSEX_RESYNC, {}),
                  frame(SYSEX_BROADCAST_KNOB, {2, 1, 0, 64, 2, 0, 32}),
                  frame(SYSEX_LOOPER_STATE, {3, 64}),
                  frame(SYSEX_TUNER, {1, 2, 3}),
                  frame(SYSEX_STATUS_MSG, {SYSEX_GET_FLAGS, 0})}));
    write(dir, "multi_message",
          concat({{SYSEX_PATCH_DUMP, 0},
                  frame(SYSEX_MULTIMSG_START, {0, 3, 0}),
                  frame(SYSEX_PATCH_START, {0, 3, 0, 1}),
                  frame(SYSEX_PATCH_END, {0})}));
}
// Seeds of mirror_replies: request function, request payload size (bit 3:
// timed out), the payload, then the replies.
void mirrorSeeds(const juce::File& dir)
{
    Bytes grid;
    for (int cell = 0; cell < 8; ++cell)
        grid = concat({grid, {(uint8_t) (100 + cell), 0, 0, 0, 0}});
    write(dir, "grid", concat({{SYSEX_GET_GRID, 0}, frame(SYSEX_GET_GRID, grid)}));
    write(dir, "names",
          concat({{SYSEX_QUERY_NAME_BY_NUM, 2, 0x7F, 0x7F},
                  frame(SYSEX_QUERY_NAME_BY_NUM, concat({{0, 0}, Bytes(32, 'A')})),
                  frame(SYSEX_QUERY_NAME_BY_NUM, concat({{0, 1}, Bytes(32, 'B')}))}));
    write(dir, "states",
          concat({{SYSEX_QUERY_STATES, 0},
                  frame(SYSEX_SET_SCENE, {2}),
                  frame(SYSEX_QUERY_STATES, {0x01, 0x00, 0x00, 0x64, 0x01, 0x00, 0x00, 0x6A})}));
    write(dir, "param_value",
          concat({{SYSEX_PARAM_SET, 4, 106, 0, 1, 0},
                  frame(SYSEX_PARAM_SET, {106, 0, 1, 0, 0x7F, 0x7F, 3, 0, 0, 0, 0, 0, 0, '5', 0})}));
    write(dir, "modifier", concat({{SYSEX_MODIFIER, 2, 100, 0}, frame(SYSEX_MODIFIER, Bytes(6 + 15 * 3, 1))}));
    write(dir, "version", concat({{SYSEX_QUERY_VERSION, 0}, frame(SYSEX_QUERY_VERSION, {5, 2, 0, 0})}));
    write(dir, "timed_out", concat({{SYSEX_CPU_LOAD, 8}}));
}
void writeText(const juce::File& folder, const juce::String& name, const juce::String& text)
{
    folder.createDirectory();
    folder.getChildFile(name).replaceWithText(text, false, false, "\n");
}

// Feeds as the update server publishes them: every element and attribute
// the reader knows, and the number forms it refuses.
void feedSeeds(const juce::File& dir)
{
    const juce::String sha = juce::String::repeatedString("0123456789abcdef", 4);
    writeText(dir, "newer",
              "<?xml version=\"1.0\"?>\n<rss>\n  <VERSION major=\"1\" minor=\"8\" revision=\"0\" compatibility=\"1\" "
              "eol=\"0\" encrypted=\"no\">\n    <URL linux=\"https://updates.kr5-edit.invalid/files/kr5-edit-1.8.0\" "
              "linuxExtension=\".run\" linuxSha256=\"" +
                  sha +
                  "\"/>\n  </VERSION>\n  <RELEASENOTES url=\"https://updates.kr5-edit.invalid/notes.txt\"/>\n"
                  "  <FIRMWARE major=\"5\" minor=\"2\" revision=\"1\"/>\n</rss>\n");
    writeText(dir, "end_of_life",
              "<rss><VERSION major=\"1\" minor=\"7\" revision=\"2\" eol=\"yes\"/><EOLNOTES url=\"\"/></rss>");
    writeText(dir, "signed_number", "<rss><VERSION major=\"-1\" minor=\"+7\" revision=\"99999999999\"/></rss>");
    writeText(dir, "no_version", "<rss><URL linux=\"https://x/i\"/><FIRMWARE major=\"\"/></rss>");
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
        {"sysex_codecs", codecSeeds},
        {"sysex_file_kind", fileKindSeeds},
        {"color_file", colorSeeds},
        {"mirror_replies", mirrorSeeds},
        {"engine_input", engineSeeds},
        {"block_file", blockSeeds},
        {"preset_translator", presetSeeds},
        {"preset_file_import", importSeeds},
        {"settings_file", settingsSeeds},
        {"language_file", languageSeeds},
        {"bank_file", fileKindSeeds},
        {"update_feed", feedSeeds},
        {"effect_defs_cache", definitionsSeeds},
    };
    for (auto& [name, make] : makers)
        make(root.getChildFile(name));
    return 0;
}
