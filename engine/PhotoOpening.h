#pragma once

#include <juce_core/juce_core.h>
#include <opencv2/core.hpp>

#include <functional>

// What the Open action decodes, with this machine's memory in mind.
struct PhotoToOpen
{
    cv::Mat pixels;        // 8-bit B, G, R; empty when there is nothing to open
    bool declined = false; // the user chose to keep the current photo
};

// Decodes the photo at a path for opening. When a run on it would not fit into the memory
// available, the photo is not decoded at its size: askToReduce is asked, and a yes decodes the
// largest reduced copy that fits. Only the header is read before that; a photo that cannot be
// decoded within the memory available even reduced is not offered and gives nothing.
PhotoToOpen decodePhotoToOpen (juce::String path, const std::function<bool()>& askToReduce);

// Asks, in a modal alert in the UI language, whether to go on with a reduced copy of a photo
// too large for this machine; true for yes.
bool askToOpenReducedCopy();
