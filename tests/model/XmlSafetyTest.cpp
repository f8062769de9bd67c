#include "PropertiesXml.h"
#include "TestSupport.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "model/XmlSafety.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace
{
bool check(const std::string& text, int depth = defaultMaxXmlDepth)
{
    juce::String reason;
    return isWellFormedXml(text.data(), text.size(), depth, reason);
}
juce::MemoryBlock regressionInput(const char* target, const char* name)
{
    juce::MemoryBlock bytes;
    juce::File(KR5_SOURCE_DIR)
        .getChildFile("fuzz/regressions")
        .getChildFile(target)
        .getChildFile(name)
        .loadFileAsData(bytes);
    return bytes;
}

// Runs what on its own thread; a hang fails the test instead of holding the
// run until the time-out, and leaves the process, since the thread cannot be
// stopped.
void expectReturnsPromptly(const char* what, std::function<void()> run)
{
    std::promise<void> done;
    auto finished = done.get_future();
    std::thread(
        [&run, &done]
        {
            run();
            done.set_value();
        })
        .detach();
    if (finished.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
    {
        ADD_FAILURE() << what << " did not return";
        std::fflush(stdout);
        std::_Exit(1);
    }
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

    // An empty element counts as a level of its own.
    EXPECT_TRUE(check("<a><b/></a>", 2));
    EXPECT_FALSE(check("<a><b/></a>", 1));
    EXPECT_FALSE(check("<a/>", 0));
}

TEST(XmlSafety, RefusesEveryUtf8FormButTheShortest)
{
    struct Row
    {
        const char* bytes;
        bool valid;
    };
    const Row rows[] = {
        {"\xC0\xBC", false},             // '<' in two bytes
        {"\xC1\xBF", false},             // another overlong two-byte form
        {"\xE0\x80\xBC", false},         // '<' in three bytes
        {"\xE0\x9F\xBF", false},         // U+07FF in three bytes
        {"\xF0\x80\x80\xBC", false},     // '<' in four bytes
        {"\xF0\x8F\xBF\xBF", false},     // U+FFFF in four bytes
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xED\xBF\xBF", false},         // the last surrogate
        {"\xF4\x90\x80\x80", false},     // above U+10FFFF
        {"\xF5\x80\x80\x80", false},     // no such lead byte
        {"\xF8\x88\x80\x80\x80", false}, // five bytes
        {"\x80", false},                 // a lone continuation
        {"\xC3", false},                 // cut short
        {"\xE2\x82", false},             // cut short
        {"\xC3(", false},                // a lead without its continuation
        {"\xC2\x80", true},              // U+0080
        {"\xDF\xBF", true},              // U+07FF
        {"\xE0\xA0\x80", true},          // U+0800
        {"\xED\x9F\xBF", true},          // U+D7FF
        {"\xEE\x80\x80", true},          // U+E000
        {"\xEF\xBF\xBD", true},          // U+FFFD
        {"\xF0\x90\x80\x80", true},      // U+10000
        {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
    };
    for (const auto& row : rows)
    {
        const auto text = std::string("<a>") + row.bytes + "</a>";
        juce::String reason;
        EXPECT_EQ(isWellFormedXml(text.data(), text.size(), defaultMaxXmlDepth, reason), row.valid)
            << juce::String::toHexString(row.bytes, (int) strlen(row.bytes));
        if (! row.valid)
        {
            EXPECT_EQ(reason, "invalid or overlong UTF-8 at byte 3");
        }
    }
}

TEST(XmlSafety, ChecksMarkupAsTheFrameworkReadsIt)
{
    // Each is refused: the framework reads these differently from a check of
    // their bytes, or not at all.
    const char* refused[] = {
        "<!FOO><a/>",                   // no document type
        "<!DOCTYPE a><!DOCTYPE b><a/>", // a second one is not read
        "<!DOCTYPE a <b><a/>",          // the framework counts the '<' to find its end
        "<?><a b=\"?>\"/>",             // "<?>" opens an instruction that the value ends
        "<!--><a/><!-- -->",            // "<!-->" opens a comment
        "<a>x\xC2\x85</a\xC2\x85>",     // U+0085 is no name character to the framework
        "<a\xC3\x97/>",                 // nor is U+00D7
    };
    for (auto* text : refused)
        EXPECT_FALSE(check(text)) << text;

    const char* accepted[] = {
        "<!-- c --><?pi x?><!DOCTYPE a SYSTEM \"a.dtd\"><!-- d --><a/>",
        "<a b=\"\xE2\x82\xAC\">\xF0\x9F\x8E\xB8</a>",
    };
    for (auto* text : accepted)
    {
        juce::String reason;
        EXPECT_NE(parseCheckedXml(text, strlen(text), defaultMaxXmlDepth, reason), nullptr) << text << reason;
    }
}

// An overlong '<' made the check see text where the framework sees markup: a
// processing instruction it loops on, and nesting deeper than any stack.
TEST(XmlSafety, OverlongMarkupIsRefusedAndEveryReaderReturnsPromptly)
{
    const char* inputs[] = {"overlong_lt_processing_instruction", "overlong_lt_nesting"};
    for (auto* name : inputs)
    {
        SCOPED_TRACE(name);
        const auto settingsBytes = regressionInput("settings_file", name);
        const auto feedBytes = regressionInput("xml_safety", name);
        ASSERT_GT(settingsBytes.getSize(), 0u);
        ASSERT_GT(feedBytes.getSize(), 0u);

        juce::String reason;
        EXPECT_FALSE(isWellFormedXml(feedBytes.getData(), feedBytes.getSize(), defaultMaxXmlDepth, reason));
        EXPECT_TRUE(reason.startsWith("invalid or overlong UTF-8 at byte ")) << reason;
        EXPECT_EQ(parseCheckedXml(feedBytes.getData(), feedBytes.getSize(), defaultMaxXmlDepth, reason), nullptr);

        TempFolder temp;
        const auto settings = temp.child("Quorvin Audio").getChildFile("KR5-Edit").getChildFile("KR5-Edit.settings");
        writeFile(settings, settingsBytes);
        reason = {};
        EXPECT_FALSE(isPropertiesFileSafeToRead(settings, &reason));
        EXPECT_TRUE(reason.startsWith("invalid or overlong UTF-8")) << reason;

        expectReturnsPromptly("the settings load",
                              [&temp]
                              {
                                  Kr5GlobalConfiguration config(temp.get());
                                  config.load();
                                  EXPECT_EQ(config.mouseScrolling, 3) << "the defaults";
                              });

        writeFile(temp.child(lookupCodeText(uiLanguageFiles, 1)), settingsBytes);
        expectReturnsPromptly("the language file",
                              [&temp]
                              {
                                  UiTextTable texts(temp.get()); // reads the file of language 1
                                  texts.setKeyTable(uiTextKeys);
                                  texts.setDefaultTextTable(uiTextEnglish);
                                  juce::String text = "<caller>";
                                  texts.getText(7, text);
                                  EXPECT_EQ(text, "No") << "English";
                              });
    }
}
