#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where lines of text may break, by the Unicode line-breaking rules (UAX #14, through ICU): after
// a space, between two Chinese or Japanese characters but never before a closing bracket or
// 。、？ and the like, between Thai words (which ICU finds with its dictionary), never inside a
// Latin word. The framework's own text layout breaks at spaces only, so a Chinese, Japanese or
// Thai sentence is one word to it, and runs past the edge of whatever shows it.

// The places in `text` where a new line may begin, as character indices of the string (each
// greater than 0 and less than its length), in increasing order. After a line feed a new line
// must begin: its place is among them.
std::vector<int> lineBreakOpportunities (const juce::String& text);

// The text with line feeds put at its break opportunities, so that no line is wider than
// `maxWidth` pixels in `font` (blanks at its end, which take no room there, not counted); each
// line takes as much as fits. Every character stays, and so do line feeds already in the text:
// without the line feeds added, the text is what it was. A stretch between two opportunities that
// is wider than `maxWidth` on its own (a long name) is broken between its characters.
juce::String withLinesBrokenToWidth (const juce::String& text, const juce::Font& font, float maxWidth);

// As withLinesBrokenToWidth, but with the lines made as even as they can be: the text is broken
// at the narrowest width, down to half of `maxWidth`, that needs no more lines than `maxWidth`.
juce::String withLinesBrokenEvenly (const juce::String& text, const juce::Font& font, float maxWidth);
