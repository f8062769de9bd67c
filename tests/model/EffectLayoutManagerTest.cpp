/*
 * Feeds small XML texts and the built-in layout file through the layout code and checks the object
 * tree that results. Text is parsed to an XML root, checkLayoutFile judges that root, and load
 * turns it into layouts, variants, pages and controls, resolving symbols through name tables that
 * have to be in the manager beforehand. The helpers wrap a few controls in the smallest complete
 * page and fetch that page again, so a test can concentrate on one rule. Many expected numbers are
 * parameter ids behind symbols such as DELAY_TIME. Except in the singleton test, the managers are
 * local to their test, so no loaded state passes between tests.
 */
#include "LayoutTestSupport.h"
#include "model/LayoutFileValues.h"

#include <gtest/gtest.h>

namespace
{
// One family with one variant and one page whose first Parameters row holds
// the given controls.
juce::String pageWith(const juce::String& controls, const juce::String& family = "Delay",
                      const juce::String& pageAttributes = "layout=\"GENERIC_EFFECT_LAYOUT\"")
{
    // The controls sit in a single Row inside Parameters, so they turn up in parameterControls
    // with row 0. The arguments are inserted without escaping, which lets callers pass markup but
    // also means that quotes and angle brackets have to be well formed already.
    return "<EditorControls name=\"" + family + "\"><EffectVariants><EffectVariant name=\"V\"><Page name=\"P\" " +
           pageAttributes + "><Parameters><Row>" + controls + "</Row></Parameters></Page></EffectVariant>" +
           "</EffectVariants></EditorControls>";
}

// The default type 8 matches the default family "Delay" of pageWith; tests with another family
// pass their own type. The result points into the manager's tree, so the manager has to outlive
// it.
const LayoutPage* firstPage(const Kr5EffectLayoutManager& m, int32_t type = 8)
{
    auto* layout = m.findLayout(type);
    // The order matters: each test guards the dereference after it. A layout that failed to load
    // then ends in a null result that the caller can assert on, instead of a crash of the test
    // program.
    if (layout == nullptr || layout->variants.isEmpty() || layout->variants[0]->pages.isEmpty())
        return nullptr;
    return layout->variants[0]->pages[0];
}

// Recursive count that includes the element it is called on: a Row holding two EditorControl
// children gives 0 for itself plus 1 for each child, so 2.
int countElements(const juce::XmlElement& e, const juce::String& tag)
{
    int n = e.hasTagName(tag) ? 1 : 0;
    for (auto* child : e.getChildIterator())
        n += countElements(*child, tag);
    return n;
}
} // namespace

// The cases fix the order of the checks: application name, then version, then the devices one by
// one, with the model tested before the firmware version of the same device. Only the first
// failure is reported.
TEST(LayoutFile, AcceptanceChecksGiveTheirReasonsInOrder)
{
    struct Case
    {
        const char* xml;
        const char* reason;
    };
    // An empty reason marks a text that must pass. The version is compared as a number, so " 1"
    // with a leading blank is accepted, while the name is compared with its case, so "kr5-edit"
    // fails. The twenty-digit version guards against a number that overflows and happens to wrap
    // to an accepted one.
    const Case cases[] = {
        {"<CONFIG name=\"KR5-Edit\" version=\"1\"/>", ""}, // no Device at all passes
        {"<CONFIG name=\"KR5-Edit\" version=\" 1\"><Device model=\"5\" majorVersion=\"5\"/>"
         "<Device model=\"10\" majorVersion=\"5\"/></CONFIG>",
         ""},
        {"<CONFIG name=\"kr5-edit\" version=\"1\"/>", "Invalid application name."},
        {"<CONFIG version=\"1\"/>", "Invalid application name."},
        {"<CONFIG name=\"KR5-Edit\" version=\"2\"/>", "Invalid application version."},
        {"<CONFIG name=\"KR5-Edit\"/>", "Invalid application version."},
        {"<CONFIG name=\"KR5-Edit\" version=\"1\"><Device model=\"3\" majorVersion=\"5\"/></CONFIG>",
         "Invalid firmware model."},
        {"<CONFIG name=\"KR5-Edit\" version=\"1\"><Device model=\"10\" majorVersion=\"6\"/></CONFIG>",
         "Invalid firmware version."},
        // The first failing Device decides.
        {"<CONFIG name=\"KR5-Edit\" version=\"1\"><Device model=\"5\" majorVersion=\"5\"/>"
         "<Device model=\"7\" majorVersion=\"4\"/></CONFIG>",
         "Invalid firmware model."},
        {"<CONFIG name=\"KR5-Edit\" version=\"1\"><Device model=\"5\" majorVersion=\"4\"/>"
         "<Device model=\"7\" majorVersion=\"5\"/></CONFIG>",
         "Invalid firmware version."},
        // A name check comes before the version check.
        {"<CONFIG name=\"Other\" version=\"9\"><Device model=\"1\"/></CONFIG>", "Invalid application name."},
        {"<CONFIG name=\"KR5-Edit\" version=\"99999999999999999999\"/>", "Invalid application version."},
    };
    for (auto& c : cases)
    {
        auto root = parseLayoutText(c.xml);
        ASSERT_NE(root, nullptr) << c.xml;
        // The old content shows that the check also overwrites the reason on success: a passing
        // file has to leave it empty, not merely untouched.
        juce::String reason = "stale";
        EXPECT_EQ(EffectLayoutManager::checkLayoutFile(root.get(), reason), juce::String(c.reason).isEmpty()) << c.xml;
        EXPECT_EQ(reason, c.reason) << c.xml;
    }
}

