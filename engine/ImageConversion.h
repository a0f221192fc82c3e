#pragma once

#include <juce_graphics/juce_graphics.h>
#include <opencv2/core.hpp>

// Reads and decodes a photo file, recognised by its content, as 8-bit B, G, R (upright for JPEGs
// with an EXIF orientation). Gives an empty matrix for anything that cannot be read or decoded;
// never throws.
cv::Mat decodeImageFile (juce::String path);

// Sets image to a new RGB image holding the pixels of an 8-bit B, G, R matrix, or to a null image
// when the matrix is empty (or not of that type).
void matToImage (const cv::Mat& mat, juce::Image& image);

// Fills gWorkingMat with gOriginalImage's pixels as 8-bit R, G, B, reusing its buffer when the
// size already matches. A null photo gives an empty matrix.
void imageToMat();
