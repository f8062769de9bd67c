// The built-in effect pages against the symbol tables, the simulated unit's
// parameters and the built-in skin: every parameter has a place, every control
// names a parameter the unit has and suits how the unit describes it, and every
// page fits the skin.
#include "TestSupport.h"
#include "midi/BlockTypeTable.h"
#include "model/Kr5EffectLayoutManager.h"
#include "model/LayoutNameTables.h"
#include "model/ParameterSymbols.h"
#include "sim/SimParameterCatalogue.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <set>

namespace
{
// These stand beside the real block types in the tables below. configType is ConfigTab, globalType
// takes the symbols that a control's own table does not have, and modifierDialogType is the
// modifier editor, whose parameters are described by the modifier record instead of a block.
constexpr int32_t configType = 0xFFFD;
constexpr int32_t globalType = 0xFFFE;
constexpr int32_t modifierDialogType = 0xFFFF;
// The layout file's "sequencer_slider" and "sequencer_readout".
constexpr int32_t sequencerSliderType = 14, sequencerReadoutType = 15;
// A control may name this as its modifier target instead of its own parameter.
constexpr int16_t bypassControl = 255; // GLOBAL_BYPCTRL
// The cast makes this -4096, which is how a control's int16_t holds it. unsuitability goes through
// uint16_t instead, so the table in hasProgramList has the same parameter as 0xF000.
constexpr int16_t pseudoParameter = (int16_t) 0xF000;

// Compared with the controlType of the loaded controls, so the order matters: an entry put in the
// middle shifts all those after it. Counting from spacer = 1, sequencerSlider comes to 14 and
// sequencerReadout to 15, the values of the two constants above.
enum ControlType
{
    spacer = 1,
    knob,
    toggle,
    toggleSingleLine,
    reversetoggle,
    pushButton,
    slider,
    dropdown,
    dropdownsmall,
    dropdownlarge,
    dropdownhuge,
    meter,
    labelReadOnly,
    sequencerSlider,
    sequencerReadout,
    verticalDivider,
    relaySwitch,
    configSwitch,
    configLabel,
    fxLoopGraphic,
    fxConfigGraphic
};

// Paths are relative to the source tree, so the tests read the resource files as they stand there.
juce::File sourceFile(const char* path)
{
    return juce::File(KR5_SOURCE_DIR).getChildFile(path);
}

// Null when the file is missing or is not well-formed XML, which is why the tests assert on the
// result first.
std::unique_ptr<juce::XmlElement> parseSource(const char* path)
{
    return juce::parseXML(sourceFile(path).loadFileAsString());
}

// Holds the layout file in both forms: root for checks on the XML as written, manager for checks
// on the loaded pages. Members are initialised before the constructor's body, so root is parsed
// when load receives it, and the name tables are appended before load so that they are in place
// when the file's names are read.
struct BuiltInLayouts
{
    BuiltInLayouts()
    {
        appendLayoutNameTables(manager);
        manager.load(root.get());
    }
    std::unique_ptr<juce::XmlElement> root = parseSource("resources/__block_layout.xml");
    Kr5EffectLayoutManager manager;
};

// Null when the skin has no such section; callers test for it.
const juce::XmlElement* skinSection(const juce::XmlElement& skin, const char* name)
{
    return skin.getChildByName(name);
}

// Every control list of a page, in the order the page builds them.
template <typename Fn> void forEachControl(const LayoutPage& page, Fn&& fn)
{
    for (auto* list : {&page.pageControls, &page.parameterControls, &page.mixerControls})
        for (auto* c : *list)
            fn(*c);
}

// The block type whose parameters a page's controls edit.
int32_t pageBlockType(Kr5EffectLayoutManager& m, const EffectLayout& layout, const LayoutPage& page)
{
    // An effectId of 0 means that the page names no effect of its own and edits the block the
    // layout is for.
    return page.effectId != 0 ? m.getBlockType(page.effectId) : layout.blockType;
}

// The block a page of the type shows; ConfigTab and the footswitch block count
// although the catalogue does not list them as grid blocks.
int blockOfType(int32_t type)
{
    juce::Array<uint16_t> ids;
    collectBlockIdsOfType(type, ids);
    return ids.isEmpty() ? getFirstBlockIdOfType(type) : ids[0];
}

// What the unit (or, for the modifier editor, the modifier record) says about a
// parameter the control edits.
SimParamDef definitionOf(int32_t type, int16_t parameter)
{
    // The modifier editor has no block to look up, so it has to branch off before blockOfType is
    // asked.
    if (type == modifierDialogType)
        return getSimModifierAttributeDef(parameter);
    return getSimParamDef(blockOfType(type), (uint16_t) parameter);
}

// Parameters whose drop-down lists the program builds itself rather than from
// the unit's labels (numbers, channels, notes, footswitch functions, routing).
bool hasProgramList(int32_t type, int parameter)
{
    struct Range
    {
        int32_t type;
        int first, last;
    };
    // Both ends of a range count: {17, 45, 52} covers parameters 45 to 52, and a single parameter
    // is written twice. An entry also lets a switch through in unsuitability, because the switch
    // cases ask this function too.
    static const Range lists[] = {
        {17, 45, 52}, {17, 56, 56},       {17, 58, 58},        {17, 0xF000, 0xF000}, {9, 76, 77}, {40, 2, 4},
        {40, 6, 9},   {configType, 0, 0}, {configType, 9, 13}, {configType, 16, 18}, {41, 0, 0},  {41, 2, 3},
        {42, 0, 0},   {42, 2, 3},         {37, 36, 36},        {37, 90, 107},        {7, 43, 43}, {globalType, 45, 50},
    };
    for (auto& r : lists)
        if (r.type == type && parameter >= r.first && parameter <= r.last)
            return true;
    return false;
}

// A span of exactly 1 in whole steps, such as 0 to 1 or 1 to 2. A continuous parameter from 0 to 1
// does not count, since it has values in between.
bool isTwoState(const SimParamDef& d)
{
    return d.maximum - d.minimum == 1.0f && d.kind != SimParamDef::continuous;
}

// Why a control does not suit its parameter, or empty.
juce::String unsuitability(int32_t type, const EditorControl& c)
{
    // Unsigned for the ranges of hasProgramList, where the pseudo parameter is 0xF000 and not a
    // negative number.
    const auto id = (uint16_t) c.parameter.value;
    const auto d = definitionOf(type, c.parameter.value);
    switch (c.controlType)
    {
    case dropdown:
    case dropdownsmall:
    case dropdownlarge:
    case dropdownhuge:
        // One label is not enough, since a list with a single entry leaves nothing to choose.
        // Lists the program builds itself pass without labels.
        if (hasProgramList(type, id) || (d.kind == SimParamDef::list && d.labels.size() >= 2))
            return {};
        return "a drop-down without labels or a list of its own";
    case toggle:
    case toggleSingleLine:
    case reversetoggle:
    case relaySwitch:
    case configSwitch:
        return isTwoState(d) || hasProgramList(type, id) ? juce::String() : "a switch on more than two states";
    case pushButton:
        // A looper button is sent as a control change, so the number of states of a parameter says
        // nothing about it.
        return isTwoState(d) || c.looperControl.set ? juce::String() : "a push button on more than two states";
    case knob:
    case slider:
    case sequencerSlider:
        // Comes before the range check because a named list may well have a range and would pass
        // there.
        if (d.kind == SimParamDef::list)
            return "a knob or slider on a named list";
        return d.maximum > d.minimum ? juce::String() : "a knob or slider without a range";
    // Meters, labels, graphics and the like are not judged against the parameter.
    default:
        return {};
    }
}

// Parameters the unit numbers outside its parameter count: the looper's
// transport (sent as control changes), the looper position and the pitch
// tonic the editor keeps itself, and the bypass control modifiers target.
bool isPseudoParameter(int32_t type, const EditorControl& c)
{
    if (c.looperControl.set)
        return true;
    // Only the pitch and looper types may use this number. Elsewhere the control goes through the
    // ordinary checks, where a negative id fails the count.
    return c.parameter.value == pseudoParameter && (type == 17 || type == 38);
}

// Excuses one symbol from having a control. The entries are checked too: one whose symbol is shown
// after all, or is no longer in its symbol table, fails the first test.
struct Hidden
{
    int32_t type;
    const char* symbol;
    const char* reason;
};

// Symbols no page shows, each with its reason.
const Hidden hiddenSymbols[] = {
    {2, "COMP_BYPASS", "engaged and bypassed from the grid"},
    {3, "GEQ_BYPASS", "engaged and bypassed from the grid"},
    {4, "PEQ_BYPASS", "engaged and bypassed from the grid"},
    {7, "REVERB_BYPASS", "engaged and bypassed from the grid"},
    {8, "DELAY_BYPASS", "engaged and bypassed from the grid"},
    {9, "MULTITAP_BYPASS", "engaged and bypassed from the grid"},
    {10, "CHORUS_BYPASS", "engaged and bypassed from the grid"},
    {11, "FLANGER_BYPASS", "engaged and bypassed from the grid"},
    {12, "ROTARY_BYPASS", "engaged and bypassed from the grid"},
    {13, "PHASER_BYPASS", "engaged and bypassed from the grid"},
    {14, "WAH_BYPASS", "engaged and bypassed from the grid"},
    {15, "FORMANT_BYPASS", "engaged and bypassed from the grid"},
    {16, "TREMOLO_BYPASS", "engaged and bypassed from the grid"},
    {17, "PITCH_BYPASS", "engaged and bypassed from the grid"},
    {18, "FILTER_BYPASS", "engaged and bypassed from the grid"},
    {19, "FUZZ_BYPASS", "engaged and bypassed from the grid"},
    {20, "ENHANCER_BYPASS", "engaged and bypassed from the grid"},
    {25, "SYNTH_BYPASS", "engaged and bypassed from the grid"},
    {27, "MEGATAP_BYPASS", "engaged and bypassed from the grid"},
    {29, "GATE_BYPASS", "engaged and bypassed from the grid"},
    {30, "RINGMOD_BYPASS", "engaged and bypassed from the grid"},
    {34, "VOLUME_BYPASS", "engaged and bypassed from the grid"},
    {36, "OUTPUT_BYPASS", "engaged and bypassed from the grid"},
    {38, "LOOPER_BYPASS", "engaged and bypassed from the grid"},
    {40, "MIDIBLK_BYPASS", "engaged and bypassed from the grid"},
    {2, "COMP_TYPE", "the header's effect-type drop-down"},
    {3, "GEQ_TYPE", "the header's effect-type drop-down"},
    {7, "REVERB_TYPE", "the header's effect-type drop-down"},
    {8, "DELAY_MODEL", "the header's effect-type drop-down"},
    {9, "MULTITAP_TYPE", "the header's effect-type drop-down"},
    {10, "CHORUS_TYPE", "the header's effect-type drop-down"},
    {11, "FLANGER_TYPE", "the header's effect-type drop-down"},
    {13, "PHASER_TYPE", "the header's effect-type drop-down"},
    {14, "WAH_TYPE", "the header's effect-type drop-down"},
    {16, "TREMOLO_TYPE", "the header's effect-type drop-down"},
    {17, "PITCH_TYPE", "the header's effect-type drop-down"},
    {19, "FUZZ_TYPE", "the header's effect-type drop-down"},
    {20, "ENHANCER_TYPE", "the header's effect-type drop-down"},
    {35, "NOISEGATE_TYPE", "the header's effect-type drop-down"},
    {3, "GEQ_SPARE3", "spare slot"},
    {15, "FORMANT_SPARE", "spare slot"},
    {25, "SYNTH_SPARE1", "spare slot"},
    {9, "MULTITAP_END", "end marker"},
    {37, "CONTROLLERS_END", "end marker"},
    {37, "CONTROLLERS_SEQRUNCTRL", "not among the sequencer editor's controls"},
    {40, "MIDIBLK_END", "end marker"},
    {41, "RELAYBLK_END", "end marker"},
    {configType, "LAYOUT_END", "end marker"},
    {modifierDialogType, "MOD_END", "end marker"},
    {37, "CONTROLLERS_TEMPO", "the tempo of the control strip"},
    {37, "CONTROLLERS_TEMPOTOUSE", "the tempo of the control strip"},
    {37, "CONTROLLERS_METLEVEL", "beyond the block's parameter count"},
    {37, "CONTROLLERS_METONOFF", "beyond the block's parameter count"},
    {modifierDialogType, "MOD_EFFECTID", "the block the modifier editor was opened for"},
    {modifierDialogType, "MOD_PARAM", "the parameter the modifier editor was opened for"},
};

// Null means that the symbol has to be on a page. Type 42 uses the entries of 41, so RELAYBLK_END
// is listed once for both.
const char* hiddenReason(int32_t type, const juce::String& symbol)
{
    // The relay blocks share one table.
    const auto tableType = type == 42 ? 41 : type;
    for (auto& h : hiddenSymbols)
        if (h.type == tableType && symbol == h.symbol)
            return h.reason;
    return nullptr;
}

// The symbols the file's controls name, by the block type they resolve for;
// the global fall-back counts for the footswitch block.
std::map<int32_t, std::set<juce::String>> namedSymbols(Kr5EffectLayoutManager& m, const juce::XmlElement& root)
{
    std::map<int32_t, std::set<juce::String>> named;
    auto* layouts = root.getChildByName("EffectLayouts");
    if (layouts == nullptr)
        return named;
    // Where the effect table gives no id for the name, the element keeps the type handed down by
    // the element around it.
    auto typeOfEffect = [&m](const juce::XmlElement& e, int32_t fallback)
    {
        const auto id = EffectLayoutManager::effectIdFromName(m.effectIdTable, e.getStringAttribute("effectName"));
        return id == -1 ? fallback : m.getBlockType(id);
    };
    for (auto* family : layouts->getChildWithTagNameIterator("EditorControls"))
    {
        const auto familyType =
            EffectLayoutManager::effectIdFromName(m.familyTable, family->getStringAttribute("name"));
        // A std::function because the lambda calls itself. The type is passed by value, so what a
        // Page sets holds for the elements inside it and the next Page starts from the family's
        // type again.
        std::function<void(const juce::XmlElement&, int32_t)> walk = [&](const juce::XmlElement& e, int32_t type)
        {
            if (e.hasTagName("Page"))
                type = typeOfEffect(e, type);
            if (e.hasTagName("EditorControl"))
            {
                // A control's own effect decides only where its symbols are filed; the type handed
                // on to its children stays the page's.
                const auto t = typeOfEffect(e, type);
                for (auto* attribute : {"parameterName", "controllerName", "modifierName"})
                {
                    const auto symbol = e.getStringAttribute(attribute);
                    if (symbol.isEmpty())
                        continue;
                    const auto* own = findParameterSymbolTable(t);
                    // Filed under the control's type if that type's table has the symbol,
                    // otherwise under globalType. Type 42 is filed as 41, and the first test looks
                    // it up the same way; the two places have to agree or the relay symbols would
                    // seem to have no control.
                    named[findParameterSymbol(own, symbol) != -1 ? (t == 42 ? 41 : t) : globalType].insert(symbol);
                    // A sequencer template stands for every stage.
                    if (e.getStringAttribute("type").startsWith("sequencer_"))
                        for (int stage = 1; stage <= 32; ++stage)
                            named[t].insert("CONTROLLERS_SEQ" + juce::String(stage));
                }
            }
            for (auto* child : e.getChildIterator())
                walk(*child, type);
        };
        walk(*family, familyType);
    }
    return named;
}

// The labels the variant choice is matched against: the delay's channel
// layout, every other family's type parameter.
juce::StringArray variantLabels(int32_t type)
{
    // Type 8 takes parameter 1 in place of its type parameter. A type with no selector gets no
    // labels, and then any variant after the first fails the name check.
    const auto selector = type == 8 ? 1 : findParamOfType(TypeParamTable, type);
    if (selector == -1)
        return {};
    return getSimParamDef(blockOfType(type), selector).labels;
}

// The pages that get a tab, in tab order, when the variant's type parameter
// reads selectorText: pages passing the type filter whose numbers run 0, 1,
// 2 ... in order (an alternative for a number taken already gets none).
juce::Array<int> tabbedPages(const EffectVariantLayout& variant, const juce::String& selectorText)
{
    juce::Array<int> tabbed;
    for (int i = 0; i < variant.pages.size(); ++i)
    {
        auto* page = variant.pages[i];
        // The number of tabs so far is the page number wanted next. Take pages numbered 0, 1
        // (filter A), 1 (filter B) and 2: a text containing B skips the second page and tabs
        // indices 0, 2 and 3. A text with neither stops at index 0, since page 2 never meets a
        // count of 2. The match is case-sensitive.
        if ((page->typeFilter.isEmpty() || selectorText.contains(page->typeFilter)) &&
            page->pageNumber == tabbed.size())
            tabbed.add(i);
    }
    return tabbed;
}
} // namespace

