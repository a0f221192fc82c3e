#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shows the feedback form in a modal alert window; returns once the form has closed, and after a
// valid Send only once the request has returned. mainWindow is what the screenshot shows (none
// when null). Message thread only.
void showFeedbackDialog (juce::Component* mainWindow);
