#include "engine/FaceFinding.h"

#include "engine/EditorCallbacks.h"
#include "engine/MessageThreadLock.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
juce::String toString (const dlib::rectangle& r)
{
    return juce::String (r.left()) + "," + juce::String (r.top()) + "," + juce::String (r.right()) + ","
           + juce::String (r.bottom());
}

TEST (FaceSquareTest, SquaresAreCentredOnTheDetectionAndKeptInsideThePhoto)
{
    struct Case
    {
        dlib::rectangle detection;
        FaceSquare square;
    };

    // A photo of 409 columns and 560 rows.
    const std::vector<Case> cases {
        { { 100, 80, 179, 159 }, { 76, 56, 128, 128 } },
        { { 200, 150, 280, 230 }, { 175, 125, 129, 129 } },   // side 129.6, corner 64.8 off: truncated
        { { -10, 50, 69, 129 }, { 0, 26, 128, 128 } },        // moved right, full side
        { { 350, 50, 429, 129 }, { 326, 26, 83, 128 } },      // cut at the right edge
        { { 300, 480, 379, 559 }, { 276, 456, 128, 104 } },   // cut at the bottom edge
        { { -100, -100, -21, -21 }, { 0, 0, 128, 128 } },     // centre left of and above the photo
        { { 100, 100, 139, 179 }, { 56, 76, 128, 128 } },     // only the height sets the side
        { { 100, 80, 180, 159 }, { 76, 56, 128, 128 } },      // odd width: its half is truncated
        { { 0, 0, 408, 559 }, { 0, 0, 409, 560 } },           // larger than the photo both ways
        { { 20, 20, 10, 10 }, { 20, 20, 0, 0 } },             // an empty rectangle has no size
    };

    for (const auto& c : cases)
        EXPECT_EQ (makeFaceSquare (c.detection, 409, 560), c.square) << toString (c.detection);
}

// The photo as the decoder gives it: gOriginalImage in the framework's RGB layout and
// gWorkingMat as bytes R, G, B.
void loadPhoto (const cv::Mat& bgr)
{
    juce::Image image (juce::Image::RGB, bgr.cols, bgr.rows, false);
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < bgr.rows; ++y)
            std::memcpy (pixels.getLinePointer (y), bgr.ptr (y), (size_t) bgr.cols * 3);
    }

    gOriginalImage = image;
    cv::cvtColor (bgr, gWorkingMat, cv::COLOR_BGR2RGB);
}

void loadPhoto (const juce::File& file)
{
    const auto bgr = cv::imread (file.getFullPathName().toStdString(), cv::IMREAD_COLOR);
    ASSERT_FALSE (bgr.empty()) << file.getFullPathName();
    loadPhoto (bgr);
}

// Stands in for the editor's face list: like a list box told to update, it takes its row count
// from gFaceThumbnails when refreshed, and notes whether the message thread was held still then.
struct FaceListStandIn
{
    int rows = 0;
    int refreshes = 0;
    bool refreshedWithMessageThreadHeld = true;

    void refresh()
    {
        rows = (int) gFaceThumbnails.size();
        ++refreshes;
        refreshedWithMessageThreadHeld = refreshedWithMessageThreadHeld
                                         && juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();
    }
};

int rowsOfFaceList (const FaceListStandIn& list)
{
    return list.rows;
}

// Saves and restores the editing state that face finding touches.
class FaceFindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = { gOriginalImage, gWorkingMat, gFaceSquares, gFaceThumbnails, gEditorCallbacks.refreshFaceList };
        gEditorCallbacks.refreshFaceList = [this] { faceList.refresh(); };
    }

    void TearDown() override
    {
        EXPECT_TRUE (faceList.refreshedWithMessageThreadHeld);
        gOriginalImage = saved.original;
        gWorkingMat = saved.working;
        gFaceSquares = saved.squares;
        gFaceThumbnails = saved.thumbnails;
        gEditorCallbacks.refreshFaceList = saved.refresh;
    }

    void fillWithOldFaces()
    {
        gFaceSquares = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
        gFaceThumbnails = { juce::Image (juce::Image::RGB, 3, 4, true), juce::Image (juce::Image::RGB, 7, 8, true) };
    }

    struct Saved
    {
        juce::Image original;
        cv::Mat working;
        std::vector<FaceSquare> squares;
        std::vector<juce::Image> thumbnails;
        std::function<void()> refresh;
    } saved;

    FaceListStandIn faceList;
};

