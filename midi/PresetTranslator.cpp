/*
 * Turns a SysEx preset dump into a flat image of little-endian 16-bit words, converts images
 * between models and writes one back as a dump. Both read entry points go through readDump, which
 * resets the object, splits the range into messages and has readFrame check each one; takeWords
 * then decodes the words and keeps the running size and XOR that the end message is compared with.
 * translate or setDestination fills the destination image, the only one writeSysEx looks at. An
 * image from initDefault lands in the source, so it too must pass through translate before it can
 * be written.
 */
#include "midi/PresetTranslator.h"

#include "midi/CodeTextTable.h"
#include "midi/SysExHeaderIndex.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <vector>

namespace
{
// The value at every step-th byte offset from first to last.
struct WordRun
{
    // Both ends are inclusive: {4, 66, 2, 0x0020} sets the 32 words at byte offsets 4, 6 and so on
    // up to 66.
    uint16_t first;
    uint16_t last;
    // In bytes, so 4 sets every other word: {440, 468, 4, 0x7FFF} fills the eight words at 440,
    // 444 up to 468 and leaves those between at zero.
    uint16_t step;
    uint16_t value;
};

// The empty preset of models 5 and 10; every other word is zero.
const WordRun emptyImage5[] = {
    {0, 0, 2, 0x0100},     {4, 66, 2, 0x0020},    {136, 136, 2, 0x0004}, {332, 332, 2, 0x0088}, {336, 336, 2, 0x0007},
    {348, 348, 2, 0x7FFF}, {352, 352, 2, 0x5040}, {360, 360, 2, 0x7FFF}, {368, 368, 2, 0x0085}, {372, 372, 2, 0x000E},
    {376, 376, 2, 0x7FFF}, {380, 380, 2, 0xCCCB}, {384, 384, 2, 0x7FFF}, {396, 396, 2, 0xE665}, {404, 404, 2, 0x9998},
    {408, 408, 2, 0x0003}, {416, 416, 2, 0xFFFE}, {424, 424, 2, 0x0001}, {432, 432, 2, 0x0089}, {436, 436, 2, 0x000C},
    {440, 468, 4, 0x7FFF}, {472, 472, 2, 0xCCCB}, {476, 476, 2, 0x7FFF}, {488, 488, 2, 0x008A}, {492, 492, 2, 0x000C},
    {496, 524, 4, 0x7FFF}, {528, 528, 2, 0xCCCB}, {532, 532, 2, 0x7FFF}, {544, 544, 2, 0x008B}, {548, 548, 2, 0x005C},
    {556, 556, 2, 0x77E2}, {560, 560, 2, 0xFFFE}, {564, 564, 2, 0x7FFF}, {568, 568, 2, 0xFFFE}, {580, 580, 2, 0x77E2},
    {584, 584, 2, 0xFFFE}, {588, 588, 2, 0x7FFF}, {592, 592, 2, 0xFFFE}, {608, 616, 4, 0x6CBB}, {620, 620, 2, 0x7FFF},
    {624, 624, 2, 0x6CBB}, {628, 628, 2, 0xBFFF}, {640, 648, 4, 0x6CBB}, {652, 652, 2, 0x7FFF}, {656, 656, 2, 0x6CBB},
    {660, 660, 2, 0xBFFF}, {672, 672, 2, 0x6666}, {680, 680, 2, 0x0078}, {688, 688, 2, 0x7923}, {696, 696, 2, 0x0008},
};

// The empty preset of model 3, also used for models 6 and 7.
const WordRun emptyImage3[] = {
    {0, 0, 2, 0x020B},     {4, 66, 2, 0x0020},    {260, 260, 2, 0x008B}, {262, 262, 2, 0x0007}, {264, 264, 2, 0x3333},
    {268, 268, 2, 0xAAA9}, {274, 274, 2, 0x7FFF}, {278, 278, 2, 0x008C}, {280, 280, 2, 0x0014}, {282, 312, 2, 0x7FFF},
    {314, 314, 2, 0xCCCB}, {316, 316, 2, 0x7FFF}, {322, 322, 2, 0x008D}, {324, 324, 2, 0x005E}, {328, 328, 2, 0x77E2},
    {330, 330, 2, 0xFFFE}, {332, 332, 2, 0x7FFF}, {334, 334, 2, 0xFFFE}, {340, 340, 2, 0x77E2}, {342, 342, 2, 0xFFFE},
    {344, 344, 2, 0x7FFF}, {346, 346, 2, 0xFFFE}, {354, 358, 2, 0x6CBB}, {360, 360, 2, 0x7FFF}, {362, 362, 2, 0x6CBB},
    {364, 364, 2, 0xBFFF}, {370, 374, 2, 0x6CBB}, {376, 376, 2, 0x7FFF}, {378, 378, 2, 0x6CBB}, {380, 380, 2, 0xBFFF},
    {386, 386, 2, 0x6666}, {390, 390, 2, 0x0078}, {394, 394, 2, 0x7923}, {398, 398, 2, 0x0008}, {400, 400, 2, 0x1999},
    {402, 402, 2, 0xCCCB}, {404, 404, 2, 0x4CCC}, {406, 406, 2, 0x9998}, {408, 408, 2, 0x3333}, {410, 410, 2, 0xE665},
    {414, 414, 2, 0x6666}, {418, 418, 2, 0x6666}, {420, 420, 2, 0x3333}, {422, 422, 2, 0xE665}, {424, 424, 2, 0x9998},
    {426, 426, 2, 0x1999}, {428, 428, 2, 0x7FFF}, {430, 430, 2, 0xB332},
};

template <size_t N> void makeImage(juce::MemoryBlock& image, const WordRun (&runs)[N])
{
    image.reset();
    // The reset above dropped the old content, so the whole block counts as new and is zeroed;
    // words named by no run rely on that.
    image.setSize(kPresetImageSize, true);
    auto* bytes = static_cast<uint8_t*>(image.getData());
    for (const auto& run : runs)
        for (size_t o = run.first; o <= run.last && o + 1 < image.getSize(); o += run.step)
        {
            // Low byte first, the order le16 reads back: 0x020B is stored as 0B 02.
            bytes[o] = (uint8_t) (run.value & 0xFF);
            bytes[o + 1] = (uint8_t) (run.value >> 8);
        }
}

// Gives the check value for the end message, the counterpart of imageXor on the reading side. An
// odd last byte would not be counted.
uint16_t xorOfWords(const juce::MemoryBlock& image)
{
    const ByteReader r(image);
    uint16_t x = 0;
    for (size_t i = 0; i + 1 < r.size(); i += 2)
        x ^= r.le16((int64_t) i);
    return x;
}

// The frame's own checksum byte against the XOR of everything before it.
bool checksumMatches(const ByteReader& frame)
{
    if (frame.size() < 2)
        return true;
    // In a whole message the checksum is the last byte but one, just before the closing F7.
    const size_t at = frame.size() - 2;
    const auto* bytes = frame.bytes();
    uint8_t x = 0;
    for (size_t i = 0; i < at; ++i)
        x ^= bytes[i];
    // Cut to seven bits because a data byte inside a SysEx message must stay below 0x80, while the
    // leading F0 brings the top bit into x.
    return bytes[at] == (x & 0x7F);
}

// The bytes of the image that hold the name in every model's layout, and
// enough for the name reader to see a full image.
constexpr size_t nameAreaBytes = std::max<size_t>(
    {kPresetNameOffset + 2 * (size_t) kPresetNameWords, kLaterPresetNameOffset + (size_t) kLaterPresetNameLength, 34});

// A word travels as three septets, so a field of 96 septets would hold 32 words. The result is 0
// when the model's table has no such field.
int wordsPerDataMessage(int model)
{
    const auto* items = findSysExField(getSysExFieldTable(SYSEX_PATCH_DATA, model), 1);
    return items != nullptr ? items->septets / 3 : 0;
}

// Keys: reason * 10 + stage.
const CodeTextRow presetDumpErrorTexts[] = {
    {10, "The file is empty."},
    {20, "The file holds a message that does not belong to a preset."},
    {30, "The file is damaged: a message has a wrong checksum."},
    {40, "The file holds no preset for this device model."},
    {21, "The file holds more than one preset."},
    {51, "The preset is incomplete: its start message is missing or unreadable."},
    {52, "The preset is damaged: a data message is unreadable."},
    {23, "The file holds more than one preset end."},
    {53, "The preset is incomplete: its end message is missing or unreadable."},
    {34, "The preset is damaged: its data does not match its check value."},
    {64, "The preset is incomplete: it holds a different amount of data than announced."},
    {44, "The preset cannot be converted to this device model."},
    {74, "The preset has the wrong size for this device model."},
    {84, "The preset is damaged: its compressed data cannot be expanded."},
    {-1, nullptr},
};

// The dump writer frames every message for the image's model, whatever the
// connected unit is.
class ScopedModelId
{
public:
    // exchange stores the new model and hands back the old one in one step; the destructor
    // restores it on every way out of the scope, early returns included.
    explicit ScopedModelId(uint8_t model) : previous(currentModelId.exchange(model)) {}
    ~ScopedModelId() { currentModelId.store(previous); }

private:
    uint8_t previous;
};
} // namespace

