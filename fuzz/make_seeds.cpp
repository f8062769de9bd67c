// Writes the seed corpus of every fuzz target from our own builders and
// writers, so the seeds are valid inputs the fuzzer mutates from.
// Usage: make_seeds <fuzz/corpus folder>
#include "midi/BlockTypeTable.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExCodecs.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"
#include "model/BlockLibraryManager.h"
#include "model/ColorAssignments.h"
#include "model/EffectDefinitionsCache.h"
#include "model/GlobalConfiguration.h"
#include "model/UiTextTable.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Copies the whole raw message, from its leading F0 to the closing F7, out of the MidiMessage, so
// the result outlives it. Model 5 is the default; a seed for another unit has to pass its own
// model, as pasteSeeds does.
Bytes frame(int function, const Bytes& payload, int model = 5)
{
    const auto m = buildSysExMessage(function, payload, model);
    return Bytes(m.getRawData(), m.getRawData() + m.getRawDataSize());
}

// Joins the parts in the order given. In the calls below a braced part such as {0, 3} is a list of
// byte values, while Bytes(194, 0x11) in round brackets is a count and a fill value; swapping the
// brackets changes the seed.
Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

void write(const juce::File& folder, const juce::String& name, const Bytes& bytes)
{
    // The folder has to exist before the file can be written, and creating it again for the next
    // seed does no harm.
    folder.createDirectory();
    folder.getChildFile(name).replaceWithData(bytes.data(), bytes.size());
}

// Overload for builders that return a MemoryBlock; it copies the bytes and hands them to the Bytes
// version, so the folder is created in one place.
void write(const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto* first = static_cast<const uint8_t*>(bytes.getData());
    write(folder, name, Bytes(first, first + bytes.getSize()));
}

void splitterSeeds(const juce::File& dir)
{
    const Bytes start = frame(SYSEX_PATCH_START, {0, 3, 0, 1});
    // 194 bytes match the 2 + 192 bytes that codecSeeds uses for the same function.
    const Bytes data = frame(SYSEX_PATCH_DATA, Bytes(194, 0x11));
    const Bytes end = frame(SYSEX_PATCH_END, {0x22});
    write(dir, "preset_model5", concat({{0}, start, data, end}));
    // The bytes 1, 2 and 9, 9 lie outside any F0 to F7 pair, so they reach the splitter as stray
    // data before and between two complete frames.
    write(dir, "junk_between_any", concat({{2}, {1, 2}, start, {9, 9}, end}));
    // The three-byte message between the frames is complete SysEx too, but it does not come from
    // buildSysExMessage, so it has none of the usual head or payload.
    write(dir, "any_sysex", concat({{3}, start, {0xF0, 0x41, 0xF7}, end}));
}
// Seeds of sysex_codecs: function, model, then the rest of a frame.
void codecSeeds(const juce::File& dir)
{
    // One payload for each function code. The functions must differ in their code text, because
    // that text becomes the file name and a later seed would replace an earlier one of the same
    // name.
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
        // The first six bytes of the built frame are dropped, and the function and model bytes
        // take their place at the front. The tail of the frame, up to and including F7, stays in
        // the seed.
        write(dir, juce::String(lookupCodeText(SysExFunctionNames, function)).toLowerCase(),
              concat({{(uint8_t) function, 5}, Bytes(f.begin() + 6, f.end())}));
    }
}

void fileKindSeeds(const juce::File& dir)
{
    PatchHeader header;
    header.locationLow = 3;
    // The word count has to agree with the data frames below: 32 frames of 64 words make 2048.
    // Change one and the other must follow.
    header.wordCount = 2048;
    juce::MidiMessage start;
    buildPatchStartMessage(start, header);
    Bytes preset(start.getRawData(), start.getRawData() + start.getRawDataSize());
    // Each data frame carries the count 64 in two bytes and then 192 zero bytes, three for each
    // word.
    for (int i = 0; i < 32; ++i)
        preset = concat({preset, frame(SYSEX_PATCH_DATA, concat({{64, 0}, Bytes(192, 0)}))});
    preset = concat({preset, frame(SYSEX_PATCH_END, {0})});
    write(dir, "preset", preset);
    write(dir, "bank", concat({preset, preset}));
    // The same pattern as the preset, with 32 as the count and 160 bytes of data, five for each
    // word. The start frame carries the 32 as well.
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
    // The name holds a two-byte UTF-8 character, so fromUTF8 is needed to read the literal as
    // text, and the seed covers names beyond ASCII.
    list->assign(5, juce::String::fromUTF8("Cr\xc3\xa8me Lead"));
    auto image = colors.toFileImage();
    write(dir, "two_tags", Bytes((const uint8_t*) image.getData(), (const uint8_t*) image.getData() + image.getSize()));
}

