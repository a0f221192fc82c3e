/*
 * Keeps a private copy of each given image, with its reduced copies, and displays either the whole
 * copy or a clipped area of it through the framework's image component. Wheel and drag steps on
 * one view are repeated on every view of the current mode, and the zoomed area is kept in
 * gVisibleArea so that a newly given image opens on the same area. While a run is under way a
 * timer repaints a cycling "Processing" text in place of the image until the next image arrives.
 * Drawn smaller than its size, the area on show comes from an area-averaged reduction that is
 * cached until the area or the drawn size changes.
 */
#include "ui/ZoomedImageComponent.h"

#include "engine/ImageBuffers.h"
#include "localisation/StringLookup.h"

#include <algorithm>
#include <new>
#include <utility>

ViewMode gViewMode = compareViews;
juce::Rectangle<int> gVisibleArea;
bool gMouseIsUp = true;
ZoomedImageComponent* gSingleView = nullptr;
ZoomedImageComponent* gCompareLeftView = nullptr;
ZoomedImageComponent* gCompareRightView = nullptr;

namespace
{
// The largest share of each side that zoom trims away: at 0.8 the visible area is a fifth of the
// image's width and height.
constexpr float maximumZoomRatio = 0.8f;
constexpr int waitingFramePeriodMs = 30;
const juce::Colour viewBackground { 0xff282828 };

// An empty rectangle, as resetZoom leaves gVisibleArea, means no zoom.
bool isAreaSet (const juce::Rectangle<int>& area)
{
    return area.getWidth() > 0 && area.getHeight() > 0;
}

// Each of position and size is cast toward zero on its own, so x 10.9 and width 5.9 become 10 and
// 5.
juce::Rectangle<int> truncatedArea (const juce::Rectangle<float>& area)
{
    return { (int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight() };
}

// The text of one paint of the dot cycle; count is the number of paints before this one.
juce::String processingText (int count)
{
    const auto text = getLocalisedString (L"IDS_PROCESSING");

    // Counts 0 to 14, and 60, show the bare word; 15 to 29 add one dot, 30 to 44 two, 45 to 59
    // three.
    if (count >= 15 && count < 30)
        return juce::String (formatWideString (L"%s.", text.c_str()).c_str());
    if (count >= 30 && count < 45)
        return juce::String (formatWideString (L"%s..", text.c_str()).c_str());
    if (count >= 45 && count < 60)
        return juce::String (formatWideString (L"%s...", text.c_str()).c_str());

    return juce::String (text.c_str());
}
} // namespace

WaitingTimer::~WaitingTimer()
{
    // timerCallback checks the callback, so a cleared one makes any remaining tick do nothing.
    callback = nullptr;
}

void WaitingTimer::timerCallback()
{
    if (callback)
        callback();
}

ZoomedImageComponent::ZoomedImageComponent()
    : juce::ImageComponent (juce::String())
{
}

ZoomedImageComponent::~ZoomedImageComponent() = default;

void ZoomedImageComponent::setImage (juce::Image image)
{
    // fullImage must be taken first, because the reductions are made from it.
    takeImage (image);
    makeOwnReductions();
    showGivenImage (image);
}

void ZoomedImageComponent::setImage (juce::Image image, const ReducedCopies& reductionsOfImage)
{
    takeImage (image);

    // Reductions that do not fit this image are ignored, and the view makes its own.
    if (reductionsOfImage.fitImage (image))
        reductions = reductionsOfImage;
    else
        makeOwnReductions();

    showGivenImage (image);
}

void ZoomedImageComponent::takeImage (const juce::Image& image)
{
    // The given image is shown first, so that the area of the old copy shown so far is let go:
    // a copy that nobody else shares then takes the new pixels in place instead of new memory.
    juce::ImageComponent::setImage (image);

    // An invalid image skips the in-place path, so fullImage becomes whatever copyImageOrShare
    // returns for it.
    if (image.isValid() && canWriteInPlace (fullImage, image.getFormat(), image.getWidth(), image.getHeight()))
        copyImageInto (image, fullImage);
    else
        fullImage = copyImageOrShare (image);
}

void ZoomedImageComponent::makeOwnReductions()
{
    try
    {
        reductions.makeFrom (fullImage);
    }
    catch (const std::bad_alloc&)
    {
        // Drawn from the copy itself then.
    }
}

void ZoomedImageComponent::setImage (ImageHandover& handover)
{
    // The old copy, the displayed image and each reduction level from 1 to getNumLevels are handed
    // to the handover, so freeing them happens when the handover goes, not here.
    handover.keepReleased (std::exchange (fullImage, handover.takeCopy()));
    handover.keepReleased (getImage());

    for (int level = 1; level <= reductions.getNumLevels(); ++level)
        handover.keepReleased (reductions.getLevel (level));

    // Never made here: the message thread is held still meanwhile.
    reductions = handover.getReducedCopies();
    showGivenImage (handover.getImage());
}

void ZoomedImageComponent::showGivenImage (const juce::Image& image)
{
    // Clearing this lets wheel and drag steps reach this view again.
    awaitsNewImage = false;

    // With a zoom set, the new copy opens clipped to the same area; otherwise it is shown whole.
    if (isAreaSet (gVisibleArea))
        setVisibleArea (gVisibleArea);
    else
        setShownImage (image, fullImage.getBounds());
}

void ZoomedImageComponent::setShownImage (const juce::Image& image, juce::Rectangle<int> areaOfFullImage)
{
    shownArea = areaOfFullImage;
    // Marks the cached reduction stale, so the next paint rebuilds it for the new area.
    reducedShownAreaIsCurrent = false;
    juce::ImageComponent::setImage (image);
}

void ZoomedImageComponent::resetZoom()
{
    gVisibleArea = {};
    setShownImage (fullImage, fullImage.getBounds());
}

void ZoomedImageComponent::startWaitingAnimation()
{
    // awaitsNewImage stays set until the next image arrives, not just until the animation stops.
    isWaiting = true;
    awaitsNewImage = true;
    waitingTimer.callback = [this] { repaint(); };
    waitingTimer.startTimer (waitingFramePeriodMs);
    repaint();
}

void ZoomedImageComponent::stopWaitingAnimation()
{
    // awaitsNewImage is left set, so steps stay blocked until the result is given.
    isWaiting = false;
    waitingTimer.stopTimer();
}

void ZoomedImageComponent::setVisibleArea (const juce::Rectangle<int>& area)
{
    // shownArea is the clipped part only: with a 1000 by 800 image, an area at x 900 of width 200
    // gives a shownArea 100 wide.
    setShownImage (fullImage.getClippedImage (area), area.getIntersection (fullImage.getBounds()));
}

void ZoomedImageComponent::zoomBy (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The wheel's delta accumulates into the share of the image trimmed away; a result below zero
    // clamps to zero and shows the image whole.
    float ratio = zoomRatio + wheel.deltaY;

    if (ratio < 0.0f)
    {
        zoomRatio = 0.0f;
        resetZoom();
        return;
    }

    if (ratio > maximumZoomRatio)
    {
        zoomRatio = maximumZoomRatio;
        ratio = maximumZoomRatio;
    }
    else
    {
        zoomRatio = ratio;

        if (ratio == 0.0f)
        {
            resetZoom();
            return;
        }
    }

    // The area keeps 45% of the margin on the left and top, 55% on the right and bottom.
    const double d = ratio;
    const double width = fullImage.getWidth();
    const double height = fullImage.getHeight();
    const auto x = (float) (d * 0.45 * width);
    const auto y = (float) (d * 0.45 * height);
    const auto w = (float) (width * (1.0 - d));
    const auto h = (float) (height * (1.0 - d));

    // panArea keeps fractions so repeated pans do not drift; only the shared area is truncated.
    panArea = { x, y, w, h };
    gVisibleArea = truncatedArea (panArea);
    setVisibleArea (gVisibleArea);
}

void ZoomedImageComponent::panBy (const juce::MouseEvent& event)
{
    if (zoomRatio == 0.0f)
        return;

    // With no button held (a second pointer let go) the anchor counts as the origin.
    const auto anchor = gMouseIsUp ? juce::Point<int>() : dragAnchor;
    // Moving the pointer right by 30 gives dx 30 and moves the area 30 to the left, so the picture
    // follows the pointer.
    const int dx = event.x - anchor.x;
    const int dy = event.y - anchor.y;

    const auto imageWidth = (float) fullImage.getWidth();
    const auto imageHeight = (float) fullImage.getHeight();
    const float w = panArea.getWidth();
    const float h = panArea.getHeight();

    // Clamped so that the area stays inside the image: 0 at the left and top, image size minus
    // area size at the right and bottom.
    float x = std::max (0.0f, panArea.getX() - (float) dx);
    float y = std::max (0.0f, panArea.getY() - (float) dy);

    if (w + x > imageWidth)
        x = imageWidth - w;
    if (h + y > imageHeight)
        y = imageHeight - h;

    panArea.setPosition (x, y);

    // Only the view under the pointer moves its anchor on; mouseDrag copies that anchor to the
    // others before each step.
    if (isMouseOver (false))
        dragAnchor = { event.x, event.y };

    gVisibleArea = truncatedArea (panArea);
    setVisibleArea (gVisibleArea);
}

void ZoomedImageComponent::mouseDown (const juce::MouseEvent& event)
{
    dragAnchor = { event.x, event.y };
    gMouseIsUp = false;
}

void ZoomedImageComponent::mouseUp (const juce::MouseEvent&)
{
    gMouseIsUp = true;
}

std::vector<ZoomedImageComponent*> ZoomedImageComponent::viewsInStep()
{
    std::vector<ZoomedImageComponent*> views;

    // Any other mode leaves the list empty, so no view takes the step.
    if (gViewMode == singleView)
        views = { gSingleView };
    else if (gViewMode == compareViews)
        views = { gCompareLeftView, gCompareRightView };

    views.erase (std::remove (views.begin(), views.end(), nullptr), views.end());

    // A step that one of them could not take in step with the others is taken by none: the
    // views would otherwise show different areas once the run gives them its result.
    for (const auto* view : views)
        if (view->awaitsNewImage)
            return {};

    return views;
}

void ZoomedImageComponent::mouseDrag (const juce::MouseEvent& event)
{
    // Copied before any view pans, because panning this view moves its own anchor, and every view
    // must measure from the same one.
    const auto anchor = dragAnchor;
    const auto views = viewsInStep();

    for (auto* view : views)
        view->dragAnchor = anchor;

    for (auto* view : views)
        view->panBy (event);
}

void ZoomedImageComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Each view adds the same delta to its own zoomRatio, so the views match only if their ratios
    // matched before.
    for (auto* view : viewsInStep())
        view->zoomBy (event, wheel);
}

