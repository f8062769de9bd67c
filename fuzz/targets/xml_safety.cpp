// The XML check against the framework's parser: whatever the check accepts,
// the framework parses, and no deeper than the check allowed. A hang or a
// stack overflow here is one the check let through (libFuzzer's -timeout
// bounds the time).
#include "model/XmlSafety.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
// Small, so that the fuzzer reaches the limit with short inputs.
constexpr int depthLimit = 12;

int depthOf(const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> stack{{&root, 1}};
    while (! stack.empty())
    {
        const auto [e, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        for (auto* child : e->getChildIterator())
            if (! child->isTextElement())
                stack.emplace_back(child, depth + 1);
    }
    return deepest;
}

[[noreturn]] void disagree(const char* what, const juce::String& detail)
{
    std::fprintf(stderr, "xml_safety: %s: %s\n", what, detail.toRawUTF8());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    juce::String reason;
    if (! isWellFormedXml(data, size, depthLimit, reason))
    {
        if (reason.isEmpty())
            disagree("a refusal without a reason", {});
        return 0;
    }
    const auto root = parseCheckedXml(data, size, depthLimit, reason);
    if (root == nullptr)
        disagree("the check accepted what the framework refuses", reason);
    if (depthOf(*root) > depthLimit)
        disagree("the framework nested deeper than the check allowed", juce::String(depthOf(*root)));
    return 0;
}
