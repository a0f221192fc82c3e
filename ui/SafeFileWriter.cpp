#include "ui/SafeFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::Result failure (int error)
{
    return juce::Result::fail (juce::String (std::strerror (error)));
}

// The file a save really replaces: the one a symbolic link names, else the path itself.
juce::String resolvedTarget (const juce::String& path)
{
    struct stat linkInfo {};

    if (::lstat (path.toRawUTF8(), &linkInfo) == 0 && S_ISLNK (linkInfo.st_mode))
    {
        char resolved[PATH_MAX];

        if (::realpath (path.toRawUTF8(), resolved) != nullptr)
            return juce::String::fromUTF8 (resolved);
    }

    return path;
}

// A name of fixed, short length, so that every name legal for the target also leaves room for
// this one. Created exclusively: an existing file of that name is never touched.
int createTemporaryFile (const juce::File& folder, mode_t mode, juce::String& path)
{
    juce::Random random;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        path = folder.getChildFile (".lumetta-" + juce::String::toHexString (random.nextInt64()).paddedLeft ('0', 16)
                                    + ".tmp").getFullPathName();
        const auto descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);

        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }

    errno = EEXIST;
    return -1;
}

int writeAll (int descriptor, const char* data, size_t size, const FileWriteFunction& write)
{
    while (size > 0)
    {
        const auto written = write ? write (descriptor, data, size) : ::write (descriptor, data, size);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            return errno;
        }

        // A regular file that takes nothing has no room left.
        if (written == 0)
            return ENOSPC;

        data += written;
        size -= (size_t) written;
    }

    return 0;
}

// Makes the rename itself durable; a file system that cannot sync a folder is no failure.
void syncFolder (const juce::File& folder)
{
    const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (descriptor >= 0)
    {
        ::fsync (descriptor);
        ::close (descriptor);
    }
}
} // namespace

juce::Result writeFileSafely (const juce::File& requestedTarget, const void* data, size_t size,
                              const FileWriteFunction& write)
{
    const auto targetPath = resolvedTarget (requestedTarget.getFullPathName());
    const juce::File target (targetPath);

    struct stat existing {};
    const auto exists = ::stat (targetPath.toRawUTF8(), &existing) == 0;

    if (exists && S_ISDIR (existing.st_mode))
        return failure (EISDIR);

    // A file we may not write is not replaced behind its back by a rename in its folder.
    if (exists && ::access (targetPath.toRawUTF8(), W_OK) != 0)
        return failure (errno);

    // A new file gets what any new file gets here (0666 less the umask); an existing one is
    // written privately and given its old permission bits before it takes the old one's place.
    juce::String temporaryPath;
    const auto descriptor = createTemporaryFile (target.getParentDirectory(), exists ? 0600 : 0666, temporaryPath);

    if (descriptor < 0)
        return failure (errno);

    auto error = writeAll (descriptor, static_cast<const char*> (data), size, write);

    if (error == 0 && exists)
    {
        // The owner is kept where the system allows it (root saving a user's file); elsewhere
        // the new file is ours, as any file we create is.
        [[maybe_unused]] const auto ownerKept = ::fchown (descriptor, existing.st_uid, existing.st_gid);

        if (::fchmod (descriptor, existing.st_mode & 07777) != 0)
            error = errno;
    }

    if (error == 0 && ::fsync (descriptor) != 0)
        error = errno;

    if (::close (descriptor) != 0 && error == 0)
        error = errno;

    if (error == 0 && ::rename (temporaryPath.toRawUTF8(), targetPath.toRawUTF8()) != 0)
        error = errno;

    if (error != 0)
    {
        ::unlink (temporaryPath.toRawUTF8());
        return failure (error);
    }

    syncFolder (target.getParentDirectory());
    return juce::Result::ok();
}
