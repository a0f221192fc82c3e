#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <functional>

// How one block of bytes goes to a file descriptor; ::write in the program. Tests hand in one that
// writes short or fails part-way, as a full disk does.
using FileWriteFunction = std::function<ssize_t (int descriptor, const void* data, size_t size)>;

// Replaces the target's content with the given bytes, or leaves the target as it was.
// The bytes go to a short-named temporary file in the target's folder, every write checked, then
// flushed to the disk and renamed over the target; on any failure the temporary file is removed.
// An existing target keeps its permission bits; a folder is never replaced. A symbolic link is
// followed, so the file it names is the one replaced. The failure's text is the system's reason.
juce::Result writeFileSafely (const juce::File& target, const void* data, size_t size,
                              const FileWriteFunction& write = {});
