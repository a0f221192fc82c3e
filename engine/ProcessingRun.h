#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Opens a photo the user chose: decodes it, resets the editing state and the controls for it and
// starts a processing run on a worker thread. An undecodable file only shows an alert.
void loadImage (juce::File file);

// One processing run: working matrix, faces, retouch layers and result, then the controls are
// enabled again. Runs on a worker, or on the message thread for the start-up photo.
void processImage();

// Starts processImage on a detached worker thread. The caller has already disabled the
// controls. If the thread cannot start, the run is ended at once as a failed run.
void startProcessingThread();

// Marks a run as under way from the moment its starter disables the controls, so that no
// composition on the message thread can overlap the run's writes of the layers and the result.
void beginRun();

// True while a worker run is under way (from beginRun until the run has ended).
bool isRunUnderWay();

// For shutdown: makes a run's waits for the message thread give up, then waits for the run to
// end, so that no worker touches components that are about to be destroyed.
void finishRunsBeforeShutdown();

// The steps of a run, announced to gProcessingStepHook before each one starts.
enum class ProcessingStep
{
    workingMatrix,
    faces,
    retouch
};

// Empty in the application; a test sets it to watch a run or to make a step fail by throwing.
extern std::function<void (ProcessingStep)> gProcessingStepHook;
