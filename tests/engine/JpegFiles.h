#pragma once

// JPEGs written with the JPEG library itself, in the layouts that decide what decoding them holds
// and how long it takes: one scan of every component, progressive, one scan per component, and
// files of many scans.

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace engine_test
{
enum class JpegScanLayout
{
    interleaved,      // one scan of every component, as cameras write them
    progressive,      // the library's default progression (10 scans for colour, 6 for grey)
    onePerComponent,  // sequential, each component in a scan of its own
};

struct JpegLayout
{
    JpegScanLayout scans;
    J_COLOR_SPACE colours = JCS_RGB; // JCS_RGB (stored as YCbCr), JCS_GRAYSCALE or JCS_CMYK
    int horizontal = 2, vertical = 2; // the first component's sampling factors; the others' are 1
    int restartRows = 0;              // a restart marker after every so many rows of blocks; 0: none
};

namespace detail
{
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

inline void jumpOnError (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

// The sample at (x, y) of component c: gentle slopes, so that large pictures take little space.
inline JSAMPLE smoothSample (int x, int y, int c)
{
    return (JSAMPLE) ((x / 7 + y / 5 + 40 * c) & 0xff);
}
} // namespace detail

// A picture of any size in the given layout, written row by row.
inline std::vector<uchar> writeJpeg (int width, int height, const JpegLayout& layout)
{
    jpeg_compress_struct info {};
    detail::JpegErrors errors {};
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = detail::jumpOnError;

    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    std::vector<uchar> bytes;
    const int components = layout.colours == JCS_GRAYSCALE ? 1 : layout.colours == JCS_CMYK ? 4 : 3;
    std::vector<JSAMPLE> row ((size_t) width * (size_t) components);
    std::vector<jpeg_scan_info> scanPerComponent ((size_t) components);

    if (setjmp (errors.jump) == 0)
    {
        jpeg_create_compress (&info);
        jpeg_mem_dest (&info, &output, &outputSize);
        info.image_width = (JDIMENSION) width;
        info.image_height = (JDIMENSION) height;
        info.input_components = components;
        info.in_color_space = layout.colours;
        jpeg_set_defaults (&info);
        jpeg_set_quality (&info, 90, TRUE);
        info.restart_in_rows = layout.restartRows;
        info.comp_info[0].h_samp_factor = layout.horizontal;
        info.comp_info[0].v_samp_factor = layout.vertical;

        for (int c = 1; c < components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;

        if (layout.scans == JpegScanLayout::progressive)
            jpeg_simple_progression (&info);

        if (layout.scans == JpegScanLayout::onePerComponent)
        {
            for (int c = 0; c < components; ++c)
                scanPerComponent[(size_t) c] = { 1, { c }, 0, 63, 0, 0 };

            info.scan_info = scanPerComponent.data();
            info.num_scans = components;
        }

        jpeg_start_compress (&info, TRUE);

        while (info.next_scanline < info.image_height)
        {
            const auto y = (int) info.next_scanline;

            for (int x = 0; x < width; ++x)
                for (int c = 0; c < components; ++c)
                    row[(size_t) (x * components + c)] = detail::smoothSample (x, y, c);

            JSAMPROW rows[] = { row.data() };
            jpeg_write_scanlines (&info, rows, 1);
        }

        jpeg_finish_compress (&info);
        bytes.assign (output, output + outputSize);
    }
    else
    {
        ADD_FAILURE() << "the JPEG library could not write the picture";
    }

    jpeg_destroy_compress (&info);
    std::free (output);
    return bytes;
}

// Where the last scan begins: the last FF DA in a JPEG (an FF in a scan's data is stuffed).
inline std::vector<uchar>::iterator lastScan (std::vector<uchar>& jpeg)
{
    EXPECT_TRUE (jpeg.size() > 4 && jpeg[jpeg.size() - 2] == 0xff && jpeg.back() == 0xd9);
    auto last = jpeg.end();

    for (auto i = jpeg.begin(); i + 1 < jpeg.end(); ++i)
        if (i[0] == 0xff && i[1] == 0xda)
            last = i;

    return last;
}

// The JPEG with its last scan given copies more times, just before the image's end: a file of many
// scans that the library decodes, each over the whole picture (it warns that the progression makes
// no sense, and goes on).
inline std::vector<uchar> withLastScanRepeated (std::vector<uchar> jpeg, int copies)
{
    const auto end = jpeg.end() - 2;
    const std::vector<uchar> scan (lastScan (jpeg), end);
    std::vector<uchar> repeated;

    for (int i = 0; i < copies; ++i)
        repeated.insert (repeated.end(), scan.begin(), scan.end());

    jpeg.insert (end, repeated.begin(), repeated.end());
    return jpeg;
}

// The JPEG with bytes put in just before its last scan.
inline std::vector<uchar> withBytesBeforeLastScan (std::vector<uchar> jpeg, const std::vector<uchar>& bytes)
{
    jpeg.insert (lastScan (jpeg), bytes.begin(), bytes.end());
    return jpeg;
}

// What the JPEG library itself does with a file when it decodes it reduced by 8: the bytes of the
// whole-picture arrays it asks its memory manager for (its coefficient buffer), and the scans it
// reads.
struct JpegLibraryDecoding
{
    std::uint64_t wholePictureArrayBytes = 0;
    int scans = 0;
    bool decoded = false;
};

namespace detail
{
inline std::uint64_t requestedArrayBytes = 0;
inline jvirt_barray_ptr (*requestArray) (j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION) = nullptr;

inline jvirt_barray_ptr countingRequestArray (j_common_ptr info, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                              JDIMENSION rows, JDIMENSION maxAccess)
{
    requestedArrayBytes += (std::uint64_t) blocksPerRow * rows * sizeof (JBLOCK);
    return requestArray (info, pool, preZero, blocksPerRow, rows, maxAccess);
}
} // namespace detail

inline JpegLibraryDecoding decodeWithTheJpegLibrary (const std::vector<uchar>& jpeg)
{
    jpeg_decompress_struct info {};
    detail::JpegErrors errors {};
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = detail::jumpOnError;
    errors.manager.emit_message = [] (j_common_ptr, int) {};
    JpegLibraryDecoding result;
    detail::requestedArrayBytes = 0;
    std::vector<JSAMPLE> row;

    if (setjmp (errors.jump) == 0)
    {
        jpeg_create_decompress (&info);
        detail::requestArray = info.mem->request_virt_barray;
        info.mem->request_virt_barray = detail::countingRequestArray;
        jpeg_mem_src (&info, jpeg.data(), (unsigned long) jpeg.size());
        jpeg_read_header (&info, TRUE);
        info.scale_num = 1;
        info.scale_denom = 8;
        jpeg_start_decompress (&info);
        row.resize ((size_t) info.output_width * (size_t) info.output_components);

        while (info.output_scanline < info.output_height)
        {
            JSAMPROW rows[] = { row.data() };
            jpeg_read_scanlines (&info, rows, 1);
        }

        jpeg_finish_decompress (&info);
        result.scans = info.input_scan_number;
        result.decoded = true;
    }

    result.wholePictureArrayBytes = detail::requestedArrayBytes;
    jpeg_destroy_decompress (&info);
    return result;
}
} // namespace engine_test
