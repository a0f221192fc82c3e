#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <limits>

// The framework counts an image's bytes in an int: a larger image cannot be used safely.
constexpr std::uint64_t maxImageBytes = (std::uint64_t) std::numeric_limits<int>::max();

// Image allocations that report running out of memory by throwing std::bad_alloc. The framework
// gives an image without pixel data when its allocation fails (and its own copy then writes
// through a null pointer); and a size beyond the memory available, though granted at first, has
// the system kill the process once the pixels are touched. Both are refused here, and so are
// images beyond maxImageBytes.
juce::Image allocateImage (juce::Image::PixelFormat format, int width, int height, bool clearImage,
                           const juce::ImageType& type = juce::NativeImageType());
