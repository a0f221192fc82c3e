#pragma once

#include "engine/ImageHandover.h"
#include "engine/ReducedCopies.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <vector>

// Drives the "Processing" animation of a view.
class WaitingTimer : public juce::Timer
{
public:
    ~WaitingTimer() override;
    void timerCallback() override;

    std::function<void()> callback;
};

// An image view that fits its image, zooms with the wheel, pans with a drag (in step with its
// compare partner) and shows an animated "Processing" text while a run is under way.
class ZoomedImageComponent : public juce::ImageComponent
{
public:
    ZoomedImageComponent();
    ~ZoomedImageComponent() override;

    // Keeps its own copy of the image and shows it, zoomed to gVisibleArea when that is set.
    // Makes the image's reduced copies too, through which it is drawn when shown smaller.
    void setImage (juce::Image image);
    // The same with reduced copies made from this image already (shared, not copied); others
    // that do not fit it are not used.
    void setImage (juce::Image image, const ReducedCopies& reductionsOfImage);
    // The same for a caller that holds the message thread still: the copy was made beforehand,
    // and what the view lets go of is freed with the handover, after the lock.
    void setImage (ImageHandover& handover);
    void resetZoom();
    void startWaitingAnimation();
    // Safe to call from the processing worker without the message-manager lock.
    void stopWaitingAnimation();
    void setVisibleArea (const juce::Rectangle<int>& area);
    void zoomBy (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel);
    void panBy (const juce::MouseEvent& event);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    WaitingTimer waitingTimer;
    int frameCounter = 0;
    std::atomic<bool> isWaiting { false };
    float zoomRatio = 0.0f;
    juce::Image fullImage;
    juce::Point<int> dragAnchor;
    juce::Rectangle<float> panArea;

private:
    // True from the start of the waiting animation until the view is given its next image: the
    // image it holds meanwhile is the one it will no longer show (an older result, perhaps of
    // another size), so an area measured on it would be wrong for what comes next.
    bool awaitsNewImage = false;

    // The reduced copies of fullImage; the area of fullImage on show (the displayed image); and
    // that area as last drawn smaller, area-averaged to the size it was drawn at.
    ReducedCopies reductions;
    juce::Rectangle<int> shownArea;
    juce::Image reducedShownArea;
    bool reducedShownAreaIsCurrent = false;

    void takeImage (const juce::Image& image);
    void makeOwnReductions();
    void setShownImage (const juce::Image& image, juce::Rectangle<int> areaOfFullImage);
    // Draws the displayed image as the framework's image component places it; smaller than its
    // size, every pixel on screen is the mean of the picture's pixels under it.
    void paintShownImage (juce::Graphics& g);

    // Shows a newly given image as setImage does, from the copy already in fullImage.
    void showGivenImage (const juce::Image& image);

    // The views that a wheel or drag step acts on in the current view mode.
    static std::vector<ZoomedImageComponent*> viewsInStep();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomedImageComponent)
};

enum ViewMode : int
{
    singleView = 0,
    compareViews = 1
};

extern ViewMode gViewMode;

// The zoomed area in photo pixels, shared by all views; set when width and height are positive.
extern juce::Rectangle<int> gVisibleArea;

// False from a mouse-down on any view until the next mouse-up on any view.
extern bool gMouseIsUp;

// The main component's three views; null while it does not exist.
extern ZoomedImageComponent* gSingleView;
extern ZoomedImageComponent* gCompareLeftView;
extern ZoomedImageComponent* gCompareRightView;
