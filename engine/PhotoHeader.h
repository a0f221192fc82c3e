#pragma once

#include <cstdint>
#include <optional>

// The photo formats that reach the image library's decoder. The library would parse others too
// (OpenEXR, JPEG 2000, WebP, PFM, DICOM), whose parsers have long histories of vulnerabilities;
// a file is let through only when its signature is one of these.
enum class PhotoFormat
{
    jpeg,
    png,
    tiff,
    bmp,
    sunRaster,
    portableAnymap, // PBM, PGM, PPM
    pam,
    radianceHdr
};

struct PhotoHeader
{
    PhotoFormat format;
    std::uint32_t width;
    std::uint32_t height;

    // Bytes the format's decoding library takes of its own while it decodes the picture, outside
    // the image library's matrices and at any reduction: the coefficients of the whole picture
    // for a progressive or multi-scan JPEG (JpegFrame::coefficientBytes).
    std::uint64_t decoderOwnBytes = 0;
};

// The format (by the file's signature, never its name) and the stored picture size read from the
// header of an open file (by position: the file's offset is left alone), reading no more of the
// file than the header needs. Nothing for a file that is not one of the formats above, whose
// header cannot be read, that claims no pixels, or a TIFF whose compression is not one a photo
// needs; nothing either for a header that the decoder would read otherwise (a TIFF that repeats
// its size or compression, stuffed bytes where a JPEG marker belongs, a PNM number not ended by
// whitespace), or a JPEG frame or first scan header that the JPEG library refuses. Nothing for a
// PNG with a chunk that claims more bytes than the file holds, or a TIFF whose tiles are far
// larger than its picture (isPhotoTiffTile). A JPEG's size is the stored one: an EXIF orientation
// may swap width and height when it is decoded. A JPEG's scans are not counted here (its file is
// not read that far): that is done on its bytes before they are decoded.
std::optional<PhotoHeader> readPhotoHeader (int fileDescriptor);

// The compressions a photo needs in a TIFF: none, LZW, PackBits, Deflate (both codes) and JPEG.
// The library would hand others (WebP, ZSTD, LZMA, JBIG, old-style JPEG, ...) to decoders that
// no photo needs and whose records are worse.
bool isPhotoTiffCompression (std::uint32_t compression);

// Whether a TIFF tile of tileWidth x tileLength can be a photo's of width x height: it covers no
// more pixels than the picture with its sides rounded up to 16 (tiles come in multiples of 16,
// and one such tile holds the whole picture) or than 2048 x 2048 (writers tile small pictures
// too, usually by 256 or 512; such a tile costs the decoder tens of megabytes at most). The
// decoder holds and inflates a whole tile at a time, so a larger one is padding that a few bytes
// can make gigabytes. Strips need no such bound: libtiff decodes no more of a strip than the
// picture's rows.
bool isPhotoTiffTile (std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth, std::uint32_t tileLength);

// The bytes the image library's matrices take, in all, while it decodes this header's picture in
// colour, for a JPEG reduced by 1, 2, 4 or 8 (other formats are decoded whole): measured on the
// library's decoders, and the most that decoding the file is allowed (DecoderAllowance). The
// decoding library's own buffers (decoderOwnBytes) come on top.
std::uint64_t decodingBytes (const PhotoHeader& header, int reduction = 1);

// The most bytes a file holding this header's picture can sensibly take: a larger file holds
// something besides the picture and is not read.
std::uint64_t largestPhotoFileBytes (const PhotoHeader& header);