TEST(LayoutFile, TextThatIsNotXmlIsRefusedAndLoadsNothing)
{
    // The literal with the processing instruction is split in two because a question mark pair
    // followed by an angle bracket can be read as a trigraph, which would change the text under
    // test. The third text is cut off inside an open element.
    const std::string texts[] = {"", "not xml at all", "<CONFIG name=\"KR5-Edit\" version=\"1\"><EffectLayouts>",
                                 // Broken UTF-8 at the end of the text would make the framework's
                                 // reader run past it.
                                 "<CONFIG name=\"KR5-Edit\"><A b=\"1\"\xFF\xFF",
                                 "<CONFIG name=\"KR5-Edit\" version=\"1\"/>\xE2\x82",
                                 // A processing instruction followed by text inside an element would
                                 // make it loop for ever.
                                 "<C><?"
                                 "?>\"",
                                 "<?xml version=\"1.0\"?><CONFIG name=\"KR5-Edit\" version=\"1\"><?pi?>x</CONFIG>"};
    for (auto& text : texts)
    {
        // Data and length are passed separately because the parser works on a byte range. The
        // length therefore decides where the text ends, which matters for the inputs that break
        // off in the middle of a UTF-8 sequence.
        auto root = EffectLayoutManager::parseLayoutFile(text.data(), text.size());
        EXPECT_EQ(root, nullptr) << text;
        juce::String reason;
        // A null root is a legal argument here: the check treats it like a file with a wrong name,
        // so a caller can hand on the parser's result without testing it first.
        EXPECT_FALSE(EffectLayoutManager::checkLayoutFile(root.get(), reason)) << text;
        EXPECT_EQ(reason, "Invalid application name.");
    }
    // A null pointer is refused even though the length claims ten bytes, so the pointer has to be
    // tested before anything is read.
    EXPECT_EQ(EffectLayoutManager::parseLayoutFile(nullptr, 10), nullptr);
    // The declaration is fine, also after a byte order mark.
    const char declared[] =
        "\xEF\xBB\xBF <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG name=\"KR5-Edit\" version=\"1\"/>";
    // Subtracting 1 leaves out the terminator that the compiler adds, so only the visible text is
    // parsed. The blank between the byte order mark and the declaration has to be tolerated as
    // well.
    EXPECT_NE(EffectLayoutManager::parseLayoutFile(declared, sizeof(declared) - 1), nullptr);
    // The array ends in two zero bytes, the written one and the compiler's. Taking off 1 keeps the
    // written one inside the range, so this text differs from an accepted one only by an embedded
    // NUL, and that alone has to refuse it.
    const char withNul[] = "<CONFIG name=\"KR5-Edit\" version=\"1\"/>\0";
    EXPECT_EQ(EffectLayoutManager::parseLayoutFile(withNul, sizeof(withNul) - 1), nullptr);
}

TEST(LayoutFile, BuiltInFilePassesAndEveryControlResolves)
{
    auto file = builtInLayoutFile();
    ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();
    auto root = parseBuiltInLayoutFile();
    ASSERT_NE(root, nullptr);
    juce::String reason;
    EXPECT_TRUE(EffectLayoutManager::checkLayoutFile(root.get(), reason)) << reason;

    Kr5EffectLayoutManager m;
    // Has to come before load, which looks up family names, parameter symbols and page layouts in
    // these tables while it builds the tree.
    appendLayoutNameTables(m);
    m.load(root.get());

    // A misspelt symbol or type in the file would silently drop its control.
    int controls = 0;
    // Controls live in four lists: one on the variant itself and three on each page, for those
    // directly under the page, under Parameters and under Mixer. All four have to be added up to
    // match the count of elements in the XML.
    for (auto* layout : m.layouts)
        for (auto* variant : layout->variants)
        {
            controls += variant->controls.size();
            for (auto* page : variant->pages)
            {
                // An id of 0 is what an unknown layout name leaves behind, and such a page reads
                // none of its controls.
                EXPECT_NE(page->layoutId, 0) << page->name;
                controls += page->pageControls.size() + page->parameterControls.size() + page->mixerControls.size();
            }
        }
    // Equality means that no control was dropped on loading. When this fails after an edit of the
    // layout file, look for a symbol or type that does not resolve, or for a second Mixer in a
    // page, which is not read.
    EXPECT_EQ(controls, countElements(*root, "EditorControl"));
    // Repeated or unresolved entries are skipped on loading, so equal counts also show that the
    // file lists no parameter twice for the same block.
    EXPECT_EQ(m.modifierAssignable.size(), countElements(*root, "EffectParameter"));
}

