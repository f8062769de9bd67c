/*
 * Checks how colour assignments are written to and read from a binary image, and how a name moves
 * between colour groups. The helpers lay out images by hand: recordOf builds one list and seals it
 * with a checksum, withLength puts its byte count in front, and fileOf adds the leading bytes and
 * the list count and seals the whole again. The tests compare the writer's output with fixed
 * bytes, read back what was written, feed in damaged images, and take one list through a series of
 * assign calls.
 */
#include "TestSupport.h"
#include "model/ColorAssignments.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Shifting the bytes out makes the result little-endian whatever the host's byte order: 0x18
// becomes 18 00 00 00.
void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((uint8_t) (v >> (8 * i)));
}

// XOR of the bytes with the top bit cleared. No bytes at all give 0, which is why the lone byte 00
// in the damage table has a matching checksum.
uint8_t xor7(const Bytes& b)
{
    uint8_t x = 0;
    for (auto v : b)
        x ^= v;
    return (uint8_t) (x & 0x7F);
}

// The checksum covers what b holds before the append. Data that already ends in one must lose that
// byte first, or it is counted as content.
Bytes sealed(Bytes b)
{
    b.push_back(xor7(b));
    return b;
}

// A file image with a valid file checksum around the given lists' bytes.
Bytes fileOf(uint32_t listCount, const std::vector<Bytes>& recordsWithLengths)
{
    Bytes b = {0x01, 0x00};
    put32(b, listCount);
    for (auto& r : recordsWithLengths)
        b.insert(b.end(), r.begin(), r.end());
    return sealed(b);
}

// The length includes the record's own checksum byte: 23 bytes of content for the single name abc
// plus one give 0x18.
Bytes withLength(const Bytes& record)
{
    Bytes b;
    put32(b, (uint32_t) record.size());
    b.insert(b.end(), record.begin(), record.end());
    return b;
}

// list id 3, colour 2, then the given names.
Bytes recordOf(std::vector<const char*> names)
{
    // The damage cases rely on these offsets: list id at 0, group count at 4, colour at 8, name
    // count at 12, first name length at 16. With abc as the first name, the second length starts
    // at 23.
    Bytes r;
    put32(r, 3);
    put32(r, 1);
    put32(r, 2);
    put32(r, (uint32_t) names.size());
    for (auto* n : names)
    {
        put32(r, (uint32_t) strlen(n));
        r.insert(r.end(), n, n + strlen(n));
    }
    return sealed(r);
}

ColorAssignments read(const Bytes& image)
{
    ColorAssignments a;
    a.readFileImage(image.data(), image.size());
    return a;
}

// The record's content XORs to 0x62, and with that checksum byte behind it the record cancels to
// 0. The file checksum therefore comes from 01, 01 and 18 alone and is 0x18.
const Bytes exampleImage = {0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x03, 0x00,
                            0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,
                            0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x62, 0x18};

TEST(ColorFile, IsWrittenByteForByte)
{
    ColorAssignments none;
    EXPECT_EQ(bytesOf(none.toFileImage()), (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}));

    ColorAssignments one;
    auto* list = one.lists.add(new ColorAssignmentList());
    list->listId = 3;
    list->assign(2, "abc");
    EXPECT_EQ(bytesOf(one.toFileImage()), exampleImage);
}

