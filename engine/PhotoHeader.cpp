#include "engine/PhotoHeader.h"

#include "engine/JpegScans.h"
#include "engine/PngChunks.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// No real text header (PAM, Radiance) comes near this; a file that has not shown its size by then
// is refused rather than read on.
constexpr size_t maxTextHeaderBytes = 1 << 20;

class HeaderReader
{
public:
    explicit HeaderReader (int fileDescriptor) : descriptor (fileDescriptor) {}

    // Bytes at an offset; false when the file ends first.
    bool read (std::streamoff offset, void* destination, size_t count)
    {
        return offset >= 0 && readAt (offset, destination, count) == count;
    }

    // Up to count bytes from the start.
    std::vector<unsigned char> head (size_t count)
    {
        std::vector<unsigned char> bytes (count);
        bytes.resize (readAt (0, bytes.data(), count));
        return bytes;
    }

private:
    size_t readAt (std::streamoff offset, void* destination, size_t count)
    {
        size_t done = 0;

        while (done < count)
        {
            const auto got = ::pread (descriptor, static_cast<char*> (destination) + done, count - done,
                                      (off_t) offset + (off_t) done);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
                break;

            done += (size_t) got;
        }

        return done;
    }

    int descriptor;
};

std::uint32_t bigEndian (const unsigned char* p, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | p[i];
    return value;
}

std::uint32_t littleEndian (const unsigned char* p, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

bool startsWith (const std::vector<unsigned char>& bytes, const char* signature, size_t length)
{
    return bytes.size() >= length && std::memcmp (bytes.data(), signature, length) == 0;
}

std::optional<PhotoHeader> sized (PhotoFormat format, std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0)
        return {};

    return PhotoHeader { format, width, height };
}

// The frame's size, and the coefficients that the JPEG library keeps while it decodes the frame.
std::optional<PhotoHeader> readJpeg (int fileDescriptor)
{
    const auto frame = readJpegFrame (fileDescriptor);

    if (! frame)
        return {};

    auto header = sized (PhotoFormat::jpeg, frame->width, frame->height);

    if (header)
        header->decoderOwnBytes = frame->coefficientBytes;

    return header;
}

// A photo's picture data comes in chunks of kilobytes (libpng writes 8 KB), so even a gigabyte
// of it has far fewer chunks than this. The header looks no further; the bytes are checked in
// full before they are decoded.
constexpr std::uint64_t maxPngHeaderChunks = 1 << 20;

std::optional<PhotoHeader> readPng (const std::vector<unsigned char>& head, HeaderReader& reader, int fileDescriptor)
{
    // The first chunk must be IHDR: length 13, type, width, height.
    if (head.size() < 24 || bigEndian (head.data() + 8, 4) != 13 || std::memcmp (head.data() + 12, "IHDR", 4) != 0)
        return {};

    const auto header = sized (PhotoFormat::png, bigEndian (head.data() + 16, 4), bigEndian (head.data() + 20, 4));
    struct stat status {};

    if (! header || ::fstat (fileDescriptor, &status) != 0)
        return {};

    // A file larger than its picture can need is refused unread, and its chunks are not walked.
    const auto size = (std::uint64_t) status.st_size;

    if (size <= largestPhotoFileBytes (*header)
        && ! pngChunksFitInFile (size, [&reader] (std::uint64_t offset, unsigned char* destination, size_t count)
                                 { return reader.read ((std::streamoff) offset, destination, count) ? count : 0; },
                                 maxPngHeaderChunks))
        return {};

    return header;
}

