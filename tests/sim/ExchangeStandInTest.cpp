#include "sim/ExchangeStandIn.h"

#include "midi/PresetTranslator.h"
#include "model/Kr5GlobalConfiguration.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// A reply that is not valid JSON parses to an empty var, whose totals read as 0.
juce::var search(const ExchangeStandIn& standIn, const juce::String& form)
{
    return juce::JSON::parse(standIn.searchReply(ExchangeStandIn::parseForm(form)));
}

// The widest query: no terms, no setup, and itemsPerPage=0 for all hits on one page. Tests vary it
// by text replacement, so the keys must keep this order and spelling; a replace that finds nothing
// leaves the query as it was.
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
    // With more than 30 presets the second page of 15, checked below, is a full one.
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
        // Equal neighbours are fine; only a step the wrong way fails. Names are compared
        // naturally, so "Lead 10" sorts after "Lead 2".
        EXPECT_LE((int) up["results"][i - 1]["downloads"], (int) up["results"][i]["downloads"]);
        EXPECT_GE(down["results"][i - 1]["name"].toString().compareNatural(down["results"][i]["name"].toString()), 0);
    }
    const auto page2 = search(standIn, base().replace("itemsPerPage=0&pageNumber=1", "itemsPerPage=15&pageNumber=2"));
    EXPECT_EQ(page2["results"].size(), 15);
    EXPECT_EQ((int) page2["results"][0]["id"], (int) all["results"][15]["id"]);
    // Adding 14 rounds the division up: 30 presets give 44 / 15 = 2 pages, 31 give 45 / 15 = 3.
    EXPECT_EQ((int) page2["totalPages"], (presets + 14) / 15);
    // Page 9 begins after 120 results, beyond the seeded presets. The list is then empty while the
    // total still counts all hits.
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
    // The form is split before its values are decoded, so an escaped & or = stays inside its
    // value. Broken escapes such as %ZZ and %2 are kept as text.
    const auto form = ExchangeStandIn::parseForm("terms=a%26b%3Dc+d&filterText=Cr%C3%A8me&odd=%ZZ%2");
    EXPECT_EQ(form["terms"], "a&b=c d");
    EXPECT_EQ(form["filterText"], juce::String::fromUTF8("Cr\xc3\xa8me"));
    EXPECT_EQ(form["odd"], "%ZZ%2");
    // With false a plus stays a plus; only the form decoding turns it into a space.
    EXPECT_EQ(ExchangeStandIn::percentDecode("a+b%20c", false), "a+b c");
    // Bytes that are not UTF-8 decode to an empty string.
    EXPECT_EQ(ExchangeStandIn::percentDecode("%FF%FE", false), "");
}

TEST(ExchangeStandIn, ItsCatalogueReadsLikeARealExchangeAndEachPresetFileCarriesItsName)
{
    ExchangeStandIn standIn(0, 41);
    std::set<juce::String> names, authors;
    for (const auto& item : standIn.getItems())
    {
        EXPECT_TRUE(item.name.isNotEmpty());
        EXPECT_FALSE(item.name.containsOnly("0123456789 ")) << item.name;
        names.insert(item.name);
        authors.insert(item.author);
        EXPECT_GE(item.description.length(), 40) << item.name;
        if (item.isCab)
            continue;
        const auto file = standIn.fileNamed(false, item.filename);
        // Byte 4 is read from the file below, so the size is checked first.
        ASSERT_GT(file.getSize(), 5u);
        PresetTranslator reader;
        ASSERT_TRUE(reader.readSysEx(file, static_cast<const uint8_t*>(file.getData())[4])) << item.name;
        juce::String inFile;
        const auto& image = reader.getSourceImage();
        PresetTranslator::getPresetName(static_cast<const uint8_t*>(image.getData()), image.getSize(),
                                        (uint8_t) item.model, inFile);
        EXPECT_EQ(inFile, item.name);
    }
    EXPECT_EQ(names.size(), standIn.getItems().size()) << "every item its own name";
    EXPECT_GE(authors.size(), 8u);
}

TEST(ExchangeStandIn, TheStandInRunsKeepTheirSettingsBetweenStartsAndFollowTheNewAddress)
{
    // The random suffix keeps runs of this test from sharing a folder.
    const auto config = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("kr5-standin-run-" + juce::String::toHexString(juce::Random().nextInt64()));
    const auto script = juce::File(KR5_SOURCE_DIR).getChildFile("scripts/standin-settings").getFullPathName();
    // Gives the script's exit code, or -1 if it could not be started, so an ASSERT on 0 covers
    // both.
    auto run = [&](const juce::String& host)
    {
        juce::ChildProcess p;
        if (! p.start(juce::StringArray{"bash", script, config.getFullPathName(), host}))
            return -1;
        p.waitForProcessToFinish(10000);
        return (int) p.getExitCode();
    };

    ASSERT_EQ(run("127.0.0.1:40001"), 0);
    {
        // This scope ends before the script runs again, so the change can reach the second
        // configuration only through the saved file.
        Kr5GlobalConfiguration first(config);
        first.load();
        EXPECT_EQ(first.exchangeHost, "127.0.0.1:40001");
        // The user changes a preference in this run.
        first.showTooltips = false;
        ASSERT_TRUE(first.save().wasOk());
    }
    ASSERT_EQ(run("127.0.0.1:40777"), 0);
    Kr5GlobalConfiguration second(config);
    second.load();
    EXPECT_EQ(second.exchangeHost, "127.0.0.1:40777") << "the new start's stand-in";
    EXPECT_FALSE(second.showTooltips) << "the preference of the last run";
    config.deleteRecursively();
}
