/*
 * Builds the archive that a test program starts from: a skin with a title bar, a block layout, and
 * an image for each file name the skin gives. The constants repeat the positions, colours and
 * height written in the skin text, so that tests can compare them with what is drawn. Nothing ties
 * the two together, so a change to one needs the same change in the other.
 */
#pragma once

#include "ShellRig.h"

// A start-up archive whose skin has a title bar: window buttons, the link
// icons and the three extra buttons, each image one colour so a snapshot
// tells them apart.
namespace TitleBarArchive
{
const juce::Colour gradientTop{0xFF102030};
const juce::Colour gradientBtm{0xFF506070};
const juce::Colour linkOn{0xFF20E020};
const juce::Colour linkOff{0xFFE02020};
const juce::Colour textColour{0xFFE0E0E0};
constexpr int height = 30;
constexpr int iconX = 4, iconY = 7, iconSize = 16;
// A negative x counts from the right end of the title bar: in a bar 800 wide, the close button
// stands at 800 - 25 = 775. The button size is not in the skin text; it comes from the images,
// which archive() makes buttonSize wide.
constexpr int closeX = -25, maximiseX = -50, minimiseX = -75, buttonY = 3, buttonSize = 20;
constexpr int netbookX = -110, pauseX = 200;

inline const char* skin()
{
    // Pause and settings share position 200 on purpose, since just one of them shows at a time,
    // depending on the link. An image name added here needs an addPng line in archive().
    return R"(<SKIN skinEngineVersion="2.0" skin="resources.zip">
  <TitlebarSkin gradientTop="FF102030" gradientBtm="FF506070" height="30">
    <Widget name="connectedIcon" iconConnected="linkOn.png" iconDisconnected="linkOff.png"
            positionX="4" positionY="7" fontColor="FFE0E0E0" fontSize="14"/>
    <Widget name="closeButton" toolTip="Close" positionX="-25" positionY="3"
            upImage="close.png" overImage="close.png" downImage="close.png"/>
    <Widget name="maximizeButton" toolTip="Maximise" positionX="-50" positionY="3"
            upImage="max.png" overImage="max.png" downImage="max.png"
            upImageOn="restore.png" overImageOn="restore.png" downImageOn="restore.png"/>
    <Widget name="minimizeButton" toolTip="Minimise" positionX="-75" positionY="3"
            upImage="min.png" overImage="min.png" downImage="min.png"/>
    <Widget name="netbookButton" positionX="-110" positionY="3" upImage="netbook.png"/>
    <Widget name="pauseButton" positionX="200" positionY="3" upImage="pause.png" upImageOn="pauseOn.png"/>
    <Widget name="settingsButton" positionX="200" positionY="3" upImage="settings.png"/>
  </TitlebarSkin>
</SKIN>)";
}

inline TestArchive archive()
{
    return TestArchive()
        .addText("__components.xml", skin())
        .addText("__block_layout.xml", TestArchive::goodLayout)
        .addPng("missing_image_release.png", juce::Colours::magenta)
        .addPng("linkOn.png", linkOn, iconSize)
        .addPng("linkOff.png", linkOff, iconSize)
        .addPng("close.png", juce::Colour(0xFFC00000), buttonSize)
        .addPng("max.png", juce::Colour(0xFF00C000), buttonSize)
        .addPng("restore.png", juce::Colour(0xFF00C0C0), buttonSize)
        .addPng("min.png", juce::Colour(0xFF0000C0), buttonSize)
        .addPng("netbook.png", juce::Colour(0xFFC0C000), buttonSize)
        .addPng("pause.png", juce::Colour(0xFFC000C0), buttonSize)
        .addPng("pauseOn.png", juce::Colour(0xFFFFFFFF), buttonSize)
        .addPng("settings.png", juce::Colour(0xFF808080), buttonSize);
}
} // namespace TitleBarArchive
