#include "ui/ZoomedImageComponent.h"

#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using testing_support::mouseEventAt;
using testing_support::samePixels;

namespace
{
// Pixel (x, y) encodes its own coordinates, so a shown area can be read back from its pixels.
juce::Image makeCoordinateImage (int width, int height, juce::uint8 salt = 0)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) (x & 255),
                                                       (juce::uint8) (y & 255),
                                                       (juce::uint8) (((x >> 8) << 4) | (y >> 8))).withAlpha ((juce::uint8) 255));

    if (salt != 0)
        pixels.setPixelColour (width - 1, height - 1, juce::Colour (salt, salt, salt));

    return image;
}

juce::Point<int> coordinatesOf (const juce::Colour& colour)
{
    return { ((colour.getBlue() >> 4) << 8) | colour.getRed(), ((colour.getBlue() & 15) << 8) | colour.getGreen() };
}

// The area of its image that the view shows, read from the displayed image's pixels.
juce::Rectangle<int> shownArea (const ZoomedImageComponent& view)
{
    const auto image = view.getImage();
    if (! image.isValid())
        return {};

    return juce::Rectangle<int> (image.getWidth(), image.getHeight()).withPosition (coordinatesOf (image.getPixelAt (0, 0)));
}

juce::MouseWheelDetails wheelStep (float deltaY)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

// Saves and restores the process-wide view state around each test.
class ZoomedImageComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gViewMode = compareViews;
        gVisibleArea = {};
        gMouseIsUp = true;
        gSingleView = &single;
        gCompareLeftView = &left;
        gCompareRightView = &right;

        for (auto* view : { &single, &left, &right })
            view->setSize (400, 300);
    }

    void TearDown() override
    {
        gViewMode = compareViews;
        gVisibleArea = {};
        gMouseIsUp = true;
        gSingleView = gCompareLeftView = gCompareRightView = nullptr;
    }

    void wheel (ZoomedImageComponent& view, float deltaY)
    {
        view.mouseWheelMove (mouseEventAt (view, 10, 10), wheelStep (deltaY));
    }

    ZoomedImageComponent single, left, right;
};

TEST_F (ZoomedImageComponentTest, WheelStepsShowTheAreasOfTheirRatios)
{
    struct Case
    {
        int width, height;
        std::vector<float> steps;
        float ratio;
        juce::Rectangle<int> area;
    };

    const std::vector<Case> cases {
        { 1000, 800, { 0.234375f }, 0.234375f, { 105, 84, 765, 612 } },
        { 1000, 800, { 0.234375f, 0.234375f }, 0.46875f, { 210, 168, 531, 425 } },
        { 1000, 800, { 0.234375f, 0.234375f, 0.234375f }, 0.703125f, { 316, 253, 296, 237 } },
        // Past the cap: the float 0.8 lies slightly above 0.8, so the width is 199, not 200.
        { 1000, 800, { 0.234375f, 0.234375f, 0.234375f, 0.234375f }, 0.8f, { 360, 288, 199, 159 } },
        { 1000, 800, { 5.0f }, 0.8f, { 360, 288, 199, 159 } },
        { 4000, 3000, { 0.5f }, 0.5f, { 900, 675, 2000, 1500 } },
    };

    gViewMode = singleView;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + " ratio " + juce::String (c.ratio));

        ZoomedImageComponent view;
        gSingleView = &view;
        gVisibleArea = {};
        view.setImage (makeCoordinateImage (c.width, c.height));

        for (const auto step : c.steps)
            wheel (view, step);

        EXPECT_EQ (view.zoomRatio, c.ratio);
        EXPECT_EQ (gVisibleArea, c.area);
        EXPECT_EQ (shownArea (view), c.area);
        EXPECT_EQ (juce::Point<int> ((int) view.panArea.getX(), (int) view.panArea.getY()), c.area.getPosition());
    }
}

