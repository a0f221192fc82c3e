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
// largest reduced copy that fits, both its run and its decoding (the file's bytes, the decoder's
// matrices and the decoding library's own buffers, PhotoHeader::decoderOwnBytes). The file is
// opened and its header read once, and its bytes are read only after that: a file larger than its
// header's picture can need, or than the memory available, gives nothing, and so does a photo
// that cannot be decoded within the memory available even reduced (it is not offered).
PhotoToOpen decodePhotoToOpen (juce::String path, const std::function<bool()>& askToReduce);
