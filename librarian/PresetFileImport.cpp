/*
 * Takes a preset file from disk to a dump that can be placed on the connected unit. loadFile reads
 * the bytes, checkFile turns them into a refusal text or none, and preparePlacement decodes them,
 * reframes them where the models differ and hands out the dump with its name. The functions share
 * no state: preparePlacement tests model and kind itself instead of relying on an earlier
 * checkFile.
 */
#include "librarian/PresetFileImport.h"

#include "librarian/BrowserWorkerThread.h"
#include "midi/BlockTypeTable.h"
#include "midi/ByteReader.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFrame.h"
#include "midi/UserFileReading.h"

namespace PresetFileImport
{
int64_t maxFileBytes()
{
    return BrowserWorkerThread::maxFileBytes;
}

bool loadFile(const juce::File& file, juce::MemoryBlock& out, juce::String& refusal)
{
    // One read: the bytes read are the bytes judged, whatever happens to the
    // file afterwards. An empty file is read; the check refuses it.
    const auto result = UserFileReading::readWhole(file, maxFileBytes(), out);
    // A missing file returns false with an empty refusal, so callers must go by the return value,
    // not the text.
    refusal = result.outcome == UserFileReading::Outcome::missing ? juce::String() : result.reason;
    return result.ok();
}

int fileModel(const void* data, size_t size)
{
    const ByteReader r(static_cast<const uint8_t*>(data), size);
    // The model is the fifth byte; 0 stands for no model, which preparePlacement refuses.
    return hasOurHeader(r) && size >= 6 ? r.u8(4) : 0;
}

Check checkFile(const void* data, size_t size, bool multiple, int connectedModel)
{
    Check c;
    c.modelOfFile = fileModel(data, size);
    const auto kind = classifySysExFile(static_cast<const uint8_t*>(data), size);
    if (kind == SysExFileKind::Preset && isPresetModelAccepted(connectedModel, c.modelOfFile))
        return c;

    // Order matters: system data keeps its own text even among several files, while other refusals
    // there share one. A preset reaching this point has the wrong model.
    if (kind == SysExFileKind::SystemData)
        c.text = textSystemBank;
    else if (multiple)
        c.text = textNotPresets;
    else if (kind == SysExFileKind::Cab)
        c.text = textCabNotSupported;
    else if (kind == SysExFileKind::Preset)
        c.text = textWrongModel;
    else
        c.text = textNotSupported;
    return c;
}

bool preparePlacement(const juce::MemoryBlock& data, int connectedModel, Placement& out)
{
    // Cleared first and filled only at the end, so a refusal leaves nothing of an earlier
    // placement.
    out = {};
    if (data.isEmpty())
        return false;

    const int model = fileModel(data.getData(), data.getSize());
    const auto kind = classifySysExFile(static_cast<const uint8_t*>(data.getData()), data.getSize());
    if (model == 0 || kind != SysExFileKind::Preset)
        return false;
    // Only these two units read each other's presets by framing alone.
    const bool reframe = model != connectedModel;
    if (reframe && ! (isKr5Model(model) && isKr5Model(connectedModel) && model != connectedModel))
        return false;

    PresetTranslator own;
    if (! own.readSysEx(data, (uint8_t) model))
        return false;
    juce::MemoryBlock placed;
    if (reframe)
    {
        own.setDestination(own.getSourceImage(), (uint8_t) connectedModel);
        if (! own.writeSysEx(placed))
            return false;
    }
    else
        placed = data;

    PresetTranslator connected;
    // Even an unchanged dump must decode as the connected model, and the name comes from that
    // decoded image.
    if (! connected.readSysEx(placed, (uint8_t) connectedModel))
        return false;
    juce::String name;
    const auto& image = connected.getSourceImage();
    PresetTranslator::getPresetName(static_cast<const uint8_t*>(image.getData()), image.getSize(),
                                    (uint8_t) connectedModel, name);
    name = name.trim();
    out.name = name.isEmpty() ? juce::String("EMPTY") : name;
    out.dump = std::move(placed);
    return true;
}
} // namespace PresetFileImport