TEST_F (ZoomedImageComponentTest, ZoomingBackToOrBelowZeroShowsTheWholeImage)
{
    gViewMode = singleView;
    single.setImage (makeCoordinateImage (1000, 800));

    for (const auto outStep : { -0.25f, -0.75f })
    {
        SCOPED_TRACE (outStep);
        wheel (single, 0.25f);
        ASSERT_EQ (shownArea (single), juce::Rectangle<int> (112, 90, 750, 600));

        wheel (single, outStep);
        EXPECT_EQ (single.zoomRatio, 0.0f);
        EXPECT_TRUE (gVisibleArea.isEmpty());
        EXPECT_TRUE (single.getImage() == single.fullImage);
    }
}

TEST_F (ZoomedImageComponentTest, DragsMoveTheZoomedAreaAndStopAtTheImageEdges)
{
    gViewMode = singleView;
    const auto image = makeCoordinateImage (1000, 800);
    single.setImage (image);

    // Unzoomed: a drag changes nothing.
    single.mouseDown (mouseEventAt (single, 100, 100));
    single.mouseDrag (mouseEventAt (single, 300, 250));
    EXPECT_TRUE (gVisibleArea.isEmpty());
    EXPECT_TRUE (single.getImage() == image);
    single.mouseUp (mouseEventAt (single, 300, 250));

    wheel (single, 0.5f);
    ASSERT_EQ (shownArea (single), juce::Rectangle<int> (225, 180, 500, 400));

    struct Case
    {
        juce::Point<int> from, to;
        juce::Rectangle<int> area;
    };

    const std::vector<Case> cases {
        { { 100, 100 }, { 110, 95 }, { 215, 185, 500, 400 } },    // the picture follows the pointer
        { { 100, 100 }, { 2000, 100 }, { 0, 185, 500, 400 } },    // far right: stops at x = 0
        { { 100, 100 }, { 100, 3000 }, { 0, 0, 500, 400 } },      // far down: stops at y = 0
        { { 100, 100 }, { -5000, 100 }, { 500, 0, 500, 400 } },   // far left: right edge on the image's
        { { 100, 100 }, { 100, -5000 }, { 500, 400, 500, 400 } }, // far up: bottom edge on the image's
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.to.toString());
        single.mouseDown (mouseEventAt (single, c.from.x, c.from.y));
        single.mouseDrag (mouseEventAt (single, c.to.x, c.to.y));
        single.mouseUp (mouseEventAt (single, c.to.x, c.to.y));

        EXPECT_EQ (gVisibleArea, c.area);
        EXPECT_EQ (shownArea (single), c.area);
    }
}

TEST_F (ZoomedImageComponentTest, AnchorRulesOfAdrag)
{
    gViewMode = singleView;
    single.setImage (makeCoordinateImage (1000, 800));
    wheel (single, 0.5f); // area (225, 180, 500, 400)

    // The pointer is not over the view: the anchor stays at the mouse-down point, so every
    // further drag event moves the area by the whole distance from it again.
    single.mouseDown (mouseEventAt (single, 100, 100));
    single.mouseDrag (mouseEventAt (single, 110, 100));
    EXPECT_EQ (gVisibleArea.getPosition(), juce::Point<int> (215, 180));
    EXPECT_EQ (single.dragAnchor, juce::Point<int> (100, 100));
    single.mouseDrag (mouseEventAt (single, 110, 100));
    EXPECT_EQ (gVisibleArea.getPosition(), juce::Point<int> (205, 180));

    // With no button down anywhere, the step moves the area by the position itself.
    single.mouseUp (mouseEventAt (single, 110, 100));
    single.mouseDrag (mouseEventAt (single, 30, 40));
    EXPECT_EQ (gVisibleArea.getPosition(), juce::Point<int> (175, 140));
}

