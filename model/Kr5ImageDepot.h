#pragma once

#include "model/ImageDepot.h"

// The block pictures of the KR5 units, tied to their block ids by the skin's
// family names.
class Kr5ImageDepot : public ImageDepot
{
public:
    Kr5ImageDepot() = default;
    ~Kr5ImageDepot() override;

    // Appends, not sets: a second call adds the ids again.
    void assignBlockIds() override;

    JUCE_DECLARE_SINGLETON(Kr5ImageDepot, true)
};