TEST(LayoutConformance, EverySymbolIsOnAPageOrHiddenForAReason)
{
    BuiltInLayouts f;
    ASSERT_NE(f.root, nullptr);
    const auto named = namedSymbols(f.manager, *f.root);

    // These totals are only printed, as a record of what the file holds; no check depends on them.
    int pages = 0, controls = 0;
    for (auto* layout : f.manager.layouts)
    {
        int familyPages = 0, familyControls = 0;
        for (auto* variant : layout->variants)
            for (auto* page : variant->pages)
            {
                ++familyPages;
                forEachControl(*page, [&](const EditorControl&) { ++familyControls; });
            }
        std::cout << "family " << layout->name << ": " << layout->variants.size() << " variants, " << familyPages
                  << " pages, " << familyControls << " controls\n";
        pages += familyPages;
        controls += familyControls;
    }
    std::cout << f.manager.layouts.size() << " families, " << pages << " pages, " << controls << " controls, "
              << f.manager.modifierAssignable.size() << " modifier-assignable parameters\n";

    int hidden = 0;
    // The list of tables ends at one with null rows, and each table's rows end at a null symbol.
    for (auto* table = parameterSymbolTables; table->rows != nullptr; ++table)
    {
        // Type 42 is looked up as 41, as namedSymbols filed it.
        const auto it = named.find(table->blockType == 42 ? 41 : table->blockType);
        for (auto* row = table->rows; row->symbol != nullptr; ++row)
        {
            const juce::String symbol(row->symbol);
            const bool shown = it != named.end() && it->second.count(symbol) != 0;
            const auto* reason = hiddenReason(table->blockType, symbol);
            // Together the two checks want exactly one of shown and hidden: a symbol with neither
            // was forgotten, and one with both has an outdated entry in hiddenSymbols.
            EXPECT_TRUE(shown || reason != nullptr) << symbol << " of type " << table->blockType << " has no place";
            EXPECT_FALSE(shown && reason != nullptr) << symbol << " is shown although listed as hidden";
            if (reason != nullptr && ! shown)
            {
                ++hidden;
                std::cout << "hidden " << symbol << ": " << reason << "\n";
            }
        }
    }
    std::cout << hidden << " hidden symbols\n";
    // The other direction: an entry whose symbol has left its table is never met by the loop above
    // and would stay unnoticed.
    for (auto& h : hiddenSymbols)
        EXPECT_NE(findParameterSymbol(findParameterSymbolTable(h.type), h.symbol), -1) << h.symbol << " is stale";
}

