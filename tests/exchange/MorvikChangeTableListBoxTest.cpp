/*
 * Builds skin XML for a results table, constructs the table from it, fills it with pages of
 * results and checks cell texts, reported events and finally pixels on the display. The XML
 * helpers feed TableRig, whose show() sends objects through the JSON reply parser before the model
 * gets them, so cells are tested on values as a reply delivers them. The table stores an event at
 * once but tells its owner later, so tests run the message loop or deliver the pending event by
 * hand before they look at what the owner heard.
 */
#include "../editor/GridRig.h"
#include "../editor/PaneSkin.h"
#include "../editor/PeerInput.h"
#include "ExchangeRig.h"
#include "ScreenGrab.h"
#include "exchange/MorvikChangeResultTable.h"
#include "exchange/MorvikChangeTableListBox.h"
#include "skin/QvsLookAndFeel.h"
#include "skin/SkinValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// One Column element of the skin's table header. The strings are pasted into XML attributes
// without escaping, so a text holding a quote, an ampersand or an angle bracket would break the
// parse.
struct ColumnRow
{
    const char* text;
    const char* identifier;
    const char* type;
    int width;
    // The first test expects a column to be visible exactly when this is 31; the columns with 22
    // exist in the header but start hidden.
    int properties;
};

// Column ids are the position here plus one, and tests use them as plain numbers: "name" is 2,
// "downloads" is 9, "filename" is 14. Inserting or moving a row shifts those ids. Nine rows carry
// 31 and five carry 22, which is where the counts 14 and 9 in the first test come from.
const ColumnRow presetColumns[] = {
    {"ID", "id", "int", 60, 31},
    {"Name", "name", "string", 190, 31},
    {"Genre", "genre", "string", 150, 31},
    {"Artist", "artist", "string", 220, 31},
    {"FW", "fw", "string", 60, 31},
    {"Date", "date", "string", 80, 31},
    {"Author", "author", "string", 130, 31},
    {"TMA", "tonematch", "bool", 50, 31},
    {"DLs", "downloads", "int", 50, 31},
    {"Song", "song", "string", 50, 22},
    {"Inst", "instrument", "string", 50, 22},
    {"TM of Live Cab", "live", "bool", 50, 22},
    {"Description", "description", "string", 50, 22},
    {"Filename", "filename", "string", 50, 22},
};

// The row colours repeat the hex text in model() and must change together with it. The selected
// colour is written there with lower-case digits, so comparing it also covers the parsing of
// those.
constexpr juce::uint32 even = 0xFFE9EAEA, odd = 0xFFDBDEE3, selected = 0xFFA2C2F4, headerTop = 0xFF3050A0,
                       headerBottom = 0xFF102040;

// A lastProperties of 0 or more replaces the properties of the last column written, and -1 keeps
// the row's own. header(presetColumns, 14, 31) therefore shows "filename", whose row says 22,
// without a second column list.
juce::String header(const ColumnRow* rows, size_t count, int lastProperties = -1)
{
    juce::String s = "<Widget name=\"tableHeader\" headerHeight=\"21\">";
    for (size_t i = 0; i < count; ++i)
        s << "<Column text=\"" << rows[i].text << "\" identifier=\"" << rows[i].identifier << "\" identifierType=\""
          << rows[i].type << "\" width=\"" << rows[i].width << "\" minWidth=\"30\" maxWidth=\"-1\" columnProperties=\""
          << (i + 1 == count && lastProperties >= 0 ? lastProperties : rows[i].properties) << "\"/>";
    return s + "</Widget>";
}

// The argument replaces the whole default text, not just one attribute: passing only a font leaves
// fontSize out of the entry, which is how the test of the smallest font height gets its skin.
juce::String model(const juce::String& extra = "font=\"_s.stf\" fontSize=\"18\"")
{
    return "<Widget name=\"tableModel\" rowColorEven=\"FFE9EAEA\" rowColorOdd=\"FFDBDEE3\" "
           "rowColorSelected=\"FFa2c2f4\" "
           "fontColor=\"FF181818\" minHorzScale=\"1.0\" " +
           extra + "/>";
}