// ImageWidth, ImageLength, Compression, RowsPerStrip, TileWidth and TileLength of the first
// directory, the picture the decoder reads. libtiff takes the first of a repeated tag and reads a
// value given more than once (per sample) from elsewhere in the file: such entries are refused
// rather than read otherwise.
std::optional<PhotoHeader> readTiff (HeaderReader& reader, bool little)
{
    const auto number = [little] (const unsigned char* p, int count)
    { return little ? littleEndian (p, count) : bigEndian (p, count); };

    unsigned char bytes[12];

    if (! reader.read (4, bytes, 4))
        return {};

    const std::streamoff directory = number (bytes, 4);

    if (! reader.read (directory, bytes, 2))
        return {};

    const auto entries = number (bytes, 2);
    constexpr std::uint32_t tags[] = { 256, 257, 259, 278, 322, 323 };
    std::uint32_t values[] = { 0, 0, 1, UINT32_MAX, 0, 0 }; // no compression, one strip, unless given
    bool seen[std::size (tags)] = {};

    for (std::uint32_t i = 0; i < entries; ++i)
    {
        if (! reader.read (directory + 2 + 12 * (std::streamoff) i, bytes, 12))
            return {};

        const auto tag = number (bytes, 2);
        const auto type = number (bytes + 2, 2);
        const auto index = (size_t) (std::find (std::begin (tags), std::end (tags), tag) - std::begin (tags));

        if (index == std::size (tags))
            continue;

        if (seen[index] || number (bytes + 4, 4) != 1)
            return {};

        seen[index] = true;

        // SHORT or LONG, the value itself in the entry.
        if (type == 3)
            values[index] = number (bytes + 8, 2);
        else if (type == 4)
            values[index] = number (bytes + 8, 4);
        else
            return {};
    }

    const auto [width, height, compression, rowsPerStrip, tileWidth, tileLength] = values;
    const auto [widthGiven, heightGiven, compressionGiven, rowsGiven, tileWidthGiven, tileLengthGiven] = seen;

    if (! isPhotoTiffCompression (compression))
        return {};

    // libtiff tiles a picture that gives either side of a tile, the other side then being the
    // picture's width or the rows of a strip.
    if ((tileWidthGiven || tileLengthGiven)
        && ! isPhotoTiffTile (width, height, tileWidthGiven ? tileWidth : width, tileLengthGiven ? tileLength : rowsPerStrip))
        return {};

    return sized (PhotoFormat::tiff, width, height);
}

std::optional<PhotoHeader> readBmp (const std::vector<unsigned char>& head)
{
    if (head.size() < 26)
        return {};

    const auto infoSize = littleEndian (head.data() + 14, 4);

    // The old OS/2 header has 16-bit sizes.
    if (infoSize == 12)
        return sized (PhotoFormat::bmp, littleEndian (head.data() + 18, 2), littleEndian (head.data() + 20, 2));

    const auto width = (std::int32_t) littleEndian (head.data() + 18, 4);
    const auto height = (std::int32_t) littleEndian (head.data() + 22, 4);

    // A negative height stores the rows top-down.
    if (width <= 0 || height == INT32_MIN)
        return {};

    return sized (PhotoFormat::bmp, (std::uint32_t) width, (std::uint32_t) std::abs (height));
}

// Whitespace and '#' comments (to the end of the line), then a decimal number ended by
// whitespace, as the decoder reads them. The decoder ends a number at any character and reads on
// after it: "3000#3000" is two numbers to it, so a number ended otherwise is refused.
bool readAnymapNumber (const std::vector<unsigned char>& head, size_t& position, std::uint32_t& value)
{
    for (;;)
    {
        if (position >= head.size())
            return false;

        const auto c = head[position];

        if (c == '#')
        {
            while (position < head.size() && head[position] != '\n' && head[position] != '\r')
                ++position;
        }
        else if (std::isspace (c))
        {
            ++position;
        }
        else
        {
            break;
        }
    }

    std::uint64_t number = 0;
    size_t digits = 0;

    while (position < head.size() && std::isdigit (head[position]))
    {
        number = number * 10 + (std::uint64_t) (head[position++] - '0');

        if (number > UINT32_MAX)
            return false;

        ++digits;
    }

    value = (std::uint32_t) number;
    return digits > 0 && position < head.size() && std::isspace (head[position]);
}

std::optional<PhotoHeader> readPortableAnymap (const std::vector<unsigned char>& head)
{
    size_t position = 2;
    std::uint32_t width = 0, height = 0;

    if (! readAnymapNumber (head, position, width) || ! readAnymapNumber (head, position, height))
        return {};

    return sized (PhotoFormat::portableAnymap, width, height);
}