// Always returns false, so a caller can record the error and leave in one statement. A later
// failure overwrites the pair.
bool PresetTranslator::fail(int32_t reason, int32_t stage)
{
    errorReason = reason;
    errorStage = stage;
    return false;
}

juce::String PresetTranslator::getErrorText() const
{
    if (errorReason == 0)
        return {};
    // Reason 6 at stage 4 gives key 64. Stages must stay below 10, or two pairs could share a key.
    return lookupCodeText(presetDumpErrorTexts, errorReason * 10 + errorStage);
}

void PresetTranslator::setDestination(const juce::MemoryBlock& image, uint8_t model)
{
    destinationImage = image;
    destinationModel = model;
}

// Call this after reading, not before: a read sets both halves to zero and then takes them from
// the start message.
void PresetTranslator::setLocation(uint16_t high, uint16_t low)
{
    locationHigh = high;
    locationLow = low;
}

bool PresetTranslator::readSysEx(const juce::MemoryBlock& file, uint8_t model, PresetDumpCheck check)
{
    const SysExHeaderIndex index(static_cast<const uint8_t*>(file.getData()), file.getSize(), model);
    // The largest size_t as keepBytes means no limit, so the whole image is kept.
    return readDump(index, 0, file.getSize(), model, check, std::numeric_limits<size_t>::max());
}

