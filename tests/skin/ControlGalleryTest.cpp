/*
 * Checks the control gallery by its pixels. The suite loads the built-in skin, reads the styles,
 * builds the gallery and takes one snapshot, and the tests then read these shared statics.
 * Pictures are checked by comparing a chosen opaque pixel with the snapshot, captions by counting
 * pixels near the text colour. Positions inside a control are moved by the control's own position,
 * since the snapshot covers the whole gallery.
 */
#include "ControlGallery.h"

#include "skin/SkinManager.h"

#include <gtest/gtest.h>

namespace
{
// The gallery from the built-in skin, drawn once at 1x.
class ControlGalleryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        skin = std::make_unique<SkinManager>();
        ASSERT_TRUE(ControlGallery::loadBuiltInSkin(*skin).wasOk());
        styles = std::make_unique<Kr5ControlManager>();
        styles->loadFromSkin(skin.get());
        gallery = std::make_unique<ControlGallery>(*skin, *styles);
        // A scale of 1.0 makes one snapshot pixel one component unit, so layout coordinates index
        // the picture directly.
        shot = gallery->createComponentSnapshot(gallery->getLocalBounds(), true, 1.0f);
    }
    static void TearDownTestSuite()
    {
        // Released in the reverse of the order they were built: the gallery was handed the skin
        // and the styles, and the styles were handed a pointer to the skin.
        shot = {};
        gallery.reset();
        styles.reset();
        skin.reset();
    }

    // The picture's own pixel, drawn where its control puts it.
    static void expectDrawn(const juce::Image& picture, juce::Point<int> at, juce::Point<int> inPicture,
                            const juce::String& what)
    {
        const auto expected = picture.getPixelAt(inPicture.x, inPicture.y);
        // A translucent pixel would blend with what lies under it and could not be expected to
        // match the source colour.
        ASSERT_EQ(expected.getAlpha(), 255) << what << ": probe an opaque pixel";
        const auto actual = shot.getPixelAt(at.x + inPicture.x, at.y + inPicture.y);
        EXPECT_EQ(actual.getARGB(), expected.getARGB()) << what;
    }

    // Pixels of text colour inside the area: the caption was drawn there.
    static int inkIn(juce::Rectangle<int> area, juce::Colour text)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = shot.getPixelAt(x, y);
                // A difference of up to 39 per channel still counts, which lets in some of the
                // blended edge pixels of smoothed text.
                count += std::abs(p.getRed() - text.getRed()) < 40 && std::abs(p.getBlue() - text.getBlue()) < 40 &&
                                 std::abs(p.getGreen() - text.getGreen()) < 40
                             ? 1
                             : 0;
            }
        return count;
    }

    static std::unique_ptr<SkinManager> skin;
    static std::unique_ptr<Kr5ControlManager> styles;
    static std::unique_ptr<ControlGallery> gallery;
    static juce::Image shot;
};

std::unique_ptr<SkinManager> ControlGalleryTest::skin;
std::unique_ptr<Kr5ControlManager> ControlGalleryTest::styles;
std::unique_ptr<ControlGallery> ControlGalleryTest::gallery;
juce::Image ControlGalleryTest::shot;
} // namespace

TEST_F(ControlGalleryTest, BuildsEveryControlAndNoPictureIsMissing)
{
    EXPECT_EQ(gallery->dropDowns.size(), 20);
    EXPECT_EQ(gallery->switches.size(), 10);
    EXPECT_EQ(gallery->records.size(), 6);
    EXPECT_NE(gallery->divider, nullptr);
    int placeholder = 0;
    // Opaque magenta marks a picture that was not found; a single such pixel anywhere fails the
    // test.
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            placeholder += shot.getPixelAt(x, y) == juce::Colour(0xFFFF00FF) ? 1 : 0;
    EXPECT_EQ(placeholder, 0);
}

