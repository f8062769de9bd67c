#pragma once

#include <juce_core/juce_core.h>

// One field of a CSV line as spreadsheets read it safely: quoted when it holds
// a comma, a double quote or a line break (quotes doubled inside), and
// prefixed with an apostrophe when it begins with = + - @, so a spreadsheet
// shows it as text instead of running it as a formula.
juce::String csvField(const juce::String& text);

// The fields passed through csvField, joined by commas, ended by a line feed.
juce::String csvLine(const juce::StringArray& fields);