bool PresetTranslator::readPresetName(const SysExHeaderIndex& file, size_t from, size_t to, uint8_t model,
                                      juce::String& name)
{
    // Every check of a whole read, word count and check value included, but
    // only the words that can hold the name are kept.
    PresetTranslator reader;
    // On failure name keeps its old text, and the reason and stage are lost with the local reader.
    if (! reader.readDump(file, from, to, model, PresetDumpCheck::complete, nameAreaBytes))
        return false;
    getPresetName(static_cast<const uint8_t*>(reader.sourceImage.getData()), reader.sourceImage.getSize(), model, name);
    return true;
}

bool PresetTranslator::readDump(const SysExHeaderIndex& file, size_t from, size_t to, uint8_t model,
                                PresetDumpCheck check, size_t keepBytes)
{
    // Both images go, so after a failed read writeSysEx finds no destination left over from an
    // earlier preset.
    sourceImage.reset();
    destinationImage.reset();
    destinationModel = 0;
    dataMessageCount = 0;
    errorReason = 0;
    errorStage = 0;
    wordCount = 0;
    locationHigh = 0;
    locationLow = 0;
    endCheck = 0;
    sourceModel = model;
    imageBytes = 0;
    imageXor = 0;

    // Cut to the file size first, so an empty file and a range that starts past the end both give
    // (1, 0).
    to = juce::jmin(to, file.size());
    if (from >= to)
        return fail(1, 0);
    // Frame sizes are later cast to int for juce::MidiMessage, so a longer range is refused before
    // any frame is looked at.
    if (to - from > (size_t) INT_MAX)
        return fail(2, 0);

    std::vector<SysExHeaderIndex::Span> frames;
    file.messagesOf(from, to, frames);
    bool sawStart = false;
    bool sawEnd = false;
    // The first bad frame ends the read with its own error pair. The two flags live out here so
    // that a repeated or misplaced start or end is noticed across frames.
    for (const auto& f : frames)
        if (! readFrame(ByteReader(file.bytes() + f.offset, f.size), model, check, keepBytes, sawStart, sawEnd))
            return false;

    // A start announcing zero words followed by an end with check value 0 passes readFrame, and is
    // caught here.
    if (imageBytes == 0)
        return fail(4, 0);
    if (check == PresetDumpCheck::complete)
    {
        // Only a dump whose end message vouched for every word may go to the unit.
        if (! sawStart)
            return fail(5, 1);
        if (! sawEnd)
            return fail(5, 3);
        // readFrame compares the count when the end message arrives; this second look catches data
        // messages that came after it. The 64-bit product cannot wrap.
        if ((uint64_t) imageBytes != (uint64_t) wordCount * 2)
            return fail(6, 4);
    }
    return true;
}

