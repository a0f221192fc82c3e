#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <functional>

// How one block of bytes goes to a file descriptor; ::write in the program. Tests hand in one that
// writes short or fails part-way, as a full disk does.
using FileWriteFunction = std::function<ssize_t (int descriptor, const void* data, size_t size)>;

// Whether a save may replace or create the target, and if not, why: only a regular file is
// replaced (through a symbolic link, the file it names); a folder, pipe, device or socket, a link
// that names no file or loops, and a file we may not write are refused.
juce::Result checkSaveTarget (const juce::File& target);

// Replaces the target's content with the given bytes, or leaves the target as it was.
// The bytes go to a short-named temporary file in the target's folder, every write checked, then
// flushed to the disk and renamed over the target; on any failure the temporary file is removed.
// An existing target keeps its permission bits (not its set-user-ID, set-group-ID or sticky
// bits); what checkSaveTarget refuses is never touched. A symbolic link is followed, so the file
// it names is the one replaced. The failure's text is the system's reason, or ours, in the UI
// language, where the system has none.
juce::Result writeFileSafely (const juce::File& target, const void* data, size_t size,
                              const FileWriteFunction& write = {});
