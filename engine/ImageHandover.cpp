/*
 * Copies for the views are made up front with copyImageOrShare, and takeCopy hands them out last
 * first, copying afresh once they run out. Reduced copies are taken from the caller when they fit
 * the image, otherwise built here, and a bad_alloc while building them is swallowed.
 */
#include "engine/ImageHandover.h"

#include "engine/ImageBuffers.h"

#include <new>

ImageHandover::ImageHandover (const juce::Image& imageToHand, int numberOfCopies, const ReducedCopies& reductionsOfImage)
    : image (imageToHand)
{
    for (int i = 0; i < numberOfCopies; ++i)
        copies.push_back (copyImageOrShare (image));

    // With no copies asked for, reduced copies are neither taken nor built.
    if (numberOfCopies <= 0)
        return;

    if (reductionsOfImage.fitImage (image))
    {
        reductions = reductionsOfImage;
        return;
    }

    try
    {
        reductions.makeFrom (image);
    }
    catch (const std::bad_alloc&)
    {
    }
}

juce::Image ImageHandover::takeCopy()
{
    if (copies.empty())
        return copyImageOrShare (image);

    auto copy = std::move (copies.back());
    copies.pop_back();
    return copy;
}

void ImageHandover::keepReleased (juce::Image releasedImage)
{
    if (releasedImage.isValid())
        released.push_back (std::move (releasedImage));
}
