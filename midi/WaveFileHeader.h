#pragma once

#include <cstddef>

// What the folder scan needs of a user's wave file (an impulse response for
// a cabinet): how many channels it has. Only the chunk headers are read, each
// size checked against the bytes there are, so a file that claims gigabytes
// in a chunk costs nothing; the framework's reader, which trusts such claims,
// never sees the file.
namespace WaveFileHeader
{
// The channel count of a PCM or floating-point RIFF/WAVE image with a format
// and a data chunk; 0 when it is not one.
int channelCount(const void* data, size_t size);
} // namespace WaveFileHeader