TEST_F (ZoomedImageComponentTest, WhileThePointerIsOverTheViewTheAnchorFollowsIt)
{
    gViewMode = singleView;
    single.setImage (makeCoordinateImage (1000, 800));
    wheel (single, 0.5f); // area (225, 180, 500, 400)

    single.setTopLeftPosition (100, 100);
    single.addToDesktop (0);
    single.setVisible (true);
    juce::Desktop::setMousePosition ({ 300, 250 });
    const bool over = testing_support::pumpMessagesUntil ([this] { return single.isMouseOver (false); }, 5000);

    if (over)
    {
        single.mouseDown (mouseEventAt (single, 100, 100));
        single.mouseDrag (mouseEventAt (single, 110, 100));
        EXPECT_EQ (single.dragAnchor, juce::Point<int> (110, 100));
        single.mouseDrag (mouseEventAt (single, 120, 100));
        EXPECT_EQ (gVisibleArea.getPosition(), juce::Point<int> (205, 180));
        single.mouseUp (mouseEventAt (single, 120, 100));
    }

    single.removeFromDesktop();

    if (! over)
        GTEST_SKIP() << "the pointer could not be moved over the view on this display";
}

TEST_F (ZoomedImageComponentTest, CompareViewsZoomAndPanInStep)
{
    left.setImage (makeCoordinateImage (1000, 800));
    right.setImage (makeCoordinateImage (1000, 800, 7));
    const auto singleImage = makeCoordinateImage (1000, 800);
    single.setImage (singleImage);

    wheel (right, 0.5f);
    EXPECT_EQ (shownArea (left), juce::Rectangle<int> (225, 180, 500, 400));
    EXPECT_EQ (shownArea (right), shownArea (left));
    EXPECT_EQ (single.zoomRatio, 0.0f);
    EXPECT_TRUE (single.getImage() == singleImage);

    // A drag over the right view pans both, measured from the right view's anchor.
    right.mouseDown (mouseEventAt (right, 50, 60));
    right.mouseDrag (mouseEventAt (right, 20, 80));
    right.mouseUp (mouseEventAt (right, 20, 80));
    EXPECT_EQ (shownArea (left), juce::Rectangle<int> (255, 160, 500, 400));
    EXPECT_EQ (shownArea (right), shownArea (left));
    EXPECT_EQ (left.dragAnchor, juce::Point<int> (50, 60));

    // In single-view mode a wheel step zooms the single view only.
    gViewMode = singleView;
    wheel (left, 0.25f);
    EXPECT_EQ (single.zoomRatio, 0.25f);
    EXPECT_EQ (shownArea (single), juce::Rectangle<int> (112, 90, 750, 600));
    EXPECT_EQ (left.zoomRatio, 0.5f);
    EXPECT_EQ (shownArea (left), juce::Rectangle<int> (255, 160, 500, 400));

    // Any other mode value does nothing.
    gViewMode = (ViewMode) 2;
    wheel (single, 0.25f);
    EXPECT_EQ (single.zoomRatio, 0.25f);
}

TEST_F (ZoomedImageComponentTest, NewImagesKeepTheZoomAndResetZoomShowsTheWholeImage)
{
    gViewMode = singleView;
    const auto first = makeCoordinateImage (1000, 800);
    single.setImage (first);

    // Unzoomed: the given image itself is shown, while the view keeps a copy of its own.
    EXPECT_TRUE (single.getImage() == first);
    EXPECT_FALSE (single.fullImage == first);
    EXPECT_EQ (single.fullImage.getPixelAt (999, 799), first.getPixelAt (999, 799));

    wheel (single, 0.5f);
    single.mouseDown (mouseEventAt (single, 0, 0));
    single.mouseDrag (mouseEventAt (single, 25, 0));
    single.mouseUp (mouseEventAt (single, 25, 0));
    ASSERT_EQ (gVisibleArea, juce::Rectangle<int> (200, 180, 500, 400));

    // A re-composed result keeps the zoom: the same area of the new image.
    auto second = makeCoordinateImage (1000, 800);
    second.setPixelAt (200, 180, juce::Colours::white);
    single.setImage (second);
    EXPECT_EQ (single.getImage().getBounds(), juce::Rectangle<int> (500, 400));
    EXPECT_EQ (single.getImage().getPixelAt (0, 0), juce::Colours::white);
    EXPECT_EQ (shownArea (single).withPosition (0, 0), juce::Rectangle<int> (500, 400));

    single.resetZoom();
    EXPECT_TRUE (gVisibleArea.isEmpty());
    EXPECT_TRUE (single.getImage() == single.fullImage);
    EXPECT_EQ (single.zoomRatio, 0.5f);

    // The first drag after a reset shows the last area again, moved by the drag ...
    single.mouseDown (mouseEventAt (single, 0, 0));
    single.mouseDrag (mouseEventAt (single, 0, 30));
    single.mouseUp (mouseEventAt (single, 0, 30));
    EXPECT_EQ (gVisibleArea, juce::Rectangle<int> (200, 150, 500, 400));

    // ... and the first wheel step continues from the old ratio.
    single.resetZoom();
    wheel (single, 0.25f);
    EXPECT_EQ (single.zoomRatio, 0.75f);
    EXPECT_EQ (gVisibleArea, juce::Rectangle<int> (337, 270, 250, 200));

    // With the area cleared, a new image is shown whole and as given.
    gVisibleArea = {};
    single.setImage (first);
    EXPECT_TRUE (single.getImage() == first);
}

