/*
 * Keeps names grouped by colour in numbered lists and converts those lists to and from a
 * checksummed binary image. Writing builds each list as its own record, closes it with a checksum
 * byte, and puts its length in front; a final byte then covers the whole file. Reading checks the
 * outer byte first, then each record's, and replays every stored name through assign, so loaded
 * data follows the same grouping rules as live changes. Reading stops at the first bad length or
 * checksum and keeps what was read up to there.
 */
#include "model/ColorAssignments.h"

#include "midi/ByteReader.h"

namespace
{
uint8_t xorChecksum(const uint8_t* bytes, size_t count)
{
    // Bit 7 is dropped from the result: bytes 0x81 and 0x03 give 0x82, stored as 0x02.
    uint8_t x = 0;
    for (size_t i = 0; i < count; ++i)
        x ^= bytes[i];
    return (uint8_t) (x & 0x7F);
}

void appendChecksum(juce::MemoryOutputStream& out)
{
    // Must come after the last field, since it covers only what the stream holds at that moment.
    out.writeByte((char) xorChecksum(static_cast<const uint8_t*>(out.getData()), out.getDataSize()));
}

// Reads the fields of one list record; every field must end before the
// record's checksum byte, and the first that does not ends the record.
void readListRecord(const ByteReader& record, ColorAssignmentList& list)
{
    const int64_t end = (int64_t) record.size() - 1;
    int64_t pos = 0;
    // A negative count is refused here, and the 64-bit position keeps the sum from overflowing on
    // a huge one.
    auto fits = [&](int64_t count) { return count >= 0 && pos + count <= end; };
    auto next32 = [&](int32_t& value)
    {
        if (! fits(4))
            return false;
        value = (int32_t) record.le32(pos);
        pos += 4;
        return true;
    };

    int32_t groupCount = 0;
    if (! next32(list.listId) || ! next32(groupCount))
        return;
    for (int32_t g = 0; g < groupCount; ++g)
    {
        int32_t colorId = 0, nameCount = 0;
        if (! next32(colorId) || ! next32(nameCount))
            return;
        for (int32_t n = 0; n < nameCount; ++n)
        {
            int32_t byteCount = 0;
            if (! next32(byteCount) || ! fits(byteCount))
                return;
            const auto name = record.utf8Text(pos, byteCount);
            pos += byteCount;
            list.assign(colorId, name);
        }
    }
}
} // namespace

// Colour 0 means no colour, so it only takes the name out of its group. For other colours the name
// leaves its old group before it joins the target, which keeps it in one group at a time.
void ColorAssignmentList::assign(int32_t colorId, const juce::String& name)
{
    auto removeFirst = [this, &name]
    {
        for (auto* group : groups)
        {
            const int index = group->names.indexOf(name);
            if (index >= 0)
            {
                group->names.remove(index);
                return;
            }
        }
    };

    if (colorId == 0)
    {
        removeFirst();
        return;
    }

    ColorGroup* target = nullptr;
    for (auto* group : groups)
    {
        if (group->colorId == colorId)
        {
            target = group;
            break;
        }
    }
    if (target == nullptr)
    {
        target = groups.add(new ColorGroup());
        target->colorId = colorId;
    }
    removeFirst();
    if (! target->names.contains(name))
        target->names.add(name);
}

juce::MemoryBlock ColorAssignments::toFileImage() const
{
    juce::MemoryOutputStream file;
    file.writeShort(version);
    file.writeInt(lists.size());
    for (auto* list : lists)
    {
        juce::MemoryOutputStream record;
        record.writeInt(list->listId);
        record.writeInt(list->groups.size());
        for (auto* group : list->groups)
        {
            record.writeInt(group->colorId);
            record.writeInt(group->names.size());
            for (auto& name : group->names)
            {
                // Counts UTF-8 bytes without a terminator, not characters, because the reader
                // advances by this number.
                const auto byteCount = name.getNumBytesAsUTF8();
                record.writeInt((int) byteCount);
                record.write(name.toRawUTF8(), byteCount);
            }
        }
        appendChecksum(record);
        file.writeInt((int) record.getDataSize());
        file.write(record.getData(), record.getDataSize());
    }
    appendChecksum(file);
    return file.getMemoryBlock();
}

void ColorAssignments::readFileImage(const void* data, size_t size)
{
    const ByteReader image(data, size);
    const int64_t total = (int64_t) image.size();
    if (total == 0 || image.u8(total - 1) != xorChecksum(image.bytes(), (size_t) total - 1))
        return;

    int64_t pos = 0;
    if (total >= 3)
    {
        version = (int16_t) image.le16(0);
        pos = 2;
    }
    // The four count bytes must end before the file's checksum byte. An image without lists is 7
    // bytes long: 2 + 4 is below 7, so it passes.
    if (pos + 4 >= total)
        return;
    const auto listCount = (int32_t) image.le32(pos);
    pos += 4;

    for (int32_t i = 0; i < listCount; ++i)
    {
        if (pos + 4 >= total)
            return;
        const auto recordLength = (int32_t) image.le32(pos);
        pos += 4;
        if (recordLength < 0 || pos + recordLength > total)
            return;
        auto* list = lists.add(new ColorAssignmentList());
        if (recordLength == 0)
            return;
        const ByteReader record(image.bytes() + pos, (size_t) recordLength);
        if (record.u8(recordLength - 1) != xorChecksum(record.bytes(), (size_t) recordLength - 1))
            return;
        readListRecord(record, *list);
        pos += recordLength;
    }
}
