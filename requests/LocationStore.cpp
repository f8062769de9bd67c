/*
 * Carries out one verified store as a chain of asynchronous requests, moved on by requestEvent.
 * start picks the first phase; tryRead and tryWrite launch a request and keep its token in run, or
 * mark it owed when the manager refuses it. When that run ends, readEnded or writeEnded chooses
 * the next step: an optional read of the location, the write, then a read back. finish reports the
 * outcome, and cancel undoes the listener and the hold that start set up. The static helpers
 * decode dumps with PresetTranslator and compare the images with the name field left out.
 */
#include "requests/LocationStore.h"

#include "midi/MessageThreadCheck.h"
#include "midi/MidiProcessing.h"
#include "midi/PresetImage.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFrame.h"
#include "requests/PresetManager.h"
#include "requests/PresetPool.h"

namespace
{
size_t nameFieldStart(uint8_t model)
{
    return model >= kLaterModelFamily ? kLaterPresetNameOffset : kPresetNameOffset;
}

// One past the last name byte. The earlier family gives each character a 16-bit word, hence the
// factor of two.
size_t nameFieldEnd(uint8_t model)
{
    return nameFieldStart(model) +
           (model >= kLaterModelFamily ? (size_t) kLaterPresetNameLength + 1 : (size_t) kPresetNameWords * 2);
}

// A name as the unit shows it once stored: cut to its field, padding gone,
// an empty one read as the unit names it.
juce::String shownName(const juce::String& name, uint8_t model)
{
    const int length = model >= kLaterModelFamily ? kLaterPresetNameLength : kPresetNameWords;
    const auto t = name.substring(0, length).trim();
    return t.isEmpty() ? juce::String("EMPTY") : t;
}

juce::String nameOfImage(const juce::MemoryBlock& image, uint8_t model)
{
    juce::String name;
    PresetTranslator::getPresetName(static_cast<const uint8_t*>(image.getData()), image.getSize(), model, name);
    return shownName(name, model);
}

// One phase makes up to three reads: bad answers count 1 and 2 and are asked again, and at 3
// readEnded gives up.
constexpr int maxGarbledReads = 2;

// The model id is the fifth byte of a dump, so a dump of four bytes or fewer falls back to
// otherwise.
uint8_t modelOfDump(const juce::MemoryBlock& dump, uint8_t otherwise)
{
    return dump.getSize() > 4 ? static_cast<const uint8_t*>(dump.getData())[4] : otherwise;
}

bool sameBesideName(const juce::MemoryBlock& a, const juce::MemoryBlock& b, uint8_t model)
{
    const size_t from = nameFieldStart(model), to = nameFieldEnd(model);
    if (a.getSize() != b.getSize())
        return false;
    const auto* pa = static_cast<const uint8_t*>(a.getData());
    const auto* pb = static_cast<const uint8_t*>(b.getData());
    for (size_t i = 0; i < a.getSize(); ++i)
        if ((i < from || i >= to) && pa[i] != pb[i])
            return false;
    return true;
}
} // namespace

juce::String LocationStore::bodyKey(const juce::MemoryBlock& dump)
{
    const auto model = modelOfDump(dump, 0);
    PresetTranslator t;
    // The prefix keeps the keys of dumps that do not decode apart from those of decoded images.
    if (! t.readSysEx(dump, model))
        return "raw" + PresetPool::keyOf(dump);
    juce::MemoryBlock image(t.getSourceImage());
    // Zeroing the name in a copy gives dumps that differ only in name the same key. The end is
    // clamped because an image may be shorter than its name field.
    const size_t from = nameFieldStart(model), to = juce::jmin(nameFieldEnd(model), image.getSize());
    for (size_t i = from; i < to; ++i)
        image[i] = 0;
    // The model goes into the digest, so equal image bytes from two models get different keys.
    image.append(&model, 1);
    return PresetPool::keyOf(image);
}

juce::String LocationStore::presetName(const juce::MemoryBlock& dump)
{
    const auto model = modelOfDump(dump, 0);
    PresetTranslator t;
    return t.readSysEx(dump, model) ? nameOfImage(t.getSourceImage(), model) : juce::String();
}

juce::MemoryBlock LocationStore::dumpNamed(const juce::MemoryBlock& dump, const juce::String& name)
{
    const auto model = modelOfDump(dump, 0);
    PresetTranslator t;
    juce::MemoryBlock out;
    // The size check keeps the character writes below inside the image.
    if (model >= kLaterModelFamily || ! t.readSysEx(dump, model) || t.getSourceImage().getSize() < nameFieldEnd(model))
        return out;
    juce::MemoryBlock image(t.getSourceImage());
    const auto shown = shownName(name, model);
    // Each character goes into the first byte of its word: "Lead" lands at bytes 0, 2, 4 and 6 of
    // the field. The remaining words get 0 there, and the other byte of each word stays as it was.
    for (int i = 0; i < kPresetNameWords; ++i)
    {
        const auto c = i < shown.length() ? shown[i] : 0;
        // How the unit takes other characters is not known here.
        if (c != 0 && (c < 0x20 || c > 0x7E))
            return out;
        image[kPresetNameOffset + 2 * (size_t) i] = (char) c;
    }
    t.setDestination(image, model);
    t.setLocation(t.getLocationHigh(), t.getLocationLow());
    if (! t.writeSysEx(out))
        out.reset();
    return out;
}