std::vector<std::string> textLines (const std::vector<unsigned char>& head)
{
    std::vector<std::string> lines (1);

    for (const auto c : head)
    {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += (char) c;
    }

    return lines;
}

// "WIDTH n" and "HEIGHT n" lines up to ENDHDR.
std::optional<PhotoHeader> readPam (const std::vector<unsigned char>& head)
{
    std::uint32_t width = 0, height = 0;
    const auto lines = textLines (head);

    for (size_t i = 1; i + 1 < lines.size(); ++i)
    {
        std::istringstream fields (lines[i]);
        std::string token;
        fields >> token;

        if (token.empty() || token[0] == '#')
            continue;

        if (token == "ENDHDR")
            return sized (PhotoFormat::pam, width, height);

        long long value = 0;

        if ((token == "WIDTH" || token == "HEIGHT") && (! (fields >> value) || value < 0 || value > UINT32_MAX))
            return {};

        if (token == "WIDTH")
            width = (std::uint32_t) value;
        else if (token == "HEIGHT")
            height = (std::uint32_t) value;
    }

    return {};
}

void skipSpaces (std::string_view& text)
{
    while (! text.empty() && std::isspace ((unsigned char) text.front()))
        text.remove_prefix (1);
}

bool skipWord (std::string_view& text, std::string_view word)
{
    if (text.substr (0, word.size()) != word)
        return false;

    text.remove_prefix (word.size());
    return true;
}

// A decimal number from 1 to INT_MAX after optional spaces and '+', as the decoder's "%d" would
// read it; nothing for any other value, where "%d" would overflow.
std::optional<std::uint32_t> positiveNumber (std::string_view& text)
{
    skipSpaces (text);
    skipWord (text, "+");

    int value = 0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);

    if (error != std::errc() || value <= 0)
        return {};

    text.remove_prefix ((size_t) (end - text.data()));
    return (std::uint32_t) value;
}

// Header lines up to the first empty one; the next line gives the size. The decoder takes only
// the usual orientation, "-Y height +X width".
std::optional<PhotoHeader> readRadianceHdr (const std::vector<unsigned char>& head)
{
    const auto lines = textLines (head);

    for (size_t i = 1; i + 1 < lines.size(); ++i)
    {
        if (! lines[i].empty())
            continue;

        std::string_view size (lines[i + 1]);

        if (! skipWord (size, "-Y"))
            return {};

        const auto height = positiveNumber (size);
        skipSpaces (size);

        if (! height || ! skipWord (size, "+X"))
            return {};

        const auto width = positiveNumber (size);

        if (! width)
            return {};

        return sized (PhotoFormat::radianceHdr, *width, *height);
    }

    return {};
}
} // namespace

bool isPhotoTiffCompression (std::uint32_t compression)
{
    switch (compression)
    {
        case 1: case 5: case 7: case 8: case 32773: case 32946: return true;
        default: return false;
    }
}

bool isPhotoTiffTile (std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth, std::uint32_t tileLength)
{
    constexpr std::uint64_t writersTilePixels = 2048 * 2048;
    const auto roundedUp = [] (std::uint32_t side) { return ((std::uint64_t) side + 15) / 16 * 16; };

    std::uint64_t picturePixels = 0;

    if (__builtin_mul_overflow (roundedUp (width), roundedUp (height), &picturePixels))
        picturePixels = UINT64_MAX;

    return (std::uint64_t) tileWidth * tileLength <= std::max (picturePixels, writersTilePixels);
}

