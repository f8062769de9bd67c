#include "model/XmlSafety.h"

#include <gtest/gtest.h>

namespace
{
bool check(const std::string& text, int depth = defaultMaxXmlDepth)
{
    juce::String reason;
    return isWellFormedXml(text.data(), text.size(), depth, reason);
}
} // namespace

TEST(XmlSafety, AcceptsWhatTheProgramAndTheFrameworkWrite)
{
    const char* good[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"A\" val=\"x &amp; &lt;y&gt; "
        "&quot;&apos;&#13;&#x1F600;\"/>\n</PROPERTIES>\n",
        "\xEF\xBB\xBF<a/>",
        "<!DOCTYPE a><!-- c --><a b='1'>text <![CDATA[ <raw> ]]> \xC3\xA9 <c></c></a>",
        "<a\n  x=\"1\"\ty = '2' ></a >",
    };
    for (auto* text : good)
        EXPECT_TRUE(check(text)) << text;
}

TEST(XmlSafety, RefusesWhatTheFrameworkParserMishandles)
{
    const std::string bad[] = {
        "",
        "<a>\xFF\xFF</a>",                               // invalid UTF-8: the parser runs past the end
        std::string("<a>\0</a>", 8),                     // NUL
        "<a><?xml version=\"1.0\"?></a>",                // declaration inside the root
        "<a>o<",                                         // a '<' that starts nothing
        "<a><b></a></b>",                                // crossed tags
        "<a>",                                           // unclosed
        "<a/><b/>",                                      // two roots
        "text<a/>",                                      // text outside the root
        "<a x=1/>",                                      // unquoted attribute
        "<a x=\"1\"y=\"2\"/>",                           // no space between attributes
        "<a x=\"<\"/>",                                  // '<' in a value
        "<a>&unknown;</a>",                              // only predefined entities
        "<a>&#0;</a>",                                   // NUL by reference
        "<a>&amp</a>",                                   // unterminated entity
        "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>", // entities that expand into markup
        "<a><!-- open</a>",
        "<a><![CDATA[ open</a>",
    };
    for (auto& text : bad)
        EXPECT_FALSE(check(text)) << text;
}

TEST(XmlSafety, BoundsTheNestingDepth)
{
    std::string nested;
    for (int i = 0; i < 10; ++i)
        nested += "<e>";
    for (int i = 0; i < 10; ++i)
        nested += "</e>";
    EXPECT_TRUE(check(nested, 10));
    EXPECT_FALSE(check(nested, 9));

    juce::String reason;
    isWellFormedXml(nested.data(), nested.size(), 9, reason);
    EXPECT_TRUE(reason.contains("nested too deeply")) << reason;
}