// Wraps the children in the section and widget names that TableRig looks up. Their order is kept
// and matters: a model entry placed before the header yields a model without columns.
juce::String table(const juce::String& children)
{
    return "<MorvikChangeDlg><Widget name=\"tableListBoxPresets\">" + children + "</Widget></MorvikChangeDlg>";
}

juce::String headerSkin()
{
    return "<TableHeaderSkin gradientTop=\"FF3050A0\" gradientBtm=\"FF102040\"/>";
}

// Keeps a table together with what it refers to. Members are destroyed in reverse order, so skin
// and lookAndFeel are declared before box to outlive it. The callback captures this, so a rig has
// to stay at the address where it was built.
struct TableRig
{
    explicit TableRig(const juce::String& children) : skin(headerSkin() + table(children))
    {
        const auto* section = SkinValues::findSection(skin.skin.getSkinRoot(), "MorvikChangeDlg");
        box = std::make_unique<MorvikChangeTableListBox>(SkinValues::findWidget(section, "tableListBoxPresets"),
                                                         &skin.skin);
        box->setEventCallback([this](MorvikChangeTableListBox::Event) { ++messages.count; });
    }

    // Can be called again on the same rig to put another page in place of the last one. A table
    // whose skin gave it no model skips the results and is only laid out.
    void show(juce::Array<juce::var> objects)
    {
        lookAndFeel.applySkin(skin.skin);
        box->setLookAndFeel(&lookAndFeel);
        // Read as a server's reply is read.
        auto* reply = new juce::DynamicObject();
        reply->setProperty("totalResults", objects.size());
        reply->setProperty("results", objects);
        // The trip through JSON text drops the C++ types: the parser sees a string, number or
        // boolean as written, and a key left out of an object is absent here too.
        results = ExchangeProtocol::parseSearchReply(juce::JSON::toString(juce::var(reply)), ExchangeKind::preset);
        if (auto* m = box->getTableModel())
            m->setResults(results.list);
        // JUCE's list box caches the row count and has to be told after the model's data changed,
        // or it would go on laying out the rows of the page before.
        box->updateContent();
        // The visible preset columns take 990 pixels and "filename", when shown, the other 50. The
        // height is the 21 pixel header plus 16 rows, one more than the 15 a short page is padded
        // to, so such a page fits without scrolling.
        box->setBounds(0, 0, 1040, 21 + 16 * box->getRowHeight());
        box->repaint();
    }

    // What reached the owner.
    struct Messages
    {
        int count = 0;
    } messages;

    PaneSkin skin;
    QvsLookAndFeel lookAndFeel;
    std::unique_ptr<MorvikChangeTableListBox> box;
    ExchangeSearchReply results;

    // JUCE wants components to let go of a look and feel before it is destroyed. When show() never
    // ran there was none set, and this changes nothing.
    ~TableRig() { box->setLookAndFeel(nullptr); }
};

// The returned var holds a counted reference to the new object, so nobody has to delete it.
juce::var object(std::initializer_list<std::pair<const char*, juce::var>> values)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : values)
        o->setProperty(key, value);
    return juce::var(o);
}

// Ids start at 100 and names at "Name 0", so row 6 reads "Name 6"; tonematch is true on even rows.
juce::Array<juce::var> objects(int n)
{
    juce::Array<juce::var> list;
    for (int i = 0; i < n; ++i)
        list.add(object({{"id", 100 + i}, {"name", "Name " + juce::String(i)}, {"tonematch", i % 2 == 0}}));
    return list;
}

// Sums the three channel differences, from 0 to 765, and ignores alpha. The page test's two row
// colours, 202226 and 2A2D32, are 10 + 11 + 12 = 33 apart, so its limit of 6 forgives small
// display differences yet still tells the rows apart.
int colourDistance(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
           std::abs(a.getBlue() - b.getBlue());
}
} // namespace

