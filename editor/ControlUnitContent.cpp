/*
 * Builds the editor's control strip from the skin, shows the preset, tempo, CPU load and firmware,
 * and turns clicks, typed text and dropped files into commands and requests. What is shown comes
 * from the mirror and the preset manager; what the user does goes out through the command target
 * or as a request. The request events that come back close the loop: a request's begin disables
 * the controls, its end refreshes the display and enables them again. Widgets live in owning slots
 * that stay null when the skin does not name them, and a null tempo field marks a strip built
 * without a skin.
 */
#include "editor/ControlUnitContent.h"

#include "widgets/BuiltWidget.h"
#include "ui/DialogLayer.h"
#include "ui/EditorCommands.h"
#include "ui/EditorWindow.h"
#include "ui/FileToWrite.h"
#include "ui/MainMenuBar.h"
#include "ui/MenuLayer.h"
#include "ui/SnapshotList.h"
#include "midi/BlockTypeTable.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "midi/PresetLocationNames.h"
#include "midi/SysExCodecs.h"
#include "midi/TextUtils.h"
#include "model/GlobalConfiguration.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/Kr5EffectManager.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"
#include "ui/MenuTables.h"
#include "skin/SkinManager.h"
#include "skin/WidgetAttributes.h"
#include "widgets/MorvikFxMeter.h"
#include "widgets/MorvikFxReadout.h"
#include "widgets/QVSDrawableButton.h"
#include "widgets/QVSLedComponent.h"
#include "widgets/QVSLabelComponent.h"
#include "widgets/SkinWidgetBuilder.h"

#include <cmath>

namespace
{
std::unique_ptr<juce::Button> asButton(std::unique_ptr<QVSDrawableButton> b)
{
    return b;
}

// The strip's scene buttons, one set per model.
juce::String sceneButtonName(int n, bool markII)
{
    // For n = 3 this gives "sceneButton3", or "sceneButton3-MarkII" for the other model.
    // loadSceneButtons compares against the same function, so the table and the lookup cannot
    // drift apart.
    return "sceneButton" + juce::String(n) + (markII ? "-MarkII" : "");
}

// Every widget the strip knows. The scene buttons are built per model when
// the unit changes, the values-only entries give colours and places.
const std::vector<WidgetDefault>& widgetTable()
{
    using Kind = WidgetKind;
    constexpr auto listened = WidgetFlag::listened;
    static const auto table = []
    {
        std::vector<WidgetDefault> t{{"midiInLed", Kind::led},
                                     {"midiOutLed", Kind::led},
                                     {"editLed", Kind::led},
                                     {"tempoLed", Kind::led},
                                     {"logoButton", Kind::drawableButton, listened},
                                     {"tempoButton", Kind::drawableButton, listened},
                                     {"tempoDropDown", Kind::drawableButton, listened},
                                     {"tunerButton", Kind::drawableButton, listened},
                                     {"presetUpButton", Kind::drawableButton, listened},
                                     {"presetDownButton", Kind::drawableButton, listened},
                                     {"presetButton", Kind::drawableButton, listened},
                                     {"importButton", Kind::drawableButton, listened},
                                     {"exportButton", Kind::drawableButton, listened},
                                     {"saveButton", Kind::drawableButton, listened},
                                     {"snapshotButton", Kind::drawableButton, listened},
                                     {"tempoField", Kind::readout},
                                     {"cpuField", Kind::readout},
                                     {"presetNumber", Kind::readout},
                                     {"presetName", Kind::readout},
                                     {"editLabel", Kind::readout},
                                     {"sceneLabel", Kind::readout},
                                     {"presetSource", Kind::label},
                                     {"presetAmps", Kind::label},
                                     {"sceneArrow", Kind::label, WidgetFlag::clickable},
                                     {"cpuMeter", Kind::custom},
                                     {"snapshotBubble", Kind::none},
                                     {"presetWindow", Kind::none},
                                     {"stripeColor", Kind::none},
                                     {"fileDropTarget", Kind::none}};
        // The rows are filled from raw pointers into these strings, so the strings are static and
        // live as long as the table does.
        static juce::StringArray sceneNames;
        for (bool markII : {false, true})
            for (int n = 1; n <= 8; ++n)
                sceneNames.add(sceneButtonName(n, markII));
        for (const auto& name : sceneNames)
            t.push_back({name.toRawUTF8(), Kind::custom});
        return t;
    }();
    return table;
}

// Replaces what the strip held for this name and shows the new widget.
template <typename Widget>
void install(juce::Component& strip, std::unique_ptr<Widget>& slot, std::unique_ptr<Widget> w)
{
    // The old widget leaves the strip before the assignment below destroys it. A null w just
    // empties the slot.
    if (slot != nullptr)
        strip.removeChildComponent(slot.get());
    slot = std::move(w);
    if (slot != nullptr)
        strip.addAndMakeVisible(*slot);
}

std::unique_ptr<MorvikFxMeter> makeCpuMeter(const WidgetSpec& spec)
{
    const auto a = spec.attributes();
    auto meter = std::make_unique<MorvikFxMeter>();
    meter->setName(spec.name);
    a.imageInto("imageOn", meter->look().fillImage);
    a.imageInto("imageOff", meter->look().backgroundImage);
    // The meter takes its size from the "imageOn" picture and not from width or height attributes,
    // so the images have to be read first. Without that picture the size is 0 by 0.
    meter->setBounds(a.integer("positionX"), a.integer("positionY"), meter->getLook().fillImage.getWidth(),
                     meter->getLook().fillImage.getHeight());
    if (a.has("toolTip"))
        meter->setTooltip(a.text("toolTip"));
    // The strip sets every level itself: no animation of its own.
    meter->followLevelAtOnce();
    // Copied from the bounds, so these two lines have to follow setBounds.
    meter->look().fillWidth = meter->getWidth();
    meter->look().fillHeight = meter->getHeight();
    return meter;
}

int roundHalfToEven(double v)
{
    // nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    return (int) std::nearbyint(v);
}

// The leading decimal integer: blanks skipped, an optional sign, the digits.
int leadingInteger(const juce::String& text)
{
    // Text after the digits is ignored and text without leading digits gives 0: " -12 bpm" is -12,
    // "abc" is 0.
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace(*p))
        ++p;
    bool negative = false;
    // The increment steps over the sign in both cases; the comparison only records whether it was
    // a minus.
    if (*p == '-' || *p == '+')
        negative = (*p++ == '-');
    juce::int64 value = 0;
    // The limit is tested before a digit is added, so the value ends at 9999999 at most and the
    // cast to int below cannot overflow.
    while (juce::CharacterFunctions::isDigit(*p) && value < 1000000)
        value = value * 10 + (*p++ - '0');
    return (int) (negative ? -value : value);
}

