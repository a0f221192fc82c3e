#include "ui/MainComponent.h"

#include "engine/EditingState.h"
#include "engine/EditorCallbacks.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using testing_support::samePixels;

namespace
{
const juce::Colour contentBackground { 0xff282828 };
const juce::Colour panelBackground { 0xff1e1e1e };

class MainComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        main = std::make_unique<MainComponent>();
        main->setSize (998, 800);
    }

    void TearDown() override
    {
        main.reset();
    }

    // The gaps between the children show the main component's own fill.
    void expectContentFillInColumns (int firstX, int endX, std::initializer_list<int> rows = { 3, 400, 797 })
    {
        const auto snapshot = main->createComponentSnapshot (main->getLocalBounds(), true, 1.0f);
        for (int x = firstX; x < endX; ++x)
            for (const auto y : rows)
                EXPECT_EQ (snapshot.getPixelAt (x, y), contentBackground) << x << ", " << y;
    }

    std::unique_ptr<MainComponent> main;
};
} // namespace

TEST_F (MainComponentTest, StartsInCompareModeShowingTheSamplePhotoUntilTheLoopRuns)
{
    // Children in the order added: the hidden single view first; the left panel inside the
    // viewport that scrolls it.
    ASSERT_EQ (main->getNumChildComponents(), 5);
    EXPECT_EQ (main->getChildComponent (0), &main->singleView);
    EXPECT_EQ (main->getChildComponent (1), &main->leftPanelViewport);
    EXPECT_EQ (main->leftPanelViewport.getViewedComponent(), &main->leftPanel);
    EXPECT_EQ (main->getChildComponent (2), &main->rightPanel);
    EXPECT_EQ (main->getChildComponent (3), &main->compareLeftView);
    EXPECT_EQ (main->getChildComponent (4), &main->compareRightView);

    EXPECT_FALSE (main->singleView.isVisible());
    for (auto* child : { (juce::Component*) &main->leftPanel, (juce::Component*) &main->leftPanelViewport,
                         (juce::Component*) &main->rightPanel,
                         (juce::Component*) &main->compareLeftView, (juce::Component*) &main->compareRightView })
        EXPECT_TRUE (child->isVisible());
    EXPECT_TRUE (main->leftPanel.compareToggle.getToggleState());

    EXPECT_EQ (gSingleView, &main->singleView);
    EXPECT_EQ (gCompareLeftView, &main->compareLeftView);
    EXPECT_EQ (gCompareRightView, &main->compareRightView);
    EXPECT_EQ (gLeftPanel, &main->leftPanel);
    EXPECT_TRUE (gShowSingleViewCallback != nullptr);
    EXPECT_TRUE (gShowCompareViewCallback != nullptr);

    // Every view holds the sample photo; the result is the photo itself, sharing its pixels.
    ASSERT_EQ (gOriginalImage.getBounds(), juce::Rectangle<int> (409, 560));
    EXPECT_TRUE (samePixels (main->singleView.fullImage, gOriginalImage));
    EXPECT_TRUE (samePixels (main->compareLeftView.fullImage, gOriginalImage));
    EXPECT_TRUE (samePixels (main->compareRightView.fullImage, gOriginalImage));
    EXPECT_TRUE (gResultImage == gOriginalImage);

    // The sliders' pending notifications compose the retouched result and show it on the right.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([] { return ! (gResultImage == gOriginalImage); }, 5000));
    testing_support::pumpMessages (100);

    EXPECT_EQ (gSmoothAmount, 0.9f);
    EXPECT_EQ (gToneAmount, 0.1f);
    EXPECT_FALSE (samePixels (gResultImage, gOriginalImage));
    EXPECT_TRUE (samePixels (main->compareRightView.fullImage, gResultImage));
    EXPECT_TRUE (samePixels (main->singleView.fullImage, gResultImage));
    EXPECT_TRUE (samePixels (main->compareLeftView.fullImage, gOriginalImage));
}

