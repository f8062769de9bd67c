#include "skin/DrawnSkinImage.h"

#include "skin/DeferredPngPixelData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <vector>

struct DrawnSkinImage::Copy
{
    juce::Image source; // keeps the key below alive
    int width = 0, height = 0;
    bool byRows = false;
    bool opaque = false;
    // The whole copy; or, by rows, one row per run of identical rows.
    juce::Image pixels;
    // The row after each run, when kept by rows.
    std::vector<int> runEnds;
};

namespace
{
using Copy = DrawnSkinImage::Copy;

std::shared_ptr<const Copy> makeCopy(const juce::Image& source, int w, int h, bool byRows, bool checkOpaque)
{
    auto copy = std::make_shared<Copy>();
    copy->source = source;
    copy->width = w;
    copy->height = h;
    copy->byRows = byRows;
    // Without its alpha channel an opaque copy is a quarter smaller and is
    // drawn by copying its pixels rather than blending each.
    if (checkOpaque)
        copy->pixels = DeferredPngPixelData::opaqueCopy(source, w, h);
    copy->opaque = copy->pixels.isValid();
    if (! copy->opaque)
        copy->pixels = DeferredPngPixelData::scaledCopy(source, w, h);
    if (! byRows || copy->pixels.isNull())
        return copy;
    std::vector<int> ends;
    {
        const juce::Image::BitmapData in(copy->pixels, juce::Image::BitmapData::readOnly);
        const auto rowBytes = (size_t) (in.pixelStride * in.width);
        for (int y = 1; y <= in.height; ++y)
            if (y == in.height || std::memcmp(in.getLinePointer(y), in.getLinePointer(y - 1), rowBytes) != 0)
                ends.push_back(y);
        // Worth it only when the rows repeat a lot.
        if ((int) ends.size() * 2 > in.height)
            return copy;
        juce::Image rows(copy->pixels.getFormat(), in.width, (int) ends.size(), false, juce::SoftwareImageType());
        const juce::Image::BitmapData out(rows, juce::Image::BitmapData::writeOnly);
        int first = 0;
        for (size_t i = 0; i < ends.size(); ++i)
        {
            std::memcpy(out.getLinePointer((int) i), in.getLinePointer(first), rowBytes);
            first = ends[i];
        }
        copy->pixels = rows;
    }
    copy->runEnds = std::move(ends);
    return copy;
}

// Copies are shared while anything draws them and go with the last user. One
// being made is waited for rather than made twice; the lock is not held while
// making, so a worker preparing a large copy holds up no other drawing.
struct Claim
{
    // The copy, when it was made already; or the one being made, to wait
    // for; or the promise of this claim's maker to make it.
    std::shared_ptr<const Copy> copy;
    std::shared_future<std::shared_ptr<const Copy>> theirs;
    std::shared_ptr<std::promise<std::shared_ptr<const Copy>>> mine;
};

struct Making
{
    const juce::ImagePixelData* pixels;
    int w, h;
    bool byRows;
    std::shared_future<std::shared_ptr<const Copy>> result;

    bool isFor(const juce::Image& source, int cw, int ch, bool rows) const
    {
        return pixels == source.getPixelData() && w == cw && h == ch && byRows == rows;
    }
};

struct Shared
{
    juce::CriticalSection lock;
    std::vector<std::weak_ptr<const Copy>> made;
    std::vector<Making> making;
};

Shared& shared()
{
    static Shared copies;
    return copies;
}

Claim claimCopy(const juce::Image& source, int w, int h, bool byRows)
{
    Claim claim;
    auto& [lock, made, making] = shared();
    const juce::ScopedLock sl(lock);
    made.erase(std::remove_if(made.begin(), made.end(), [](const auto& m) { return m.expired(); }), made.end());
    for (const auto& m : made)
        if (auto copy = m.lock(); copy != nullptr && copy->source.getPixelData() == source.getPixelData() &&
                                  copy->width == w && copy->height == h && copy->byRows == byRows)
        {
            claim.copy = std::move(copy);
            return claim;
        }
    for (const auto& m : making)
        if (m.isFor(source, w, h, byRows))
        {
            claim.theirs = m.result;
            return claim;
        }
    claim.mine = std::make_shared<std::promise<std::shared_ptr<const Copy>>>();
    making.push_back({source.getPixelData(), w, h, byRows, claim.mine->get_future().share()});
    return claim;
}

// checkOpaque: the copy, if this claim makes it, finds out whether every
// pixel is opaque (a second reading of a backdrop, so only where prepared).
std::shared_ptr<const Copy> takeCopy(const Claim& claim, const juce::Image& source, int w, int h, bool byRows,
                                     bool checkOpaque)
{
    if (claim.copy != nullptr)
        return claim.copy;
    if (claim.theirs.valid())
        return claim.theirs.get();
    auto copy = makeCopy(source, w, h, byRows, checkOpaque);
    {
        auto& [lock, made, making] = shared();
        const juce::ScopedLock sl(lock);
        made.push_back(copy);
        making.erase(std::remove_if(making.begin(), making.end(),
                                    [&](const Making& m) { return m.isFor(source, w, h, byRows); }),
                     making.end());
    }
    claim.mine->set_value(copy);
    return copy;
}

std::shared_ptr<const Copy> sharedCopy(const juce::Image& source, int w, int h, bool byRows)
{
    return takeCopy(claimCopy(source, w, h, byRows), source, w, h, byRows, false);
}

// Shared by the workers prepare starts.
juce::ThreadPool& preparingPool()
{
    static juce::ThreadPool pool(1);
    return pool;
}

bool isWhole(float v)
{
    return std::abs(v - std::round(v)) < 1.0e-3f;
}
} // namespace

