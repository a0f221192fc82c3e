#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The part of a display that the desktop's panels and docks leave to windows. JUCE 7 on Linux
// reports a display's whole area as its user area; the window manager publishes the free part in
// the root window's _NET_WORKAREA, which this reads as a stand-in.

// The work area that the window manager publishes for the current desktop, in desktop
// coordinates; none without a display connection or a published area.
std::optional<juce::Rectangle<int>> readPublishedWorkArea();

// The part of a display's user area that the published work area leaves free. The published area
// is in physical pixels and the user area in the framework's units, `scale` pixels each (the
// display's scale). The published area spans all displays, so only its overlap with this one
// counts; none, or none that overlaps, leaves the user area as it is.
juce::Rectangle<int> workAreaWithin (juce::Rectangle<int> userArea,
                                     std::optional<juce::Rectangle<int>> publishedWorkArea, double scale);

// The work area of the display that holds most of the given rectangle.
juce::Rectangle<int> desktopWorkAreaFor (juce::Rectangle<int> area);
