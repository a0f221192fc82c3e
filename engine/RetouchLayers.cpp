#include "engine/RetouchLayers.h"

#include "engine/EdgePreservingFilter.h"
#include "engine/ImageAllocation.h"
#include "engine/ParallelRows.h"
#include "engine/ResultComposition.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace
{
constexpr float detailWeight = 0.3f;
constexpr float detailFactor = 2.0f * detailWeight;
constexpr float detailOffset = -256.0f * detailWeight;
constexpr float sourceWeight = 0.7f;

std::uint8_t roundAndSaturate (float value)
{
    // lrint rounds to nearest, ties to even, in the default rounding mode.
    return (std::uint8_t) std::clamp (std::lrint (value), 0L, 255L);
}

// Every (source, blurred) pair's blend, indexed by source * 256 + blurred: the single-precision
// steps are evaluated once here, so the per-pixel pass is one lookup.
const std::vector<std::uint8_t>& getDetailBlendTable()
{
    static const std::vector<std::uint8_t> table = []
    {
        std::vector<std::uint8_t> values (256 * 256);

        for (int r = 0; r < 256; ++r)
        {
            for (int b = 0; b < 256; ++b)
            {
                const float detail = (float) b * detailFactor;
                const float kept = (float) r * detailWeight;
                const float sum = detail + kept;
                const auto k = roundAndSaturate (sum + detailOffset);
                const float weighted = (float) r * sourceWeight;
                values[(size_t) (r * 256 + b)] = roundAndSaturate (weighted + (float) k);
            }
        }

        return values;
    }();

    return table;
}

void requireSameLayout (const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type() || a.depth() != CV_8U)
        throw std::invalid_argument ("matrices of different layouts");
}
} // namespace

void blendDetail (const cv::Mat& blurredHighPass, const cv::Mat& source, cv::Mat& result)
{
    requireSameLayout (blurredHighPass, source);
    result.create (source.size(), source.type());

    const auto& table = getDetailBlendTable();
    const auto rowValues = (size_t) source.cols * (size_t) source.channels();

    parallelForRows (source.rows, [&] (int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
        {
            const auto* b = blurredHighPass.ptr<std::uint8_t> (y);
            const auto* r = source.ptr<std::uint8_t> (y);
            auto* out = result.ptr<std::uint8_t> (y);

            for (size_t i = 0; i < rowValues; ++i)
                out[i] = table[((size_t) r[i] << 8) | b[i]];
        }
    });
}

cv::Mat smoothRegion (const cv::Mat& region)
{
    cv::Mat highPass;

    {
        cv::Mat filtered;
        lumetta::edgePreservingFilter (region, filtered, 40.0f, 0.2f);
        requireSameLayout (filtered, region);

        highPass.create (region.size(), region.type());
        const auto rowValues = (size_t) region.cols * (size_t) region.channels();

        parallelForRows (region.rows, [&] (int firstRow, int endRow)
        {
            for (int y = firstRow; y < endRow; ++y)
            {
                const auto* e = filtered.ptr<std::uint8_t> (y);
                const auto* r = region.ptr<std::uint8_t> (y);
                auto* p = highPass.ptr<std::uint8_t> (y);

                for (size_t i = 0; i < rowValues; ++i)
                    p[i] = (std::uint8_t) std::clamp ((int) e[i] - (int) r[i] + 128, 0, 255);
            }
        });
    }

    cv::GaussianBlur (highPass, highPass, cv::Size (7, 7), 1.0, 0.0, cv::BORDER_REFLECT_101);

    cv::Mat smoothed;
    blendDetail (highPass, region, smoothed);
    return smoothed;
}

cv::Mat smoothFaceSquares (const cv::Mat& source, const std::vector<FaceSquare>& squares)
{
    const FaceSquare bounds (0, 0, source.cols, source.rows);
    std::vector<FaceSquare> areas;

    for (const auto& square : squares)
        areas.push_back (square.getIntersection (bounds));

    // The squares are filtered side by side, each from the unchanged source...
    std::vector<cv::Mat> smoothed (areas.size());

    parallelForRows ((int) areas.size(), [&] (int first, int end)
    {
        for (int i = first; i < end; ++i)
        {
            const auto& area = areas[(size_t) i];

            if (! area.isEmpty())
                smoothed[(size_t) i] = smoothRegion (source (cv::Rect (area.getX(), area.getY(), area.getWidth(), area.getHeight())));
        }
    }, 1);

    // ...and written in their order, so the later one stands where two overlap.
    cv::Mat result = source.clone();

    for (size_t i = 0; i < areas.size(); ++i)
        if (! smoothed[i].empty())
            smoothed[i].copyTo (result (cv::Rect (areas[i].getX(), areas[i].getY(), areas[i].getWidth(), areas[i].getHeight())));

    return result;
}

