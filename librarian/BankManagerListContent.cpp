/*
 * Drives the view that manages the unit's preset locations: a grid of locations beside a browser
 * column, with a list of presets that only the pool keeps at its foot. The working copy of the
 * locations lives in bank and the exchange with the unit in traffic; this code turns clicks, grid
 * events and link changes into calls on those two and paints the outcome. open() fills bank and
 * grid from the same list, so an index names the same location in both, then resets the state left
 * by an earlier opening and shows the view. Progress, results and the selection count share one
 * status line, in that order of precedence. When the link drops, unsaved changes stay in the bank,
 * and the next open() offers them back.
 */
#include "librarian/BankManagerListContent.h"

#include "librarian/BrowserChooserDlg.h"
#include "widgets/BuiltWidget.h"
#include "midi/MidiProcessing.h"
#include "midi/MilliClock.h"
#include "midi/PresetTranslator.h"
#include "midi/SysExFrame.h"
#include "model/Kr5GlobalConfiguration.h"
#include "model/UiTextTable.h"
#include "requests/PresetManager.h"
#include "requests/QvsStateMachine.h"
#include "skin/SkinManager.h"
#include "skin/SkinValues.h"
#include "skin/WidgetAttributes.h"
#include "ui/DialogLayer.h"

namespace
{
// Ids for the text table, looked up through getText().
constexpr int32_t textManagerTitle = 45;
constexpr int32_t textInitialWarning = 46;
constexpr int32_t textAuditionHelpTitle = 100;
constexpr int32_t textAuditionHelp = 102;

// Bank bands alternate every 8 locations.
constexpr int bandSize = 8;
// Goes to the grid's options and to each item open() creates, so both change together here.
constexpr int renameMaxLength = 23;
// After the skin loads, the labels' glyphs are read this much later.
constexpr int labelGlyphsDelayMs = 1000;

// Builds the 95 characters from space (32) to tilde (126). The rename editor's options and the
// search field both take this set.
juce::String printableAscii()
{
    juce::String s;
    for (juce::juce_wchar c = 32; c < 127; ++c)
        s += juce::String::charToString(c);
    return s;
}

// The alpha of 0xFF matters: the constructor declares the view opaque, so the fill paint() starts
// with must leave no pixel see-through.
const juce::Colour groundColour{0xFF17181B};
const juce::Colour paneColour{0xFF202226};
const juce::Colour lineColour{0xFF3B3F46};
const juce::Colour textColour{0xFFE8E9EB};
const juce::Colour captionColour{0xFFA3A8B0};
// The red dot (8 px) with 2 px either side: six columns must fit beside the
// pane at its default width.
constexpr int markColumnWidth = 12;
// Six columns fit beside the pane at its default width; a long name is cut
// rather than widening every column past the view's edge.
constexpr int columnWidth = 110;

// The red dot of a modified location, in the theme's stop colour.
juce::Image makeModifiedMark()
{
    constexpr int size = 8;
    // The last argument clears the image, which leaves the corners around the dot transparent.
    juce::Image dot(juce::Image::ARGB, size, size, true);
    juce::Graphics g(dot);
    g.setColour(juce::Colour(BankManagerListContent::failedNumberColour));
    // The half-pixel inset gives a circle 7 px across in the 8 px image, so its antialiased rim is
    // not cut off at the edge.
    g.fillEllipse(0.5f, 0.5f, size - 1.0f, size - 1.0f);
    return dot;
}

// Every widget the view places; none is built from the skin.
const std::vector<WidgetDefault> widgetTable{
    {"searchStatus", WidgetKind::none},  {"menuBar", WidgetKind::none},
    {"searchField", WidgetKind::none},   {"searchClear", WidgetKind::none},
    {"closeSmallX", WidgetKind::none},   {"SaveBtn", WidgetKind::none},
    {"CloseBtn", WidgetKind::none},      {"preset_autoAudition", WidgetKind::none},
    {"preset_btnHelp", WidgetKind::none}};

// A skin entry without a size leaves the widget where the code put it.
void placeBySkin(juce::Component& widget, const WidgetSpec& spec)
{
    if (! spec.bounds.isEmpty())
        widget.setBounds(spec.bounds);
}
} // namespace

