// Text boxes and the framework's file chooser in the built-in skin take the
// theme's dark field and pane colours, never the framework's white.

#include "Kr5Resources.h"
#include "skin/QvsLookAndFeel.h"
#include "skin/SkinManager.h"
#include "tools/Theme.h"

#include <gtest/gtest.h>

namespace
{
namespace C = Theme::Colours;

struct BuiltInLook
{
    // Reads the skin from the resource array built into the program. The stream is told not to
    // copy that array, and the archive owns the stream and deletes it. The archive itself lives
    // only until the constructor returns.
    BuiltInLook()
    {
        juce::ZipFile archive(
            new juce::MemoryInputStream(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize, false),
            true);
        // Stays empty when the entry is absent or cannot be opened. loadSkin is then called with
        // an empty block, so its result is what the test reports.
        juce::MemoryBlock text;
        if (const auto* entry = archive.getEntry("__components.xml"))
            if (std::unique_ptr<juce::InputStream> in(archive.createStreamForEntry(*entry)); in != nullptr)
                in->readIntoMemoryBlock(text);
        EXPECT_TRUE(skin.loadSkin(text, archive).wasOk());
        look.applySkin(skin);
    }

    // Declared before look, so look is destroyed first, while the skin it was given still exists.
    SkinManager skin;
    QvsLookAndFeel look;
};

// Share of the snapshot's pixels that are nearly white.
float whiteShare(const juce::Image& image)
{
    // Counts every pixel, then divides by at least 1, so an empty image gives 0 and not a division
    // by zero.
    int white = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getPerceivedBrightness() > 0.92f)
                ++white;
    return (float) white / (float) juce::jmax(1, image.getWidth() * image.getHeight());
}
} // namespace

TEST(FieldColours, TextBoxesAndTheFileChooserTakeTheThemesColours)
{
    BuiltInLook b;
    auto& look = b.look;
    using T = juce::TextEditor;
    using F = juce::FileBrowserComponent;
    using D = juce::DirectoryContentsDisplayComponent;
    // Pairs a framework colour id with the theme colour it must have. The last column names the
    // part in a failure message.
    const struct
    {
        int id;
        juce::Colour expected;
        const char* what;
    } colours[] = {
        {T::backgroundColourId, C::sunken, "text box"},
        {T::textColourId, C::text, "text box text"},
        {T::highlightColourId, C::accent.withAlpha(0.4f), "text box selection"},
        {T::highlightedTextColourId, C::text, "selected text"},
        {T::outlineColourId, C::line, "text box outline"},
        {T::focusedOutlineColourId, C::accent, "text box focus"},
        {juce::CaretComponent::caretColourId, C::accent, "caret"},
        {juce::Label::backgroundWhenEditingColourId, C::sunken, "label editor"},
        {juce::Label::textWhenEditingColourId, C::text, "label editor text"},
        {juce::ListBox::backgroundColourId, C::pane, "file list"},
        {juce::ListBox::outlineColourId, C::line, "file list outline"},
        {D::textColourId, C::text, "file names"},
        {D::highlightColourId, C::raisedOver, "chosen file"},
        {D::highlightedTextColourId, C::accent, "chosen file's name"},
        {F::currentPathBoxBackgroundColourId, C::raised, "folder box"},
        {F::currentPathBoxTextColourId, C::text, "folder box text"},
        {F::currentPathBoxArrowColourId, C::caption, "folder box arrow"},
        {F::filenameBoxBackgroundColourId, C::sunken, "file name box"},
        {F::filenameBoxTextColourId, C::text, "file name box text"},
        {juce::ComboBox::backgroundColourId, C::raised, "drop-down"},
        {juce::ComboBox::textColourId, C::text, "drop-down text"},
        {juce::FileChooserDialogBox::titleTextColourId, C::text, "chooser title"},
    };
    // Compares the colours as text, so a failure prints both in hexadecimal, and goes on to the
    // remaining rows after one fails.
    for (const auto& c : colours)
        EXPECT_EQ(look.findColour(c.id).toString(), c.expected.toString()) << c.what;

    // Drawn, a text box and a file browser show dark fields.
    juce::TextEditor editor;
    editor.setLookAndFeel(&look);
    editor.setBounds(0, 0, 120, 24);
    editor.setText("Clean 1");
    const auto box = editor.createComponentSnapshot(editor.getLocalBounds());
    // Ten pixels from the right edge at half height, well past the end of the short text, so only
    // the box's ground is sampled.
    EXPECT_EQ(box.getPixelAt(110, 12).toString(), C::sunken.toString());
    // The editor does not own the look-and-feel, so it lets go of it while look is still alive.
    editor.setLookAndFeel(nullptr);

    juce::FileBrowserComponent browser(F::openMode | F::canSelectFiles,
                                       juce::File::getSpecialLocation(juce::File::tempDirectory), nullptr, nullptr);
    browser.setLookAndFeel(&look);
    browser.setBounds(0, 0, 500, 300);
    const auto shot = browser.createComponentSnapshot(browser.getLocalBounds());
    // The folder's contents differ between machines, so a share is checked: of 500 x 300 = 150000
    // pixels, fewer than 1500 may be nearly white.
    EXPECT_LT(whiteShare(shot), 0.01f) << "no white fields";
    browser.setLookAndFeel(nullptr);
}
