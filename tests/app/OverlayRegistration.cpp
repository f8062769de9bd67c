#include "app/OverlayFactories.h"

// Main contents made without a window take their overlays from the same
// table the application fills.
static const bool overlaysRegistered = (registerAppOverlays(), true);
