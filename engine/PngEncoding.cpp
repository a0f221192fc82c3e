#include "engine/PngEncoding.h"

#include "engine/ParallelRows.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace
{
// Raw bytes a band deflates: big enough that the bands cost next to nothing in size, small
// enough that a 12 MP photo makes many more bands than there are cores.
constexpr size_t bandBytes = size_t { 1 } << 20;

// The window of deflate: each band is primed with this much of what comes before it.
constexpr size_t windowBytes = 32768;

// Runs of equal bytes only (distance 1), which is where filtered photo rows compress: on the
// bench photos four to five times as fast as libpng's default (level 6, the strategy for filtered
// rows) for files 3 to 11 % larger. The level does not change what run-length matching does.
constexpr int compressionLevel = 6;

// Largest chunk written; any size up to 2^31 - 1 is valid PNG.
constexpr size_t maxChunkBytes = size_t { 1 } << 20;

enum Filter : unsigned char
{
    none,
    sub,
    up,
    average,
    paeth
};

struct Layout
{
    int width, height, bytesPerPixel;
    size_t rowBytes; // samples of one row, without the filter byte

    size_t filteredRowBytes() const { return rowBytes + 1; }
};

// One row as the PNG holds it: R, G, B (and A, un-premultiplied) for each pixel.
void readSamples (const juce::Image::BitmapData& pixels, const Layout& layout, int y, unsigned char* out)
{
    const auto* source = pixels.getLinePointer (y);

    if (layout.bytesPerPixel == 3)
    {
        for (int x = 0; x < layout.width; ++x, source += pixels.pixelStride)
        {
            const auto* p = reinterpret_cast<const juce::PixelRGB*> (source);
            *out++ = p->getRed();
            *out++ = p->getGreen();
            *out++ = p->getBlue();
        }
    }
    else
    {
        for (int x = 0; x < layout.width; ++x, source += pixels.pixelStride)
        {
            auto p = *reinterpret_cast<const juce::PixelARGB*> (source);
            p.unpremultiply();
            *out++ = p.getRed();
            *out++ = p.getGreen();
            *out++ = p.getBlue();
            *out++ = p.getAlpha();
        }
    }
}

inline int paethPredictor (int a, int b, int c)
{
    const auto p = a + b - c;
    const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);

    if (pa <= pb && pa <= pc)
        return a;

    return pb <= pc ? b : c;
}

// How libpng ranks a filtered byte: its value read as signed, sign dropped.
inline unsigned magnitude (int filtered)
{
    const auto byte = (unsigned) (filtered & 0xff);
    return byte < 128 ? byte : 256u - byte;
}

// The five filters of one byte: x the byte, a the one to its left, b the one above, c above-left.
template <Filter filter>
inline int applyFilter (int x, int a, int b, int c)
{
    if constexpr (filter == none)
        return x;
    else if constexpr (filter == sub)
        return x - a;
    else if constexpr (filter == up)
        return x - b;
    else if constexpr (filter == average)
        return x - ((a + b) >> 1);
    else
        return x - paethPredictor (a, b, c);
}

template <Filter filter>
void writeFiltered (const unsigned char* row, const unsigned char* above, size_t size, size_t bpp, unsigned char* out)
{
    for (size_t i = 0; i < size; ++i)
    {
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int c = i >= bpp ? above[i - bpp] : 0;
        out[i] = (unsigned char) applyFilter<filter> (row[i], a, above[i], c);
    }
}

// Filters the row against the one above (all zero for the first row) with the filter whose
// result has the smallest sum of magnitudes, the first of equals, as libpng picks it. Writes the
// filter byte and the filtered row to out (size + 1 bytes).
void filterRow (const unsigned char* row, const unsigned char* above, size_t size, size_t bpp, unsigned char* out)
{
    unsigned sums[5] = {};

    for (size_t i = 0; i < size; ++i)
    {
        const int x = row[i], b = above[i];
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int c = i >= bpp ? above[i - bpp] : 0;

        sums[none] += magnitude (x);
        sums[sub] += magnitude (x - a);
        sums[up] += magnitude (x - b);
        sums[average] += magnitude (x - ((a + b) >> 1));
        sums[paeth] += magnitude (x - paethPredictor (a, b, c));
    }

    const auto best = (Filter) (std::min_element (std::begin (sums), std::end (sums)) - std::begin (sums));
    out[0] = best;

    switch (best)
    {
        case none:    writeFiltered<none> (row, above, size, bpp, out + 1); break;
        case sub:     writeFiltered<sub> (row, above, size, bpp, out + 1); break;
        case up:      writeFiltered<up> (row, above, size, bpp, out + 1); break;
        case average: writeFiltered<average> (row, above, size, bpp, out + 1); break;
        case paeth:   writeFiltered<paeth> (row, above, size, bpp, out + 1); break;
    }
}