TEST(MorvikChangeTableListBox, ColumnsAndLooksComeFromTheSkinEntry)
{
    TableRig rig(header(presetColumns, 14) + model());
    auto& h = rig.box->getHeader();
    EXPECT_EQ(rig.box->getHeaderHeight(), 21);
    ASSERT_EQ(h.getNumColumns(false), 14);
    EXPECT_EQ(h.getNumColumns(true), 9);
    for (int i = 0; i < 14; ++i)
    {
        // JUCE reserves column id 0, so ids count from 1 while getColumns() and presetColumns
        // count from 0.
        const int id = i + 1;
        EXPECT_EQ(h.getColumnName(id), presetColumns[i].text);
        EXPECT_EQ(h.getColumnWidth(id), presetColumns[i].width);
        EXPECT_EQ(h.isColumnVisible(id), presetColumns[i].properties == 31);
        EXPECT_EQ(rig.box->getColumns()[i].identifier.toString(), presetColumns[i].identifier);
    }
    auto* m = rig.box->getTableModel();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getColumnCount(), 14);
    EXPECT_EQ(m->getLook().rowColourEven, juce::Colour(even));
    EXPECT_EQ(m->getLook().rowColourOdd, juce::Colour(odd));
    EXPECT_EQ(m->getLook().rowColourSelected, juce::Colour(selected));
    EXPECT_EQ(m->getLook().textColour, juce::Colour(0xFF181818));
    EXPECT_FLOAT_EQ(m->getLook().font.getHeight(), 18.0f);

    // A font without a size draws at the smallest height; no skin, no model.
    TableRig tiny(header(presetColumns, 2) + model("font=\"_s.stf\""));
    EXPECT_FLOAT_EQ(tiny.box->getTableModel()->getLook().font.getHeight(), 0.1f);
    MorvikChangeTableListBox bare(nullptr, nullptr);
    EXPECT_EQ(bare.getTableModel(), nullptr);
    EXPECT_EQ(bare.getHeader().getNumColumns(false), 0);
}