const ToneCurve& getToneCurve()
{
    // T(v) = round (255 ln (1 + 2.5 v / 255) / ln 3.5), step by step in single precision, with
    // the image library's logarithm as the filter pipeline used it.
    static const ToneCurve curve = []
    {
        cv::Mat values (1, 256, CV_32F);

        for (int v = 0; v < 256; ++v)
            values.at<float> (v) = (float) v / 255.0f * 2.5f + 1.0f;

        cv::log (values, values);

        const float normaliser = std::log (3.5f);
        ToneCurve result {};

        for (int v = 0; v < 256; ++v)
            result[(size_t) v] = roundAndSaturate (values.at<float> (v) / normaliser * 255.0f);

        return result;
    }();

    return curve;
}

juce::Image createLayerImage (const juce::Image& photo, const cv::Mat& pixels, const ToneCurve* curve)
{
    const auto format = photo.getFormat();

    if (photo.isNull() || (format != juce::Image::RGB && format != juce::Image::ARGB))
        throw std::invalid_argument ("a layer needs an RGB or ARGB photo");

    if (pixels.type() != CV_8UC3 || pixels.cols != photo.getWidth() || pixels.rows != photo.getHeight())
        throw std::invalid_argument ("layer pixels do not match the photo");

    ToneCurve identity;
    std::iota (identity.begin(), identity.end(), 0);
    const auto& map = curve != nullptr ? *curve : identity;

    // Same type, format and size as a copy of the photo; every pixel is written below.
    auto layer = allocateImage (format, photo.getWidth(), photo.getHeight(), false, *photo.getPixelData()->createType());
    const juce::Image::BitmapData bitmap (layer, juce::Image::BitmapData::writeOnly);
    const auto width = pixels.cols;

    parallelForRows (pixels.rows, [&] (int firstRow, int endRow)
    {
        for (int y = firstRow; y < endRow; ++y)
        {
            const auto* source = pixels.ptr<std::uint8_t> (y);
            auto* line = bitmap.getLinePointer (y);

            if (format == juce::Image::RGB)
            {
                auto* pixel = reinterpret_cast<juce::PixelRGB*> (line);

                for (int x = 0; x < width; ++x, source += 3)
                    pixel[x].setARGB (255, map[source[0]], map[source[1]], map[source[2]]);
            }
            else
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (line);

                for (int x = 0; x < width; ++x, source += 3)
                    pixel[x].setARGB (255, map[source[0]], map[source[1]], map[source[2]]);
            }

            const auto used = (size_t) width * (size_t) bitmap.pixelStride;
            std::memset (line + used, 0, (size_t) bitmap.lineStride - used);
        }
    });

    return layer;
}

void retouchImage()
{
    gIsProcessing = true;

    const auto format = gOriginalImage.getFormat();

    if (gOriginalImage.isNull() || (format != juce::Image::RGB && format != juce::Image::ARGB))
    {
        gIsProcessing = false;
        return;
    }

    if (gLocalEnhanceEnabled && gFaceSquares.empty())
    {
        // Nothing to smooth: the layers stay as they are and the working matrix is kept.
        finishProcessing();
        gIsProcessing = false;
        return;
    }

    if (gWorkingMat.type() != CV_8UC3 || gWorkingMat.cols != gOriginalImage.getWidth()
         || gWorkingMat.rows != gOriginalImage.getHeight())
        throw std::logic_error ("the working matrix does not hold the photo");

    // Both layers are replaced below, and while a run is under way nothing composes from them:
    // letting them go now leaves their memory to the filters, whose working planes are the
    // largest the run needs. (A run that fails puts the photo in their place.)
    gSmoothLayer = {};
    gToneLayer = {};

    cv::Mat smoothed;

    if (gLocalEnhanceEnabled)
    {
        smoothed = smoothFaceSquares (gWorkingMat, gFaceSquares);
    }
    else
    {
        smoothed = smoothRegion (gWorkingMat);
    }

    gWorkingMat.release();

    gSmoothLayer = createLayerImage (gOriginalImage, smoothed, nullptr);
    gToneLayer = createLayerImage (gOriginalImage, smoothed, &getToneCurve());
    smoothed.release();

    finishProcessing();
    gIsProcessing = false;
}