TEST_F(ControlGalleryTest, DropDownFieldsAndCaptionsSitWhereTheLayoutPutsThem)
{
    const auto& style = styles->getDropDownStyle();
    // Indexed by the look's fieldSize, so the order here has to follow that numbering: 0 is small,
    // 3 is huge.
    const juce::Image* fields[] = {&style.fieldBackgroundSmall, &style.fieldBackground, &style.fieldBackgroundLarge,
                                   &style.fieldBackgroundHuge};
    for (auto* d : gallery->dropDowns)
    {
        const auto what = d->getLabelText() + " at " + juce::String(d->getLook().labelPosition);
        const auto field = d->getFieldRect() + d->getPosition();
        expectDrawn(*fields[d->getLook().fieldSize], field.getPosition(), {4, 4}, what);
        const auto up = d->getUpButtonRect() + d->getPosition();
        expectDrawn(style.buttonUp, up.getPosition(), {1, 6}, what + " up button");
        if (d->getLook().labelLines > 0)
        {
            EXPECT_GT(inkIn(d->getLabelRect() + d->getPosition(), juce::Colour(style.labelFontColor)), 10) << what;
        }
        EXPECT_GT(inkIn(field, juce::Colour(style.fieldFontColor)), 10) << what << ": the value";
    }
}

TEST_F(ControlGalleryTest, SwitchesShowTheirStatePictureAndCaption)
{
    for (auto* toggle : gallery->switches)
    {
        const auto& picture = toggle->isOn() ? toggle->getOnImage() : toggle->getOffImage();
        const auto where = toggle->getPosition() + toggle->getLook().buttonRect.getPosition();
        const auto what = toggle->getLook().labels[0].text + juce::String(toggle->isOn() ? " on" : " off");
        expectDrawn(picture, where, picture.getBounds().getCentre(), what);
        // A second point, a quarter in from the top left, can tell apart two pictures that are
        // alike in the centre. A 60 by 30 picture is probed at 30, 15 and then at 15, 7.
        expectDrawn(picture, where, {picture.getWidth() / 4, picture.getHeight() / 4}, what);
        for (const auto& label : toggle->getLook().labels)
            if (label.text.isNotEmpty())
            {
                // Captions with stateColours change colour with the switch; the others are looked
                // for in one colour in both states.
                EXPECT_GT(inkIn(label.area + toggle->getPosition(),
                                juce::Colour(label.stateColours ? (toggle->isOn() ? label.onColour : label.offColour)
                                                                : label.colour)),
                          3)
                    << what << " " << label.text;
            }
    }
}

TEST_F(ControlGalleryTest, RecordViewsDrawEachPictureAndCaptionWhereItsRecordPlacesThem)
{
    for (auto* view : gallery->records)
    {
        const auto& pictures = view->pictures;
        for (int i = 0; i < pictures.size(); ++i)
        {
            const auto& p = pictures.getReference(i);
            // Pictures drawn at another width or from a part of their source are passed over, as
            // their pixels do not map one to one onto the snapshot.
            if (p.area.getWidth() != p.image.getWidth() || ! p.source.isEmpty())
                continue;
            // The first opaque pixel of the picture's middle row that no later picture covers.
            const int y = p.image.getHeight() / 2;
            for (int x = 0; x < p.image.getWidth(); ++x)
            {
                const auto point = p.area.getPosition() + juce::Point<int>(x, y);
                // Later pictures are painted over earlier ones, so a point inside a later area is
                // skipped even if that picture is transparent there. A picture with no free opaque
                // pixel in its middle row goes unchecked.
                bool covered = false;
                for (int j = i + 1; j < pictures.size(); ++j)
                    covered = covered || pictures.getReference(j).area.contains(point);
                if (p.image.getPixelAt(x, y).getAlpha() == 255 && ! covered)
                {
                    expectDrawn(p.image, view->getPosition() + p.area.getPosition(), {x, y}, view->getName());
                    break;
                }
            }
        }
        for (const auto& t : view->texts)
            EXPECT_GT(inkIn(t.area + view->getPosition(), t.colour), 3) << view->getName() << " " << t.text;
    }
}
