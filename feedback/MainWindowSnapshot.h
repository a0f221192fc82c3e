#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The main window's own components drawn into an image at scale 1.0 (no other window is in
// it); an invalid image when there is no main window. The caller names the window, so that
// feedback needs nothing of the application that opens it.
juce::Image snapshotMainWindow (juce::Component* mainWindow);
