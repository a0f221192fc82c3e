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
};

// The format (by the file's signature, never its name) and the stored picture size read from the
// header of an open file (by position: the file's offset is left alone), reading no more of the
// file than the header needs. Nothing for a file that is not one of the formats above, whose
// header cannot be read, that claims no pixels, or a TIFF whose compression is not one a photo
// needs. A JPEG's size is the stored one: an EXIF orientation may swap width and height when it
// is decoded.
std::optional<PhotoHeader> readPhotoHeader (int fileDescriptor);

// The most bytes a file holding this header's picture can sensibly take: a larger file holds
// something besides the picture and is not read.
std::uint64_t largestPhotoFileBytes (const PhotoHeader& header);