// A trailing separator, so the save dialog starts inside the folder.
juce::String withSeparator(const juce::File& folder)
{
    return folder.getFullPathName() + juce::File::getSeparatorString();
}
} // namespace

ControlUnitContent::ControlUnitContent(EditorWindow* owner, const SkinManager* skinManager,
                                       const EditorServices& services)
    : presetManager(services.presetManager), mirror(services.mirror), settings(services.config), texts(services.texts),
      commandTarget(dynamic_cast<EditorCommands*>(services.commands)), snapshots(services.snapshots),
      effects(services.effects), layouts(services.layouts), window(owner), skin(skinManager)
{
    // An opaque component must cover its whole area when painting, which paint does with either
    // the background image or a black fill.
    setOpaque(true);
    loadSkin();
    if (skin != nullptr)
        if (auto* bar = skin->getDocument().section("MenuBarSkin"))
        {
            const auto a = bar->attributes();
            menuBarBounds = {a.integer("positionX"), a.integer("positionY"), a.integer("width"), a.integer("height")};
        }
    // The background size is known only after loadSkin, so the design bounds are taken here and
    // not earlier.
    designBounds = {0, 0, backgroundWidth, backgroundHeight};
    if (editLed != nullptr)
        editLed->setEnabled(false);
    // Added without being made visible: the bubble is a member that appears only when showBubbleAt
    // is called.
    addChildComponent(bubble);
    setFocusContainerType(FocusContainerType::focusContainer);
    // Has to come after the "MenuBarSkin" section is read, because it places the bar by
    // menuBarBounds.
    createMenuBar();
}

void ControlUnitContent::createMenuBar()
{
    // The skin gives the bounds in unscaled pixels. The four numbers are scaled and rounded
    // separately, so a bar 21 pixels high at scale 1.5 becomes 32.
    const auto s = scaleFactor;
    menuBar.setBounds(juce::roundToInt(menuBarBounds.getX() * s), juce::roundToInt(menuBarBounds.getY() * s),
                      juce::roundToInt(menuBarBounds.getWidth() * s), juce::roundToInt(menuBarBounds.getHeight() * s));
    addAndMakeVisible(menuBar);
}

void ControlUnitContent::setMenuModel(std::unique_ptr<MainMenuBar> model)
{
    // The bar is pointed at the new model first. The next line destroys the old model, and the bar
    // must not still refer to it then. A null model detaches the bar.
    menuBar.setModel(model.get());
    menuModel = std::move(model);
    if (menuModel != nullptr)
        menuModel->rebuildMenus();
}

ControlUnitContent::~ControlUnitContent()
{
    // Detaches the bar before the members are destroyed, so the order in which bar and model are
    // declared does not matter.
    menuBar.setModel(nullptr);
}

void ControlUnitContent::loadSkin()
{
    skinReport = {};
    const auto* section = skin != nullptr ? skin->getDocument().section("ControlUnitSkin") : nullptr;
    if (section != nullptr)
    {
        const auto root = section->attributes();
        if (root.has("background"))
        {
            backgroundImage = root.image("background");
            backgroundWidth = backgroundImage.getWidth();
            backgroundHeight = backgroundImage.getHeight();
        }
        WidgetHooks hooks;
        hooks.buttonListener = this;
        // The builder asks for an action by widget name. Names that widgetAction does not know get
        // an empty function.
        hooks.actionFor = [this](const juce::String& name) { return widgetAction(name); };
        // The rows of widgetTable are matched with the skin section, and the finishers then move
        // the built widgets into the strip's slots. Whatever does not fit is noted in skinReport.
        SkinWidgetBuilder(*skin).buildEach(section->bind(widgetTable(), skinReport), hooks, widgetFinishers(), {});
    }
    // Scene buttons are left out of the finishers because their names depend on the unit's model,
    // and this call is repeated when the unit's version has been queried.
    loadSceneButtons();
}

// A text field of the strip: the slot it is kept in (and reports its events
// under) and how the user edits it.
struct ControlUnitContent::Field
{
    const char* name;
    // A pointer to member and not to a widget, so one static table serves all strips and the slot
    // may be filled later.
    std::unique_ptr<MorvikFxReadout> ControlUnitContent::*slot;
    bool editOnClick = false;
    bool editOnDoubleClick = false;
    bool wheelEditsText = false;
};

const std::vector<ControlUnitContent::Field>& ControlUnitContent::fields()
{
    static const std::vector<Field> table{{"tempoField", &ControlUnitContent::tempoField, true, false, true},
                                          {"cpuField", &ControlUnitContent::cpuField},
                                          {"presetNumber", &ControlUnitContent::presetNumberField, false, true, true},
                                          {"presetName", &ControlUnitContent::presetNameField, false, true},
                                          {"editLabel", &ControlUnitContent::editLabel},
                                          {"sceneLabel", &ControlUnitContent::sceneLabel}};
    return table;
}

std::function<void(QVSEffectParam::Event)> ControlUnitContent::widgetAction(const juce::String& name)
{
    // Picks what a widget does when it reports an event: the arrow opens the scene menu, a text
    // field goes to fieldEvent.
    if (name == "sceneArrow")
        return [this](QVSEffectParam::Event)
        {
            if (tempoField != nullptr)
                showButtonMenu(sceneArrow.get());
        };
    // The lambda keeps the member pointer and looks the widget up when the event arrives, so it
    // works even if the slot was empty when the action was made or has been refilled since.
    for (const auto& field : fields())
        if (name == field.name)
            return [this, slot = field.slot](QVSEffectParam::Event event) { fieldEvent((this->*slot).get(), event); };
    return {};
}