TEST(LayoutConformance, EveryControlEditsAParameterTheUnitHasAndSuitsIt)
{
    BuiltInLayouts f;
    ASSERT_NE(f.root, nullptr);
    int checked = 0;
    for (auto* layout : f.manager.layouts)
        for (auto* variant : layout->variants)
            for (auto* page : variant->pages)
            {
                const auto type = pageBlockType(f.manager, *layout, *page);
                forEachControl(
                    *page,
                    [&](const EditorControl& c)
                    {
                        // Spacers and dividers only take up room and edit no parameter.
                        if (c.controlType == spacer || c.controlType == verticalDivider)
                            return;
                        SCOPED_TRACE(
                            (layout->name + " / " + variant->name + " / " + page->name + " / " + c.name).toStdString());
                        // The control's own effect wins over the page's, as the page's wins over
                        // the layout's.
                        const auto t = c.effectId != 0 ? f.manager.getBlockType(c.effectId) : type;
                        // Inside the lambda a failed ASSERT skips the rest of this control only;
                        // the walk goes on with the next.
                        ASSERT_TRUE(c.parameter.set);
                        if (c.modifierParameter.set)
                        {
                            EXPECT_TRUE(c.modifierParameter.value == bypassControl ||
                                        c.modifierParameter.value == c.parameter.value);
                        }
                        // A control waiting for a text its controlling parameter never shows would never appear.
                        if (c.controllingParameter.set)
                        {
                            // The controlling parameter is looked up under the page's type, even
                            // where the control itself edits another effect.
                            const auto labels = definitionOf(type, c.controllingParameter.value).labels;
                            // It is enough that some label contains the text; it need not be the
                            // whole label. Each text of the control is checked, so one misspelt
                            // alternative fails even if the others match.
                            for (auto& text : c.controllingStrValues)
                                EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                                                        [&](auto& l) { return l.contains(text.trim()); }))
                                    << text;
                        }
                        // Pseudo parameters lie outside the count by design and have no definition
                        // to suit, so both checks are left out for them.
                        if (! isPseudoParameter(t, c))
                        {
                            // ConfigTab edits the layout record and ModifierDlg the modifier record.
                            const int count = t == configType           ? 19
                                              : t == modifierDialogType ? 15
                                                                        : getBlockParamCount((uint16_t) blockOfType(t));
                            // Ids start at 0, so the count itself is already too high: the
                            // modifier editor's 15 allows 0 to 14. The value stays signed here, so
                            // a negative id fails as well.
                            EXPECT_TRUE(juce::isPositiveAndBelow((int) c.parameter.value, count))
                                << "parameter " << c.parameter.value << " beyond the block's " << count;
                            EXPECT_EQ(unsuitability(t, c), juce::String());
                        }
                        ++checked;
                    });
            }
    // Without a lower bound the test would pass on a file that loads no pages, having checked
    // nothing.
    EXPECT_GT(checked, 800);
}