bool PresetTranslator::readFrame(const ByteReader& r, uint8_t model, PresetDumpCheck check, size_t keepBytes,
                                 bool& sawStart, bool& sawEnd)
{
    // The model is byte 4 and the function byte 5, so nothing shorter can be told apart.
    if (r.size() < 6)
        return fail(2, 0);
    // A cut file leaves a last frame without its F7.
    if (check == PresetDumpCheck::complete && r.u8((int64_t) r.size() - 1) != 0xF7)
        return fail(2, 0);
    // Tested before the model, so a damaged model byte is reported as a wrong checksum and not as
    // another device's preset.
    if (! checksumMatches(r))
        return fail(3, 0);
    if (r.u8(4) != model)
        return fail(4, 0);

    switch (r.u8(5))
    {
    case SYSEX_PATCH_DATA:
    {
        ++dataMessageCount;
        // Where the words lie and how many, without decoding them.
        const auto table = getSysExFieldTable(SYSEX_PATCH_DATA, model);
        const auto* countField = findSysExField(table, 0);
        const auto* wordsField = findSysExField(table, 1);
        // Without both fields the layout is unknown, and the message fails as unreadable (5, 2).
        const bool located = countField != nullptr && wordsField != nullptr;
        const uint32_t n = located ? r.septets(countField->position, countField->septets) : 0;
        const int64_t first = located ? wordsField->position : 0;
        // The count comes from the file: never take more words than a message
        // holds or than this frame carries, so a small file cannot grow a huge image.
        if (! located || n > (uint32_t) wordsPerDataMessage(model) || ! r.has(8, (int64_t) n * 3 + 2) ||
            ! r.has(first, (int64_t) n * 3))
            return fail(5, 2);
        takeWords(r.bytes() + first, n, keepBytes);
        return true;
    }
    case SYSEX_PATCH_START:
        // Two presets in one range would otherwise run together into a single image.
        if (sawStart)
            return fail(2, 1);
        sawStart = true;
        if (! decodePatchStart(juce::MidiMessage(r.bytes(), (int) r.size(), 0.0), patchHeader))
            return fail(5, 1);
        // Kept apart from patchHeader so that setLocation can change them; writeSysEx copies them
        // back into the header.
        locationHigh = patchHeader.locationHigh;
        locationLow = patchHeader.locationLow;
        wordCount = patchHeader.wordCount;
        return true;
    case SYSEX_PATCH_END:
        if (sawEnd)
            return fail(2, 3);
        sawEnd = true;
        // The start has to come first, since it brings the word count that is compared below.
        if (check == PresetDumpCheck::complete && ! sawStart)
            return fail(5, 1);
        endCheck = r.septet21(6);
        // Compares what has been read up to this point, so all data messages must precede the end
        // message.
        if ((uint64_t) imageBytes != (uint64_t) wordCount * 2)
            return fail(6, 4);
        // The field carries 21 bits but the XOR of 16-bit words has only 16, so the upper five are
        // masked off.
        if (imageXor != (endCheck & 0xFFFF))
            return fail(3, 4);
        return true;
    // Any other function is refused, in a lenient read too.
    default:
        return fail(2, 0);
    }
}

void PresetTranslator::takeWords(const uint8_t* septets, uint32_t count, size_t keepBytes)
{
    // Each word is three septets, low first; the words' XOR is the XOR of
    // each septet lane, put together once.
    uint8_t lanes[3] = {0, 0, 0};
    // Runs over every word, kept or not, because the end message's check value covers them all.
    for (uint32_t j = 0; j < count; ++j)
        for (int k = 0; k < 3; ++k)
            lanes[k] ^= septets[3 * j + (uint32_t) k];
    // Words 0x0001 and 0x0080 arrive as septets 01 00 00 and 00 01 00; the lanes become 01 01 00,
    // which join to 0x0081, the XOR of both words.
    imageXor ^= (uint16_t) (((lanes[0] & 0x7Fu) | (lanes[1] & 0x7Fu) << 7 | (lanes[2] & 0x7Fu) << 14) & 0xFFFF);

    const size_t room = keepBytes > imageBytes ? keepBytes - imageBytes : 0;
    // Rounds an odd room up to a whole word: 5 bytes keep 3 words. Writing it as (room + 1) / 2
    // would wrap to 0 when keepBytes is the largest size_t.
    const size_t kept = juce::jmin((size_t) count, room / 2 + room % 2);
    if (kept > 0)
    {
        const size_t at = sourceImage.getSize();
        sourceImage.setSize(at + 2 * kept);
        const ByteReader words(septets, (size_t) count * 3);
        // Fetched after setSize, which may move the block; at is where the previous message's
        // words ended.
        auto* dest = static_cast<uint8_t*>(sourceImage.getData()) + at;
        for (size_t j = 0; j < kept; ++j)
        {
            const auto word = words.septet21((int64_t) (3 * j));
            dest[2 * j] = (uint8_t) (word & 0xFF);
            dest[2 * j + 1] = (uint8_t) ((word >> 8) & 0xFF);
        }
    }
    // Counts dropped words as well, so with a small keepBytes this exceeds the size of
    // sourceImage.
    imageBytes += 2 * (size_t) count;
}