void ZoomedImageComponent::paint (juce::Graphics& g)
{
    g.fillAll (viewBackground);

    if (! isWaiting)
    {
        paintShownImage (g);
        return;
    }

    g.setColour (juce::Colours::wheat);
    g.setFont (juce::Font (20.0f));

    // The counter is reset after it reaches 60, so each cycle counts 0 to 60.
    const int count = frameCounter++;
    g.drawText (processingText (count), getLocalBounds(), juce::Justification::centred, true);

    if (count >= 60)
        frameCounter = 0;
}

void ZoomedImageComponent::paintShownImage (juce::Graphics& g)
{
    const auto image = getImage();

    // With nothing on show, the framework's own painting is used.
    if (image.isNull() || shownArea.isEmpty())
    {
        juce::ImageComponent::paint (g);
        return;
    }

    // The placement the framework would use, in logical units; pixelScale turns it into physical
    // pixels, e.g. 300 wide at scale 2 is 600.
    const auto bounds = getImagePlacement().appliedTo (image.getBounds().toFloat(), getLocalBounds().toFloat());
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Enlarged, or shown at its size, the framework's interpolation shows every pixel.
    if (bounds.getWidth() * pixelScale >= (float) image.getWidth())
    {
        juce::ImageComponent::paint (g);
        return;
    }

    // In the context's own pixels, so that each of them gets a mean of its own.
    const auto left = juce::roundToInt (bounds.getX() * pixelScale), top = juce::roundToInt (bounds.getY() * pixelScale);
    // At least one pixel each way, so an extremely small placement still asks for a valid
    // reduction.
    const auto width = juce::jmax (1, juce::roundToInt (bounds.getRight() * pixelScale) - left);
    const auto height = juce::jmax (1, juce::roundToInt (bounds.getBottom() * pixelScale) - top);

    // Rebuilt when the area changed or the drawn size did, as on a window resize.
    if (! reducedShownAreaIsCurrent || reducedShownArea.getWidth() != width || reducedShownArea.getHeight() != height)
    {
        try
        {
            reductions.reduceArea (fullImage, shownArea, width, height, reducedShownArea);
            reducedShownAreaIsCurrent = true;
        }
        catch (const std::exception&)
        {
            reducedShownArea = {};
            juce::ImageComponent::paint (g);
            return;
        }
    }

    // Placed at physical pixel positions and scaled back by 1/pixelScale, so that each reduced
    // pixel covers one physical pixel.
    g.drawImageTransformed (reducedShownArea,
                            juce::AffineTransform::translation ((float) left, (float) top).scaled (1.0f / pixelScale));
}
