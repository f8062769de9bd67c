#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The framework's SVG reader trusts its drawing: it follows references by
// recursion without noticing a loop, decodes embedded images with its own
// unchecked decoders, reads linked images from disk and scales an image to
// whatever size the drawing names. A skin drawing reaches it only once this
// check has found none of that.
namespace SkinDrawingCheck
{
// Far above any drawing of a skin.
constexpr int maxDepth = 32;        // nesting and references followed, together
constexpr int maxElements = 20000;  // elements read, each reference counted again
constexpr int maxImageSide = 4096;  // pixels of an embedded image, as decoded and as scaled
constexpr double maxSize = 16384.0; // a drawing's width, height and translations
constexpr double maxMagnification = 1.0e4;
// How far from the origin a shape may reach once drawn: the framework keeps
// bounds in ints, and a float past them is undefined there.
constexpr double maxReach = 1.0e9;

// Why the drawing must not be read; empty when it may.
juce::String problemWith(const juce::XmlElement& svg);

// The drawing parsed from a skin entry's bytes and checked; null with reason
// set when it is not XML, not an <svg> or fails the check.
std::unique_ptr<juce::XmlElement> read(const void* data, size_t size, juce::String& reason);
} // namespace SkinDrawingCheck