// Pins ids and positions of the shipped Delay pages. The numbers depend on both the layout file
// and the name tables, so a deliberate change to either has to be followed here.
TEST(LayoutFile, BuiltInDelayPagesCarryTheUnitsParameterIds)
{
    auto root = parseBuiltInLayoutFile();
    ASSERT_NE(root, nullptr);
    Kr5EffectLayoutManager m;
    appendLayoutNameTables(m);
    m.load(root.get());

    auto* delay = m.findLayout(8);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->name, "Delay");
    ASSERT_EQ(delay->variants.size(), 3);
    EXPECT_EQ(delay->variants[0]->name, "Mono");
    EXPECT_EQ(delay->variants[0]->values, juce::Array<int32_t>({0}));
    EXPECT_EQ(delay->variants[1]->name, "Stereo");

    auto* basic = delay->variants[0]->pages[0];
    EXPECT_EQ(basic->name, "Basic");
    EXPECT_EQ(basic->pageNumber, 0);
    EXPECT_EQ(basic->layoutId, 16); // GENERIC_EFFECT_LAYOUT_MIXER

    struct Expected
    {
        const char* name;
        int16_t parameter;
        int32_t row;
        int32_t column;
    };
    // Listed in file order, which is also the order of the loaded controls: four columns in row 0,
    // then four in row 1. The column count starts again at 0 with the new row.
    const Expected parameters[] = {
        {"Type", 1, 0, 0},     {"Time", 2, 0, 1},      {"Tempo", 9, 0, 2},  {"Feedback", 4, 0, 3},
        {"Low Cut", 10, 1, 0}, {"High Cut", 11, 1, 1}, {"Drive", 16, 1, 2}, {"Input Gain", 23, 1, 3},
    };
    // A fatal assertion, because the loop below uses the loaded size to index the expected table
    // and would run past its end if the page had more controls.
    ASSERT_EQ(basic->parameterControls.size(), (int) std::size(parameters));
    for (int i = 0; i < basic->parameterControls.size(); ++i)
    {
        auto* c = basic->parameterControls[i];
        EXPECT_EQ(c->name, parameters[i].name);
        EXPECT_TRUE(c->parameter.set);
        EXPECT_EQ(c->parameter.value, parameters[i].parameter) << parameters[i].name;
        EXPECT_EQ(c->row, parameters[i].row) << parameters[i].name;
        EXPECT_EQ(c->column, parameters[i].column) << parameters[i].name;
    }
    // Time depends on another control: it names parameter 9 as its controlling parameter, with 0
    // as the one listed value.
    auto* time = basic->parameterControls[1];
    EXPECT_EQ(time->controllingParameter.value, 9); // DELAY_TEMPO
    EXPECT_EQ(time->controllingValues, juce::Array<int16_t>({0}));
    EXPECT_EQ(basic->parameterControls[0]->labelStyle, 1);

    ASSERT_EQ(basic->mixerControls.size(), 5);
    // The order follows the file and not the ids, which is why 21 stands before 20 and the last
    // control is the one with parameter 20.
    const int16_t mixer[] = {17, 18, 19, 21, 20};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(basic->mixerControls[i]->parameter.value, mixer[i]);
    auto* bypassMode = basic->mixerControls[4];
    EXPECT_TRUE(bypassMode->modifierParameter.set);
    EXPECT_EQ(bypassMode->modifierParameter.value, 255); // GLOBAL_BYPCTRL through the global fallback

    auto* eq = delay->variants[0]->pages[3];
    EXPECT_EQ(eq->name, "EQ");
    EXPECT_EQ(eq->layoutId, 26);
    EXPECT_EQ(eq->graphIndex, 1);

    // Both the flag and the value are tested, since an offset that was never set also reads as 0
    // and only the flag tells the two apart.
    auto* stereoChannels = delay->variants[1]->pages[1];
    // Carried X offset: set on the third control, inherited by the fourth.
    EXPECT_FALSE(stereoChannels->parameterControls[1]->offsetX.set);
    EXPECT_EQ(stereoChannels->parameterControls[2]->offsetX.value, 12);
    EXPECT_TRUE(stereoChannels->parameterControls[3]->offsetX.set);
    EXPECT_EQ(stereoChannels->parameterControls[3]->offsetX.value, 12);

    ASSERT_FALSE(m.modifierAssignable.isEmpty());
    EXPECT_EQ(m.modifierAssignable[0].blockType, 8);
    EXPECT_EQ(m.modifierAssignable[0].parameterId, 2);
    EXPECT_EQ(m.modifierAssignable[0].assignable, 1);
}

