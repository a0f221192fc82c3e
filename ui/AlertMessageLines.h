#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework lays an alert's title and message out by breaking lines at spaces only, at most
// 70% of the display wide: a Chinese, Japanese or Thai sentence, or any word too long for that
// width, runs past the alert's edges and is cut.

// Where the framework's own layout of `message`, the message the alert was made with, would reach
// beyond the room the alert gives its text, gives the alert the message broken into even lines
// where its language allows (see LineBreaking.h), so that every line fits; a message that fits
// already is left as it is. Call it once the alert has its title and icon, before it is placed.
void breakAlertMessageToFit (juce::AlertWindow& alert, const juce::String& message);
