/*
 * Keeps a list of in-process MIDI devices and connects opened ports to them. A message sent on an
 * output port runs the device's sink directly on the calling thread, while deliver looks up an
 * input device by name and calls the callbacks of its started ports. Provider and input ports
 * share one state object under one lock; output ports hold just a weak link to their device, whose
 * own lock covers the sink call. An input port hears nothing until it is both opened and started.
 */
#include "sim/VirtualMidiPorts.h"

#include <atomic>
#include <vector>

namespace
{
// One count for every provider: ports of two providers shown side by side
// (the platform's and the simulated unit's) never share an identifier.
std::atomic<int> plugCount{0};
} // namespace

// Devices and open input ports. The lock is never held while a sink runs, so
// a sink may deliver replies, and the far side may deliver from any thread.
struct VirtualMidiPortProvider::Shared
{
    struct OutputDevice
    {
        // Taken while the sink runs; unplugging waits for it, so a sink is
        // never called once its device is gone. The sink itself may unplug.
        juce::CriticalSection callLock;
        bool plugged = true;
        Sink sink;
    };

    struct Device
    {
        juce::String name;
        juce::String identifier;
        bool isInput = true;
        bool refuseOpen = false;
        std::shared_ptr<OutputDevice> output;
    };

    struct OpenInput
    {
        // The port object finds its entry by this number, because a pointer or index would go
        // stale when the vector grows or an earlier entry is erased.
        int serial;
        juce::String identifier;
        // Not owned: the callback object has to outlive the open port.
        juce::MidiInputCallback* callback;
        bool started;
    };

    juce::CriticalSection lock;
    std::vector<Device> devices;
    std::vector<OpenInput> openInputs;
    int nextSerial = 1;

    // The first device of that name and direction wins. The pointer leads into the vector, so it
    // holds only under the lock and until a device is added or removed.
    Device* find(const juce::String& name, bool isInput)
    {
        for (auto& d : devices)
            if (d.name == name && d.isInput == isInput)
                return &d;
        return nullptr;
    }

    Device* findById(const juce::String& identifier, bool isInput)
    {
        for (auto& d : devices)
            if (d.identifier == identifier && d.isInput == isInput)
                return &d;
        return nullptr;
    }
};

namespace
{
using Shared = VirtualMidiPortProvider::Shared;

class VirtualInputPort : public MidiInputPort
{
public:
    VirtualInputPort(std::shared_ptr<Shared> s, int serialNumber) : shared(std::move(s)), serial(serialNumber) {}

    // Taking the lock makes closing wait for a delivery running on another thread, so the callback
    // is not called from there once the port is gone.
    ~VirtualInputPort() override
    {
        const juce::ScopedLock sl(shared->lock);
        auto& open = shared->openInputs;
        for (auto it = open.begin(); it != open.end(); ++it)
            if (it->serial == serial)
            {
                open.erase(it);
                break;
            }
    }

    void start() override { setStarted(true); }
    void stop() override { setStarted(false); }

private:
    void setStarted(bool started)
    {
        const juce::ScopedLock sl(shared->lock);
        for (auto& in : shared->openInputs)
            if (in.serial == serial)
                in.started = started;
    }

    // Shared ownership lets a port outlive the provider and still stop or unregister itself.
    std::shared_ptr<Shared> shared;
    int serial;
};

class VirtualOutputPort : public MidiOutputPort
{
public:
    explicit VirtualOutputPort(std::weak_ptr<Shared::OutputDevice> d) : device(std::move(d)) {}

    void sendMessageNow(const juce::MidiMessage& message) override
    {
        // The strong pointer keeps the device and its lock alive to the end of the call, even if
        // another thread drops it from the list meanwhile. Once the device is gone, the message is
        // dropped without an error.
        auto d = device.lock();
        if (d == nullptr)
            return;
        const juce::ScopedLock cl(d->callLock);
        // Tested under callLock because the device may have been unplugged between taking the
        // pointer and getting the lock.
        if (d->plugged && d->sink)
            d->sink(message);
    }

private:
    std::weak_ptr<Shared::OutputDevice> device;
};
} // namespace

VirtualMidiPortProvider::VirtualMidiPortProvider() : shared(std::make_shared<Shared>()) {}

VirtualMidiPortProvider::~VirtualMidiPortProvider() = default;

void VirtualMidiPortProvider::addInputDevice(const juce::String& name, const juce::String& identifier)
{
    const juce::ScopedLock sl(shared->lock);
    Shared::Device d;
    d.name = name;
    // The counter runs across inputs and outputs: if the first device is an input and the second
    // an output, they become virtual-in-1 and virtual-out-2. Numbers are not reused, so a device
    // added again without an identifier gets a new one.
    d.identifier = identifier.isNotEmpty() ? identifier : "virtual-in-" + juce::String(++plugCount);
    d.isInput = true;
    shared->devices.push_back(std::move(d));
}

