#include "engine/FrontalFaceDetection.h"

#include "engine/ParallelRows.h"

#include <dlib/opencv/cv_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

// The detector's own call (object_detector::operator() over scan_fhog_pyramid) does, one step
// after the other on one thread: an image pyramid (each level the previous one shrunk by 5/6),
// the gradient-histogram features of every level, then each of its filters over every level,
// collecting the scores above the threshold level by level in raster order, sorting them per
// filter, merging the filters' lists, sorting again and dropping overlapping boxes. Here each of
// those steps is spread over the cores, and the results are put together in the same order, so
// that the same library sorts see the same lists.

namespace
{
using Scanner = dlib::frontal_face_detector::image_scanner_type;
using PixelView = dlib::cv_image<dlib::bgr_pixel>;
using Features = dlib::array<dlib::array2d<float>>;

constexpr unsigned int pyramidRatio = 6; // dlib::pyramid_down<6>

// Output rows firstRow to endRow of the library's bilinear resize of an RGB image (the step of
// pyramid_down), written out with its exact operations. The vertical position is carried from
// row to row by repeated addition, as in the library, so a band starts from the sum of the rows
// before it.
void resizeRows (const cv::Mat& input, cv::Mat& output, long firstRow, long endRow)
{
    const PixelView inView (input);
    PixelView outView (output);
    const dlib::const_image_view<PixelView> in_img (inView);
    dlib::image_view<PixelView> out_img (outView);

    using T = dlib::bgr_pixel;
    using dlib::simd4f;
    using dlib::simd4i;
    using dlib::int32;

    const double x_scale = (in_img.nc() - 1) / (double) std::max<long> ((out_img.nc() - 1), 1);
    const double y_scale = (in_img.nr() - 1) / (double) std::max<long> ((out_img.nr() - 1), 1);
    double y = -y_scale;

    for (long r = 0; r < firstRow; ++r)
        y += y_scale;

    for (long r = firstRow; r < endRow; ++r)
    {
        y += y_scale;
        const long top = static_cast<long> (std::floor (y));
        const long bottom = std::min (top + 1, in_img.nr() - 1);
        const double tb_frac = y - top;
        double x = -4 * x_scale;

        const simd4f _tb_frac = tb_frac;
        const simd4f _inv_tb_frac = 1 - tb_frac;
        const simd4f _x_scale = 4 * x_scale;
        simd4f _x (x, x + x_scale, x + 2 * x_scale, x + 3 * x_scale);
        long c = 0;

        for (;; c += 4)
        {
            _x += _x_scale;
            simd4i left = simd4i (_x);
            simd4f lr_frac = _x - left;
            simd4f _inv_lr_frac = 1 - lr_frac;
            simd4i right = left + 1;

            simd4f tlf = _inv_tb_frac * _inv_lr_frac;
            simd4f trf = _inv_tb_frac * lr_frac;
            simd4f blf = _tb_frac * _inv_lr_frac;
            simd4f brf = _tb_frac * lr_frac;

            int32 fleft[4];
            int32 fright[4];
            left.store (fleft);
            right.store (fright);

            if (fright[3] >= in_img.nc())
                break;

            const auto channel = [&] (auto member)
            {
                simd4f tl (in_img[top][fleft[0]].*member, in_img[top][fleft[1]].*member, in_img[top][fleft[2]].*member, in_img[top][fleft[3]].*member);
                simd4f tr (in_img[top][fright[0]].*member, in_img[top][fright[1]].*member, in_img[top][fright[2]].*member, in_img[top][fright[3]].*member);
                simd4f bl (in_img[bottom][fleft[0]].*member, in_img[bottom][fleft[1]].*member, in_img[bottom][fleft[2]].*member, in_img[bottom][fleft[3]].*member);
                simd4f br (in_img[bottom][fright[0]].*member, in_img[bottom][fright[1]].*member, in_img[bottom][fright[2]].*member, in_img[bottom][fright[3]].*member);

                simd4i out = simd4i (tlf * tl + trf * tr + blf * bl + brf * br);
                int32 fout[4];
                out.store (fout);

                out_img[r][c].*member = static_cast<unsigned char> (fout[0]);
                out_img[r][c + 1].*member = static_cast<unsigned char> (fout[1]);
                out_img[r][c + 2].*member = static_cast<unsigned char> (fout[2]);
                out_img[r][c + 3].*member = static_cast<unsigned char> (fout[3]);
            };

            channel (&T::red);
            channel (&T::green);
            channel (&T::blue);
        }

        x = -x_scale + c * x_scale;

        for (; c < out_img.nc(); ++c)
        {
            x += x_scale;
            const long left = static_cast<long> (std::floor (x));
            const long right = std::min (left + 1, in_img.nc() - 1);
            const double lr_frac = x - left;

            const T tl = in_img[top][left];
            const T tr = in_img[top][right];
            const T bl = in_img[bottom][left];
            const T br = in_img[bottom][right];

            T temp;
            dlib::assign_pixel (temp, 0);
            dlib::vector_to_pixel (temp,
                                   (1 - tb_frac) * ((1 - lr_frac) * dlib::pixel_to_vector<double> (tl) + lr_frac * dlib::pixel_to_vector<double> (tr))
                                       + tb_frac * ((1 - lr_frac) * dlib::pixel_to_vector<double> (bl) + lr_frac * dlib::pixel_to_vector<double> (br)));
            dlib::assign_pixel (out_img[r][c], temp);
        }
    }
}

cv::Mat pyramidStep (const cv::Mat& input)
{
    // The size as pyramid_down<N> sets it.
    const unsigned int N = pyramidRatio;
    const long rows = (long) (((N - 1) * (long) input.rows) / N + 0.5);
    const long columns = (long) (((N - 1) * (long) input.cols) / N + 0.5);

    cv::Mat output ((int) rows, (int) columns, CV_8UC3);

    if (output.empty() || input.empty())
        return output;

    parallelForRows ((int) rows, [&] (int first, int end) { resizeRows (input, output, first, end); }, 16);
    return output;
}

// The number of pyramid levels, as the scanner counts them.
unsigned long countLevels (const Scanner& scanner, const cv::Mat& image)
{
    dlib::pyramid_down<pyramidRatio> pyr;
    dlib::rectangle rect (0, 0, image.cols - 1, image.rows - 1);
    unsigned long levels = 0;

    do
    {
        rect = pyr.rect_down (rect);
        ++levels;
    } while (rect.width() >= scanner.get_min_pyramid_layer_width() && rect.height() >= scanner.get_min_pyramid_layer_height()
             && levels < scanner.get_max_pyramid_levels());

    return levels;
}

// One piece of a level's features: the feature rows firstRow to endRow (0 being the first row of
// features, before the plane's zero padding).
struct FeatureBand
{
    int level;
    long firstRow, endRow;
    bool wholeLevel;
};

// Feature row Y of a level depends on the cells Y to Y + 2, and cell C on the pixel rows
// 8C - 4 to 8C + 11 and their neighbours above and below. The library's extraction on the pixel
// rows from 8 (Y0 - 1) to 8 (Y1 + 3), a whole number of cells that starts on a cell edge, thus
// gives exactly the full picture's feature rows Y0 to Y1 - 1, shifted up by Y0 - 1 rows (by none
// when the band starts at the top, which it then shares with the picture).
class FeatureExtraction
{
public:
    FeatureExtraction (const Scanner& s, const std::vector<cv::Mat>& levels)
        : scanner (s), pyramid (levels)
    {
        features.resize (levels.size());
        cellSize = (long) scanner.get_cell_size();
        paddingRows = (int) scanner.get_fhog_window_height();
        paddingColumns = (int) scanner.get_fhog_window_width();
    }