TEST(LayoutConformance, EveryPageNamesASkinLayoutAndFitsTheTabs)
{
    BuiltInLayouts f;
    auto skin = parseSource("resources/__components.xml");
    ASSERT_NE(f.root, nullptr);
    ASSERT_NE(skin, nullptr);

    std::set<juce::String> skinLayouts, monitorLayouts;
    if (auto* section = skinSection(*skin, "PageLayouts"))
    {
        for (auto* p : section->getChildWithTagNameIterator("PageLayout"))
        {
            // insert reports false for a name already in the set, so a layout defined twice fails
            // here.
            EXPECT_TRUE(skinLayouts.insert(p->getStringAttribute("name")).second) << "twice";
            if (p->getStringAttribute("monitor").isNotEmpty())
                monitorLayouts.insert(p->getStringAttribute("name"));
        }
    }
    // Walks the XML and not the loaded pages, because the checks are on the attributes as written:
    // the layout's name, and whether graphIndex is there at all, which differs from its being 0.
    for (auto* page : f.root->getChildByName("EffectLayouts")->getChildWithTagNameIterator("EditorControls"))
        for (auto* e : page->getChildByName("EffectVariants")->getChildWithTagNameIterator("EffectVariant"))
            for (auto* p : e->getChildWithTagNameIterator("Page"))
            {
                const auto name = p->getStringAttribute("layout");
                EXPECT_EQ(skinLayouts.count(name), 1u) << name << " of " << p->getStringAttribute("name");
                // A page asks the unit for the graph its monitor draws; the
                // modifier editor draws its curve from the values it shows.
                if (name != "MODIFIER_DIALOG")
                {
                    // Fails both ways: on a graph index with no monitor to draw it, and on a
                    // monitor whose page asks for no graph.
                    EXPECT_EQ(p->hasAttribute("graphIndex"), monitorLayouts.count(name) == 1)
                        << p->getStringAttribute("name") << ": graph index and monitor go together";
                }
            }

    int maxTabs = 0;
    if (auto* controls = skinSection(*skin, "GenericControls"))
        for (auto* w : controls->getChildWithTagNameIterator("Widget"))
            if (w->getStringAttribute("name") == "tab")
                maxTabs = w->getIntAttribute("maxButtonCount");
    // A missing tab widget or attribute leaves 0; stopping here gives one clear failure instead of
    // one for each variant.
    ASSERT_GT(maxTabs, 0);

    for (auto* layout : f.manager.layouts)
    {
        const auto selector = findParamOfType(TypeParamTable, layout->blockType);
        const auto selectorLabels =
            selector == -1 ? juce::StringArray() : getSimParamDef(blockOfType(layout->blockType), selector).labels;
        for (auto* variant : layout->variants)
        {
            SCOPED_TRACE((layout->name + " / " + variant->name).toStdString());
            auto texts = selectorLabels;
            // The empty text matches no filter, so it shows the tabs that do not depend on the
            // type. It also gives layouts without a type parameter their one round through the
            // loop.
            texts.add({});
            std::set<int> everTabbed;
            for (auto& text : texts)
            {
                const auto tabbed = tabbedPages(*variant, text);
                EXPECT_LE(tabbed.size(), maxTabs) << text;
                // A variant without any tab for some type would open on nothing, so one is the
                // least allowed.
                EXPECT_GE(tabbed.size(), 1) << text;
                everTabbed.insert(tabbed.begin(), tabbed.end());
            }
            // A filtered page need not have a tab for each text, but some text has to bring it up;
            // otherwise no type of the unit leads to it.
            for (int i = 0; i < variant->pages.size(); ++i)
                EXPECT_EQ(everTabbed.count(i), 1u) << variant->pages[i]->name << " never gets a tab";
            // A filtered page before an always-shown one would shift the tabs
            // of every page after it.
            bool filtered = false;
            for (auto* page : variant->pages)
            {
                // With pages 0, 1 (filtered) and 2, a text that misses the filter leaves one tab,
                // and page 2 is lost along with page 1. Once a filtered page has been seen, the
                // flag stays set for the rest of the variant.
                EXPECT_FALSE(filtered && page->typeFilter.isEmpty()) << page->name << " follows a filtered page";
                filtered = filtered || page->typeFilter.isNotEmpty();
            }
        }
    }
}