TEST_F (ZoomedImageComponentTest, AStepDuringARunIsTakenByAllViewsInStepOrByNone)
{
    enum class Step { wheelOverLeft, wheelOverRight, dragOverRight };

    struct Case
    {
        const char* name;
        ViewMode mode;
        Step step;
    };

    const std::vector<Case> cases {
        { "compare, wheel over the left view", compareViews, Step::wheelOverLeft },
        { "compare, wheel over the right view", compareViews, Step::wheelOverRight },
        { "compare, drag over the right view", compareViews, Step::dragOverRight },
        { "single, wheel", singleView, Step::wheelOverLeft },
        { "single, drag", singleView, Step::dragOverRight },
    };

    // The old photo and its result are smaller than the new photo, as after opening a larger one.
    const auto oldPhoto = makeCoordinateImage (409, 560);
    const auto newPhoto = makeCoordinateImage (1000, 800);
    const auto newResult = makeCoordinateImage (1000, 800, 9);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        ZoomedImageComponent singleViewOfCase, leftViewOfCase, rightViewOfCase;
        gSingleView = &singleViewOfCase;
        gCompareLeftView = &leftViewOfCase;
        gCompareRightView = &rightViewOfCase;
        gViewMode = c.mode;
        gVisibleArea = {};
        gMouseIsUp = true;

        for (auto* view : { gSingleView, gCompareLeftView, gCompareRightView })
        {
            view->setSize (400, 300);
            view->setImage (oldPhoto);
        }

        // Zoomed before the run, so that a drag during it has an area to move.
        wheel (*gCompareLeftView, 0.25f);

        // What opening the new photo does to the views, then a step while the run works.
        gCompareLeftView->setImage (newPhoto);
        gCompareLeftView->resetZoom();
        gSingleView->startWaitingAnimation();
        gCompareRightView->startWaitingAnimation();

        auto& target = c.step == Step::wheelOverLeft ? *gCompareLeftView : *gCompareRightView;

        if (c.step == Step::dragOverRight)
        {
            target.mouseDown (mouseEventAt (target, 100, 100));
            target.mouseDrag (mouseEventAt (target, -5000, 100));
            target.mouseUp (mouseEventAt (target, -5000, 100));
        }
        else
        {
            wheel (target, 0.25f);
        }

        // The end of the run: the animation stops, the result views get the new result.
        for (auto* view : { gSingleView, gCompareRightView })
        {
            view->stopWaitingAnimation();
            view->setImage (newResult);
        }

        const auto& shownView = c.mode == compareViews ? *gCompareRightView : *gSingleView;
        EXPECT_EQ (shownArea (shownView), newResult.getBounds());

        if (c.mode == compareViews)
        {
            EXPECT_EQ (shownArea (*gCompareLeftView), shownArea (*gCompareRightView));
        }

        // Once the result is shown, a wheel step zooms again, the compare views in step.
        wheel (target, 0.25f);
        EXPECT_NE (shownArea (shownView), newResult.getBounds());

        if (c.mode == compareViews)
        {
            EXPECT_EQ (shownArea (*gCompareLeftView), shownArea (*gCompareRightView));
        }
    }
}