// Gives the view a usable look and layout of its own, so it works before loadSkin() has run and
// with a skin that lacks its section. The calls that connect traffic and bank come last, when the
// widgets their callbacks may touch are set up.
BankManagerListContent::BankManagerListContent()
{
    setSize(designWidth, designHeight);
    // paint() covers every pixel.
    setOpaque(true);
    // open() switches this on when it shows the view.
    setWantsKeyboardFocus(false);
    // Tab then moves the keyboard among this view's own children instead of leaving for the window
    // under it.
    setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);

    browserSplitter.setVertical(true);
    browserSplitter.setWindowBounds(viewportArea);
    browserSplitter.setDefaultPosition(0.28);
    browserSplitter.look().backgroundColour = lineColour.getARGB();
    browserSplitter.look().stripeColour = paneColour.getARGB();
    browserSplitter.look().dotColour = captionColour.getARGB();
    // The width of 13 set here is read back by layoutPanes(), which starts the grid at the
    // splitter's right edge.
    browserSplitter.setBounds(viewportArea.getX(), viewportArea.getY(), 13, viewportArea.getHeight());

    grid.setLayout(QvsScrollableListCtrl::fixedRows, gridRows);
    grid.look().minCellHeight = 20;
    {
        const juce::Font regular(13.0f), bold(13.0f, juce::Font::bold), italic(13.0f, juce::Font::italic),
            boldItalic(13.0f, juce::Font::bold | juce::Font::italic);
        grid.setCellFont(&regular, captionColour.getARGB(), 13.0f);
        grid.setNameFonts(&regular, &bold, &italic, &boldItalic, textColour.getARGB(), 13.0f);
    }
    grid.options().multiSelect = true;
    grid.options().renameAllowed = true;
    grid.options().renameMaxLength = renameMaxLength;
    grid.options().renameAllowedCharacters = printableAscii();
    grid.look().backgroundFill = true;
    grid.look().backgroundColour = paneColour.getARGB();
    // The order is mouse-over, selection, overlapping, as in readSectionLook(). The mouse-over
    // colour has an alpha of 0x66, 40 percent, and lets the cell show through; the other two are
    // opaque.
    grid.setCellColours(0x66A2C2F4, 0xFF3A4A66, 0xFF4A5A7A);
    grid.look().markColumnWidth = markColumnWidth;
    grid.look().fixedCellWidth = columnWidth;
    // Stands until a skin brings a valid "imageRedDot".
    grid.look().markImage = makeModifiedMark();
    // Cells are dragged within the grid to copy, move or swap locations, and
    // the browser pane's entries are dropped on them.
    grid.options().dragEnabled = true;
    grid.options().acceptedDragDescriptions.addIfNotAlreadyThere(BrowserListComponent::ownDragDescription);
    grid.options().acceptedDragDescriptions.addIfNotAlreadyThere(NotOnUnitPane::dragDescription);
    grid.options().hearsDropsWhileDisabled = true;

    addAndMakeVisible(menuBar);
    addAndMakeVisible(browserList);
    addAndMakeVisible(notOnUnitPane);
    // The pane gets a function rather than a list of numbers, so it asks for a location's number
    // when it needs one and holds no copy that could go stale.
    notOnUnitPane.setLocationNumber([this](int location) { return locationNumber(location); });
    notOnUnitPane.onExport = [this] { exportNotOnUnit(); };
    notOnUnitPane.onForget = [this] { forgetNotOnUnit(); };
    addAndMakeVisible(browserSplitter);
    addAndMakeVisible(grid);
    addAndMakeVisible(autoAuditionToggle);
    addAndMakeVisible(helpButton);
    addAndMakeVisible(closeSmallButton);
    addAndMakeVisible(saveButton);
    addAndMakeVisible(closeButton);
    addAndMakeVisible(searchField);
    // Children added later lie in front, which puts the clear button over the search field;
    // setAlwaysOnTop() below keeps it there.
    addAndMakeVisible(searchClearButton);

    menuBar.setBounds(40, 53, 100, 25);
    autoAuditionToggle.setBounds(600, 610, 130, 26);
    // The look's toggle writes black, unreadable on the view's dark pane.
    autoAuditionToggle.setColour(juce::ToggleButton::textColourId, captionColour);
    autoAuditionToggle.setColour(juce::ToggleButton::tickColourId, juce::Colour(0xFFFFBC00));
    autoAuditionToggle.setColour(juce::ToggleButton::tickDisabledColourId, juce::Colour(0xFF6B7079));
    helpButton.setBounds(732, 610, 26, 26);
    closeSmallButton.setBounds(972, 50, 24, 24);
    saveButton.setBounds(830, 607, 80, 30);
    closeButton.setBounds(916, 607, 80, 30);
    searchClearButton.setBounds(930, 57, 18, 18);
    searchField.look().backgroundColour = juce::Colour(0xFF131417);
    searchField.look().borderColour = lineColour;
    searchField.look().borderThickness = 1.0f;
    searchField.options().editorMaxLength = 31;
    searchField.options().editorAllowedCharacters = printableAscii();
    searchClearButton.setAlwaysOnTop(true);
    browserList.setListener(this);

    // The casts give the braced list one element type, without which the loop could not deduce it.
    for (auto* b : {(juce::Button*) &autoAuditionToggle, (juce::Button*) &helpButton, (juce::Button*) &closeSmallButton,
                    (juce::Button*) &saveButton, (juce::Button*) &closeButton, (juce::Button*) &searchClearButton})
        b->addListener(this);
    // Two routes lead to layoutPanes(): this listener reports changes of the splitter's bounds,
    // whoever makes them, and the callback reports the splitter's own events.
    browserSplitter.addComponentListener(this);
    browserSplitter.setEventCallback([this](QVSWindowSplitter::Event) { layoutPanes(); });
    grid.setEventCallback([this](QvsScrollableListCtrl::Event event) { gridEvent(event); });
    searchField.setEventCallback([this](QVSEffectParam::Event event) { searchFieldChanged(event); });

    menuModel.rebuildMenu(0);
    traffic.setListener(this);
    bank.addListener(this);
}

// The progress bar is on loan from the window and goes back first; otherwise this component's end
// would leave it without a parent. After that the view takes itself off the objects that hold it
// as a listener, so none of them calls into a destroyed view.
BankManagerListContent::~BankManagerListContent()
{
    moveProgressBarBack();
    traffic.setListener(nullptr);
    bank.removeListener(this);
    if (listenedScanDialog != nullptr)
        listenedScanDialog->removeResultListener(this);
    browserList.setListener(nullptr);
    browserSplitter.removeComponentListener(this);
}

// Applies the skin's "BankManagerList" section; without one the look and places from the
// constructor stand. The section's own attributes come first because "viewportRect" moves the
// splitter's window, then the widgets are placed, and layoutPanes() last fits the panes to the
// result.
void BankManagerListContent::loadSkin(const SkinManager& skin)
{
    skinReport = {};
    const auto* section = skin.getDocument().section("BankManagerList");
    if (section == nullptr)
        return;
    readSectionLook(section->attributes(), skin);
    // The widgets keep their look drawn in code; the skin places them.
    SkinWidgetBuilder(skin).buildEach(section->bind(widgetTable, skinReport), {}, skinFinishers(skin), {});
    layoutPanes();
    // Once the window has been drawn: not in the start-up's way, nor in the
    // view's first paint.
    labelGlyphReader.startTimer(labelGlyphsDelayMs);
}

void BankManagerListContent::readLabelGlyphs()
{
    // The system's typeface reads a glyph, and its kerning against every
    // character it has, the first time the glyph is laid out: about a quarter
    // of a millisecond each, which the labels would add to the view's first
    // paint. They are read ahead in both faces that draw them: the text
    // buttons' font and the default one that the toggle and the progress bar
    // moved into the view start from.
    juce::String labels(QvsStateMachine::defaultProgressText);
    for (auto* b : {(juce::Button*) &autoAuditionToggle, (juce::Button*) &helpButton, (juce::Button*) &closeSmallButton,
                    (juce::Button*) &saveButton, (juce::Button*) &closeButton})
        labels << b->getButtonText();
    // The widths are thrown away: measuring the text is what makes the typeface load its glyphs.
    // Each button's label and the default progress text are joined in one string, so one
    // measurement per font is enough.
    for (const auto& font : {juce::Font(), juce::Font(13.0f)})
        font.getStringWidthFloat(labels);
}

