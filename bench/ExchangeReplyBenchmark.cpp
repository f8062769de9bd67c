// How long reading an exchange search reply takes, from its text to the
// records the window shows: a page of 200 results as a server writes them,
// and one object of 131,071 distinct member names.

#include "exchange/ExchangeProtocol.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr int pageRows = 200;
constexpr double goalMs = 5.0;

// Fields vary by row but not between runs, so each run reads the same text. The day stays within
// 10 to 29, two digits and valid in January; downloads wrap below 5000, so row 136 gives 5032 %
// 5000 = 32.
juce::String pageOf200()
{
    juce::MemoryOutputStream out;
    out << "{\"totalPages\":12,\"totalResults\":2345,\"results\":[";
    for (int i = 0; i < pageRows; ++i)
    {
        // The comma goes before each row but the first, which leaves none trailing before the
        // closing bracket.
        out << (i > 0 ? "," : "") << "{\"id\":" << (1000 + i) << ",\"author\":\"author_" << i
            << "\",\"name\":\"Warm Lead " << i << "\",\"date\":\"2026-01-" << (10 + i % 20)
            << "\",\"downloads\":" << (i * 37) % 5000 << ",\"fw\":\"5.1\",\"genre\":\"Rock\",\"artist\":\"Band " << i
            << "\",\"song\":\"Song " << i
            << "\",\"instrument\":\"Guitar\",\"cabtype\":\"4x12\",\"quillet\":" << (i % 2 == 0 ? "true" : "false")
            << ",\"tonematch\":false,\"live\":true,\"description\":\""
            << juce::String::repeatedString("A crunchy lead with a long tail. ", 4) << "\",\"filename\":\"preset_" << i
            << ".syx\"}";
    }
    out << "]}";
    return out.toString();
}

juce::String memberFlood()
{
    juce::MemoryOutputStream out;
    out << "{";
    // Hex without padding keeps the names distinct, from 0 up to 1fffe.
    for (int i = 0; i < 131071; ++i)
        out << (i > 0 ? "," : "") << "\"" << juce::String::toHexString(i) << "\":0";
    out << "}";
    return out.toString();
}

// The median of runs, in ms.
double timeRead(const juce::String& text, int runs, int& records)
{
    // Needs at least one run, since the middle element is read at the end. With 501 runs that is
    // index 250, with 3 it is index 1.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto reply = ExchangeProtocol::parseSearchReply(text, ExchangeKind::preset);
        // The clock is read while the reply still exists, so freeing its records is not counted.
        times.push_back(juce::Time::getMillisecondCounterHiRes() - start);
        // Overwritten each run: the caller gets the last run's count.
        records = reply.list.size();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main()
{
    const auto page = pageOf200();
    int records = 0;
    timeRead(page, 20, records); // warm up
    const double pageMs = timeRead(page, 501, records);
    std::printf("a page of %d results (%d bytes): %.3f ms median of 501 (goal < %.0f ms), %d records\n", pageRows,
                (int) page.getNumBytesAsUTF8(), pageMs, goalMs, records);
    const auto flood = memberFlood();
    const double floodMs = timeRead(flood, 3, records);
    std::printf("one object of 131,071 member names (%d bytes): %.1f ms median of 3\n", (int) flood.getNumBytesAsUTF8(),
                floodMs);
    // Only the page's median decides the exit code; the flood's time has no goal and is just
    // printed.
    return pageMs < goalMs ? 0 : 1;
}
