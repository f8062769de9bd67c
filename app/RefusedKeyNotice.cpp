/*
 * A pressed key is mapped to its command, and the reason callback decides: an empty reason lets
 * the key travel on, any other text is shown behind the command's name and the key counts as used.
 */
#include "app/RefusedKeyNotice.h"

RefusedKeyNotice::RefusedKeyNotice(juce::ApplicationCommandManager& manager,
                                   std::function<juce::String(int32_t id)> reason,
                                   std::function<void(const juce::String& text)> show)
    : commands(manager), whyNot(std::move(reason)), say(std::move(show))
{
}

bool RefusedKeyNotice::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    auto* keys = commands.getKeyMappings();
    if (keys == nullptr || ! whyNot || ! say)
        return false;
    const auto id = keys->findCommandForKeyPress(key);
    if (id == 0)
        return false;
    const auto why = whyNot((int32_t) id);
    if (why.isEmpty())
        return false;
    const auto* info = commands.getCommandForID(id);
    // A menu name such as "Open..." is quoted as "Open".
    const auto name = info != nullptr ? info->shortName.upToFirstOccurrenceOf("...", false, false) : juce::String();
    say("\"" + name + "\" " + why);
    return true;
}
