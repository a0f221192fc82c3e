#include "ui/EditorActions.h"

#include "engine/EditingState.h"
#include "engine/ProcessingRun.h"
#include "engine/ResultComposition.h"
#include "localisation/StringLookup.h"
#include "ui/LeftComponentsSidePanel.h"
#include "ui/RightComponentsSidePanel.h"
#include "ui/ZoomedImageComponent.h"

namespace
{
const juce::String filePatterns ("*.jpg;*.png");

juce::String localised (const wchar_t* key)
{
    return juce::String (getLocalisedString (key).c_str());
}

// A failed composition must not leave the mutex held or the action half done.
void composeUnderRenderMutex()
{
    const std::lock_guard<std::mutex> guard (gRenderMutex);

    try
    {
        renderResult();
    }
    catch (const std::exception&)
    {
    }
}

void giveResultToView (ZoomedImageComponent* view)
{
    if (view != nullptr)
        view->setImage (gResultImage);
}

void recomposeAndShow()
{
    composeUnderRenderMutex();

    const juce::MessageManagerLock lock;

    if (lock.lockWasGained())
    {
        giveResultToView (gSingleView);
        giveResultToView (gCompareRightView);
    }
}

std::unique_ptr<juce::ImageFileFormat> writerForExtension (const juce::String& upperCaseExtension)
{
    if (upperCaseExtension == ".PNG")
        return std::make_unique<juce::PNGImageFormat>();

    if (upperCaseExtension == ".JPG" || upperCaseExtension == ".JEPG" || upperCaseExtension.isEmpty())
        return std::make_unique<juce::JPEGImageFormat>();

    return {};
}

// Writes through a temporary file beside the target, so that a failed write never costs the
// user the file that was there before.
void writeImage (const juce::Image& image, const juce::File& target, juce::ImageFileFormat& writer)
{
    juce::TemporaryFile temporary (target);

    {
        juce::FileOutputStream stream (temporary.getFile(), 16384);

        if (stream.failedToOpen() || ! writer.writeImageToStream (image, stream))
            return;

        stream.flush();

        if (stream.getStatus().failed())
            return;
    }

    temporary.overwriteTargetFileWithTemporary();
}
} // namespace

void openImageFile()
{
    if (gIsProcessing)
        return;

    juce::FileChooser chooser (localised (L"IDS_OPEN_TITLE"),
                               juce::File::getSpecialLocation (juce::File::userPicturesDirectory),
                               filePatterns, true);

    if (! chooser.showDialog (juce::FileBrowserComponent::openMode
                                  | juce::FileBrowserComponent::canSelectFiles,
                              nullptr))
        return;

    openChosenImageFile (chooser.getResult());
}

void openChosenImageFile (const juce::File& chosen)
{
    if (chosen.getFullPathName().isNotEmpty() && chosen.exists())
        loadImage (chosen);
}

void saveResultImage()
{
    if (gIsProcessing)
        return;

    juce::FileChooser chooser (localised (L"IDS_SAVE_TITLE"), juce::File(), filePatterns, true);

    if (! chooser.showDialog (juce::FileBrowserComponent::saveMode
                                  | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              nullptr))
        return;

    writeResultImageForChosenFile (chooser.getResult());
}

void writeResultImageForChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto extension = chosen.getFileExtension().toUpperCase();

    if (gResultImage.isNull())
        gResultImage = gOriginalImage.createCopy();

    const auto writer = writerForExtension (extension);

    // Without a photo there is nothing to write, and the PNG writer aborts on an empty image.
    if (writer == nullptr || gResultImage.isNull())
        return;

    const auto target = extension.isEmpty() ? juce::File (chosen.getFullPathName() + ".JPG") : chosen;
    writeImage (gResultImage, target, *writer);
}

void onWatermarkToggled (LeftComponentsSidePanel& panel)
{
    if (gIsProcessing)
        return;

    gWatermarkEnabled = panel.watermarkToggle.getToggleState();
    recomposeAndShow();
}

void onSmoothChanged (LeftComponentsSidePanel& panel)
{
    if (gIsProcessing)
        return;

    gSmoothAmount = static_cast<float> (panel.smoothSlider.getValue()) / 10.0f;
    recomposeAndShow();
}

void onToneChanged (LeftComponentsSidePanel& panel)
{
    if (gIsProcessing)
        return;

    gToneAmount = static_cast<float> (panel.toneSlider.getValue()) / 10.0f;
    recomposeAndShow();
}

void onLocateFacesToggled (RightComponentsSidePanel& panel)
{
    gLocateFacesEnabled = panel.locateFacesToggle.getToggleState();
    composeUnderRenderMutex();

    giveResultToView (gCompareRightView);
    giveResultToView (gSingleView);
}

void onCompareToggled (LeftComponentsSidePanel& panel)
{
    if (panel.compareToggle.getToggleState())
    {
        gViewMode = compareViews;

        if (gShowCompareViewCallback)
            gShowCompareViewCallback();
    }
    else
    {
        gViewMode = singleView;

        if (gShowSingleViewCallback)
            gShowSingleViewCallback();
    }

    resetViews();
}

void resetViews()
{
    const std::pair<ZoomedImageComponent*, const juce::Image*> views[] = {
        { gSingleView, &gResultImage },
        { gCompareLeftView, &gOriginalImage },
        { gCompareRightView, &gResultImage },
    };

    for (const auto& [view, image] : views)
    {
        gVisibleArea = {};

        if (view == nullptr)
            continue;

        view->dragAnchor = {};
        view->setImage (*image);
    }
}

void onLocalEnhanceToggled (LeftComponentsSidePanel& panel)
{
    if (gIsProcessing)
        return;

    gLocalEnhanceEnabled = panel.localEnhanceToggle.getToggleState();

    beginRun();
    gLeftPanel->setEnabled (false);
    gLocateFacesToggle->setEnabled (false);

    gCompareLeftView->resetZoom();
    gSingleView->startWaitingAnimation();
    gCompareRightView->startWaitingAnimation();

    startProcessingThread();
}