LocationStore::LocationStore(PresetManager& m) : manager(m) {}

LocationStore::~LocationStore()
{
    cancel();
}

bool LocationStore::holdsWhatWasWritten(const juce::MemoryBlock& readBack, const juce::MemoryBlock& written,
                                        const std::optional<juce::String>& name, uint8_t model)
{
    PresetTranslator unit, sent;
    // The written dump is decoded with the model in its own header, the read-back with the
    // connected unit's; the name field is then placed by the connected model in both images.
    if (! unit.readSysEx(readBack, model) || ! sent.readSysEx(written, modelOfDump(written, model)))
        return false;
    const auto& a = sent.getSourceImage();
    const auto& b = unit.getSourceImage();
    if (! sameBesideName(a, b, model))
        return false;
    const auto expected = name.has_value() ? shownName(*name, model) : nameOfImage(a, model);
    return nameOfImage(b, model) == expected;
}

bool LocationStore::sameButForName(const juce::MemoryBlock& a, const juce::MemoryBlock& b, uint8_t model)
{
    PresetTranslator first, second;
    return first.readSysEx(a, modelOfDump(a, model)) && second.readSysEx(b, modelOfDump(b, model)) &&
           sameBesideName(first.getSourceImage(), second.getSourceImage(), model);
}

bool LocationStore::start(const Store& s)
{
    checkMessageThread("LocationStore::start");
    // Both refusals come before any member changes, so a false return leaves a running store
    // untouched and brings no onEnded call.
    if (isRunning() || s.location < 0 || (s.dump.isEmpty() && ! s.name.has_value()))
        return false;
    if (! s.waitForOtherStores && manager.isRequestActive(requestManagePreset))
        return false;
    store.location = s.location;
    store.dump = s.dump;
    store.name = s.name;
    store.waitForOtherStores = s.waitForOtherStores;
    store.mayWriteOver = s.mayWriteOver;
    store.readFirst = s.readFirst;
    store.heldIsKept = s.heldIsKept;
    result = {};
    result.location = s.location;
    before.reset();
    garbledReads = 0;
    // Listening and holding begin before the first request, so its end cannot be missed.
    manager.addRequestEventListener(this);
    manager.holdSuppression(this);
    waitedForAnother = false;
    // With a pool, a full dump goes straight to writing only if heldIsKept is true and readFirst
    // is false. A rename is read first in any case.
    if (store.dump.isEmpty() || store.readFirst || (manager.getPresetPool() != nullptr && ! store.heldIsKept))
    {
        phase = Phase::readingBefore;
        tryRead();
    }
    else
    {
        phase = Phase::writing;
        tryWrite();
    }
    return true;
}

// Does nothing when idle, so finish, the destructor and a caller can all use it without releasing
// the hold twice.
void LocationStore::cancel()
{
    if (! isRunning())
        return;
    phase = Phase::idle;
    run = 0;
    owed = false;
    watch.reset();
    manager.removeRequestEventListener(this);
    manager.releaseSuppression(this);
}

void LocationStore::linkLost()
{
    if (isRunning())
        finish(Outcome::stoppedByLostLink);
}

void LocationStore::tryRead()
{
    run = manager.start(GetPresetDataArgs{store.location});
    // Token 0 means the manager did not start the request; owed makes requestEvent try again
    // later.
    owed = run == 0;
}

void LocationStore::tryWrite()
{
    // Watched from the write's own start: the recall of another caller's
    // store before it is no report of another preset.
    watch = manager.watchPresetReports(store.location);
    ManagePresetArgs args{store.location, store.dump, store.name};
    args.watch = watch;
    run = manager.start(args);
    owed = run == 0;
    if (owed)
    {
        watch.reset();
        // The store it waits for may go to this location: what the unit
        // holds there is read again before anything is written over it.
        waitedForAnother = true;
    }
    else
        writeRun = run;
}

// True unless the manager still shows this very run as active; a newer run with another token also
// means that this one is over.
bool LocationStore::ownRunOver(RequestId id) const
{
    const auto& r = manager.getRequest(id);
    return ! (r.active && r.runToken == run);
}

