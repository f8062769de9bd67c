#pragma once

#include "ui/DialogLayer.h"

#include <functional>
#include <vector>

// The Manage view's boxes, recorded; questions stay open until the test
// answers them, as the view's questions do while the unit goes on.
class ManageDialogs : public DialogLayer
{
public:
    struct Box
    {
        juce::String kind, title, message;
        std::function<void(bool)> answer;
    };

    ManageDialogs() : scope(*this) {}

    void alert(const juce::String& title, const juce::String& message, Shown) override
    {
        boxes.push_back({"alert", title, message, {}});
    }
    void inform(const juce::String& title, const juce::String& message) override
    {
        boxes.push_back({"inform", title, message, {}});
    }
    void confirm(const juce::String& title, const juce::String& message, const juce::String&, const juce::String&,
                 std::function<void(bool ok)> onAnswer, Shown) override
    {
        boxes.push_back({"confirm", title, message, std::move(onAnswer)});
    }

    // Answers the oldest open question; false when none is open.
    bool answer(bool ok)
    {
        for (auto& b : boxes)
            if (b.answer)
            {
                auto call = std::move(b.answer);
                b.answer = nullptr;
                call(ok);
                return true;
            }
        return false;
    }
    int openQuestions() const
    {
        int n = 0;
        for (auto& b : boxes)
            n += b.answer ? 1 : 0;
        return n;
    }
    // The warnings, and the boxes that tell of something done.
    juce::StringArray alerts() const { return messagesOf("alert"); }
    juce::StringArray informs() const { return messagesOf("inform"); }
    juce::StringArray questions() const { return messagesOf("confirm"); }

    std::vector<Box> boxes;

private:
    juce::StringArray messagesOf(const char* kind) const
    {
        juce::StringArray out;
        for (auto& b : boxes)
            if (b.kind == kind)
                out.add(b.message);
        return out;
    }

    ScopedDialogLayer scope;
};
