#pragma once

#include "tests/support/TestHelpers.h"

#include <juce_core/juce_core.h>

// A small tmpfs mounted on a fresh folder while the object lives: a disk that really fills up or
// really is read-only. Only root may mount; isMounted() tells whether the test can go on.
class ScopedTmpfs
{
public:
    explicit ScopedTmpfs (int sizeInKilobytes);
    ~ScopedTmpfs();

    bool isMounted() const { return mounted; }
    bool makeReadOnly();

    juce::File folder() const { return temp.folder; }
    juce::String whyNotMounted;

private:
    testing_support::TemporaryFolder temp;
    bool mounted = false;
};