    // Plans the bands, shapes every level's planes as the library does and returns the bands.
    std::vector<FeatureBand> plan (long rowsPerBand)
    {
        std::vector<FeatureBand> bands;

        for (size_t l = 0; l < pyramid.size(); ++l)
        {
            const auto& image = pyramid[l];
            const int cellsRows = (int) ((float) image.rows / (float) cellSize + 0.5);
            const int cellsColumns = (int) ((float) image.cols / (float) cellSize + 0.5);
            const long featureRows = std::max (cellsRows - 2, 0);
            const long featureColumns = std::max (cellsColumns - 2, 0);
            const long numBands = std::max (1L, featureRows / std::max (1L, rowsPerBand));

            if (numBands == 1 || featureColumns == 0)
            {
                // The library's own extraction of the whole level.
                bands.push_back ({ (int) l, 0, featureRows, true });
                continue;
            }

            auto& planes = features[l];
            planes.resize (numPlanes);

            for (auto& plane : planes)
            {
                plane.set_size (featureRows + paddingRows - 1, featureColumns + paddingColumns - 1);
                dlib::assign_all_pixels (plane, 0);
            }

            for (long b = 0; b < numBands; ++b)
                bands.push_back ({ (int) l, featureRows * b / numBands, featureRows * (b + 1) / numBands, false });
        }

        return bands;
    }

