#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework lays an alert's title and message out by breaking lines at spaces only, at most
// 70% of the display wide: a Chinese, Japanese or Thai sentence, or any word too long for that
// width, runs past the alert's edges and is cut.

// Gives the alert `message`, the message it was made with, broken into even lines where its
// language allows (see LineBreaking.h), so that every line fits the alert's text area: always
// under a Chinese, Japanese or Thai UI, under any other where the framework's own layout would
// reach beyond that area; a message that fits is then left to the framework. Call it once the
// alert has its title and icon, before it is placed.
void breakAlertMessageToFit (juce::AlertWindow& alert, const juce::String& message);
