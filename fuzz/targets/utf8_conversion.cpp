// The framework's UTF-8 conversion, as patched in our build, against the
// reference decoder of fuzz/Utf8Reference.h: random texts here, and at the
// start of a fuzzing run every sequence of one to four bytes (several
// minutes on a few cores: KR5_UTF8_SWEEP=0 leaves it out, KR5_UTF8_SWEEP=only
// does only it, KR5_UTF8_SWEEP_THREADS sets how many threads share it).
#include "fuzz/Utf8Reference.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
const utf8reference::Decoder& reference()
{
    static const utf8reference::Decoder decoder;
    return decoder;
}

[[noreturn]] void fail(const std::string& what, const uint8_t* p, size_t n)
{
    std::fprintf(stderr, "utf8_conversion: %s, for", what.c_str());
    for (size_t i = 0; i < n && i < 64; ++i)
        std::fprintf(stderr, " %02X", p[i]);
    std::fprintf(stderr, "\n");
    std::abort();
}

// Every sequence of one to four bytes, as a text ended by a NUL and as
// ranges that end inside it; a shorter sequence is one that a NUL ends.
// Ranges of three bytes or fewer are all taken with the sequences of three.
void sweepEverySequence()
{
    std::atomic<unsigned> nextLead{0};
    std::atomic<uint64_t> checked{0};
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto work = [&]
    {
        static const size_t threeByteEnds[] = {0, 1, 2, 3}, fourByteEnds[] = {3, 4};
        uint64_t count = 0;
        for (unsigned next; (next = nextLead++) < 256;)
        {
            // The bytes that begin no ASCII character first.
            const unsigned lead = (next + 0x80) & 0xFF;
            uint8_t bytes[5] = {(uint8_t) lead, 0, 0, 0, 0};
            for (unsigned rest = 0; rest < (1u << 16); ++rest)
            {
                bytes[1] = (uint8_t) (rest >> 8);
                bytes[2] = (uint8_t) rest;
                bytes[3] = 0;
                if (auto d = utf8reference::sequenceDifference(reference(), bytes, 3, threeByteEnds, 4))
                    fail(d, bytes, 3);
                for (unsigned last = 1; last < 256; ++last)
                {
                    bytes[3] = (uint8_t) last;
                    if (auto d = utf8reference::sequenceDifference(reference(), bytes, 4, fourByteEnds, 2))
                        fail(d, bytes, 4);
                }
                count += 256;
            }
            std::fprintf(stderr, "utf8_conversion: every sequence that begins with %02X agrees\n", lead);
        }
        checked += count;
    };
    std::vector<std::thread> threads;
    const char* wanted = std::getenv("KR5_UTF8_SWEEP_THREADS");
    const int n = juce::jlimit(1, 16, wanted != nullptr ? std::atoi(wanted) : 3);
    for (int i = 0; i < n; ++i)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();
    std::fprintf(stderr, "utf8_conversion: %llu sequences of one to four bytes agree (%.0f s)\n",
                 (unsigned long long) checked.load(), (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* sweep = std::getenv("KR5_UTF8_SWEEP");
    if (sweep == nullptr || std::strcmp(sweep, "0") != 0)
        sweepEverySequence();
    if (sweep != nullptr && std::strcmp(sweep, "only") == 0)
        std::exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> text(data, data + size);
    text.push_back(0);
    const auto* p = text.data();
    // Ranges that end at the end and a little before it, inside a sequence.
    const size_t ends[] = {size, size - std::min<size_t>(size, 1), size - std::min<size_t>(size, 2),
                           size - std::min<size_t>(size, 3), size / 2};
    if (auto d = utf8reference::firstDifference(reference(), p, size, {ends[0], ends[1], ends[2], ends[3], ends[4]});
        ! d.empty())
        fail(d, p, size);
    if (auto d = utf8reference::firstStringDifference(reference(), p, size); ! d.empty())
        fail(d, p, size);
    return 0;
}