void PresetTranslator::copySourceTo(uint8_t model)
{
    destinationImage = sourceImage;
    destinationModel = model;
}

// Leaves the source image as it is, so one read can be translated for several models. The
// destination is replaced only after the last check has passed; a refused conversion leaves the
// former one in place.
bool PresetTranslator::translate(uint8_t destination)
{
    const auto from = sourceModel;
    const bool from6or7 = from == 6 || from == 7;
    switch (destination)
    {
    case 3:
        if (from == 3)
            break;
        if (! from6or7)
            return fail(4, 4);
        if (sourceImage.getSize() != kLargePresetImageSize)
            return fail(7, 4);
        {
            const auto* src = static_cast<const uint8_t*>(sourceImage.getData());
            // The second piece is the one expandCompressedImage places at kPresetImageSize, so
            // this moves it back directly behind the first. What lies between them in the large
            // image is dropped.
            const size_t half = kPresetImageSize / 2;
            destinationImage.reset();
            destinationImage.append(src, half);
            destinationImage.append(src + kPresetImageSize, half);
        }
        destinationModel = destination;
        return true;
    case 5:
    case 10:
        if (from != 5 && from != 10)
            return fail(4, 4);
        break;
    case 6:
    case 7:
        if (from == 3)
            return expandCompressedImage(destination == 7);
        if (! from6or7)
            return fail(4, 4);
        break;
    case 8:
        if (from != 8)
            return fail(4, 4);
        break;
    default:
        return false;
    }
    // Reached by the cases that break, where source and destination share one layout and only the
    // model changes.
    copySourceTo(destination);
    return true;
}

// Reads the code tree that opens the stream and leaves bitPos on the first coded symbol. A 1 bit
// is a leaf followed by its eight symbol bits; a 0 bit is an inner node followed by its 0-subtree
// and then its 1-subtree. The bits 0, 1 01000001, 1 01000010 give a root with 0x41 on branch 0 and
// 0x42 on branch 1.
bool PresetTranslator::readHuffmanTree(const ByteReader& stream, uint64_t& bitPos, std::vector<CodeTreeNode>& tree)
{
    const uint64_t bitCount = (uint64_t) stream.size() * 8;
    auto takeBit = [&](uint32_t& bit)
    {
        if (bitPos >= bitCount)
            return false;
        // The highest bit of a byte comes first: bitPos 10 is bit 5 of byte 1.
        bit = (uint32_t) (stream.u8((int64_t) (bitPos / 8)) >> (7 - bitPos % 8)) & 1;
        ++bitPos;
        return true;
    };

    // Pre-order, without recursion: each entry is a parent's slot still to fill.
    struct Slot
    {
        int parent;
        int side;
    };
    // Parent -1 marks the root, which no other node points to.
    std::vector<Slot> pending{{-1, 0}};
    tree.clear();
    while (! pending.empty())
    {
        const Slot slot = pending.back();
        pending.pop_back();
        // Stops a damaged stream from growing the tree without end, as each 0 bit asks for two
        // more nodes.
        if ((int) tree.size() >= kMaxCodeTreeNodes)
            return false;
        uint32_t bit = 0;
        if (! takeBit(bit))
            return false;
        const int index = (int) tree.size();
        // Growing the vector may move the nodes, so they are addressed by index and no reference
        // is held across this call.
        tree.emplace_back();
        if (slot.parent >= 0)
            tree[(size_t) slot.parent].next[slot.side] = (int16_t) index;
        if (bit == 1)
        {
            uint8_t symbol = 0;
            for (int i = 0; i < 8; ++i)
            {
                if (! takeBit(bit))
                    return false;
                symbol = (uint8_t) ((symbol << 1) | bit);
            }
            tree[(size_t) index].leaf = true;
            tree[(size_t) index].symbol = symbol;
        }
        else
        {
            // Side 1 is pushed first so that side 0 is popped first, matching the order in the
            // stream.
            pending.push_back({index, 1});
            pending.push_back({index, 0});
        }
    }
    // No slot is left open here, so every inner node has both children and a walk down the tree
    // never meets a -1.
    return true;
}

