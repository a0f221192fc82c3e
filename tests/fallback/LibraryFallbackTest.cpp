// The engine's own versions of library steps, built against pins of the library versions they
// were proven on: pinned to the installed versions they run, pinned to any other version (none at
// all, or one patch away) they leave the work to the libraries' calls. Either way the results
// are the libraries'. The build sets LUMETTA_EXPECTS_OWN_STEPS to what its pins must choose.
#include "engine/EdgePreservingFilter.h"
#include "engine/FrontalFaceDetection.h"
#include "engine/ParallelRows.h"
#include "tests/fallback/CountingParallelRows.h"

#include <dlib/opencv/cv_image.h>
#include <gtest/gtest.h>
#include <opencv2/photo.hpp>

#include <random>
#include <stdexcept>

namespace
{
cv::Mat makeRandomPicture (int width, int height, unsigned seed)
{
    cv::Mat picture (height, width, CV_8UC3);
    std::mt19937 random (seed);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            picture.ptr<uchar> (y)[x] = (uchar) (random() & 0xff);

    return picture;
}

bool sameBytes (const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero (cv::Mat (a != b).reshape (1)) == 0;
}

constexpr bool expectsOwnSteps = LUMETTA_EXPECTS_OWN_STEPS;
} // namespace

TEST (LibraryFallback, theEdgePreservingFilterIsOursOnlyOnTheProvenVersion)
{
    EXPECT_EQ (lumetta::usesOwnEdgePreservingFilter(), expectsOwnSteps);

    const auto picture = makeRandomPicture (67, 41, 3);
    const auto callsBefore = countParallelForRowsCalls();

    cv::Mat filtered, expected;
    lumetta::edgePreservingFilter (picture, filtered, 40.0f, 0.2f);
    const auto callsAfter = countParallelForRowsCalls();
    cv::edgePreservingFilter (picture, expected, cv::RECURS_FILTER, 40.0f, 0.2f);

    // The engine's own filter runs its passes through parallelForRows; the library's never does.
    EXPECT_EQ (callsAfter > callsBefore, expectsOwnSteps) << callsAfter - callsBefore << " calls";
    EXPECT_TRUE (sameBytes (filtered, expected));

    // What the callers rely on stays: a picture it cannot take is refused.
    EXPECT_THROW (lumetta::edgePreservingFilter (cv::Mat(), filtered, 40.0f, 0.2f), std::invalid_argument);
    EXPECT_THROW (lumetta::edgePreservingFilter (cv::Mat (4, 4, CV_8UC1, cv::Scalar (0)), filtered, 40.0f, 0.2f),
                  std::invalid_argument);
}

TEST (LibraryFallback, faceDetectionIsOursOnlyOnTheProvenVersion)
{
    EXPECT_EQ (usesOwnFaceDetection(), expectsOwnSteps);

    const auto picture = makeRandomPicture (203, 131, 5);
    const auto callsBefore = countParallelForRowsCalls();

    const auto found = detectFrontalFaces (picture, -2.0);
    const auto callsAfterDetection = countParallelForRowsCalls();
    const auto levels = makeFacePyramid (picture);
    const auto callsAfterPyramid = countParallelForRowsCalls();
    EXPECT_EQ (callsAfterDetection > callsBefore, expectsOwnSteps) << callsAfterDetection - callsBefore << " calls";
    EXPECT_EQ (callsAfterPyramid > callsAfterDetection, expectsOwnSteps) << callsAfterPyramid - callsAfterDetection << " calls";

    auto detector = dlib::get_frontal_face_detector();
    std::vector<dlib::rect_detection> expected;
    detector (dlib::cv_image<dlib::bgr_pixel> (picture), expected, -2.0);

    ASSERT_EQ (found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i)
    {
        EXPECT_EQ (found[i].rect, expected[i].rect) << i;
        EXPECT_EQ (found[i].detection_confidence, expected[i].detection_confidence) << i;
    }

    // The pyramid is the library's step, level after level.
    ASSERT_GT (levels.size(), 1u);
    dlib::array2d<dlib::bgr_pixel> previous, next;
    dlib::assign_image (previous, dlib::cv_image<dlib::bgr_pixel> (picture));
    dlib::pyramid_down<6> pyr;

    for (size_t l = 1; l < levels.size(); ++l)
    {
        pyr (previous, next);
        const cv::Mat level ((int) next.nr(), (int) next.nc(), CV_8UC3, dlib::image_data (next), (size_t) dlib::width_step (next));
        EXPECT_TRUE (sameBytes (levels[l], level)) << "level " << l;
        dlib::swap (previous, next);
    }
}
