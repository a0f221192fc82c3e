#include "engine/ImageBuffers.h"

#include "engine/ImageAllocation.h"
#include "engine/ParallelRows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__x86_64__)
 #include <emmintrin.h>
#endif

namespace
{
// A copy that nobody reads soon (a view reads its copy only when zoomed, and then only the few
// pixels it paints): stores that bypass the cache skip reading the old target memory first,
// which is a third of a plain copy's memory traffic.
void copyBytesPastTheCache (std::uint8_t* target, const std::uint8_t* source, std::size_t count)
{
#if defined(__x86_64__)
    const auto head = std::min (count, (std::size_t) ((16 - ((std::uintptr_t) target & 15)) & 15));
    std::memcpy (target, source, head);
    std::size_t i = head;

    for (; i + 64 <= count; i += 64)
    {
        const auto a = _mm_loadu_si128 ((const __m128i*) (source + i));
        const auto b = _mm_loadu_si128 ((const __m128i*) (source + i + 16));
        const auto c = _mm_loadu_si128 ((const __m128i*) (source + i + 32));
        const auto d = _mm_loadu_si128 ((const __m128i*) (source + i + 48));
        _mm_stream_si128 ((__m128i*) (target + i), a);
        _mm_stream_si128 ((__m128i*) (target + i + 16), b);
        _mm_stream_si128 ((__m128i*) (target + i + 32), c);
        _mm_stream_si128 ((__m128i*) (target + i + 48), d);
    }

    std::memcpy (target + i, source + i, count - i);
    // Streamed stores are weakly ordered: they must be done before another thread reads them.
    _mm_sfence();
#else
    std::memcpy (target, source, count);
#endif
}
} // namespace

bool canWriteInPlace (const juce::Image& buffer, juce::Image::PixelFormat format, int width, int height)
{
    // A sub-image counts its source's holders too, so it never passes for a sole holder.
    return buffer.isValid() && buffer.getReferenceCount() == 1 && buffer.getFormat() == format
        && buffer.getWidth() == width && buffer.getHeight() == height;
}

void prepareBuffer (juce::Image& buffer, const juce::Image& like)
{
    jassert (like.isValid());

    if (! canWriteInPlace (buffer, like.getFormat(), like.getWidth(), like.getHeight()))
        buffer = allocateImage (like.getFormat(), like.getWidth(), like.getHeight(), false,
                                *like.getPixelData()->createType());
}

void copyImageInto (const juce::Image& source, juce::Image& target)
{
    if (source.isNull())
    {
        target = {};
        return;
    }

    // A buffer that shares the source's pixels is never the sole holder, so it is replaced.
    prepareBuffer (target, source);

    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (target, juce::Image::BitmapData::writeOnly);

    // Rows of one stride are copied whole, padding included, as createCopy copies the whole
    // block, and a band of them is then one run of bytes. That needs the source's bitmap to hold
    // every row whole: a sub-image's rows lie in a wider image, whose bitmap can end right after
    // the sub-image's last pixel, so only their pixels are taken.
    const auto pixelBytes = (size_t) source.getWidth() * (size_t) from.pixelStride;
    const auto wholeRows = from.lineStride == to.lineStride
                           && from.size >= (size_t) from.lineStride * (size_t) source.getHeight();

    parallelForRows (source.getHeight(), [&] (int firstRow, int endRow)
    {
        if (wholeRows)
        {
            copyBytesPastTheCache (to.getLinePointer (firstRow), from.getLinePointer (firstRow),
                                   (size_t) to.lineStride * (size_t) (endRow - firstRow));
            return;
        }

        for (int y = firstRow; y < endRow; ++y)
        {
            copyBytesPastTheCache (to.getLinePointer (y), from.getLinePointer (y), pixelBytes);
            std::memset (to.getLinePointer (y) + pixelBytes, 0, (size_t) to.lineStride - pixelBytes);
        }
    });
}

juce::Image copyImage (const juce::Image& image)
{
    juce::Image copy;
    copyImageInto (image, copy);
    return copy;
}

juce::Image copyImageOrShare (const juce::Image& image)
{
    try
    {
        return copyImage (image);
    }
    catch (const std::bad_alloc&)
    {
        return image;
    }
}
