/*
 * Reads the first TIFF directory from bytes held in memory through libtiff's client-open
 * interface. The anonymous-namespace callbacks present the vector as a read-only file whose read
 * position lives in a MemoryFile. readFirstTiffDirectory opens that file with options that cap
 * allocations and silence messages, then reads the width, height, compression and, for tiled files
 * only, the tile size.
 */
#include "engine/TiffDirectory.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

namespace
{
// No directory of a photo comes near this; libtiff refuses any single allocation beyond it.
constexpr tmsize_t maxDirectoryAllocation = 16 << 20;

// The handle libtiff passes back to every callback. It refers to the caller's vector, not a copy,
// so the bytes must outlive the open TIFF; after a seek the position may lie past the end.
struct MemoryFile
{
    const std::vector<unsigned char>& bytes;
    toff_t position = 0;
};

// Copies the smaller of count and what is left from the position, then advances the position. For
// example, with 10 bytes left and a count of 4096 it returns 10; at or past the end it returns 0.
tmsize_t readBytes (thandle_t handle, void* destination, tmsize_t count)
{
    auto& file = *static_cast<MemoryFile*> (handle);

    if (count < 0 || file.position >= file.bytes.size())
        return 0;

    const auto available = (tmsize_t) std::min<toff_t> ((toff_t) count, file.bytes.size() - file.position);
    std::memcpy (destination, file.bytes.data() + file.position, (size_t) available);
    file.position += (toff_t) available;
    return available;
}

// The file is opened "r", so every write reports 0 bytes written.
tmsize_t writeNothing (thandle_t, void*, tmsize_t)
{
    return 0;
}

// The position is set relative to the start, the current position or the end. An unknown whence
// returns -1 and leaves the position alone. The result is not checked against the size; readBytes
// simply returns 0 from beyond the end.
toff_t seekTo (thandle_t handle, toff_t offset, int whence)
{
    auto& file = *static_cast<MemoryFile*> (handle);
    const auto base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? (toff_t) file.bytes.size() : 0;

    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return (toff_t) -1;

    file.position = base + offset;
    return file.position;
}

int closeNothing (thandle_t)
{
    return 0;
}

toff_t sizeOf (thandle_t handle)
{
    return (toff_t) static_cast<MemoryFile*> (handle)->bytes.size();
}

// Reporting no mapping makes libtiff read everything through readBytes.
int mapNothing (thandle_t, void**, toff_t*)
{
    return 0;
}

void unmapNothing (thandle_t, void*, toff_t) {}

int ignoreMessage (TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // handled: libtiff's own handlers print nothing either
}
} // namespace

std::optional<TiffDirectory> readFirstTiffDirectory (const std::vector<unsigned char>& bytes)
{
    const std::unique_ptr<TIFFOpenOptions, decltype (&TIFFOpenOptionsFree)> options (TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);

    if (options == nullptr)
        return {};

    TIFFOpenOptionsSetMaxSingleMemAlloc (options.get(), maxDirectoryAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR (options.get(), ignoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR (options.get(), ignoreMessage, nullptr);

    // Declared before tiff, so TIFFClose runs while the file it reads from still exists.
    MemoryFile file { bytes };
    const std::unique_ptr<TIFF, decltype (&TIFFClose)> tiff (
        TIFFClientOpenExt ("", "r", &file, readBytes, writeNothing, seekTo, closeNothing, sizeOf,
                           mapNothing, unmapNothing, options.get()),
        TIFFClose);

    if (tiff == nullptr)
        return {};

    // Zero-initialised, so tileWidth and tileLength stay 0 for a picture in strips.
    TiffDirectory directory {};

    // Width and length have no default, so a directory missing either gives nothing. Compression
    // takes libtiff's default when the tag is absent.
    if (TIFFGetField (tiff.get(), TIFFTAG_IMAGEWIDTH, &directory.width) != 1
        || TIFFGetField (tiff.get(), TIFFTAG_IMAGELENGTH, &directory.height) != 1
        || TIFFGetFieldDefaulted (tiff.get(), TIFFTAG_COMPRESSION, &directory.compression) != 1)
        return {};

    if (TIFFIsTiled (tiff.get())
        && (TIFFGetField (tiff.get(), TIFFTAG_TILEWIDTH, &directory.tileWidth) != 1
            || TIFFGetField (tiff.get(), TIFFTAG_TILELENGTH, &directory.tileLength) != 1))
        return {};

    return directory;
}
