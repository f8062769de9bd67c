#pragma once

#include "RequestRig.h"
#include "midi/SysExFrame.h"

#include <vector>

// Runs a request until it has ended and its last notification is delivered.
inline void runUntilEnded(RequestRig& rig, RequestId id, int limit = 20000)
{
    rig.tickUntil([&] { return ! rig.manager->getRequest(id).active; }, limit);
    rig.tick();
}

inline int32_t stateOf(RequestRig& rig, RequestId id)
{
    return rig.manager->getRequest(id).state;
}

// The payload of a frame: between the function byte and the checksum.
inline std::vector<uint8_t> payloadOfFrame(const std::vector<uint8_t>& frame)
{
    if (frame.size() < 8)
        return {};
    return std::vector<uint8_t>(frame.begin() + 6, frame.end() - 2);
}

inline bool hasValidChecksum(const std::vector<uint8_t>& frame)
{
    return frame.size() >= 8 && frame.back() == 0xF7 &&
           sysExChecksum(frame.data(), frame.size() - 2) == frame[frame.size() - 2];
}

// The block ids of the mirror's grid cells.
inline std::vector<uint16_t> mirrorGrid(RequestRig& rig)
{
    std::vector<uint16_t> ids;
    for (auto word : rig.manager->cells.cells)
        ids.push_back(BlockCellList::blockIdOf(word));
    return ids;
}

// The block id, as 2 septets, at the start of a request's payload.
inline int blockIdOfRequest(const std::vector<uint8_t>& frame)
{
    return frame.size() > 7 ? (frame[6] | frame[7] << 7) : -1;
}

// What the command target does to change scene, so tests start from a scene.
inline void changeScene(RequestRig& rig, int scene)
{
    rig.manager->startRequest(requestChangeScene)->scene = (int16_t) scene;
    runUntilEnded(rig, requestChangeScene);
}
