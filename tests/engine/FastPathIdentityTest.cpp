// The engine's own parallel versions of the costly library calls against the library calls
// themselves, byte for byte and detection for detection, on one, two and all cores.
#include "engine/EdgePreservingFilter.h"
#include "engine/FaceFinding.h"
#include "engine/FrontalFaceDetection.h"
#include "engine/ImageConversion.h"
#include "engine/ParallelRows.h"
#include "engine/ResultComposition.h"
#include "engine/RetouchLayers.h"
#include "tests/engine/EngineTestImages.h"

#include <dlib/opencv/cv_image.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <cmath>
#include <random>
#include <thread>

using namespace engine_test;

namespace
{
// Runs body once with one band, once with two and once with one per core.
void forEachThreadCount (const std::function<void()>& body)
{
    struct Restore
    {
        ~Restore() { setRowWorkerLimit (0); }
    } restore;

    for (const int limit : { 1, 2, 0 })
    {
        SCOPED_TRACE (limit == 0 ? std::string ("all cores") : std::to_string (limit) + " band(s)");
        setRowWorkerLimit (limit);
        body();
    }
}

std::vector<juce::File> sharedPhotos()
{
    auto files = testing_support::mediaFile ({}).findChildFiles (juce::File::findFiles, false, "*.jpg;*.png");
    files.add (testing_support::samplePhotoFile());
    files.sort();
    return { files.begin(), files.end() };
}

// A photo as the working matrix holds it: bytes R, G, B.
cv::Mat readRgb (const juce::File& file)
{
    const auto bgr = cv::imread (file.getFullPathName().toStdString(), cv::IMREAD_COLOR);
    cv::Mat rgb;
    if (! bgr.empty())
        cv::cvtColor (bgr, rgb, cv::COLOR_BGR2RGB);
    return rgb;
}

// Random pictures, flat pictures and pictures of extremes: the distances between neighbours
// take all their kinds of values.
std::vector<cv::Mat> awkwardPictures()
{
    std::vector<cv::Mat> pictures;
    unsigned seed = 1;

    for (const auto& [w, h] : { std::pair { 1, 1 }, { 1, 37 }, { 37, 1 }, { 2, 2 }, { 3, 5 }, { 17, 9 },
                                { 31, 33 }, { 65, 3 }, { 129, 70 } })
        pictures.push_back (makeRandomMat (w, h, seed++));

    pictures.push_back (cv::Mat (23, 19, CV_8UC3, cv::Scalar (7, 200, 99)));

    cv::Mat extremes (21, 27, CV_8UC3);
    for (int y = 0; y < extremes.rows; ++y)
        for (int x = 0; x < extremes.cols * 3; ++x)
            extremes.ptr<uchar> (y)[x] = ((x / 3 + y) % 2 == 0) ? 0 : 255;
    pictures.push_back (extremes);

    // A view into a larger picture, whose rows are not contiguous.
    pictures.push_back (makePortraitLikeMat (90, 60, 77) (cv::Rect (13, 7, 41, 29)));
    return pictures;
}

::testing::AssertionResult sameBytes (const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return ::testing::AssertionFailure() << "different sizes or types";

    const auto differing = cv::countNonZero (cv::Mat (a != b).reshape (1));
    if (differing != 0)
        return ::testing::AssertionFailure() << differing << " differing values";

    return ::testing::AssertionSuccess();
}

cv::Mat libraryFilter (const cv::Mat& picture, float sigmaS, float sigmaR)
{
    cv::Mat filtered;
    cv::edgePreservingFilter (picture, filtered, cv::RECURS_FILTER, sigmaS, sigmaR);
    return filtered;
}

void expectFilterEqualsLibrary (const cv::Mat& picture, float sigmaS, float sigmaR)
{
    const auto expected = libraryFilter (picture, sigmaS, sigmaR);

    forEachThreadCount ([&]
    {
        cv::Mat filtered;
        lumetta::edgePreservingFilter (picture, filtered, sigmaS, sigmaR);
        EXPECT_TRUE (sameBytes (filtered, expected));
    });
}

// The library's detector, made by the library's own call, kept for the test program.
dlib::frontal_face_detector& libraryDetector()
{
    static dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    return detector;
}

std::vector<dlib::rect_detection> libraryDetections (const cv::Mat& picture, double adjustThreshold)
{
    const cv::Mat header = picture;
    const dlib::cv_image<dlib::bgr_pixel> view (header);
    std::vector<dlib::rect_detection> detections;
    libraryDetector() (view, detections, adjustThreshold);
    return detections;
}

::testing::AssertionResult sameDetections (const std::vector<dlib::rect_detection>& a, const std::vector<dlib::rect_detection>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " detections against " << b.size();

    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].rect != b[i].rect || a[i].detection_confidence != b[i].detection_confidence || a[i].weight_index != b[i].weight_index)
            return ::testing::AssertionFailure() << "detection " << i << " differs: " << a[i].rect << " " << a[i].detection_confidence
                                                 << " against " << b[i].rect << " " << b[i].detection_confidence;

    return ::testing::AssertionSuccess();
}

