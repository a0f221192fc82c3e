#include "ui/ZoomedImageComponent.h"

// Placeholder bodies until the view is built.
ViewMode gViewMode = compareViews;
juce::Rectangle<int> gVisibleArea;
bool gMouseIsUp = true;
ZoomedImageComponent* gSingleView = nullptr;
ZoomedImageComponent* gCompareLeftView = nullptr;
ZoomedImageComponent* gCompareRightView = nullptr;

WaitingTimer::~WaitingTimer() = default;
void WaitingTimer::timerCallback() { if (callback) callback(); }
ZoomedImageComponent::ZoomedImageComponent() = default;
ZoomedImageComponent::~ZoomedImageComponent() = default;
void ZoomedImageComponent::setImage (juce::Image) {}
void ZoomedImageComponent::resetZoom() {}
void ZoomedImageComponent::startWaitingAnimation() {}
void ZoomedImageComponent::stopWaitingAnimation() {}
void ZoomedImageComponent::setVisibleArea (const juce::Rectangle<int>&) {}
void ZoomedImageComponent::zoomBy (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
void ZoomedImageComponent::panBy (const juce::MouseEvent&) {}
void ZoomedImageComponent::mouseDown (const juce::MouseEvent&) {}
void ZoomedImageComponent::mouseDrag (const juce::MouseEvent&) {}
void ZoomedImageComponent::mouseUp (const juce::MouseEvent&) {}
void ZoomedImageComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
void ZoomedImageComponent::paint (juce::Graphics&) {}
