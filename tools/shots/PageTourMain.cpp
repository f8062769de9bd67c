// The page tour: the real editor window from the built-in archive, connected
// to the simulated unit, shows one block of every effect-page family and
// writes a PNG of each family's first page:
//
//   kr5_page_tour <folder> [--all-pages]
//
// --all-pages adds a picture of every other tab the block offers. Beside the
// pictures, page-tour.txt lists each picture's page widgets with their bounds
// in the picture, one per line: picture, x, y, width, height, kind, name (tab
// separated), so the pictures can be checked by a program. Run it under a
// headless X server (scripts/shots).

#include "Kr5Resources.h"
#include "tests/PageTourDriver.h"
#include "app/ApplicationShell.h"
#include "midi/UserNotifier.h"
#include "widgets/MorvikFxMeter.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSDropDownEx.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/QVSRotaryKnob.h"
#include "widgets/QVSSliderComponent.h"
#include "widgets/QVSToggleButton.h"

#include <cstdlib>
#include <iostream>

namespace
{
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

const char* kindOf(juce::Component* c)
{
    if (dynamic_cast<QVSRotaryKnob*>(c) != nullptr)
        return "knob";
    if (dynamic_cast<QVSDropDownEx*>(c) != nullptr)
        return "dropdown";
    if (dynamic_cast<QVSSliderComponent*>(c) != nullptr)
        return "slider";
    if (dynamic_cast<QVSToggleButton*>(c) != nullptr)
        return "toggle";
    if (dynamic_cast<QVSLabelComponent*>(c) != nullptr)
        return "label";
    if (dynamic_cast<MorvikFxReadout*>(c) != nullptr)
        return "readout";
    if (dynamic_cast<MorvikFxMeter*>(c) != nullptr)
        return "meter";
    return "other";
}

juce::String fileNameOf(const juce::String& family, int tab, const juce::String& pageName)
{
    auto name = "page-" + family.replaceCharacter(' ', '-');
    if (tab > 0)
        name << "-" << tab << "-"
             << pageName.retainCharacters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    return name + ".png";
}

// A box in a tour nobody watches is a fault: it is printed and counted.
struct PrintingNotifier : UserNotifier
{
    void warn(const juce::String& title, const juce::String& message, const juce::String&) override
    {
        std::cerr << "kr5_page_tour: box \"" << title << "\": " << message.replace("\n", " ") << std::endl;
        ++boxes;
    }
    void ask(const juce::String& title, const juce::String& message, const juce::String&, const juce::String&,
             std::function<void(bool)> onAnswer) override
    {
        warn(title, message, {});
        if (onAnswer)
            onAnswer(false);
    }
    void setBusy(bool) override {}
    bool isBusy() const override { return false; }
    int boxes = 0;
};

class Tour
{
public:
    Tour(MainAppWindow& w, const juce::File& f, Kr5TooltipWindow* t) : window(w), folder(f), tips(t), driver(w) {}

    int run(bool allPages)
    {
        PrintingNotifier notifier;
        const ScopedUserNotifier quiet(notifier);
        if (! driver.waitConnected())
        {
            std::cerr << "kr5_page_tour: the editor did not connect to the simulated unit" << std::endl;
            return 1;
        }
        int failures = 0;
        for (const auto& family : PageTourDriver::families())
        {
            if (! driver.open(family))
            {
                std::cerr << "kr5_page_tour: " << family.name << " (block " << family.blockId
                          << ") did not show its page" << std::endl;
                ++failures;
                continue;
            }
            auto* page = driver.page();
            const int tabs = driver.visibleTabs();
            const int first = firstTab();
            failures += picture(family, 0) ? 0 : 1;
            std::cout << family.name << ": block " << family.blockId << ", " << tabs << " tabs, "
                      << page->getView().getWidgets().size() << " widgets on the first page" << std::endl;
            if (! allPages)
                continue;
            for (int t = 0; t < page->getView().getTabs().size(); ++t)
            {
                if (t == first || ! page->getView().getTabs()[t]->isVisible())
                    continue;
                if (! driver.showTab(t))
                    continue;
                failures += picture(family, t) ? 0 : 1;
                closeOverlays();
            }
        }
        failures += judgedStates();
        const auto list = folder.getChildFile("page-tour.txt");
        if (! list.replaceWithText(manifest))
        {
            std::cerr << "kr5_page_tour: cannot write " << list.getFullPathName() << std::endl;
            ++failures;
        }
        return failures == 0 && notifier.boxes == 0 ? 0 : 1;
    }

private:
    static PageTourDriver::Family familyNamed(const juce::String& name)
    {
        for (const auto& f : PageTourDriver::families())
            if (f.name == name)
                return f;
        return {};
    }

