/*
 * Vets a settings or language file in steps of rising cost (kind of path, size, first bytes, tag
 * count, then the XML scan), the first failure ending the check with its reason, and builds the
 * options such files share.
 */
#include "model/PropertiesFileSafety.h"

#include "model/XmlSafety.h"

bool isPropertiesFileSafeToRead(const juce::File& file, juce::String* reason)
{
    const auto refuse = [reason](const juce::String& why)
    {
        if (reason != nullptr)
            *reason = why;
        return false;
    };
    if (! file.exists())
        return true;
    if (file.isDirectory())
        return refuse("a folder");

    juce::FileInputStream in(file);
    if (! in.openedOk())
        return true; // the reader cannot open it either and gives no values
    juce::MemoryBlock bytes;
    // One byte over the limit is asked for, so 1048576 bytes pass, 1048577 are refused, and a
    // larger file is read no further.
    in.readIntoMemoryBlock(bytes, (juce::pointer_sized_int) maxPropertiesFileBytes + 1);
    if ((juce::int64) bytes.getSize() > maxPropertiesFileBytes)
        return refuse("larger than " + juce::String(maxPropertiesFileBytes) + " bytes");

    const auto* p = static_cast<const char*>(bytes.getData());
    const size_t n = bytes.getSize();
    if (n >= 4 && memcmp(p, "CPRP", 4) == 0)
        return refuse("compressed");

    int tags = 0;
    // Closing tags count too: 500 opening and 500 closing tags make 1000 and still pass.
    for (size_t i = 0; i < n; ++i)
        if (p[i] == '<' && ++tags > maxPropertiesFileTags)
            return refuse("more than " + juce::String(maxPropertiesFileTags) + " tags");
    juce::String why;
    // refuse gives false, so the last term only records the reason; an empty file skips the scan.
    return n == 0 || isWellFormedXml(p, n, defaultMaxXmlDepth, why) || refuse(why);
}

juce::PropertiesFile::Options programPropertiesOptions(const juce::String& filenameSuffix)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "KR5-Edit";
    options.filenameSuffix = filenameSuffix;
    options.folderName = juce::String("Quorvin Audio") + juce::File::getSeparatorString() + "KR5-Edit";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}
