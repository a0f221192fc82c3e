#pragma once

#include "tests/support/TestHelpers.h"

#include <juce_core/juce_core.h>

#include <string>

// An executable named zenity (or another dialog program, kdialog say) first on PATH while the
// object lives, standing in for the desktop's file dialog: it notes its arguments, waits, then
// prints the answer, or without one ends as a cancelled dialog does (exit code 1).
class StandInZenity
{
public:
    explicit StandInZenity (const juce::String& programName = "zenity");
    ~StandInZenity();

    // What the next dialog returns, after the given wait or a release(); any dialog after it is
    // cancelled.
    // Answer with copies of shared files: a save dialog given a file's name replaces it.
    void answer (const juce::File& chosen, double delaySeconds = 0.0);
    // The next dialog prints these bytes and a line end, as a dialog prints a path it cannot show
    // as UTF-8 ("(null)" from zenity) or one in another character set.
    void answerWithBytes (const std::string& printed, double delaySeconds = 0.0);
    void cancel (double delaySeconds = 0.0);
    // The next dialog prints nothing and ends with this exit code, as one that failed does.
    void failWith (int exitCode);
    // The next dialog is ended by a signal.
    void kill();
    // The file stays on PATH, executable, but can no longer be started: its interpreter is gone.
    void makeUnrunnable();

    int timesStarted() const;
    juce::StringArray lastArguments() const;
    // The environment the last dialog was started with, and the character set its locale gave it
    // ("UTF-8", or "ANSI_X3.4-1968" for the C locale).
    juce::StringPairArray lastEnvironment() const;
    juce::String lastCharacterSet() const;

    // A dialog has started and not yet answered.
    bool isUp() const;

    // Ends the dialog that is up now, before its wait is over.
    void release();

private:
    testing_support::TemporaryFolder temp;
    juce::String previousPath;
    juce::String name;
};
