#pragma once

#include "engine/ReducedCopies.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Hands one image to views from a thread that holds the message thread still while it does so.
// Every view keeps its own copy of the image: those copies are made when the handover is made,
// before the message thread is held, and the images the views let go of in exchange are kept
// until the handover goes, after the message thread is free again. So the message thread waits
// only for the exchange, not for copying or freeing large pixel buffers.
// One thread uses a handover; it is not shared. Nothing in it throws: when memory runs out for a
// copy, a view is given the image itself, which nobody changes in place.
// The views share one set of the image's reduced copies: those given, made from this very image
// (the composition's), or else made here with the copies.
class ImageHandover
{
public:
    ImageHandover (const juce::Image& image, int numberOfCopies, const ReducedCopies& reductionsOfImage = {});

    const juce::Image& getImage() const noexcept { return image; }
    // Empty when memory ran out for them.
    const ReducedCopies& getReducedCopies() const noexcept { return reductions; }

    // One of the copies made beforehand; a new copy once they have all been taken.
    juce::Image takeCopy();

    // Keeps an image a view let go of, so that it is freed with the handover.
    void keepReleased (juce::Image released);

private:
    juce::Image image;
    ReducedCopies reductions;
    std::vector<juce::Image> copies;
    std::vector<juce::Image> released;
};
