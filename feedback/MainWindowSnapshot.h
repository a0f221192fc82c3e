#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The main window's own components drawn into an image at scale 1.0 (no other window is in
// it); an invalid image while there is no main window.
juce::Image snapshotMainWindow();