std::vector<WidgetFinisher> ControlUnitContent::widgetFinishers()
{
    using Built = std::unique_ptr<juce::Component>;
    // One finisher per skin name, each moving the widget the builder made into its slot or reading
    // values from the skin element. They run after this function has returned, so their lambdas
    // may hold copies of locals or references to static data, but no references to locals.
    std::vector<WidgetFinisher> finishers;
    auto add = [&finishers](const char* name, PaneFinish finish)
    { finishers.push_back(paneFinisher(name, std::move(finish))); };

    const std::pair<const char*, std::unique_ptr<juce::Component>*> leds[] = {
        {"midiInLed", &midiInLed}, {"midiOutLed", &midiOutLed}, {"editLed", &editLed}, {"tempoLed", &tempoLed}};
    // The slot is named again in the capture because a C++17 lambda cannot capture a structured
    // binding directly.
    for (const auto& [name, slot] : leds)
        add(name, [this, slot = slot](const WidgetSpec&, Built made) { install(*this, *slot, std::move(made)); });

    struct ButtonRow
    {
        const char* name;
        std::unique_ptr<juce::Button>* slot;
        int tooltipCommand;
    };
    // A command of 0 means that the button gets no tooltip from a command; the tap and tempo menu
    // buttons run no command of their own.
    const ButtonRow buttons[] = {{"logoButton", &logoButton, commandAbout},
                                 {"tempoButton", &tapTempoButton, 0},
                                 {"tempoDropDown", &tempoMenuButton, 0},
                                 {"tunerButton", &tunerButton, commandTuner},
                                 {"presetUpButton", &nextPresetButton, commandNextPreset},
                                 {"presetDownButton", &previousPresetButton, commandPreviousPreset},
                                 {"importButton", &importButton, commandImportPreset},
                                 {"exportButton", &exportButton, commandExportPreset},
                                 {"saveButton", &saveButton, commandSavePreset}};
    // The row is captured by copy: the array is local and gone by the time the finisher runs.
    for (const auto& row : buttons)
        add(row.name, [this, row](const WidgetSpec&, Built made)
            { installButton(*row.slot, std::move(made), row.tooltipCommand); });
    // This button acts on the press and not on the release, so the preset list opens at once.
    add("presetButton", [this](const WidgetSpec&, Built made)
        { installButton(presetListButton, std::move(made), commandShowPresetList)->setTriggeredOnMouseDown(true); });
    // The strip also listens to the button's mouse events, because a right click is handled in
    // mouseDown and does not come through buttonClicked.
    add("snapshotButton", [this](const WidgetSpec&, Built made)
        { installButton(snapshotButton, std::move(made), commandSaveSnapshot)->addMouseListener(this, true); });

    // Here a reference is captured, which is fine because the rows belong to the static table in
    // fields().
    for (const auto& field : fields())
        add(field.name,
            [this, &field](const WidgetSpec&, Built made)
            {
                auto& slot = this->*field.slot;
                install(*this, slot, builtAs<MorvikFxReadout>(std::move(made)));
                // The tempo opens for typing on a single click, the preset number and name on a
                // double click. The CPU field and the two labels cannot be edited.
                if (field.editOnClick || field.editOnDoubleClick)
                    slot->getEditor().setEditable(field.editOnClick, field.editOnDoubleClick, false);
                if (field.wheelEditsText)
                    slot->options().wheelEditsText = true;
            });

    const std::pair<const char*, std::unique_ptr<QVSLabelComponent>*> labels[] = {{"presetSource", &firmwareLabel},
                                                                                  {"presetAmps", &secondLabel}};
    for (const auto& [name, slot] : labels)
        add(name,
            [this, slot = slot](const WidgetSpec&, Built made)
            {
                install(*this, *slot, builtAs<QVSLabelComponent>(std::move(made)));
                (*slot)->setEditable(false, false);
                (*slot)->setWantsKeyboardFocus(false);
            });
    add("sceneArrow",
        [this](const WidgetSpec&, Built made)
        {
            install(*this, sceneArrow, builtAs<QVSLabelComponent>(std::move(made)));
            sceneArrow->setText(juce::String::charToString((juce::juce_wchar) 214), juce::dontSendNotification);
            // Scene buttons are added after the finishers have run, and again when the unit
            // changes. Staying on top keeps the arrow from ending up behind them.
            sceneArrow->setAlwaysOnTop(true);
        });
    // The builder makes no meter, so the second argument is ignored and the widget is made here
    // from the skin's values.
    add("cpuMeter", [this](const WidgetSpec& spec, Built) { install(*this, cpuMeter, makeCpuMeter(spec)); });

    add("snapshotBubble", [this](const WidgetSpec& spec, Built) { readSnapshotBubble(*spec.element); });
    // The band colour of the preset lists, under either of its names.
    for (auto [name, attribute] : {std::pair{"presetWindow", "stripeColor"}, std::pair{"stripeColor", "color"}})
        add(name,
            [this, attribute = attribute](const WidgetSpec& spec, Built)
            {
                const auto a = spec.attributes();
                // A skin element without the attribute leaves the stripe colour as it is.
                if (a.has(attribute))
                    setStripeColour(juce::Colour(a.colour(attribute)));
            });
    add("fileDropTarget", [this](const WidgetSpec& spec, Built)
        { dropHighlightColour = juce::Colour(spec.attributes().hexColour("color")); });
    return finishers;
}

juce::Button* ControlUnitContent::installButton(std::unique_ptr<juce::Button>& slot,
                                                std::unique_ptr<juce::Component> made, int tooltipCommand)
{
    // The slot owns the button; the pointer returned is for the caller's further settings and must
    // not be kept past the next install into that slot.
    install(*this, slot, builtAs<juce::Button>(std::move(made)));
    // Mouse buttons: the focus a text field gives back must not land here,
    // where a Return would run the button's command.
    slot->setWantsKeyboardFocus(false);
    if (tooltipCommand != 0)
        setCommandTooltip(*slot, tooltipCommand);
    return slot.get();
}

void ControlUnitContent::setCommandTooltip(juce::Button& button, int commandId) const
{
    if (commandTarget == nullptr)
        return;
    juce::String tip;
    commandTarget->getCommandTooltip(commandId, tip);
    // A command without a tooltip text leaves the button's present tooltip alone.
    if (tip.isNotEmpty())
        button.setTooltip(tip);
}

void ControlUnitContent::readSnapshotBubble(const juce::XmlElement& e)
{
    const WidgetAttributes a(e);
    // An unnamed or unknown font keeps the current typeface. This comes before the height and the
    // bold flag, since assigning a new font would discard them.
    if (skin != nullptr && a.has("font"))
        if (auto* typeface = skin->getFont(a.text("font")))
            bubbleFont = juce::Font(juce::Typeface::Ptr(typeface));
    // The limits keep the height positive: a size of 0 becomes 0.1.
    bubbleFont.setHeight(juce::jlimit(0.1f, 10000.0f, (float) a.decimal("fontSize")));
    bubbleFont.setBold(a.integer("fontBold") != 0);
    bubbleTextColour = juce::Colour(a.hexColour("fontColor"));
    bubbleBackgroundColour = juce::Colour(a.hexColour("backgroundColor"));
    bubblePopTime = a.integer("bubblePopTime");
}