void expectDetectionsEqualLibrary (const cv::Mat& picture, double adjustThreshold, size_t atLeast = 0)
{
    const auto expected = libraryDetections (picture, adjustThreshold);
    EXPECT_GE (expected.size(), atLeast);

    forEachThreadCount ([&] { EXPECT_TRUE (sameDetections (detectFrontalFaces (picture, adjustThreshold), expected)); });
}
} // namespace

TEST (EdgePreservingFilterIdentity, awkwardPicturesEqualTheLibraryCall)
{
    for (const auto& picture : awkwardPictures())
    {
        SCOPED_TRACE (std::to_string (picture.cols) + " x " + std::to_string (picture.rows));

        // The retouching's extents, and the library's default ones.
        expectFilterEqualsLibrary (picture, 40.0f, 0.2f);
        expectFilterEqualsLibrary (picture, 60.0f, 0.4f);
    }
}

TEST (EdgePreservingFilterIdentity, everySharedPhotoEqualsTheLibraryCall)
{
    const auto photos = sharedPhotos();
    ASSERT_GE (photos.size(), 6u);

    for (const auto& file : photos)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto photo = readRgb (file);
        ASSERT_FALSE (photo.empty());
        expectFilterEqualsLibrary (photo, 40.0f, 0.2f);
    }
}

TEST (EdgePreservingFilterIdentity, refusesWhatTheRetouchingNeverPasses)
{
    cv::Mat result;
    EXPECT_THROW (lumetta::edgePreservingFilter (cv::Mat(), result, 40.0f, 0.2f), std::invalid_argument);
    EXPECT_THROW (lumetta::edgePreservingFilter (cv::Mat (4, 4, CV_8UC1, cv::Scalar (0)), result, 40.0f, 0.2f), std::invalid_argument);
}

TEST (FrontalFaceIdentity, everySharedPhotoGivesTheLibrarysDetections)
{
    for (const auto& file : sharedPhotos())
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto photo = readRgb (file);
        ASSERT_FALSE (photo.empty());

        // The threshold the run uses; for two photos also a lower one that lets weak windows
        // through (a mission patch, a cup), whose scores lie far from any face's.
        expectDetectionsEqualLibrary (photo, 0.0);

        if (file.getFileName() == "test_oneface_astronaut.png" || file.getFileName() == "test_noface_coffee.png")
            expectDetectionsEqualLibrary (photo, -1.0, 1);
    }
}

TEST (FrontalFaceIdentity, awkwardPicturesGiveTheLibrarysDetections)
{
    // With the threshold lowered, random pictures large enough for the detector's 80-pixel window
    // give weak detections, so that lists of them are compared; the smaller ones give none, and
    // only check that the steps cope with their sizes.
    struct Row
    {
        int width, height;
        size_t atLeast;
    };

    unsigned seed = 40;

    for (const auto& row : { Row { 1, 1, 0 }, Row { 1, 50, 0 }, Row { 50, 1, 0 }, Row { 9, 9, 0 }, Row { 23, 17, 0 },
                             Row { 63, 65, 0 }, Row { 131, 203, 8 }, Row { 301, 97, 8 } })
    {
        SCOPED_TRACE (std::to_string (row.width) + " x " + std::to_string (row.height));
        expectDetectionsEqualLibrary (makeRandomMat (row.width, row.height, seed++), -2.0, row.atLeast);
    }

    // A view into a photo, whose rows are not contiguous: its four faces and weak windows.
    const auto photo = readRgb (testing_support::mediaFile ("test_fourfaces_pd.jpg"));
    ASSERT_FALSE (photo.empty());
    SCOPED_TRACE ("view into test_fourfaces_pd.jpg");
    expectDetectionsEqualLibrary (photo (cv::Rect (5, 3, 611, 517)), -2.0, 52);
}

TEST (FrontalFaceIdentity, pyramidLevelsEqualTheLibrarysSteps)
{
    // An odd size, so that the levels' sizes round.
    const auto photo = readRgb (testing_support::mediaFile ("test_fourfaces_pd.jpg")) (cv::Rect (0, 0, 957, 799)).clone();

    forEachThreadCount ([&]
    {
        const auto levels = makeFacePyramid (photo);
        ASSERT_GT (levels.size(), 10u);

        dlib::pyramid_down<6> pyr;
        dlib::array2d<dlib::bgr_pixel> previous, next;
        dlib::assign_image (previous, dlib::cv_image<dlib::bgr_pixel> (photo));

        for (size_t l = 1; l < levels.size(); ++l)
        {
            pyr (previous, next);
            const cv::Mat expected ((int) next.nr(), (int) next.nc(), CV_8UC3, dlib::image_data (next), (size_t) dlib::width_step (next));
            EXPECT_TRUE (sameBytes (levels[l], expected)) << "level " << l;
            dlib::swap (previous, next);
        }
    });
}

