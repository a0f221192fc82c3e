#pragma once

#include <dlib/image_processing/frontal_face_detector.h>
#include <opencv2/core.hpp>

#include <vector>

// The library's frontal face detector, built once for the whole process on first use. Callers
// only read it, so any thread may use it at any time.
const dlib::frontal_face_detector& getFrontalFaceDetector();

// What getFrontalFaceDetector() (view, detections, adjustThreshold) gives for the view
// dlib::cv_image<dlib::bgr_pixel> of image (an 8-bit, 3-channel matrix read in place as blue,
// green, red): the same rectangles, scores, detector indices and order. The work (the image
// pyramid, the gradient histograms of each level and each filter over each level) is spread over
// the cores.
std::vector<dlib::rect_detection> detectFrontalFaces (const cv::Mat& image, double adjustThreshold);

// The levels of the detector's image pyramid for image, level 0 being image itself; each level is
// the library's pyramid step applied to the one before, computed a band of rows per core.
std::vector<cv::Mat> makeFacePyramid (const cv::Mat& image);