void ControlUnitContent::setPresetManager(PresetManager* manager)
{
    presetManager = manager;
    // The mirror is replaced together with the manager, so the display does not go on reading one
    // unit while requests go to another. A null manager clears both.
    mirror = manager != nullptr ? &manager->getMirrorView() : nullptr;
}

int ControlUnitContent::unitModel() const
{
    // An identified unit decides. Before that the last device in the settings is used, so the
    // strip can show fitting scene buttons without a connection, and 5 is the fallback without
    // settings.
    if (mirror != nullptr && mirror->isIdentified())
        return mirror->getIdentifiedModel();
    return settings != nullptr ? settings->mostRecentDevice : 5;
}

void ControlUnitContent::loadSceneButtons()
{
    // The old buttons leave the strip but stay in their slots until a new one replaces them. If no
    // section or no matching model is found below, the strip simply shows none.
    for (auto& b : sceneButtons)
        if (b != nullptr)
            removeChildComponent(b.get());

    const auto* section = skin != nullptr ? skin->getDocument().section("ControlUnitSkin") : nullptr;
    const int model = unitModel();
    if (section == nullptr || ! isKr5Model(model))
        return;
    for (const auto& spec : section->getWidgets())
        for (int n = 1; n <= 8; ++n)
        {
            // On a MkII unit only the names ending in "-MarkII" match, on others only the plain
            // ones. "sceneButton3" goes to slot 2 and gets the tooltip of scene command 2, since
            // slots and scenes count from 0.
            if (spec.name != sceneButtonName(n, model == kr5MkIIModelId))
                continue;
            auto& slot = sceneButtons[n - 1];
            // The assignment destroys the previous button, which the loop at the top has already
            // taken off the strip.
            slot = createSceneButton(spec.element, spec.name, CommandId::selectSceneCommand(n - 1));
            if (slot != nullptr)
                addAndMakeVisible(*slot);
        }
}

std::unique_ptr<juce::Button> ControlUnitContent::createSceneButton(const juce::XmlElement* element,
                                                                    const juce::String& name, int commandId)
{
    if (element == nullptr || skin == nullptr)
        return nullptr;
    auto button = asButton(SkinWidgetBuilder(*skin).createDrawableButton(element, name, this, false));
    // With the radio group below, a click lights the button at once and turns the others off,
    // before the unit has changed scene. The full display that follows the request then sets the
    // toggle from the scene actually reported.
    button->setClickingTogglesState(true);
    button->setRadioGroupId(1);
    button->setColour(juce::DrawableButton::backgroundOnColourId, juce::Colour(0x00000000));
    // Lets mouseDown see right clicks on the button, which open the scene menu.
    button->addMouseListener(this, true);
    setCommandTooltip(*button, commandId);
    return button;
}

juce::Button* ControlUnitContent::getButton(const juce::String& skinName) const
{
    // Looks at direct children only and returns the first button of that name, or null. The strip
    // keeps ownership.
    for (auto* c : getChildren())
        if (auto* b = dynamic_cast<juce::Button*>(c))
            if (b->getName() == skinName)
                return b;
    return nullptr;
}

// LEDs ---------------------------------------------------------------------

void ControlUnitContent::flashMidiInLed(bool activity)
{
    flash(midiInLed.get(), midiInOff, activity);
}

void ControlUnitContent::flashMidiOutLed(bool activity)
{
    flash(midiOutLed.get(), midiOutOff, activity);
}

void ControlUnitContent::flashTempoLed(bool activity)
{
    flash(tempoLed.get(), tempoOff, activity);
}

void ControlUnitContent::updateLeds()
{
    // One clock reading serves the three LEDs, so those with equal stamps go dark in the same
    // call.
    const uint32_t now = getMilliClock();
    darkenWhenDue(tempoLed.get(), tempoOff, now);
    darkenWhenDue(midiInLed.get(), midiInOff, now);
    darkenWhenDue(midiOutLed.get(), midiOutOff, now);
}

bool ControlUnitContent::hasLedWork() const
{
    // A lit LED counts even when its off timer has not started, because a later call without
    // activity may still start it. The edit LED is not part of this.
    const auto lit = [](const juce::Component* led, const OffTimer& timer)
    { return led != nullptr && (led->isEnabled() || timer.pending); };
    return lit(tempoLed.get(), tempoOff) || lit(midiInLed.get(), midiInOff) || lit(midiOutLed.get(), midiOutOff);
}

void ControlUnitContent::flash(juce::Component* led, OffTimer& timer, bool activity)
{
    if (led == nullptr)
        return;
    // Activity lights the LED and cancels a running off timer. Without activity the timer starts
    // once, and further idle calls do not restart it, so the LED goes dark ledOffDelayMs after the
    // first idle call.
    if (activity)
    {
        led->setEnabled(true);
        timer.pending = false;
    }
    else if (led->isEnabled() && ! timer.pending)
    {
        timer.pending = true;
        timer.stamp = getMilliClock();
    }
}

void ControlUnitContent::darkenWhenDue(juce::Component* led, OffTimer& timer, uint32_t now)
{
    // The unsigned subtraction stays right when the millisecond clock wraps: a stamp of 0xFFFFFFF0
    // and a time of 0x10 give 32 ms.
    if (led == nullptr || ! timer.pending || (uint32_t) (now - timer.stamp) < ledOffDelayMs)
        return;
    led->setEnabled(false);
    timer.pending = false;
}

// Display ------------------------------------------------------------------

void ControlUnitContent::setConnected(bool connected)
{
    // Connecting changes nothing here: the controls come back when the requests that follow have
    // ended.
    if (connected)
        return;
    if (tempoField != nullptr)
        tempoField->setText("0");
    if (cpuField != nullptr)
        cpuField->setText("0 %");
    if (cpuMeter != nullptr)
        cpuMeter->setLevel(0.0);
    setControlsEnabled(false);
}

