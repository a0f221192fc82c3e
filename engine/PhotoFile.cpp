/*
 * Opens a path only after stat shows a plain file, checks again with fstat on the opened
 * descriptor, then reads the header through that descriptor. readAll later reads the whole file
 * through the same descriptor.
 */
#include "engine/PhotoFile.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PhotoFile::PhotoFile (const juce::String& path)
{
    // Checked before opening, so that a device is never opened at all, and again on what was
    // opened; O_NONBLOCK keeps a FIFO put there meanwhile from blocking the open.
    struct stat status {};

    if (path.isEmpty() || ::stat (path.toRawUTF8(), &status) != 0 || ! S_ISREG (status.st_mode))
        return;

    descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);

    if (descriptor < 0)
        return;

    // A failed check leaves header empty and size zero, so readAll returns nothing, and the open
    // descriptor is closed only by the destructor.
    if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
        return;

    size = (std::uint64_t) status.st_size;
    header = readPhotoHeader (descriptor);
}

PhotoFile::~PhotoFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

std::vector<unsigned char> PhotoFile::readAll (std::uint64_t maxBytes) const
{
    if (! header || size == 0 || size > maxBytes || size > largestPhotoFileBytes (*header)
        || size > (std::uint64_t) PTRDIFF_MAX)
        return {};

    std::vector<unsigned char> bytes;

    try
    {
        bytes.resize ((size_t) size, 0);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }

    std::uint64_t done = 0;

    while (done < size)
    {
        // pread reads at an explicit offset without moving the file position, so a short read
        // simply carries on from done on the next pass.
        const auto got = ::pread (descriptor, bytes.data() + done, (size_t) (size - done), (off_t) done);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return {};

        if (got == 0)
            break;

        done += (std::uint64_t) got;
    }

    return bytes;
}