    // States judged by eye besides the first pages: the curves of the delay's
    // and the reverb's EQ, the filter of type NULL, and the tip of a knob.
    int judgedStates()
    {
        int failures = 0;
        for (const juce::String name : {"Delay", "Reverb"})
        {
            const auto family = familyNamed(name);
            const int tab = family.layout != nullptr && driver.open(family) ? driver.page()->findPageTab("EQ") : -1;
            if (tab < 0 || ! driver.showTab(tab) || ! picture(family, tab, "page-" + name + "-EQ.png"))
            {
                std::cerr << "kr5_page_tour: no picture of the " << name << "'s EQ page" << std::endl;
                ++failures;
            }
        }
        // The delay's first band raised by about 12 dB: a peak at its 1 kHz.
        const auto delay = familyNamed("Delay");
        if (delay.layout == nullptr || ! driver.open(delay) || ! driver.showTab(driver.page()->findPageTab("EQ")) ||
            ! setFirstPageValue(delay, "DELAY_GAIN1", 60291) || ! picture(delay, 0, "page-Delay-EQ-raised.png"))
        {
            std::cerr << "kr5_page_tour: no picture of the Delay's raised EQ" << std::endl;
            ++failures;
        }

        const auto filter = familyNamed("Filter");
        if (filter.layout == nullptr || ! driver.open(filter) || ! setFirstPageValue(filter, "FILTER_TYPE", 0) ||
            ! picture(filter, 0, "page-Filter-Null.png"))
        {
            std::cerr << "kr5_page_tour: no picture of the Filter of type NULL" << std::endl;
            ++failures;
        }

        const auto drive = familyNamed("Drive");
        if (drive.layout == nullptr || ! driver.open(drive) || ! tooltipPicture("knob-tooltip.png"))
        {
            std::cerr << "kr5_page_tour: no picture of a knob's tooltip" << std::endl;
            ++failures;
        }
        return failures;
    }

    // The value set at the unit as the page would, the page's curve redrawn.
    bool setFirstPageValue(const PageTourDriver::Family& family, const char* symbol, uint16_t value)
    {
        auto* layouts = Kr5EffectLayoutManager::getInstanceWithoutCreating();
        auto* page = driver.page();
        const auto id = layouts != nullptr ? layouts->getParameterIndex(family.blockType, symbol) : -1;
        if (id < 0 || ! page->startSetParam(family.blockId, (int16_t) id, value, 1))
            return false;
        driver.pump(20);
        PageTourDriver::waitFor([] { return ! PageTourDriver::anyRequestActive(); }, 10000);
        page->startGraphQuery();
        driver.pump(20);
        return PageTourDriver::waitFor([] { return ! PageTourDriver::anyRequestActive(); }, 10000);
    }

