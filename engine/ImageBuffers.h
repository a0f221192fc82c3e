#pragma once

#include <juce_graphics/juce_graphics.h>

// Full-size images that are written again and again (the result of every slider step, each
// view's own copy of it) keep their pixels from one step to the next, which saves allocating and
// touching the memory afresh each time. A buffer is written in place only while it is the sole
// handle on its pixels: no other image, sub-image or graphics context shares them, so nobody can
// see them change. Everything here runs on the thread that owns the buffer.

// True when buffer holds pixels that no other image shares and that have the given format and
// size, so that writing into them can change nothing anyone else sees.
bool canWriteInPlace (const juce::Image& buffer, juce::Image::PixelFormat format, int width, int height);

// Makes buffer an image of like's format, size and image type whose pixels nobody else shares:
// buffer itself when canWriteInPlace allows (its old pixels stay until overwritten), otherwise a
// new, uninitialised image (allocateImage: std::bad_alloc when memory runs out); buffer's
// previous pixels are then left to their other holders.
void prepareBuffer (juce::Image& buffer, const juce::Image& like);

// Makes target a deep copy of source, byte for byte what juce::Image::createCopy gives, writing
// into target's own pixels where prepareBuffer allows. Rows are copied on all cores. A null
// source gives a null target.
void copyImageInto (const juce::Image& source, juce::Image& target);

// A deep copy, like juce::Image::createCopy, made on all cores; std::bad_alloc when memory runs
// out. A null image gives a null image.
juce::Image copyImage (const juce::Image& image);

// A copy of the image; when memory runs out, the image itself, which is never changed in place,
// so that a view shows it rather than the program crashing.
juce::Image copyImageOrShare (const juce::Image& image);