void ControlUnitContent::setControlsEnabled(bool enabled)
{
    // Recorded before the menus are rebuilt at the end, so code that runs during the rebuild finds
    // the new state. The logo button is in neither list below and stays usable while a request
    // runs.
    controlsEnabled = enabled;
    juce::Component* controls[] = {presetListButton.get(), nextPresetButton.get(), previousPresetButton.get(),
                                   presetNumberField.get(), presetNameField.get()};
    for (auto* c : controls)
        if (c != nullptr)
            c->setEnabled(enabled);
    for (auto& b : sceneButtons)
        if (b != nullptr)
            b->setEnabled(enabled);
    juce::Component* more[] = {saveButton.get(),  snapshotButton.get(), importButton.get(), exportButton.get(),
                               tunerButton.get(), tapTempoButton.get(), tempoField.get(),   tempoMenuButton.get()};
    for (auto* c : more)
        if (c != nullptr)
            c->setEnabled(enabled);
    // The callback may be unset, so it is tested as well as the target.
    if (commandTarget != nullptr && commandTarget->onMenusNeedRebuild)
        commandTarget->onMenusNeedRebuild();
}

void ControlUnitContent::updatePresetDisplay()
{
    int16_t number = 0, scene = 0;
    // As long as no preset number is known, the fields keep what they show instead of being
    // cleared.
    if (presetManager == nullptr || ! presetManager->getPresetNumber(number, scene))
        return;
    if (presetNameField != nullptr)
        presetNameField->setText(presetNameText());
    juce::String location, bank, digit;
    formatPresetLocation(number, "", "", location, bank, digit);
    if (presetNumberField != nullptr)
        presetNumberField->setText(location);
}

void ControlUnitContent::updateFirmwareText()
{
    int32_t bank = 0, program = 0;
    // Bank and program are asked for only as a test that they are known; their values are not
    // used.
    if (firmwareLabel == nullptr || presetManager == nullptr || ! presetManager->getBankAndProgram(bank, program))
        return;
    juce::String model, version, text;
    // If the firmware data cannot be formatted, the text stays empty and the label is cleared.
    if (formatFirmwareVersion(mirror->getFirmware(), model, version))
        text = model + " - FW " + version;
    firmwareLabel->setText(text, juce::dontSendNotification);
}

void ControlUnitContent::updateCpuDisplay()
{
    int load = 0;
    if (mirror != nullptr)
        load = (int8_t) mirror->getCpuLoad();
    // Caps the load for both displays. The field shows percent and the meter takes a fraction, so
    // 37 gives "37 %" and 0.37.
    load = juce::jmin(load, 100);
    if (cpuField != nullptr)
        cpuField->setText(juce::String(load) + " %");
    if (cpuMeter != nullptr)
        cpuMeter->setLevel(load / 100.0);
}

void ControlUnitContent::updateTempoDisplay()
{
    if (tempoField != nullptr)
        tempoField->setText(juce::String(mirror != nullptr ? (int) (uint16_t) mirror->getTempo() : 30));
}

// Painting and zoom --------------------------------------------------------

void ControlUnitContent::paint(juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage(backgroundImage, getLocalBounds().toFloat());
    else
        g.fillAll(juce::Colours::black);
    if (fileDragOver)
        drawDashedRectangle(g,
                            juce::Rectangle<int>(dragHighlight.getX() - 2, dragHighlight.getY() - 2,
                                                 juce::jmax(0, dragHighlight.getWidth() + 4),
                                                 juce::jmax(0, dragHighlight.getHeight() + 4)),
                            dropHighlightColour, 0.5f);
}

void ControlUnitContent::applyScale(bool apply)
{
    // The strip's own scaling comes first, because layoutChildren hands scaleFactor on to the
    // children.
    applyScaleTo(*this, apply);
    layoutChildren();
}

void ControlUnitContent::layoutChildren()
{
    for (auto* c : getChildren())
        if (auto* r = dynamic_cast<QVSResizableComponent*>(c))
        {
            r->setScaleFactor(scaleFactor);
            r->applyScale(false);
        }
}

// Buttons ------------------------------------------------------------------

void ControlUnitContent::performCommand(int commandId)
{
    if (commandTarget == nullptr)
        return;
    // Calls the target directly and not through the command manager. The invocation is marked as
    // coming from a menu, so the command sees it like a menu choice.
    juce::ApplicationCommandTarget::InvocationInfo info(commandId);
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
    commandTarget->perform(info);
}

void ControlUnitContent::buttonClicked(juce::Button* button)
{
    int16_t number = 0, scene = 0;
    // Only the last branch needs the scene: a click on the scene that is already current starts no
    // request. If the preset is not known, scene 0 is assumed.
    if (presetManager == nullptr || ! presetManager->getPresetNumber(number, scene))
        scene = 0;

    if (button == nullptr)
        return;
    if (button == nextPresetButton.get())
        performCommand(commandNextPreset);
    else if (button == previousPresetButton.get())
        performCommand(commandPreviousPreset);
    else if (button == presetListButton.get())
        performCommand(commandShowPresetList);
    else if (button == tapTempoButton.get())
        tapTempo();
    else if (button == tempoMenuButton.get())
    {
        juce::PopupMenu menu;
        buildPopupMenu(&menu, TempoMenuTable, commandManager);
        // The menu performs a chosen command item itself.
        menuLayer().showModally(menu, juce::PopupMenu::Options().withTargetComponent(tempoMenuButton.get()));
    }
    else if (button == tunerButton.get())
        performCommand(commandTuner);
    else if (button == logoButton.get())
        performCommand(commandAbout);
    else if (button == exportButton.get())
    {
        // Shift, Alt and Command held together turn the export button into the CSV export; the
        // file itself is written later, when that request has ended.
        const auto mods = currentModifiers();
        if (mods.isShiftDown() && mods.isAltDown() && mods.isCommandDown())
        {
            if (presetManager != nullptr)
                presetManager->start(requestFileExportCSV);
        }
        else
            performCommand(commandExportPreset);
    }
    else if (button == importButton.get())
        performCommand(commandImportPreset);
    else if (button == saveButton.get())
        performCommand(commandSavePreset);
    else if (button == snapshotButton.get())
        performCommand(commandSaveSnapshot);
    else
        for (int n = 0; n < 8; ++n)
            if (button == sceneButtons[n].get() && scene != n)
                startChangeScene(n);
}