// The filtered rows [firstRow, endRow), as the zlib stream holds them.
std::vector<unsigned char> filteredRows (const juce::Image::BitmapData& pixels, const Layout& layout,
                                         int firstRow, int endRow)
{
    std::vector<unsigned char> out ((size_t) (endRow - firstRow) * layout.filteredRowBytes());
    std::vector<unsigned char> above (layout.rowBytes, 0), row (layout.rowBytes);

    if (firstRow > 0)
        readSamples (pixels, layout, firstRow - 1, above.data());

    for (int y = firstRow; y < endRow; ++y)
    {
        readSamples (pixels, layout, y, row.data());
        filterRow (row.data(), above.data(), layout.rowBytes, (size_t) layout.bytesPerPixel,
                   out.data() + (size_t) (y - firstRow) * layout.filteredRowBytes());
        std::swap (row, above);
    }

    return out;
}

struct Band
{
    int firstRow = 0, endRow = 0;
    std::vector<unsigned char> deflated;
    uLong adler = 0;
    size_t rawSize = 0;
};

void deflateBand (const juce::Image::BitmapData& pixels, const Layout& layout, Band& band, bool isLast)
{
    const auto raw = filteredRows (pixels, layout, band.firstRow, band.endRow);
    band.rawSize = raw.size();
    band.adler = adler32_z (adler32 (0, nullptr, 0), raw.data(), raw.size());

    z_stream stream {};

    if (deflateInit2 (&stream, compressionLevel, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK)
        throw std::bad_alloc();

    const std::unique_ptr<z_stream, int (*) (z_stream*)> ender (&stream, deflateEnd);

    // The decoder has the rows before the band in its window, so the band may refer to them.
    if (band.firstRow > 0)
    {
        const auto rowsBefore = (int) std::min<size_t> ((size_t) band.firstRow,
                                                        (windowBytes + layout.filteredRowBytes() - 1) / layout.filteredRowBytes());
        const auto before = filteredRows (pixels, layout, band.firstRow - rowsBefore, band.firstRow);
        const auto primed = std::min (before.size(), windowBytes);

        if (deflateSetDictionary (&stream, before.data() + before.size() - primed, (uInt) primed) != Z_OK)
            throw std::runtime_error ("deflateSetDictionary failed");
    }

    // deflateBound covers a finished stream; a sync flush adds at most a few bytes more. A band
    // is about a megabyte, one row at the most beyond that, well within zlib's 32-bit counts.
    band.deflated.resize (deflateBound (&stream, (uLong) raw.size()) + 16);

    if (raw.size() > UINT_MAX || band.deflated.size() > UINT_MAX)
        throw std::bad_alloc();

    stream.next_in = const_cast<Bytef*> (raw.data());
    stream.avail_in = (uInt) raw.size();
    stream.next_out = band.deflated.data();
    stream.avail_out = (uInt) band.deflated.size();

    // The last band ends the stream; the others stop on a byte boundary, where the next begins.
    const auto result = deflate (&stream, isLast ? Z_FINISH : Z_SYNC_FLUSH);

    if (stream.avail_in != 0 || result != (isLast ? Z_STREAM_END : Z_OK))
        throw std::runtime_error ("deflate failed");

    band.deflated.resize (stream.total_out);
}

void appendBigEndian (juce::MemoryOutputStream& out, uint32_t value)
{
    const unsigned char bytes[] = { (unsigned char) (value >> 24), (unsigned char) (value >> 16),
                                    (unsigned char) (value >> 8), (unsigned char) value };
    out.write (bytes, 4);
}

void writeChunk (juce::MemoryOutputStream& out, const char* type, const unsigned char* data, size_t size)
{
    appendBigEndian (out, (uint32_t) size);
    out.write (type, 4);

    auto crc = crc32 (0, reinterpret_cast<const Bytef*> (type), 4);

    // A null buffer would make crc32 return its start value instead.
    if (size > 0)
    {
        out.write (data, size);
        crc = crc32_z (crc, data, size);
    }

    appendBigEndian (out, (uint32_t) crc);
}

// Gathers the zlib stream, written in pieces, into IDAT chunks.
class IdatWriter
{
public:
    explicit IdatWriter (juce::MemoryOutputStream& o) : out (o) { pending.reserve (maxChunkBytes); }

    void add (const unsigned char* data, size_t size)
    {
        while (size > 0)
        {
            const auto taken = std::min (size, maxChunkBytes - pending.size());
            pending.insert (pending.end(), data, data + taken);
            data += taken;
            size -= taken;

            if (pending.size() == maxChunkBytes)
                flush();
        }
    }

    void flush()
    {
        if (! pending.empty())
            writeChunk (out, "IDAT", pending.data(), pending.size());

        pending.clear();
    }

private:
    juce::MemoryOutputStream& out;
    std::vector<unsigned char> pending;
};
} // namespace

