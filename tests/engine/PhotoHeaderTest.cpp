/*
 * Checks the photo header reader and the decoders built on it against files made byte by byte.
 * Each test builds the file's bytes with the helpers from PhotoFiles.h or the local ones, writes
 * them into a temporary folder, then compares readPhotoHeader's format and size with the expected
 * ones and checks that decodeImageFile or decodePhotoFile either decodes the picture or returns an
 * empty matrix. Many cases also run cv::imdecode on the same bytes, to show that OpenCV alone
 * would accept them and that the refusal comes from the engine. The memory checks read the peak
 * resident size, VmHWM, from /proc/self/status, and the tests also use POSIX truncate, symlink and
 * mkfifo.
 */
#include "engine/ImageConversion.h"
#include "engine/PhotoFile.h"
#include "engine/PhotoHeader.h"
#include "engine/ProcFields.h"
#include "tests/engine/JpegFiles.h"
#include "tests/engine/PhotoFiles.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace engine_test;

namespace
{
// Opens the path as a PhotoFile and returns its header; an empty optional means the file was
// refused, whether it is a folder, missing, of another format or has a broken header.
std::optional<PhotoHeader> readPhotoHeader (const juce::String& path)
{
    return PhotoFile (path).getHeader();
}

// Takes a by value and appends b to that copy, so cases can be built inline as bytesOf (...) +
// pixels without changing either operand.
std::vector<uchar> operator+ (std::vector<uchar> a, const std::vector<uchar>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Like encode, but passes OpenCV's imwrite parameters as flag, value pairs; a failed encoding is
// reported with the extension and gives empty bytes.
std::vector<uchar> encodeWith (const char* extension, const cv::Mat& mat, std::vector<int> parameters)
{
    std::vector<uchar> bytes;
    EXPECT_TRUE (cv::imencode (extension, mat, bytes, parameters)) << extension;
    return bytes;
}

// A BMP stored top-down (negative height), as other writers make them.
std::vector<uchar> topDownBmp (const cv::Mat& mat)
{
    // Flips the rows before encoding, so the bottom-up rows the encoder stores come out in the
    // picture's own order when they are read top-down.
    cv::Mat flipped;
    cv::flip (mat, flipped, 0);
    auto bytes = encode (".bmp", flipped);
    // Offset 22 is the info header's height field; for 23 rows it becomes 0xFFFFFFE9, the 32-bit
    // pattern of -23, which marks the rows as stored top-down.
    putLittleEndian (bytes, 22, (std::uint32_t) -mat.rows, 4);
    return bytes;
}

// Big-endian TIFF header whose only directory has the size as LONG width and SHORT height.
std::vector<uchar> bigEndianTiffHeader (std::uint32_t width, std::uint16_t height)
{
    // "MM" marks big-endian, then 42 and the first directory at offset 8, holding 2 entries; the
    // size is the 8-byte header, the 2-byte count, two 12-byte entries and a 4-byte next-directory
    // offset left at zero.
    std::vector<uchar> bytes { 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 2 };
    bytes.resize (10 + 2 * 12 + 4, 0);
    const size_t first = 10, second = 22;
    // Width goes in as a LONG so that values above 65535 fit, as with 70000 in the test; the
    // height is a SHORT, held in the first two bytes of the entry's value field.
    putBigEndian (bytes, first, 256, 2);
    putBigEndian (bytes, first + 2, 4, 2);
    putBigEndian (bytes, first + 4, 1, 4);
    putBigEndian (bytes, first + 8, width, 4);
    putBigEndian (bytes, second, 257, 2);
    putBigEndian (bytes, second + 2, 3, 2);
    putBigEndian (bytes, second + 4, 1, 4);
    putBigEndian (bytes, second + 8, height, 2);
    return bytes;
}

// A JPEG whose frame header comes after a large application segment (as with big EXIF data).
std::vector<uchar> jpegWithLargeSegment (const cv::Mat& mat)
{
    auto jpeg = encode (".jpg", mat);
    // Length 0xFFFF counts its own two bytes, so the segment is 2 marker bytes plus 65535 more;
    // inserted right after the start marker, it pushes the frame header past the first 64 KB of
    // the file.
    std::vector<uchar> segment { 0xff, 0xe2, 0xff, 0xff };
    segment.resize (2 + 0xffff, 'x');
    jpeg.insert (jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}
} // namespace

TEST (PhotoHeader, readsTheSizeOfEveryFormatThatReachesTheDecoder)
{
    testing_support::TemporaryFolder temporary;
    const auto colour = makeRandomMat (37, 23, 5);
    cv::Mat grey;
    cv::cvtColor (colour, grey, cv::COLOR_BGR2GRAY);
    cv::Mat radiance;
    colour.convertTo (radiance, CV_32FC3, 1.0 / 255.0);

    // The pixel bytes of a 37 x 23 P6 picture, all 128, for the PPM whose header is written by
    // hand.
    const auto pixels = std::vector<uchar> (37 * 23 * 3, 128);

    const struct
    {
        const char* what;
        std::vector<uchar> bytes;
        PhotoFormat format;
        std::uint32_t width, height;
        // The false cases claim sizes whose pixels the file cannot hold, so only the header is
        // checked for them.
        bool decodes; // the decoder takes the file, at that size
    } cases[] = {
        { "JPEG", encode (".jpg", colour), PhotoFormat::jpeg, 37, 23, true },
        { "JPEG after a 64 KB segment", jpegWithLargeSegment (colour), PhotoFormat::jpeg, 37, 23, true },
        { "progressive JPEG", encodeWith (".jpg", colour, { cv::IMWRITE_JPEG_PROGRESSIVE, 1 }), PhotoFormat::jpeg, 37, 23, true },
        { "JPEG claiming 30000 x 30000", jpegClaimingSize (30000, 30000), PhotoFormat::jpeg, 30000, 30000, false },
        { "PNG", encode (".png", colour), PhotoFormat::png, 37, 23, true },
        { "PNG claiming 20000 x 20000", pngClaimingSize (20000, 20000), PhotoFormat::png, 20000, 20000, false },
        { "little-endian TIFF", encode (".tiff", colour), PhotoFormat::tiff, 37, 23, true },
        { "big-endian TIFF header", bigEndianTiffHeader (70000, 500), PhotoFormat::tiff, 70000, 500, false },
        { "BMP", encode (".bmp", colour), PhotoFormat::bmp, 37, 23, true },
        { "top-down BMP", topDownBmp (colour), PhotoFormat::bmp, 37, 23, true },
        { "OS/2 BMP header", bytesOf (std::string ("BM") + std::string (12, '\0')) + std::vector<uchar> { 12, 0, 0, 0, 0x34, 0x12, 0x78, 0x56, 1, 0, 24, 0 },
          PhotoFormat::bmp, 0x1234, 0x5678, false },
        { "Sun raster", encode (".ras", colour), PhotoFormat::sunRaster, 37, 23, true },
        { "binary PPM", encode (".ppm", colour), PhotoFormat::portableAnymap, 37, 23, true },
        { "ASCII PGM", encodeWith (".pgm", grey, { cv::IMWRITE_PXM_BINARY, 0 }), PhotoFormat::portableAnymap, 37, 23, true },
        { "PPM with comments", bytesOf ("P6\n# made by hand\n37 # width\n 23\n255\n") + pixels, PhotoFormat::portableAnymap, 37, 23, true },
        { "PBM", encode (".pbm", grey), PhotoFormat::portableAnymap, 37, 23, true },
        { "PAM", encode (".pam", colour), PhotoFormat::pam, 37, 23, true },
        { "Radiance HDR", encode (".hdr", radiance), PhotoFormat::radianceHdr, 37, 23, true },
        { "Radiance HDR with the other signature", bytesOf ("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 9000 +X 12000\n"),
          PhotoFormat::radianceHdr, 12000, 9000, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case goes to the same name without an extension, so the format must come from the
        // bytes; each write truncates and replaces the previous case's file.
        const auto file = writeFile (temporary.folder, "photo", c.bytes);
        const auto header = readPhotoHeader (file.getFullPathName());

        ASSERT_TRUE (header.has_value());
        EXPECT_EQ (header->format, c.format);
        EXPECT_EQ (header->width, c.width);
        EXPECT_EQ (header->height, c.height);

        // The decoded size must agree with the header, so a file the header reader passes is one
        // the decoder reads at that size.
        if (c.decodes)
        {
            const auto decoded = decodeImageFile (file.getFullPathName());
            EXPECT_EQ (decoded.cols, (int) c.width);
            EXPECT_EQ (decoded.rows, (int) c.height);
        }
    }
}

TEST (PhotoHeader, otherFormatsAndBrokenHeadersNeverReachTheDecoder)
{
    testing_support::TemporaryFolder temporary;
    const auto colour = makeRandomMat (64, 48, 9);
    cv::Mat floats;
    colour.convertTo (floats, CV_32FC3, 1.0 / 255.0);

    // DICOM: a 128-byte preamble, then "DICM".
    auto dicom = std::vector<uchar> (128, 0) + bytesOf ("DICM");
    dicom.resize (400, 0);

    // A PAM header with "DICM" where the DICOM reader looks, which the library tries first.
    auto pamDicom = encode (".pam", colour);
    // copy_n takes four characters and leaves out the string's terminating null, so the PAM keeps
    // its length.
    std::copy_n ("DICM", 4, pamDicom.begin() + 128);

    auto cutPng = encode (".png", colour);
    // 20 bytes keep the signature and the header chunk's length, type and width, but cut off the
    // height and everything after.
    cutPng.resize (20);

    const struct
    {
        const char* what;
        std::vector<uchar> bytes;
        bool libraryWouldDecode; // shows that the refusal is ours, not the library's
    } cases[] = {
        { "WebP", encode (".webp", colour), true },
        { "JPEG 2000", encode (".jp2", colour), true },
        { "PFM", encode (".pfm", floats), true },
        { "OpenEXR signature", std::vector<uchar> { 0x76, 0x2f, 0x31, 0x01, 2, 0, 0, 0 } + bytesOf (std::string (200, '\0')), false },
        { "JPEG 2000 codestream signature", std::vector<uchar> { 0xff, 0x4f, 0xff, 0x51 } + bytesOf (std::string (200, '\0')), false },
        { "DICOM", dicom, false },
        { "PAM that the DICOM reader would take", pamDicom, false },
        { "PNG cut in its header", cutPng, false },
        { "JPEG with its scan before any frame", std::vector<uchar> { 0xff, 0xd8, 0xff, 0xda, 0, 2 }, false },
        { "PPM without a height", bytesOf ("P6\n37\n"), false },
        { "PAM without ENDHDR", bytesOf ("P7\nWIDTH 4\nHEIGHT 4\n"), false },
        { "Radiance HDR turned on its side", bytesOf ("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n+X 30 -Y 20\n"), false },
        { "BMP claiming no width", bytesOf (std::string ("BM") + std::string (12, '\0')) + std::vector<uchar> { 40, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0 }, false },
        { "text", bytesOf ("P is for photo, but this is not one."), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Named .jpg for every case, so a refusal cannot come from the extension disagreeing with
        // the content.
        const auto file = writeFile (temporary.folder, "photo.jpg", c.bytes);

        EXPECT_FALSE (readPhotoHeader (file.getFullPathName()).has_value());
        EXPECT_TRUE (decodeImageFile (file.getFullPathName()).empty());

        if (c.libraryWouldDecode)
            EXPECT_FALSE (cv::imdecode (c.bytes, cv::IMREAD_COLOR).empty());
    }

    // A folder and a missing file give no header either.
    EXPECT_FALSE (readPhotoHeader (temporary.folder.getFullPathName()).has_value());
    EXPECT_FALSE (readPhotoHeader (temporary.folder.getChildFile ("missing.png").getFullPathName()).has_value());
}

TEST (PhotoHeader, headersThatTheDecoderWouldReadOtherwiseAreRefused)
{
    testing_support::TemporaryFolder temporary;
    const auto colour = makeRandomMat (300, 200, 8);
    const auto tiff = encode (".tiff", colour);
    const auto webpTiff = encodeWith (".tiff", colour, { cv::IMWRITE_TIFF_COMPRESSION, 50001 });

    // WebP given once per sample, the three values stored apart from the entry, at an offset whose
    // low 16 bits read as "none".
    auto perSampleWebp = webpTiff;
    // 259 is the compression tag; the entry is rewritten to a count of 3, with its value field now
    // an offset to where the three SHORTs lie.
    const auto compression = tiffEntryPosition (perSampleWebp, 259);
    putLittleEndian (perSampleWebp, compression + 4, 3, 4);
    putLittleEndian (perSampleWebp, compression + 8, 0x10001, 4);
    // The file is resized to end just after the three values written at offset 0x10001; a reader
    // that took the entry's value field as the SHORT itself would read its low 16 bits, 1.
    perSampleWebp.resize (0x10001 + 6, 0);
    for (size_t i = 0; i < 3; ++i)
        putLittleEndian (perSampleWebp, 0x10001 + 2 * i, 50001, 2);

    const struct
    {
        const char* what;
        std::vector<uchar> bytes;
    } cases[] = {
        // libtiff takes the first of a repeated tag.
        { "TIFF repeating its size", tiffWithExtraEntries (tiff, { { 256, 3, 12 }, { 257, 3, 14 } }) },
        { "TIFF repeating its width with the same value", tiffWithExtraEntries (tiff, { { 256, 4, 300 } }) },
        { "TIFF repeating its compression, WebP then none", tiffWithExtraEntries (webpTiff, { { 259, 3, 1 } }) },
        { "TIFF giving its compression per sample", perSampleWebp },
        // libjpeg skips FF 00 as stuffed data and reads on.
        { "JPEG with stuffed bytes after its start", jpegWithStuffedBytesAfterStart (encode (".jpg", colour)) },
        // The library's PNM reader takes the character after a number as its end, whatever it is.
        { "PPM whose size is interrupted by #", bytesOf ("P6\n300#200\n255\n") + std::vector<uchar> (300 * 200 * 3, 90) },
        { "TIFF repeating its tile width", tiffWithExtraEntries (tiledTiff (colour, 256, 256), { { 322, 3, 16 } }) },
    };

    // In each case the engine's reading of the header could differ from the decoding library's, so
    // the engine refuses them all, though OpenCV reads each as 300 x 200.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The library alone reads each of them as the 300 x 200 picture they hold.
        EXPECT_EQ (cv::imdecode (c.bytes, cv::IMREAD_COLOR).size(), colour.size());

        const auto file = writeFile (temporary.folder, "photo", c.bytes);
        EXPECT_FALSE (readPhotoHeader (file.getFullPathName()).has_value());
        EXPECT_TRUE (decodeImageFile (file.getFullPathName()).empty());
    }
}

TEST (PhotoHeader, tiffReachesTheDecoderOnlyWithTheCompressionsAPhotoNeeds)
{
    const auto colour = makeRandomMat (40, 30, 3);

    const struct
    {
        const char* what;
        int compression;
        bool allowed;
    } cases[] = {
        { "none", 1, true },
        { "LZW", 5, true },
        { "JPEG", 7, true },
        { "Deflate", 8, true },
        { "PackBits", 32773, true },
        { "old Deflate code", 32946, true },
        { "WebP", 50001, false },
        { "ZSTD", 50000, false },
        { "LZMA", 34925, false },
    };

    testing_support::TemporaryFolder temporary;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // OpenCV writes the TIFF with the given compression code, so every case starts from a file
        // the library can read back.
        const auto bytes = encodeWith (".tiff", colour, { cv::IMWRITE_TIFF_COMPRESSION, c.compression });
        const auto file = writeFile (temporary.folder, "photo.tif", bytes);

        // The library itself decodes every one of them: the refusals are ours.
        ASSERT_FALSE (cv::imdecode (bytes, cv::IMREAD_COLOR).empty());

        // Only the first six codes are accepted: the header is refused and the decoder returns an
        // empty matrix for WebP, ZSTD and LZMA.
        EXPECT_EQ (readPhotoHeader (file.getFullPathName()).has_value(), c.allowed);
        const auto decoded = decodeImageFile (file.getFullPathName());
        EXPECT_EQ (decoded.empty(), ! c.allowed);

        if (c.allowed)
            EXPECT_EQ (decoded.size(), colour.size());
    }
}

TEST (PhotoHeader, aPngIsReadOnlyWhenEachOfItsChunksFitsInTheFile)
{
    testing_support::TemporaryFolder temporary;
    const auto png = encode (".png", makeRandomMat (3, 2, 7));
    // 33 bytes: the 8-byte signature and the 25-byte header chunk, that is length, type, 13 bytes
    // of data and checksum, with no picture and no end chunk.
    const std::vector<uchar> signatureAndHeader (png.begin(), png.begin() + 33);
    const auto text = bytesOf ("Comment");

    const struct
    {
        const char* what;
        std::vector<uchar> bytes;
        bool read;
    } cases[] = {
        { "a text chunk between the header and the picture", pngWithChunkAfterHeader (png, "tEXt", text, 7), true },
        // The file may end between chunks (the decoder then finds no picture), not inside one.
        { "ending with a text chunk", pngWithChunkAfterHeader (signatureAndHeader, "tEXt", text, 7), true },
        { "ending with a text chunk one byte short", pngWithChunkAfterHeader (signatureAndHeader, "tEXt", text, 8), false },
        { "a text chunk claiming the 2 GB that PNG allows", pngWithChunkAfterHeader (png, "iTXt", text, 0x7fffffff), false },
        { "a text chunk claiming 1 GB", pngWithChunkAfterHeader (png, "zTXt", text, 0x3fffffff), false },
        { "the picture's chunk claiming 4 GB", pngWithChunkAfterHeader (signatureAndHeader, "IDAT", text, 0xffffffff), false },
        // Nothing after the end chunk is read.
        { "anything after the end", png + pngWithChunkAfterHeader (signatureAndHeader, "tEXt", text, 1u << 30), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = writeFile (temporary.folder, "photo.png", c.bytes);
        EXPECT_EQ (readPhotoHeader (file.getFullPathName()).has_value(), c.read);
    }
}

TEST (PhotoHeader, radianceSizeLineRefusesNumbersOutOfRange)
{
    const struct
    {
        const char* line;
        // A width of 0 marks a line the reader must refuse; otherwise the expected size is given.
        std::uint32_t width, height; // 0: refused
    } cases[] = {
        { "-Y 20 +X 30", 30, 20 },
        { "-Y   20   +X\t30 trailing", 30, 20 },
        { "-Y +20 +X +30", 30, 20 },
        { "-Y 2147483647 +X 1", 1, 2147483647 },
        { "-Y 2147483648 +X 1", 0, 0 },
        { "-Y 4294967396 +X 7", 0, 0 },          // 2^32 + 100: "%d" would wrap it to 100
        { "-Y 7 +X 18446744073709551717", 0, 0 }, // 2^64 + 101
        { "-Y 99999999999999999999999999 +X 7", 0, 0 },
        { "-Y -20 +X 30", 0, 0 },
        { "-Y 0 +X 30", 0, 0 },
        { "-Y 20 +X", 0, 0 },
        { "-Y 20 -X 30", 0, 0 },
        { " -Y 20 +X 30", 0, 0 },
        { "-Yx +X 30", 0, 0 },
    };

    testing_support::TemporaryFolder temporary;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        // Each size line follows the signature, the format line and the blank line that ends the
        // header.
        const auto file = writeFile (temporary.folder, "photo.hdr", bytesOf (std::string ("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n") + c.line + "\n"));
        const auto header = readPhotoHeader (file.getFullPathName());

        if (c.width == 0)
        {
            EXPECT_FALSE (header.has_value());
            continue;
        }

        ASSERT_TRUE (header.has_value());
        EXPECT_EQ (header->width, c.width);
        EXPECT_EQ (header->height, c.height);
    }
}

TEST (PhotoFile, aFileLargerThanItsPictureCanNeedIsNotRead)
{
    testing_support::TemporaryFolder temporary;
    const auto colour = makeRandomMat (100, 100, 4);
    const auto png = encode (".png", colour);

    // A 100 x 100 PNG followed by 4 GiB of zeros (a sparse file: nothing is written).
    const auto padded = writeFile (temporary.folder, "padded.png", png);
    // Adds 4 GiB to the file without writing it: the file stays sparse, so the test neither fills
    // the disk nor takes time to write it.
    ASSERT_EQ (::truncate (padded.getFullPathName().toRawUTF8(), (off_t) png.size() + (4ll << 30)), 0);

    const auto peakBefore = readProcFieldBytes ("/proc/self/status", "VmHWM").value_or (0);
    const auto start = std::chrono::steady_clock::now();
    const PhotoFile file (padded.getFullPathName());
    ASSERT_TRUE (file.getHeader().has_value());
    // readAll's argument is the most bytes it may read; even with no limit, a file beyond the
    // picture's bound reads as empty.
    EXPECT_TRUE (file.readAll (UINT64_MAX).empty());
    EXPECT_TRUE (decodeImageFile (padded.getFullPathName()).empty());
    // The refusal must come from the file's size and not from reading it: under 2 seconds, and
    // under 64 MiB more of peak resident memory.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2));
    EXPECT_LT (readProcFieldBytes ("/proc/self/status", "VmHWM").value_or (0) - peakBefore, 64ull << 20);

    // Up to the bound a photo with data of its own (metadata, an appended video) still opens; a
    // byte more does not. The bound is generous: a megabyte of the PNG's own pixels 64 times over.
    const auto bound = largestPhotoFileBytes (*file.getHeader());
    EXPECT_GT (bound, 64ull << 20);
    EXPECT_LT (bound, 100ull << 20);

    // Truncating to exactly the bound, the file still decodes; one byte more and it does not.
    for (const auto& [size, opens] : { std::pair<std::uint64_t, bool> { bound, true }, { bound + 1, false } })
    {
        SCOPED_TRACE (size);
        ASSERT_EQ (::truncate (padded.getFullPathName().toRawUTF8(), (off_t) size), 0);
        const auto decoded = decodeImageFile (padded.getFullPathName());
        EXPECT_EQ (decoded.empty(), ! opens);

        // The PNG is lossless, so a largest difference of 0 shows that the trailing zeros did not
        // change the picture.
        if (opens)
            EXPECT_EQ (cv::norm (decoded, colour, cv::NORM_INF), 0.0);
    }

    // Within the bound, but larger than the memory offered for it.
    ASSERT_EQ (::truncate (padded.getFullPathName().toRawUTF8(), (off_t) png.size() + 1000), 0);
    // The file is within the bound now, so only readAll's limit decides: 999 bytes more than the
    // PNG is one short of the file's size and gives nothing, while the exact size reads it.
    EXPECT_TRUE (PhotoFile (padded.getFullPathName()).readAll (png.size() + 999).empty());
    EXPECT_FALSE (PhotoFile (padded.getFullPathName()).readAll (png.size() + 1000).empty());
}

TEST (PhotoFile, onlyPlainFilesThatAreThereAreOpened)
{
    testing_support::TemporaryFolder temporary;
    const auto photo = writeFile (temporary.folder, "photo.png", encode (".png", makeRandomMat (8, 8, 1)));
    const auto folder = temporary.folder.getFullPathName();

    ASSERT_EQ (::symlink ((folder + "/gone.png").toRawUTF8(), (folder + "/dangling.png").toRawUTF8()), 0);
    ASSERT_EQ (::symlink (photo.getFullPathName().toRawUTF8(), (folder + "/link.png").toRawUTF8()), 0);
    // The FIFO has no writer; a reader that opened it and waited for data would hang here, so the
    // test's return shows that it is refused without blocking.
    ASSERT_EQ (::mkfifo ((folder + "/fifo.png").toRawUTF8(), 0600), 0);

    const struct
    {
        const char* name;
        bool opens;
    } cases[] = {
        { "photo.png", true },
        { "link.png", true },
        { "gone.png", false },
        { "dangling.png", false },
        { "fifo.png", false }, // and does not block
        { "", false },         // the folder itself
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The empty name stands for the folder itself.
        const auto path = juce::String (c.name).isEmpty() ? folder : folder + "/" + c.name;
        const PhotoFile file (path);
        // A symbolic link to a plain file is followed and opens; a dangling link, a missing file,
        // the FIFO and the folder give neither a header nor a picture.
        EXPECT_EQ (file.getHeader().has_value(), c.opens);
        EXPECT_EQ (decodeImageFile (path).empty(), ! c.opens);
    }
}

TEST (PhotoFile, theDecoderIsHeldToThePictureTheHeaderShowedWhenTheFileChangesAfterIt)
{
    // The header is read when the file is opened and the bytes when it is decoded: a file
    // rewritten in between (to the same length) shows the decoder another picture than the header
    // showed, whatever the header reader makes of either file.
    testing_support::TemporaryFolder temporary;
    const auto colour = makeRandomMat (300, 200, 6);
    const auto jpeg = encode (".jpg", colour);
    const auto progressiveJpeg = encodeWith (".jpg", colour, { cv::IMWRITE_JPEG_PROGRESSIVE, 1 });

    const struct
    {
        const char* what;
        std::vector<uchar> opened, decoded;
        bool decodes;
    } cases[] = {
        // The decoder's matrices may take what 16 x 16 pixels need: 192 MB are never taken.
        { "PNG of 16 x 16, then one of 8000 x 8000", encode (".png", makeRandomMat (16, 16, 1)), uniformPng (8000, 8000), false },
        // Within what 300 x 200 pixels may take, but not the size the memory was reckoned for.
        { "PNG of 300 x 200, then one of 200 x 301", encode (".png", colour), encode (".png", makeRandomMat (200, 301, 2)), false },
        // libtiff reads the compression (and the size) again as the decoder will.
        { "TIFF without compression, then the same WebP compressed", encode (".tiff", colour),
          encodeWith (".tiff", colour, { cv::IMWRITE_TIFF_COMPRESSION, 50001 }), false },
        { "TIFF of 300 x 200, then one of 200 x 300", encode (".tiff", colour), encode (".tiff", makeRandomMat (200, 300, 3)), false },
        { "JPEG, then another of the same size", jpeg, encode (".jpg", makeRandomMat (300, 200, 4)), true },
        // The decoder's library would reserve what a chunk claims, and inflate a whole tile.
        { "PNG, then one whose text chunk claims 256 MB", encode (".png", colour),
          pngWithChunkAfterHeader (encode (".png", colour), "tEXt", bytesOf ("Comment"), 1u << 28), false },
        { "TIFF in a 256 x 256 tile, then in one of 8192 x 8192", tiledTiff (makeRandomMat (16, 16, 5), 256, 256),
          tiffInOneUniformTile (16, 16, 8192), false },
        // The JPEG library's coefficients of the whole picture, and its scans, are read again from
        // the bytes it is given.
        { "JPEG, then the same picture progressive", jpeg, progressiveJpeg, false },
        { "progressive JPEG, then the same with 501 scans", progressiveJpeg, withLastScanRepeated (progressiveJpeg, 491), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto opened = c.opened;
        auto decoded = c.decoded;
        // Both files are padded with zeros to the same length, so a check of the file's length
        // cannot tell that it was rewritten.
        const auto length = std::max (opened.size(), decoded.size());
        opened.resize (length, 0);
        decoded.resize (length, 0);

        const auto path = writeFile (temporary.folder, "photo", opened).getFullPathName();
        const PhotoFile file (path);
        ASSERT_TRUE (file.getHeader().has_value());
        // The rewrite comes after the header was read and before decoding, so the decoder sees
        // bytes the header never described.
        writeFile (temporary.folder, "photo", decoded); // the same file, rewritten

        // Writing 5 to clear_refs resets the peak resident size, so VmHWM then measures only the
        // decoding that follows.
        std::ofstream ("/proc/self/clear_refs") << "5"; // the peak starts again from here
        const auto peakBefore = readProcFieldBytes ("/proc/self/status", "VmHWM").value_or (0);
        const auto result = decodePhotoFile (file);
        // Whatever the new bytes claim, the decoding stays within 32 MiB of peak growth.
        EXPECT_LT (readProcFieldBytes ("/proc/self/status", "VmHWM").value_or (0) - peakBefore, 32ull << 20);

        // Only the JPEG that is the same size and kind as the one opened decodes; the other cases
        // are refused.
        EXPECT_EQ (result.empty(), ! c.decodes);

        // When decoding is allowed, the result must be the picture of the rewritten bytes, read
        // the way OpenCV reads them.
        if (c.decodes)
            EXPECT_EQ (cv::norm (result, cv::imdecode (c.decoded, cv::IMREAD_COLOR), cv::NORM_INF), 0.0);
    }
}