TEST_F (ZoomedImageComponentTest, AHandoverGivesTheCopyMadeBeforehandAndFreesWhatTheViewLetGoLater)
{
    gViewMode = singleView;

    for (const bool zoomed : { false, true })
    {
        SCOPED_TRACE (zoomed ? "zoomed" : "whole");

        ZoomedImageComponent view;
        gSingleView = &view;
        gVisibleArea = {};
        view.setSize (400, 300);
        view.setImage (makeCoordinateImage (1000, 800, 3));

        if (zoomed)
            wheel (view, 0.5f);

        view.startWaitingAnimation();

        const juce::Image oldCopy = view.fullImage;
        const juce::Image oldShown = view.getImage();
        const auto oldCopyReferences = oldCopy.getReferenceCount();

        auto result = makeCoordinateImage (1000, 800);
        const auto expected = result.createCopy();

        {
            ImageHandover handover (result, 1);

            // Changed after the handover made its copy: a copy made by setImage would show it.
            result.setPixelAt (500, 400, juce::Colours::white);

            view.stopWaitingAnimation();
            view.setImage (handover);

            EXPECT_TRUE (samePixels (view.fullImage, expected));
            EXPECT_FALSE (view.fullImage == result);

            if (zoomed)
                EXPECT_EQ (shownArea (view), juce::Rectangle<int> (225, 180, 500, 400));
            else
                EXPECT_TRUE (view.getImage() == result);

            // What the view let go of is still held by the handover ...
            EXPECT_EQ (oldCopy.getReferenceCount(), oldCopyReferences);
            EXPECT_GT (oldShown.getReferenceCount(), 1);
        }

        // ... and goes with it. A zoomed view showed a clip of its copy, which oldShown still holds.
        EXPECT_EQ (oldCopy.getReferenceCount(), zoomed ? 2 : 1);

        if (! zoomed)
        {
            EXPECT_EQ (oldShown.getReferenceCount(), 1);
        }

        // The view has its new image, so wheel steps act on it again.
        wheel (view, 0.1f);
        EXPECT_EQ (view.zoomRatio, zoomed ? 0.6f : 0.1f);
    }
}

juce::Image paintView (ZoomedImageComponent& view);

juce::Image flatImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

// A view keeps one copy of its own and takes each new image into it, unless someone else holds
// that copy (or the area of it on show): then the holder's pixels stay as they were.
TEST_F (ZoomedImageComponentTest, ANewImageGoesIntoTheViewsOwnCopyOnlyWhileNobodyElseHoldsIt)
{
    gViewMode = singleView;
    const juce::Rectangle<int> areas[] = { {}, { 200, 180, 500, 400 }, { 0, 0, 1000, 800 }, { -10, -10, 2000, 2000 } };
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue, juce::Colours::yellow };

    for (const auto& area : areas)
    {
        SCOPED_TRACE (area.toString().toStdString());
        gVisibleArea = area;
        single.setImage (flatImage (1000, 800, juce::Colours::white));
        const testing_support::PixelsWatcher own (single.fullImage);

        for (const auto colour : colours)
        {
            const auto image = flatImage (1000, 800, colour);
            single.setImage (image);

            EXPECT_TRUE (own.isHeldBy (single.fullImage));
            EXPECT_NE (single.fullImage.getPixelData(), image.getPixelData());
            EXPECT_TRUE (samePixels (single.fullImage, image));
            EXPECT_EQ (paintView (single).getPixelAt (200, 150), colour);
        }

        // Someone holds the copy, and someone the area on show: both keep their pixels.
        const auto heldCopy = single.fullImage;
        const auto shown = single.getImage();
        single.setImage (flatImage (1000, 800, juce::Colours::magenta));

        EXPECT_NE (single.fullImage.getPixelData(), heldCopy.getPixelData());
        EXPECT_EQ (heldCopy.getPixelAt (500, 400), juce::Colour (juce::Colours::yellow));
        EXPECT_EQ (shown.getPixelAt (shown.getWidth() / 2, shown.getHeight() / 2), juce::Colour (juce::Colours::yellow));
        EXPECT_EQ (paintView (single).getPixelAt (200, 150), juce::Colour (juce::Colours::magenta));

        // An image of another size gets a copy of its own size.
        gVisibleArea = {};
        single.setImage (flatImage (30, 20, juce::Colours::cyan));
        EXPECT_EQ (single.fullImage.getBounds(), juce::Rectangle<int> (30, 20));
        EXPECT_EQ (single.fullImage.getPixelAt (29, 19), juce::Colour (juce::Colours::cyan));
    }
}

