#include "midi/TextUtils.h"

void saveDataToFile(juce::String& errorText, const juce::String& path, const juce::MemoryBlock& data)
{
    errorText = {};
    if (! juce::File::isAbsolutePath(path))
    {
        errorText = "Not an absolute path: " + path;
        return;
    }
    const juce::File target(path);
    if (target.isDirectory())
    {
        errorText = "A folder of that name exists: " + path;
        return;
    }
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
    {
        const auto r = folder.createDirectory();
        if (r.failed())
        {
            errorText = r.getErrorMessage();
            return;
        }
    }

    // A short name of our own: the target's name may already be as long as
    // the file system allows.
    const auto temp = folder.getNonexistentChildFile(".kr5save", ".tmp", false);
    {
        juce::FileOutputStream out(temp, 16384);
        if (out.failedToOpen())
        {
            errorText = out.getStatus().failed() ? out.getStatus().getErrorMessage()
                                                 : juce::String("Cannot create ") + temp.getFullPathName();
            return;
        }
        // An empty block has no buffer to copy from; the empty file is still made.
        const bool written = data.isEmpty() || out.write(data.getData(), data.getSize());
        out.flush();
        if (! written || out.getStatus().failed())
        {
            errorText = out.getStatus().failed() ? out.getStatus().getErrorMessage()
                                                 : juce::String("Write failed: ") + temp.getFullPathName();
        }
    }
    if (errorText.isEmpty() && temp.getSize() != (juce::int64) data.getSize())
        errorText = "Write incomplete: " + temp.getFullPathName();
    // A rename over the old file: there is no moment without one of the two.
    if (errorText.isEmpty() && ! temp.replaceFileIn(target))
        errorText = "Cannot replace " + target.getFullPathName();
    if (errorText.isNotEmpty())
        temp.deleteFile();
}
