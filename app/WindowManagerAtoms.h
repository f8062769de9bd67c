#pragma once

// On an X server without a window manager the atoms a window manager
// creates (WM_STATE and its kin) do not exist when the framework looks them
// up once at start. It then asks for a property named by no atom each time
// it checks whether a window is minimised (every isShowing() of a window),
// and the debug log fills with "X returned BadAtom". Creating the few atoms
// it uses unchecked keeps those requests valid; with a window manager they
// exist already and nothing changes.
void createWindowManagerAtoms();