void LocationStore::requestEvent(const RequestEvent& event)
{
    if (! isRunning() || (event.phase != RequestPhase::end && event.phase != RequestPhase::stopped))
        return;
    const bool stopped = event.phase == RequestPhase::stopped;
    // Checked before ownership: with the link gone, the stop of any request ends this store, even
    // one whose own request is still owed.
    if (stopped && ! linkUp())
        return finish(Outcome::stoppedByLostLink);

    // The reads before and after the write use the same request, so only phase tells them apart.
    const RequestId id = phase == Phase::writing ? requestManagePreset : requestGetPresetData;
    if (owed)
    {
        // Another caller's run of the request ended: this one goes now.
        if ((event.request == id || event.request == anyRequest) && ! manager.isRequestActive(id))
        {
            // Going back a phase also renews before and puts the question to mayWriteOver again.
            if (phase == Phase::writing && waitedForAnother)
            {
                waitedForAnother = false;
                phase = Phase::readingBefore;
                return tryRead();
            }
            phase == Phase::writing ? tryWrite() : tryRead();
        }
        return;
    }
    const bool own = event.request == id && event.run != 0 && event.run == run;
    // A stop notice that covers several requests may cover this run as well.
    if (! own && ! (stopped && event.request == anyRequest && ownRunOver(id)))
        return;
    // Cleared before the handlers run, since they may start the next request and put its token in
    // run.
    run = 0;
    if (phase == Phase::writing)
        writeEnded(stopped);
    else
        readEnded(stopped);
}

void LocationStore::writeEnded(bool stopped)
{
    const bool withheld = watch != nullptr && watch->storeWithheld;
    const bool otherReported = watch != nullptr && watch->otherPreset >= 0;
    // A run stopped because the unit reported another preset is read back as
    // well: its store may have gone out, and the caller learns what the
    // location holds.
    if (stopped && ! withheld && ! otherReported)
    {
        result.timedOutIn = Phase::writing;
        return finish(Outcome::timedOut);
    }
    // A write that ended normally is not yet a success; only the read back decides that.
    phase = Phase::checking;
    garbledReads = 0;
    tryRead();
}

void LocationStore::readEnded(bool stopped)
{
    const auto& dump = manager.getMirrorView().getPresetDump();
    const auto model = connectedModel();
    PresetTranslator held;
    // An answer cut or mixed with another on the way, or a late one headed
    // for another location, is no word of what the location holds: it is
    // asked again, and never stands for the unit's.
    const bool reads = ! stopped && held.readSysEx(dump, model) && held.getLocation() == store.location;
    // A stopped read is not repeated; it falls through to the results below.
    if (! stopped && ! reads && ++garbledReads <= maxGarbledReads)
        return tryRead();
    if (phase == Phase::readingBefore)
    {
        if (! reads)
        {
            result.timedOutIn = Phase::readingBefore;
            return finish(Outcome::timedOut);
        }
        before = dump;
        result.dumpBefore = dump;
        // Nothing is written over bytes the pool does not hold.
        if (! manager.keepPreset(dump, PresetPool::Origin::readBeforeWrite, store.location, &result.notKeptBecause))
            return finish(Outcome::notKept);
        // Without a callback the write goes ahead.
        if (store.mayWriteOver && ! store.mayWriteOver(dump, nameOfImage(held.getSourceImage(), model)))
            return finish(Outcome::notWritten);
        phase = Phase::writing;
        garbledReads = 0;
        return tryWrite();
    }

    const bool withheld = watch != nullptr && watch->storeWithheld;
    // A withheld store is known from the watch alone, so it is reported as such even when the read
    // back fails.
    if (! reads)
    {
        if (withheld)
            return finish(Outcome::notStored);
        result.timedOutIn = Phase::checking;
        return finish(Outcome::timedOut);
    }
    result.readBack = true;
    // What the unit holds now is kept too: it may be another writer's.
    manager.keepPreset(dump, PresetPool::Origin::readBack, store.location);
    result.heldDump = dump;
    result.heldName = nameOfImage(held.getSourceImage(), model);
    // For a rename store.dump is empty, so the dump read before supplies the expected image and
    // store.name the expected name.
    result.holdsWritten = holdsWhatWasWritten(dump, store.dump.isEmpty() ? before : store.dump, store.name, model);
    // A withheld store stays notStored even if the location already matched; holdsWritten carries
    // that match separately.
    finish(withheld ? Outcome::notStored : result.holdsWritten ? Outcome::stored : Outcome::differs);
}

void LocationStore::finish(Outcome outcome)
{
    result.outcome = outcome;
    // Must be read before cancel drops the watch.
    if (watch != nullptr)
        result.otherPreset = watch->otherPreset;
    // A copy, because onEnded may call start, which clears result. cancel comes before the
    // callback so that start finds the store idle.
    const auto ended = result;
    cancel();
    if (onEnded)
        onEnded(ended);
}

// Without an engine the link counts as up; with one, both directions must be present.
bool LocationStore::linkUp() const
{
    const auto* engine = manager.getEngine();
    return engine == nullptr || (engine->isInputPresent() && engine->isOutputPresent());
}

// Falls back to currentModelId while the identified model is 0.
uint8_t LocationStore::connectedModel() const
{
    const int identified = manager.getMirrorView().getIdentifiedModel();
    return identified != 0 ? (uint8_t) identified : currentModelId.load();
}