TEST_F (ZoomedImageComponentTest, ANullImageZoomsToNothing)
{
    gViewMode = singleView;
    single.setImage ({});
    wheel (single, 0.5f);
    EXPECT_EQ (gVisibleArea, juce::Rectangle<int>());
    EXPECT_FALSE (single.getImage().isValid());

    single.mouseDown (mouseEventAt (single, 0, 0));
    single.mouseDrag (mouseEventAt (single, -40, -40));
    EXPECT_EQ (single.panArea, juce::Rectangle<float>());
}

// The view painted into an image of its size.
juce::Image paintView (ZoomedImageComponent& view)
{
    juce::Image image (juce::Image::RGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (image);
    view.paint (g);
    return image;
}

juce::Image expectedProcessingFrame (const juce::String& text, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff282828));
    g.setColour (juce::Colours::wheat);
    g.setFont (juce::Font (20.0f));
    g.drawText (text, juce::Rectangle<int> (width, height), juce::Justification::centred, true);
    return image;
}

int countPixels (const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;
    return count;
}

TEST_F (ZoomedImageComponentTest, ProcessingTextRunsThroughTheDotCycle)
{
    single.setSize (240, 60);
    juce::Image red (juce::Image::RGB, 50, 50, false);
    red.clear (red.getBounds(), juce::Colours::red);
    single.setImage (red);

    const juce::StringArray texts { "Processing", "Processing.", "Processing..", "Processing..." };
    std::vector<juce::Image> frames;
    for (const auto& text : texts)
        frames.push_back (expectedProcessingFrame (text, 240, 60));

    for (size_t i = 1; i < frames.size(); ++i)
        ASSERT_FALSE (samePixels (frames[i - 1], frames[i])) << "the frames must tell the dots apart";

    single.startWaitingAnimation();
    EXPECT_TRUE (single.isWaiting);
    EXPECT_EQ (single.waitingTimer.getTimerInterval(), 30);

    // Paints 1-15 plain, 16-30 one dot, 31-45 two, 46-60 three, 61 plain and restart.
    const auto expectedFrameOfPaint = [] (int paint) {
        const int count = (paint - 1) % 61;
        return count < 15 || count == 60 ? 0 : count / 15;
    };

    for (int paint = 1; paint <= 122; ++paint)
    {
        const auto frame = paintView (single);
        ASSERT_TRUE (samePixels (frame, frames[(size_t) expectedFrameOfPaint (paint)])) << "paint " << paint;
        ASSERT_EQ (countPixels (frame, juce::Colours::red), 0);
    }

    EXPECT_EQ (single.frameCounter, 0);

    for (int paint = 1; paint <= 20; ++paint)
        paintView (single);

    // Stopping neither resets the counter nor repaints; the image shows again.
    single.stopWaitingAnimation();
    EXPECT_FALSE (single.waitingTimer.isTimerRunning());
    EXPECT_EQ (single.frameCounter, 20);
    EXPECT_GT (countPixels (paintView (single), juce::Colours::red), 50 * 50);
    EXPECT_EQ (single.frameCounter, 20);

    // A new animation continues the cycle: paint 21 has one dot.
    single.startWaitingAnimation();
    EXPECT_TRUE (samePixels (paintView (single), frames[1]));
}