TEST(LayoutModel, FirstLayoutOfAFamilyAndFirstVariantOfANameWin)
{
    // The text packs in the awkward inputs: mixed separators, an unknown symbol, a repeated
    // variant name, unnamed variants, a second EffectVariants element, a second Delay and two
    // families that are in no table.
    auto m = loadLayouts("<EditorControls name=\"Delay\" parameters=\"DELAY_TIME; DELAY_MIX,BOGUS  DELAY_TIME\">"
                         "<EffectVariants><EffectVariant name=\"A\" value=\"0,1,0,,x\"/>"
                         "<EffectVariant name=\"A\" value=\"7\"/><EffectVariant value=\"8\"/></EffectVariants>"
                         "<EffectVariants><EffectVariant name=\"B\"/></EffectVariants></EditorControls>"
                         "<EditorControls name=\"Delay\"><EffectVariants><EffectVariant name=\"Z\"/>"
                         "</EffectVariants></EditorControls>"
                         "<EditorControls name=\"Unknown\"><EffectVariants><EffectVariant name=\"U\"/>"
                         "</EffectVariants></EditorControls>"
                         "<EditorControls name=\"AlsoUnknown\"/>"
                         "<EditorControls name=\"Chorus\"><EffectVariants><EffectVariant/><EffectVariant/>"
                         "<EffectVariant name=\"C\"/></EffectVariants></EditorControls>");
    // The two unknown families both resolve to type 0, so the second finds a layout of that type
    // already present and adds nothing. The second Delay is passed over in the same way.
    ASSERT_EQ(m->layouts.size(), 3); // Delay, one empty layout of type 0, Chorus
    auto* delay = m->layouts[0];
    EXPECT_EQ(delay->blockType, 8);
    ASSERT_EQ(delay->variants.size(), 2); // A, then B from the second EffectVariants
    EXPECT_EQ(delay->variants[0]->name, "A");
    // From "0,1,0,,x" the second 0 is a repeat, and both the empty item and "x" read as 0, which
    // is already listed. That leaves 0 and 1. The later variant "A" with value 7 adds nothing.
    EXPECT_EQ(delay->variants[0]->values, juce::Array<int32_t>({0, 1}));
    EXPECT_EQ(delay->variants[1]->name, "B");
    // Semicolon, comma and blank all separate symbols. BOGUS does not resolve and is left out, but
    // unlike the variant values a repeated symbol stays, so DELAY_TIME gives 2 both times.
    EXPECT_EQ(delay->parameters, juce::Array<int16_t>({2, 17, 2}));

    auto* unknown = m->layouts[1];
    EXPECT_EQ(unknown->blockType, 0);
    EXPECT_TRUE(unknown->name.isEmpty());
    EXPECT_TRUE(unknown->variants.isEmpty());

    auto* chorus = m->layouts[2];
    // An unnamed variant is kept here because it comes first; the second unnamed one is a repeat.
    // In the Delay layout above, the unnamed variant after "A" is not kept.
    ASSERT_EQ(chorus->variants.size(), 2); // the unnamed first one and C
    EXPECT_TRUE(chorus->variants[0]->name.isEmpty());
    EXPECT_EQ(chorus->variants[1]->name, "C");
}

TEST(LayoutModel, FindLayoutByTypeThenByFamilyName)
{
    auto m = loadLayouts(pageWith("<EditorControl type=\"knob\" parameterName=\"DELAY_MIX\"/>"));
    EXPECT_EQ(m->findLayout(8), m->layouts[0]);
    EXPECT_EQ(m->findLayout(10), nullptr); // a family without layout
    EXPECT_EQ(m->findLayout(5), nullptr);  // no layout and no family row
    // Type 99 has no layout of its own, so the lookup falls back to its family name and finds the
    // layout called "Delay". The row is added after loading, which shows that the table is read at
    // the time of the call.
    m->familyTable.add({"Delay", 99});
    EXPECT_EQ(m->findLayout(99), m->layouts[0]);
}

