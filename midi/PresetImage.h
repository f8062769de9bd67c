#pragma once

#include <cstddef>
#include <cstdint>

// Layout of a preset image: 16-bit little-endian words whose size and meaning
// depend on the device model. Only the header and the name are interpreted;
// the block and parameter data after them travel unchanged.

// Models from 16 on are the later device generation, with their own layout.
constexpr int kLaterModelFamily = 16;

constexpr size_t kPresetImageSize = 4096;      // models 3, 5 and 10
constexpr size_t kLargePresetImageSize = 8192; // models 6, 7 and 8; an expanded model-3 image

// Models below 16.
constexpr size_t kPresetCompressedLengthOffset = 2; // model 3: length of the compressed stream, 0 = none
constexpr size_t kPresetNameOffset = 4;
constexpr int kPresetNameWords = 32; // one character in the low byte of each word
constexpr size_t kPresetHeaderSize = 68;

// Models 16 and above.
constexpr size_t kLaterPresetMarkerOffset = 2; // 0x55 0xAA
constexpr uint8_t kLaterPresetMarker[2] = {0x55, 0xAA};
constexpr size_t kLaterPresetNameOffset = 8;
constexpr int kLaterPresetNameLength = 31; // characters, zero-terminated in a 32-byte field

// Words per SYSEX_PATCH_DATA message.
constexpr int kPatchDataWordsPerMessage = 64;
constexpr int kLaterPatchDataWordsPerMessage = 1024;

// Location 0x7F 0x7F of a SYSEX_PATCH_START addresses the edit buffer.
constexpr uint16_t kEditBufferLocation = 0x7F;

// Compressed model-3 image: a code tree of at most 511 nodes followed by the
// codes of bytes 68 to 8191 of the expanded image.
constexpr int kMaxCodeTreeNodes = 511;
constexpr int kCompressedSymbolCount = (int) (kLargePresetImageSize - kPresetHeaderSize);
