#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// What the image library's TIFF decoder will go by, read by the library it decodes with (libtiff),
// so that the two agree however the file is made.
struct TiffDirectory
{
    std::uint32_t width, height;
    std::uint16_t compression;
    std::uint32_t tileWidth, tileLength; // 0 for a picture in strips
};

// The first directory's ImageWidth, ImageLength, Compression, TileWidth and TileLength as libtiff
// reads them from a TIFF in memory; nothing when libtiff cannot read that directory. libtiff's
// messages are not shown, and it allocates no more than a directory needs.
std::optional<TiffDirectory> readFirstTiffDirectory (const std::vector<unsigned char>& bytes);
