#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <vector>

// Run as root, the whole process (every thread) becomes the ordinary user "nobody" while the
// object lives: real, effective and file-system user and group IDs and the supplementary groups,
// so that the kernel checks permissions as it does for any user. The saved user ID stays root,
// which is how the process becomes root again afterwards. Run as another user, nothing changes:
// the process is unprivileged already. The given folder becomes the user's own first.
class ScopedUnprivilegedUser
{
public:
    explicit ScopedUnprivilegedUser (const juce::File& ownFolder);
    ~ScopedUnprivilegedUser();

    // True when the process is not root now; whyNot tells what went wrong when it is.
    bool isUnprivileged() const;
    juce::String whyNot;

private:
    bool changed = false;
    std::vector<gid_t> groups;

    JUCE_DECLARE_NON_COPYABLE (ScopedUnprivilegedUser)
};