TEST(MorvikChangeTableListBox, RowsAndCellsFollowThePageAndTheColumnTypes)
{
    TableRig rig(header(presetColumns, 14) + model());
    auto* m = rig.box->getTableModel();
    // The table never shows fewer than 15 rows: no results and 7 results both give 15, with blank
    // cells past the last result, while 40 results give 40.
    EXPECT_EQ(m->getNumRows(), 15);
    rig.show(objects(7));
    EXPECT_EQ(m->getNumRows(), 15);
    EXPECT_EQ(m->cellText(6, 2), "Name 6");
    EXPECT_EQ(m->cellText(7, 2), "");
    rig.show(objects(40));
    EXPECT_EQ(m->getNumRows(), 40);
    m->setResults({});
    EXPECT_EQ(m->getNumRows(), 15);
    EXPECT_EQ(m->cellText(0, 1), "");

    // Values whose JSON type differs from their column's: the text "1" in a bool column reads as
    // Y, the number 42 in a string column as "42", and "7x" in an int column as 7, because the
    // conversion stops at the first character that is no digit.
    rig.show({object({{"id", -12}, {"tonematch", "1"}}), object({{"tonematch", true}, {"name", 42}}),
              object({{"downloads", "7x"}})});
    // Rows count from 0 and columns from 1, as in the model's own calls, so column 0 and column 15
    // both lie outside the 14 columns.
    struct Case
    {
        int row, column;
        const char* text;
    } cases[] = {
        {0, 1, "-12"}, {0, 8, "Y"}, {1, 8, "Y"}, {1, 2, "42"}, {2, 9, "7"}, // the framework's own conversions
        {2, 1, "0"},   {2, 8, "N"}, {2, 2, ""},  {0, 0, ""},   {0, 15, ""}, // missing keys, columns outside
        {3, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m->cellText(c.row, c.column), c.text) << c.row << "/" << c.column;

    // A type written with a capital letter, or any other, leaves its cells empty.
    const ColumnRow odd[] = {
        {"ID", "id", "Int", 60, 31}, {"TM", "tonematch", "Bool", 60, 31}, {"N", "name", "text", 60, 31}};
    TableRig other(header(odd, 3) + model());
    other.show({object({{"id", 5}, {"tonematch", true}, {"name", "x"}})});
    for (int column = 1; column <= 3; ++column)
        EXPECT_EQ(other.box->getTableModel()->cellText(0, column), "");
}

TEST(MorvikChangeTableListBox, ClicksReportRowsOnlyWhileEnabledAndSortsReportTheirKey)
{
    // The box gets a parent because the test disables the parent, not the box: in JUCE a component
    // counts as disabled when one of its parents is.
    juce::Component parent;
    // The 31 makes the last column visible; a hidden column has no header area for the click on id
    // 14.
    TableRig rig(header(presetColumns, 14, 31) + model());
    parent.addAndMakeVisible(*rig.box);
    rig.show(objects(20));
    parent.setBounds(rig.box->getBounds());
    parent.addToDesktop(0);
    parent.setVisible(true);
    auto* m = rig.box->getTableModel();
    // Calls the model directly with a made-up mouse event, so no hit testing is involved; the row
    // passed in is the one reported.
    auto click = [&](int row, bool twice)
    {
        const auto e =
            juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             rig.box.get(), rig.box.get(), juce::Time(), {}, juce::Time(), 1, false);
        twice ? m->cellDoubleClicked(row, 2, e) : m->cellClicked(row, 2, e);
    };

    click(4, false);
    EXPECT_EQ(rig.box->getEvent().code, MorvikChangeTableListBox::eventRowSelected);
    EXPECT_EQ(rig.box->getEvent().row, 4);
    click(6, true);
    EXPECT_EQ(rig.box->getEvent().code, MorvikChangeTableListBox::eventDoubleClicked);
    EXPECT_EQ(rig.box->getEvent().row, 6);
    // Several events before the message arrives collapse into one.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    EXPECT_EQ(rig.messages.count, 1);

    // Neither the clicks nor the selection change may touch the stored event, so row 6 from the
    // double click is still there afterwards and the message count stays at 1.
    parent.setEnabled(false);
    click(2, false);
    click(3, true);
    m->selectedRowsChanged(9);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    EXPECT_EQ(rig.box->getEvent().row, 6);
    EXPECT_EQ(rig.messages.count, 1);
    parent.setEnabled(true);
    // JUCE reports -1 when no row is selected, and the table passes it on instead of dropping it.
    m->selectedRowsChanged(-1);
    EXPECT_EQ(rig.box->getEvent().row, -1);

    // Clicks on the header: a second click on the same column turns the
    // direction; the last column (visible in this skin) reports its key.
    auto& h = rig.box->getHeader();
    // getColumnPosition() wants an index among the visible columns, not an id, hence the
    // conversion; asking with hidden columns included would give another index once a hidden
    // column precedes the wanted one.
    auto clickHeader = [&](int columnId)
    {
        const auto area = h.getColumnPosition(h.getIndexOfColumnId(columnId, true));
        PeerInput::click(h, juce::ModifierKeys::leftButtonModifier, 0, area.getCentre());
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    };
    clickHeader(9);
    EXPECT_EQ(rig.box->getEvent().code, MorvikChangeTableListBox::eventSortChanged);
    EXPECT_EQ(rig.box->getEvent().sortColumnId, "downloads");
    // The direction of the first click is only remembered, not prescribed; what is tested is that
    // the second click turns it.
    const bool firstDirection = rig.box->getEvent().sortForwards;
    clickHeader(9);
    EXPECT_EQ(rig.box->getEvent().sortColumnId, "downloads");
    EXPECT_NE(rig.box->getEvent().sortForwards, firstDirection);
    clickHeader(14);
    EXPECT_EQ(rig.box->getEvent().sortColumnId, "filename");
    EXPECT_TRUE(rig.box->getEvent().sortForwards);
    // An id with no column leaves the previous sort as it was, both key and direction. Id 0 is
    // JUCE's way of saying that no column is sorted, and it does clear the key.
    m->sortOrderChanged(99, false);
    EXPECT_EQ(rig.box->getEvent().sortColumnId, "filename");
    EXPECT_TRUE(rig.box->getEvent().sortForwards);
    m->sortOrderChanged(0, false);
    EXPECT_EQ(rig.box->getEvent().sortColumnId, "");
    parent.removeChildComponent(rig.box.get());
    parent.removeFromDesktop();
}

