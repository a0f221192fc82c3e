#include "engine/JpegScans.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace
{
// Real JPEGs have a few dozen segments before their first scan; many thousands only waste time.
constexpr int maxSegmentsBeforeFirstScan = 1 << 16;

// The library's limits on a frame (MAX_COMPONENTS, MAX_SAMP_FACTOR) and a scan (MAX_COMPS_IN_SCAN).
constexpr std::uint32_t maxComponents = 10;
constexpr std::uint32_t maxSamplingFactor = 4;
constexpr std::uint32_t maxComponentsInScan = 4;

// 64 coefficients of 2 bytes (JCOEF).
constexpr std::uint64_t bytesPerBlock = 128;

// A file read by position, a little at a time: the segments up to the first scan are short and
// mostly close together, and skipping a long one should not read it.
class FileBytes
{
public:
    explicit FileBytes (int fileDescriptor) : descriptor (fileDescriptor), buffer (1024) {}

    // The bytes from an offset on that are at hand in one piece: none at the file's end.
    std::pair<const unsigned char*, size_t> from (std::uint64_t offset)
    {
        if (offset < start || offset >= start + held)
        {
            start = offset;
            held = 0;

            while (held < buffer.size())
            {
                const auto got = ::pread (descriptor, buffer.data() + held, buffer.size() - held, (off_t) (start + held));

                if (got < 0 && errno == EINTR)
                    continue;

                if (got <= 0)
                    break;

                held += (size_t) got;
            }

            if (held == 0)
                return { nullptr, 0 };
        }

        const auto skip = (size_t) (offset - start);
        return { buffer.data() + skip, held - skip };
    }

private:
    int descriptor;
    std::vector<unsigned char> buffer;
    std::uint64_t start = 0;
    size_t held = 0;
};

class MemoryBytes
{
public:
    explicit MemoryBytes (const std::vector<unsigned char>& bytes) : all (bytes) {}

    std::pair<const unsigned char*, size_t> from (std::uint64_t offset) const
    {
        if (offset >= all.size())
            return { nullptr, 0 };

        return { all.data() + offset, all.size() - (size_t) offset };
    }

private:
    const std::vector<unsigned char>& all;
};

template <typename Bytes>
bool read (Bytes& bytes, std::uint64_t offset, unsigned char* destination, size_t count)
{
    while (count > 0)
    {
        const auto [data, available] = bytes.from (offset);

        if (available == 0)
            return false;

        const auto taken = std::min (available, count);
        std::memcpy (destination, data, taken);
        destination += taken;
        offset += taken;
        count -= taken;
    }

    return true;
}

std::uint32_t bigEndian (const unsigned char* p, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | p[i];
    return value;
}

struct Marker
{
    unsigned char code;
    std::uint64_t end; // where its segment, or what follows it, begins
};

// The next marker from an offset on, found as the library finds it in a scan's data and after it:
// any bytes but FF are passed over, FF FF is a fill byte and FF 00 a stuffed data byte. Nothing at
// the end of the bytes, where the library ends the image.
std::optional<Marker> nextMarker (const std::vector<unsigned char>& bytes, std::uint64_t offset)
{
    const auto* const data = bytes.data();
    const auto size = bytes.size();
    auto i = (size_t) std::min<std::uint64_t> (offset, size);

    while (i < size)
    {
        // Entropy-coded data has an FF every few hundred bytes: memchr passes over the rest.
        if (data[i] != 0xff)
        {
            const auto* const found = static_cast<const unsigned char*> (std::memchr (data + i, 0xff, size - i));

            if (found == nullptr)
                return {};

            i = (size_t) (found - data);
        }

        while (++i < size && data[i] == 0xff) {}

        if (i == size)
            return {};

        const auto code = data[i++];

        if (code != 0x00)
            return Marker { code, i };
    }

    return {};
}

bool isFrame (unsigned char code)
{
    return code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc;
}

// Markers that stand alone; every other one is followed by a segment with its length first.
bool hasNoSegment (unsigned char code)
{
    return code == 0x01 || (code >= 0xd0 && code <= 0xd9);
}

struct Component
{
    std::uint32_t horizontal, vertical; // sampling factors
};

// The library's coefficient buffer for the whole picture (jdcoefct.c's full-image arrays, sized
// from the blocks of jdinput.c's initial_setup).
std::uint64_t wholePictureCoefficientBytes (std::uint32_t width, std::uint32_t height, const std::vector<Component>& components)
{
    std::uint32_t maxHorizontal = 1, maxVertical = 1;

    for (const auto& component : components)
    {
        maxHorizontal = std::max (maxHorizontal, component.horizontal);
        maxVertical = std::max (maxVertical, component.vertical);
    }

    const auto dividedRoundingUp = [] (std::uint64_t value, std::uint64_t divisor) { return (value + divisor - 1) / divisor; };
    std::uint64_t blocks = 0;

    // Whole blocks across and down at the component's own sampling, padded to whole groups of
    // its sampling factors.
    for (const auto& component : components)
    {
        const auto columns = dividedRoundingUp ((std::uint64_t) width * component.horizontal, 8 * (std::uint64_t) maxHorizontal);
        const auto rows = dividedRoundingUp ((std::uint64_t) height * component.vertical, 8 * (std::uint64_t) maxVertical);
        blocks += dividedRoundingUp (columns, component.horizontal) * component.horizontal
                * dividedRoundingUp (rows, component.vertical) * component.vertical;
    }

    return blocks * bytesPerBlock;
}

// Reads the frame: length, precision, height, width, the number of components, then 3 bytes a
// component (identifier, sampling factors, quantisation table).
template <typename Bytes>
std::optional<JpegFrame> readFrame (Bytes& bytes, std::uint64_t offset, std::vector<Component>& components)
{
    unsigned char frame[8 + 3 * maxComponents];

    if (! read (bytes, offset, frame, 8))
        return {};

    const auto length = bigEndian (frame, 2);
    const auto componentCount = (std::uint32_t) frame[7];

    if (componentCount == 0 || componentCount > maxComponents || length != 8 + 3 * componentCount
        || ! read (bytes, offset + 8, frame + 8, 3 * componentCount))
        return {};

    for (std::uint32_t i = 0; i < componentCount; ++i)
    {
        const auto sampling = frame[8 + 3 * i + 1];
        const Component component { (std::uint32_t) sampling >> 4, (std::uint32_t) sampling & 15 };

        if (component.horizontal < 1 || component.horizontal > maxSamplingFactor || component.vertical < 1
            || component.vertical > maxSamplingFactor)
            return {};

        components.push_back (component);
    }

    JpegFrame result;
    result.height = bigEndian (frame + 3, 2);
    result.width = bigEndian (frame + 5, 2);
    return result;
}

// Segments back to back up to the first scan's header, with the frame among them. Bytes between
// segments other than fill bytes are refused: the library would pass over them (FF 00 among
// them) and might read another segment than the one here.
template <typename Bytes>
std::optional<std::pair<JpegFrame, std::uint64_t>> readUpToFirstScan (Bytes& bytes)
{
    unsigned char start[2];

    if (! read (bytes, 0, start, 2) || start[0] != 0xff || start[1] != 0xd8)
        return {};

    std::uint64_t offset = 2;
    std::optional<JpegFrame> frame;
    std::vector<Component> components;
    bool progressive = false;

    for (int segments = 0; segments < maxSegmentsBeforeFirstScan; ++segments)
    {
        unsigned char marker[2];

        if (! read (bytes, offset, marker, 2) || marker[0] != 0xff)
            return {};

        // Fill bytes before a marker.
        if (marker[1] == 0xff)
        {
            ++offset;
            continue;
        }

        const auto code = marker[1];
        offset += 2;

        // FF 00 is stuffed data, not a marker: the library skips it and scans on for the next FF,
        // so it would read another frame than a reader that takes it for a segment.
        if (code == 0x00)
            return {};

        if (code == 0x01 || (code >= 0xd0 && code <= 0xd7))
            continue; // markers without a segment

        // A second image start or frame, the image's end or scan data before any frame: the
        // library refuses them.
        if (code == 0xd8 || code == 0xd9 || (code == 0xda && ! frame) || (isFrame (code) && frame))
            return {};

        unsigned char segment[3];

        if (! read (bytes, offset, segment, code == 0xda ? 3 : 2))
            return {};

        const auto length = bigEndian (segment, 2);

        if (length < 2)
            return {};

        if (isFrame (code))
        {
            frame = readFrame (bytes, offset, components);

            if (! frame)
                return {};

            // SOF2 and SOF10 (SOF6 and SOF14 too, which the library refuses).
            progressive = (code & 3) == 2;
        }
        else if (code == 0xda)
        {
            const auto componentsInScan = (std::uint32_t) segment[2];

            if (length != 6 + 2 * componentsInScan || componentsInScan > maxComponentsInScan
                || (componentsInScan == 0 && ! progressive))
                return {};

            // The library decodes a scan of every component as it reads it; anything else waits in
            // the coefficients of the whole picture for the scans still to come.
            if (progressive || componentsInScan < components.size())
                frame->coefficientBytes = wholePictureCoefficientBytes (frame->width, frame->height, components);

            return std::pair { *frame, offset + length };
        }

        offset += length;
    }

    return {};
}

// The scans' data and the segments between them from an offset up to the image's end (or the
// bytes' end, where the library ends the image). Markers that the library passes over in a scan's
// data (restarts, and at a restart any below SOF0) are passed over here too; other segments are
// skipped whole. A marker the library refuses ends its decoding, so scans counted past it count
// for nothing, but no scan it decodes goes uncounted.
std::optional<std::uint32_t> countScans (const std::vector<unsigned char>& bytes, std::uint64_t offset)
{
    for (std::uint32_t scans = 1;;)
    {
        const auto marker = nextMarker (bytes, offset);

        if (! marker || marker->code == 0xd9)
            return scans;

        offset = marker->end;

        if (marker->code < 0xc0 || hasNoSegment (marker->code))
            continue;

        if (marker->code == 0xda && ++scans > maxJpegScans)
            return {};

        if (offset + 2 > bytes.size())
            return scans;

        // The library passes over a length below 2, after reading it.
        offset += std::max<std::uint32_t> (bigEndian (bytes.data() + offset, 2), 2);
    }
}
} // namespace

std::optional<JpegFrame> readJpegFrame (int fileDescriptor)
{
    FileBytes bytes (fileDescriptor);
    const auto frame = readUpToFirstScan (bytes);

    if (! frame)
        return {};

    return frame->first;
}

std::optional<JpegFrame> readJpegFrameAndScans (const std::vector<unsigned char>& bytes)
{
    MemoryBytes memory (bytes);
    auto frame = readUpToFirstScan (memory);

    if (! frame)
        return {};

    const auto scans = countScans (bytes, frame->second);

    if (! scans)
        return {};

    frame->first.scans = *scans;
    return frame->first;
}
