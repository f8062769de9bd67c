/*
 * Turns a skin's XML tree into records while the objects are constructed, so later lookups search
 * vectors instead of the tree. SkinDocument makes a SkinSection from each top-level element, and
 * that constructor recurses into child elements that are not widgets. The records keep pointers
 * into the tree, which the form check follows to reach attributes and whatever a widget holds.
 * Problems go into a report the caller supplies, and reading carries on after each one.
 */
#include "skin/SkinDocument.h"

#include <algorithm>

namespace
{
// The framework's tag match asserts on a case difference; skins differ in case.
bool isTag(const juce::XmlElement& e, juce::StringRef tagName)
{
    return e.getTagName().equalsIgnoreCase(tagName);
}

// The result points into the given vector, so it is valid only while that vector is neither
// changed nor destroyed.
template <class Records> auto* findTag(const Records& records, juce::StringRef tagName)
{
    for (auto& r : records)
        if (r.getTag().equalsIgnoreCase(tagName))
            return &r;
    // The cast gives null the same pointer type as &r, which the deduced return type requires.
    // front() is only named inside decltype and never runs, so an empty vector is fine.
    return static_cast<decltype(&records.front())>(nullptr);
}

// An element without a name, or with an empty one, gives its bare tag, so unnamed siblings share
// one path in the report.
juce::String describe(const juce::XmlElement& e)
{
    const auto name = e.getStringAttribute("name");
    return name.isEmpty() ? e.getTagName() : e.getTagName() + "[" + name + "]";
}

struct ValueFormCheck
{
    SkinReport& report;
    const SkinDocument::EntryLookup& archiveHas;

    void checkAttributes(const juce::String& section, const juce::String& widget, const juce::XmlElement& e) const
    {
        for (int i = 0; i < e.getNumAttributes(); ++i)
        {
            const auto name = e.getAttributeName(i);
            const auto value = e.getAttributeValue(i);
            const bool image = value.endsWithIgnoreCase(".png");
            // An empty lookup must be tested first, because calling an empty std::function throws.
            // The ending is matched ignoring case, but the lookup gets the value as written.
            if (archiveHas && (image || value.endsWithIgnoreCase(".stf")) && ! archiveHas(value))
                report.add(section, widget,
                           name + ": the archive has no " + (image ? "image" : "typeface") + " \"" + value + "\"");
            // This runs even after a missing entry was reported, so one attribute can add two
            // problems.
            const auto problem = SkinValues::formProblem(name, value);
            if (problem.isNotEmpty())
                report.add(section, widget, name + ": " + problem);
        }
    }

    // What a widget holds (a table's header and its columns) is read with it.
    void checkWidget(const juce::String& section, const juce::String& path, const juce::XmlElement& e) const
    {
        checkAttributes(section, path, e);
        for (auto* child : e.getChildIterator())
            checkWidget(section, path + "/" + describe(*child), *child);
    }

    void checkSection(const juce::String& path, const SkinSection& s) const
    {
        checkAttributes(path, {}, *s.getElement());
        for (const auto& w : s.getWidgets())
            checkWidget(path, w.name, *w.element);
        for (const auto& sub : s.getSections())
            checkSection(path + "/" + describe(*sub.getElement()), sub);
    }
};
} // namespace

void SkinReport::add(const juce::String& section, const juce::String& widget, const juce::String& message)
{
    problems.push_back({section, widget, message});
}

juce::StringArray SkinReport::lines() const
{
    juce::StringArray out;
    for (const auto& p : problems)
        out.add(p.section + (p.widget.isNotEmpty() ? "/" + p.widget : juce::String()) + ": " + p.message);
    return out;
}

SkinSection::SkinSection(const juce::XmlElement& e) : tag(e.getTagName()), element(&e)
{
    for (auto* child : e.getChildIterator())
    {
        if (child->isTextElement())
            continue;
        // Building a section here runs this constructor again for the child, one level deeper. A
        // widget's own children get no records and stay reachable only through its element.
        if (! isTag(*child, "Widget"))
            sections.emplace_back(*child);
        // An entry without a name is one no pane can ask for.
        else if (child->hasAttribute("name"))
            widgets.push_back(
                {child->getStringAttribute("name"), WidgetKind::none, 0, WidgetAttributes(*child).placement(), child});
    }
}

const WidgetSpec* SkinSection::widget(juce::StringRef name) const
{
    for (auto& w : widgets)
        if (w.name == name)
            return &w;
    return nullptr;
}

const SkinSection* SkinSection::section(juce::StringRef tagName) const
{
    return findTag(sections, tagName);
}

// Two entries with the same name are both bound; if the table repeats a name, its first line wins.
std::vector<WidgetSpec> SkinSection::bind(const std::vector<WidgetDefault>& table, SkinReport& report) const
{
    std::vector<WidgetSpec> bound;
    for (const auto& w : widgets)
    {
        auto known = std::find_if(table.begin(), table.end(), [&](const WidgetDefault& d) { return w.name == d.name; });
        if (known == table.end())
        {
            report.add(tag, w.name, "unknown widget name");
            continue;
        }
        // Works on a copy, so the section's own records keep kind none and can be bound again with
        // another table.
        auto spec = w;
        spec.kind = known->kind;
        spec.flags = known->flags;
        bound.push_back(std::move(spec));
    }
    return bound;
}

SkinDocument::SkinDocument(const juce::XmlElement* root)
{
    // A null root leaves the document empty, so every section lookup then returns null.
    if (root != nullptr)
        for (auto* child : root->getChildIterator())
            if (! child->isTextElement())
                sections.emplace_back(*child);
}

const SkinSection* SkinDocument::section(juce::StringRef tagName) const
{
    return findTag(sections, tagName);
}

const SkinSection* SkinDocument::section(juce::StringRef tagName, SkinReport& report) const
{
    auto* found = section(tagName);
    if (found == nullptr)
        report.add(juce::String(tagName), {}, "missing section");
    return found;
}

void SkinDocument::reportValueForms(SkinReport& report, const EntryLookup& archiveHas) const
{
    const ValueFormCheck check{report, archiveHas};
    for (const auto& s : sections)
        check.checkSection(describe(*s.getElement()), s);
}
