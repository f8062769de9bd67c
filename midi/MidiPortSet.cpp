/*
 * Opens, closes and watches one MIDI input and one output, and carries messages between them and
 * the engine. Opening searches a freshly read list by name and records the entry it opened; later
 * checks compare that record with the latest list. Incoming messages go from the callback thread
 * into a buffer, which the engine empties with drainInput. The state is split over several locks;
 * where they nest, the order is list, then port, then record.
 */
#include "midi/MidiPortSet.h"

namespace
{
// By the whole name: a part of it would find another unit of the same kind.
bool matchesWanted(const MidiPortInfo& entry, const juce::String& wanted)
{
    // Without the first test an empty name would match an unnamed device.
    return wanted.isNotEmpty() && (entry.name.equalsIgnoreCase(wanted) || entry.identifier.equalsIgnoreCase(wanted));
}

MidiPortInfo entryAt(const juce::Array<MidiPortInfo>& list, int index)
{
    return juce::isPositiveAndBelow(index, list.size()) ? list.getReference(index) : MidiPortInfo{};
}

bool isListed(const juce::Array<MidiPortInfo>& list, const juce::String& name)
{
    for (auto& entry : list)
        if (entry.name == name)
            return true;
    return false;
}

bool isDeviceListed(const juce::Array<MidiPortInfo>& list, const MidiPortInfo& open)
{
    for (auto& entry : list)
        if (entry.name == open.name && entry.deviceId == open.deviceId)
            return true;
    return false;
}
} // namespace

MidiPortSet::MidiPortSet() = default;

MidiPortSet::~MidiPortSet()
{
    // Members declared after the ports, among them the callback and its buffer, are destroyed
    // first, so an open input must stop here before they go.
    closeInput();
    closeOutput();
}

juce::Array<MidiPortInfo> MidiPortSet::toPortList(const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::Array<MidiPortInfo> list;
    // Entry i describes device i; openInput and openOutput rely on that to find the identifier.
    for (auto& device : devices)
        list.add({device.name, device.name, MidiPortInfo::midiPort, device.identifier});
    return list;
}

bool MidiPortSet::openInput(const juce::String& wanted)
{
    auto provider = getMidiPortProvider();
    const juce::ScopedLock ll(inputListLock);
    // A position in a list that may be two seconds old can name another device
    // after a hot-plug, so the walk goes over a fresh list and opens by the
    // device's own identifier.
    auto fresh = provider->getInputDevices();
    inputList = toPortList(fresh);
    for (int i = 0; i < inputList.size(); ++i)
    {
        auto& entry = inputList.getReference(i);
        if (entry.kind != MidiPortInfo::midiPort || ! matchesWanted(entry, wanted))
            continue;
        const juce::ScopedLock pl(portLock);
        // Only a match closes the current port: a name that is not listed leaves it open, while a
        // match that fails to open leaves none open unless a later one succeeds. closeInput takes
        // portLock again, which works because the lock is re-entrant.
        closeInput();
        auto port = provider->openInput(fresh.getReference(i).identifier, &inputCallback);
        if (port == nullptr)
            continue;
        port->start();
        input = std::move(port);
        const juce::ScopedLock rl(openInputLock);
        openInputRecord = entry;
        return true;
    }
    return false;
}

bool MidiPortSet::openOutput(const juce::String& wanted)
{
    auto provider = getMidiPortProvider();
    const juce::ScopedLock ll(outputListLock);
    auto fresh = provider->getOutputDevices();
    outputList = toPortList(fresh);
    for (int i = 0; i < outputList.size(); ++i)
    {
        auto& entry = outputList.getReference(i);
        if (entry.kind != MidiPortInfo::midiPort || ! matchesWanted(entry, wanted))
            continue;
        const juce::ScopedLock pl(portLock);
        closeOutput();
        auto port = provider->openOutput(fresh.getReference(i).identifier);
        // With two devices of the same name, a refusal by the first moves the walk on to the
        // second.
        if (port == nullptr)
            continue;
        output = std::move(port);
        const juce::ScopedLock rl(openOutputLock);
        openOutputRecord = entry;
        return true;
    }
    return false;
}

bool MidiPortSet::closeInput()
{
    const juce::ScopedLock pl(portLock);
    if (input == nullptr)
        return false;
    input->stop();
    input.reset();
    const juce::ScopedLock rl(openInputLock);
    openInputRecord = {};
    return true;
}

bool MidiPortSet::closeOutput()
{
    const juce::ScopedLock pl(portLock);
    if (output == nullptr)
        return false;
    output.reset();
    const juce::ScopedLock rl(openOutputLock);
    openOutputRecord = {};
    return true;
}