std::optional<PhotoHeader> readPhotoHeader (int fileDescriptor)
{
    HeaderReader reader (fileDescriptor);
    const auto head = reader.head (4096);
    const auto textHead = [&reader] { return reader.head (maxTextHeaderBytes); };

    if (startsWith (head, "\xff\xd8\xff", 3))
        return readJpeg (fileDescriptor);

    if (startsWith (head, "\x89PNG\r\n\x1a\n", 8))
        return readPng (head, reader, fileDescriptor);

    if (startsWith (head, "II\x2a\x00", 4))
        return readTiff (reader, true);

    if (startsWith (head, "MM\x00\x2a", 4))
        return readTiff (reader, false);

    if (startsWith (head, "BM", 2))
        return readBmp (head);

    if (startsWith (head, "\x59\xa6\x6a\x95", 4) && head.size() >= 12)
        return sized (PhotoFormat::sunRaster, bigEndian (head.data() + 4, 4), bigEndian (head.data() + 8, 4));

    if (head.size() >= 3 && head[0] == 'P' && std::isspace (head[2]))
    {
        if (head[1] >= '1' && head[1] <= '6')
            return readPortableAnymap (textHead());

        // The library tries its DICOM reader before its PAM reader, and that one looks for
        // "DICM" at offset 128: such a file would not reach the PAM reader.
        if (head[1] == '7' && ! (head.size() >= 132 && std::memcmp (head.data() + 128, "DICM", 4) == 0))
            return readPam (textHead());
    }

    if (startsWith (head, "#?RADIANCE", 10) || startsWith (head, "#?RGBE", 6))
        return readRadianceHdr (textHead());

    return {};
}

std::uint64_t largestPhotoFileBytes (const PhotoHeader& header)
{
    // The deepest pixel each format can store, in bytes: JPEG four 8-bit components (CMYK), PNG
    // and PAM four 16-bit samples, TIFF four 64-bit floats, BMP 64 bits, PBM/PGM/PPM three 16-bit
    // samples, Sun raster and Radiance four bytes.
    const auto deepestPixelBytes = [&]() -> std::uint64_t
    {
        switch (header.format)
        {
            case PhotoFormat::jpeg: return 4;
            case PhotoFormat::png: return 8;
            case PhotoFormat::tiff: return 32;
            case PhotoFormat::bmp: return 8;
            case PhotoFormat::sunRaster: return 4;
            case PhotoFormat::portableAnymap: return 6;
            case PhotoFormat::pam: return 8;
            case PhotoFormat::radianceHdr: return 4;
        }

        return 32;
    }();

    // No coding of these takes 4 times those bytes: the worst a JPEG coder can be driven to is
    // about 3.4 times its samples (every coefficient at full size; real files at top quality take
    // about one byte a sample), deflate, LZW, PackBits and run lengths expand far less, and ASCII
    // PNM writes at most 3 characters a byte. The fixed 64 MB leave room for what real photos
    // carry besides the picture: EXIF, ICC profiles, XMP, thumbnails and previews, or the video
    // that a motion photo appends. Beyond this a file holds something else, and is not read.
    constexpr std::uint64_t codingFactor = 4;
    constexpr std::uint64_t besidesThePicture = 64ull << 20;

    std::uint64_t pictureBytes = 0;

    if (__builtin_mul_overflow ((std::uint64_t) header.width, (std::uint64_t) header.height, &pictureBytes)
        || __builtin_mul_overflow (pictureBytes, deepestPixelBytes * codingFactor, &pictureBytes)
        || __builtin_add_overflow (pictureBytes, besidesThePicture, &pictureBytes))
        return UINT64_MAX;

    return pictureBytes;
}

std::uint64_t decodingBytes (const PhotoHeader& header, int reduction)
{
    const auto divisor = (std::uint64_t) (header.format == PhotoFormat::jpeg ? std::max (reduction, 1) : 1);
    const auto columns = ((std::uint64_t) header.width + divisor - 1) / divisor;
    const auto rows = ((std::uint64_t) header.height + divisor - 1) / divisor;

    // The 8-bit picture and the upright copy that an EXIF orientation makes of it (JPEG, PNG and
    // TIFF carry one); a Radiance picture is decoded as 32-bit floats first.
    const std::uint64_t bytesPerPixel = 3 + 3 + (header.format == PhotoFormat::radianceHdr ? 12 : 0);

    std::uint64_t bytes = 0;

    if (__builtin_mul_overflow (columns, rows, &bytes) || __builtin_mul_overflow (bytes, bytesPerPixel, &bytes))
        return UINT64_MAX;

    return bytes;
}
