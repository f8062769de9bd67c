#pragma once

// What the unit told of its presets, as the tick hands it on.
enum class UnitNewsEvent
{
    presetChanged, // the unit went to another location
    resynced,      // its presets changed: a store, at its panel or the program's own
    waiting,       // a resync was heard and is held back: the unit may hold anything anywhere
    waitOver,      // nothing the unit said is held back any more
};
