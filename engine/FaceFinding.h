#pragma once

#include "engine/EditingState.h"

#include <dlib/geometry/rectangle.h>
#include <opencv2/core.hpp>

#include <vector>

// Finds the frontal faces in gWorkingMat and replaces gFaceSquares and gFaceThumbnails with
// their squares and the photo's areas under them, then refreshes the face list. Does nothing
// when the working matrix is empty.
void findFaces();

// The detector's rectangles for an 8-bit, 3-channel matrix, in the detector's order. The
// matrix's bytes are read in place as blue, green, red.
std::vector<dlib::rectangle> detectFaces (const cv::Mat& image);

// The square of side 1.6 times the detection's height around its centre, moved to start inside
// a photo of the given size and cut at its right and bottom edges.
FaceSquare makeFaceSquare (const dlib::rectangle& detection, int columns, int rows);