TEST_F (ZoomedImageComponentTest, TimerTicksRepaintAndTheWorkerCanStopTheAnimation)
{
    // On screen, so that repaints turn into paints.
    single.addToDesktop (0);
    single.setVisible (true);

    single.startWaitingAnimation();
    ASSERT_TRUE (single.waitingTimer.isTimerRunning());
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([this] { return single.frameCounter >= 5; }, 5000));

    std::thread worker ([this] { single.stopWaitingAnimation(); });
    worker.join();

    EXPECT_FALSE (single.isWaiting);
    EXPECT_FALSE (single.waitingTimer.isTimerRunning());

    const int counter = single.frameCounter;
    testing_support::pumpMessages (150);
    EXPECT_EQ (single.frameCounter, counter);

    single.removeFromDesktop();
}

} // namespace

namespace
{
const juce::Colour outlineBackground (40, 40, 40);

// A 24 MP picture with outlines four pixels wide, one of them along the right and bottom edges.
struct OutlinedPicture
{
    OutlinedPicture()
        : image (juce::Image::RGB, 6000, 4000, false)
    {
        image.clear (image.getBounds(), outlineBackground);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);

        for (const auto& outline : outlines)
            g.drawRect (outline, 4);
    }

    juce::Image image;
    const std::vector<juce::Rectangle<int>> outlines { { 500, 400, 900, 900 }, { 2500, 1500, 1200, 1300 },
                                                       { 5100, 3000, 900, 1000 }, { 37, 1013, 611, 577 } };
};

// How often a side of an outline shows in the painted view, out of 20 points spread along it: a
// point shows when a pixel on the side's line (give or take one) is clearly brighter than the
// background. Points outside the area on show do not count.
struct SideCount
{
    int shown = 0, checked = 0;
};

SideCount countShownPoints (const ZoomedImageComponent& view, const juce::Image& painted, juce::Rectangle<int> area,
                            juce::Point<float> from, juce::Point<float> to)
{
    const auto shownImage = view.getImage();
    const auto bounds = view.getImagePlacement().appliedTo (shownImage.getBounds().toFloat(), view.getLocalBounds().toFloat());
    const auto scale = bounds.getWidth() / (float) area.getWidth();
    SideCount count;

    for (int i = 1; i <= 20; ++i)
    {
        const auto point = from + (to - from) * ((float) i / 21.0f);

        if (! area.toFloat().contains (point))
            continue;

        const auto x = (int) (bounds.getX() + (point.x - (float) area.getX()) * scale);
        const auto y = (int) (bounds.getY() + (point.y - (float) area.getY()) * scale);
        int brightest = 0;

        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                brightest = std::max (brightest, (int) painted.getPixelAt (x + dx, y + dy).getGreen());

        ++count.checked;
        count.shown += brightest > outlineBackground.getGreen() + 8 ? 1 : 0;
    }

    return count;
}
} // namespace

