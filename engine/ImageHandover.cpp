#include "engine/ImageHandover.h"

#include "engine/ImageBuffers.h"

ImageHandover::ImageHandover (const juce::Image& imageToHand, int numberOfCopies)
    : image (imageToHand)
{
    for (int i = 0; i < numberOfCopies; ++i)
        copies.push_back (copyImageOrShare (image));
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
