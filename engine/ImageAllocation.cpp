/*
 * Checks an image's byte size against the limits before allocating it, then checks the allocation
 * itself, so that either failure surfaces as std::bad_alloc.
 */
#include "engine/ImageAllocation.h"

#include "engine/MemoryBudget.h"

#include <new>

juce::Image allocateImage (juce::Image::PixelFormat format, int width, int height, bool clearImage,
                           const juce::ImageType& type)
{
    const auto pixelBytes = format == juce::Image::RGB ? 3 : (format == juce::Image::ARGB ? 4 : 1);
    // Each row is rounded up to a multiple of four bytes: an RGB row of 5 pixels takes 15 bytes,
    // and (15 + 3) & ~3 gives 16.
    const auto lineBytes = ((std::uint64_t) pixelBytes * (std::uint64_t) juce::jmax (1, width) + 3) & ~(std::uint64_t) 3;
    const auto bytes = lineBytes * (std::uint64_t) juce::jmax (1, height);

    if (bytes > maxImageBytes || bytes > availableMemory())
        throw std::bad_alloc();

    juce::Image image (format, width, height, clearImage, type);

    if (image.isNull() || juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).data == nullptr)
        throw std::bad_alloc();

    return image;
}
