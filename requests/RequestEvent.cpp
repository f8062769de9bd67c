/*
 * Translates between the engine's numeric notification codes and named request events, and
 * delivers those events to listeners. A code becomes a RequestEvent, the Relay takes the manager's
 * event to its owner's requestEvent, and a listener may pass it to a RequestEventTable, whose
 * first matching row acts. The code table is shared by both directions, so codeOfRequestEvent
 * undoes requestEventFromCode.
 */
#include "requests/RequestEvent.h"

#include "requests/PresetManager.h"

RequestEvent requestEventFromCode(int32_t code, bool busyChanged, bool busy, RequestId postedBy, uint32_t run)
{
    RequestEvent e;
    e.run = run;
    e.busyChanged = busyChanged;
    e.busy = busy;
    if (code == requestStoppedCode)
        e.phase = RequestPhase::stopped;
    else if (code == xyPasteBeginCode || code == xyPasteEndCode)
    {
        // The two paste codes are tested before the table search, since they stand for phases of
        // their own.
        e.phase = code == xyPasteBeginCode ? RequestPhase::pasteBegin : RequestPhase::pasteEnd;
        e.request = requestXYClipboard;
    }
    else if (code > 0)
    {
        // Clearing bit 0 gives the begin code of a begin/end pair: 79 becomes 78, which differs
        // from the code, so the phase is end.
        const int32_t begin = code & ~1;
        for (int id = 0; id < requestCount && e.phase == RequestPhase::none; ++id)
            if (beginCodeOf((RequestId) id) == begin)
            {
                e.phase = begin == code ? RequestPhase::begin : RequestPhase::end;
                e.request = (RequestId) id;
            }
    }
    // A known poster replaces the lowest id found, and also names a stop; a code that matched
    // nothing stays anonymous.
    if (postedBy != anyRequest && e.phase != RequestPhase::none)
        e.request = postedBy;
    return e;
}

const RequestSet& quietRequests()
{
    static const RequestSet quiet{requestQueryCurrentPresetNumber,
                                  requestSetParam,
                                  requestSetParamDirect,
                                  requestSetMultipleParams,
                                  requestQueryEffectGraph,
                                  requestQueryEffectGraphIndex,
                                  requestModifierIdQueryAll,
                                  requestModifierIdQueryValues,
                                  requestSetModifier,
                                  requestSetModifierDirect,
                                  requestGetTempo,
                                  requestQueryBlockStates,
                                  requestMuteOutputs,
                                  requestKr5SetLayout,
                                  requestKr5GetLayout,
                                  requestRefreshCabNames,
                                  requestImportUserCab};
    return quiet;
}

int32_t codeOfRequestEvent(const RequestEvent& event)
{
    // Keeps anyRequest, which equals requestCount, out of the code lookups.
    const bool named = event.request >= 0 && event.request < requestCount;
    switch (event.phase)
    {
    case RequestPhase::stopped:
        return requestStoppedCode;
    case RequestPhase::pasteBegin:
        return xyPasteBeginCode;
    case RequestPhase::pasteEnd:
        return xyPasteEndCode;
    case RequestPhase::begin:
        return named ? beginCodeOf(event.request) : 0;
    case RequestPhase::end:
        return named ? endCodeOf(event.request) : 0;
    case RequestPhase::none:
        break;
    }
    return 0;
}

void RequestEventListener::Relay::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (auto* manager = dynamic_cast<PresetManager*>(source))
        owner.requestEvent(manager->getRequestEvent());
}

int RequestEventTable::find(const RequestEvent& event) const
{
    // An event that names no single request matches only rows whose set is everything.
    for (size_t i = 0; i < rowList.size(); ++i)
        if (rowList[i].phase == event.phase && rowList[i].requests.contains(event.request))
            return (int) i;
    return -1;
}

bool RequestEventTable::dispatch(const RequestEvent& event) const
{
    const int i = find(event);
    if (i < 0)
        return false;
    // A row without an action still counts as handled; calling an empty std::function would throw.
    if (const auto& action = rowList[(size_t) i].action)
        action();
    return true;
}
