/*
 * Tests the side panel that holds the face list and the locate-faces toggle. Building the panel
 * publishes both children through globals and fills the editor callbacks, and destroying it clears
 * them again. The list paints each entry of gFaceThumbnails in a square row cut to a circle, or to
 * an ellipse when the row is narrower. The fixture swaps the global thumbnails out around each
 * test, so each test starts with none and the earlier ones come back afterwards. Painting is
 * checked by snapshotting the panel and reading pixels at chosen points, or by counting pixels
 * that differ from the list background.
 */
#include "ui/RightComponentsSidePanel.h"

#include "engine/EditingState.h"
#include "engine/EditorCallbacks.h"
#include "engine/FaceFinding.h"
#include "engine/ImageConversion.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The list box background the tests expect; pixel checks compare against it exactly, so any
// blended edge pixel counts as different.
const juce::Colour background { 0xff1e1e1e };

juce::Image solidImage (int width, int height, juce::Colour colour)
{
    // The RGB format has no alpha channel, and the clear that follows sets every pixel, so the
    // image needs no initial clearing.
    juce::Image image (juce::Image::RGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

// Restores the face thumbnails around each test.
class FaceListTest : public testing::Test
{
protected:
    // Swapping with the freshly built, empty vector leaves gFaceThumbnails empty; TearDown swaps
    // back, so the test's thumbnails are dropped with the fixture.
    void SetUp() override { savedThumbnails.swap (gFaceThumbnails); }
    void TearDown() override { savedThumbnails.swap (gFaceThumbnails); }

    std::vector<juce::Image> savedThumbnails;
};

juce::Image snapshotOf (juce::Component& component)
{
    // Scale 1 with children included, so snapshot pixel coordinates are the panel's own
    // coordinates.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// Pixels of the snapshot in the area that differ from the colour.
int countOtherPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // The area must lie inside the image; the comparison is exact, colour against colour.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) != colour ? 1 : 0;
    return count;
}

TEST_F (FaceListTest, PanelPublishesItsChildrenAndLaysThemOut)
{
    {
        RightComponentsSidePanel panel;
        // Only constructing the panel sets these globals, with no further call.
        EXPECT_EQ (gFaceList, &panel.faceList);
        EXPECT_EQ (gLocateFacesToggle, &panel.locateFacesToggle);
        EXPECT_EQ (gFaceList->listBox.getModel(), gFaceList);

        EXPECT_EQ (panel.locateFacesToggle.getButtonText(), "Locate Faces");
        EXPECT_FALSE (panel.locateFacesToggle.getToggleState());
        const auto controlColour = juce::Colours::wheat.withBrightness (0.7f);
        EXPECT_EQ (panel.locateFacesToggle.findColour (juce::ToggleButton::textColourId), controlColour);
        EXPECT_EQ (panel.locateFacesToggle.findColour (juce::ToggleButton::tickColourId), controlColour);
        EXPECT_TRUE (panel.locateFacesToggle.onClick != nullptr);
        EXPECT_EQ (panel.faceList.listBox.findColour (juce::ListBox::backgroundColourId), background);

        // Children in the order they were added: the list, then the toggle.
        ASSERT_EQ (panel.getNumChildComponents(), 2);
        EXPECT_EQ (panel.getChildComponent (0), &panel.faceList);
        EXPECT_EQ (panel.getChildComponent (1), &panel.locateFacesToggle);

        struct Case
        {
            int width, height;
            juce::Rectangle<int> toggle, list;
        };

        // The toggle is always 144 by 100 at the right edge (x = width - 144). The list is always
        // 180 wide, also at the right (x = width - 180), and takes the height below y = 100. At
        // height 60 its height clamps to 0 rather than going negative.
        for (const auto& c : { Case { 180, 700, { 36, 0, 144, 100 }, { 0, 100, 180, 600 } },
                               Case { 200, 400, { 56, 0, 144, 100 }, { 20, 100, 180, 300 } },
                               Case { 180, 60, { 36, 0, 144, 100 }, { 0, 100, 180, 0 } } })
        {
            panel.setSize (c.width, c.height);
            EXPECT_EQ (panel.locateFacesToggle.getBounds(), c.toggle);
            EXPECT_EQ (panel.faceList.getBounds(), c.list);
            EXPECT_EQ (panel.faceList.listBox.getBounds(), c.list.withPosition (0, 0));
            // The row height equals the list width, so rows are square whatever the panel's
            // height.
            EXPECT_EQ (panel.faceList.listBox.getRowHeight(), 180);
        }
    }

    // Nothing can reach the destroyed children.
    EXPECT_EQ (gFaceList, nullptr);
    EXPECT_EQ (gLocateFacesToggle, nullptr);
}

// The face list's row count, as the list box last took it.
int rowsOfFaceList (FaceListComponent& list)
{
    // The viewed component's height is rows times row height: 2 rows give 360 / 180 = 2. It
    // changes only when the list box updates its content.
    return list.listBox.getViewport()->getViewedComponent()->getHeight() / list.listBox.getRowHeight();
}

TEST_F (FaceListTest, TheEngineReachesTheToggleAndTheListThroughThePanelsCallbacks)
{
    {
        RightComponentsSidePanel panel;
        panel.setSize (180, 700);
        int clicks = 0;
        panel.locateFacesToggle.onClick = [&clicks] { ++clicks; };

        gFaceThumbnails = { solidImage (8, 8, juce::Colours::red), solidImage (8, 8, juce::Colours::red) };
        // The thumbnails were set after construction, so the list box still counts none.
        ASSERT_EQ (rowsOfFaceList (panel.faceList), 0);

        // A repaint leaves the row count as the list box took it; a refresh takes it anew.
        gEditorCallbacks.repaintFaceList();
        EXPECT_EQ (rowsOfFaceList (panel.faceList), 0);
        gEditorCallbacks.refreshFaceList();
        EXPECT_EQ (rowsOfFaceList (panel.faceList), 2);

        gEditorCallbacks.setLocateFacesToggleEnabled (false);
        EXPECT_FALSE (panel.locateFacesToggle.isEnabled());
        gEditorCallbacks.setLocateFacesToggleEnabled (true);
        EXPECT_TRUE (panel.locateFacesToggle.isEnabled());

        // Switched off without running its action.
        panel.locateFacesToggle.setToggleState (true, juce::dontSendNotification);
        // The state changes without a notification, so the onClick counter stays at 0.
        gEditorCallbacks.switchLocateFacesOff();
        EXPECT_FALSE (panel.locateFacesToggle.getToggleState());
        EXPECT_EQ (clicks, 0);
    }

    // Nothing reaches the destroyed panel.
    EXPECT_FALSE (gEditorCallbacks.repaintFaceList);
    EXPECT_FALSE (gEditorCallbacks.refreshFaceList);
    EXPECT_FALSE (gEditorCallbacks.setLocateFacesToggleEnabled);
    EXPECT_FALSE (gEditorCallbacks.switchLocateFacesOff);
}

TEST_F (FaceListTest, FaceFindingRefreshesThePanelsList)
{
    // Face finding overwrites these globals and gWorkingMat; they are restored, and the matrix
    // released, at the end.
    const auto savedPhoto = gOriginalImage;
    const auto savedSquares = gFaceSquares;

    RightComponentsSidePanel panel;
    panel.setSize (180, 700);
    gFaceThumbnails = { solidImage (8, 8, juce::Colours::red), solidImage (8, 8, juce::Colours::red) };
    panel.faceList.listBox.updateContent();
    ASSERT_EQ (rowsOfFaceList (panel.faceList), 2);

    matToImage (decodeImageFile (testing_support::samplePhotoFile().getFullPathName()), gOriginalImage);
    imageToMat();
    findFaces();

    EXPECT_EQ (gFaceThumbnails.size(), 1u);
    // No updateContent is called here, so the single row shows that face finding refreshes the
    // list itself.
    EXPECT_EQ (rowsOfFaceList (panel.faceList), 1);

    gWorkingMat.release();
    gOriginalImage = savedPhoto;
    gFaceSquares = savedSquares;
}

TEST_F (FaceListTest, WithoutThumbnailsOnlyTheBackgroundShows)
{
    RightComponentsSidePanel panel;
    panel.setSize (180, 700);

    EXPECT_EQ (panel.faceList.getNumRows(), 0);
    const auto snapshot = snapshotOf (panel);
    EXPECT_EQ (countOtherPixels (snapshot, { 0, 100, 180, 600 }, background), 0);
    // With width 180 the toggle starts at x 36, and the strip to its left stays background too.
    EXPECT_EQ (countOtherPixels (snapshot, { 0, 0, 36, 100 }, background), 0);
}

TEST_F (FaceListTest, SquareThumbnailsFillTheirRowsCutToACircle)
{
    const std::vector<juce::Colour> colours { juce::Colours::red, juce::Colours::lime, juce::Colours::blue };
    for (const auto& colour : colours)
        gFaceThumbnails.push_back (solidImage (50, 50, colour));

    RightComponentsSidePanel panel;
    panel.setSize (180, 700);
    panel.faceList.listBox.updateContent();
    const auto snapshot = snapshotOf (panel);

    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE (row);
        const auto colour = colours[(size_t) row];
        // The list starts at y 100, and each row is 180 high.
        const int top = 100 + 180 * row;

        // Inside the circle of diameter 160 centred in the 180-high row ...
        for (const auto& p : { juce::Point<int> (90, 90), { 90, 12 }, { 90, 167 }, { 12, 90 }, { 167, 90 }, { 40, 40 } })
            EXPECT_EQ (snapshot.getPixelAt (p.x, top + p.y), colour) << p.toString();

        // ... and only there.
        for (const auto& p : { juce::Point<int> (90, 7), { 90, 172 }, { 7, 90 }, { 172, 90 }, { 15, 15 }, { 165, 165 }, { 30, 25 } })
            EXPECT_EQ (snapshot.getPixelAt (p.x, top + p.y), background) << p.toString();
    }

    // Three rows end at 100 + 3 * 180 = 640; the last 60 pixels hold no row.
    EXPECT_EQ (countOtherPixels (snapshot, { 0, 640, 180, 60 }, background), 0);
}

TEST_F (FaceListTest, NonSquareThumbnailsKeepTheirProportions)
{
    // A square cut at the photo's bottom edge: twice as wide as high, fitted to 180 x 90.
    gFaceThumbnails.push_back (solidImage (100, 50, juce::Colours::red));

    RightComponentsSidePanel panel;
    panel.setSize (180, 700);
    panel.faceList.listBox.updateContent();
    const auto snapshot = snapshotOf (panel);

    // 100 x 50 fitted to 180 wide becomes 180 x 90, centred at y 45 to 135 of the row. So y 50 and
    // 130 are red and y 40 and 140 are background. x 15 is red because it lies 75 from the centre,
    // inside the radius-80 circle.
    for (const auto& p : { juce::Point<int> (90, 50), { 90, 130 }, { 15, 90 }, { 165, 90 } })
        EXPECT_EQ (snapshot.getPixelAt (p.x, 100 + p.y), juce::Colours::red) << p.toString();

    for (const auto& p : { juce::Point<int> (90, 40), { 90, 140 }, { 90, 20 } })
        EXPECT_EQ (snapshot.getPixelAt (p.x, 100 + p.y), background) << p.toString();
}

TEST_F (FaceListTest, RowsPastTheThumbnailsPaintAsBackground)
{
    for (int i = 0; i < 3; ++i)
        gFaceThumbnails.push_back (solidImage (40, 40, juce::Colours::red));

    RightComponentsSidePanel panel;
    panel.setSize (180, 700);
    panel.faceList.listBox.updateContent();
    // Each circle covers about 20,000 pixels, well over 100 * 100, so all three rows painted
    // thumbnails.
    ASSERT_GT (countOtherPixels (snapshotOf (panel), { 0, 100, 180, 600 }, background), 3 * 100 * 100);

    // A new photo clears the thumbnails; the list still counts three rows until it is updated.
    gFaceThumbnails.clear();
    panel.faceList.repaint();
    EXPECT_EQ (panel.faceList.listBox.getViewport()->getViewedComponent()->getHeight(), 3 * 180);
    // The row count is stale at 540 / 180 = 3, yet nothing paints. Painting goes by the current
    // thumbnail count, not the list's count.
    EXPECT_EQ (countOtherPixels (snapshotOf (panel), { 0, 100, 180, 600 }, background), 0);

    // Painting a row directly: outside the thumbnails and negative rows give background only.
    gFaceThumbnails.push_back (solidImage (40, 40, juce::Colours::red));
    for (const int row : { -1, 1, 5 })
    {
        auto image = solidImage (180, 180, juce::Colours::white);
        juce::Graphics g (image);
        // The white image turns wholly background, so painting an empty row fills the whole row,
        // not just the circle.
        panel.faceList.paintListBoxItem (row, g, 180, 180, true);
        EXPECT_EQ (countOtherPixels (image, image.getBounds(), background), 0) << row;
    }
}

TEST_F (FaceListTest, WhenTheScrollBarShowsTheClipIsAnEllipse)
{
    for (int i = 0; i < 5; ++i)
        gFaceThumbnails.push_back (solidImage (60, 60, juce::Colours::red));

    RightComponentsSidePanel panel;
    // Five rows of 180 are 900 pixels, more than the 400 the list gets, so a vertical scroll bar
    // takes width from the rows.
    panel.setSize (180, 500);
    panel.faceList.listBox.updateContent();

    const int rowWidth = panel.faceList.listBox.getVisibleRowWidth();
    ASSERT_LT (rowWidth, 180);

    auto image = solidImage (rowWidth, 180, juce::Colours::white);
    {
        juce::Graphics g (image);
        panel.faceList.paintListBoxItem (0, g, rowWidth, 180, false);
    }

    // The ellipse inscribed in the narrower row: taller than a circle of the row's width, narrower
    // than one of its height.
    EXPECT_EQ (image.getPixelAt (rowWidth / 2, 12), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (rowWidth / 2, 8), background);
    EXPECT_EQ (image.getPixelAt (12, 90), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (7, 90), background);
}
} // namespace