    // The tip the first knob of the page shows, drawn where the framework's
    // tip window stands over the editor.
    bool tooltipPicture(const juce::String& name)
    {
        QVSRotaryKnob* knob = nullptr;
        for (auto* c : driver.page()->getView().getWidgets())
            if (auto* k = dynamic_cast<QVSRotaryKnob*>(c); knob == nullptr && k != nullptr && k->isShowing())
                knob = k;
        if (knob == nullptr || tips == nullptr || knob->getTooltip().isEmpty())
            return false;
        const auto at = knob->localPointToGlobal(knob->getLocalBounds().getCentre());
        tips->displayTip(at, knob->getTooltip());
        driver.pump(50);
        auto image = window.createComponentSnapshot(window.getLocalBounds(), true);
        const bool shown = tips->isShowing();
        if (shown)
        {
            juce::Graphics g(image);
            g.drawImageAt(tips->createComponentSnapshot(tips->getLocalBounds(), true),
                          tips->getScreenX() - window.getScreenX(), tips->getScreenY() - window.getScreenY());
        }
        const bool written = write(name, image);
        tips->hideTip();
        return written && shown;
    }

    bool write(const juce::String& name, const juce::Image& image)
    {
        const auto file = folder.getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream(image, out))
        {
            std::cerr << "kr5_page_tour: cannot write " << file.getFullPathName() << std::endl;
            return false;
        }
        return true;
    }

    // The tab shown after a block is opened: the page the picture shows.
    int firstTab() const
    {
        auto* page = driver.page();
        for (int t = 0; t < page->getView().getTabs().size(); ++t)
            if (page->getView().getTabs()[t]->getToggleState())
                return t;
        return 0;
    }

    // A tab that opens an overlay (the sequencer's) over the window: closed,
    // as a person would, before the next tab.
    void closeOverlays()
    {
        auto* content = window.getContent();
        if (! content->isAnyOverlayVisible())
            return;
        content->closeAllOverlays();
        driver.pump(20);
        PageTourDriver::waitFor([] { return ! PageTourDriver::anyRequestActive(); }, 10000);
    }

    bool picture(const PageTourDriver::Family& family, int tab, juce::String name = {})
    {
        auto* page = driver.page();
        const auto pageName =
            tab < page->getView().getTabs().size() ? page->getView().getTabs()[tab]->getButtonText() : juce::String();
        if (name.isEmpty())
            name = fileNameOf(family.name, tab, pageName);
        driver.pump(50);
        if (! write(name, window.createComponentSnapshot(window.getLocalBounds(), true)))
            return false;
        for (auto* widget : page->getView().getWidgets())
        {
            if (widget == nullptr || ! widget->isShowing())
                continue;
            const auto r = window.getLocalArea(widget, widget->getLocalBounds());
            manifest << name << "\t" << r.getX() << "\t" << r.getY() << "\t" << r.getWidth() << "\t" << r.getHeight()
                     << "\t" << kindOf(widget) << "\t" << widget->getName() << "\n";
        }
        return true;
    }

    MainAppWindow& window;
    juce::File folder;
    Kr5TooltipWindow* tips;
    PageTourDriver driver;
    juce::String manifest;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: kr5_page_tour <folder> [--all-pages]" << std::endl;
        return 2;
    }
    const bool allPages = argc > 2 && juce::String(argv[2]) == "--all-pages";
    // With an application factory set, the framework installs its own X error
    // handlers instead of Xlib's, which exits on the first harmless error.
    juce::JUCEApplicationBase::createInstance = &noApplication;
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    folder.createDirectory();
    // Settings, library and snapshots of a fresh user, never the caller's.
    const auto home = juce::File::createTempFile("kr5-page-tour");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    // Settings and caches follow HOME only when these are unset.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        unsetenv(name);

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        ApplicationShell shell([] {});
        if (! shell.initialise(Kr5Resources::resources_zip, (size_t) Kr5Resources::resources_zipSize) ||
            shell.getSimulatedPorts() == nullptr)
        {
            std::cerr << "kr5_page_tour: the start-up failed, or this machine has MIDI ports" << std::endl;
            status = 1;
        }
        else
        {
            auto* window = shell.getMainWindow();
            window->setTopLeftPosition(20, 20);
            if (! PageTourDriver::seedDefinitions())
                std::cerr << "kr5_page_tour: no definitions cache; the unit is read instead" << std::endl;
            Tour tour(*window, folder, shell.getTooltipWindow());
            status = tour.run(allPages);
        }
        shell.shutdown();
    }
    home.deleteRecursively();
    return status;
}