bool PresetTranslator::expandCompressedImage(bool toModel7)
{
    const uint8_t model = toModel7 ? 7 : 6;
    // This method is public, so it can be called directly on an image that is already in the large
    // format.
    if (sourceModel == 6 || sourceModel == 7)
    {
        copySourceTo(model);
        return true;
    }
    if (sourceModel != 3)
        return fail(4, 4);
    if (sourceImage.getSize() != kPresetImageSize)
        return fail(7, 4);

    const ByteReader source(sourceImage);
    // The stream's length in bytes; 0 marks an image that is not compressed and is taken over as
    // it stands.
    const uint32_t streamBytes = source.le16((int64_t) kPresetCompressedLengthOffset);
    juce::MemoryBlock work;
    if (streamBytes == 0)
    {
        work = sourceImage;
    }
    else
    {
        // The stream is read as whole words from word 34 on; none may lie past the image.
        if (kPresetHeaderSize / 2 + streamBytes / 2 >= kPresetImageSize / 2)
            return fail(8, 4);
        // The reader ends with the stream, so neither the tree nor the symbols can draw bits from
        // the image data behind it.
        const ByteReader stream(source.bytes() + kPresetHeaderSize,
                                std::min<size_t>(streamBytes, source.size() - kPresetHeaderSize));

        std::vector<CodeTreeNode> tree;
        uint64_t bitPos = 0;
        if (! readHuffmanTree(stream, bitPos, tree))
            return fail(8, 4);

        work.setSize(kLargePresetImageSize, true);
        auto* out = static_cast<uint8_t*>(work.getData());
        // The header is stored uncompressed; decoding fills the bytes behind it.
        memcpy(out, source.bytes(), kPresetHeaderSize);
        const uint64_t bitCount = (uint64_t) stream.size() * 8;
        // The number of symbols is fixed and there is no end code: a stream that runs out early
        // fails, while bits left over are ignored.
        for (int s = 0; s < kCompressedSymbolCount; ++s)
        {
            // Each symbol starts again at the root. With the two-leaf tree above, the bits 1 0
            // give 0x42 and 0x41. If the root itself is a leaf, every symbol is that leaf's and no
            // bits are used.
            size_t node = 0;
            while (! tree[node].leaf)
            {
                if (bitPos >= bitCount)
                    return fail(8, 4);
                const uint32_t bit = (uint32_t) (stream.u8((int64_t) (bitPos / 8)) >> (7 - bitPos % 8)) & 1;
                ++bitPos;
                node = (size_t) tree[node].next[bit];
            }
            out[kPresetHeaderSize + (size_t) s] = tree[node].symbol;
        }
    }

    destinationImage.reset();
    destinationImage.setSize(kLargePresetImageSize, true);
    // An uncompressed work block is smaller than the destination, hence the min; the remainder
    // stays zero. This copy must come first, because the next one overwrites part of its range.
    destinationImage.copyFrom(work.getData(), 0, std::min(work.getSize(), kLargePresetImageSize));
    // The second half of the compressed image is carried as it stands.
    destinationImage.copyFrom(source.bytes() + kPresetImageSize / 2, (int) kPresetImageSize, kPresetImageSize / 2);
    destinationModel = model;
    return true;
}

bool PresetTranslator::initDefault(uint8_t model)
{
    // Cleared before the model is looked at, so an unknown model leaves an empty source image and
    // not the former preset.
    sourceImage.reset();
    switch (model)
    {
    case 3:
    case 6:
    case 7:
        makeImage(sourceImage, emptyImage3);
        // Models 6 and 7 also start from a model 3 image and are labelled so; translate then
        // expands it to the large format.
        sourceModel = 3;
        return true;
    case 5:
    case 10:
        makeImage(sourceImage, emptyImage5);
        sourceModel = model;
        return true;
    case 8:
        sourceImage.setSize(kLargePresetImageSize);
        sourceImage.fillWith(0xFF);
        sourceModel = 8;
        return true;
    default:
        return fail(4, 0);
    }
}

