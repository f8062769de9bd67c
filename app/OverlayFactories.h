#pragma once

// Fills the overlay table (ui/OverlayHost.h) with every overlay the editor
// has, in their stacking order. Called before the main content is made; a
// second call changes nothing.
void registerAppOverlays();
