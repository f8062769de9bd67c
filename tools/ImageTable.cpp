/*
 * Gathers the rows of every image group into one table and turns a single row into pixels. The
 * table is built on the first call of imageTable() and shared afterwards; building it draws
 * nothing, as a row's function runs only when render() is given that row.
 */
#include "ImageTable.h"
#include "ChromeImages.h"
#include "ControlImages.h"
#include "DialogImages.h"
#include "OverlayImages.h"
#include "EffectPaneImages.h"
#include "ExchangeImages.h"
#include "FootswitchImages.h"
#include "GridImages.h"
#include "StripImages.h"
#include "PageImages.h"
#include "PreferencesImages.h"
#include "Theme.h"
#include "UpdateImages.h"
#include "ManageImages.h"
#include "CabEasySetupImages.h"

namespace
{
void drawMissingImage(juce::Graphics& g, juce::Rectangle<float>)
{
    g.fillAll(Theme::Colours::placeholder);
}
} // namespace

const std::vector<ImageRow>& imageTable()
{
    static const std::vector<ImageRow> rows = []
    {
        std::vector<ImageRow> table{
            {"missing_image_release.png", 32, 32, drawMissingImage},
        };
        addControlImages(table);
        addChromeImages(table);
        addGridImages(table);
        addStripImages(table);
        addUpdateImages(table);
        addPageImages(table);
        addEffectPaneImages(table);
        addFootswitchImages(table);
        addPreferencesImages(table);
        addOverlayImages(table);
        addDialogImages(table);
        addExchangeImages(table);
        addManageImages(table);
        addCabEasySetupImages(table);
        return table;
    }();
    return rows;
}

juce::Image render(const ImageRow& row)
{
    // The canvas is cleared to transparent, so whatever a row leaves unpainted stays see-through.
    // The software type keeps the pixels in plain memory on every platform.
    juce::Image image(juce::Image::ARGB, row.width, row.height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    row.draw(g, image.getBounds().toFloat());
    return image;
}
