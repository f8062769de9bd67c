#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A skin image as one place draws it: scaled once to the pixels it covers and
// kept, so a picture made for twice the size costs only what it shows. It is
// made again only when the drawn size changes (a zoom). Places that draw the
// same picture at the same size share one copy.
class DrawnSkinImage
{
public:
    DrawnSkinImage() = default;
    // byRows: a backdrop drawn pixel for pixel keeps each run of identical
    // rows once, which for a plain one is almost nothing.
    explicit DrawnSkinImage(juce::Image skinImage, bool byRows = false)
        : source(std::move(skinImage)), keepsRuns(byRows)
    {
    }

    bool isValid() const { return source.isValid(); }
    // The bytes of pixels the last drawing keeps; 0 before the first.
    size_t keptBytes() const;
    // True once the copy prepare() made is there and every pixel of it is
    // opaque: a pane the picture fills then hides what lies under it. False
    // where nothing was prepared.
    bool isOpaque() const;

    // physicalScale: the pixels per unit of g along each axis, for a caller
    // that is stretched unevenly; the context's own scale when left out.
    void draw(juce::Graphics& g, juce::Rectangle<float> area, juce::RectanglePlacement placement, float opacity = 1.0f,
              juce::Point<float> physicalScale = {});

    // Makes the copy for w x h pixels of the screen on a worker thread, so
    // that the first paint at that size finds it made (a large backdrop
    // decoded inside a paint would hold up the first frame of its pane). A
    // paint that comes first waits for it rather than making it twice.
    void prepare(int w, int h);

    struct Copy;

private:
    juce::Image source;
    bool keepsRuns = false;
    std::shared_ptr<const Copy> drawn;
    // Holds what prepare made until a draw takes it.
    struct Prepared;
    std::shared_ptr<Prepared> prepared;
    // Found by the copy prepare() made; kept when the drawn size changes.
    bool knownOpaque = false;
};

// A picture of a skinned button or field: drawn from a copy at the size it
// shows instead of from the picture made for twice that size.
class DrawnSkinDrawable : public juce::DrawableImage
{
public:
    explicit DrawnSkinDrawable(const juce::Image& skinImage) : juce::DrawableImage(skinImage), drawn(skinImage) {}

    std::unique_ptr<juce::Drawable> createCopy() const override { return std::make_unique<DrawnSkinDrawable>(*this); }
    void paint(juce::Graphics& g) override;

    const DrawnSkinImage& getDrawn() const { return drawn; }

private:
    DrawnSkinImage drawn;
};