void MidiPortSet::refreshPortLists()
{
    auto provider = getMidiPortProvider();
    // Devices are queried before either list lock is taken, so readers wait only for a swap. The
    // lists change one after the other, so a reader can briefly see new inputs beside old outputs.
    auto inputs = toPortList(provider->getInputDevices());
    auto outputs = toPortList(provider->getOutputDevices());
    {
        const juce::ScopedLock ll(inputListLock);
        inputList.swapWith(inputs);
    }
    const juce::ScopedLock ll(outputListLock);
    outputList.swapWith(outputs);
}

juce::Array<MidiPortInfo> MidiPortSet::getInputList() const
{
    const juce::ScopedLock ll(inputListLock);
    return inputList;
}

juce::Array<MidiPortInfo> MidiPortSet::getOutputList() const
{
    const juce::ScopedLock ll(outputListLock);
    return outputList;
}

MidiPortInfo MidiPortSet::getInputEntry(int index) const
{
    const juce::ScopedLock ll(inputListLock);
    return entryAt(inputList, index);
}

MidiPortInfo MidiPortSet::getOutputEntry(int index) const
{
    const juce::ScopedLock ll(outputListLock);
    return entryAt(outputList, index);
}

bool MidiPortSet::isInputListed(const juce::String& name) const
{
    const juce::ScopedLock ll(inputListLock);
    return isListed(inputList, name);
}

bool MidiPortSet::isOutputListed(const juce::String& name) const
{
    const juce::ScopedLock ll(outputListLock);
    return isListed(outputList, name);
}

bool MidiPortSet::isOpenInputStillListed() const
{
    // Read before the list lock is taken, so no two of the three locks are held at once.
    const bool isOpen = isInputOpen();
    const auto open = getOpenInput();
    const juce::ScopedLock ll(inputListLock);
    return isOpen && isDeviceListed(inputList, open);
}

bool MidiPortSet::isOpenOutputStillListed() const
{
    const bool isOpen = isOutputOpen();
    const auto open = getOpenOutput();
    const juce::ScopedLock ll(outputListLock);
    return isOpen && isDeviceListed(outputList, open);
}

MidiPortInfo MidiPortSet::getOpenInput() const
{
    const juce::ScopedLock rl(openInputLock);
    return openInputRecord;
}

MidiPortInfo MidiPortSet::getOpenOutput() const
{
    const juce::ScopedLock rl(openOutputLock);
    return openOutputRecord;
}

bool MidiPortSet::isInputOpen() const
{
    const juce::ScopedLock pl(portLock);
    return input != nullptr;
}

bool MidiPortSet::isOutputOpen() const
{
    const juce::ScopedLock pl(portLock);
    return output != nullptr;
}

bool MidiPortSet::sendNow(const juce::MidiMessage& message)
{
    {
        // Held through the send, so another thread cannot close the port in the middle of it.
        const juce::ScopedLock pl(portLock);
        if (output == nullptr)
            return false;
        output->sendMessageNow(message);
    }
    const juce::ScopedLock al(outActivityLock);
    outActivity = true;
    return true;
}

void MidiPortSet::appendIncoming(const juce::MidiMessage& message)
{
    {
        const juce::ScopedLock bl(inputBufferLock);
        // Every event gets time 0; the buffer keeps events of equal time in the order they were
        // added, so arrival order survives.
        inputBuffer.addEvent(message, 0);
    }
    {
        const juce::ScopedLock al(inActivityLock);
        inActivity = true;
    }
    // Called once the message is stored and the locks are released, so a woken engine can drain it
    // at once.
    if (incomingListener)
        incomingListener();
}

void MidiPortSet::drainInput(juce::Array<juce::MidiMessage>& out)
{
    juce::MidiBuffer drained;
    {
        const juce::ScopedLock bl(inputBufferLock);
        // The swap with an empty buffer keeps the callback thread waiting only briefly; messages
        // are copied out after the lock is gone. They are appended, so whatever out already holds
        // stays.
        drained.swapWith(inputBuffer);
    }
    for (const auto metadata : drained)
        out.add(metadata.getMessage());
}

bool MidiPortSet::takeInActivity()
{
    const juce::ScopedLock al(inActivityLock);
    // Reads and clears under one lock: several messages between two calls give one true, then
    // false.
    return std::exchange(inActivity, false);
}

bool MidiPortSet::takeOutActivity()
{
    const juce::ScopedLock al(outActivityLock);
    return std::exchange(outActivity, false);
}