TEST(MorvikChangeResultTable, TheTablesEventsReachTheViewInItsTermsOnceTheyAreDelivered)
{
    PaneSkin skin{headerSkin() + table(header(presetColumns, 14) + model())};
    const auto* section = SkinValues::findSection(skin.skin.getSkinRoot(), "MorvikChangeDlg");
    MorvikChangeResultTable results(*SkinValues::findWidget(section, "tableListBoxPresets"), skin.skin);
    std::vector<ExchangeResultTable::Event> heard;
    results.setEventCallback([&heard](ExchangeResultTable::Event e) { heard.push_back(e); });
    auto* m = results.getTable().getTableModel();
    ASSERT_NE(m, nullptr);
    // Needed only to satisfy the signature of the click methods; the expected rows come from the
    // arguments beside it.
    const auto e =
        juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                         &results.getTable(), &results.getTable(), juce::Time(), {}, juce::Time(), 1, false);
    struct Case
    {
        const char* what;
        std::function<void()> act;
        ExchangeResultTable::EventCode code;
        int row;
        const char* sortColumn;
        bool forwards;
    };
    // The cases run in order on one table and build on each other: the sort still reports row 6
    // from the double click before it, and the later cases still report "downloads" and forwards
    // from the sort. Reordering them changes the expected values.
    const Case cases[] = {
        {"a click", [&] { m->cellClicked(4, 2, e); }, ExchangeResultTable::eventSelected, 4, "", false},
        {"a double click", [&] { m->cellDoubleClicked(6, 2, e); }, ExchangeResultTable::eventDoubleClicked, 6, "",
         false},
        {"a sort", [&] { m->sortOrderChanged(9, true); }, ExchangeResultTable::eventSorted, 6, "downloads", true},
        {"a selection after the sort", [&] { m->selectedRowsChanged(2); }, ExchangeResultTable::eventSelected, 2,
         "downloads", true},
        {"two before delivery: the later",
         [&]
         {
             m->selectedRowsChanged(3);
             m->cellDoubleClicked(5, 1, e);
         },
         ExchangeResultTable::eventDoubleClicked, 5, "downloads", true},
    };
    for (const auto& c : cases)
    {
        heard.clear();
        c.act();
        EXPECT_TRUE(heard.empty()) << c.what << ": not inside the table's own call";
        // Delivers at once what the message loop would bring later, so the test needs no waiting.
        results.getTable().deliverPendingEvent();
        ASSERT_EQ(heard.size(), 1u) << c.what;
        EXPECT_EQ(heard[0].code, c.code) << c.what;
        EXPECT_EQ(heard[0].row, c.row) << c.what;
        EXPECT_EQ(heard[0].sortColumn, c.sortColumn) << c.what;
        EXPECT_EQ(heard[0].forwards, c.forwards) << c.what;
    }
}

TEST(MorvikChangeTableListBox, AModelReadBeforeTheHeaderHasNoColumnsYetSortsStillReportKeys)
{
    // The model takes its columns from what has been read when its own entry comes up, here
    // nothing. Its cells stay blank even with results, but sorting looks the key up in the table's
    // columns, which are complete by then.
    TableRig rig(model() + header(presetColumns, 14));
    auto* m = rig.box->getTableModel();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getColumnCount(), 0);
    rig.show(objects(3));
    EXPECT_EQ(m->cellText(0, 1), "");
    rig.box->getHeader().setSortColumnId(2, true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    EXPECT_EQ(rig.box->getEvent().sortColumnId, "name");
}