TEST(LayoutModel, PagesNumberRowsAndReadTheirAttributes)
{
    // Page A exercises the normal attributes and the row numbering, B an unknown layout, C a move
    // to another block and D symbols that do not resolve.
    auto m = loadLayouts(
        "<EditorControls name=\"Delay\"><EffectVariants><EffectVariant name=\"V\">"
        "<Page name=\"A\" layout=\"GENERIC_EFFECT_LAYOUT\" version_gtet=\"5,3\" version_lt=\"11.3\" graphIndex=\"300\""
        " value=\"3 4,3,,\" parameterName=\"DELAY_TYPE\" typeContains=\"Tape\" show_block_library=\"false\">"
        "<EditorControl type=\"knob\" parameterName=\"DELAY_MIX\"/>"
        "<Parameters><Row><EditorControl type=\"knob\" parameterName=\"DELAY_TIME\"/></Row>"
        "<Row><EditorControl type=\"knob\" parameterName=\"DELAY_FEED\"/></Row></Parameters>"
        "<Parameters><Row><EditorControl type=\"knob\" parameterName=\"DELAY_RATE1\"/></Row></Parameters>"
        "<Mixer><Row/><Row><EditorControl type=\"knob\" parameterName=\"DELAY_LEVEL\"/></Row></Mixer>"
        "<Mixer><Row><EditorControl type=\"knob\" parameterName=\"DELAY_PAN\"/></Row></Mixer></Page>"
        "<Page name=\"B\" pageNum=\"7\" layout=\"NO_SUCH_LAYOUT\" version_gtet=\"5, 3\" graphIndex=\"2\""
        " show_block_library=\"false\"><EditorControl type=\"knob\" parameterName=\"DELAY_MIX\"/></Page>"
        "<Page name=\"C\" layout=\"DELAY_REVERB_EQ\" version_gtet=\"5, 3\" show_block_library=\"yes\""
        " effectName=\"ID_CONTROL\" parameterName=\"CONTROLLERS_TEMPO\">"
        "<EditorControl type=\"knob\" parameterName=\"CONTROLLERS_LFO1FREQ\"/></Page>"
        "<Page name=\"D\" layout=\"GENERIC_EFFECT_LAYOUT\" effectName=\"ID_NOPE\" parameterName=\"BOGUS\"/>"
        "</EffectVariant></EffectVariants></EditorControls>");
    auto* layout = m->findLayout(8);
    ASSERT_NE(layout, nullptr);
    auto& pages = layout->variants[0]->pages;
    ASSERT_EQ(pages.size(), 4);

    auto* a = pages[0];
    EXPECT_EQ(a->pageNumber, 0);
    EXPECT_EQ(a->layoutId, 11);
    EXPECT_EQ(a->typeFilter, "Tape");
    EXPECT_EQ(a->parameterId, 1);
    // Blank and comma both separate, so "3 4,3,," gives 3, 4, 3 and two empty items. The second 3
    // is dropped, and the empty items read as 0, of which one is kept.
    EXPECT_EQ(a->values, juce::Array<int16_t>({3, 4, 0}));
    // The index is kept in eight bits, so 300 becomes 300 - 256 = 44.
    EXPECT_EQ(a->graphIndex, 300 & 0xFF);
    EXPECT_EQ(a->firmwareGate.flags, FirmwareGate::lowerBoundSet | FirmwareGate::upperBoundSet);
    // Only a comma splits major from minor. "5,3" gives 5 and 3, whereas "11.3" is read as the
    // number 11 with nothing after it, so the upper bound becomes 11 and 0.
    EXPECT_EQ(a->firmwareGate.lowerMajor, 5);
    EXPECT_EQ(a->firmwareGate.lowerMinor, 3);
    EXPECT_EQ(a->firmwareGate.upperMajor, 11);
    EXPECT_EQ(a->firmwareGate.upperMinor, 0);
    EXPECT_FALSE(a->showBlockLibrary);
    ASSERT_EQ(a->pageControls.size(), 1);
    EXPECT_EQ(a->pageControls[0]->row, 0);
    // Rows of each Parameters element count from 0; only the first Mixer counts.
    ASSERT_EQ(a->parameterControls.size(), 3);
    EXPECT_EQ(a->parameterControls[0]->row, 0);
    EXPECT_EQ(a->parameterControls[1]->row, 1);
    EXPECT_EQ(a->parameterControls[2]->row, 0);
    EXPECT_EQ(a->parameterControls[2]->parameter.value, 12);
    ASSERT_EQ(a->mixerControls.size(), 1);
    // The empty first Row of the Mixer still counts, so the control in the second one gets row 1.
    EXPECT_EQ(a->mixerControls[0]->row, 1);
    EXPECT_EQ(a->mixerControls[0]->parameter.value, 18);

    // An unknown page layout keeps the page but reads none of its content.
    auto* b = pages[1];
    // The page's own attribute pageNum overrides the position, and it is read even though the
    // layout is unknown. The attributes tested below stay at their defaults.
    EXPECT_EQ(b->pageNumber, 7);
    EXPECT_EQ(b->layoutId, 0);
    EXPECT_TRUE(b->pageControls.isEmpty());
    EXPECT_EQ(b->graphIndex, 0);
    EXPECT_EQ(b->firmwareGate.flags, 0);
    EXPECT_TRUE(b->showBlockLibrary);

    // The position counts, whatever pageNum other pages carry.
    auto* c = pages[2];
    EXPECT_EQ(c->pageNumber, 2);
    EXPECT_EQ(c->firmwareGate.lowerMajor, 5);
    EXPECT_EQ(c->firmwareGate.lowerMinor, 0); // "5, 3": the blank makes an empty second number
    // The value "yes" leaves the library shown, whereas "false" on page A hides it.
    EXPECT_TRUE(c->showBlockLibrary);
    // effectName moves the page, and its controls, to the Controllers block.
    EXPECT_EQ(c->effectId, 141);
    EXPECT_EQ(c->parameterId, 32);
    ASSERT_EQ(c->pageControls.size(), 1);
    EXPECT_EQ(c->pageControls[0]->parameter.value, 1);
    // The control has no effectName of its own, so its id stays 0 although its parameter was
    // resolved in the page's block. Code that needs the block has to look at the page when the
    // control says 0.
    EXPECT_EQ(c->pageControls[0]->effectId, 0);

    auto* d = pages[3];
    EXPECT_EQ(d->pageNumber, 3);
    // An effectName that is not known leaves the id at 0, and an unresolved parameter gives -1,
    // which cannot be mistaken for a real id such as 0.
    EXPECT_EQ(d->effectId, 0);
    EXPECT_EQ(d->parameterId, -1);
}

