#include "exchange/ExchangeRequests.h"

ExchangeItem ExchangeItem::fromVar(const juce::var& o, bool cabs)
{
    ExchangeItem item;
    if (! o.isObject())
        return item;
    auto text = [&](const char* key) { return o.getProperty(key, {}).toString(); };
    auto flag = [&](const char* key) { return (bool) o.getProperty(key, false); };
    item.id = (int) o.getProperty("id", 0);
    item.author = text("author");
    item.name = text("name");
    item.date = text("date");
    item.downloads = (int) o.getProperty("downloads", 0);
    item.description = text("description");
    item.filename = text("filename");
    item.tonematch = flag("tonematch");
    if (cabs)
    {
        item.cabtype = text("cabtype");
        item.quillet = flag("quillet");
        item.live = flag("live");
    }
    else
    {
        item.fw = text("fw");
        item.genre = text("genre");
        item.artist = text("artist");
        item.song = text("song");
        item.instrument = text("instrument");
    }
    return item;
}