void VirtualMidiPortProvider::addOutputDevice(const juce::String& name, Sink sink, const juce::String& identifier)
{
    const juce::ScopedLock sl(shared->lock);
    Shared::Device d;
    d.name = name;
    d.identifier = identifier.isNotEmpty() ? identifier : "virtual-out-" + juce::String(++plugCount);
    d.isInput = false;
    d.output = std::make_shared<Shared::OutputDevice>();
    d.output->sink = std::move(sink);
    shared->devices.push_back(std::move(d));
}

void VirtualMidiPortProvider::removeInputDevice(const juce::String& name)
{
    const juce::ScopedLock sl(shared->lock);
    auto& devices = shared->devices;
    for (auto it = devices.begin(); it != devices.end(); ++it)
        if (it->isInput && it->name == name)
        {
            // Open ports of the device stay objects but hear nothing more.
            for (auto& in : shared->openInputs)
                if (in.identifier == it->identifier)
                    in.identifier = {};
            devices.erase(it);
            return;
        }
}

void VirtualMidiPortProvider::removeOutputDevice(const juce::String& name)
{
    // Carries the device out of the locked block. Waiting for callLock with the shared lock held
    // could deadlock, as a running sink may itself need the shared lock to deliver a reply.
    std::shared_ptr<Shared::OutputDevice> gone;
    {
        const juce::ScopedLock sl(shared->lock);
        auto& devices = shared->devices;
        for (auto it = devices.begin(); it != devices.end(); ++it)
            if (! it->isInput && it->name == name)
            {
                gone = it->output;
                devices.erase(it);
                break;
            }
    }
    if (gone == nullptr)
        return;
    // Waits for a message that is being handed over right now.
    const juce::ScopedLock cl(gone->callLock);
    gone->plugged = false;
}

void VirtualMidiPortProvider::setRefuseOpen(const juce::String& name, bool refuse)
{
    const juce::ScopedLock sl(shared->lock);
    // Matches by name alone, so an input and an output of the same name are both affected. The
    // flag is read at opening; ports already open carry on.
    for (auto& d : shared->devices)
        if (d.name == name)
            d.refuseOpen = refuse;
}

bool VirtualMidiPortProvider::deliver(const juce::String& inputName, const juce::MidiMessage& message)
{
    const juce::ScopedLock sl(shared->lock);
    auto* device = shared->find(inputName, true);
    if (device == nullptr)
        return false;
    bool heard = false;
    // The callbacks only append to a buffer; holding the lock keeps a port
    // from closing while its callback runs.
    for (auto& in : shared->openInputs)
        if (in.started && in.identifier == device->identifier)
        {
            // No juce::MidiInput stands behind a virtual port, so the source argument is null and
            // the callback must not use it.
            in.callback->handleIncomingMidiMessage(nullptr, message);
            heard = true;
        }
    return heard;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPortProvider::getInputDevices()
{
    const juce::ScopedLock sl(shared->lock);
    juce::Array<juce::MidiDeviceInfo> list;
    for (auto& d : shared->devices)
        if (d.isInput)
            list.add({d.name, d.identifier});
    return list;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiPortProvider::getOutputDevices()
{
    const juce::ScopedLock sl(shared->lock);
    juce::Array<juce::MidiDeviceInfo> list;
    for (auto& d : shared->devices)
        if (! d.isInput)
            list.add({d.name, d.identifier});
    return list;
}

std::unique_ptr<MidiInputPort> VirtualMidiPortProvider::openInput(const juce::String& identifier,
                                                                  juce::MidiInputCallback* callback)
{
    const juce::ScopedLock sl(shared->lock);
    auto* device = shared->findById(identifier, true);
    // A null callback is turned away here because deliver calls through the pointer without
    // testing it.
    if (device == nullptr || device->refuseOpen || callback == nullptr)
        return nullptr;
    const int serial = shared->nextSerial++;
    // The entry starts out stopped, so messages delivered before start() are not heard by this
    // port.
    shared->openInputs.push_back({serial, identifier, callback, false});
    return std::make_unique<VirtualInputPort>(shared, serial);
}

std::unique_ptr<MidiOutputPort> VirtualMidiPortProvider::openOutput(const juce::String& identifier)
{
    const juce::ScopedLock sl(shared->lock);
    auto* device = shared->findById(identifier, false);
    if (device == nullptr || device->refuseOpen)
        return nullptr;
    return std::make_unique<VirtualOutputPort>(device->output);
}
