// Draws the control gallery from the built-in skin into PNGs at 1x and 2x.
//
//   kr5_gallery <folder>

#include "ControlGallery.h"

#include "model/UiTextTable.h"
#include "skin/QvsLookAndFeel.h"
#include "skin/SkinManager.h"

#include <iostream>

namespace
{
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: kr5_gallery <folder>" << std::endl;
        return 2;
    }
    // With an application factory set, the framework installs its own X error
    // handlers instead of Xlib's, which exits on the first harmless error.
    juce::JUCEApplicationBase::createInstance = &noApplication;
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    folder.createDirectory();
    int status = 0;
    {
        SkinManager skin;
        const auto loaded = ControlGallery::loadBuiltInSkin(skin);
        if (loaded.failed())
        {
            std::cerr << "kr5_gallery: " << loaded.getErrorMessage() << std::endl;
            return 1;
        }
        // As the program starts: the look-and-feel first, then the styles.
        QvsLookAndFeel lookAndFeel;
        lookAndFeel.applySkin(skin);
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        Kr5ControlManager styles;
        styles.loadFromSkin(&skin);
        ControlGallery gallery(skin, styles);
        for (float scale : {1.0f, 2.0f})
        {
            const auto file = folder.getChildFile("control-gallery-" + juce::String((int) scale) + "x.png");
            if (! writePng(gallery.createComponentSnapshot(gallery.getLocalBounds(), true, scale), file))
            {
                std::cerr << "kr5_gallery: cannot write " << file.getFullPathName() << std::endl;
                status = 1;
            }
        }
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    Kr5EffectManager::deleteInstance();
    UiTextTable::deleteInstance();
    return status;
}