struct DrawnSkinImage::Prepared
{
    juce::CriticalSection lock;
    std::shared_ptr<const Copy> copy;
};

void DrawnSkinImage::prepare(int w, int h)
{
    if (source.isNull() || w < 1 || h < 1)
        return;
    auto holder = std::make_shared<Prepared>();
    prepared = holder;
    // The copy a pixel-for-pixel draw wants, as draw() chooses it, claimed
    // here: a paint that comes before the worker starts waits for it.
    auto claim = claimCopy(source, w, h, keepsRuns);
    preparingPool().addJob(
        [holder, claim, image = source, w, h, byRows = keepsRuns]
        {
            auto copy = takeCopy(claim, image, w, h, byRows, true);
            const juce::ScopedLock sl(holder->lock);
            holder->copy = std::move(copy);
        });
}

size_t DrawnSkinImage::keptBytes() const
{
    if (drawn == nullptr || drawn->pixels.isNull())
        return 0;
    const juce::Image::BitmapData px(drawn->pixels, juce::Image::BitmapData::readOnly);
    return (size_t) px.lineStride * (size_t) px.height;
}

bool DrawnSkinImage::isOpaque() const
{
    if (knownOpaque || prepared == nullptr)
        return knownOpaque;
    const juce::ScopedLock sl(prepared->lock);
    return prepared->copy != nullptr && prepared->copy->opaque;
}

void DrawnSkinImage::draw(juce::Graphics& g, juce::Rectangle<float> area, juce::RectanglePlacement placement,
                          float opacity, juce::Point<float> physicalScale)
{
    if (source.isNull())
        return;
    const auto target = placement.appliedTo(source.getBounds().toFloat(), area);
    const float uniform = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto scale = physicalScale.isOrigin() ? juce::Point<float>(uniform, uniform) : physicalScale;
    const int w = juce::jmax(1, juce::roundToInt(target.getWidth() * scale.x));
    const int h = juce::jmax(1, juce::roundToInt(target.getHeight() * scale.y));
    // Runs of rows are drawn as they are kept only where each copy pixel
    // lands on one pixel of the screen; elsewhere the whole copy is resampled.
    const bool pixelForPixel = keepsRuns && physicalScale.isOrigin() && isWhole(uniform) &&
                               isWhole(target.getX() * uniform) && isWhole(target.getY() * uniform) &&
                               isWhole(target.getWidth() * uniform) && isWhole(target.getHeight() * uniform);
    if (drawn == nullptr || drawn->width != w || drawn->height != h || drawn->byRows != pixelForPixel)
    {
        // One being prepared is found, or waited for, among the shared copies.
        // Opaque at one size is opaque at every size.
        knownOpaque = isOpaque();
        drawn = sharedCopy(source, w, h, pixelForPixel);
        knownOpaque = knownOpaque || drawn->opaque;
        prepared.reset();
    }
    if (drawn->pixels.isNull())
        return;
    const auto toTarget = juce::AffineTransform::scale(target.getWidth() / (float) w, target.getHeight() / (float) h)
                              .translated(target.getX(), target.getY());
    const juce::Graphics::ScopedSaveState saved(g);
    g.setOpacity(opacity);
    if (drawn->runEnds.empty())
    {
        g.drawImageTransformed(drawn->pixels, toTarget);
        return;
    }
    // Each run is its one kept row, repeated down the run's rows.
    int first = 0;
    for (size_t i = 0; i < drawn->runEnds.size(); ++i)
    {
        const int end = drawn->runEnds[i];
        const auto rows = juce::Rectangle<float>(0.0f, (float) first, (float) w, (float) (end - first));
        juce::FillType fill(drawn->pixels.getClippedImage({0, (int) i, w, 1}),
                            juce::AffineTransform::translation(0.0f, (float) first).followedBy(toTarget));
        fill.setOpacity(opacity);
        g.setFillType(fill);
        g.fillRect(rows.transformedBy(toTarget));
        first = end;
    }
}

void DrawnSkinDrawable::paint(juce::Graphics& g)
{
    // A picture tinted with an overlay colour is left to the framework.
    if (! getOverlayColour().isTransparent())
    {
        juce::DrawableImage::paint(g);
        return;
    }
    if (getImage().isNull() || getOpacity() <= 0.0f)
        return;
    // The button stretches its picture by this drawable's own transform, and
    // unevenly when the button's shape differs from the picture's.
    const auto t = getTransform();
    const float own = std::sqrt(std::abs(t.getDeterminant()));
    const float outer = own > 0.0f ? g.getInternalContext().getPhysicalPixelScaleFactor() / own : 1.0f;
    const juce::Point<float> scale(outer * std::hypot(t.mat00, t.mat10), outer * std::hypot(t.mat01, t.mat11));
    drawn.draw(g, getImage().getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, getOpacity(), scale);
}
