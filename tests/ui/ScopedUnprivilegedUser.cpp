/*
 * Drops a root process to the user and group of nobody, or to fixed IDs when that account is
 * missing, and makes it root again in the destructor. The constructor first records the
 * supplementary groups and gives the folder to that user. It then sets groups, group IDs and user
 * IDs in that order, because each of these calls needs root and the last one gives root up.
 * changed tells the destructor whether anything may need undoing, even after a later step failed.
 * isUnprivileged reads the process's current IDs, not a flag.
 */
#include "tests/ui/ScopedUnprivilegedUser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

ScopedUnprivilegedUser::ScopedUnprivilegedUser (const juce::File& ownFolder)
{
    if (::geteuid() != 0)
        return;

    const auto* const nobody = ::getpwnam ("nobody");
    const auto user = nobody != nullptr ? nobody->pw_uid : (uid_t) 65534;
    const auto group = nobody != nullptr ? nobody->pw_gid : (gid_t) 65534;
    const auto failed = [this] (const char* step) { whyNot = juce::String (step) + ": " + juce::String (std::strerror (errno)); };

    // The first call only asks how many groups there are; a negative result is clamped to an empty
    // list.
    groups.resize ((size_t) std::max (0, ::getgroups (0, nullptr)));

    if (::getgroups ((int) groups.size(), groups.data()) < 0)
    {
        failed ("getgroups");
        return;
    }

    if (::chown (ownFolder.getFullPathName().toRawUTF8(), user, group) != 0)
    {
        failed ("chown");
        return;
    }

    // The C library changes the IDs of every thread of the process, not only this one's.
    changed = true;

    if (::setgroups (1, &group) != 0)
    {
        failed ("setgroups");
        return;
    }

    if (::setresgid (group, group, group) != 0)
    {
        failed ("setresgid");
        return;
    }

    // Keeping the saved user ID at 0 is what lets the destructor's setresuid (0, 0, 0) succeed.
    if (::setresuid (user, user, 0) != 0)
    {
        failed ("setresuid");
        return;
    }
}

ScopedUnprivilegedUser::~ScopedUnprivilegedUser()
{
    if (! changed)
        return;

    // Root again through the saved user ID; then the groups, which need root.
    if (::setresuid (0, 0, 0) != 0 || ::setresgid (0, 0, 0) != 0 || ::setgroups (groups.size(), groups.data()) != 0)
        ADD_FAILURE() << "the process could not become root again: " << std::strerror (errno);
}

bool ScopedUnprivilegedUser::isUnprivileged() const
{
    return ::geteuid() != 0 && ::getuid() != 0;
}