TEST(LayoutModel, ColumnsCountAndXOffsetsCarryAlongARow)
{
    auto m = loadLayouts(pageWith("<EditorControl type=\"knob\" parameterName=\"DELAY_TIME\"/>"
                                  "<EditorControl type=\"knob\" parameterName=\"DELAY_FEED\" col=\"9\"/>"
                                  "<EditorControl type=\"spacer\"/>"
                                  "<EditorControl type=\"knob\" parameterName=\"DELAY_MIX\" offsetX=\"10\"/>"
                                  "<EditorControl type=\"bogus\" parameterName=\"DELAY_MIX\"/>"
                                  "<EditorControl type=\"knob\" parameterName=\"DELAY_LEVEL\"/>"
                                  "<EditorControl type=\"knob\" parameterName=\"DELAY_PAN\" offsetX=\"-4\"/>"
                                  "<EditorControl type=\"knob\" parameterName=\"DELAY_GAIN\"/>"
                                  "<EditorControl type=\"knob\" parameterName=\"DELAY_LOCUT\" offsetX=\"0\"/>"
                                  "<EditorControl type=\"knob\" parameterName=\"DELAY_HICUT\"/>"));
    auto* page = firstPage(*m);
    ASSERT_NE(page, nullptr);
    struct Expected
    {
        int32_t column;
        bool offsetSet;
        int32_t offset;
    };
    // An explicit col does not advance the count: after 0 and the explicit 9 the spacer gets 1.
    // The control of unknown type takes no column, so the knob after it gets 3. An offset carries
    // on until another one replaces it; an explicit 0 is set on its own control but ends the
    // carrying, so the last control has none.
    const Expected expected[] = {
        {0, false, 0}, {9, false, 0}, {1, false, 0}, {2, true, 10}, {3, true, 10},
        {4, true, -4}, {5, true, -4}, {6, true, 0},  {7, false, 0},
    };
    ASSERT_EQ(page->parameterControls.size(), (int) std::size(expected));
    for (int i = 0; i < page->parameterControls.size(); ++i)
    {
        auto* c = page->parameterControls[i];
        EXPECT_EQ(c->column, expected[i].column) << i;
        EXPECT_EQ(c->offsetX.set, expected[i].offsetSet) << i;
        EXPECT_EQ(c->offsetX.value, expected[i].offset) << i;
    }
}

