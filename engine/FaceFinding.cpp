#include "engine/FaceFinding.h"

#include "engine/EditorCallbacks.h"
#include "engine/FrontalFaceDetection.h"
#include "engine/MessageThreadLock.h"

std::vector<dlib::rectangle> detectFaces (const cv::Mat& image)
{
    // The matrix's own pixels, read as blue, green, red: nothing is copied, converted or
    // enlarged. The detector is the process's one instance, built on first use.
    std::vector<dlib::rectangle> rectangles;

    for (const auto& detection : detectFrontalFaces (image, 0.0))
        rectangles.push_back (detection.rect);

    return rectangles;
}

FaceSquare makeFaceSquare (const dlib::rectangle& detection, int columns, int rows)
{
    // Widths and heights are unsigned 32-bit, as the detector's rectangles count them.
    const auto width = (std::uint32_t) detection.width();
    const auto height = (std::uint32_t) detection.height();

    const double side = height * 1.6;
    const double half = side * 0.5;

    // Signed, so that a centre left of or above the photo stays negative.
    const auto centreX = (std::int64_t) detection.left() + (std::int64_t) (width / 2);
    const auto centreY = (std::int64_t) detection.top() + (std::int64_t) (height / 2);

    int x = (int) ((double) centreX - half);
    int y = (int) ((double) centreY - half);
    const int sideLength = (int) side;

    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;

    const int squareWidth = x + sideLength > columns ? columns - x : sideLength;
    const int squareHeight = y + sideLength > rows ? rows - y : sideLength;

    return { x, y, squareWidth, squareHeight };
}

void findFaces()
{
    if (gWorkingMat.empty())
        return;

    const auto detections = detectFaces (gWorkingMat);

    std::vector<FaceSquare> squares;
    std::vector<juce::Image> thumbnails;
    squares.reserve (detections.size());
    thumbnails.reserve (detections.size());

    for (const auto& detection : detections)
    {
        const auto square = makeFaceSquare (detection, gWorkingMat.cols, gWorkingMat.rows);
        thumbnails.push_back (gOriginalImage.getClippedImage (square));
        squares.push_back (square);
    }

    // The face list paints from gFaceThumbnails on the message thread, so the lists change only
    // while it is held still. The previous thumbnails are released after the lock.
    MessageThreadLock lock;

    gFaceSquares.swap (squares);

    // Once quitting has begun the lock is refused while the window may still paint its face
    // list: the thumbnails then stay as they are, since nothing will show the new ones, and the
    // rest of the run needs only the squares.
    if (lock.lockWasGained())
    {
        gFaceThumbnails.swap (thumbnails);
        tellEditor (gEditorCallbacks.refreshFaceList);
    }
}
