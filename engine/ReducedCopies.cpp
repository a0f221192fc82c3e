/*
 * Builds a chain of halved copies of a picture and draws reduced views from them. makeFrom halves
 * the picture, then each new level in turn, through halve, reusing the level images it already
 * holds. fitImage repeats the same walk over sizes to check the held levels against a picture's
 * format and size. reduceArea picks the deepest level with enough pixels over an area and resizes
 * that block of it. halve leaves whole 2 x 2 blocks to cv::resize and averages the cut blocks at
 * odd edges itself.
 */
#include "engine/ReducedCopies.h"

#include "engine/ImageAllocation.h"
#include "engine/ImageBuffers.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
bool isSupportedFormat (juce::Image::PixelFormat format)
{
    return format == juce::Image::RGB || format == juce::Image::ARGB;
}

// The next level's size: a cut block at an odd edge still makes a pixel of its own, so that
// an outline along the picture's right or bottom edge is never dropped.
juce::Point<int> halvedSize (int width, int height)
{
    return { (width + 1) / 2, (height + 1) / 2 };
}

void makeWritable (juce::Image& target, juce::Image::PixelFormat format, int width, int height)
{
    // The target is kept only when canWriteInPlace allows this format and size; otherwise a new
    // image replaces it.
    if (! canWriteInPlace (target, format, width, height))
        target = allocateImage (format, width, height, false);
}

// One output row from the two source rows it covers (one row at an odd bottom edge, rowCount 1).
// Means are rounded half up, as cv::INTER_AREA's halving does.
template <int pixelStride>
void halveRow (const std::uint8_t* upper, const std::uint8_t* lower, int rowCount, int sourceWidth, std::uint8_t* out)
{
    const int pairs = sourceWidth / 2;

    if (rowCount == 2)
    {
        for (int x = 0; x < pairs; ++x, upper += 2 * pixelStride, lower += 2 * pixelStride, out += pixelStride)
            for (int c = 0; c < pixelStride; ++c)
                out[c] = (std::uint8_t) ((upper[c] + upper[c + pixelStride] + lower[c] + lower[c + pixelStride] + 2) >> 2);

        // The cut block at an odd right edge holds only the two pixels of its column: 10 and 13
        // give (23 + 1) >> 1 = 12.
        if (sourceWidth % 2 != 0)
            for (int c = 0; c < pixelStride; ++c)
                out[c] = (std::uint8_t) ((upper[c] + lower[c] + 1) >> 1);
    }
    else
    {
        for (int x = 0; x < pairs; ++x, upper += 2 * pixelStride, out += pixelStride)
            for (int c = 0; c < pixelStride; ++c)
                out[c] = (std::uint8_t) ((upper[c] + upper[c + pixelStride] + 1) >> 1);

        if (sourceWidth % 2 != 0)
            for (int c = 0; c < pixelStride; ++c)
                out[c] = upper[c];
    }
}

int typeOf (const juce::Image::BitmapData& data)
{
    return data.pixelStride == 4 ? CV_8UC4 : CV_8UC3;
}
} // namespace

void ReducedCopies::halve (const juce::Image& source, juce::Image& target)
{
    jassert (source.isValid() && isSupportedFormat (source.getFormat()));

    const auto size = halvedSize (source.getWidth(), source.getHeight());
    makeWritable (target, source.getFormat(), size.x, size.y);

    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (target, juce::Image::BitmapData::writeOnly);
    const int sourceWidth = source.getWidth(), sourceHeight = source.getHeight();
    const int evenWidth = sourceWidth & ~1, evenHeight = sourceHeight & ~1;

    // The whole 2 x 2 blocks by the library's own halving (vector code, on its pool of threads).
    if (evenWidth > 0 && evenHeight > 0)
    {
        // The matrices wrap the bitmaps' own memory and line strides, so cv::resize writes
        // straight into target. Output already has the asked size and type, so it is not
        // reallocated, which the assertion checks.
        const cv::Mat input (evenHeight, evenWidth, typeOf (from), from.data, (size_t) from.lineStride);
        cv::Mat output (evenHeight / 2, evenWidth / 2, typeOf (to), to.data, (size_t) to.lineStride);
        cv::resize (input, output, output.size(), 0.0, 0.0, cv::INTER_AREA);
        jassert (output.data == to.data);
    }

    // The cut blocks at an odd right or bottom edge, and the rows' padding.
    const auto usedBytes = (size_t) size.x * (size_t) to.pixelStride;

    // Left for this loop: the output row made from an odd last source row, and the last pixel of
    // every other row when the width is odd.
    for (int y = 0; y < size.y; ++y)
    {
        const auto* upper = from.getLinePointer (2 * y);
        // With a source height of 5, output row 2 starts at source row 4 and has no row below it,
        // so it is averaged from that row alone.
        const int rowCount = 2 * y + 1 < sourceHeight ? 2 : 1;
        const auto* lower = rowCount == 2 ? from.getLinePointer (2 * y + 1) : upper;
        auto* out = to.getLinePointer (y);

        if (rowCount == 1)
        {
            if (from.pixelStride == 4)
                halveRow<4> (upper, lower, 1, sourceWidth, out);
            else
                halveRow<3> (upper, lower, 1, sourceWidth, out);
        }
        else if (sourceWidth % 2 != 0)
        {
            // Points at the source's last column. With a width of 1, halveRow has no pairs and
            // writes only the vertical mean into the last output pixel.
            const auto offset = (size_t) evenWidth * (size_t) from.pixelStride;

            if (from.pixelStride == 4)
                halveRow<4> (upper + offset, lower + offset, 2, 1, out + (size_t) (size.x - 1) * 4);
            else
                halveRow<3> (upper + offset, lower + offset, 2, 1, out + (size_t) (size.x - 1) * 3);
        }

        std::memset (out + usedBytes, 0, (size_t) to.lineStride - usedBytes);
    }
}

