#pragma once

#include "skin/SkinManager.h"
#include "widgets/QVSEffectParam.h"

#include <functional>
#include <utility>
#include <vector>

// Records the events a widget reports, as its owner. take() delivers what is
// pending at once and hands over the events seen since the last take().
class EventLog
{
public:
    explicit EventLog(QVSEffectParam& widget) : widget(widget)
    {
        widget.setEventCallback([this](QVSEffectParam::Event event) { codes.push_back(event); });
    }
    ~EventLog() { widget.setEventCallback(nullptr); }

    std::vector<int> take()
    {
        widget.deliverPendingEvent();
        return std::exchange(codes, {});
    }

private:
    QVSEffectParam& widget;
    std::vector<int> codes;
};

// Records what a widget reports through its typed callback: connect it with
// widget.setEventCallback(log.recorder()); take() runs the message loop
// briefly, so what is on its way arrives, and hands over what came since the
// last take().
template <typename Value> class TypedEventLog
{
public:
    std::function<void(Value)> recorder()
    {
        return [this](Value v) { values.push_back(v); };
    }

    std::vector<Value> take()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return std::exchange(values, {});
    }

private:
    std::vector<Value> values;
};

// A synthesised mouse event at a point of the component.
inline juce::MouseEvent mouseAt(juce::Component& component, juce::Point<int> at, juce::ModifierKeys mods = {},
                                int clicks = 1, juce::int64 timeMs = 1000)
{
    const auto time = juce::Time(timeMs);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &component, &component, time, at.toFloat(), time, clicks, false);
}

inline juce::MouseWheelDetails wheelOf(float deltaX, float deltaY)
{
    juce::MouseWheelDetails w{};
    w.deltaX = deltaX;
    w.deltaY = deltaY;
    return w;
}

// A style record read by a widget's readStyle from a Widget element with the
// attributes, with a skin that has no resources.
template <typename Style, typename Reader> Style readStyleOf(const juce::String& attributes, Reader read)
{
    SkinManager skin;
    const auto element = juce::parseXML("<Widget " + attributes + "/>");
    Style style;
    read(&skin, element.get(), style);
    return style;
}
