#pragma once

#include "engine/PhotoFile.h"

#include <juce_graphics/juce_graphics.h>
#include <opencv2/core.hpp>

#include <cstdint>
#include <limits>

// Reads and decodes a photo file, recognised by its content, as 8-bit B, G, R (upright for JPEGs
// with an EXIF orientation). Only the formats of readPhotoHeader reach the decoder, and a file
// larger than its picture can need (or than maxFileBytes) is not read. The decoder is held to the
// picture the header showed: its matrices may take no more than decodingBytes, a TIFF's size and
// compression as libtiff reads them must be the header's (and its tiles a photo's), a PNG's
// chunks must fit in the bytes read, a JPEG's frame must be the header's with no more
// coefficients kept whole (decoderOwnBytes) and no more than maxJpegScans scans, and a decoded
// picture of another size is refused. Gives an empty matrix for anything that cannot be read or
// decoded; never throws.
cv::Mat decodeImageFile (juce::String path);
cv::Mat decodePhotoFile (const PhotoFile& file,
                         std::uint64_t maxFileBytes = std::numeric_limits<std::uint64_t>::max());

// Like decodePhotoFile, reduced (cv::INTER_AREA) to width x height, given in the file's stored
// orientation. A JPEG is decoded already reduced by the reduction (1, 2, 4 or 8: its size divided
// and rounded up), so that its full size never is in memory; other formats are decoded whole.
cv::Mat decodeReducedPhotoFile (const PhotoFile& file, int reduction, int width, int height,
                                std::uint64_t maxFileBytes = std::numeric_limits<std::uint64_t>::max());

// Sets image to a new RGB image holding the pixels of an 8-bit B, G, R matrix, or to a null image
// when the matrix is empty (or not of that type). Throws std::bad_alloc when memory runs out.
void matToImage (const cv::Mat& mat, juce::Image& image);

// Fills gWorkingMat with gOriginalImage's pixels as 8-bit R, G, B, reusing its buffer when the
// size already matches. A null photo gives an empty matrix.
void imageToMat();
