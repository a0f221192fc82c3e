#include "engine/EditingState.h"

// Plain values first: they need no construction and hold their values from the start.
std::atomic<bool> gIsProcessing { false };
float gSmoothAmount = 0.9f;
float gToneAmount = 0.1f;
bool gWatermarkEnabled = true;
bool gLocalEnhanceEnabled = false;
bool gLocateFacesEnabled = false;

// Created in this order and destroyed in the reverse order at exit.
std::mutex gRenderMutex;
std::vector<juce::Image> gFaceThumbnails;
std::vector<FaceSquare> gFaceSquares;
std::function<void()> gShowSingleViewCallback;
std::function<void()> gShowCompareViewCallback;
juce::Image gOriginalImage;
juce::Image gResultImage;
juce::Image gSmoothLayer;
juce::Image gToneLayer;
cv::Mat gWorkingMat;
juce::Path gWatermarkPath;