TEST_F (FaceFindingTest, PhotosGiveTheirFacesAsSquaresAndThumbnails)
{
    struct Case
    {
        juce::File file;
        std::vector<dlib::rectangle> faces; // left, top, right, bottom
    };

    const std::vector<Case> cases {
        { testing_support::samplePhotoFile(), { { 134, 134, 313, 313 } } },
        { testing_support::mediaFile ("test_oneface_hopper.jpg"), { { 161, 137, 376, 352 } } },
        { testing_support::mediaFile ("test_oneface_astronaut.png"), { { 179, 83, 266, 170 } } },
        { testing_support::mediaFile ("test_noface_coffee.png"), {} },
        { testing_support::mediaFile ("test_noface_camera_gray.png"), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        loadPhoto (c.file);
        fillWithOldFaces();
        faceList.refresh();

        EXPECT_EQ (detectFaces (gWorkingMat), c.faces);

        findFaces();

        ASSERT_EQ (gFaceSquares.size(), c.faces.size());
        ASSERT_EQ (gFaceThumbnails.size(), c.faces.size());
        EXPECT_EQ (rowsOfFaceList (faceList), (int) c.faces.size());

        for (size_t i = 0; i < c.faces.size(); ++i)
        {
            const auto square = makeFaceSquare (c.faces[i], gWorkingMat.cols, gWorkingMat.rows);
            EXPECT_EQ (gFaceSquares[i], square);
            EXPECT_TRUE (gOriginalImage.getBounds().contains (square));
            EXPECT_EQ (gFaceThumbnails[i].getBounds(), square.withPosition (0, 0));

            // The thumbnail is the photo's own area, not a copy.
            const juce::Image::BitmapData photo (gOriginalImage, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData thumbnail (gFaceThumbnails[i], juce::Image::BitmapData::readOnly);
            EXPECT_EQ (thumbnail.getPixelPointer (0, 0), photo.getPixelPointer (square.getX(), square.getY()));
        }
    }
}

TEST_F (FaceFindingTest, GroupPhotoGivesFourFacesInTheDetectorsOrder)
{
    loadPhoto (testing_support::mediaFile ("test_fourfaces_pd.jpg"));
    const auto detections = detectFaces (gWorkingMat);
    ASSERT_EQ (detections.size(), 4u);

    findFaces();

    ASSERT_EQ (gFaceSquares.size(), 4u);
    ASSERT_EQ (gFaceThumbnails.size(), 4u);
    EXPECT_EQ (rowsOfFaceList (faceList), 4);

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (gFaceSquares[i], makeFaceSquare (detections[i], gWorkingMat.cols, gWorkingMat.rows));
        EXPECT_EQ (gFaceThumbnails[i].getBounds().getWidth(), gFaceSquares[i].getWidth());
        EXPECT_EQ (gFaceThumbnails[i].getBounds().getHeight(), gFaceSquares[i].getHeight());
    }
}

TEST_F (FaceFindingTest, DetectionReadsTheMatrixInPlaceWhateverItsStride)
{
    // A region of a wider matrix has rows that are not contiguous.
    loadPhoto (testing_support::samplePhotoFile());
    cv::Mat wide (gWorkingMat.rows, gWorkingMat.cols + 37, CV_8UC3, cv::Scalar (0, 0, 0));
    gWorkingMat.copyTo (wide (cv::Rect (0, 0, gWorkingMat.cols, gWorkingMat.rows)));
    const cv::Mat region = wide (cv::Rect (0, 0, gWorkingMat.cols, gWorkingMat.rows));
    ASSERT_FALSE (region.isContinuous());

    EXPECT_EQ (detectFaces (region), detectFaces (gWorkingMat));
}

TEST_F (FaceFindingTest, AnEmptyWorkingMatrixLeavesEverythingAsItWas)
{
    gWorkingMat.release();
    fillWithOldFaces();
    const auto squares = gFaceSquares;
    const auto thumbnails = gFaceThumbnails;
    const int rows = rowsOfFaceList (faceList);

    findFaces();

    EXPECT_EQ (gFaceSquares, squares);
    ASSERT_EQ (gFaceThumbnails.size(), thumbnails.size());
    for (size_t i = 0; i < thumbnails.size(); ++i)
        EXPECT_TRUE (gFaceThumbnails[i] == thumbnails[i]);
    EXPECT_EQ (rowsOfFaceList (faceList), rows);
}

TEST_F (FaceFindingTest, WithoutAFaceListTheListsAreStillReplaced)
{
    gEditorCallbacks.refreshFaceList = nullptr;
    loadPhoto (testing_support::samplePhotoFile());
    fillWithOldFaces();

    findFaces();

    ASSERT_EQ (gFaceSquares.size(), 1u);
    EXPECT_EQ (gFaceSquares[0], FaceSquare (80, 80, 288, 288));
    EXPECT_EQ (gFaceThumbnails.size(), 1u);
}

TEST_F (FaceFindingTest, AWorkerRefreshesTheFaceListWhileTheMessageThreadWaits)
{
    loadPhoto (testing_support::samplePhotoFile());
    fillWithOldFaces();
    faceList.refresh();
    ASSERT_EQ (rowsOfFaceList (faceList), 2);

    std::atomic<bool> done { false };
    std::thread worker ([&done] {
        findFaces();
        done = true;
    });

    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&done] { return done.load(); }, 60000));
    worker.join();

    EXPECT_EQ (gFaceSquares, std::vector<FaceSquare> { FaceSquare (80, 80, 288, 288) });
    EXPECT_EQ (gFaceThumbnails.size(), 1u);
    EXPECT_EQ (rowsOfFaceList (faceList), 1);
}

// The window may still paint the face list after quitting began, so the thumbnails it paints
// from stay; the squares, which the rest of the run uses, are replaced.
TEST_F (FaceFindingTest, WhenQuittingOnlyTheSquaresAreReplacedAndNoComponentIsTouched)
{
    loadPhoto (testing_support::samplePhotoFile());
    fillWithOldFaces();
    faceList.refresh();

    MessageThreadLock::abandonAllWaits();
    std::thread worker ([] { findFaces(); });
    worker.join(); // the message thread is not pumped: a lock that waited would hang here
    MessageThreadLock::allowWaits();

    EXPECT_EQ (gFaceSquares, std::vector<FaceSquare> { FaceSquare (80, 80, 288, 288) });
    EXPECT_EQ (gFaceThumbnails.size(), 2u);
    EXPECT_EQ (rowsOfFaceList (faceList), 2);
}
} // namespace
