#pragma once

#include "engine/EditingState.h"

#include <array>
#include <cstdint>

// Computes gSmoothLayer and gToneLayer from gWorkingMat (the whole photo, or only the face
// squares when Local Enhance is on), releases gWorkingMat and composes the result through
// finishProcessing. gIsProcessing is set for the whole call. Library failures propagate.
void retouchImage();

// Skin smoothing of an 8-bit three-channel region: an edge-preserving filter, its high-pass
// difference blurred and blended back in. The region's edges are its borders.
cv::Mat smoothRegion (const cv::Mat& region);

// Smooths each face square of source (read from the unchanged source, later squares winning
// where they overlap) into a copy of source; elsewhere the copy equals source.
cv::Mat smoothFaceSquares (const cv::Mat& source, const std::vector<FaceSquare>& squares);

// The last two steps of the smoothing: blends the blurred high-pass detail into the source,
// value by value. All three matrices are 8-bit with the same size and channel count.
void blendDetail (const cv::Mat& blurredHighPass, const cv::Mat& source, cv::Mat& result);

using ToneCurve = std::array<std::uint8_t, 256>;

// The logarithmic brightening curve, the same for every colour channel.
const ToneCurve& getToneCurve();

// A new image with the format and size of photo, whose pixel (x, y) is the opaque colour made of
// bytes 0, 1, 2 (red, green, blue) of pixels at row y, column x, mapped through curve if given.
juce::Image createLayerImage (const juce::Image& photo, const cv::Mat& pixels, const ToneCurve* curve);