juce::MemoryBlock encodePng (const juce::Image& original)
{
    if (original.isNull())
        throw std::invalid_argument ("encodePng: null image");

    const auto image = original.getFormat() == juce::Image::RGB || original.getFormat() == juce::Image::ARGB
                           ? original
                           : original.convertedToFormat (juce::Image::ARGB);

    const Layout layout { image.getWidth(), image.getHeight(), image.getFormat() == juce::Image::RGB ? 3 : 4,
                          (size_t) image.getWidth() * (image.getFormat() == juce::Image::RGB ? 3u : 4u) };
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    // Bands of whole rows, their size fixed by the row length alone.
    const auto rowsPerBand = (int) std::max<size_t> (1, bandBytes / layout.filteredRowBytes());
    std::vector<Band> bands ((size_t) ((layout.height + rowsPerBand - 1) / rowsPerBand));

    for (size_t i = 0; i < bands.size(); ++i)
    {
        bands[i].firstRow = (int) i * rowsPerBand;
        bands[i].endRow = std::min (layout.height, bands[i].firstRow + rowsPerBand);
    }

    parallelForRows ((int) bands.size(), [&] (int first, int end)
    {
        for (int i = first; i < end; ++i)
            deflateBand (pixels, layout, bands[(size_t) i], i + 1 == (int) bands.size());
    }, 1);

    juce::MemoryOutputStream out;
    const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    out.write (signature, sizeof (signature));

    unsigned char header[13] = {};
    const auto putBigEndian = [] (unsigned char* at, uint32_t value)
    {
        at[0] = (unsigned char) (value >> 24);
        at[1] = (unsigned char) (value >> 16);
        at[2] = (unsigned char) (value >> 8);
        at[3] = (unsigned char) value;
    };
    putBigEndian (header, (uint32_t) layout.width);
    putBigEndian (header + 4, (uint32_t) layout.height);
    header[8] = 8;                                 // bits per sample
    header[9] = layout.bytesPerPixel == 3 ? 2 : 6; // RGB or RGBA
    // compression, filter method and interlace stay 0: deflate, adaptive filters, none
    writeChunk (out, "IHDR", header, sizeof (header));

    IdatWriter idat (out);

    // zlib header: deflate with a 32 KiB window, "default" level, no dictionary.
    const unsigned char zlibHeader[] = { 0x78, 0x9c };
    idat.add (zlibHeader, sizeof (zlibHeader));

    auto adler = bands.front().adler;

    for (size_t i = 0; i < bands.size(); ++i)
    {
        idat.add (bands[i].deflated.data(), bands[i].deflated.size());

        if (i > 0)
            adler = adler32_combine (adler, bands[i].adler, (z_off_t) bands[i].rawSize);

        // Each band's bytes go as soon as they are in the file's buffer.
        std::vector<unsigned char>().swap (bands[i].deflated);
    }

    unsigned char trailer[4];
    putBigEndian (trailer, (uint32_t) adler);
    idat.add (trailer, sizeof (trailer));
    idat.flush();

    writeChunk (out, "IEND", nullptr, 0);
    return out.getMemoryBlock();
}