TEST(LayoutConformance, VariantsAreNamedForTheUnitsTypesAndIoPagesMatch)
{
    BuiltInLayouts f;
    ASSERT_NE(f.root, nullptr);
    for (auto* layout : f.manager.layouts)
    {
        const auto labels = variantLabels(layout->blockType);
        // Starts at 1: the first variant is not held to the name of a type.
        for (int i = 1; i < layout->variants.size(); ++i)
        {
            auto* variant = layout->variants[i];
            // Case is ignored. The label's position is the value the unit's parameter has for that
            // type, so a variant named like label 3 must also have 3 among its values.
            const auto index = labels.indexOf(variant->name, true);
            EXPECT_GE(index, 0) << layout->name << " / " << variant->name << " is no type of the unit";
            EXPECT_TRUE(variant->values.contains(index)) << layout->name << " / " << variant->name;
        }
    }

    // The input and output blocks open on the same tabs, whichever was chosen.
    auto* gate = f.manager.findLayout(35);
    auto* output = f.manager.findLayout(36);
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(output, nullptr);
    // Only the first variant of each is compared below, so a second one would go unchecked.
    ASSERT_EQ(gate->variants.size(), 1);
    ASSERT_EQ(output->variants.size(), 1);
    auto& a = gate->variants[0]->pages;
    auto& b = output->variants[0]->pages;
    // The loop uses indices of a on b, so unequal sizes have to stop the test here.
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i]->name, b[i]->name);
        // With 0 the page would fall back to its layout's block type, which is 35 for one and 36
        // for the other, and the same tab would edit different blocks.
        EXPECT_NE(a[i]->effectId, 0) << a[i]->name;
        EXPECT_EQ(a[i]->effectId, b[i]->effectId) << a[i]->name;
        EXPECT_EQ(a[i]->layoutId, b[i]->layoutId) << a[i]->name;
        // The parameters are gathered in page order, so the same controls in another order count
        // as a difference.
        juce::Array<int16_t> pa, pb;
        forEachControl(*a[i], [&](const EditorControl& c) { pa.add(c.parameter.value); });
        forEachControl(*b[i], [&](const EditorControl& c) { pb.add(c.parameter.value); });
        EXPECT_EQ(pa, pb) << a[i]->name;
    }
}

