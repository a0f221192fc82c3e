#pragma once

#include <juce_graphics/juce_graphics.h>

// A PNG file of the image, made on all cores. The samples are those of the framework's own PNG
// writer: an RGB image gives 8-bit RGB without alpha, an ARGB image 8-bit RGBA with the alpha
// un-premultiplied as that writer does it (other formats are converted to ARGB first). Each row
// gets the filter that libpng, under the framework's writer, would pick. The filtered rows are
// deflated in bands of fixed size, each band on its own core, primed with the 32 KiB of rows
// before it and ended on a byte boundary (a sync flush), so that the bands join into the one zlib
// stream that every PNG reader takes. The bytes depend only on the image, never on the number of
// cores. Throws std::invalid_argument for a null image and std::bad_alloc when memory runs out.
juce::MemoryBlock encodePng (const juce::Image& image);