// Apart from the two images, each attribute is read behind has(), so a section that names just a
// few of them changes those and leaves the rest as they stand.
void BankManagerListContent::readSectionLook(const WidgetAttributes& a, const SkinManager& skin)
{
    a.imageInto("backgroundPresets", background);
    backgroundPicture = DrawnSkinImage(background);
    // Prepared at the picture's own size, which is also the size paint() draws it at.
    backgroundPicture.prepare(background.getWidth(), background.getHeight());
    // Read into a local first, so a section without a valid picture keeps the dot drawn in code.
    juce::Image dot;
    a.imageInto("imageRedDot", dot);
    if (dot.isValid())
        grid.look().markImage = dot;
    if (a.has("viewportRect"))
    {
        // layoutPanes() takes the shared area from the splitter's window and not from this field,
        // so both have to be set. The splitter keeps its x and width here and takes only its
        // vertical extent from the new area.
        viewportArea = a.rectangle("viewportRect");
        browserSplitter.setWindowBounds(viewportArea);
        browserSplitter.setBounds(browserSplitter.getX(), viewportArea.getY(), browserSplitter.getWidth(),
                                  viewportArea.getHeight());
    }
    if (a.has("statusBarBounds"))
        statusArea = a.rectangle("statusBarBounds");
    if (a.has("statusFontSize"))
        statusFontSize = (float) a.decimal("statusFontSize");
    if (a.has("statusFontColor"))
        statusColour = juce::Colour(a.hexColour("statusFontColor"));
    if (a.has("cellHeight"))
        grid.look().minCellHeight = a.integer("cellHeight");
    if (a.has("columnWidthSpacer"))
        grid.look().columnSpacer = a.integer("columnWidthSpacer");
    // setCellColours() takes the three colours together, so a section with one or two of them
    // changes none.
    if (a.has("mouseOverColor") && a.has("selectionColor") && a.has("overlappingColor"))
        grid.setCellColours(a.hexColour("mouseOverColor"), a.hexColour("selectionColor"),
                            a.hexColour("overlappingColor"));
    // Has to come before the number font below, which passes this colour on to setCellFont().
    if (a.has("numbersColor"))
        grid.look().numberColour = a.hexColour("numbersColor");
    if (a.has("nameSearchMatchColor"))
        searchMatchColour = a.hexColour("nameSearchMatchColor");

    // The number font and the four name fonts, each at its section's size.
    auto fontOf = [&skin, &a](const char* attribute, float size)
    {
        // The 14.0 given to toFont() does not last: the height set on the next line decides.
        auto f = SkinValues::toFont(skin, a.text(attribute), 14.0);
        f.setHeight(size);
        return f;
    };
    const float numbersSize = a.has("numbersFontSize") ? (float) a.decimal("numbersFontSize") : 15.0f;
    const float namesSize = a.has("namesFontSize") ? (float) a.decimal("namesFontSize") : 17.0f;
    if (a.has("fontNumber"))
    {
        const auto numbers = fontOf("fontNumber", numbersSize);
        grid.setCellFont(&numbers, grid.getLook().numberColour, numbersSize);
    }
    // Without "fontPresetName" the other name fonts are not looked at. With it, a missing bold or
    // italic falls back to the regular font, and a missing bold italic to whatever bold became. A
    // section with just "fontPresetName" and "fontBold" thus draws italic names in regular and
    // bold italic ones in bold.
    if (a.has("fontPresetName"))
    {
        const auto regular = fontOf("fontPresetName", namesSize);
        const auto bold = a.has("fontBold") ? fontOf("fontBold", namesSize) : regular;
        const auto italic = a.has("fontItalic") ? fontOf("fontItalic", namesSize) : regular;
        const auto boldItalic = a.has("fontItalicBold") ? fontOf("fontItalicBold", namesSize) : bold;
        grid.setNameFonts(&regular, &bold, &italic, &boldItalic, grid.getLook().nameColour, namesSize);
    }
}

// Pairs widget names with the code that reads their skin entry. The finisher for "searchStatus"
// moves no component, since paint() draws that text itself; it fills fields instead. It also
// captures the skin by reference, so the list must be used while that skin lives, as loadSkin()
// does within one statement.
std::vector<WidgetFinisher> BankManagerListContent::skinFinishers(const SkinManager& skin)
{
    std::vector<WidgetFinisher> finishers{
        readingOnly("searchStatus", [this, &skin](const WidgetSpec& spec) { readSearchStatus(spec, skin); }),
        readingOnly("searchField",
                    [this](const WidgetSpec& spec)
                    {
                        const auto a = spec.attributes();
                        if (a.has("background"))
                            searchField.look().backgroundImage = a.image("background");
                        placeBySkin(searchField, spec);
                    })};
    // With the two names above, these make up the nine names of widgetTable; a widget added there
    // needs an entry here to be placed by the skin.
    const std::pair<const char*, juce::Component*> placed[] = {{"menuBar", &menuBar},
                                                               {"searchClear", &searchClearButton},
                                                               {"closeSmallX", &closeSmallButton},
                                                               {"SaveBtn", &saveButton},
                                                               {"CloseBtn", &closeButton},
                                                               {"preset_btnHelp", &helpButton},
                                                               {"preset_autoAudition", &autoAuditionToggle}};
    // The capture is written widget = widget because C++17 does not let a lambda capture a
    // structured binding by its bare name. It copies the pointer, so the finisher stays valid
    // after the loop.
    for (const auto& [name, widget] : placed)
        finishers.push_back(
            readingOnly(name, [widget = widget](const WidgetSpec& spec) { placeBySkin(*widget, spec); }));
    return finishers;
}

