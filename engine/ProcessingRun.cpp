#include "engine/ProcessingRun.h"

#include "engine/BackgroundPriority.h"
#include "engine/EditingState.h"
#include "engine/EditorCallbacks.h"
#include "engine/FaceFinding.h"
#include "engine/ImageBuffers.h"
#include "engine/ImageConversion.h"
#include "engine/ImageHandover.h"
#include "engine/MessageThreadLock.h"
#include "engine/PhotoOpening.h"
#include "engine/RetouchLayers.h"

#include <condition_variable>
#include <mutex>
#include <thread>

std::function<void (ProcessingStep)> gProcessingStepHook;

namespace
{
std::mutex runMutex;
std::condition_variable runEndedCondition;
int runsUnderWay = 0;

void showInvalidImageAlert()
{
    tellEditor (gEditorCallbacks.showInvalidImage);
}

// Without an editor to ask, a photo too large for this machine is not opened.
bool askToOpenReducedCopy()
{
    return gEditorCallbacks.askToOpenReducedCopy && gEditorCallbacks.askToOpenReducedCopy();
}

void reachStep (ProcessingStep step)
{
    if (gProcessingStepHook)
        gProcessingStepHook (step);
}

void setControlsEnabled (bool enabled)
{
    tellEditor (gEditorCallbacks.setLeftPanelEnabled, enabled);
    tellEditor (gEditorCallbacks.setLocateFacesToggleEnabled, enabled);
}

// A run that could not complete ends as a run should: the photo is shown unretouched, nothing
// is busy or animating, the controls work again, and the user is told.
void endFailedRun()
{
    gWorkingMat.release();
    gSmoothLayer = gOriginalImage;
    gToneLayer = gOriginalImage;
    gResultImage = gOriginalImage;

    tellEditor (gEditorCallbacks.stopWaitingAnimations);

    gIsProcessing = false;

    {
        // The views' copies are made before the lock and what they let go of is freed after it.
        ImageHandover handover (gResultImage, gEditorCallbacks.showResult ? EditorCallbacks::resultViewCount : 0);
        const MessageThreadLock lock;

        if (lock.lockWasGained())
        {
            tellEditor (gEditorCallbacks.showResult, handover);
            setControlsEnabled (true);
        }
    }

    juce::MessageManager::callAsync (showInvalidImageAlert);
}

void markRunEnded()
{
    // Notified under the mutex: once the waiter sees the count reach 0 the worker no longer
    // touches the condition, which may then be destroyed with the process.
    const std::lock_guard<std::mutex> guard (runMutex);
    --runsUnderWay;
    runEndedCondition.notify_all();
}
} // namespace

void beginRun()
{
    {
        const std::lock_guard<std::mutex> guard (runMutex);
        ++runsUnderWay;
    }

    // Set before the controls are disabled and kept until the layers and the result are
    // written, so that the slider notifications posted by loadImage cannot compose meanwhile.
    gIsProcessing = true;
}

bool isRunUnderWay()
{
    const std::lock_guard<std::mutex> guard (runMutex);
    return runsUnderWay > 0;
}

void processImage()
{
    try
    {
        reachStep (ProcessingStep::workingMatrix);
        imageToMat();
        reachStep (ProcessingStep::faces);
        findFaces();
        reachStep (ProcessingStep::retouch);
        retouchImage();
    }
    catch (...)
    {
        endFailedRun();
        return;
    }

    const MessageThreadLock lock;

    if (lock.lockWasGained())
        setControlsEnabled (true);
}

void startProcessingThread()
{
    try
    {
        std::thread ([]
                     {
                         lowerThisThreadsPriority();
                         processImage();
                         markRunEnded();
                     })
            .detach();
    }
    catch (const std::exception&)
    {
        endFailedRun();
        markRunEnded();
    }
}

void finishRunsBeforeShutdown()
{
    MessageThreadLock::abandonAllWaits();

    std::unique_lock<std::mutex> guard (runMutex);
    runEndedCondition.wait (guard, [] { return runsUnderWay == 0; });
}

void loadImage (juce::File file)
{
    auto decoded = decodePhotoToOpen (file.getFullPathName(), askToOpenReducedCopy);

    if (decoded.declined)
        return;

    // The photo and its three copies are made before anything changes, so that running out of
    // memory leaves the editor as it was.
    juce::Image image, toneLayer, resultImage, smoothLayer;

    try
    {
        matToImage (decoded.pixels, image);
        decoded.pixels.release();
        toneLayer = copyImage (image);
        resultImage = copyImage (image);
        smoothLayer = copyImage (image);
    }
    catch (const std::bad_alloc&)
    {
        image = {};
    }

    if (! image.isValid())
    {
        showInvalidImageAlert();
        return;
    }

    beginRun();
    setControlsEnabled (false);

    gOriginalImage = image;

    tellEditor (gEditorCallbacks.resetSliders);
    gSmoothAmount = 0.9f;
    gToneAmount = 0.1f;

    gFaceThumbnails.clear();
    tellEditor (gEditorCallbacks.repaintFaceList);

    gToneLayer = toneLayer;
    gResultImage = resultImage;
    gSmoothLayer = smoothLayer;

    tellEditor (gEditorCallbacks.showNewPhoto, gOriginalImage);

    tellEditor (gEditorCallbacks.switchLocateFacesOff);
    gLocateFacesEnabled = false;

    tellEditor (gEditorCallbacks.startWaitingAnimations);

    startProcessingThread();
}