// The tempo comes from pairs of taps. The first tap arms, the second measures and disarms, so a
// third tap begins a new pair.
void ControlUnitContent::tapTempo()
{
    const double now = (double) getMilliClock();
    if (! tapArmed)
    {
        tapArmed = true;
        firstTapMs = now;
        return;
    }
    const double d = now - firstTapMs;
    // A second tap that comes too late is not measured but becomes the first tap of a new pair, so
    // tapping can go on without a pause.
    if (d >= tapWindowMs)
    {
        firstTapMs = now;
        return;
    }
    tapArmed = false;
    // 60000 ms per minute divided by the distance: taps 500 ms apart give 120, taps 461 ms apart
    // give 130.15, rounded to 130. Two taps in the same millisecond give 0 instead of a division
    // by zero.
    const int tempo = d <= 0.0 ? 0 : juce::jlimit(0, 65535, roundHalfToEven(60000.0 / d));
    startSetTempo(tempo);
}

void ControlUnitContent::startSetTempo(int tempo)
{
    if (presetManager == nullptr)
        return;
    presetManager->start(SetTempoArgs{tempo});
}

// "Change Scene" follows the latest click: a running one starts again.
void ControlUnitContent::startChangeScene(int scene)
{
    if (presetManager == nullptr)
        return;
    presetManager->replace(ChangeSceneArgs{(int16_t) scene});
}

// Fields and notifications -------------------------------------------------

void ControlUnitContent::communicationPaused(bool paused)
{
    // A strip built without a skin has no fields to hold still.
    if (tempoField != nullptr)
        setControlsEnabled(! paused);
}

void ControlUnitContent::fieldEvent(MorvikFxReadout* field, QVSEffectParam::Event event)
{
    if (field == nullptr || tempoField == nullptr)
        return;
    // Only typed text is acted on: the click that opens a field reports too,
    // and committing the shown number then would start a preset change that
    // closes the editor under the user's typing.
    if ((field == tempoField.get() || field == presetNumberField.get() || field == presetNameField.get()) &&
        event == QVSEffectParam::eventTextCommitted)
        commitField(field);
}

void ControlUnitContent::commitField(MorvikFxReadout* field)
{
    const auto text = field->getText();
    // The text may carry more than the number: "120 bpm" sends 120. Text without digits or with a
    // minus sends 0, and large numbers are cut to 65535.
    if (field == tempoField.get())
        startSetTempo(juce::jlimit(0, 65535, leadingInteger(text)));
    else if (field == presetNameField.get())
    {
        if (presetManager != nullptr)
            presetManager->start(SetNameArgs{text});
    }
    else if (field == presetNumberField.get())
    {
        // A location is a letter from A to P and a digit from 1 to 8, in either case and with
        // blanks around it. The zeros chosen for a wrong length fail the range test below.
        const auto t = text.trim();
        const auto bank = t.isNotEmpty() ? juce::CharacterFunctions::toUpperCase(t[0]) : 0;
        const auto digit = t.length() == 2 ? t[1] : 0;
        if (t.length() != 2 || bank < 'A' || bank > 'P' || digit < '1' || digit > '8')
        {
            // Puts the current location back into the field, so the rejected text does not stay on
            // show, and starts no request.
            updatePresetDisplay();
            return;
        }
        // Eight presets per letter: "c5" is 2 * 8 + 4 = 20. The range runs from A1 = 0 to P8 =
        // 127, so the number needs no further check.
        const int number = (bank - 'A') * 8 + (digit - '1');
        if (presetManager != nullptr)
            presetManager->start(ChangePresetArgs{number});
    }
}

void ControlUnitContent::requestEvent(const RequestEvent& event)
{
    // Without a skin there is nothing to refresh, so events are dropped before the table is
    // consulted.
    if (tempoField != nullptr)
        requestEvents.dispatch(event);
}

// Maps a request and its phase to what the strip does. The row near the end disables the strip at
// the begin of each request that is not quiet, so a new request of that sort also needs a row that
// enables it at its end; otherwise the strip stays disabled until some other event enables it.
RequestEventTable ControlUnitContent::makeRequestEvents()
{
    using P = RequestPhase;
    const auto enable = [this] { setControlsEnabled(true); };
    // For requests that can change the preset, the scene or the block values: the whole display is
    // read again.
    const auto fullDisplay = [this]
    {
        setControlsEnabled(true);
        updatePresetDisplay();
        int16_t number = 0, scene = 0;
        // The toggle is set without a notification, because a click event from here would reach
        // buttonClicked and could start another scene change. The radio group turns the other
        // scene buttons off.
        if (presetManager->getPresetNumber(number, scene) && scene >= 0 && scene < 8 && sceneButtons[scene] != nullptr)
            sceneButtons[scene]->setToggleState(true, juce::dontSendNotification);
        updateFirmwareText();
        updateCpuDisplay();
        updateTempoDisplay();
    };

    return {
        // A request that timed out or failed ends with the stop notice: the
        // strip must not stay disabled behind it.
        {RequestSet::all(), P::stopped, enable},
        {{requestBypassBlock,
          requestBypassAllBlocks,
          requestChangePreset,
          requestRecallPreset,
          requestSetName,
          requestMoveBlock,
          requestBlockSwap,
          requestBlockConnect,
          requestInsertAndConnect,
          requestBlockCopy,
          requestBlockPaste,
          requestBlockLibraryQuery,
          requestBlockLibraryQueryAll,
          requestBlockLibraryLoad,
          requestQueryParamDefinitions,
          requestSceneBlockBypass,
          requestSceneBlockSetXY,
          requestXYClipboard,
          requestModifierIdQueryAll,
          requestModifierIdQueryValues,
          requestGetPresetData,
          requestManagePreset,
          requestEditorDisconnect,
          requestEditEffect,
          requestSetFootswitchGrid,
          requestGetFootswitchGrid},
         P::end,
         enable},
        {{requestInitializeBlock, requestLoadPreset, requestResyncPreset, requestChangeScene, requestDeleteBlock,
          requestInsertBlock, requestClearPreset, requestInitializePreset, requestPastePreset,
          requestQueryEffectAllParams, requestQueryEffectSubsetParams, requestScenePaste, requestScenePasteAll,
          requestSceneSwap, requestSetXY},
         P::end,
         fullDisplay},
        {{requestQueryDeviceVersion, requestRetriggerMidiTraffic},
         P::end,
         [this]
         {
             // The model may have changed, so the buttons are rebuilt first and then enabled with
             // the rest; in the other order the new ones would miss the call.
             loadSceneButtons();
             setControlsEnabled(true);
         }},
        {requestInitialization, P::end,
         [this]
         {
             updateFirmwareText();
             setControlsEnabled(true);
         }},
        {{requestRefreshConfig, requestRefreshPresetNames},
         P::end,
         [this]
         {
             setControlsEnabled(true);
             updatePresetDisplay();
         }},
        {requestSavePreset, P::end,
         [this]
         {
             showBubbleAt(saveButton.get(), uiText(35, "Preset saved."));
             setControlsEnabled(true);
         }},
        {{requestSetParam, requestSetParamDirect, requestQueryBlockStates}, P::end, [this] { updateCpuDisplay(); }},
        {{requestSetTempo, requestSetTempoToUse},
         P::end,
         [this]
         {
             updateTempoDisplay();
             setControlsEnabled(true);
         }},
        {requestFileExport, P::end,
         [this]
         {
             // The controls come back before the file dialog opens, so they do not depend on
             // whether the user picks a file or cancels.
             setControlsEnabled(true);
             exportPresetFile(false);
         }},
        {requestFileExportToTemplates, P::end,
         [this]
         {
             setControlsEnabled(true);
             exportPresetFile(true);
         }},
        {requestFileSnapshot, P::end, [this] { saveSnapshot(); }},
        {requestFileExportCSV, P::end, [this] { exportCsv(); }},
        // The quiet requests run with the strip usable, but for the
        // modifier-id queries.
        {RequestSet::allBut(quietRequests().without({requestModifierIdQueryAll, requestModifierIdQueryValues})),
         P::begin, [this] { setControlsEnabled(false); }},
        {requestXYClipboard, P::pasteBegin, [this] { setControlsEnabled(false); }},
        // Without this the strip stayed disabled after Swap X/Y.
        {requestXYClipboard, P::pasteEnd, enable},
    };
}