void BankManagerListContent::readSearchStatus(const WidgetSpec& spec, const SkinManager& skin)
{
    const auto a = spec.attributes();
    if (a.has("textBounds"))
        searchStatusArea = a.rectangle("textBounds");
    // Taken before the font is replaced: an entry with "font" but no "fontSize" keeps the height
    // used until now.
    const float size = a.has("fontSize") ? (float) a.decimal("fontSize") : searchStatusFont.getHeight();
    if (a.has("font"))
        searchStatusFont = SkinValues::toFont(skin, a.text("font"), 14.0);
    searchStatusFont.setHeight(size);
    if (a.has("fontColor"))
        searchStatusColour = juce::Colour(a.hexColour("fontColor"));
}

// traffic gets the same manager, so this view and traffic do not talk to different ones. setMidi()
// does the same for the engine.
void BankManagerListContent::setPresetManager(PresetManager* manager)
{
    presets = manager;
    traffic.setPresetManager(manager);
}

void BankManagerListContent::setMidi(MidiProcessing* engine)
{
    midi = engine;
    traffic.setMidi(engine);
}

//==============================================================================
void BankManagerListContent::componentMovedOrResized(juce::Component&, bool, bool)
{
    layoutPanes();
}

// Derives the bounds of the grid, the pool's list and the browser from where the splitter stands.
// It runs on resizing, on splitter moves, after a skin load and during open(), so it has to cope
// with a grid that has no cells yet and with areas too small for the panes. With the splitter at x
// 300, 13 wide, and the window ending at 1000, the grid starts at 313 and is 687 wide; jmax()
// stops a width from going negative.
void BankManagerListContent::layoutPanes()
{
    const int s = browserSplitter.getX();
    const int w = browserSplitter.getWidth();
    // The splitter's window is the area the pane, the splitter and the grid share.
    const auto& v = browserSplitter.getWindowBounds();
    grid.setBounds(s + w, v.getY(), juce::jmax(0, v.getRight() - (s + w)), v.getHeight());
    // The content is sized by the cells, not by the grid's own bounds.
    if (grid.getCells().size() > 0)
        grid.layoutGrid(grid.getCellWidth(), grid.getCellHeight(), grid.getCells().size());
    // The list of what only the pool keeps takes the foot of the browser's
    // column: a header line while it is empty.
    const juce::Rectangle<int> column(v.getX() + browserOffset, v.getY() + browserOffset,
                                      juce::jmax(0, s - v.getX() - 2 * browserOffset),
                                      juce::jmax(0, v.getHeight() - 2 * browserOffset));
    auto rest = column;
    // Without a pool, or with a column narrower than 80 px, the list is hidden and the browser
    // gets the whole column. Otherwise removeFromBottom() cuts the list's height off rest, and the
    // browser takes what remains.
    const bool paneShown = presetPool() != nullptr && column.getWidth() >= 80;
    notOnUnitPane.setVisible(paneShown);
    if (paneShown)
        notOnUnitPane.setBounds(rest.removeFromBottom(notOnUnitPane.preferredHeight(column.getHeight())));
    browserList.setBounds(rest);
}

void BankManagerListContent::resized()
{
    layoutPanes();
}

// The splitter's share is measured before the scale changes the bounds and set again after it,
// because its old pixel position would be another share of the new width.
void BankManagerListContent::applyScale(bool apply)
{
    const double proportion = getBrowserSplitterProportion();
    applyScaleToDialog(*this, apply);
    browserSplitter.setPosition(true, proportion);
    layoutPanes();
}

// Gives the splitter's place as a share of its travel, which is the window's size less the
// splitter's own. In a window 988 wide a splitter of 13 can travel 975, so an offset of 273 gives
// 0.28. applyScale() hands the value back to setPosition().
double BankManagerListContent::getBrowserSplitterProportion() const
{
    const auto& area = browserSplitter.getWindowBounds();
    const int travel = browserSplitter.isVertical() ? area.getWidth() - browserSplitter.getWidth()
                                                    : area.getHeight() - browserSplitter.getHeight();
    // A window no larger than the splitter leaves no travel, and the division below would be by
    // zero or turn the sign.
    if (travel <= 0)
        return 0.0;
    const int offset =
        browserSplitter.isVertical() ? browserSplitter.getX() - area.getX() : browserSplitter.getY() - area.getY();
    return (double) offset / travel;
}

// The member keeps the setting as it was read, while the splitter gets -1.0 for a value outside 0
// to 1. A stored 1.2 therefore reaches setPosition() as -1.0, the same as having no settings.
void BankManagerListContent::placeSplitterFromSetting()
{
    splitterProportion = settings != nullptr ? settings->browserSplitterPreset : -1.0;
    const double p = splitterProportion >= 0.0 && splitterProportion <= 1.0 ? splitterProportion : -1.0;
    browserSplitter.setPosition(false, p);
    layoutPanes();
}

