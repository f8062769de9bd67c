// The grid's help panels send the user to pages by name; each page they name
// must be one the user can open from that panel.

#include "model/UiTextTable.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{
juce::StringArray pagesOf(const juce::String& editorControls)
{
    juce::StringArray names;
    const auto xml = juce::parseXML(juce::File(KR5_SOURCE_DIR).getChildFile("resources/__block_layout.xml"));
    if (xml == nullptr)
        return names;
    if (auto* layouts = xml->getChildByName("EffectLayouts"))
        for (auto* family : layouts->getChildWithTagNameIterator("EditorControls"))
            if (family->getStringAttribute("name") == editorControls)
                for (auto* variants : family->getChildWithTagNameIterator("EffectVariants"))
                    for (auto* variant : variants->getChildWithTagNameIterator("EffectVariant"))
                        for (auto* page : variant->getChildWithTagNameIterator("Page"))
                            names.addIfNotAlreadyThere(page->getStringAttribute("name"));
    return names;
}

// "The A page", "the A and B pages", "tab's "A" and "B" pages": A and B.
juce::StringArray pagesNamedIn(const juce::String& text)
{
    juce::StringArray named;
    const std::string s = text.toStdString();
    const std::regex phrase(
        R"((?:The|the|tab's) ((?:"[^"]+"|[A-Z][\w/]*)(?:(?:, | and )(?:"[^"]+"|[A-Z][\w/]*))*) pages?\b)");
    for (std::sregex_iterator it(s.begin(), s.end(), phrase), end; it != end; ++it)
    {
        juce::StringArray parts;
        parts.addTokens(juce::String((*it)[1].str()).replace(" and ", ", "), ",", "");
        for (auto p : parts)
            named.add(p.trim().unquoted());
    }
    return named;
}
} // namespace

TEST(HelpTextPages, EveryPageTheFootswitchHelpNamesCanBeOpened)
{
    const auto footswitchHelp = lookupCodeText(uiTextEnglish, 82);
    ASSERT_TRUE(footswitchHelp.isNotEmpty());

    // The Footswitches tab opens the footswitch block; its help may also send
    // the user to the Config tab.
    auto reachable = pagesOf("Global");
    reachable.addArray(pagesOf("ConfigTab"));
    ASSERT_TRUE(reachable.contains("Preset"));

    const auto named = pagesNamedIn(footswitchHelp);
    EXPECT_GE(named.size(), 3) << footswitchHelp;
    for (const auto& page : named)
        EXPECT_TRUE(reachable.contains(page)) << "\"" << page << "\" is named but no such page opens";
}