// Everything that can fail is tested before the first append, so a false return leaves out
// unchanged.
bool PresetTranslator::writeSysEx(juce::MemoryBlock& out)
{
    if (destinationImage.getSize() == 0)
        return false;
    const ScopedModelId modelForWrite(destinationModel);
    const int model = destinationModel;
    const bool later = model >= kLaterModelFamily;

    // The start message announces the count in 16 bits, and in two septets
    // below the later family; a bigger image would be announced wrongly.
    const size_t words = destinationImage.getSize() / 2;
    if (words > (later ? 0xFFFFu : 0x3FFFu))
        return fail(5, 1);

    patchHeader.locationHigh = locationHigh;
    patchHeader.locationLow = locationLow;
    patchHeader.wordCount = (uint32_t) words;
    juce::MidiMessage message;
    if (! buildPatchStartMessage(message, patchHeader))
        return fail(5, 1);
    out.append(message.getRawData(), (size_t) message.getRawDataSize());

    const auto table = getSysExFieldTable(SYSEX_PATCH_DATA, model);
    const auto* countField = findSysExField(table, 0);
    const auto* itemsField = findSysExField(table, 1);
    const int payloadSize = getSysExPayloadSize(table);
    const size_t step = (size_t) wordsPerDataMessage(model);
    const ByteReader image(destinationImage);
    std::vector<uint8_t> payload;
    for (size_t offset = 0; offset < words; offset += step)
    {
        // The last message may hold fewer words: 70 words at 32 a message go out as 32, 32 and 6.
        const size_t n = std::min(step, words - offset);
        // Zeroed for each message, so a short last one is padded to the full payload size; its
        // count field tells how many words are real.
        payload.assign((size_t) payloadSize, 0);
        std::vector<uint8_t> fields;
        appendSeptets(fields, (uint32_t) n, countField->septets);
        // Table positions count from the start of the message, but the payload begins behind the
        // header.
        std::copy(fields.begin(), fields.end(), payload.begin() + (countField->position - kSysExHeaderSize));
        fields.clear();
        for (size_t w = 0; w < n; ++w)
            appendSeptets(fields, image.le16((int64_t) ((offset + w) * 2)), 3);
        std::copy(fields.begin(), fields.end(), payload.begin() + (itemsField->position - kSysExHeaderSize));
        buildSysExMessage(message, SYSEX_PATCH_DATA, payload.data(), payloadSize, model);
        out.append(message.getRawData(), (size_t) message.getRawDataSize());
    }

    payload.clear();
    // Three septets, the form readFrame expects at byte 6 of the end message.
    appendSeptets(payload, xorOfWords(destinationImage), 3);
    buildSysExMessage(message, SYSEX_PATCH_END, payload.data(), (int) payload.size(), model);
    out.append(message.getRawData(), (size_t) message.getRawDataSize());
    return true;
}

void PresetTranslator::getPresetName(const uint8_t* image, size_t size, uint8_t model, juce::String& name)
{
    const ByteReader r(image, size);
    name.clear();
    if (model >= kLaterModelFamily)
    {
        // Both marker bytes must match before the name is read; otherwise the text stays empty and
        // turns into "EMPTY".
        if (r.u8(kLaterPresetMarkerOffset) == kLaterPresetMarker[0] &&
            r.u8(kLaterPresetMarkerOffset + 1) == kLaterPresetMarker[1])
            name = r.latin1Text(kLaterPresetNameOffset, kLaterPresetNameLength);
    }
    else if (size > 33)
    {
        // A short image simply has fewer name words; missing ones read as 0.
        for (int i = 0; i < kPresetNameWords; ++i)
        {
            // Each word carries one character in its low byte; the high byte is ignored.
            const uint8_t c = r.u8((int64_t) kPresetNameOffset + 2 * i);
            // These values are skipped and do not end the name: 41, 00, 42 gives "AB".
            if (c != 0x00 && c != 0xFF)
                name += (juce::juce_wchar) c;
        }
    }
    // Emptiness is tested before trimming, which is how a name of spaces stays distinct from no
    // name.
    name = name.isEmpty() ? juce::String("EMPTY") : name.trim();
}
