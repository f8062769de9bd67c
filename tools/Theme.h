#pragma once

#include <juce_graphics/juce_graphics.h>
#include <functional>

// The look every generated image shares. Change a value here and every image
// follows on the next build.
namespace Theme
{
namespace Colours
{
// clang-format off
const juce::Colour ground      {0xFF17181B};
const juce::Colour pane        {0xFF202226};
const juce::Colour raised      {0xFF2A2D32};
const juce::Colour raisedOver  {0xFF33373D};
const juce::Colour sunken      {0xFF131417};
const juce::Colour line        {0xFF3B3F46};
const juce::Colour text        {0xFFE8E9EB};
const juce::Colour caption     {0xFFA3A8B0};
const juce::Colour muted       {0xFF6B7079};
const juce::Colour accent      {0xFFFFBC00};
const juce::Colour accentDim   {0xFFA47C16};
const juce::Colour ok          {0xFF3DDC84};
const juce::Colour warn        {0xFFFFA726};
const juce::Colour stop        {0xFFFF5A4F};
// Only the missing-image substitute uses it, so it can be found on a screenshot.
const juce::Colour placeholder {0xFFFF00FF};
// clang-format on
} // namespace Colours

// Block icons are coloured by what the block does, so the grid reads at a glance.
namespace BlockKind
{
// clang-format off
const juce::Colour dynamics    {0xFF3FC1C9};
const juce::Colour drive       {0xFFFF8A3D};
const juce::Colour filter      {0xFF7CC96B};
const juce::Colour modulation  {0xFFA98BFF};
const juce::Colour pitch       {0xFFE36BD0};
const juce::Colour delay       {0xFF4FA3FF};
const juce::Colour reverb      {0xFF5FD4F4};
const juce::Colour looper      {0xFFFF5A4F};
const juce::Colour routing     {0xFFB0B6BF};
const juce::Colour switching   {0xFFFFBC00};
// clang-format on
} // namespace BlockKind

namespace Type
{
constexpr float caption = 11.0f;
constexpr float value = 13.0f;
constexpr float name = 15.0f;
constexpr float title = 20.0f;
// Text keeps this far from its field's edge.
constexpr float inset = 3.0f;
} // namespace Type

namespace Shape
{
constexpr float grid = 4.0f;
constexpr float fieldRadius = 3.0f;
constexpr float panelRadius = 6.0f;
constexpr float line = 1.0f;
// Thinner strokes blur when the framework scales to 2x.
constexpr float glyphStroke = 1.5f;
constexpr float iconStroke = 2.0f;
constexpr float disabledAlpha = 0.4f;
} // namespace Shape

enum class Face
{
    regular,
    bold,
    condensed
};

// Images draw text only in the faces the archive carries, so an image and the
// text beside it on screen match.
void setFace(Face face, juce::Typeface::Ptr typeface);
juce::Font font(Face face, float size);

enum class ControlState
{
    rest,
    over,
    down,
    disabled
};

using Content = std::function<void(juce::Graphics&, juce::Rectangle<float>)>;

// A control face in one of its states: the surface the state asks for with the
// content on top; down moves the content 1 px down, disabled is the rest image
// faded.
void drawControl(juce::Graphics& g, juce::Rectangle<float> area, ControlState state, float radius,
                 const Content& content);

// A flat surface with a 1 px border.
void drawSurface(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill, float radius);

// A sunken well: darker than the pane, with a 1 px dark edge along the top.
void drawWell(juce::Graphics& g, juce::Rectangle<float> area, float radius);

// A disc LED; only a lit one glows.
void drawLed(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit);

void drawText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, Face face, float size,
              juce::Colour colour, juce::Justification justification);

// An X corner to corner across the box: close and clear buttons.
juce::Path crossGlyph(juce::Rectangle<float> box);

void strokeGlyph(juce::Graphics& g, const juce::Path& glyph, juce::Colour colour, float stroke = Shape::glyphStroke);
} // namespace Theme