TEST_F (MainComponentTest, LayoutTable)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> single, compareLeft, compareRight, right;
    };

    const Case cases[] = {
        { 998, { 205, 0, 608, 800 }, { 205, 0, 303, 800 }, { 510, 0, 303, 800 }, { 818, 0, 180, 800 } },
        { 999, { 205, 0, 609, 800 }, { 205, 0, 303, 800 }, { 510, 0, 303, 800 }, { 819, 0, 180, 800 } },
        { 1280, { 205, 0, 890, 800 }, { 205, 0, 444, 800 }, { 651, 0, 444, 800 }, { 1100, 0, 180, 800 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        main->setSize (c.width, 800);
        EXPECT_EQ (main->leftPanelViewport.getBounds(), juce::Rectangle<int> (0, 0, 205, 800));
        EXPECT_EQ (main->leftPanel.getBounds(), juce::Rectangle<int> (0, 0, 200, 800));
        EXPECT_EQ (main->rightPanel.getBounds(), c.right);
        EXPECT_EQ (main->singleView.getBounds(), c.single);
        EXPECT_EQ (main->compareLeftView.getBounds(), c.compareLeft);
        EXPECT_EQ (main->compareRightView.getBounds(), c.compareRight);
    }
}

namespace
{
// A control a user can reach: wholly inside the editor's height and the topmost component at its
// centre, so that a click there lands on it.
bool isShownWhole (MainComponent& main, juce::Component& control)
{
    const auto area = main.getLocalArea (&control, control.getLocalBounds());

    if (area.getY() < 0 || area.getBottom() > main.getHeight())
        return false;

    for (auto* c = main.getComponentAt (area.getCentre()); c != nullptr; c = c->getParentComponent())
        if (c == &control)
            return true;

    return false;
}

// The wheel turned over the middle of the left panel, delivered to whatever lies there, as the
// framework delivers it.
void turnWheelOverLeftPanel (MainComponent& main, float deltaY)
{
    const juce::Point<int> spot { 100, main.getHeight() / 2 };
    auto* under = main.getComponentAt (spot);
    ASSERT_NE (under, nullptr);

    const juce::MouseWheelDetails wheel { 0.0f, deltaY, false, false, false };
    under->mouseWheelMove (testing_support::mouseEventAt (*under, under->getLocalPoint (&main, spot).toFloat()), wheel);
}

std::vector<juce::Component*> leftPanelChildren (MainComponent& main)
{
    auto& p = main.leftPanel;
    return { &p.logo, &p.imageHeader, &p.openButton, &p.saveButton, &p.viewHeader, &p.compareToggle,
             &p.watermarkToggle, &p.localEnhanceToggle, &p.adjustHeader, &p.smoothLabel, &p.smoothSlider,
             &p.toneLabel, &p.toneSlider, &p.informationHeader, &p.feedbackButton, &p.aboutButton };
}
} // namespace

// Laptop screens: the editor's height in a maximised or screen-high window is below the 765 that
// the panel's rows need. Every control can still be brought into view with the wheel, and a bar
// shows that the panel scrolls.
TEST_F (MainComponentTest, EveryLeftPanelControlReachableOnShortScreens)
{
    // 1366 x 768 maximised, without and with a 28-pixel desktop panel; 1280 x 720 without and with
    // one; the smallest window the limits allow.
    main->setVisible (true); // hit-testing finds visible components only
    for (const int height : { 740, 712, 692, 664, 572 })
    {
        SCOPED_TRACE (height);
        main->setSize (1000, height);

        // The scroll bar lies over the gap after the panel, which otherwise shows the content fill.
        const auto snapshot = main->createComponentSnapshot (main->getLocalBounds(), true, 1.0f);
        int barPixels = 0;
        for (int x = 200; x < 205; ++x)
            for (int y = 0; y < height; ++y)
                barPixels += snapshot.getPixelAt (x, y) != contentBackground ? 1 : 0;
        EXPECT_GT (barPixels, 5 * height / 2) << "no scroll bar beside the left panel";

        const auto children = leftPanelChildren (*main);
        for (size_t i = 0; i < children.size(); ++i)
        {
            auto* control = children[i];
            for (int turns = 0; turns < 200 && ! isShownWhole (*main, *control); ++turns)
            {
                const bool above = main->getLocalArea (control, control->getLocalBounds()).getY() < 0;
                turnWheelOverLeftPanel (*main, above ? 0.25f : -0.25f);
            }

            EXPECT_TRUE (isShownWhole (*main, *control))
                << "child " << i << " at " << main->getLocalArea (control, control->getLocalBounds()).toString();
        }

        // Back up to the logo for the next height.
        for (int turns = 0; turns < 200 && ! isShownWhole (*main, main->leftPanel.logo); ++turns)
            turnWheelOverLeftPanel (*main, 0.25f);
    }
}

// Where the rows fit, nothing moves: every control where the fixed layout puts it, no scroll bar,
// and the wheel scrolls nothing.
TEST_F (MainComponentTest, LeftPanelUnchangedWhereItsRowsFit)
{
    main->setVisible (true);

    for (const int height : { 765, 800, 1352 })
    {
        SCOPED_TRACE (height);
        main->setSize (1000, height);
        turnWheelOverLeftPanel (*main, -1.0f);

        const auto children = leftPanelChildren (*main);
        for (size_t i = 0; i < children.size(); ++i)
        {
            SCOPED_TRACE (i);
            auto* control = children[i];
            EXPECT_EQ (main->getLocalArea (control, control->getLocalBounds()), control->getBounds());
            EXPECT_TRUE (isShownWhole (*main, *control));
        }

        expectContentFillInColumns (200, 205, { 3, height / 2, height - 3 });
    }
}

TEST_F (MainComponentTest, GapsShowTheContentFillAndThePanelsTheirOwn)
{
    main->setSize (999, 800);

    // Compare mode: 5 after the left panel, 2 between the views, 6 before the right panel.
    expectContentFillInColumns (200, 205);
    expectContentFillInColumns (508, 510);
    expectContentFillInColumns (813, 819);

    const auto snapshot = main->createComponentSnapshot (main->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (snapshot.getPixelAt (190, 5), panelBackground);
    EXPECT_EQ (snapshot.getPixelAt (999 - 175, 50), panelBackground);

    // Single-view mode: 5 before the right panel.
    main->showSingleView();
    expectContentFillInColumns (814, 819);
}

TEST_F (MainComponentTest, ViewModeSwitchesSetAllThreeViews)
{
    main->showSingleView();
    main->showSingleView();
    EXPECT_TRUE (main->singleView.isVisible());
    EXPECT_FALSE (main->compareLeftView.isVisible());
    EXPECT_FALSE (main->compareRightView.isVisible());

    main->showCompareView();
    main->showCompareView();
    EXPECT_FALSE (main->singleView.isVisible());
    EXPECT_TRUE (main->compareLeftView.isVisible());
    EXPECT_TRUE (main->compareRightView.isVisible());

    // The published switches reach this component.
    gShowSingleViewCallback();
    EXPECT_TRUE (main->singleView.isVisible());
    gShowCompareViewCallback();
    EXPECT_TRUE (main->compareRightView.isVisible());
    EXPECT_FALSE (main->singleView.isVisible());
}

TEST_F (MainComponentTest, CompareToggleSwitchesTheArrangement)
{
    testing_support::pumpMessages (100);

    main->leftPanel.compareToggle.triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([this] { return main->singleView.isVisible(); }, 5000));
    EXPECT_EQ (gViewMode, singleView);
    EXPECT_FALSE (main->compareLeftView.isVisible());

    main->leftPanel.compareToggle.triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([this] { return ! main->singleView.isVisible(); }, 5000));
    EXPECT_EQ (gViewMode, compareViews);
    EXPECT_TRUE (main->compareLeftView.isVisible());
    EXPECT_TRUE (main->compareRightView.isVisible());
}

TEST_F (MainComponentTest, DestructionUnpublishesViewsPanelAndSwitches)
{
    main.reset();

    EXPECT_EQ (gSingleView, nullptr);
    EXPECT_EQ (gCompareLeftView, nullptr);
    EXPECT_EQ (gCompareRightView, nullptr);
    EXPECT_EQ (gLeftPanel, nullptr);
    EXPECT_TRUE (gShowSingleViewCallback == nullptr);
    EXPECT_TRUE (gShowCompareViewCallback == nullptr);

    // The engine's calls into the editor reach none of it any more.
    const EditorCallbacks& callbacks = gEditorCallbacks;
    for (const bool installed : { (bool) callbacks.setLeftPanelEnabled, (bool) callbacks.resetSliders,
                                  (bool) callbacks.setLocateFacesToggleEnabled, (bool) callbacks.switchLocateFacesOff,
                                  (bool) callbacks.repaintFaceList, (bool) callbacks.refreshFaceList,
                                  (bool) callbacks.showNewPhoto, (bool) callbacks.startWaitingAnimations,
                                  (bool) callbacks.stopWaitingAnimations, (bool) callbacks.showResult })
        EXPECT_FALSE (installed);
}
