/*
 * Checks frame building and number packing byte for byte. A frame is F0 00 3E 11, the last
 * argument, the function, the payload, the checksum and F7. The checksum is the XOR of the bytes
 * before it, masked to seven bits so that it stays a legal SysEx data byte.
 */
#include "TestSupport.h"
#include "midi/SysExFrame.h"
#include "midi/SysExFunctions.h"

#include <gtest/gtest.h>

TEST(SysExFrame, FrameWithoutPayloadIsEightBytesWithHandWorkedChecksum)
{
    juce::MidiMessage m;
    buildSysExMessage(m, SYSEX_QUERY_VERSION, nullptr, 0, 5);
    // F0^00=F0 ^3E=CE ^11=DF ^05=DA ^08=D2; & 0x7F = 0x52
    EXPECT_EQ(bytesOf(m), (std::vector<uint8_t>{0xF0, 0x00, 0x3E, 0x11, 0x05, 0x08, 0x52, 0xF7}));
    EXPECT_EQ(m.getTimeStamp(), 0.0);
}

TEST(SysExFrame, NullPayloadWithNonZeroSizeStillGivesTheEightByteFrame)
{
    juce::MidiMessage m;
    // The null pointer wins over the size of 12: no payload is added.
    buildSysExMessage(m, 0, nullptr, 12, 0x7F);
    // F0^00^3E^11 = DF, ^7F = A0, ^00 = A0; & 0x7F = 0x20
    EXPECT_EQ(bytesOf(m), (std::vector<uint8_t>{0xF0, 0x00, 0x3E, 0x11, 0x7F, 0x00, 0x20, 0xF7}));
}

TEST(SysExFrame, PayloadIsCopiedAndFoldedIntoTheChecksum)
{
    const uint8_t payload[] = {0x12, 0x34, 0x7F};
    juce::MidiMessage m;
    buildSysExMessage(m, SYSEX_PARAM_SET, payload, 3, 10);
    // DF ^0A=D5 ^02=D7 ^12=C5 ^34=F1 ^7F=8E; & 0x7F = 0x0E
    EXPECT_EQ(bytesOf(m), (std::vector<uint8_t>{0xF0, 0x00, 0x3E, 0x11, 0x0A, 0x02, 0x12, 0x34, 0x7F, 0x0E, 0xF7}));
}

TEST(SysExFrame, SeptetsGoLowGroupFirstAndPresetNumbersHighFirst)
{
    std::vector<uint8_t> v;
    appendSeptet14(v, 0x3FFF);
    appendSeptet21(v, 0x1FFFFF);
    // Thirty-two bits need five groups: four of seven bits, then the top four bits as 0x0F.
    appendSeptet32(v, 0xFFFFFFFF);
    appendSeptet14(v, 300); // 300 = 2*128 + 44
    appendPresetNumber(v, 300);
    EXPECT_EQ(v, (std::vector<uint8_t>{0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x0F, 44, 2, 2, 44}));
}

TEST(SysExFrame, ModelIdStartsAtThree)
{
    EXPECT_EQ(currentModelId.load(), 3);
}
