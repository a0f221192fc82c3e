#pragma once

// Photo files for the decoding tests: encoded by the image library, or with a header that claims
// another size than the data holds.

#include "tests/engine/EngineTestImages.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <tiffio.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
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

inline void putLittleEndian (std::vector<uchar>& bytes, size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + (size_t) i] = (uchar) (value >> (8 * i));
}

inline std::vector<uchar> bytesOf (const std::string& text)
{
    return { text.begin(), text.end() };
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

// An 8-bit RGB PNG of one grey level, deflated row by row: a picture of hundreds of megabytes in
// a few hundred kilobytes, made without ever holding its pixels.
inline std::vector<uchar> uniformPng (std::uint32_t width, std::uint32_t height)
{
    std::vector<uchar> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    const auto addChunk = [&png] (const char* type, const std::vector<uchar>& data)
    {
        std::vector<uchar> chunk (12 + data.size());
        putBigEndian (chunk, 0, (std::uint32_t) data.size(), 4);
        std::copy_n (type, 4, chunk.begin() + 4);
        std::copy (data.begin(), data.end(), chunk.begin() + 8);
        putBigEndian (chunk, 8 + data.size(), crc32 (chunk.data() + 4, 4 + data.size()), 4);
        png.insert (png.end(), chunk.begin(), chunk.end());
    };

    std::vector<uchar> header (13, 0);
    putBigEndian (header, 0, width, 4);
    putBigEndian (header, 4, height, 4);
    header[8] = 8; // bits a sample
    header[9] = 2; // RGB
    addChunk ("IHDR", header);

    // Each row: filter type 0, then its samples.
    std::vector<uchar> row (1 + 3 * (size_t) width, 128);
    row[0] = 0;
    std::vector<uchar> deflated;
    std::vector<uchar> buffer (1 << 16);

    z_stream stream {};
    EXPECT_EQ (deflateInit (&stream, 9), Z_OK);

    for (std::uint32_t y = 0; y <= height; ++y)
    {
        const bool last = y == height;
        stream.next_in = last ? nullptr : row.data();
        stream.avail_in = last ? 0 : (uInt) row.size();

        do
        {
            stream.next_out = buffer.data();
            stream.avail_out = (uInt) buffer.size();
            deflate (&stream, last ? Z_FINISH : Z_NO_FLUSH);
            deflated.insert (deflated.end(), buffer.data(), stream.next_out);
        } while (stream.avail_out == 0);
    }

    deflateEnd (&stream);
    addChunk ("IDAT", deflated);
    addChunk ("IEND", {});
    return png;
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

// One entry of a TIFF directory whose value (SHORT or LONG) is held in the entry itself.
struct TiffEntry
{
    std::uint16_t tag, type;
    std::uint32_t value;
};

// Where the first entry with this tag lies in the first directory of a little-endian TIFF.
inline size_t tiffEntryPosition (const std::vector<uchar>& tiff, std::uint16_t tag)
{
    const auto number = [&tiff] (size_t at, int count)
    {
        std::uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = (value << 8) | tiff.at (at + (size_t) i);
        return value;
    };

    const size_t directory = number (4, 4);

    for (size_t i = 0, entries = number (directory, 2); i < entries; ++i)
        if (number (directory + 2 + 12 * i, 2) == tag)
            return directory + 2 + 12 * i;

    ADD_FAILURE() << "no entry " << tag;
    return 0;
}

// The little-endian TIFF the library wrote, with further entries in its first directory, each
// placed after the entries with the same tag (the directory is written anew at the file's end).
inline std::vector<uchar> tiffWithExtraEntries (std::vector<uchar> tiff, const std::vector<TiffEntry>& extra)
{
    const auto number = [&tiff] (size_t at, int count)
    {
        std::uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = (value << 8) | tiff[at + (size_t) i];
        return value;
    };

    EXPECT_EQ (tiff.at (0), 'I');
    const size_t directory = number (4, 4);
    std::vector<std::array<uchar, 12>> entries (number (directory, 2));

    for (size_t i = 0; i < entries.size(); ++i)
        std::copy_n (tiff.begin() + (std::ptrdiff_t) (directory + 2 + 12 * i), 12, entries[i].begin());

    for (const auto& entry : extra)
    {
        std::vector<uchar> bytes (12, 0);
        putLittleEndian (bytes, 0, entry.tag, 2);
        putLittleEndian (bytes, 2, entry.type, 2);
        putLittleEndian (bytes, 4, 1, 4);
        putLittleEndian (bytes, 8, entry.value, entry.type == 3 ? 2 : 4);

        auto position = entries.begin();
        while (position != entries.end() && ((*position)[0] | (*position)[1] << 8) <= entry.tag)
            ++position;

        std::array<uchar, 12> packed {};
        std::copy (bytes.begin(), bytes.end(), packed.begin());
        entries.insert (position, packed);
    }

    if (tiff.size() % 2 != 0)
        tiff.push_back (0);

    const auto newDirectory = tiff.size();
    tiff.resize (newDirectory + 2 + 12 * entries.size() + 4, 0);
    putLittleEndian (tiff, newDirectory, (std::uint32_t) entries.size(), 2);

    for (size_t i = 0; i < entries.size(); ++i)
        std::copy (entries[i].begin(), entries[i].end(), tiff.begin() + (std::ptrdiff_t) (newDirectory + 2 + 12 * i));

    putLittleEndian (tiff, 4, (std::uint32_t) newDirectory, 4);
    return tiff;
}

// A JPEG with the bytes FF 00 00 04 right after its start marker. The JPEG library takes FF 00 for
// stuffed data and scans on for a marker: it finds an APP1 segment that hides a frame header of
// 16 x 16 and then reads the JPEG's own frame. A reader that takes FF 00 for a marker with a
// segment of 4 bytes lands on the 16 x 16 frame instead.
inline std::vector<uchar> jpegWithStuffedBytesAfterStart (const std::vector<uchar>& jpeg)
{
    std::vector<uchar> bytes { 0xff, 0xd8, 0xff, 0x00, 0x00, 0x04, 0xff, 0xe1 };

    // The APP1 segment's length is the bytes FF C0 that begin the frame header: 65472.
    const std::vector<uchar> frame { 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10, 0x03,
                                     0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01 };
    bytes.insert (bytes.end(), frame.begin(), frame.end());
    bytes.resize (8 + 0xffc0, 0);

    bytes.insert (bytes.end(), jpeg.begin() + 2, jpeg.end());
    return bytes;
}

// A PNG with a chunk of that type and data inserted after its header, whose length field claims
// claimedLength bytes (its checksum is the data's).
inline std::vector<uchar> pngWithChunkAfterHeader (std::vector<uchar> png, const char* type,
                                                   const std::vector<uchar>& data, std::uint32_t claimedLength)
{
    std::vector<uchar> chunk (12 + data.size());
    putBigEndian (chunk, 0, claimedLength, 4);
    std::copy_n (type, 4, chunk.begin() + 4);
    std::copy (data.begin(), data.end(), chunk.begin() + 8);
    putBigEndian (chunk, 8 + data.size(), crc32 (chunk.data() + 4, 4 + data.size()), 4);

    const auto afterHeader = png.begin() + 8 + 25; // signature, IHDR
    png.insert (afterHeader, chunk.begin(), chunk.end());
    return png;
}

// count bytes of one value, deflated (zlib format, as TIFF's Deflate) a megabyte at a time.
inline std::vector<uchar> deflatedRepeats (uchar value, std::uint64_t count)
{
    const std::vector<uchar> block (1 << 20, value);
    std::vector<uchar> deflated, buffer (1 << 16);
    z_stream stream {};
    EXPECT_EQ (deflateInit (&stream, 9), Z_OK);

    for (auto left = count;;)
    {
        const auto take = (uInt) std::min<std::uint64_t> (left, block.size());
        left -= take;
        stream.next_in = const_cast<uchar*> (block.data());
        stream.avail_in = take;

        do
        {
            stream.next_out = buffer.data();
            stream.avail_out = (uInt) buffer.size();
            deflate (&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            deflated.insert (deflated.end(), buffer.data(), stream.next_out);
        } while (stream.avail_out == 0);

        if (left == 0)
            break;
    }

    deflateEnd (&stream);
    return deflated;
}

// An 8-bit RGB TIFF of width x height, Deflate compressed, written by libtiff: writePieces sets
// the layout (tiles or strips) and writes them.
inline std::vector<uchar> tiffWrittenByLibtiff (std::uint32_t width, std::uint32_t height,
                                                const std::function<void (TIFF*)>& writePieces)
{
    const juce::TemporaryFile temporary (".tif");

    {
        const std::unique_ptr<TIFF, decltype (&TIFFClose)> tiff (
            TIFFOpen (temporary.getFile().getFullPathName().toRawUTF8(), "w"), TIFFClose);

        if (tiff == nullptr)
        {
            ADD_FAILURE() << "libtiff cannot write " << temporary.getFile().getFullPathName();
            return {};
        }

        TIFFSetField (tiff.get(), TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField (tiff.get(), TIFFTAG_IMAGELENGTH, height);
        TIFFSetField (tiff.get(), TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField (tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField (tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField (tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField (tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        writePieces (tiff.get());
    }

    juce::MemoryBlock block;
    EXPECT_TRUE (temporary.getFile().loadFileAsData (block));
    return { static_cast<const uchar*> (block.getData()), static_cast<const uchar*> (block.getData()) + block.getSize() };
}

// The picture (8-bit B, G, R) in tiles of that size, with zeros where they reach past it.
inline std::vector<uchar> tiledTiff (const cv::Mat& picture, std::uint32_t tileWidth, std::uint32_t tileLength)
{
    cv::Mat rgb;
    cv::cvtColor (picture, rgb, cv::COLOR_BGR2RGB);

    return tiffWrittenByLibtiff ((std::uint32_t) rgb.cols, (std::uint32_t) rgb.rows, [&] (TIFF* tiff)
    {
        TIFFSetField (tiff, TIFFTAG_TILEWIDTH, tileWidth);
        TIFFSetField (tiff, TIFFTAG_TILELENGTH, tileLength);
        std::vector<uchar> tile ((size_t) tileWidth * tileLength * 3);

        for (int top = 0; top < rgb.rows; top += (int) tileLength)
        {
            for (int left = 0; left < rgb.cols; left += (int) tileWidth)
            {
                std::fill (tile.begin(), tile.end(), 0);
                const auto columns = std::min ((int) tileWidth, rgb.cols - left);

                for (int y = 0; y < (int) tileLength && top + y < rgb.rows; ++y)
                    std::copy_n (rgb.ptr<uchar> (top + y) + 3 * left, 3 * columns, tile.begin() + 3 * (std::ptrdiff_t) tileWidth * y);

                EXPECT_GE (TIFFWriteTile (tiff, tile.data(), (std::uint32_t) left, (std::uint32_t) top, 0, 0), 0);
            }
        }
    });
}

// A TIFF of width x height in one tile of side x side of one grey level, deflated as it is
// written: a tile of hundreds of megabytes in a few hundred kilobytes, never held whole.
inline std::vector<uchar> tiffInOneUniformTile (std::uint32_t width, std::uint32_t height, std::uint32_t side)
{
    return tiffWrittenByLibtiff (width, height, [side] (TIFF* tiff)
    {
        TIFFSetField (tiff, TIFFTAG_TILEWIDTH, side);
        TIFFSetField (tiff, TIFFTAG_TILELENGTH, side);
        EXPECT_EQ (TIFFNumberOfTiles (tiff), 1u);
        auto data = deflatedRepeats (128, (std::uint64_t) side * side * 3);
        EXPECT_GE (TIFFWriteRawTile (tiff, 0, data.data(), (tmsize_t) data.size()), 0);
    });
}

// The picture in strips of rowsPerStrip rows; more rows than the picture has make one strip.
inline std::vector<uchar> stripedTiff (const cv::Mat& picture, std::uint32_t rowsPerStrip)
{
    cv::Mat rgb;
    cv::cvtColor (picture, rgb, cv::COLOR_BGR2RGB);

    return tiffWrittenByLibtiff ((std::uint32_t) rgb.cols, (std::uint32_t) rgb.rows, [&] (TIFF* tiff)
    {
        TIFFSetField (tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

        for (int y = 0; y < rgb.rows; ++y)
            EXPECT_GE (TIFFWriteScanline (tiff, rgb.ptr<uchar> (y), (std::uint32_t) y, 0), 0);
    });
}

} // namespace engine_test