TEST(LayoutModel, ControlAttributesAreReadAndUnresolvedControlsDropped)
{
    // The numbers in the comments are indexes into the loaded list, not positions in the text,
    // because dropped controls leave no gap. Type names are compared with their case, which is why
    // "Knob" is dropped.
    auto m = loadLayouts(pageWith(
        // 0: a spacer needs no parameter
        "<EditorControl type=\"spacer\" name=\"gap\"/>"
        // dropped: a knob whose parameter does not resolve; an unknown type; no type
        "<EditorControl type=\"knob\" parameterName=\"NOPE\"/>"
        "<EditorControl type=\"Knob\" parameterName=\"DELAY_MIX\"/>"
        "<EditorControl parameterName=\"DELAY_MIX\"/>"
        // 1: scene, label, lock, controlling values, exact position, gate
        "<EditorControl type=\"toggle\" parameterName=\"DELAY_RUN\" sceneNum=\"0\" labelStyle=\"labelLeft\""
        " labelWidth=\"70000\" lock=\" DELAY_TIME ,NOPE,DELAY_TIMER\" controllingParamName=\"DELAY_MODE\""
        " controllingParamValue=\"1,,3\" controllingParamStrValue=\" Tape,Analog\" positionExact=\"12;34\""
        " version_lt=\"6,1\" offsetY=\"-3\"/>"
        // 2: bad scenes and label style; controlling values ignored without a resolved parameter
        "<EditorControl type=\"knob\" parameterName=\"DELAY_TIME\" sceneNum=\"9\" labelStyle=\"labelSideways\""
        " controllingParamName=\"NOPE\" controllingParamValue=\"1\" controllingParamStrValue=\"x\"/>"
        "<EditorControl type=\"knob\" parameterName=\"DELAY_TIME\" sceneNum=\"-1\"/>"
        // 4: modifierName through the global fallback; controllerName replaces the parameter
        "<EditorControl type=\"knob\" parameterName=\"DELAY_MIX\" modifierName=\"GLOBAL_BYPCTRL\""
        " controllerName=\"DELAY_LEVEL\"/>"
        // 5: effectName names another block; the controlling parameter stays with the page's block
        "<EditorControl type=\"knob\" effectName=\"ID_CHORUS1\" parameterName=\"CHORUS_RATE\""
        " lock=\"CHORUS_DEPTH\" controllingParamName=\"DELAY_TYPE\" controllingParamValue=\"2\"/>"
        // dropped: the parameter belongs to the page's block, not to the named one
        "<EditorControl type=\"knob\" effectName=\"ID_CHORUS1\" parameterName=\"DELAY_TIME\"/>"));
    auto* page = firstPage(*m);
    ASSERT_NE(page, nullptr);
    auto& c = page->parameterControls;
    ASSERT_EQ(c.size(), 6);

    EXPECT_EQ(c[0]->controlType, 1);
    EXPECT_EQ(c[0]->name, "gap");
    EXPECT_FALSE(c[0]->parameter.set);

    EXPECT_EQ(c[1]->controlType, 3);
    EXPECT_EQ(c[1]->parameter.value, 39);
    // Scene 0 is a valid choice, so the flag is what separates it from no scene at all. The scene
    // numbers 9 and -1 on the next two controls are out of range and leave the flag clear.
    EXPECT_TRUE(c[1]->scene.set);
    EXPECT_EQ(c[1]->scene.value, 0);
    EXPECT_EQ(c[1]->labelStyle, 4);
    // The width is held in 16 bits, so 70000 is cut to 70000 - 65536 = 4464. The cast applies the
    // same cut to the expected value.
    EXPECT_EQ(c[1]->labelWidth, (int16_t) 70000);
    // Blanks around a symbol are trimmed and NOPE is left out without affecting the symbols after
    // it.
    EXPECT_EQ(c[1]->lockParameters, juce::Array<int16_t>({2, 26}));
    EXPECT_EQ(c[1]->controllingParameter.value, 40);
    // The empty middle item is kept as 0, so the later values hold their places in the list.
    EXPECT_EQ(c[1]->controllingValues, juce::Array<int16_t>({1, 0, 3}));
    // Unlike the symbols of the lock list, these strings are not trimmed: the leading blank in "
    // Tape" is part of the value.
    EXPECT_EQ(c[1]->controllingStrValues, juce::StringArray({" Tape", "Analog"}));
    EXPECT_TRUE(c[1]->exactPosition.set);
    EXPECT_EQ(c[1]->exactPosition.x, 12);
    EXPECT_EQ(c[1]->exactPosition.y, 34);
    EXPECT_EQ(c[1]->firmwareGate.flags, FirmwareGate::upperBoundSet);
    EXPECT_EQ(c[1]->firmwareGate.upperMajor, 6);
    EXPECT_EQ(c[1]->firmwareGate.upperMinor, 1);
    EXPECT_EQ(c[1]->offsetY.value, -3);
    EXPECT_FALSE(c[1]->offsetX.set);

    EXPECT_FALSE(c[2]->scene.set);
    // An unknown label style falls back to 2 instead of dropping the control.
    EXPECT_EQ(c[2]->labelStyle, 2);
    // Since NOPE does not resolve, the two value lists are not read either; values without a
    // parameter to compare them with would have no meaning.
    EXPECT_FALSE(c[2]->controllingParameter.set);
    EXPECT_TRUE(c[2]->controllingValues.isEmpty());
    EXPECT_TRUE(c[2]->controllingStrValues.isEmpty());
    EXPECT_FALSE(c[3]->scene.set);

    // DELAY_LEVEL from controllerName wins over DELAY_MIX, so the id is 18 and not 17.
    EXPECT_EQ(c[4]->parameter.value, 18);
    EXPECT_EQ(c[4]->modifierParameter.value, 255);
    EXPECT_FALSE(c[4]->looperControl.set);

    EXPECT_EQ(c[5]->effectId, 116);
    EXPECT_EQ(c[5]->parameter.value, 2);
    // The lock symbol is resolved in the control's own block, as its parameter is, while the
    // controlling parameter below is resolved in the block of the page. DELAY_TYPE would not be
    // found in the wrong one.
    EXPECT_EQ(c[5]->lockParameters, juce::Array<int16_t>({4}));
    EXPECT_EQ(c[5]->controllingParameter.value, 1);
}

TEST(LayoutModel, LooperControllersCarryTheirControlNumber)
{
    auto m = loadLayouts(
        pageWith("<EditorControl type=\"pushButton\" controllerName=\"LOOPER_RECORD\"/>"
                 "<EditorControl type=\"pushButton\" controllerName=\"LOOPER_UNDO\"/>"
                 "<EditorControl type=\"knob\" parameterName=\"LOOPER_MIX\" controllerName=\"LOOPER_MIX\"/>",
                 "Looper"));
    auto* page = firstPage(*m, 38);
    ASSERT_NE(page, nullptr);
    auto& c = page->parameterControls;
    ASSERT_EQ(c.size(), 3);
    // These buttons have no parameterName; controllerName alone supplies the parameter. The looper
    // control number is separate from that id: 16 goes with 28 here, and 20 with 121 below.
    EXPECT_EQ(c[0]->parameter.value, 16);
    EXPECT_TRUE(c[0]->looperControl.set);
    EXPECT_EQ(c[0]->looperControl.value, 28);
    EXPECT_EQ(c[1]->parameter.value, 20);
    EXPECT_EQ(c[1]->looperControl.value, 121);
    // A controllerName on a Looper page is not enough: LOOPER_MIX resolves as a parameter but has
    // no looper control number, so the flag stays clear.
    EXPECT_FALSE(c[2]->looperControl.set);

    // The same symbol on another block is not a looper control.
    auto other = loadLayouts(pageWith("<EditorControl type=\"knob\" parameterName=\"DELAY_MIX\""
                                      " controllerName=\"LOOPER_RECORD\"/>"));
    auto* p = firstPage(*other);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->parameterControls.size(), 1);
    // LOOPER_RECORD does not resolve among the Delay symbols, and a failed controllerName leaves
    // the parameter from parameterName in place.
    EXPECT_EQ(p->parameterControls[0]->parameter.value, 17);
    EXPECT_FALSE(p->parameterControls[0]->looperControl.set);
}

