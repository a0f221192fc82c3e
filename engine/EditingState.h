#pragma once

#include <juce_graphics/juce_graphics.h>
#include <opencv2/core.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// A face's square in photo pixels: x, y, width, height; never reaches outside the photo.
using FaceSquare = juce::Rectangle<int>;

// The photo being edited and everything derived from it. Written on the message thread, or by
// the one processing run while the controls are disabled and the busy flag is set.
extern std::mutex gRenderMutex;
extern std::vector<juce::Image> gFaceThumbnails;
extern std::vector<FaceSquare> gFaceSquares;
extern std::function<void()> gShowSingleViewCallback;
extern std::function<void()> gShowCompareViewCallback;
extern juce::Image gOriginalImage;
extern juce::Image gResultImage;
extern juce::Image gSmoothLayer;
extern juce::Image gToneLayer;
extern cv::Mat gWorkingMat;
extern juce::Path gWatermarkPath;
extern std::atomic<bool> gIsProcessing;

// The retouch settings, mirrored from the controls.
extern float gSmoothAmount;
extern float gToneAmount;
extern bool gWatermarkEnabled;
extern bool gLocalEnhanceEnabled;
extern bool gLocateFacesEnabled;
