#pragma once

#include "skin/WidgetAttributes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Every problem found while reading a skin, for the caller to show, log or
// ignore. Readers never raise a box themselves.
class SkinReport
{
public:
    struct Problem
    {
        juce::String section; // the section's tag; empty for the whole document
        juce::String widget;  // the widget's name; empty for the section itself
        juce::String message;
    };

    void add(const juce::String& section, const juce::String& widget, const juce::String& message);
    bool isEmpty() const { return problems.empty(); }
    const std::vector<Problem>& getProblems() const { return problems; }
    // One line per problem: "section/widget: message".
    juce::StringArray lines() const;

private:
    std::vector<Problem> problems;
};

// What a pane makes of a widget entry. The pane says it in its table; the
// skin only places and styles it.
enum class WidgetKind
{
    none, // read for its values only: the pane builds nothing from it
    drawableButton,
    label,
    textEditor,
    paintedButton,
    toggleButton,
    checkBox,
    led,
    readout,
    windowSplitter,
    custom // the pane builds it itself
};

// What a pane wires to a widget it builds.
namespace WidgetFlag
{
enum : unsigned
{
    listened = 1u << 0,          // the pane listens to its button
    clickable = 1u << 1,         // a label that reports clicks
    mouseListened = 1u << 2,     // the pane hears its mouse events
    hiddenAtStart = 1u << 3,     // built invisible; the pane shows it later
    acceptsRightClick = 1u << 4, // a drawable button that also answers the right button
    keyboardFocus = 1u << 5,     // takes part in the keyboard order
};
}

// One line of a pane's table of the widgets it knows.
struct WidgetDefault
{
    const char* name;
    WidgetKind kind;
    unsigned flags = 0;
};

// One named <Widget> entry of a section, with what its pane declared for it.
struct WidgetSpec
{
    juce::String name;
    WidgetKind kind = WidgetKind::none;
    unsigned flags = 0;
    // "bounds", else the four placement attributes.
    juce::Rectangle<int> bounds;
    // The entry itself, for builders that read more than the above. Lives as
    // long as the skin document.
    const juce::XmlElement* element = nullptr;

    bool has(unsigned flag) const { return (flags & flag) != 0; }
    WidgetAttributes attributes() const { return WidgetAttributes(*element); }
};

// One section of the skin: its own attributes, its named widgets in skin
// order and its other child elements as sub-sections.
class SkinSection
{
public:
    SkinSection() = default;
    explicit SkinSection(const juce::XmlElement& element);

    const juce::String& getTag() const { return tag; }
    const juce::XmlElement* getElement() const { return element; }
    WidgetAttributes attributes() const { return WidgetAttributes(*element); }

    // Every named widget entry, kind none, in skin order.
    const std::vector<WidgetSpec>& getWidgets() const { return widgets; }
    // The first widget with exactly this name; null when there is none.
    const WidgetSpec* widget(juce::StringRef name) const;
    const std::vector<SkinSection>& getSections() const { return sections; }
    // The first sub-section with this tag, ignoring case; null when missing.
    const SkinSection* section(juce::StringRef tagName) const;

    // The widgets with the kinds and flags of the pane's table, in skin
    // order. A name the table lacks is reported and left out.
    std::vector<WidgetSpec> bind(const std::vector<WidgetDefault>& table, SkinReport& report) const;

private:
    juce::String tag;
    const juce::XmlElement* element = nullptr;
    std::vector<WidgetSpec> widgets;
    std::vector<SkinSection> sections;
};

// The records of a whole skin document, read once when the skin loads.
class SkinDocument
{
public:
    SkinDocument() = default;
    // Reads the root's children; the root must outlive the records.
    explicit SkinDocument(const juce::XmlElement* root);

    bool isEmpty() const { return sections.empty(); }
    const std::vector<SkinSection>& getSections() const { return sections; }
    // The first section with this tag, ignoring case; null when missing.
    const SkinSection* section(juce::StringRef tagName) const;
    // The same, reporting a missing section.
    const SkinSection* section(juce::StringRef tagName, SkinReport& report) const;

    // True when the archive holds an entry of exactly this name.
    using EntryLookup = std::function<bool(const juce::String&)>;
    // Reports every value of the sections, their widgets (with the elements
    // a widget holds) and sub-sections that is not in the form its attribute
    // implies, as "attribute: problem" under the section's path ("Grid" or
    // "Grid/Column[c]") and the widget's name ("list", or
    // "list/Widget[header]" inside it). With a lookup, each ".png" or ".stf"
    // value must also name an entry of the archive.
    void reportValueForms(SkinReport& report, const EntryLookup& archiveHas = {}) const;

private:
    std::vector<SkinSection> sections;
};
