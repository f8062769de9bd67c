/*
 * Wraps each kind of result in a function that picks its callback out of an OverlayCallbacks,
 * parks it in a single slot and lets the message loop run it. The callbacks are read at delivery,
 * so whichever set is in place then hears the result.
 */
#include "ui/Overlay.h"

Overlay::~Overlay()
{
    // A result still waiting is dropped unheard, as no update may reach a destroyed object.
    cancelPendingUpdate();
}

void Overlay::reportShown()
{
    report(
        [](const OverlayCallbacks& c)
        {
            if (c.shown)
                c.shown();
        });
}

void Overlay::reportClosed()
{
    report(
        [](const OverlayCallbacks& c)
        {
            if (c.closed)
                c.closed();
        });
}

void Overlay::reportParameterClosed(int16_t blockId, int16_t parameterId)
{
    report(
        [blockId, parameterId](const OverlayCallbacks& c)
        {
            if (c.parameterClosed)
                c.parameterClosed(blockId, parameterId);
        });
}

void Overlay::reportChosen(int index, bool staysOpen)
{
    report(
        [index, staysOpen](const OverlayCallbacks& c)
        {
            if (c.chosen)
                c.chosen(index, staysOpen);
        });
}

void Overlay::reportText(const juce::String& text)
{
    report(
        [text](const OverlayCallbacks& c)
        {
            if (c.textEntered)
                c.textEntered(text);
        });
}

void Overlay::reportValue(int what)
{
    report(
        [what](const OverlayCallbacks& c)
        {
            if (c.valueChanged)
                c.valueChanged(what);
        });
}

void Overlay::report(std::function<void(const OverlayCallbacks&)> call)
{
    // reportValue(1) then reportValue(2) before delivery gives one call, with 2.
    pending = std::move(call);
    triggerAsyncUpdate();
}

void Overlay::handleAsyncUpdate()
{
    // Emptied before the call, so a report made inside the callback survives for the next update.
    auto call = std::move(pending);
    pending = nullptr;
    // A copy: the callback may set new callbacks, or close the overlay.
    const auto current = callbacks;
    if (call)
        call(current);
}