// A photo of many pixels shown whole draws many of them into one pixel of the view: every
// outline's four sides must show all along, however the view was given the picture.
TEST_F (ZoomedImageComponentTest, ThinOutlinesOfALargePictureShowAllFourSidesWhenShownSmaller)
{
    const OutlinedPicture picture;
    ReducedCopies reductions;
    reductions.makeFrom (picture.image);

    enum class Given { alone, withReductions, withOtherReductions, byHandover };
    const std::pair<Given, const char*> ways[] = { { Given::alone, "alone" }, { Given::withReductions, "with its reductions" },
                                                   { Given::withOtherReductions, "with reductions of another picture" },
                                                   { Given::byHandover, "by a handover" } };
    const juce::Rectangle<int> viewSizes[] = { { 304, 770 }, { 610, 770 } };
    ReducedCopies otherReductions;
    otherReductions.makeFrom (juce::Image (juce::Image::RGB, 3000, 2000, true));

    gViewMode = singleView;

    for (const auto& [given, name] : ways)
        for (const auto& size : viewSizes)
            for (const float zoom : { 0.0f, 0.3f })
            {
                SCOPED_TRACE (juce::String (name) + ", view " + size.toString() + ", zoom " + juce::String (zoom));
                ZoomedImageComponent view;
                gSingleView = &view;
                gVisibleArea = {};
                view.setSize (size.getWidth(), size.getHeight());

                if (given == Given::alone)
                    view.setImage (picture.image);
                else if (given == Given::withReductions)
                    view.setImage (picture.image, reductions);
                else if (given == Given::withOtherReductions)
                    view.setImage (picture.image, otherReductions);
                else
                {
                    ImageHandover handover (picture.image, 1, reductions);
                    view.setImage (handover);
                }

                if (zoom > 0.0f)
                    wheel (view, zoom);

                const auto area = zoom > 0.0f ? gVisibleArea : picture.image.getBounds();
                const auto painted = paintView (view);
                int checkedSides = 0;

                for (const auto& outline : picture.outlines)
                {
                    const auto r = outline.toFloat().reduced (2.0f); // the middle of the 4-pixel lines
                    const std::pair<juce::Point<float>, juce::Point<float>> sides[] = {
                        { r.getTopLeft(), r.getTopRight() }, { r.getBottomLeft(), r.getBottomRight() },
                        { r.getTopLeft(), r.getBottomLeft() }, { r.getTopRight(), r.getBottomRight() } };

                    for (const auto& [from, to] : sides)
                    {
                        const auto count = countShownPoints (view, painted, area, from, to);
                        EXPECT_EQ (count.shown, count.checked) << "outline " << outline.toString() << ", side from "
                                                               << from.toString() << " to " << to.toString();
                        checkedSides += count.checked > 0 ? 1 : 0;
                    }
                }

                EXPECT_GE (checkedSides, zoom > 0.0f ? 6 : 16);
            }
}

// Stripes one pixel wide, shown smaller, are a uniform mid grey: no moiré.
TEST_F (ZoomedImageComponentTest, FinePatternsShownSmallerAreTheirMeanColour)
{
    juce::Image picture (juce::Image::RGB, 4000, 3000, false);
    {
        juce::Image::BitmapData data (picture, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < 3000; ++y)
            for (int x = 0; x < 4000; ++x)
                data.setPixelColour (x, y, (x + y) % 2 == 0 ? juce::Colours::white : juce::Colours::black);
    }

    gViewMode = singleView;

    for (const auto& size : { juce::Rectangle<int> (400, 300), juce::Rectangle<int> (304, 770), juce::Rectangle<int> (1000, 700) })
        for (const float zoom : { 0.0f, 0.5f })
        {
            SCOPED_TRACE ("view " + size.toString() + ", zoom " + juce::String (zoom));
            ZoomedImageComponent view;
            gSingleView = &view;
            gVisibleArea = {};
            view.setSize (size.getWidth(), size.getHeight());
            view.setImage (picture);

            if (zoom > 0.0f)
                wheel (view, zoom);

            const auto painted = paintView (view);
            const auto bounds = view.getImagePlacement()
                                    .appliedTo (view.getImage().getBounds().toFloat(), view.getLocalBounds().toFloat())
                                    .reduced (1.0f)
                                    .getSmallestIntegerContainer()
                                    .reduced (1);
            int lowest = 255, highest = 0;

            for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
                for (int x = bounds.getX(); x < bounds.getRight(); ++x)
                {
                    const auto colour = painted.getPixelAt (x, y);

                    for (const int value : { (int) colour.getRed(), (int) colour.getGreen(), (int) colour.getBlue() })
                    {
                        lowest = std::min (lowest, value);
                        highest = std::max (highest, value);
                    }
                }

            EXPECT_GE (lowest, 126);
            EXPECT_LE (highest, 129);
        }
}