TEST(LayoutModel, ATypeWithoutSymbolTableGives666Everywhere)
{
    auto m = std::make_unique<Kr5EffectLayoutManager>();
    appendLayoutNameTables(*m);
    // This gives type 5 a family name but no symbol table. The row has to be there before load, so
    // the test sets up its manager by hand.
    m->familyTable.add({"Amp", 5});
    auto root = parseLayoutText("<CONFIG><EffectLayouts>" +
                                pageWith("<EditorControl type=\"knob\" name=\"Gain\"/>", "Amp",
                                         "layout=\"AMP_LAYOUT_BASIC\" parameterName=\"ANYTHING\"") +
                                "</EffectLayouts></CONFIG>");
    m->load(root.get());
    auto* page = firstPage(*m, 5);
    ASSERT_NE(page, nullptr);
    // Without a table, 666 stands in for a lookup result. It appears even for the control that
    // names no parameter, so the control is kept where a failed lookup in an existing table would
    // drop it.
    EXPECT_EQ(page->parameterId, 666);
    ASSERT_EQ(page->parameterControls.size(), 1);
    EXPECT_EQ(page->parameterControls[0]->parameter.value, 666);
    EXPECT_EQ(page->parameterControls[0]->modifierParameter.value, 666);
}

TEST(LayoutModel, ModifierAssignmentsAreListedOncePerParameter)
{
    auto m = loadLayoutText("<CONFIG><ModifierAssignment>"
                            "<EffectParameter id=\"Delay\" name=\"DELAY_TIME\"/>"
                            "<EffectParameter id=\"Chorus\" name=\"GLOBAL_BYPCTRL\"/>"
                            "<EffectParameter id=\"Delay\" name=\"DELAY_TIME\"/>"
                            "<EffectParameter id=\"Nope\" name=\"DELAY_TIME\"/>"
                            "<EffectParameter id=\"Delay\" name=\"NOPE\"/>"
                            "<EffectParameter id=\"Reverb\" name=\"REVERB_MIX\"/>"
                            "</ModifierAssignment><ModifierAssignment>"
                            "<EffectParameter id=\"Delay\" name=\"DELAY_MIX\"/></ModifierAssignment></CONFIG>");
    // Of the seven entries, the repeated one, the unknown family and the unknown symbol are
    // skipped, and the second ModifierAssignment element is not read. The rest keep their file
    // order. GLOBAL_BYPCTRL resolves to 255 for Chorus through the global fallback.
    ASSERT_EQ(m->modifierAssignable.size(), 3);
    EXPECT_EQ(m->modifierAssignable[0].blockType, 8);
    EXPECT_EQ(m->modifierAssignable[0].parameterId, 2);
    EXPECT_EQ(m->modifierAssignable[1].blockType, 10);
    EXPECT_EQ(m->modifierAssignable[1].parameterId, 255);
    EXPECT_EQ(m->modifierAssignable[2].blockType, 7);
    EXPECT_EQ(m->modifierAssignable[2].parameterId, 13);
}

TEST(LayoutModel, NumbersFromTheFileNeverOverflow)
{
    struct Case
    {
        const char* text;
        int32_t value;
    };
    // Reading skips leading blanks, takes an optional sign and stops at the first character that
    // is not a digit, so "- 7" gives 0. Values beyond 32 bits are clamped to the nearest limit.
    // The lowest one is written as a subtraction because 2147483648 does not fit an int before the
    // minus is applied.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"  42x", 42},
        {"+7", 7},
        {"-7", -7},
        {"- 7", 0},
        {"3.9", 3},
        {"99999999999999999999", 2147483647},
        {"-99999999999999999999", -2147483647 - 1},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (auto& c : cases)
        EXPECT_EQ(readLayoutInteger(c.text), c.value) << c.text;

    // Starting from -1 makes it visible that both outputs are written, as no version below
    // contains that number.
    int32_t major = -1, minor = -1;
    readLayoutVersion("  5,3", major, minor);
    EXPECT_EQ(major, 5);
    EXPECT_EQ(minor, 3);
    readLayoutVersion("11.3", major, minor);
    EXPECT_EQ(major, 11);
    EXPECT_EQ(minor, 0);
    readLayoutVersion("5", major, minor);
    EXPECT_EQ(minor, 0);
}

TEST(LayoutModel, SingletonIsEmptyUntilLoaded)
{
    auto* instance = Kr5EffectLayoutManager::getInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(Kr5EffectLayoutManager::getInstance(), instance);
    EXPECT_TRUE(instance->layouts.isEmpty());
    EXPECT_TRUE(instance->familyTable.isEmpty());
    // Deletes the shared instance so that it does not outlive the test that made it.
    Kr5EffectLayoutManager::deleteInstance();
}
