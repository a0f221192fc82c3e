#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Area-averaged reduced copies of a picture, for showing it smaller than its own size: a view
// that samples the full picture draws only every n-th pixel, so lines a few pixels wide fall
// between the samples and fine patterns turn into moiré. These copies are for display only; the
// picture itself is never touched.
//
// Level k (k = 1, 2, ...) holds the picture halved k times: each of its pixels is the mean of the
// 2 x 2 pixels of level k - 1 that it covers (level 0 being the picture), rounded half up; at an
// odd right or bottom edge the block is cut and the mean taken over the pixels it holds. Where
// both sides are even, a level is byte for byte what cv::resize with cv::INTER_AREA gives for
// half the size. Levels are made until the larger side is at most maxSideOfLastLevel.
//
// Copying the object shares the level images. makeFrom writes a level's pixels in place only while
// this object is their sole holder, so a copy that someone else keeps never changes under them.
class ReducedCopies
{
public:
    static constexpr int maxSideOfLastLevel = 128;

    // Makes the levels of image (RGB or ARGB; anything else, or a null image, gives none), on all
    // cores, into the level buffers this object holds alone where their size fits.
    // std::bad_alloc when memory runs out; the object is then empty.
    void makeFrom (const juce::Image& image);

    void clear() noexcept { levels.clear(); }
    int getNumLevels() const noexcept { return (int) levels.size(); }
    const juce::Image& getLevel (int level) const { return levels[(size_t) level - 1]; }

    // True when these are the levels makeFrom would make for a picture of image's format and
    // size (it cannot tell whether they were made from that picture's pixels).
    bool fitImage (const juce::Image& image) const;

    // Writes into target (reused when it holds its pixels alone and has the size) the given
    // area of picture reduced to width x height by area averaging (cv::INTER_AREA), taken from
    // the smallest level that still has at least width x height pixels over the area; the area
    // is widened to whole pixels of that level. picture is the image these levels were made from.
    void reduceArea (const juce::Image& picture, juce::Rectangle<int> area, int width, int height,
                     juce::Image& target) const;

    // One level: source halved into target, reused when it holds its pixels alone and fits.
    static void halve (const juce::Image& source, juce::Image& target);

private:
    std::vector<juce::Image> levels;
};
