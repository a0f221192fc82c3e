#include "ui/DesktopWorkArea.h"

// After the framework's headers: Xlib's macros (None, Bool, Status) would clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <vector>

namespace
{
// A property of the root window as 32-bit cardinals, which Xlib hands over as longs.
std::vector<long> readRootCardinals (::Display* display, const char* name)
{
    // Only an atom that exists: interning a new one would change nothing we could read.
    const auto atom = XInternAtom (display, name, True);

    if (atom == None)
        return {};

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    if (XGetWindowProperty (display, DefaultRootWindow (display), atom, 0, 1024, False, XA_CARDINAL, &type,
                            &format, &count, &remaining, &data) != Success)
        return {};

    const std::unique_ptr<unsigned char, int (*) (void*)> owned (data, &XFree);

    if (data == nullptr || type != XA_CARDINAL || format != 32)
        return {};

    const auto* values = reinterpret_cast<const long*> (data);
    return { values, values + count };
}
} // namespace

std::optional<juce::Rectangle<int>> readPublishedWorkArea()
{
    const std::unique_ptr<::Display, int (*) (::Display*)> display (XOpenDisplay (nullptr), &XCloseDisplay);

    if (display == nullptr)
        return std::nullopt;

    // Four values per virtual desktop: the current desktop's, else the first.
    const auto areas = readRootCardinals (display.get(), "_NET_WORKAREA");

    if (areas.size() < 4)
        return std::nullopt;

    const auto current = readRootCardinals (display.get(), "_NET_CURRENT_DESKTOP");
    auto index = current.empty() ? size_t { 0 } : (size_t) current[0];

    if ((index + 1) * 4 > areas.size())
        index = 0;

    const juce::Rectangle<int> area { (int) areas[index * 4], (int) areas[index * 4 + 1],
                                      (int) areas[index * 4 + 2], (int) areas[index * 4 + 3] };

    if (area.isEmpty())
        return std::nullopt;

    return area;
}

juce::Rectangle<int> workAreaWithin (juce::Rectangle<int> userArea,
                                     std::optional<juce::Rectangle<int>> publishedWorkArea, double scale)
{
    if (! publishedWorkArea.has_value())
        return userArea;

    const auto published = (publishedWorkArea->toDouble() / scale).toNearestInt();
    const auto free = userArea.getIntersection (published);
    return free.isEmpty() ? userArea : free;
}

juce::Rectangle<int> desktopWorkAreaFor (juce::Rectangle<int> area)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (area);

    if (display == nullptr)
        return {};

    return workAreaWithin (display->userArea, readPublishedWorkArea(), display->scale);
}