juce::String ControlUnitContent::uiText(int id, const char* fallback) const
{
    juce::String text;
    // The fallback serves only when there is no text table. With a table its answer is returned as
    // it is, even if empty.
    if (texts != nullptr)
        texts->getText(id, text);
    else
        text = fallback;
    return text;
}

void ControlUnitContent::warn(const juce::String& message) const
{
    // Does not wait for the user: the callers go on or return while the alert is open.
    dialogLayer().alert("KR5-Edit", message, DialogLayer::Shown::asynchronously);
}

// The mirror's name: NUL-terminated (or the full field), Latin-1.
juce::String ControlUnitContent::presetNameText() const
{
    juce::String name;
    if (mirror != nullptr)
        for (auto byte : mirror->getPresetName())
        {
            if (byte == 0)
                break;
            // A byte becomes the character with the same code, so 0xE9 is "é". The text is not
            // treated as UTF-8.
            name += juce::String::charToString((juce::juce_wchar) byte);
        }
    return name;
}

juce::String ControlUnitContent::presetFileName() const
{
    // May come out empty, when the name is blank or has only characters that file names cannot
    // hold. saveSnapshot puts a name in its place; the export dialogs then start with the folder
    // alone.
    return juce::File::createLegalFileName(presetNameText().trim());
}

juce::File ControlUnitContent::folderOrDocuments(const juce::String& path) const
{
    juce::String folder = path;
    // Takes the string by reference, and the file is made from what the call leaves in it, not
    // from the path passed in.
    GlobalConfiguration::ensureFolder(folder);
    return juce::File(folder);
}

void ControlUnitContent::saveSnapshot()
{
    // Comes first because several exits follow, and the controls must be enabled on each of them.
    setControlsEnabled(true);
    if (mirror == nullptr)
        return;
    const auto data = mirror->getPresetDump();
    auto name = presetFileName();
    if (name.isEmpty())
        name = "unnamed";

    juce::File file;
    const juce::File folder(settings != nullptr ? settings->snapshotsDir : juce::String());
    // The tests stand in this order so that no file is looked for without settings or a folder.
    // Those cases end in the same warning as a name that could not be made unique.
    if (settings == nullptr || settings->snapshotsDir.isEmpty() ||
        ! makeTimeStampedFile(folder, name, ".syx", true, file))
    {
        warn("Unable to generate unique name for snapshot.  Please try again.");
        return;
    }
    juce::String error;
    saveDataToFile(error, file.getFullPathName(), data);
    // The error text is the result of the save: empty means that the file was written. The bubble
    // and the list entry come after this test, so a failed snapshot does not show up in the menu.
    if (error.isNotEmpty())
    {
        warn(error);
        return;
    }
    showBubbleAt(snapshotButton.get(), uiText(34, "Snapshot saved."));
    if (snapshots != nullptr)
        snapshots->addNewest({file.getFileNameWithoutExtension(), file.getFullPathName()});
}

void ControlUnitContent::exportCsv()
{
    setControlsEnabled(true);
    const auto folder = folderOrDocuments(settings != nullptr ? settings->mruDirectory : juce::String());
    // The table is written from the effect model when the user has chosen;
    // by then the unit may hold another preset, which must not go out under
    // this preset's name.
    const uint32_t epoch = mirror != nullptr ? mirror->getPresetEpoch() : 0;
    // The dialog's answer can arrive after the strip has been deleted; the safe pointer is null
    // then and the callback does nothing.
    juce::Component::SafePointer<ControlUnitContent> self(this);
    chooseFileToWrite("Export Preset as CSV", juce::File(withSeparator(folder) + presetFileName()), ".csv",
                      [self, epoch](const juce::File& chosen)
                      {
                          if (self == nullptr)
                              return;
                          if (self->mirror != nullptr && self->mirror->getPresetEpoch() != epoch)
                          {
                              self->warn("The preset changed while the file was being chosen. Nothing was exported; "
                                         "please export again.");
                              return;
                          }
                          if (self->effects != nullptr)
                              self->effects->exportPresetCsv(self->layouts, chosen.getFullPathName());
                      });
}

