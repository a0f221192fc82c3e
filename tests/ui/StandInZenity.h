#pragma once

#include "tests/support/TestHelpers.h"

#include <juce_core/juce_core.h>

// An executable named zenity first on PATH while the object lives, standing in for the desktop's
// file dialog that the framework runs: it notes its arguments, waits, then prints the answer, or
// without one ends as a cancelled dialog does.
class StandInZenity
{
public:
    StandInZenity();
    ~StandInZenity();

    // What the next dialog returns, after the given wait or a release(); any dialog after it is
    // cancelled.
    // Answer with copies of shared files: a save dialog given a file's name replaces it.
    void answer (const juce::File& chosen, double delaySeconds = 0.0);
    void cancel (double delaySeconds = 0.0);

    int timesStarted() const;
    juce::StringArray lastArguments() const;

    // A dialog has started and not yet answered.
    bool isUp() const;

    // Ends the dialog that is up now, before its wait is over.
    void release();

private:
    testing_support::TemporaryFolder temp;
    juce::String previousPath;
};