// A page from the stand-in in a window on the display, drawn with the
// built-in skin's typefaces and table header and rows in the theme's colours,
// kept under build/screenshots; the header's gradient and the row colours
// are probed.
TEST(MorvikChangeTableListBox, APageFromTheStandInShowsOnTheDisplay)
{
    ExchangeRig exchange;
    const auto page = exchange.search(ExchangeRig::firstSearch(ExchangeKind::preset), ExchangeKind::preset);
    ASSERT_EQ(page.list.size(), 15);

    // The same three colours appear as text in the XML below; the probes compare against these, so
    // both places have to change together.
    constexpr juce::uint32 rowOdd = 0xFF202226, rowEven = 0xFF2A2D32, rowSelected = 0xFFA47C16;
    ColumnRow columns[14];
    std::copy(std::begin(presetColumns), std::end(presetColumns), columns);
    columns[5].width = 100; // a whole date at this size
    const auto xml = juce::parseXML("<Widget name=\"tableListBoxPresets\">" + header(columns, 14) +
                                    "<Widget name=\"tableModel\" rowColorEven=\"FF2A2D32\" rowColorOdd=\"FF202226\" "
                                    "rowColorSelected=\"FFA47C16\" fontColor=\"FFE8E9EB\" font=\"_s.stf\" "
                                    "fontSize=\"15\"/></Widget>");
    ASSERT_NE(xml, nullptr);
    auto& skin = builtInSkin();
    MorvikChangeTableListBox box(xml.get(), &skin);
    QvsLookAndFeel lookAndFeel;
    lookAndFeel.applySkin(skin);
    box.setLookAndFeel(&lookAndFeel);
    box.setColour(juce::ListBox::backgroundColourId, juce::Colour(0xFF17181B));
    box.getTableModel()->setResults(page.list);
    box.updateContent();
    box.setBounds(0, 0, 1060, 21 + 16 * box.getRowHeight());
    box.selectRow(2);
    box.setTopLeftPosition(0, 0);
    box.addToDesktop(0);
    box.setVisible(true);

    const auto folder = juce::File(KR5_SOURCE_DIR).getChildFile("build/screenshots");
    folder.createDirectory();
    const auto file = folder.getChildFile("exchange-results-table.png");
    const int rowHeight = box.getRowHeight();
    // x = 1040 lies right of the last visible column: 990 pixels of columns plus the 20 added to
    // the date column end at 1010. No text can be hit there, only the row's fill. The y is the
    // middle of the row below the 21 pixel header.
    const auto rowPixel = [&](int row) { return juce::Point<int>(1040, 21 + row * rowHeight + rowHeight / 2); };
    juce::Image shot;
    // A new window may take a while to appear, so up to 20 grabs are made 200 ms apart, ending as
    // soon as the selected row shows its colour. The checks below then judge the last grab,
    // whether or not the loop ended early.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
        shot = grabScreen(file);
        if (shot.isValid() &&
            colourDistance(shot.getPixelAt(rowPixel(2).x, rowPixel(2).y), juce::Colour(rowSelected)) < 6)
            break;
    }
    ASSERT_TRUE(shot.isValid());
    // Rows count from 0, yet row 0 takes the odd colour: odd and even follow the position as a
    // reader counts it, so rows 0 and 14 are odd and row 1 is even.
    EXPECT_LT(colourDistance(shot.getPixelAt(rowPixel(0).x, rowPixel(0).y), juce::Colour(rowOdd)), 6);
    EXPECT_LT(colourDistance(shot.getPixelAt(rowPixel(1).x, rowPixel(1).y), juce::Colour(rowEven)), 6);
    EXPECT_LT(colourDistance(shot.getPixelAt(rowPixel(2).x, rowPixel(2).y), juce::Colour(rowSelected)), 6);
    EXPECT_LT(colourDistance(shot.getPixelAt(rowPixel(14).x, rowPixel(14).y), juce::Colour(rowOdd)), 6);
    // The header runs from the skin's top colour to its bottom one, away from the captions.
    const auto* section = SkinValues::findSection(skin.getSkinRoot(), "TableHeaderSkin");
    ASSERT_NE(section, nullptr);
    const auto top = SkinValues::toHexColour(SkinValues::text(*section, "gradientTop"));
    const auto bottom = SkinValues::toHexColour(SkinValues::text(*section, "gradientBtm"));
    // Rows 0 and 20 are the first and last pixel rows of the 21 pixel header, and x = 1050 is past
    // the last caption.
    EXPECT_LT(colourDistance(shot.getPixelAt(1050, 0), top), 4);
    EXPECT_LT(colourDistance(shot.getPixelAt(1050, 20), bottom), 4);
    // Text was drawn in the first row's name cell.
    bool ink = false;
    // The ID column ends at 60, so the scan runs inside the name cell. Full text colour is 200 +
    // 199 + 197 = 596 away from the row's fill, so a limit of 200 accepts a smoothed pixel that is
    // about one third covered.
    for (int px = 62; px < 200 && ! ink; ++px)
        ink = colourDistance(shot.getPixelAt(px, rowPixel(0).y), juce::Colour(rowOdd)) > 200;
    EXPECT_TRUE(ink);
    box.removeFromDesktop();
    // lookAndFeel was declared after box and is destroyed first, so the box must drop it here or
    // it would be left pointing at a dead object.
    box.setLookAndFeel(nullptr);
}