    void extract (const FeatureBand& band)
    {
        const auto& image = pyramid[(size_t) band.level];
        const auto& extractor = scanner.get_feature_extractor();

        if (band.wholeLevel)
        {
            const PixelView view (image);
            extractor (view, features[(size_t) band.level], (int) cellSize, paddingRows, paddingColumns);
            return;
        }

        const long shift = band.firstRow == 0 ? 0 : band.firstRow - 1;
        const long firstPixelRow = shift * cellSize;
        const long endPixelRow = std::min ((long) image.rows, (band.endRow + 3) * cellSize);

        const cv::Mat rows = image.rowRange ((int) firstPixelRow, (int) endPixelRow);
        const PixelView view (rows);
        Features part;
        extractor (view, part, (int) cellSize, paddingRows, paddingColumns);

        if (part.size() != numPlanes)
            throw std::logic_error ("a feature band came out empty");

        const long offset = (paddingRows - 1) / 2;
        auto& planes = features[(size_t) band.level];

        for (size_t p = 0; p < numPlanes; ++p)
            for (long y = band.firstRow; y < band.endRow; ++y)
            {
                const float* from = &part[p][y - shift + offset][0];
                std::copy (from, from + part[p].nc(), &planes[p][y + offset][0]);
            }
    }

    std::vector<Features> features;

private:
    static constexpr size_t numPlanes = 31;

    const Scanner& scanner;
    const std::vector<cv::Mat>& pyramid;
    long cellSize;
    int paddingRows, paddingColumns;
};

// Runs task (i) for i in [0, numTasks), handing the next task to whichever thread is free.
void forEachTask (int numTasks, const std::function<void (int)>& task)
{
    std::atomic<int> next { 0 };

    parallelForRows (std::min (numTasks, getNumRowWorkers()), [&] (int, int)
    {
        for (int i = next++; i < numTasks; i = next++)
            task (i);
    }, 1);
}
} // namespace

const dlib::frontal_face_detector& getFrontalFaceDetector()
{
    static const dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    return detector;
}

std::vector<cv::Mat> makeFacePyramid (const cv::Mat& image)
{
    const auto& scanner = getFrontalFaceDetector().get_scanner();
    const auto numLevels = countLevels (scanner, image);

    std::vector<cv::Mat> levels;
    levels.reserve (numLevels);
    levels.push_back (image);

    while (levels.size() < numLevels)
        levels.push_back (pyramidStep (levels.back()));

    return levels;
}