namespace
{
// Where the widget factory puts a control and how large its style makes it.
struct PageGeometry
{
    // Stores pointers into the skin's XML, which therefore has to outlive this object. A page
    // layout whose name is not in pageLayoutNames gets no entry, and a page using it then fails
    // the lookup in the test below.
    explicit PageGeometry(const juce::XmlElement& skin)
    {
        if (auto* controls = skinSection(skin, "GenericControls"))
            for (auto* w : controls->getChildWithTagNameIterator("Widget"))
                styles[w->getStringAttribute("name")] = {w->getIntAttribute("controlWidth"),
                                                         w->getIntAttribute("controlHeight")};
        if (auto* layouts = skinSection(skin, "PageLayouts"))
            for (auto* p : layouts->getChildWithTagNameIterator("PageLayout"))
            {
                int32_t id = 0;
                if (findLayoutName(pageLayoutNames, p->getStringAttribute("name"), id))
                    pageLayouts[id] = p;
            }
    }

    // Empty for controls the page places itself or that take no room.
    juce::Rectangle<int> bounds(const EditorControl& c, const juce::XmlElement& layout, bool mixer) const
    {
        // Styled controls take their style's size; a drop-down its field, the
        // gap and the button column, with the caption above.
        static const std::map<int, const char*> styleOf = {
            {knob, "knob"},
            {slider, "slider"},
            {toggle, "toggle"},
            {reversetoggle, "toggle"},
            {toggleSingleLine, "toggleSingleLine"},
            {relaySwitch, "relayToggle"},
            {configSwitch, "configToggle"},
            {pushButton, "pushButton"},
            {meter, "meter"},
            {sequencerSlider, "sequencer_slider"},
        };
        // Sizes the skin's widget styles do not supply. A plain drop-down comes to 62 + 2 + 12 =
        // 76 wide and 48 high.
        static const std::map<int, juce::Point<int>> fixedSize = {
            {sequencerReadout, {32, 16}},       {dropdownsmall, {44 + 2 + 12, 48}}, {dropdown, {62 + 2 + 12, 48}},
            {dropdownlarge, {91 + 2 + 12, 48}}, {dropdownhuge, {227 + 2 + 12, 48}},
        };
        juce::Point<int> size;
        // at throws when the skin lacks the style, so a missing widget fails the test instead of
        // counting as a control of no size.
        if (auto style = styleOf.find(c.controlType); style != styleOf.end())
            size = styles.at(style->second);
        else if (auto fixed = fixedSize.find(c.controlType); fixed != fixedSize.end())
            size = fixed->second;
        else
            return {};
        // An exact position replaces the grid altogether; row, column and offsets are then
        // ignored.
        if (c.exactPosition.set)
            return {c.exactPosition.x, c.exactPosition.y, size.x, size.y};
        // Builds the attribute name from the control's area, so "SpacingX" is read as
        // mixerSpacingX or parametersSpacingX. An attribute that is not there reads as 0.
        auto read = [&](const char* name)
        { return layout.getIntAttribute(juce::String(mixer ? "mixer" : "parameters") + name); };
        // Column times spacing, plus the area's origin, plus the control's own offset. For
        // example, column 3 at a spacing of 80 with origin 10 and offset 5 gives 240 + 10 + 5 =
        // 255.
        const int x = c.column * read("SpacingX") + read("X") + (c.offsetX.set ? c.offsetX.value : 0);
        const int y = c.row * read("SpacingY") + read("Y") + (c.offsetY.set ? c.offsetY.value : 0);
        return {x, y, size.x, size.y};
    }

