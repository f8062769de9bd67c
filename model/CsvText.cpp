/*
 * Turns texts into CSV lines.
 */
#include "model/CsvText.h"

juce::String csvField(const juce::String& text)
{
    auto field = text;
    const auto first = field[0];
    // The apostrophe goes in before the quoting, so it ends up inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    if (first == '=' || first == '+' || first == '-' || first == '@')
        field = "'" + field;
    if (field.containsAnyOf(",\"\r\n"))
        field = "\"" + field.replace("\"", "\"\"") + "\"";
    return field;
}

juce::String csvLine(const juce::StringArray& fields)
{
    juce::String line;
    for (int i = 0; i < fields.size(); ++i)
    {
        if (i > 0)
            line << ',';
        line << csvField(fields[i]);
    }
    return line + "\n";
}
