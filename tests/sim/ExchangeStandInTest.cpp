#include "sim/ExchangeStandIn.h"

#include <gtest/gtest.h>

namespace
{
juce::var search(const ExchangeStandIn& standIn, const juce::String& form)
{
    return juce::JSON::parse(standIn.searchReply(ExchangeStandIn::parseForm(form)));
}

juce::String base(const juce::String& type = "preset")
{
    return "terms=&field=0&setup=0&product=4&searchType=" + type + "&itemsPerPage=0&pageNumber=1";
}
} // namespace

TEST(ExchangeStandIn, SearchesFilterSortAndPageItsSeededContent)
{
    ExchangeStandIn standIn(0, 41);
    const auto items = standIn.getItems();
    int presets = 0;
    for (const auto& item : items)
        presets += item.isCab ? 0 : 1;
    ASSERT_GT(presets, 30);

    // The same seed writes the same content.
    ExchangeStandIn again(0, 41);
    ASSERT_EQ(again.getItems().size(), items.size());
    EXPECT_EQ(again.getItems()[3].name, items[3].name);
    EXPECT_EQ(again.fileNamed(false, items[3].filename), standIn.fileNamed(false, items[3].filename));

    const auto all = search(standIn, base());
    EXPECT_EQ((int) all["totalResults"], presets);
    EXPECT_EQ(all["results"].size(), presets);
    EXPECT_EQ((int) search(standIn, base("cab"))["totalResults"], (int) items.size() - presets);

    // Terms in one field, a setup, another product.
    const auto author = items[0].author;
    const auto byAuthor =
        search(standIn, base().replace("terms=&field=0", "terms=" + author.replace(" ", "+") + "&field=3"));
    ASSERT_GT((int) byAuthor["totalResults"], 0);
    for (const auto& r : *byAuthor["results"].getArray())
        EXPECT_EQ(r["author"].toString(), author);
    const auto setup = search(standIn, base().replace("setup=0", "setup=" + juce::String(items[0].setup)));
    ASSERT_GT((int) setup["totalResults"], 0);
    EXPECT_LT((int) setup["totalResults"], presets);
    EXPECT_EQ((int) search(standIn, base().replace("product=4", "product=3"))["totalResults"], 0);

    // Sorted both ways on any key, paged, past the end.
    const auto up = search(standIn, base() + "&sortBy=downloads&isSortedForwards=1");
    const auto down = search(standIn, base() + "&sortBy=name&isSortedForwards=0");
    for (int i = 1; i < presets; ++i)
    {
        EXPECT_LE((int) up["results"][i - 1]["downloads"], (int) up["results"][i]["downloads"]);
        EXPECT_GE(down["results"][i - 1]["name"].toString().compareNatural(down["results"][i]["name"].toString()), 0);
    }
    const auto page2 = search(standIn, base().replace("itemsPerPage=0&pageNumber=1", "itemsPerPage=15&pageNumber=2"));
    EXPECT_EQ(page2["results"].size(), 15);
    EXPECT_EQ((int) page2["results"][0]["id"], (int) all["results"][15]["id"]);
    EXPECT_EQ((int) page2["totalPages"], (presets + 14) / 15);
    const auto past =
        search(standIn, base().replace("pageNumber=1", "pageNumber=9").replace("itemsPerPage=0", "itemsPerPage=15"));
    EXPECT_EQ(past["results"].size(), 0);
    EXPECT_EQ((int) past["totalResults"], presets);

    // The filter narrows what the terms found.
    const auto filtered = search(standIn, base() + "&filterText=" + items[0].name.replace(" ", "+"));
    EXPECT_EQ((int) filtered["totalResults"], 1);
}

TEST(ExchangeStandIn, FormsAndPathsAreDecodedOnceAndWhole)
{
    const auto form = ExchangeStandIn::parseForm("terms=a%26b%3Dc+d&filterText=Cr%C3%A8me&odd=%ZZ%2");
    EXPECT_EQ(form["terms"], "a&b=c d");
    EXPECT_EQ(form["filterText"], juce::String::fromUTF8("Cr\xc3\xa8me"));
    EXPECT_EQ(form["odd"], "%ZZ%2");
    EXPECT_EQ(ExchangeStandIn::percentDecode("a+b%20c", false), "a+b c");
    EXPECT_EQ(ExchangeStandIn::percentDecode("%FF%FE", false), "");
}