//==============================================================================
void BankManagerListContent::open(const juce::Array<const PresetListEntry*>& locations, int selectIndex,
                                  bool recallCurrent)
{

    // The menu bar asks its model again after menuItemsChanged(), so the rebuild has to come
    // first.
    menuModel.rebuildMenu(0);
    menuModel.menuItemsChanged();

    items.clear();
    juce::StringArray names;
    for (auto* location : locations)
        names.add(location != nullptr ? location->nameText.trim() : juce::String());
    bank.open(names);
    for (int i = 0; i < locations.size(); ++i)
    {
        const auto* location = locations.getUnchecked(i);
        auto* item = items.add(new ScrollableListItem());
        item->number = location != nullptr ? location->numberText : juce::String(i);
        item->name = names[i];
        item->id = location != nullptr ? location->index : i;
        item->hasRenameSettings = true;
        item->renameAllowed = true;
        item->renameMaxLength = renameMaxLength;
        item->renameAllowedCharacters = printableAscii();
        // Integer division gives the band: locations 0 to 7 are band 0 and stay plain, 8 to 15 are
        // band 1 and get the lighter ground, 16 to 23 are plain again.
        if ((i / bandSize) % 2 == 1)
        {
            item->hasCustomBackground = true;
            item->customBackgroundColour = 0xFF26292E;
        }
    }

    browserList.setMode(BrowserListComponent::presets);
    browserList.setShowOnlyFavorites(false);
    browserList.setAutoAudition(false);
    browserList.sortEntries(BrowserListComponent::unsorted);
    // Brought in line with the list, which was just switched off. No notification is sent, as
    // buttonClicked() would only pass the same value back to the list.
    autoAuditionToggle.setToggleState(false, juce::dontSendNotification);

    placeSplitterFromSetting();
    listenToScanDialog();

    juce::Array<const ScrollableListItem*> itemPointers;
    for (auto* item : items)
        itemPointers.add(item);
    grid.createCells(itemPointers);
    layoutPanes();
    // A negative index means the caller names no current location.
    if (selectIndex >= 0)
        grid.setCurrentNumber(selectIndex);

    autoAuditionToggle.setVisible(true);
    helpButton.setVisible(true);

    traffic.begin();
    // keepChangesAtLostLink() reports these locations as written, so those of an earlier opening
    // must not remain.
    savedByLastSave.clearQuick();
    // Runs later from the message loop, so the opening does not wait for it.
    notOnUnitRefresh.triggerAsyncUpdate();
    namesChanged = false;
    reloadAtClose = false;
    auditioning = false;
    resultText.clear();
    showProgress({}, 0.0);
    setStatus({}, false);
    clearSearch();
    searchClearButton.setVisible(true);
    setControlsEnabled(true);

    setWantsKeyboardFocus(true);
    setVisible(true);
    // Has to follow setVisible(true), since grabGridFocus() does nothing while the view is hidden.
    grabGridFocus();

    // Without settings the warning is shown too. It does not block, so the reading below starts
    // while the alert may still be open.
    if (settings == nullptr || settings->promptManagerLoad)
        dialogLayer().alert(getText(textManagerTitle), getText(textInitialWarning), DialogLayer::Shown::asynchronously);
    readForOffer();

    if (recallCurrent && presets != nullptr)
    {
        int16_t number = 0, scene = 0;
        // The call fills in preset and scene together, but only the preset number is used. A
        // failed query or a negative number starts nothing.
        if (presets->getPresetNumber(number, scene) && number >= 0)
            presets->start(ChangePresetArgs{number, true});
    }

    moveProgressBarIn();
    // Comes last because it reports the view as shown.
    setViewState(viewOpen);
}

// Unpacks the generic opening into a call of open(). The array holds pointers into
// opening.entries, so opening has to live until open() returns.
void BankManagerListContent::openOverlay(const OverlayOpening& overlayOpening)
{
    const auto opening = openingOf<ManageOpening>(overlayOpening);
    juce::Array<const PresetListEntry*> locations;
    for (const auto& e : opening.entries)
        locations.add(&e);
    open(locations, opening.currentIndex, opening.recallCurrent);
}

juce::Array<juce::Component*> BankManagerListContent::getOverlayControls() const
{
    // The method is const but hands out pointers through which the caller can change the controls,
    // hence the cast.
    auto* self = const_cast<BankManagerListContent*>(this);
    return {&self->grid, &self->saveButton, &self->closeButton};
}

void BankManagerListContent::moveProgressBarIn()
{
    // The flag guards against a second move: that would record this view as the bar's home, and
    // moveProgressBarBack() could no longer return it to the window.
    if (progressBar == nullptr || progressMoved)
        return;
    savedProgressBounds = progressBar->getBounds();
    const int h = juce::jmin(statusArea.getHeight(), savedProgressBounds.getHeight());
    // Centres the bar in the status area without letting it start above the top. With an area 30
    // high and a bar of 20, it starts 5 px below the area's top.
    const int y = statusArea.getY() + juce::jmax(0, juce::roundToInt(statusArea.getHeight() / 2.0 - h / 2.0));
    const int w = juce::jmin(statusArea.getWidth(), savedProgressBounds.getWidth());
    // The window's bar lies under this overlay, so it becomes our child while
    // the view is open, above the status line.
    savedProgressParent = progressBar->getParentComponent();
    // The index among its siblings is kept as well, so the bar goes back to the same depth in the
    // window.
    savedProgressIndex =
        savedProgressParent != nullptr ? savedProgressParent->getIndexOfChildComponent(progressBar) : -1;
    // Takes the bar from its old parent and leaves its visibility as it was, so a hidden bar stays
    // hidden.
    addChildComponent(progressBar);
    progressBar->setBounds(statusArea.getX(), y, w, h);
    progressBar->toFront(false);
    progressMoved = true;
}

// Does nothing unless the bar is here, so the destructor may call it in either case. The bounds
// are set after the change of parent because they are relative to it.
void BankManagerListContent::moveProgressBarBack()
{
    if (progressBar == nullptr || ! progressMoved)
        return;
    if (savedProgressParent != nullptr)
        savedProgressParent->addChildComponent(progressBar, savedProgressIndex);
    else
        removeChildComponent(progressBar);
    progressBar->setBounds(savedProgressBounds);
    progressMoved = false;
}

//==============================================================================
void BankManagerListContent::setConnected(bool connected)
{
    // traffic hears of the change first, as keepChangesAtLostLink() asks it whether the loss cut a
    // Save short. The changes are then kept before finishClose() ends the view. A hidden view
    // passes the news on and does nothing more.
    traffic.linkChanged(connected);
    if (isVisible() && ! connected)
    {
        if (scanDialog != nullptr && scanDialog->isVisible())
            scanDialog->close();
        keepChangesAtLostLink();
        finishClose();
    }
}