void ControlUnitContent::exportPresetFile(bool toTemplates)
{
    const auto title = toTemplates ? uiText(31, "Save as Template") : uiText(30, "Export Preset");
    // The dump is copied before the dialog opens and travels with the callback. A preset change in
    // the meantime therefore cannot alter what is written, and no epoch check is needed as in
    // exportCsv.
    const auto data = mirror != nullptr ? mirror->getPresetDump() : juce::MemoryBlock();
    const auto folder = folderOrDocuments(
        settings == nullptr ? juce::String() : (toTemplates ? settings->templatesDir : settings->mruDirectory));
    juce::Component::SafePointer<ControlUnitContent> self(this);
    chooseFileToWrite(title, juce::File(withSeparator(folder) + presetFileName()), ".syx",
                      [self, data](const juce::File& chosen)
                      {
                          if (self == nullptr)
                              return;
                          const auto path = chosen.getFullPathName();
                          juce::String error;
                          saveDataToFile(error, path, data);
                          if (error.isNotEmpty())
                              self->warn(error);
                          else if (self->settings != nullptr)
                              self->settings->mruDirectory = juce::File(path).getParentDirectory().getFullPathName();
                      });
}

// Menus, bubble, selection -------------------------------------------------

void ControlUnitContent::showButtonMenu(juce::Component* source)
{
    if (source == nullptr)
        return;
    // The arrow and the scene buttons share one menu. The snapshot button has its own, and for
    // other sources nothing opens.
    bool isScene = source == sceneArrow.get();
    for (auto& b : sceneButtons)
        isScene = isScene || (b != nullptr && source == b.get());

    juce::PopupMenu menu;
    juce::Component* target = nullptr;
    if (isScene)
    {
        buildPopupMenu(&menu, SceneMenuTable, commandManager);
        const int model = mirror != nullptr ? mirror->getIdentifiedModel() : 0;
        // The scene menu opens at a fixed button and not at the one clicked: slot 0 on a MkII
        // unit, slot 4 otherwise. If that slot is empty, the menu is shown without a target.
        target = sceneButtons[model == kr5MkIIModelId ? 0 : 4].get();
    }
    else if (source == snapshotButton.get())
    {
        buildPopupMenu(&menu, SnapshotsMenuTable, commandManager);
        if (snapshots != nullptr)
        {
            // The snapshot entries are plain items that the menu does not enable by itself, so the
            // state is asked of the load command. Without a command target they stay disabled.
            bool enabled = false;
            if (commandTarget != nullptr)
            {
                juce::ApplicationCommandInfo info(commandLoadSnapshot);
                commandTarget->getCommandInfo(commandLoadSnapshot, info);
                enabled = (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
            }
            juce::PopupMenu load;
            // An entry's index travels inside the item id, while its label counts down. With three
            // entries the first is labelled "3: " and carries 0, the last is labelled "1: " and
            // carries 2.
            const int count = snapshots->getEntries().size();
            for (int i = 0; i < count; ++i)
                load.addItem(CommandId::withArgument(CommandId::loadSnapshot, (uint32_t) i),
                             juce::String(count - i) + ": " + snapshots->getEntries().getReference(i).first, enabled);
            menu.addSubMenu("Load Snapshot", load, count > 0);
        }
        target = snapshotButton.get();
    }
    else
        return;

    auto options = juce::PopupMenu::Options();
    if (target != nullptr)
        options = options.withTargetComponent(target);
    const int chosen = menuLayer().showModally(menu, options);
    // 0 means that the menu was closed without a choice.
    if (chosen == 0)
        return;
    if (CommandId::commandOf(chosen) == commandLoadSnapshot)
    {
        if (commandTarget != nullptr)
        {
            // The whole id is passed on, not just the command part, because it carries the index
            // of the chosen snapshot.
            juce::ApplicationCommandTarget::InvocationInfo info(chosen);
            info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
            commandTarget->perform(info);
        }
    }
    // Any other choice is a command item, which the menu has performed.
}

void ControlUnitContent::mouseDown(const juce::MouseEvent& event)
{
    // Normal clicks are left to buttonClicked. The strip listens to several buttons, so
    // eventComponent tells which one was hit.
    if (! event.mods.isPopupMenu())
        return;
    auto* c = event.eventComponent;
    if (c == snapshotButton.get())
    {
        showButtonMenu(c);
        return;
    }
    for (auto& b : sceneButtons)
        if (b != nullptr && c == b.get())
        {
            showButtonMenu(c);
            return;
        }
}

void ControlUnitContent::showBubbleAt(juce::Component* target, const juce::String& text)
{
    juce::AttributedString message;
    message.append(text, bubbleFont, bubbleTextColour);
    // Scene buttons may have been added after the bubble, so it is raised each time. The argument
    // false keeps it from taking the keyboard focus.
    bubble.toFront(false);
    bubble.setColour(juce::BubbleComponent::backgroundColourId, bubbleBackgroundColour);
    // Without a target the bubble points at the strip as a whole.
    const auto area = target != nullptr ? target->getBounds() : getLocalBounds();
    // A click removes the bubble early. The last argument must stay false: the bubble is a member
    // and must not delete itself after use.
    bubble.showAt(area, message, bubblePopTime, true, false);
}

void ControlUnitContent::gridBlockSelected(int16_t blockId, bool)
{
    // Selecting the same block again is ignored, which spares a rebuild of the menus.
    if (blockId == selectedBlockId)
        return;
    selectedBlockId = blockId;
    if (commandTarget != nullptr && commandTarget->onMenusNeedRebuild)
        commandTarget->onMenusNeedRebuild();
}

// File drop ----------------------------------------------------------------

bool ControlUnitContent::isInterestedInFileDrag(const juce::StringArray& files)
{
    // Several files at once are refused here, so the highlight appears only for a drag that
    // filesDropped would act on.
    return files.size() == 1;
}

void ControlUnitContent::fileDragEnter(const juce::StringArray&, int, int)
{
    juce::Rectangle<int> area;
    for (juce::Component* c : {(juce::Component*) presetNameField.get(), (juce::Component*) firmwareLabel.get(),
                               (juce::Component*) secondLabel.get()})
        if (c != nullptr && ! c->getBounds().isEmpty())
            area = area.isEmpty() ? c->getBounds() : area.getUnion(c->getBounds());
    dragHighlight = area;
    fileDragOver = true;
    repaint();
}

void ControlUnitContent::fileDragExit(const juce::StringArray&)
{
    fileDragOver = false;
    repaint();
}

void ControlUnitContent::filesDropped(const juce::StringArray& files, int, int)
{
    if (files.size() == 1 && commandTarget != nullptr)
        commandTarget->loadSysExFile(juce::File(files[0]), true);
    // The highlight is cleared here as well as in fileDragExit, whether or not a file was loaded.
    fileDragOver = false;
    repaint();
}
