/*
 * Turns a catalogue of effect types into one sealed binary image and back. buildFileImage writes a
 * fixed header, the type records with their definitions and a closing checksum; parseFileImage
 * walks the same layout with a Cursor and collects the types in an array of its own before it
 * hands them out. readInto adds the file access and the comparison of model and firmware, then
 * swaps the result into the effect manager. Writer and reader must change together, since the
 * records carry no field names.
 */
#include "model/EffectDefinitionsCache.h"

#include "midi/ByteReader.h"
#include "midi/UserFileReading.h"
#include "midi/UserNotifier.h"

#include <array>
#include <cstring>

namespace
{
constexpr char magic[8] = {'K', 'R', '5', 'E', 'D', 'E', 'F', 'S'};

// The smallest record of each kind, so a count can be checked against the
// bytes that are left before anything is allocated for it.
constexpr int64_t minTypeBytes = 8;
// Id, five 32-bit words, label count, short and entry count: 32 bytes for a definition whose two
// lists are empty. A figure above the real minimum would make Cursor::count refuse valid files.
constexpr int64_t minDefinitionBytes = 2 + 5 * 4 + 4 + 2 + 4;

// Carries the bit pattern over unchanged: 1.0f is written as 0x3F800000, where a cast would write
// 1 and lose fractions.
int32_t bitsOf(float f)
{
    int32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float floatOf(int32_t bits)
{
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void writeText(juce::MemoryOutputStream& out, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating zero, which the file leaves out: "Gain" gives 5 - 1 = 4.
    const auto bytes = (int32_t) utf8.sizeInBytes() - 1;
    out.writeInt(bytes);
    out.write(utf8.getAddress(), (size_t) bytes);
}

// The field order here is the file format; readDefinition reads in the same order. fromUnit is not
// stored.
void writeDefinition(juce::MemoryOutputStream& out, const ParameterDefinition& d)
{
    out.writeShort(d.paramId);
    out.writeInt(d.flags);
    out.writeInt(bitsOf(d.minimum));
    out.writeInt(bitsOf(d.maximum));
    out.writeInt(bitsOf(d.displayScale));
    out.writeInt(d.fifthWord);
    out.writeInt(d.valueLabels.size());
    for (const auto& label : d.valueLabels)
        writeText(out, label);
    out.writeShort(d.cacheShort);
    out.writeInt(d.cacheList.size());
    for (const auto entry : d.cacheList)
        out.writeInt(entry);
}

// Reads fields in order up to an end it never passes; every read reports
// whether all of its bytes were there.
class Cursor
{
public:
    // Keeps a reference to bytes, so the reader must outlive the cursor. start and end are offsets
    // from the beginning of the image.
    Cursor(const ByteReader& bytes, int64_t start, int64_t end) : reader(bytes), pos(start), limit(end) {}

    int64_t left() const { return limit - pos; }
    int64_t position() const { return pos; }

    // A 16- or 32-bit field, by the width of v.
    template <typename Int> bool integer(Int& v)
    {
        static_assert(sizeof(Int) == 2 || sizeof(Int) == 4, "16 or 32 bits");
        // Checked before reading, so a field that is cut off leaves both v and the position as
        // they were.
        if (left() < (int64_t) sizeof(Int))
            return false;
        v = sizeof(Int) == 4 ? (Int) reader.le32(pos) : (Int) reader.le16(pos);
        pos += (int64_t) sizeof(Int);
        return true;
    }
    bool real(float& v)
    {
        int32_t bits = 0;
        if (! integer(bits))
            return false;
        v = floatOf(bits);
        return true;
    }
    // A count that is not negative, not above cap, and whose items, each at
    // least itemBytes long, fit in what is left.
    bool count(int32_t& v, int32_t cap, int64_t itemBytes)
    {
        // left() is taken after the count itself has been read. With 20 bytes left and items of 8,
        // a count of 2 passes and 3 fails (24 > 20). The product is formed in 64 bits so that it
        // cannot wrap.
        return integer(v) && v >= 0 && v <= cap && (int64_t) v * itemBytes <= left();
    }
    bool text(juce::String& out)
    {
        int32_t length = 0;
        if (! count(length, EffectDefinitionsCache::maxLabelBytes, 1))
            return false;
        out = reader.utf8Text(pos, length);
        pos += length;
        return true;
    }

private:
    const ByteReader& reader;
    int64_t pos;
    int64_t limit;
};

// On false d may be partly filled, so the caller has to discard it. The label count is checked
// with 4 bytes per label because even an empty label has its length field.
bool readDefinition(Cursor& in, ParameterDefinition& d)
{
    int32_t labelCount = 0;
    if (! (in.integer(d.paramId) && in.integer(d.flags) && in.real(d.minimum) && in.real(d.maximum) &&
           in.real(d.displayScale) && in.integer(d.fifthWord) &&
           in.count(labelCount, EffectDefinitionsCache::maxLabels, 4)))
        return false;
    for (int32_t i = 0; i < labelCount; ++i)
    {
        juce::String label;
        if (! in.text(label))
            return false;
        d.valueLabels.add(label);
    }
    int32_t entries = 0;
    if (! (in.integer(d.cacheShort) && in.count(entries, EffectDefinitionsCache::maxAuxiliaryEntries, 4)))
        return false;
    // entries has already been matched against the bytes left, so a wrong count in the file cannot
    // ask for a huge allocation.
    d.cacheList.ensureStorageAllocated(entries);
    for (int32_t i = 0; i < entries; ++i)
    {
        int32_t entry = 0;
        if (! in.integer(entry))
            return false;
        d.cacheList.add(entry);
    }
    d.fromUnit = 0;
    return true;
}

// Built once, on the first call. An entry is what a byte value becomes after eight shift steps, so
// checksum needs one lookup per byte. Entry 128 shifts down to 1 in seven steps, and the eighth
// turns it into 0xEDB88320.
const std::array<uint32_t, 256>& crcTable()
{
    static const auto table = []
    {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}
} // namespace

uint32_t EffectDefinitionsCache::checksum(const void* data, size_t size)
{
    const auto& table = crcTable();
    const auto* p = static_cast<const uint8_t*>(data);
    // Starting with all bits set makes leading zero bytes change the result. Without any input the
    // two inversions cancel out and the sum is 0.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

juce::File EffectDefinitionsCache::getFile(const juce::String& folder, uint8_t modelId)
{
    // readInto answers the invalid File with missing, so a relative folder simply means that there
    // is no cache.
    if (! juce::File::isAbsolutePath(folder))
        return {};
    juce::String name;
    EffectManager::cacheFileName(modelId, name);
    return juce::File(juce::File::addTrailingSeparator(folder) + name);
}

juce::MemoryBlock EffectDefinitionsCache::buildFileImage(uint8_t modelId, int32_t firmwareMajor, int32_t firmwareMinor,
                                                         const juce::OwnedArray<EffectTypeDefinition>& types)
{
    // The total goes into the header ahead of the records; the parser checks the per-type counts
    // against it.
    int32_t definitions = 0;
    for (const auto* t : types)
        definitions += t->parameters.size();

    juce::MemoryOutputStream out;
    out.write(magic, sizeof magic);
    out.writeShort(formatVersion);
    out.writeShort(modelId);
    out.writeInt(firmwareMajor);
    out.writeInt(firmwareMinor);
    out.writeInt(types.size());
    out.writeInt(definitions);
    for (const auto* t : types)
    {
        out.writeInt(t->blockType);
        out.writeInt(t->parameters.size());
        for (const auto* d : t->parameters)
            writeDefinition(out, *d);
    }
    // Computed before it is appended, so it covers everything from the magic to the last record
    // but not itself.
    const auto sum = checksum(out.getData(), out.getDataSize());
    out.writeInt((int32_t) sum);
    return out.getMemoryBlock();
}

EffectDefinitionsCache::Outcome EffectDefinitionsCache::parseFileImage(const juce::MemoryBlock& image,
                                                                       DefinitionsCatalogue& out)
{
    const ByteReader reader(image);
    const auto size = (int64_t) reader.size();
    // Tested before the full header length, so a short foreign file counts as notOurs, while one
    // that starts with the magic and then breaks off counts as damaged.
    if (size < (int64_t) sizeof magic || std::memcmp(reader.bytes(), magic, sizeof magic) != 0)
        return Outcome::notOurs;
    // The smallest image has no types: 28 bytes of header and 4 of checksum, 32 in all.
    if (size < headerSize + 4)
        return Outcome::damaged;
    // Looked at before the checksum, so a file of another format is reported as notOurs whatever
    // its last four bytes hold.
    if ((int16_t) reader.le16(8) != formatVersion)
        return Outcome::notOurs;
    const auto end = size - 4;
    if (checksum(reader.bytes(), (size_t) end) != reader.le32(end))
        return Outcome::damaged;

    // Begins behind the magic (8 bytes) and the format version (2), and ends in front of the
    // checksum, so no record can run into it.
    Cursor in(reader, 10, end);
    int16_t model = 0;
    int32_t major = 0, minor = 0, typeCount = 0, definitionCount = 0;
    if (! (in.integer(model) && model >= 0 && model <= 0xFF && in.integer(major) && in.integer(minor) &&
           in.count(typeCount, maxTypes, minTypeBytes) &&
           in.count(definitionCount, maxTypes * maxDefinitionsPerType, minDefinitionBytes)))
        return Outcome::damaged;

    juce::OwnedArray<EffectTypeDefinition> types;
    // Counts down the header's total. With a total of 5, types of 3 and 2 definitions end at 0;
    // types of 3 and 3 fail at the second, as 3 > 2.
    int64_t definitionsLeft = definitionCount;
    for (int32_t i = 0; i < typeCount; ++i)
    {
        auto type = std::make_unique<EffectTypeDefinition>();
        int32_t count = 0;
        if (! (in.integer(type->blockType) && in.count(count, maxDefinitionsPerType, minDefinitionBytes) &&
               count <= definitionsLeft))
            return Outcome::damaged;
        definitionsLeft -= count;
        for (int32_t k = 0; k < count; ++k)
        {
            auto d = std::make_unique<ParameterDefinition>();
            if (! readDefinition(in, *d))
                return Outcome::damaged;
            type->parameters.add(d.release());
        }
        types.add(type.release());
    }
    // Definitions still owed or bytes left over mean that counts and records disagree, even though
    // the checksum matched.
    if (definitionsLeft != 0 || in.left() != 0)
        return Outcome::damaged;

    out.modelId = (uint8_t) model;
    out.firmwareMajor = major;
    out.firmwareMinor = minor;
    // The former contents of out move into the local array and are deleted on return.
    out.types.swapWith(types);
    return Outcome::used;
}

EffectDefinitionsCache::Outcome EffectDefinitionsCache::readInto(const juce::File& file, uint8_t modelId,
                                                                 int32_t firmwareMajor, int32_t firmwareMinor,
                                                                 EffectManager& effects)
{
    if (file == juce::File() || file.isDirectory())
        return Outcome::missing;
    juce::MemoryBlock image;
    const auto read = UserFileReading::readWhole(file, maxFileBytes, image);
    if (read.outcome == UserFileReading::Outcome::missing)
        return Outcome::missing;
    // A failed read is the one case reported to the user here; the other outcomes are only
    // returned.
    if (! read.ok())
    {
        userNotifier().warn("Effect Definitions", read.reason + "\nThe definitions are read from the unit instead.");
        return Outcome::damaged;
    }

    DefinitionsCatalogue catalogue;
    const auto outcome = parseFileImage(image, catalogue);
    if (outcome != Outcome::used)
        return outcome;
    if (catalogue.modelId != modelId)
        return Outcome::otherModel;
    if (catalogue.firmwareMajor != firmwareMajor || catalogue.firmwareMinor != firmwareMinor)
        return Outcome::otherFirmware;
    effects.firmwareMajor = catalogue.firmwareMajor;
    effects.firmwareMinor = catalogue.firmwareMinor;
    // The old types end up in the local catalogue and are deleted on return, so pointers into them
    // must not be used after a successful call.
    effects.effectTypes.swapWith(catalogue.types);
    return Outcome::used;
}
