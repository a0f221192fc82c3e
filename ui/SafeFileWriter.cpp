#include "ui/SafeFileWriter.h"

#include "localisation/StringLookup.h"
#include "localisation/SystemReason.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String localised (const wchar_t* key)
{
    return juce::String (getLocalisedString (key).c_str());
}

// The system's reason for an error number, in the UI language where the system has it so.
juce::String reason (int error)
{
    return juce::String (systemReason (error).c_str());
}

juce::Result failure (int error)
{
    return juce::Result::fail (reason (error));
}

// What a save would replace at the path: nothing yet, a regular file (the one a symbolic link
// names, when it is a link) or something it refuses to replace, with the reason.
struct Target
{
    juce::String path;    // the file to replace or create
    bool exists = false;
    struct stat info {};  // of that file, when it exists
    juce::String refusal; // empty when the path may be written
};

juce::String describeNonRegular (mode_t mode)
{
    if (S_ISDIR (mode))
        return reason (EISDIR);

    if (S_ISFIFO (mode))
        return localised (L"IDS_SAVE_TARGET_PIPE");

    if (S_ISSOCK (mode))
        return localised (L"IDS_SAVE_TARGET_SOCKET");

    if (S_ISCHR (mode) || S_ISBLK (mode))
        return localised (L"IDS_SAVE_TARGET_DEVICE");

    return localised (L"IDS_SAVE_TARGET_NOT_REGULAR");
}

Target examineTarget (const juce::String& path)
{
    Target target;
    target.path = path;
    struct stat own {};

    if (::lstat (path.toRawUTF8(), &own) != 0)
    {
        if (errno != ENOENT)
            target.refusal = reason (errno);

        return target;
    }

    if (S_ISLNK (own.st_mode))
    {
        // A link is followed to the file it names; one that names nothing, or itself in the end,
        // would otherwise be replaced by a file of its own.
        if (::stat (path.toRawUTF8(), &target.info) != 0)
        {
            target.refusal = errno == ENOENT ? localised (L"IDS_SAVE_TARGET_DANGLING_LINK")
                                             : reason (errno);
            return target;
        }

        char resolved[PATH_MAX];

        if (::realpath (path.toRawUTF8(), resolved) == nullptr)
        {
            target.refusal = reason (errno);
            return target;
        }

        // A link into a folder whose name is not UTF-8 text: the program cannot name the file it
        // leads to (the framework's string would misread the bytes).
        if (! juce::CharPointer_UTF8::isValidString (resolved, static_cast<int> (std::strlen (resolved))))
        {
            target.refusal = localised (L"IDS_NAME_NOT_UTF8");
            return target;
        }

        target.path = juce::String::fromUTF8 (resolved);
    }
    else
    {
        target.info = own;
    }

    target.exists = true;

    if (! S_ISREG (target.info.st_mode))
        target.refusal = describeNonRegular (target.info.st_mode);

    return target;
}

juce::Result refusalFor (const Target& target)
{
    if (target.refusal.isNotEmpty())
        return juce::Result::fail (target.refusal);

    // A file we may not write is not replaced behind its back by a rename in its folder.
    if (target.exists && ::access (target.path.toRawUTF8(), W_OK) != 0)
        return failure (errno);

    return juce::Result::ok();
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

juce::Result checkSaveTarget (const juce::File& target)
{
    return refusalFor (examineTarget (target.getFullPathName()));
}

juce::Result writeFileSafely (const juce::File& requestedTarget, const void* data, size_t size,
                              const FileWriteFunction& write)
{
    const auto examined = examineTarget (requestedTarget.getFullPathName());
    const auto refusal = refusalFor (examined);

    if (refusal.failed())
        return refusal;

    const auto& targetPath = examined.path;
    const juce::File target (targetPath);
    const auto exists = examined.exists;
    const auto& existing = examined.info;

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

        // Only the permission bits: set-user-ID, set-group-ID and sticky bits were given to the
        // old content, not to whatever is saved in its place.
        if (::fchmod (descriptor, existing.st_mode & 0777) != 0)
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
