#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

// File names that are not valid UTF-8, made with the system's own calls so
// no string of the framework ever holds them.

// 60 overlong two-byte forms of 'A' and the extension: a name the
// framework's string copies past its buffer.
inline std::string overlongName(const char* extension)
{
    std::string name;
    for (int i = 0; i < 60; ++i)
        name += "\xC1\x81";
    return name + extension;
}

// False when the file cannot be written whole.
inline bool writeRaw(const juce::File& folder, const std::string& name, const juce::MemoryBlock& bytes)
{
    const auto path = folder.getFullPathName().toStdString() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, bytes.getData(), bytes.getSize()) == (ssize_t) bytes.getSize();
    return ::close(fd) == 0 && whole;
}
