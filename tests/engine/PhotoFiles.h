#pragma once

// Photo files for the decoding tests: encoded by the image library, or with a header that claims
// another size than the data holds.

#include "tests/engine/EngineTestImages.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <fstream>
#include <vector>

namespace engine_test
{
inline std::vector<uchar> encode (const char* extension, const cv::Mat& mat)
{
    std::vector<uchar> bytes;
    EXPECT_TRUE (cv::imencode (extension, mat, bytes));
    return bytes;
}

inline juce::File writeFile (const juce::File& folder, const juce::String& name, const std::vector<uchar>& bytes)
{
    const auto file = folder.getChildFile (name);
    std::ofstream stream (file.getFullPathName().toStdString(), std::ios::binary);
    stream.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
    return file;
}

inline std::uint32_t crc32 (const uchar* data, size_t size)
{
    std::uint32_t crc = 0xffffffffu;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }

    return ~crc;
}

inline void putBigEndian (std::vector<uchar>& bytes, size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + (size_t) i] = (uchar) (value >> (8 * (count - 1 - i)));
}

// A PNG whose header claims another size (the header's checksum made to match).
inline std::vector<uchar> pngClaimingSize (std::uint32_t width, std::uint32_t height)
{
    auto bytes = encode (".png", makeRandomMat (4, 4, 1));
    putBigEndian (bytes, 16, width, 4);
    putBigEndian (bytes, 20, height, 4);
    putBigEndian (bytes, 29, crc32 (bytes.data() + 12, 17), 4);
    return bytes;
}

// A JPEG whose frame header claims another size.
inline std::vector<uchar> jpegClaimingSize (std::uint16_t width, std::uint16_t height)
{
    auto bytes = encode (".jpg", makeRandomMat (16, 16, 2));

    for (size_t i = 2; i + 9 < bytes.size(); ++i)
    {
        if (bytes[i] == 0xff && bytes[i + 1] == 0xc0)
        {
            putBigEndian (bytes, i + 5, height, 2);
            putBigEndian (bytes, i + 7, width, 2);
            return bytes;
        }
    }

    ADD_FAILURE() << "no frame header";
    return bytes;
}

// Inserts an Exif segment with the given orientation right after the JPEG's start marker.
inline std::vector<uchar> withExifOrientation (std::vector<uchar> jpeg, std::uint8_t orientation)
{
    const std::vector<uchar> segment {
        0xff, 0xe1, 0x00, 0x22,                         // APP1, 34 bytes
        'E', 'x', 'i', 'f', 0, 0,
        'I', 'I', 0x2a, 0x00, 0x08, 0x00, 0x00, 0x00,   // little-endian TIFF, first IFD at 8
        0x01, 0x00,                                     // one entry
        0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, // Orientation, SHORT, count 1
        orientation, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00                          // no next IFD
    };

    jpeg.insert (jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

} // namespace engine_test