TEST (FrontalFaceIdentity, theDetectorIsBuiltOnceAndServesThreadsAtOnce)
{
    const auto photo = readRgb (testing_support::mediaFile ("test_fourfaces_pd.jpg"));
    const auto expected = libraryDetections (photo, 0.0);
    ASSERT_EQ (expected.size(), 4u);

    const dlib::frontal_face_detector* instances[2] {};
    std::vector<dlib::rect_detection> found[2];
    std::vector<std::thread> threads;

    for (int i = 0; i < 2; ++i)
        threads.emplace_back ([&, i]
        {
            instances[i] = &getFrontalFaceDetector();
            found[i] = detectFrontalFaces (photo, 0.0);
        });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (instances[0], instances[1]);
    EXPECT_EQ (instances[0], &getFrontalFaceDetector());
    EXPECT_TRUE (sameDetections (found[0], expected));
    EXPECT_TRUE (sameDetections (found[1], expected));
}

namespace
{
std::uint8_t roundEven (float v)
{
    return (std::uint8_t) std::clamp (std::nearbyint (v), 0.0f, 255.0f);
}

// The smoothing of one region with the library's filters. The detail blend is written out in
// its single-precision steps: cv::addWeighted, which the steps otherwise equal, uses fused
// multiply-adds on processors that have them and then rounds some ties the other way.
cv::Mat librarySmoothing (const cv::Mat& region)
{
    const auto filtered = libraryFilter (region, 40.0f, 0.2f);
    cv::Mat highPass;
    cv::addWeighted (filtered, 1.0, region, -1.0, 128.0, highPass);
    cv::GaussianBlur (highPass, highPass, cv::Size (7, 7), 1.0, 0.0, cv::BORDER_REFLECT_101);

    cv::Mat smoothed (region.size(), CV_8UC3);
    volatile float weight = 0.3f;

    for (int y = 0; y < region.rows; ++y)
    {
        for (int i = 0; i < region.cols * 3; ++i)
        {
            const float b = highPass.ptr<uchar> (y)[i], r = region.ptr<uchar> (y)[i];
            const float sum = b * (weight * 2.0f) + r * weight;
            const float k = roundEven (sum + weight * -256.0f);
            smoothed.ptr<uchar> (y)[i] = roundEven (r * 0.7f + k);
        }
    }

    return smoothed;
}

cv::Mat libraryTone (const cv::Mat& smoothed)
{
    std::vector<cv::Mat> planes;
    cv::split (smoothed, planes);

    for (auto& plane : planes)
    {
        cv::Mat values;
        plane.convertTo (values, CV_32F);
        values = values / 255.0f;
        values = values * 2.5f + 1.0f;
        cv::log (values, values);
        values = values / std::log (3.5f);
        values = values * 255.0f;
        values.convertTo (plane, CV_8U);
    }

    cv::Mat toned;
    cv::merge (planes, toned);
    return toned;
}

juce::Image imageOf (const cv::Mat& rgb)
{
    return imageFromRgbMat (rgb);
}
} // namespace

TEST (ProcessingRunIdentity, facesLayersAndResultEqualTheLibraryPath)
{
    struct Restore
    {
        ~Restore() { resetEditingState(); }
    } restore;

    for (const auto& file : { testing_support::samplePhotoFile(), testing_support::mediaFile ("test_fourfaces_pd.jpg") })
    {
        for (const bool localEnhance : { false, true })
        {
            SCOPED_TRACE (file.getFileName().toStdString() + (localEnhance ? ", Local Enhance" : ", whole photo"));
            resetEditingState();
            gLocalEnhanceEnabled = localEnhance;

            juce::Image photo;
            matToImage (decodeImageFile (file.getFullPathName()), photo);
            ASSERT_TRUE (photo.isValid());
            gOriginalImage = photo;
            gSmoothLayer = photo.createCopy();
            gToneLayer = photo.createCopy();
            gResultImage = photo.createCopy();

            imageToMat();
            const auto source = gWorkingMat.clone();
            findFaces();
            retouchImage();
            const auto runResult = gResultImage;

            // The library path: the detector's own call, the library's filters and blends.
            std::vector<FaceSquare> squares;
            for (const auto& detection : libraryDetections (source, 0.0))
                squares.push_back (makeFaceSquare (detection.rect, source.cols, source.rows));
            EXPECT_EQ (gFaceSquares, squares);
            ASSERT_FALSE (squares.empty());

            cv::Mat smoothed;
            if (localEnhance)
            {
                smoothed = source.clone();
                for (const auto& s : squares)
                {
                    const cv::Rect area (s.getX(), s.getY(), s.getWidth(), s.getHeight());
                    librarySmoothing (source (area)).copyTo (smoothed (area));
                }
            }
            else
            {
                smoothed = librarySmoothing (source);
            }

            const auto expectedSmooth = imageOf (smoothed);
            const auto expectedTone = imageOf (libraryTone (smoothed));
            EXPECT_TRUE (samePixels (gSmoothLayer, expectedSmooth));
            EXPECT_TRUE (samePixels (gToneLayer, expectedTone));

            // The composition of the library path's layers is the run's result.
            gSmoothLayer = expectedSmooth;
            gToneLayer = expectedTone;
            renderResult();
            EXPECT_TRUE (samePixels (runResult, gResultImage));
        }
    }
}