void ReducedCopies::makeFrom (const juce::Image& image)
{
    if (image.isNull() || ! isSupportedFormat (image.getFormat()))
    {
        levels.clear();
        return;
    }

    try
    {
        size_t made = 0;

        // For 1000 x 600 this makes 500 x 300, 250 x 150 and 125 x 75, then stops at 125, within
        // maxSideOfLastLevel: three levels.
        for (auto size = juce::Point<int> (image.getWidth(), image.getHeight());
             std::max (size.x, size.y) > maxSideOfLastLevel; size = halvedSize (size.x, size.y), ++made)
        {
            if (levels.size() <= made)
                levels.emplace_back();

            halve (made == 0 ? image : levels[made - 1], levels[made]);
        }

        levels.resize (made);
    }
    catch (...)
    {
        // Partly made levels are not kept, so the object never mixes two pictures' levels.
        levels.clear();
        throw;
    }
}

bool ReducedCopies::fitImage (const juce::Image& image) const
{
    if (image.isNull() || ! isSupportedFormat (image.getFormat()))
        return levels.empty();

    size_t level = 0;

    for (auto size = juce::Point<int> (image.getWidth(), image.getHeight()); std::max (size.x, size.y) > maxSideOfLastLevel; ++level)
    {
        size = halvedSize (size.x, size.y);

        if (level >= levels.size() || levels[level].getFormat() != image.getFormat()
             || levels[level].getWidth() != size.x || levels[level].getHeight() != size.y)
            return false;
    }

    return level == levels.size();
}

void ReducedCopies::reduceArea (const juce::Image& picture, juce::Rectangle<int> area, int width, int height,
                                juce::Image& target) const
{
    area = area.getIntersection (picture.getBounds());

    if (area.isEmpty() || width <= 0 || height <= 0 || ! isSupportedFormat (picture.getFormat()))
    {
        target = {};
        return;
    }

    // The deepest level whose pixels over the area still number at least the target's.
    int level = 0;

    // An area 1000 wide reduced to 200 stops at level 2, since level 3 would give only 125 pixels
    // across. The loop also stops at the deepest level held.
    while (level < getNumLevels() && (area.getWidth() >> (level + 1)) >= width && (area.getHeight() >> (level + 1)) >= height)
        ++level;

    const auto& source = level == 0 ? picture : getLevel (level);
    const int step = 1 << level;
    // Left and top round down and right and bottom round up, so the block covers the whole area.
    // With step 4, an area from 5 to 103 becomes level pixels 1 to 26.
    const int left = area.getX() / step, top = area.getY() / step;
    const int right = std::min (source.getWidth(), (area.getRight() + step - 1) / step);
    const int bottom = std::min (source.getHeight(), (area.getBottom() + step - 1) / step);

    makeWritable (target, picture.getFormat(), width, height);

    // This bitmap starts at the block's top-left pixel and keeps the level's line stride, so the
    // matrix below views just the block.
    const juce::Image::BitmapData from (source, left, top, right - left, bottom - top);
    const juce::Image::BitmapData to (target, juce::Image::BitmapData::writeOnly);

    const cv::Mat input (from.height, from.width, typeOf (from), from.data, (size_t) from.lineStride);
    cv::Mat output (to.height, to.width, typeOf (to), to.data, (size_t) to.lineStride);
    cv::resize (input, output, output.size(), 0.0, 0.0, cv::INTER_AREA);
    jassert (output.data == to.data);
}