TEST(ColorFile, ReadsBackWhatWasWritten)
{
    ColorAssignments a;
    a.version = 4;
    for (int id : {5, 9})
    {
        auto* list = a.lists.add(new ColorAssignmentList());
        list->listId = id;
        // Colour 1 is used twice with colour 7 in between, and both names must land in one group:
        // two groups per list, not three.
        list->assign(1, "Lead");
        list->assign(7, juce::String::fromUTF8("Caf\xc3\xa9 Clean"));
        list->assign(1, "Rhythm " + juce::String(id));
    }
    const auto image = a.toFileImage();
    ColorAssignments b;
    b.readFileImage(image.getData(), image.getSize());

    EXPECT_EQ(b.version, 4);
    ASSERT_EQ(b.lists.size(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(b.lists[i]->listId, a.lists[i]->listId);
        ASSERT_EQ(b.lists[i]->groups.size(), 2);
        for (int g = 0; g < 2; ++g)
        {
            EXPECT_EQ(b.lists[i]->groups[g]->colorId, a.lists[i]->groups[g]->colorId);
            EXPECT_EQ(b.lists[i]->groups[g]->names, a.lists[i]->groups[g]->names);
        }
    }
}

TEST(ColorFile, DamagedImagesReadOnlyWhatIsWhole)
{
    Bytes badFileChecksum = exampleImage;
    badFileChecksum.back() ^= 1;
    // The flip happens before fileOf computes the outer checksum, so only the record's own
    // checksum is wrong.
    auto badRecordChecksum = recordOf({"abc"});
    badRecordChecksum.back() ^= 1;
    Bytes hugeNameCount = recordOf({"abc"});
    // Name count 0x7FFFFFFF, the largest signed value. The record is resealed afterwards so that
    // the reader gets as far as the count.
    hugeNameCount[12] = 0xFF, hugeNameCount[13] = 0xFF, hugeNameCount[14] = 0xFF, hugeNameCount[15] = 0x7F;
    hugeNameCount = sealed(Bytes(hugeNameCount.begin(), hugeNameCount.end() - 1));
    Bytes nameRunsOn = recordOf({"abc", "de"});
    nameRunsOn[23] = 0x40; // second name claims 64 bytes
    nameRunsOn = sealed(Bytes(nameRunsOn.begin(), nameRunsOn.end() - 1));
    Bytes negativeName = recordOf({"abc", "de"});
    // Four bytes of FF are -1 when read as a signed number and 4294967295 when not.
    negativeName[23] = 0xFF, negativeName[24] = 0xFF, negativeName[25] = 0xFF, negativeName[26] = 0xFF;
    negativeName = sealed(Bytes(negativeName.begin(), negativeName.end() - 1));
    Bytes hugeGroupCount;
    put32(hugeGroupCount, 3);
    put32(hugeGroupCount, 0x7FFFFFFF);
    hugeGroupCount = sealed(hugeGroupCount);
    Bytes zeroLength;
    put32(zeroLength, 0);
    Bytes pastEnd;
    put32(pastEnd, 1000);

    struct Case
    {
        const char* name;
        Bytes image;
        int lists; // lists read
        int names; // names in the first list's first group, -1 for no group
    };
    // Where one list is expected with -1, the list is kept although its record gave no group. In
    // the two rows with a good record x behind a bad one, x is not read either, as the count stays
    // at 1.
    const Case cases[] = {
        {"whole", exampleImage, 1, 1},
        {"file checksum changed", badFileChecksum, 0, -1},
        {"empty", {}, 0, -1},
        {"only a checksum", {0x00}, 0, -1},
        {"more lists announced than present", fileOf(5, {withLength(recordOf({"abc"}))}), 1, 1},
        {"record checksum changed", fileOf(2, {withLength(badRecordChecksum), withLength(recordOf({"x"}))}), 1, -1},
        {"zero length ends the reading", fileOf(2, {zeroLength, withLength(recordOf({"x"}))}), 1, -1},
        {"record past the end", fileOf(1, {pastEnd}), 0, -1},
        {"name count past the record", fileOf(1, {withLength(hugeNameCount)}), 1, 1},
        {"name past the record", fileOf(1, {withLength(nameRunsOn)}), 1, 1},
        {"negative name length", fileOf(1, {withLength(negativeName)}), 1, 1},
        {"group count past the record", fileOf(1, {withLength(hugeGroupCount)}), 1, -1},
    };
    for (auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        const auto a = read(k.image);
        ASSERT_EQ(a.lists.size(), k.lists);
        if (k.lists == 0)
            continue;
        if (k.names < 0)
        {
            EXPECT_EQ(a.lists[0]->groups.size(), 0);
            continue;
        }
        ASSERT_GE(a.lists[0]->groups.size(), 1);
        EXPECT_EQ(a.lists[0]->groups[0]->names.size(), k.names);
        EXPECT_EQ(a.lists[0]->groups[0]->names[0], "abc");
    }

    // Every cut of a good image, checksum made to match: never more than is there.
    for (size_t cut = 0; cut < exampleImage.size() - 1; ++cut)
    {
        // Resealing makes the outer checksum match, so missing bytes have to be noticed from the
        // counts and lengths.
        const auto a = read(sealed(Bytes(exampleImage.begin(), exampleImage.begin() + (long) cut)));
        EXPECT_LE(a.lists.size(), 1) << cut;
    }
}

TEST(ColorFile, AssignKeepsANameInOneGroup)
{
    ColorAssignmentList list;
    list.assign(2, "a");
    list.assign(2, "b");
    list.assign(5, "c");
    // Shows groups and names in stored order, so a change of order fails the comparison too.
    auto state = [&list]
    {
        juce::StringArray s;
        for (auto* g : list.groups)
            s.add(juce::String(g->colorId) + ":" + g->names.joinIntoString(","));
        return s.joinIntoString(" ");
    };
    ASSERT_EQ(state(), "2:a,b 5:c");

    struct Step
    {
        int32_t color;
        const char* name;
        const char* after;
    };
    // Each step starts from the state the previous one left. Colour 0 takes a name out without
    // putting it anywhere.
    const Step steps[] = {
        {0, "zzz", "2:a,b 5:c"}, // in no group: nothing changes
        {2, "a", "2:b,a 5:c"},   // already there: moves to the end
        {5, "b", "2:a 5:c,b"},   // moves from one group to the other
        {0, "c", "2:a 5:b"},     // taken out
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        list.assign(steps[i].color, steps[i].name);
        EXPECT_EQ(state(), steps[i].after) << i;
    }
    list.assign(5, "b");
    list.assign(0, "b");
    EXPECT_EQ(state(), "2:a 5:") << "an emptied group stays";
}
} // namespace