// Gathers what was and was not written, hands the changes over to the bank with LinkLost and tells
// the user. The order matters, since the event changes what the bank answers.
void BankManagerListContent::keepChangesAtLostLink()
{
    poolRenamedPresets();
    // A Save counts whether it is still under way or was already ended by the loss.
    const bool saving = traffic.getSaveState() != PresetBankTraffic::SaveState::idle || traffic.wasSaveCutByLostLink();
    juce::StringArray written, notWritten;
    // The two tests are independent: a location that the last Save wrote and that carries flags
    // again is named in both lists.
    for (int i = 0; i < bank.getSlotCount(); ++i)
    {
        const auto* slot = bank.getSlot(i);
        if (savedByLastSave.contains(i))
            written.add(locationNumber(i).trim());
        if (slot->flags != 0)
            notWritten.add(locationNumber(i).trim());
    }
    // An unpasted Cut goes with the working copy too, also after a Save that
    // wrote everything else.
    doubtWhatTheUnitHoldsWhileItsNewsWaits();
    // With no flagged location, no waiting Cut and no replaced copy in doubt, the view closes
    // without a message. The doubt has to be recorded before this test for it to count here.
    if (notWritten.isEmpty() && ! bank.clipboardHoldsCut() && ! bank.holdsReplacedCopiesInDoubt())
        return;
    // Read before LinkLost, because the text speaks of the copies as they stood in the view.
    // keptCut() below is asked afterwards, as it tells what the event kept.
    const auto onlyHere = bank.onlyInView();
    bank.apply(PresetBankEvent::LinkLost{});
    juce::String text = "The link to the unit was lost";
    text << (saving ? " during Save." : ".");
    // The list of written locations appears only for a Save; one that wrote nothing shows "none",
    // so the user is not left guessing.
    if (saving)
        text << "\nWritten and checked: " << (written.isEmpty() ? juce::String("none") : written.joinIntoString(", "))
             << ".";
    if (! notWritten.isEmpty())
        text << "\nNot written: " << notWritten.joinIntoString(", ") << ".";
    if (bank.keptCut())
        text << "\nThe presets cut and not yet pasted are kept with them.";
    text << onlyCopiesText(onlyHere) << "\nThese changes are kept: the Manage view offers them when it opens again."
         << notOnUnitText((int) onlyHere.size());
    dialogLayer().alert(getText(textManagerTitle), text, DialogLayer::Shown::asynchronously);
}

void BankManagerListContent::doubtWhatTheUnitHoldsWhileItsNewsWaits()
{
    // A store at the panel is heard at once, but its resync reaches the view
    // only once the engine's window for a burst has passed and no Save holds
    // it back, and is acted on only once the view read what it changed or
    // the user answered the question about it.
    if (unitsNewsWaits())
        bank.apply(PresetBankEvent::NewsAnywhere{});
}

bool BankManagerListContent::unitsNewsWaits() const
{
    return asking || traffic.isCheckingNews() || newsHeldBack;
}

// Words the warning about presets that may exist nowhere but in these changes, split into sure and
// unsure ones. An empty list gives an empty string, so callers append the result without a check.
// One sure copy named Lead with no location gives: The only copy of "Lead" (on the clipboard) is
// in these changes: the unit holds it nowhere.
juce::String BankManagerListContent::onlyCopiesText(const std::vector<PresetBankImage::OnlyCopy>& copies) const
{
    if (copies.empty())
        return {};
    juce::StringArray named, unsure;
    // replacedAt is tested before location, so a copy with both is described by the change that
    // replaced it. When both are negative, the copy is on the clipboard.
    for (auto& c : copies)
        (c.unsure ? unsure : named)
            .add("\"" + c.name + "\" (" +
                 (c.replacedAt >= 0 ? "before your change at " + locationNumber(c.replacedAt).trim()
                  : c.location >= 0 ? "at " + locationNumber(c.location).trim()
                                    : juce::String("on the clipboard")) +
                 ")");
    juce::String text;
    if (! named.isEmpty())
        text << "\nThe only copy of " << named.joinIntoString(", ") << (named.size() == 1 ? " is" : " are")
             << " in these changes: the unit holds " << (named.size() == 1 ? "it" : "them") << " nowhere.";
    // The unit reported a change where it held them, not read since.
    if (! unsure.isEmpty())
        text << "\nThe unit may have changed since it was seen to hold " << unsure.joinIntoString(", ")
             << ": these changes may be " << (unsure.size() == 1 ? "its only copy." : "their only copies.");
    return text;
}

// Reads the kept locations from the unit before the offer is made, so the offer can tell which of
// them hold something else by now. Without ports there is nothing to read and the offer comes at
// once. open() calls this after showing the view, because offerKeptChanges() does nothing while it
// is hidden.
void BankManagerListContent::readForOffer()
{
    if (! bank.hasKeptChanges())
        return;
    if (! portsPresent())
    {
        offerKeptChanges();
        return;
    }
    Job job;
    job.operation = Operation::offerKeptChanges;
    job.sources = bank.keptLocations();
    // No question first: the user waits for the offer.
    traffic.request(job);
    traffic.startReading();
}

void BankManagerListContent::offerKeptChanges()
{
    // Checked again, since the view may have closed while the reading ran.
    if (! bank.hasKeptChanges() || ! isVisible())
        return;
    const int n = bank.keptChangeCount();
    juce::String text = juce::String(n) + (n == 1 ? " location was" : " locations were") +
                        " not saved when the link to the unit was lost. Put these changes back? Save then writes "
                        "them; Cancel drops them and keeps what the unit holds.";
    if (bank.keptCut())
        text << " The presets cut and not yet pasted go back on the clipboard.";
    // Stored at the unit's panel or by another writer while the link was
    // down, told by what the unit holds there now.
    juce::StringArray changedThere;
    for (auto l : bank.keptLocationsChangedAtUnit())
        changedThere.add(locationNumber(l).trim());
    if (! changedThere.isEmpty())
        text << "\nThe unit may hold another preset now at " << changedThere.joinIntoString(", ")
             << ": the changes kept for " << (changedThere.size() == 1 ? "that location" : "those locations")
             << " are not put back, and a kept preset the unit holds nowhere waits on the clipboard as a Cut.";
    const auto only = bank.keptOnlyCopies();
    if (! only.empty())
    {
        text << onlyCopiesText(only);
        text << " Cancel drops " << (only.size() == 1 ? "it" : "them") << " for good.";
    }
    // The dialog is answered after this method has returned, and the view may be gone by then; the
    // weak reference turns null in that case and the answer is ignored.
    juce::WeakReference<BankManagerListContent> self(this);
    dialogLayer().confirm(
        getText(textManagerTitle), text, "OK", "Cancel",
        [self](bool ok)
        {
            if (self == nullptr)
                return;
            if (ok && self->isVisible())
            {
                // A refusal comes with its reason from getRefusal() and is shown to the user.
                // After success, keptPutOnClipboard() counts the presets that went to the
                // clipboard instead of back to their location; at 0 no message appears.
                if (! self->bank.apply(PresetBankEvent::TakeKeptChanges{}))
                    self->showResult("The kept changes were not put back: " + self->bank.getRefusal() +
                                     " They are offered again at the next opening.");
                else if (const int n = self->bank.keptPutOnClipboard(); n > 0)
                    self->showResult(juce::String(n) + (n == 1 ? " kept preset waits" : " kept presets wait") +
                                     " on the clipboard as a Cut: paste " + (n == 1 ? "it" : "them") +
                                     " where you want " + (n == 1 ? "it." : "them."));
            }
            else
                self->bank.apply(PresetBankEvent::DropKeptChanges{});
        },
        DialogLayer::Shown::asynchronously);
}

