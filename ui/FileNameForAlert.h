#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A file's name as an alert shows it: cut in its middle, where it would take more than
// `fileNameWidthInAlerts` pixels of the alerts' message font. A name is one word to the alert's
// layout, which does not break it: a long one would run past both edges of the alert.
juce::String fileNameForAlert (const juce::File& file);

constexpr float fileNameWidthInAlerts = 320.0f;

// The text with characters taken out of its middle and "..." put in their place, keeping as
// much of its start and its end (a file's extension) as fit in `maxWidth` pixels of `font`;
// a text that fits already is returned as it is.
juce::String shortenedInTheMiddle (const juce::String& text, const juce::Font& font, float maxWidth);