std::vector<dlib::rect_detection> detectFrontalFaces (const cv::Mat& image, double adjustThreshold)
{
    if (image.type() != CV_8UC3 || image.dims != 2)
        throw std::invalid_argument ("face detection takes an 8-bit three-channel matrix");

    const auto& detector = getFrontalFaceDetector();
    const auto& scanner = detector.get_scanner();

    auto pyramid = makeFacePyramid (image);

    // Features: the large levels in bands of about a twelfth of the largest one, enough pieces
    // for the cores while the rows a band extracts twice stay few.
    FeatureExtraction extraction (scanner, pyramid);
    const long largestRows = std::max (1L, (long) (image.rows / (long) scanner.get_cell_size()));
    const auto bands = extraction.plan (std::max (8L, largestRows / 12));
    forEachTask ((int) bands.size(), [&] (int i) { extraction.extract (bands[(size_t) i]); });
    pyramid.clear();

    const auto& features = extraction.features;
    const auto numFilters = detector.num_detectors();
    const auto numLevels = features.size();

    // Every filter over every level; each task keeps its level's hits in raster order.
    const long windowHeight = (long) scanner.get_fhog_window_height();
    const long windowWidth = (long) scanner.get_fhog_window_width();
    const long padding = (long) scanner.get_padding();
    const unsigned long boxHeight = (unsigned long) (windowHeight - 2 * padding);
    const unsigned long boxWidth = (unsigned long) (windowWidth - 2 * padding);
    const int cellSize = (int) scanner.get_cell_size();
    const auto& extractor = scanner.get_feature_extractor();

    std::vector<std::vector<std::pair<double, dlib::rectangle>>> hits (numFilters * numLevels);

    forEachTask ((int) hits.size(), [&] (int task)
    {
        const auto filter = (unsigned long) task / numLevels;
        const auto level = (unsigned long) task % numLevels;
        const auto& weights = detector.get_processed_w (filter);
        const double threshold = weights.w (scanner.get_num_dimensions()) + adjustThreshold;

        // A level too small for a single cell has no features and so no detection.
        if (features[level].size() == 0)
            return;

        dlib::array2d<float> saliency;
        dlib::pyramid_down<pyramidRatio> pyr;
        const auto area = dlib::impl::apply_filters_to_fhog (weights.get_detect_argument(), features[level], saliency);
        auto& found = hits[(size_t) task];

        for (long r = area.top(); r <= area.bottom(); ++r)
        {
            for (long c = area.left(); c <= area.right(); ++c)
            {
                if (saliency[r][c] >= threshold)
                {
                    dlib::rectangle rect = extractor.feats_to_image (dlib::centered_rect (dlib::point (c, r), boxWidth, boxHeight),
                                                                     cellSize, (int) windowHeight, (int) windowWidth);
                    rect = pyr.rect_up (rect, level);
                    found.push_back (std::make_pair (saliency[r][c], rect));
                }
            }
        }
    });

    // The detector's own merging, on the same lists in the same order.
    std::vector<dlib::rect_detection> accumulated;

    for (unsigned long filter = 0; filter < numFilters; ++filter)
    {
        std::vector<std::pair<double, dlib::rectangle>> dets;

        for (unsigned long level = 0; level < numLevels; ++level)
        {
            const auto& found = hits[filter * numLevels + level];
            dets.insert (dets.end(), found.begin(), found.end());
        }

        std::sort (dets.rbegin(), dets.rend(), dlib::impl::compare_pair_rect);

        const double threshold = detector.get_processed_w (filter).w (scanner.get_num_dimensions());

        for (const auto& det : dets)
        {
            dlib::rect_detection temp;
            temp.detection_confidence = det.first - threshold;
            temp.weight_index = filter;
            temp.rect = det.second;
            accumulated.push_back (temp);
        }
    }

    if (numFilters > 1)
        std::sort (accumulated.rbegin(), accumulated.rend());

    const auto& overlaps = detector.get_overlap_tester();
    std::vector<dlib::rect_detection> result;

    for (const auto& candidate : accumulated)
    {
        const bool covered = std::any_of (result.begin(), result.end(),
                                          [&] (const dlib::rect_detection& kept) { return overlaps (kept.rect, candidate.rect); });

        if (! covered)
            result.push_back (candidate);
    }

    return result;
}