// An empty result means there is nothing to ask about at quitting. Otherwise the text is a whole
// question, with the comforting part about the pool added only where there is a pool.
juce::String BankManagerListContent::keptChangesAtQuitText() const
{
    if (! bank.hasKeptChanges())
        return {};
    juce::String text = "The Manage view keeps changes that were not saved when the link to the unit was lost. "
                        "Quitting drops them.";
    text << onlyCopiesText(bank.keptOnlyCopies());
    // The changes go, their presets do not: the pool has every one of them.
    if (presetPool() != nullptr)
        text << "\nNothing is lost: the preset pool (" << presetPool()->getFolder().getFullPathName()
             << ") keeps every preset the unit does not hold, and the Manage view lists those under \"Not on the "
                "unit\" when it opens next.";
    return text + "\nQuit anyway?";
}

// Only tells the user: the change stays in the bank, and nothing is reverted here.
void BankManagerListContent::storedUnderChange(int location)
{
    const auto at = locationNumber(location).trim();
    dialogLayer().alert(getText(textManagerTitle),
                        "Another writer stored a preset at " + at +
                            ", which holds a change of yours in this view. The unit keeps that preset: Save does "
                            "not write " +
                            at + " until you revert it to see that preset.",
                        DialogLayer::Shown::asynchronously);
}

void BankManagerListContent::showAuditionHelp()
{
    dialogLayer().alert(getText(textAuditionHelpTitle), getText(textAuditionHelp), DialogLayer::Shown::asynchronously);
}

// Without an engine nothing can be paused, so the controls are enabled. A hidden view is skipped,
// as open() enables them anyway.
void BankManagerListContent::pauseStateChanged()
{
    if (isVisible())
        setControlsEnabled(midi == nullptr || ! midi->isPaused());
}

int32_t BankManagerListContent::getViewState() const
{
    const juce::ScopedLock sl(viewLock);
    return viewState;
}

void BankManagerListContent::setViewState(int32_t state)
{
    {
        // The lock covers the write alone, so a thread waiting in getViewState() is not held up by
        // the report that follows.
        const juce::ScopedLock sl(viewLock);
        viewState = state;
    }
    if (state == viewOpen)
        reportShown();
    else
        reportValue(state);
}

juce::String BankManagerListContent::getText(int32_t id) const
{
    juce::String text;
    // Without a table the text stays empty, so callers need no check of their own.
    if (texts != nullptr)
        texts->getText(id, text);
    return text;
}

// Counted from the cells at each call, which leaves no separate counter to keep in step with the
// grid.
int BankManagerListContent::selectedCount() const
{
    int n = 0;
    for (auto* c : grid.getCells())
        n += c->isSelected() ? 1 : 0;
    return n;
}

//==============================================================================
void BankManagerListContent::setControlsEnabled(bool enabled)
{
    // Menu bar, splitter and the pool's list are not switched here and keep their own state.
    controlsEnabled = enabled;
    grid.setEnabled(enabled);
    saveButton.setEnabled(enabled);
    closeSmallButton.setEnabled(enabled);
    browserList.setEnabled(enabled);
    searchField.setEnabled(enabled);
    searchClearButton.setEnabled(enabled);
    autoAuditionToggle.setEnabled(enabled);
    helpButton.setEnabled(enabled);
    // Close is the way out whatever the unit does.
    closeButton.setEnabled(true);
}

void BankManagerListContent::setStatus(const juce::String& text, bool shown)
{
    // An unchanged status causes no repaint; a changed one repaints the status area alone.
    if (text == statusText && shown == statusShown)
        return;
    statusText = text;
    statusShown = shown;
    repaint(statusArea);
}

// Offers the whole text only while paint() shows it: running progress covers the status, and then
// there is no tooltip.
juce::String BankManagerListContent::statusTooltipAt(juce::Point<int> where) const
{
    const bool shown = readerProgress.isEmpty() && statusShown && statusText.isNotEmpty();
    return shown && statusArea.contains(where) ? statusText : juce::String();
}

juce::GlyphArrangement BankManagerListContent::statusGlyphs() const
{
    // A long result wraps before its font shrinks, and shrinks no further
    // than the caption size; what still does not fit ends in an ellipsis and
    // the tooltip holds it.
    const auto area = statusArea.reduced(3, 2).toFloat();
    // A skin may set a status font below the minimum; jmin() then makes that size the smallest,
    // and the loop still runs once. With a font of 15 and a minimum of 13 it tries 15, 14.5, 14,
    // 13.5 and 13.
    const float smallest = juce::jmin(statusFontSize, minimumStatusFontSize);
    juce::GlyphArrangement glyphs;
    for (float height = statusFontSize; height >= smallest; height -= 0.5f)
    {
        glyphs.clear();
        glyphs.addJustifiedText(juce::Font(height), statusText, area.getX(), 0.0f, area.getWidth(),
                                juce::Justification::left);
        const auto drawn = glyphs.getBoundingBox(0, -1, false);
        // The right edge is tested besides the height because a single word wider than the area
        // cannot wrap and sticks out sideways.
        if (drawn.getHeight() <= area.getHeight() && drawn.getRight() <= area.getRight())
        {
            // The text was laid out from y 0, so it moves down by the distance between the two
            // centres: with the area's centre at 620 and the text's at 14, by 606. The -1 stands
            // for the glyphs up to the last.
            glyphs.moveRangeOfGlyphs(0, -1, 0.0f, area.getCentreY() - drawn.getCentreY());
            return glyphs;
        }
    }
    glyphs.clear();
    // Reached when no size fitted. The line limit is how many lines of the smallest size the area
    // holds, at least one: 40 px at size 13 gives 3. The final 1.0 forbids squeezing the letters,
    // so the ellipsis takes over instead.
    glyphs.addFittedText(juce::Font(smallest), statusText, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                         juce::Justification::centredLeft, juce::jmax(1, (int) (area.getHeight() / smallest)), 1.0f);
    return glyphs;
}