// Lets the configuration class write its own defaults to a scratch folder and takes the file back
// as bytes, so the seed follows the real format without a copy of it here.
void settingsSeeds(const juce::File& dir)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("kr5-seeds");
    {
        // The inner scope destroys config before the folder is deleted, so nothing it does on its
        // way out can touch a folder that is already gone.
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

// Builds the file through juce::PropertiesFile, whose default storage format is XML; xmlSeeds
// relies on that when it collects this folder's files.
void languageSeeds(const juce::File& dir)
{
    juce::PropertiesFile::Options options;
    options.doNotSave = false;
    const auto file = juce::File::createTempFile("laxml");
    {
        juce::PropertiesFile texts(file, options);
        texts.setValue("OK", "D'accord");
        texts.setValue("CANCEL", "Annuler");
        // Changes are otherwise saved after a delay or on destruction. Saving here and then
        // closing the scope makes sure the file is complete before it is read and deleted.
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
    // Pairs of model and selector byte: model 5 is written behind a 1, model 10 behind a 2.
    const std::pair<uint8_t, uint8_t> cases[] = {{5, 1}, {10, 2}};
    for (auto [model, selector] : cases)
    {
        PresetTranslator translator;
        juce::MemoryBlock dump;
        // The steps run in this order, and the first one that fails skips the model, so no seed is
        // written from a half-built dump.
        if (! translator.initDefault(model) || ! translator.translate(model) || ! translator.writeSysEx(dump))
            continue;
        // Braces make this a vector of one byte with the selector's value; round brackets would
        // make a vector of that many zeros.
        Bytes bytes{selector};
        bytes.insert(bytes.end(), (const uint8_t*) dump.getData(), (const uint8_t*) dump.getData() + dump.getSize());
        write(dir, "empty_model" + juce::String(model), bytes);
    }
}
// A model's empty preset as our writer makes it.
Bytes dumpOf(uint8_t model)
{
    PresetTranslator translator;
    juce::MemoryBlock dump;
    translator.initDefault(model);
    // The source image itself is set as the destination for the same model, so no translate step
    // runs here, unlike in presetSeeds.
    translator.setDestination(translator.getSourceImage(), model);
    translator.writeSysEx(dump);
    const auto* first = static_cast<const uint8_t*>(dump.getData());
    return Bytes(first, first + dump.getSize());
}

// Seeds of preset_file_import: a selector byte (bit 0 unit model 10, bit 1
// several files, bit 2 the cab mode), then the file as our writer makes it.
void importSeeds(const juce::File& dir)
{
    const auto five = dumpOf(5), ten = dumpOf(10);
    write(dir, "model5_on_5", concat({{0}, five}));
    write(dir, "model10_on_5", concat({{0}, ten}));
    write(dir, "model5_on_10", concat({{1}, five}));
    write(dir, "two_presets", concat({{0}, five, five}));
    write(dir, "several_files", concat({{2}, ten}));
    auto broken = five;
    // The last byte is the closing F7, so this changes the byte just before it. Flipping bit 0
    // leaves bit 7 clear, so the byte is still a legal SysEx data byte and the frame keeps its
    // length and its end.
    broken[broken.size() - 2] ^= 0x01;
    write(dir, "broken_end", concat({{1}, broken}));
    write(dir, "system_data", concat({{0}, frame(SYSEX_SYSTEM_DATA_START, {0, 0})}));
}
void blockSeeds(const juce::File& dir)
{
    // Model 3 stands beside the two models used elsewhere here, to cover a file with another model
    // number. The casts give the braced list a single element type, which the loop needs.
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
// Seeds of preset_file_wire: a selector byte (bit 0 unit model 10, bit 1 the
// whole file), then a file as our writer makes it, and with its first frame
// a byte short and two bytes long.
void wireSeeds(const juce::File& dir)
{
    const auto five = dumpOf(5), ten = dumpOf(10);
    write(dir, "model5_on_5", concat({{0}, five}));
    write(dir, "model10_on_10", concat({{1}, ten}));
    write(dir, "two_presets", concat({{0}, five, five}));
    // SysEx data bytes stay below 0x80, so the first F7 in the dump has to be the end of its first
    // frame.
    const auto firstEnd = (std::ptrdiff_t)(std::find(ten.begin(), ten.end(), (uint8_t) 0xF7) - ten.begin());
    auto shorter = ten, longer = ten;
    // Both edits leave the byte right before F7 as it was, so it no longer belongs to the changed
    // contents. With F7 at index 20, the erase takes out index 18, and the insert puts 0x11 and
    // 0x22 at 19 and 20, which moves the old byte 19 to 21 and F7 to 22.
    shorter.erase(shorter.begin() + firstEnd - 2);
    longer.insert(longer.begin() + firstEnd - 1, {0x11, 0x22});
    write(dir, "first_frame_short", concat({{1}, shorter}));
    // Selector 3 sets both bits, so this one goes through the whole-file path for model 10, while
    // the short frame above takes the other path.
    write(dir, "first_frame_long", concat({{3}, longer}));
}
// Seeds of block_library_paste: the unit (byte 0), then a library file of a
// block dump as the unit sends it.
void pasteSeeds(const juce::File& dir)
{
    for (uint16_t model : {(uint16_t) 5, (uint16_t) 10})
    {
        LibraryBlock entry;
        entry.model = model;
        entry.firmwareMajor = 5;
        // The type is looked up from block 106, the id used in the dump. The target searches the
        // ids from 2 to 399 for the first valid block of this type, so the entry finds a block to
        // be pasted into.
        entry.effectType = lookupBlockType(106);
        entry.name = "Seed";
        // The three frames are built for the entry's own model, because the target hands these
        // bytes on as the clipboard's block without rebuilding them.
        const auto dump =
            concat({frame(SYSEX_EFFECT_START, {106, 0, 2, 0, 0}, model),
                    frame(SYSEX_EFFECT_DATA, {1, 2, 3, 4, 5, 6}, model), frame(SYSEX_EFFECT_END, {0}, model)});
        entry.parameterData = juce::MemoryBlock(dump.data(), dump.size());
        auto* mod = entry.modifiers.add(new LibraryModifier());
        mod->id = 100;
        // Sized by the struct itself, so the data holds exactly one whole zeroed record even if
        // ModifierRecord grows.
        mod->data = juce::MemoryBlock(sizeof(ModifierRecord), true);
        const auto image = BlockLibraryManager::buildFileImage(entry);
        // The leading byte must agree with the entry's model: the target reads bit 0 as unit 10
        // when set and unit 5 when clear.
        write(dir, "model" + juce::String(model),
              concat({{(uint8_t) (model == 10 ? 1 : 0)},
                      Bytes((const uint8_t*) image.getData(), (const uint8_t*) image.getData() + image.getSize())}));
    }
}
// Seeds of editor_pane_replies: selector (bit 0 looper, bits 1-2 the set),
// drop-down items, the block, then the replies.
void paneSeeds(const juce::File& dir)
{
    // The knob payload opens with 2 and two groups of three bytes follow; the next seed opens with
    // 1 and has one group. The two must be changed together.
    write(dir, "knobs", concat({{0, 4, 6}, frame(SYSEX_BROADCAST_KNOB, {2, 1, 0, 64, 2, 0, 32})}));
    // Selector 2 is binary 010: bit 0 is clear, so no looper, and bits 1-2 give set 1.
    write(dir, "knobs_set_y", concat({{2, 0, 6}, frame(SYSEX_BROADCAST_KNOB, {1, 3, 0, 127})}));
    write(dir, "looper", concat({{1, 0, 69}, frame(SYSEX_LOOPER_STATE, {0x15, 64})}));
    write(dir, "looper_status", concat({{1, 0, 69}, frame(SYSEX_STATUS_MSG, {SYSEX_LOOPER_STATE, 0})}));
}
// Seeds of effect_defs_cache: a catalogue of each model, one empty.
void definitionsSeeds(const juce::File& dir)
{
    // The array owns the definitions and stores pointers, so delay stays valid when the second
    // type is added, and everything is freed when the function returns.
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
    // A type without any parameters, next to one that has two.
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
    // The tempo frame arrives between the two awaited name replies, so the count of 2 is reached
    // only if the frame in between is told apart from them.
    write(dir, "names_then_beat",
          concat({{SYSEX_QUERY_NAME_BY_NUM, 2},
                  frame(SYSEX_QUERY_NAME_BY_NUM, {0, 0, 'A', 0}),
                  frame(SYSEX_TEMPO, {}),
                  frame(SYSEX_QUERY_NAME_BY_NUM, {0, 1, 'B', 0})}));
    // Five frames of other functions arrive while SYSEX_GET_FLAGS is in flight; the status message
    // that names it comes last.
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
    // Eight cells of five bytes make a 40-byte payload. The first byte of each cell runs from 100
    // to 107, so cells that get mixed up show as different values.
    for (int cell = 0; cell < 8; ++cell)
        grid = concat({grid, {(uint8_t) (100 + cell), 0, 0, 0, 0}});
    write(dir, "grid", concat({{SYSEX_GET_GRID, 0}, frame(SYSEX_GET_GRID, grid)}));
    // The second byte is the length of the request payload, here 2 for the two 0x7F bytes. Each
    // reply then holds a two-byte number and 32 characters.
    write(dir, "names",
          concat({{SYSEX_QUERY_NAME_BY_NUM, 2, 0x7F, 0x7F},
                  frame(SYSEX_QUERY_NAME_BY_NUM, concat({{0, 0}, Bytes(32, 'A')})),
                  frame(SYSEX_QUERY_NAME_BY_NUM, concat({{0, 1}, Bytes(32, 'B')}))}));
    write(dir, "states",
          concat({{SYSEX_QUERY_STATES, 0},
                  frame(SYSEX_SET_SCENE, {2}),
                  frame(SYSEX_QUERY_STATES, {0x01, 0x00, 0x00, 0x64, 0x01, 0x00, 0x00, 0x6A})}));
    // The request payload is four bytes long, and the reply repeats those same four bytes before
    // its value and text, so it can be matched to the request.
    write(dir, "param_value",
          concat({{SYSEX_PARAM_SET, 4, 106, 0, 1, 0},
                  frame(SYSEX_PARAM_SET, {106, 0, 1, 0, 0x7F, 0x7F, 3, 0, 0, 0, 0, 0, 0, '5', 0})}));
    write(dir, "modifier", concat({{SYSEX_MODIFIER, 2, 100, 0}, frame(SYSEX_MODIFIER, Bytes(6 + 15 * 3, 1))}));
    write(dir, "version", concat({{SYSEX_QUERY_VERSION, 0}, frame(SYSEX_QUERY_VERSION, {5, 2, 0, 0})}));
    // 8 sets only bit 3, so the payload size is 0 and the request has timed out; no reply follows.
    write(dir, "timed_out", concat({{SYSEX_CPU_LOAD, 8}}));
}
void writeText(const juce::File& folder, const juce::String& name, const juce::String& text)
{
    folder.createDirectory();
    // The two false flags give UTF-8 without a byte order mark, and the fixed line ending keeps
    // the seeds the same on every platform.
    folder.getChildFile(name).replaceWithText(text, false, false, "\n");
}

// Feeds as the update server publishes them: every element and attribute
// the reader knows, and the number forms it refuses.
void feedSeeds(const juce::File& dir)
{
    // Sixteen digits four times over make 64, the length of a SHA-256 sum in hex.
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
    // Covers a minus sign, a plus sign and a number of eleven digits, which is too large for 32
    // bits.
    writeText(dir, "signed_number", "<rss><VERSION major=\"-1\" minor=\"+7\" revision=\"99999999999\"/></rss>");
    writeText(dir, "no_version", "<rss><URL linux=\"https://x/i\"/><FIRMWARE major=\"\"/></rss>");
}

// Seeds of folder_scan: a control byte (bits 0-1 the extension, .syx .syx .ir
// .wav; bit 2 the cabinet mode; bit 3 bank files; bits 4-7 the connected
// model), then the file.
void scanSeeds(const juce::File& dir)
{
    const auto five = dumpOf(5), ten = dumpOf(10);
    // 0x58 reads as model 5 in the upper half and bit 3, bank files, in the lower. In the same way
    // 0xA8 is model 10 with bank files, and 0x5C is model 5 with both bank files and the cabinet
    // mode.
    write(dir, "preset5_on_5", concat({{0x58}, five}));
    write(dir, "bank10_on_10", concat({{0xA8}, ten, ten}));
    write(dir, "preset10_on_5_single", concat({{0x50}, ten}));
    const Bytes cab = concat({frame(SYSEX_CABIR_START, {0, 0, 0, 0, 0, 32, 0, 0, 0, 0}),
                              frame(SYSEX_CABIR_DATA, concat({{32, 0}, Bytes(160, 0)})), frame(SYSEX_CABIR_END, {0})});
    write(dir, "cab_dump", concat({{0x5C}, cab}));
    write(dir, "preset_in_cab_mode", concat({{0x5C}, five}));
    const Bytes withCabs = concat({frame(SYSEX_PATCH_PLUS_CAB_DUMP, {1, 0}), five, cab});
    write(dir, "preset_with_cab", concat({{0x50}, withCabs}));
    // The same bytes as the seed before; only bit 2 differs between 0x50 and 0x54, so the pair
    // shows what the cabinet mode changes.
    write(dir, "preset_with_cab_in_cab_mode", concat({{0x54}, withCabs}));
    const char irName[] = "Studio 4x12 close";
    // sizeof counts the closing zero, so the name takes 18 bytes. The resize then fills up to 2112
    // bytes with 0x20, leaving the zero as the end of the name.
    Bytes ir(irName, irName + sizeof(irName));
    ir.resize(64 + 2048, 0x20);
    write(dir, "ir_file", concat({{0x56}, ir}));

    juce::MemoryBlock wav;
    {
        juce::WavAudioFormat format;
        // The writer owns the stream and finishes the WAV header when it is destroyed. The scope
        // therefore has to end before wav is read below; inside it the block may still be
        // incomplete.
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(new juce::MemoryOutputStream(wav, false), 48000.0, 1, 24, {}, 0));
        juce::AudioBuffer<float> impulse(1, 64);
        impulse.clear();
        impulse.setSample(0, 0, 0.9f);
        impulse.setSample(0, 1, -0.4f);
        writer->writeFromAudioSampleBuffer(impulse, 0, impulse.getNumSamples());
    }
    write(dir, "impulse_wav",
          concat({{0x5F}, Bytes((const uint8_t*) wav.getData(), (const uint8_t*) wav.getData() + wav.getSize())}));
}

// Seeds of unit_layout_replies: 0 then layout value replies, 1 then a
// footswitch grid reply.
void unitReplySeeds(const juce::File& dir)
{
    write(
        dir, "layout_values",
        concat({{0}, frame(SYSEX_LAYOUT_SET, {0, 10, 1, 100, 0}), frame(SYSEX_LAYOUT_SET, {2, 0x7F, 0x7F, 0, 0x40})}));
    // Two bytes, 3 and 8, and the second must equal the number of cells added below. With six
    // bytes for each cell the payload comes to 2 + 8 * 6 = 50 bytes.
    Bytes grid{3, 8};
    for (uint8_t i = 0; i < 8; ++i)
        grid = concat({grid, {i, 0, (uint8_t) (i + 1), 0, 0x11, 0x01}});
    write(dir, "footswitch_grid", concat({{1}, frame(SYSEX_FSGRID, grid)}));
    // Announces 8 in the same place but carries only four more bytes, less than a single cell of
    // the grid above.
    write(dir, "footswitch_grid_short", concat({{1}, frame(SYSEX_FSGRID, {0, 8, 1, 0, 2, 0})}));
}

// Seeds of web_address: the host setting, an address and a Location.
void webSeeds(const juce::File& dir)
{
    // The Location here is a bare path, which has to be resolved against the address on the second
    // line.
    writeText(dir, "update_server", "updates.example.com\nhttps://updates.example.com/feed.xml\n/files/kr5.run?x=1");
    writeText(dir, "loopback_port", "127.0.0.1:8080\nhttp://127.0.0.1:8080/api/count\nhttps://other.example/x");
    // Whatever stands before the @ is a user part, so the address names the host after it. The
    // Location starts with two slashes, which keeps the scheme but names a host of its own.
    writeText(dir, "user_part", "exchange.example.com\nhttps://exchange.example.com@evil.example/\n//evil.example/");
    writeText(dir, "ipv6_loopback", "[::1]:9000\nhttp://[::1]:9000/\nhttp://localhost/a#b");
}

// Seeds of installer_download: a byte giving a quarter of the texts' length,
// the texts (key, address, extension), then the installer, enciphered with
// the key's partner as the update server does.
void installerSeeds(const juce::File& dir)
{
    juce::RSAKey publicKey, privateKey;
    const int seed[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Fixed seeds instead of random ones give the same key pair on each run, so the seed files
    // stay the same too.
    juce::RSAKey::createKeyPair(publicKey, privateKey, 128, seed, 8);
    juce::BigInteger value;
    const uint8_t plain[] = {'#', '!', '/', 'b', 'i', 'n'};
    value.loadFromMemoryBlock(juce::MemoryBlock(plain, sizeof(plain)));
    // The six plain bytes form a number far below the 128-bit modulus, so the key is applied to a
    // single block.
    privateKey.applyToValue(value);
    const auto head = value.toMemoryBlock();
    const auto* h = static_cast<const uint8_t*>(head.getData());
    uint32_t check = 0;
    // XORs the enciphered bytes as 16-bit words, low byte first: 01 02 03 04 gives 0x0201 ^ 0x0403
    // = 0x0602. With an odd length the last byte is left out of the sum.
    for (size_t i = 0; i + 1 < head.getSize(); i += 2)
        check ^= (uint32_t) h[i] | ((uint32_t) h[i + 1] << 8);
    auto be = [](uint32_t v) {
        return Bytes{(uint8_t) (v >> 24), (uint8_t) (v >> 16), (uint8_t) (v >> 8), (uint8_t) v};
    };
    // Three big-endian words lead: 1, the length of the enciphered head and its check sum. The
    // head follows, and the rest of the installer stays in plain form.
    const Bytes installer = concat({be(1), be((uint32_t) head.getSize()), be(check), Bytes(h, h + head.getSize()),
                                    Bytes{'e', 'c', 'h', 'o', '\n'}});
    auto withTexts = [&](juce::String texts)
    {
        // The length byte counts in fours, so the texts are padded with spaces, which end up
        // behind the extension. The 31 bytes of plain_name grow to 32 and are stored as 8. One
        // byte can describe at most 255 * 4 = 1020 bytes of text.
        while (texts.getNumBytesAsUTF8() % 4 != 0)
            texts << " ";
        Bytes out{(uint8_t) (texts.getNumBytesAsUTF8() / 4)};
        out.insert(out.end(), texts.toRawUTF8(), texts.toRawUTF8() + texts.getNumBytesAsUTF8());
        return concat({out, installer});
    };
    write(dir, "enciphered", withTexts(publicKey.toString() + "\nhttps://u.example.com/files/kr5-1.8.0?t=1#x\n.run"));
    write(dir, "plain_name", withTexts("\nhttps://u.example.com/dir/\n.sh"));
    write(dir, "dot_name", withTexts("1,2\nhttps://u.example.com/.hidden\n..run"));
}

// Seeds of settings_keys: one value per line, in the target's key order.
void settingsKeySeeds(const juce::File& dir)
{
    writeText(dir, "every_key",
              "3000\nupdates.example.com\nfeed.xml\n11,8f3d2a\nexchange.example.com:8443\nfs 10 10 800 600\n0 0 "
              "100 100");
    // The empty lines hold the places of keys without a value. Removing one would move the address
    // on the fifth line to another key.
    writeText(dir, "loopback_hosts", "-5\nlocalhost:1\n../x\n\n127.0.0.1:65535\n\n");
}

// Seeds of skin_document: two bytes of length before each of the document,
// an image, a drawing and a typeface; the rest is a second image.
void skinSeeds(const juce::File& dir)
{
    auto piece = [](const juce::MemoryBlock& b)
    {
        const auto n = b.getSize();
        // Low byte first, so 300 is stored as 2C 01. Two bytes hold a length of up to 65535, and a
        // piece has to stay within that.
        Bytes out{(uint8_t) (n & 0xFF), (uint8_t) (n >> 8)};
        out.insert(out.end(), (const uint8_t*) b.getData(), (const uint8_t*) b.getData() + n);
        return out;
    };
    auto text = [](const char* t) { return juce::MemoryBlock(t, strlen(t)); };
    juce::Image image(juce::Image::ARGB, 8, 8, true);
    image.setPixelAt(2, 3, juce::Colours::orange);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(image, png);
    const auto document = text("<?xml version=\"1.0\"?>\n<SKIN skin=\"skin.zip\" skinEngineVersion=\"2.0\">\n"
                               "  <COLORS><COLOR name=\"text\" value=\"FFEEDDCC\"/></COLORS>\n"
                               "  <IMAGE name=\"image.png\" bounds=\"0 0 8 8\"/>\n</SKIN>\n");
    const auto svg = text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                          "<g><rect x=\"1\" y=\"1\" width=\"8\" height=\"8\" fill=\"#ff8800\"/></g></svg>");
    // The empty braces give a typeface of length zero, stored as two zero bytes so that the pieces
    // keep their order. The PNG is used twice, the second time without a length because it runs to
    // the end.
    write(dir, "small_skin",
          concat({piece(document), piece(png.getMemoryBlock()), piece(svg), piece({}),
                  Bytes((const uint8_t*) png.getData(), (const uint8_t*) png.getData() + png.getDataSize())}));
    write(dir, "wrong_version", concat({piece(text("<SKIN skin=\"a\" skinEngineVersion=\"1.0\"/>"))}));
}

// Seeds of folder_names: a control byte (bit 0 into folders, bit 1 the
// cabinet mode), then entries: kind (bits 0-1 file, folder, link, loop;
// bits 2-7 its folder), name length and name, then a file's length and
// bytes, a link's target entry or a loop's way back.
void folderNameSeeds(const juce::File& dir)
{
    const auto entry = [](int kind, int folder, const std::string& name, const Bytes& tail)
    {
        // The length is stored less one, so a byte covers names of 1 to 256 characters and a name
        // must not be empty. b.blk in folder 1 begins with 0 | 1 << 2 = 4 and then 5 - 1 = 4.
        // Folder 0 is the top; the folders created count from 1.
        Bytes out{(uint8_t) (kind | folder << 2), (uint8_t) (name.size() - 1)};
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    const auto five = dumpOf(5);
    const Bytes head(five.begin(), five.begin() + 40);
    write(dir, "files_and_folders",
          concat({{0x01},
                  entry(1, 0, "Delay", {}),
                  entry(0, 0, "a.syx", concat({{40}, head})),
                  entry(0, 1, "b.blk", {4, 'D', 'A', 'T', 'A'}),
                  entry(0, 1, "notes.txt", {0})}));
    std::string overlong;
    // C1 81 is a two-byte form of the letter A, which UTF-8 allows only as one byte. Sixty of them
    // make a name of 120 bytes.
    for (int i = 0; i < 60; ++i)
        overlong += "\xC1\x81";
    write(dir, "overlong_names",
          concat({{0x01},
                  entry(1, 0, overlong, {}),
                  entry(0, 0, overlong + ".syx", concat({{40}, head})),
                  entry(0, 1, overlong + ".blk", {0}),
                  entry(0, 0, "bad\xED\xA0\x80.wav", {0})}));
    // c -> ., a -> c, b -> c: each link's first step is a link.
    write(dir, "link_loop",
          concat({{0x01},
                  entry(0, 0, "one.syx", concat({{40}, head})),
                  entry(3, 0, "c", {0}),
                  entry(2, 0, "a", {2}),
                  entry(2, 0, "b", {2}),
                  entry(1, 0, "sub", {}),
                  entry(3, 1, "up", {1})}));
    // Link targets count the entries from 1: linked.ir points to x.ir, the second entry, and
    // linked to cabs, the first. Target 9 is past the six entries, so nowhere points to none of
    // them.
    write(dir, "links_to_files_and_folders",
          concat({{0x03},
                  entry(1, 0, "cabs", {}),
                  entry(0, 1, "x.ir", {4, 'N', 'a', 'm', 'e'}),
                  entry(2, 0, "linked.ir", {2}),
                  entry(2, 0, "linked", {1}),
                  entry(2, 1, "nowhere", {9}),
                  entry(3, 1, "root", {3})}));
}

// Seeds of environment_folders: for HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME,
// XDG_RUNTIME_DIR, TMPDIR, DISPLAY, USER, LANG and http_proxy a byte (bit 0
// set, bit 1 absolute) and a length byte with the value; then user-dirs.dirs.
void environmentSeeds(const juce::File& dir)
{
    // An unset variable still takes its two bytes, 0 and a zero length, because the values are
    // told apart only by their order. The length is a single byte, so a value can have at most
    // 255.
    const auto value = [](int how, const std::string& v)
    {
        Bytes out{(uint8_t) how, (uint8_t) v.size()};
        out.insert(out.end(), v.begin(), v.end());
        return out;
    };
    const auto dirs = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    write(dir, "usual",
          concat({value(3, "home"), value(3, "config"), value(3, "cache"), value(3, "run"), value(3, "tmp"),
                  value(1, ":0"), value(1, "user"), value(1, "en_US.UTF-8"), value(0, ""),
                  dirs("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n")}));
    write(dir, "unset_and_relative",
          concat({value(3, "h\xC3\xA9me"), value(1, "rel"), value(0, ""), value(0, ""), value(0, ""), value(0, ""),
                  value(0, ""), value(0, ""), value(0, ""), dirs("XDG_DOCUMENTS_DIR=\"/nowhere\"\n")}));
    std::string overlong;
    for (int i = 0; i < 20; ++i)
        overlong += "\xC1\x81";
    // Besides the overlong letters, the values hold a surrogate, a code point above U+10FFFF, an
    // overlong slash and a sequence that breaks off.
    write(dir, "overlong_values",
          concat({value(3, overlong), value(3, overlong), value(1, overlong), value(3, "\xED\xA0\x80"),
                  value(3, "\xF4\x90\x80\x80"), value(1, overlong), value(1, "\xC0\xAF"), value(1, "\xE0\x80"),
                  value(1, overlong), dirs("XDG_DOCUMENTS_DIR=\"$HOME/" + overlong + "\"\n")}));
}

// Seeds of xml_safety: every XML seed of the other targets, and the forms the
// check must judge as the framework reads them.
void xmlSeeds(const juce::File& dir)
{
    // Collects whatever files lie in the sibling folders at this moment, so their makers have to
    // run first. No maker in main fills block_layout; its files are those already in the corpus.
    // The folder name goes in front so that equal file names do not replace each other.
    for (auto* from : {"block_layout", "settings_file", "language_file", "update_feed"})
        for (auto& f : dir.getSiblingFile(from).findChildFiles(juce::File::findFiles, false))
        {
            juce::MemoryBlock bytes;
            f.loadFileAsData(bytes);
            write(dir, juce::String(from) + "_" + f.getFileName(), bytes);
        }
    writeText(dir, "prolog", "<?xml version=\"1.0\"?><!-- c --><!DOCTYPE a SYSTEM \"a.dtd\"><?pi x?><a/>");
    writeText(dir, "entities", "<a b=\"&amp;&#x41;&#66;\">&lt;&gt;&quot;&apos;<![CDATA[<x>]]></a>");
    writeText(dir, "unicode_names",
              juce::String::fromUTF8("<\xc3\xa9t\xc3\xa9 \xc3\xa0=\"\xe2\x82\xac\"><b/></\xc3\xa9t\xc3\xa9>"));
    // Twelve elements, each inside the one before, with every start tag matched by an end tag.
    writeText(dir, "nested", juce::String::repeatedString("<e>", 12) + juce::String::repeatedString("</e>", 12));
}
void utf8Seeds(const juce::File& dir)
{
    const auto text = [](const char* bytes) { return Bytes(bytes, bytes + std::strlen(bytes)); };
    write(dir, "well-formed", text("Cr\xC3\xA8me \xE2\x82\xAC \xF0\x9F\x8E\xB8"));
    // C0 AE and C0 AF are two-byte forms of the dot and the slash, so a lenient decoder would read
    // a step up to the parent folder where a strict one finds malformed bytes.
    write(dir, "overlong-dots", text("sub/\xC0\xAE\xC0\xAE\xC0\xAFpreset.syx"));
    write(dir, "surrogate-and-beyond", text("\xED\xA0\x80\xF4\x90\x80\x80\xF8\x88\x80\x80\x80"));
    // Ends after two bytes of a three-byte character, so a decoder that trusts the lead byte would
    // read past the end.
    write(dir, "cut", text("a\xE2\x82"));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds <corpus folder>\n");
        return 2;
    }
    // A relative argument is resolved against the working directory, and an absolute path is taken
    // as it is.
    const juce::File root(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    // Each key is the name of a corpus folder. The map runs in the order of its keys, not of this
    // list, which puts xml_safety last, after the folders it copies from; a new name that sorts
    // behind it would not be ready in time. fileKindSeeds serves two targets.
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
        {"preset_file_wire", wireSeeds},
        {"block_library_paste", pasteSeeds},
        {"editor_pane_replies", paneSeeds},
        {"settings_file", settingsSeeds},
        {"language_file", languageSeeds},
        {"bank_file", fileKindSeeds},
        {"update_feed", feedSeeds},
        {"effect_defs_cache", definitionsSeeds},
        {"folder_scan", scanSeeds},
        {"folder_names", folderNameSeeds},
        {"environment_folders", environmentSeeds},
        {"unit_layout_replies", unitReplySeeds},
        {"web_address", webSeeds},
        {"installer_download", installerSeeds},
        {"settings_keys", settingsKeySeeds},
        {"skin_document", skinSeeds},
        {"xml_safety", xmlSeeds},
        {"utf8_conversion", utf8Seeds},
    };
    for (auto& [name, make] : makers)
        make(root.getChildFile(name));
    return 0;
}
