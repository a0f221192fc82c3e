/*
 * Mounts a tmpfs limited to the requested size over the temporary folder and detaches it in the
 * destructor. makeReadOnly remounts that same mount point and does nothing while mounted is false.
 * Every failure leaves mounted false and a reason in whyNotMounted.
 */
#include "tests/ui/ScopedTmpfs.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

ScopedTmpfs::ScopedTmpfs (int sizeInKilobytes)
{
    if (::geteuid() != 0)
    {
        whyNotMounted = "only root can mount a tmpfs";
        return;
    }

    // For example, 64 gives the mount option "size=64k".
    const auto options = "size=" + juce::String (sizeInKilobytes) + "k";
    mounted = ::mount ("tmpfs", temp.folder.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV,
                       options.toRawUTF8()) == 0;

    if (! mounted)
        whyNotMounted = "mounting a tmpfs failed: " + juce::String (std::strerror (errno));
}

ScopedTmpfs::~ScopedTmpfs()
{
    if (mounted)
        ::umount2 (temp.folder.getFullPathName().toRawUTF8(), MNT_DETACH);
}

bool ScopedTmpfs::makeReadOnly()
{
    return mounted
        && ::mount (nullptr, temp.folder.getFullPathName().toRawUTF8(), nullptr,
                    MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}
