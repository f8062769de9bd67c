// A new user's first minutes, on a machine without MIDI hardware: the whole
// program starts against the simulated unit, shows its preset, and a turn of
// a knob on the Delay's page reaches the unit, which still holds the value
// when the block is selected again. The screen is photographed from the X
// server after the turn.

#include "ConnectedProgram.h"
#include "app/SimulatedUnitPorts.h"
#include "editor/ControlUnitContent.h"
#include "widgets/MorvikFxMeter.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSRotaryKnob.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::Image grabScreen(const juce::File& file)
{
    file.deleteFile();
    juce::ChildProcess p;
    if (p.start(juce::StringArray{"import", "-window", "root", "png:" + file.getFullPathName()}))
        p.waitForProcessToFinish(20000);
    return juce::ImageFileFormat::loadFrom(file);
}

// The pointer is drawn in the theme's amber accent (dimmer where smoothed).
bool isPointer(juce::Colour c)
{
    return c.getRed() > 150 && c.getGreen() > 100 && c.getRed() > c.getBlue() + 100 && c.getGreen() > c.getBlue() + 60;
}

// A point on the knob's pointer line at the angle (0 straight up, clockwise),
// in screen coordinates.
juce::Point<int> pointerPoint(const QVSRotaryKnob& knob, float angle)
{
    const auto top = knob.getKnobTopRect().toFloat();
    const auto centre = knob.localPointToGlobal(top.getCentre());
    const float radius = top.getWidth() * 0.2f;
    return juce::Point<float>(centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)).roundToInt();
}

QVSRotaryKnob* firstKnob(EffectEditorContent& page)
{
    for (auto* c : page.getView().getWidgets())
        if (auto* knob = dynamic_cast<QVSRotaryKnob*>(c); knob != nullptr && knob->isShowing() && knob->isEnabled())
            return knob;
    return nullptr;
}
} // namespace

TEST(WholeProgramConnected, ANewUsersKnobTurnReachesTheUnitAndTheScreenShowsIt)
{
    auto* program = ConnectedProgram::get();
    ASSERT_NE(program, nullptr);
    auto& unit = program->unit();
    auto* window = &program->window();
    auto& driver = *program->driver;

    auto* strip = window->getContent()->getControlUnit();
    EXPECT_TRUE(strip->getPresetNameField()->getText().isNotEmpty());
    EXPECT_TRUE(strip->getFirmwareLabel()->getText().contains(" - FW "));
    const auto grid = unit.getGrid();
    for (int i = 0; i < GridUnitContent::cellCount; ++i)
        EXPECT_EQ(driver.grid()->getCellBlockId(i), grid[(size_t) i]) << "cell " << i;

    PageTourDriver::Family delay;
    for (const auto& f : PageTourDriver::families())
        if (f.name == "Delay")
            delay = f;
    ASSERT_NE(delay.layout, nullptr);
    ASSERT_TRUE(driver.open(delay));
    auto& page = *driver.page();
    auto* knob = firstKnob(page);
    ASSERT_NE(knob, nullptr) << "the Delay's first page has a knob";
    const auto parameter = knob->getParameterId();
    const auto before = unit.getParamValue(delay.blockId, parameter);

    // Ten steps up, as the arrow key turns it.
    const auto sets = driver.countOf(endCodeOf(requestSetParam));
    for (int i = 0; i < 10; ++i)
        knob->keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    ASSERT_TRUE(PageTourDriver::waitFor(
        [&] { return driver.countOf(endCodeOf(requestSetParam)) > sets && ! PageTourDriver::anyRequestActive(); },
        10000));
    const auto held = unit.getParamValue(delay.blockId, parameter);
    EXPECT_NE(held, before) << "the unit took the turn";
    // The knob stands where the unit's 7-bit position puts it.
    const int onePosition = 65534 / 127 + 1;
    EXPECT_NEAR(knob->getValue(), held, onePosition);

    // Away and back: the page reads the block again and shows what the unit holds.
    PageTourDriver::Family other;
    for (const auto& f : PageTourDriver::families())
        if (f.name == "Compressor")
            other = f;
    ASSERT_TRUE(driver.open(other));
    ASSERT_TRUE(driver.open(delay));
    knob = firstKnob(page);
    ASSERT_NE(knob, nullptr);
    ASSERT_EQ(knob->getParameterId(), parameter);
    EXPECT_NEAR(knob->getValue(), held, onePosition) << "read back after reselecting the block";

    const auto folder = juce::File(KR5_SOURCE_DIR).getChildFile("build/screenshots");
    folder.createDirectory();
    const auto shot = grabScreen(folder.getChildFile("editor-after-knob-turn.png"));
    ASSERT_TRUE(shot.isValid());
    const auto at = pointerPoint(*knob, knob->getAngle());
    const auto away = pointerPoint(*knob, knob->getAngle() + juce::MathConstants<float>::pi);
    EXPECT_TRUE(isPointer(shot.getPixelAt(at.x, at.y))) << "pointer at " << shot.getPixelAt(at.x, at.y).toString();
    EXPECT_FALSE(isPointer(shot.getPixelAt(away.x, away.y))) << "and not opposite it";

    // The strip's CPU field shows the load the unit reported for its preset.
    auto* field = strip->getCpuField();
    auto* meter = strip->getCpuMeter();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(meter, nullptr);
    int load = 0;
    {
        auto* manager = PresetManager::getInstance();
        const juce::ScopedLock lock(manager->cpuLock);
        load = manager->cpuLoad;
    }
    EXPECT_GT(load, 0);
    EXPECT_EQ(field->getText(), juce::String(load) + " %");
    const auto m = meter->getScreenBounds();
    const int edge = m.getX() + m.getWidth() * load / 100;
    const auto inside = shot.getPixelAt(edge - 3, m.getCentreY());
    const auto past = shot.getPixelAt(edge + 4, m.getCentreY());
    EXPECT_GT(inside.getGreen(), 120) << "inside the CPU fill " << inside.toString();
    EXPECT_LT(past.getGreen(), 40) << "past the CPU fill " << past.toString();
}
