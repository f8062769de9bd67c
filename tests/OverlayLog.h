#pragma once

#include "ui/Overlay.h"

#include <string>
#include <utility>
#include <vector>

// Records what an overlay reports through its callbacks, one line per
// report: "shown", "closed", "closed 105/3", "chosen 4", "chosen 4 open",
// "text Lead", "value 2".
struct OverlayLog
{
    explicit OverlayLog(Overlay& o) : overlay(o)
    {
        auto& c = overlay.getCallbacks();
        c.shown = [this] { heard.push_back("shown"); };
        c.closed = [this] { heard.push_back("closed"); };
        c.parameterClosed = [this](int16_t block, int16_t parameter)
        { heard.push_back("closed " + std::to_string(block) + "/" + std::to_string(parameter)); };
        c.chosen = [this](int index, bool staysOpen)
        { heard.push_back("chosen " + std::to_string(index) + (staysOpen ? " open" : "")); };
        c.textEntered = [this](const juce::String& text) { heard.push_back("text " + text.toStdString()); };
        c.valueChanged = [this](int what) { heard.push_back("value " + std::to_string(what)); };
    }
    ~OverlayLog() { overlay.setCallbacks({}); }

    // What was reported so far, delivered now.
    std::vector<std::string> take()
    {
        overlay.deliverPendingReport();
        return std::exchange(heard, {});
    }

    Overlay& overlay;
    std::vector<std::string> heard;
};