    // Width is kept as x and height as y, under the widget's name in the skin.
    std::map<juce::String, juce::Point<int>> styles;
    std::map<int32_t, const juce::XmlElement*> pageLayouts;
};

// Two controls a page never shows together: alternatives on the same
// controlling parameter with different texts.
bool areAlternatives(const EditorControl& a, const EditorControl& b)
{
    // A control without a controlling parameter may be visible beside any other, so it is never an
    // alternative. Two with the same texts appear together and must not overlap either.
    return a.controllingParameter.set && b.controllingParameter.set &&
           a.controllingParameter.value == b.controllingParameter.value &&
           a.controllingStrValues != b.controllingStrValues;
}
} // namespace

TEST(LayoutConformance, ControlsStayInsideThePaneAndApart)
{
    BuiltInLayouts f;
    auto skin = parseSource("resources/__components.xml");
    ASSERT_NE(f.root, nullptr);
    ASSERT_NE(skin, nullptr);
    // Holds pointers into skin, which is declared before it and so is destroyed after it.
    const PageGeometry geometry(*skin);
    const juce::Rectangle<int> pane(0, 0, 1024, 280);

    for (auto* layout : f.manager.layouts)
        for (auto* variant : layout->variants)
            for (auto* page : variant->pages)
            {
                SCOPED_TRACE((layout->name + " / " + variant->name + " / " + page->name).toStdString());
                const auto it = geometry.pageLayouts.find(page->layoutId);
                // The iterator is dereferenced for each control below, so the test cannot go on
                // without the entry.
                ASSERT_NE(it, geometry.pageLayouts.end());
                // The modifier editor and the sequencer place their controls
                // over the whole editor; the sequencer's stage templates take
                // their places from its skin.
                const bool overlay = layout->blockType == modifierDialogType || page->name == "Sequencer";
                // An overlay is measured against the editor's full height of 647, any other page
                // against the pane's 280.
                const auto area = overlay ? juce::Rectangle<int>(0, 0, 1024, 647) : pane;
                std::vector<std::pair<const EditorControl*, juce::Rectangle<int>>> placed;
                for (auto* list : {&page->pageControls, &page->parameterControls, &page->mixerControls})
                    for (auto* c : *list)
                    {
                        if (overlay &&
                            (c->controlType == sequencerSliderType || c->controlType == sequencerReadoutType))
                            continue;
                        // Comparing the list's address tells bounds whether the mixer's origin and
                        // spacing apply or the parameters'.
                        const auto r = geometry.bounds(*c, *it->second, list == &page->mixerControls);
                        // No rectangle means that the control takes no room here, so it can
                        // neither leave the area nor cover another.
                        if (r.isEmpty())
                            continue;
                        // Touching the edge is allowed: in the pane a drop-down 48 high may start
                        // at y = 232 and end at 280, but not at 233.
                        EXPECT_TRUE(area.contains(r)) << c->name << " at " << r.toString();
                        // Compares with the controls placed so far, so each pair is looked at
                        // once, across all three lists. Boxes that only share an edge do not
                        // intersect: one covering x 0 to 76 and another starting at 76 pass.
                        for (auto& [other, box] : placed)
                            EXPECT_TRUE(! box.intersects(r) || areAlternatives(*c, *other))
                                << c->name << " " << r.toString() << " covers " << other->name << " " << box.toString();
                        // Added after the comparison, so that a control is not found to cover
                        // itself.
                        placed.emplace_back(c, r);
                    }
            }
}