void BankManagerListContent::showProgress(const juce::String& text, double fraction)
{
    // Reading reports progress often, and the same text and fraction again need no repaint. An
    // empty text ends the display, and paint() goes back to the status.
    if (text == readerProgress && fraction == readerFraction)
        return;
    readerProgress = text;
    readerFraction = fraction;
    repaint(statusArea);
}

void BankManagerListContent::showResult(const juce::String& text)
{
    // Kept besides the status so that restoreStatus() can bring it back after something else was
    // shown; a new selection in gridEvent() clears it.
    resultText = text;
    refusalInResult = false;
    setStatus(text, text.isNotEmpty());
}

void BankManagerListContent::restoreStatus()
{
    if (resultText.isNotEmpty())
        setStatus(resultText, true);
    else
        updateSelectionStatus();
}

void BankManagerListContent::updateSelectionStatus()
{
    const int n = selectedCount();
    // An empty selection hides the line; otherwise 1 gives "1 item selected" and 3 gives "3 items
    // selected".
    if (n == 0)
        setStatus({}, false);
    else
        setStatus(juce::String::formatted(n == 1 ? "%d item selected" : "%d items selected", n), true);
}

void BankManagerListContent::grabGridFocus()
{
    // isShowing() also covers the parents: JUCE asserts when a component that is not on screen
    // asks for the keyboard.
    if (isVisible() && grid.isShowing())
        grid.grabKeyboardFocus();
}

void BankManagerListContent::paint(juce::Graphics& g)
{
    if (background.isValid())
    {
        // The view is opaque, so the window's panes under it are not drawn. A
        // picture with transparent pixels lies on the view's ground colour;
        // where an opaque one ends short of the view, the pane colour goes on
        // as the panes under it showed there.
        if (! backgroundPicture.isOpaque())
            g.fillAll(groundColour);
        else if (juce::RectangleList<int> rest(getLocalBounds());
                 rest.subtract(background.getBounds()), ! rest.isEmpty())
        {
            g.setColour(paneColour);
            g.fillRectList(rest);
        }
        // The target is the picture's own size at the view's top left, so stretchToFit does not
        // distort it.
        backgroundPicture.draw(g, background.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        g.fillAll(groundColour);
        const auto frame = getLocalBounds().reduced(20, 40);
        g.setColour(paneColour);
        g.fillRoundedRectangle(frame.toFloat(), 6.0f);
        g.setColour(lineColour);
        g.drawRoundedRectangle(frame.toFloat().reduced(0.5f), 6.0f, 1.0f);
    }
    if (readerProgress.isNotEmpty())
    {
        const auto bar = statusArea.toFloat().reduced(1.0f);
        g.setColour(statusColour.withAlpha(0.22f));
        // The fill grows from the left with the fraction: in an area 202 wide the bar has 200
        // after the inset, and 0.25 fills 50 of it.
        g.fillRect(bar.withWidth(bar.getWidth() * (float) readerFraction));
        g.setColour(statusColour);
        g.setFont(juce::Font(statusFontSize));
        g.drawFittedText(readerProgress, statusArea.reduced(3, 0), juce::Justification::centredLeft, 1);
    }
    else if (statusShown && statusText.isNotEmpty())
    {
        g.setColour(statusColour);
        statusGlyphs().draw(g);
    }
    // Has its own area and flag, so it shows beside progress or status instead of competing with
    // them.
    if (searchStatusShown && searchStatusText.isNotEmpty())
    {
        g.setColour(searchStatusColour);
        g.setFont(searchStatusFont);
        g.drawFittedText(searchStatusText, searchStatusArea.reduced(3, 0), juce::Justification::centred, 1);
    }
}

// Save and the clear button hand the keyboard back to the grid, which the click took away. The
// toggle has already switched when this is called, so its state is the new one.
void BankManagerListContent::buttonClicked(juce::Button* button)
{
    if (button == &closeButton || button == &closeSmallButton)
        close();
    else if (button == &saveButton)
    {
        save();
        grabGridFocus();
    }
    else if (button == &searchClearButton)
    {
        clearSearch();
        grabGridFocus();
    }
    else if (button == &helpButton)
        showAuditionHelp();
    else if (button == &autoAuditionToggle)
        browserList.setAutoAudition(autoAuditionToggle.getToggleState());
}

void BankManagerListContent::gridEvent(QvsScrollableListCtrl::Event event)
{
    // Drops from the browser column are offered to the import code first; an event it takes does
    // not reach the switch.
    if (handleImportEvent(event))
    {
        grabGridFocus();
        return;
    }
    switch (event)
    {
    case QvsScrollableListCtrl::eventActivated:
        loadSelected();
        break;
    case QvsScrollableListCtrl::eventRenameAsked:
        // An open editor keeps the keyboard.
        if (renameSelected())
            return;
        // No editor was opened, so the grid gets the keyboard back below.
        break;
    case QvsScrollableListCtrl::eventRenamed:
        renameDone();
        break;
    case QvsScrollableListCtrl::eventPopup:
        showGridMenu();
        break;
    case QvsScrollableListCtrl::eventSelectionChanged:
        // An old result is dropped here, or restoreStatus() would show it again in place of the
        // count.
        resultText.clear();
        updateSelectionStatus();
        break;
    case QvsScrollableListCtrl::eventShiftDrop:
    case QvsScrollableListCtrl::eventCommandDrop:
    case QvsScrollableListCtrl::eventPlainDrop:
        // The three kinds of drop share one path, and the event passed on tells dropGridCells()
        // which it was. A drag from outside that the import code did not take is ignored.
        if (grid.isDragInternal())
            dropGridCells(event);
        break;
    default:
        break;
    }
    grabGridFocus();
}
