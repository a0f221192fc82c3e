#include "engine/ImageConversion.h"

#include "engine/DecoderAllowance.h"
#include "engine/EditingState.h"
#include "engine/ImageAllocation.h"
#include "engine/JpegScans.h"
#include "engine/ParallelRows.h"
#include "engine/PngChunks.h"
#include "engine/TiffDirectory.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <vector>

namespace
{
int reducedColourFlag (int reduction)
{
    switch (reduction)
    {
        case 2: return cv::IMREAD_REDUCED_COLOR_2;
        case 4: return cv::IMREAD_REDUCED_COLOR_4;
        case 8: return cv::IMREAD_REDUCED_COLOR_8;
        default: return cv::IMREAD_COLOR;
    }
}

// Whether the decoded picture is the header's, divided by the reduction (rounded up) and perhaps
// turned by an EXIF orientation.
bool isHeadersPicture (const cv::Mat& decoded, const PhotoHeader& header, int reduction)
{
    const auto columns = (int) (((std::uint64_t) header.width + (std::uint64_t) reduction - 1) / (std::uint64_t) reduction);
    const auto rows = (int) (((std::uint64_t) header.height + (std::uint64_t) reduction - 1) / (std::uint64_t) reduction);

    return (decoded.cols == columns && decoded.rows == rows) || (decoded.cols == rows && decoded.rows == columns);
}

// The file decoded as the header showed it, or nothing. The header comes from our own reading of
// the file, the decoder reads it again: the decoder's matrices are held to what the header's
// picture needs, a TIFF's size, compression and tiles are read once more by libtiff as the
// decoder will read them, a PNG's chunks and a JPEG's frame and scans are read once more from the
// bytes the decoder gets, and a picture of another size than the header's is refused, so that the
// memory reckoned from the header holds for the decoding and for everything after it.
cv::Mat decodeBytes (const PhotoFile& file, int reduction, std::uint64_t maxFileBytes)
{
    const auto& header = *file.getHeader();

    if (header.format != PhotoFormat::jpeg)
        reduction = 1;

    const auto bytes = file.readAll (maxFileBytes);

    if (bytes.empty())
        return {};

    if (header.format == PhotoFormat::tiff)
    {
        const auto directory = readFirstTiffDirectory (bytes);

        if (! directory || directory->width != header.width || directory->height != header.height
            || ! isPhotoTiffCompression (directory->compression)
            || ! isPhotoTiffTile (header.width, header.height, directory->tileWidth, directory->tileLength))
            return {};
    }

    // libpng reserves what a chunk claims before reading it: the chunks are checked here too, as
    // the file may have changed since its header was read.
    if (header.format == PhotoFormat::png && ! pngChunksFitInFile (bytes))
        return {};

    // The JPEG library's coefficients are its own memory, not a matrix: the bytes it is given must
    // hold the frame that was reckoned with, and no more scans than a photo has.
    if (header.format == PhotoFormat::jpeg)
    {
        const auto frame = readJpegFrameAndScans (bytes);

        if (! frame || frame->width != header.width || frame->height != header.height
            || frame->coefficientBytes > header.decoderOwnBytes)
            return {};
    }

    cv::Mat decoded;

    {
        const DecoderAllowance allowance (decodingBytes (header, reduction));
        decoded = cv::imdecode (bytes, reducedColourFlag (reduction));

        if (allowance.wasExceeded())
            return {};
    }

    if (decoded.empty() || ! isHeadersPicture (decoded, header, reduction))
        return {};

    return decoded;
}
} // namespace

cv::Mat decodeImageFile (juce::String path)
{
    try
    {
        return decodePhotoFile (PhotoFile (path));
    }
    catch (...)
    {
        return {};
    }
}

cv::Mat decodePhotoFile (const PhotoFile& file, std::uint64_t maxFileBytes)
{
    try
    {
        // The signature decides whether the decoder sees the file at all.
        if (! file.getHeader())
            return {};

        return decodeBytes (file, 1, maxFileBytes);
    }
    catch (...)
    {
        return {};
    }
}

