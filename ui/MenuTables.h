#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// One row of a static menu or command table. Texts are 8-bit, one byte per
// character.
struct MenuItemRecord
{
    int32_t id;
    char name[64];
    char description[256];
    char category[64];
    bool enabled;
    bool ticked;
};

namespace MenuMarker
{
constexpr int32_t separator = 0x7FFFFFFF;
constexpr int32_t end = 0x7FFFFFFE;
constexpr int32_t submenuStart = 0x7FFFFFFD;
constexpr int32_t submenuEnd = 0x7FFFFFFC;
} // namespace MenuMarker

inline bool isMenuMarker(int32_t id)
{
    return id >= MenuMarker::submenuEnd;
}

extern const MenuItemRecord PresetMenuTable[];
extern const MenuItemRecord BlockMenuTable[];
extern const MenuItemRecord ToolsMenuTable[];
extern const MenuItemRecord SettingsMenuTable[];
extern const MenuItemRecord HelpMenuTable[];
extern const MenuItemRecord SceneMenuTable[];
extern const MenuItemRecord XYMenuTable[];
extern const MenuItemRecord BlocksLibraryMenuTable[];
extern const MenuItemRecord TempoMenuTable[];
extern const MenuItemRecord SnapshotsMenuTable[];
extern const MenuItemRecord BrowserMenuTable[];
extern const MenuItemRecord BlockContextMenuTable[];
extern const MenuItemRecord LibrarySubmenuTable[];
extern const MenuItemRecord BrowserPopupTable[];
extern const MenuItemRecord ManagePopupTable[];

// The row's text as the framework's string (each byte one code point).
juce::String menuText(const char* text);

// Appends the table's rows to menu. With a command manager the items take
// their state and key text from the commands; without one, from the rows.
void buildPopupMenu(juce::PopupMenu* menu, const MenuItemRecord* table,
                    juce::ApplicationCommandManager* commandManager);

// Appends the table's command ids that ids does not hold yet, in table order.
void collectCommandIds(const MenuItemRecord* table, juce::Array<int>& ids);

// The texts of the first row with that id; false (strings untouched) when the
// table has none.
bool lookupCommandInfo(const MenuItemRecord* table, int32_t id, juce::String& name, juce::String& description,
                       juce::String& category);

// A heap copy of a table, up to and including its end row, for a widget that
// shows a menu of its own.
std::unique_ptr<MenuItemRecord[]> copyMenuTable(const MenuItemRecord* table);
