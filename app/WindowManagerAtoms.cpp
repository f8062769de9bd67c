#include "app/WindowManagerAtoms.h"

// The framework's X window system and its atoms are declared only with this.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

void createWindowManagerAtoms()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windows = juce::XWindowSystem::getInstance();
    auto* display = windows != nullptr ? windows->getDisplay() : nullptr;
    if (display == nullptr)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // The table is read once at start and never again: filled in here, the
    // framework's own queries name real atoms from now on.
    auto& atoms = const_cast<juce::XWindowSystemUtilities::Atoms&>(windows->getAtoms());
    for (auto& [atom, name] : {std::pair<Atom*, const char*>{&atoms.state, "WM_STATE"},
                               std::pair<Atom*, const char*>{&atoms.changeState, "WM_CHANGE_STATE"},
                               std::pair<Atom*, const char*>{&atoms.protocols, "WM_PROTOCOLS"}})
        if (*atom == None)
            *atom = juce::XWindowSystemUtilities::Atoms::getCreating(display, name);
#endif
}
