// The framework's X window system is declared only with this, before the
// module is first included.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowStack.h"

// Asks the X server for the root window's children and matches each viewable one against the
// native handles of the desktop's components, so the result keeps the server's order. Without a
// display, after a failed query or on other platforms the list is empty.
std::vector<juce::Component*> windowsAsStacked()
{
    std::vector<juce::Component*> stacked;
#if JUCE_LINUX || JUCE_BSD
    auto* windows = juce::XWindowSystem::getInstance();
    auto* display = windows != nullptr ? windows->getDisplay() : nullptr;
    if (display == nullptr)
        return stacked;
    // Held until the function returns, so the query and the reads that follow run under one lock.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    // What the program asked for has reached the server.
    XSync(display, False);
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return stacked;
    auto& desktop = juce::Desktop::getInstance();
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        // Windows that cannot be read or are not mapped are skipped.
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        for (int c = 0; c < desktop.getNumComponents(); ++c)
        {
            auto* component = desktop.getComponent(c);
            auto* peer = component != nullptr ? component->getPeer() : nullptr;
            if (peer != nullptr && (::Window)(juce::pointer_sized_uint) peer->getNativeHandle() == children[i])
                stacked.push_back(component);
        }
    }
    // XQueryTree allocates the array and leaves freeing it to the caller.
    if (children != nullptr)
        XFree(children);
#endif
    return stacked;
}
