/*
 * Shows a level as a partly revealed picture; the timer polls the source into setLevel(), which
 * sets the fraction paint() reveals.
 */
#include "widgets/MorvikFxMeter.h"

void MorvikFxMeter::setLevel(double newLevel)
{
    // A rise shows at once. Otherwise each call multiplies the old level by the decay, so 0.5
    // becomes 0.45 even if the new level is 0; at 0.001 or less it drops to 0.
    if (newLevel > level || decayFactor == 0.0)
        level = newLevel;
    else
        level = level > (double) 0.001f ? level * decayFactor : 0.0;
    // With the default multiplier of 10, a level of 0.05 fills half the bar and 0.1 fills it.
    fillFraction = juce::jlimit(0.0, 1.0, multiplier * level);
    repaint();
}

void MorvikFxMeter::timerCallback()
{
    if (levelSource != nullptr)
        setLevel(levelSource->currentLevel());
    if (manual)
        stopTimer();
    else
        startTimer(100);
}

void MorvikFxMeter::paint(juce::Graphics& g)
{
    if (appearance.backgroundImage.isValid())
        g.drawImageWithin(appearance.backgroundImage, appearance.imageOffsetX, appearance.imageOffsetY, getWidth(),
                          getHeight(), juce::RectanglePlacement::centred);
    // The same width serves as target and source, so the picture is uncovered rather than
    // squeezed.
    const auto w = (int) (appearance.fillWidth * fillFraction);
    if (appearance.fillImage.isValid() && w > 0)
        g.drawImage(appearance.fillImage, appearance.imageOffsetX, appearance.imageOffsetY, w, getHeight(), 0, 0, w,
                    appearance.fillHeight);
}