cv::Mat decodeReducedPhotoFile (const PhotoFile& file, int reduction, int width, int height, std::uint64_t maxFileBytes)
{
    try
    {
        const auto& header = file.getHeader();

        if (! header || width <= 0 || height <= 0)
            return {};

        if (header->format != PhotoFormat::jpeg)
            reduction = 1;

        auto decoded = decodeBytes (file, reduction, maxFileBytes);

        if (decoded.empty())
            return {};

        // An EXIF orientation may have turned the picture: the size asked for turns with it.
        const auto storedColumns = (int) ((header->width + (std::uint32_t) reduction - 1) / (std::uint32_t) reduction);
        const auto storedRows = (int) ((header->height + (std::uint32_t) reduction - 1) / (std::uint32_t) reduction);

        if (storedColumns != storedRows && decoded.cols == storedRows && decoded.rows == storedColumns)
            std::swap (width, height);

        if (decoded.cols == width && decoded.rows == height)
            return decoded;

        cv::Mat reduced;
        cv::resize (decoded, reduced, cv::Size (width, height), 0.0, 0.0, cv::INTER_AREA);
        return reduced;
    }
    catch (...)
    {
        return {};
    }
}

namespace
{
// JUCE keeps RGB pixels as B, G, R in memory, the byte order of OpenCV's colour matrices.
bool isBgrLayout (const juce::Image::BitmapData& bitmap)
{
    return bitmap.pixelFormat == juce::Image::RGB && bitmap.pixelStride == 3
        && sizeof (juce::PixelRGB) == 3 && juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexR == 2;
}
} // namespace

void matToImage (const cv::Mat& mat, juce::Image& image)
{
    if (mat.empty() || mat.type() != CV_8UC3 || mat.dims != 2)
    {
        jassert (mat.empty());
        image = {};
        return;
    }

    // Every byte is written below (rows, then their padding), so the image needs no clearing.
    auto result = allocateImage (juce::Image::RGB, mat.cols, mat.rows, false);
    const juce::Image::BitmapData bitmap (result, juce::Image::BitmapData::writeOnly);
    const auto rowBytes = (size_t) mat.cols * 3;

    parallelForRows (mat.rows, [&] (int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
        {
            const auto* source = mat.ptr<uchar> (y);
            auto* line = bitmap.getLinePointer (y);

            if (isBgrLayout (bitmap))
            {
                std::memcpy (line, source, rowBytes);
            }
            else
            {
                for (int x = 0; x < mat.cols; ++x, source += 3)
                    bitmap.setPixelColour (x, y, juce::Colour (source[2], source[1], source[0]));
            }

            std::memset (line + rowBytes, 0, (size_t) bitmap.lineStride - rowBytes);
        }
    });

    image = result;
}

void imageToMat()
{
    const auto width = gOriginalImage.getWidth();
    const auto height = gOriginalImage.getHeight();

    // create() keeps the buffer when rows, columns and type already match.
    gWorkingMat.create (height, width, CV_8UC3);

    if (gOriginalImage.isNull())
        return;

    const juce::Image::BitmapData bitmap (gOriginalImage, juce::Image::BitmapData::readOnly);

    if (isBgrLayout (bitmap))
    {
        const cv::Mat pixels (height, width, CV_8UC3, bitmap.data, (size_t) bitmap.lineStride);
        cv::cvtColor (pixels, gWorkingMat, cv::COLOR_BGR2RGB);
        return;
    }

    // Other formats (ARGB is premultiplied) through the framework's own reading of a pixel.
    parallelForRows (height, [&] (int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
        {
            auto* element = gWorkingMat.ptr<uchar> (y);

            for (int x = 0; x < width; ++x, element += 3)
            {
                const auto colour = bitmap.getPixelColour (x, y);
                element[0] = colour.getRed();
                element[1] = colour.getGreen();
                element[2] = colour.getBlue();
            }
        }
    });
}
