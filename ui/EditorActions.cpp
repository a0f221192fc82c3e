#include "ui/EditorActions.h"

#include "engine/EditingState.h"
#include "engine/ImageBuffers.h"
#include "engine/PngEncoding.h"
#include "engine/ProcessingRun.h"
#include "engine/ResultComposition.h"
#include "localisation/StringLookup.h"
#include "ui/DialogPlacement.h"
#include "ui/EditorBlockedWork.h"
#include "ui/FileDialog.h"
#include "ui/FileDialogBlock.h"
#include "ui/FileNameForAlert.h"
#include "ui/LeftComponentsSidePanel.h"
#include "ui/RightComponentsSidePanel.h"
#include "ui/SafeFileWriter.h"
#include "ui/ZoomedImageComponent.h"

#include <new>

namespace
{
// Matched without regard to case: cameras and scanners write upper-case names (DSC_0001.JPG).
const juce::String filePatterns ("*.jpg;*.jpeg;*.png");

juce::String localised (const wchar_t* key)
{
    return juce::String (getLocalisedString (key).c_str());
}

// The text of `key` with the file's name where the language puts it, and the reason, if any.
juce::String localisedAbout (const wchar_t* key, const juce::String& fileName, const juce::String& reason = {})
{
    return juce::String (fillPlaceholders (getLocalisedString (key), { { L"file", fileName.toWideCharPointer() },
                                                                      { L"reason", reason.toWideCharPointer() } }).c_str());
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

// Called right after a composition: the views share the reduced copies made with the result.
void giveResultToView (ZoomedImageComponent* view)
{
    if (view != nullptr)
        view->setImage (gResultImage, getReducedCopiesOfResult());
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

enum class SaveFormat
{
    none,
    png,
    jpeg
};

SaveFormat formatForExtension (const juce::String& upperCaseExtension)
{
    if (upperCaseExtension == ".PNG")
        return SaveFormat::png;

    // ".JEPG", a misspelling earlier versions accepted, keeps working.
    if (upperCaseExtension == ".JPG" || upperCaseExtension == ".JPEG" || upperCaseExtension == ".JEPG"
        || upperCaseExtension.isEmpty())
        return SaveFormat::jpeg;

    return SaveFormat::none;
}

// The whole file in memory: the framework's JPEG writer crashes when a stream write fails, and a
// memory stream does not fail. Empty when the writer failed.
juce::MemoryBlock encodeForSave (const juce::Image& image, SaveFormat format)
{
    if (format == SaveFormat::png)
        return encodePng (image);

    juce::MemoryOutputStream encoded;

    if (! juce::JPEGImageFormat().writeImageToStream (image, encoded))
        return {};

    return encoded.getMemoryBlock();
}

// A save that writes nothing says so: the file's name and why, in the UI language (the system's
// own reason follows as the system gives it).
void showSaveFailure (const juce::File& file, const juce::String& reason)
{
    showMessageOverEditor (juce::AlertWindow::NoIcon, localised (L"IDS_SAVE"),
                           localisedAbout (L"IDS_SAVE_FAILED", fileNameForAlert (file), reason), localised (L"IDS_OK"));
}

// The dialog asked only about the name it returned; a file the save would replace under another
// name is replaced only when the user says so here.
bool userAllowsReplacing (const juce::File& file)
{
    return askOkCancelOverEditor (juce::AlertWindow::QuestionIcon, localised (L"IDS_SAVE"),
                                  localisedAbout (L"IDS_REPLACE_EXISTING", fileNameForAlert (file)),
                                  localised (L"IDS_OK"), localised (L"IDS_CANCEL"));
}

// The dialog runs with the editor's window blocked: the desktop's dialog is another program, and
// the editor would go on taking input underneath. An empty file when the user cancelled, or chose
// a name that is not UTF-8 text, which is refused with an alert under the action's title: no file
// this program could name is the one chosen.
juce::File chooseWithEditorBlocked (const FileDialog& dialog, const wchar_t* actionKey)
{
    const auto choice = [&dialog]
    {
        if (gLeftPanel == nullptr)
            return dialog.show();

        const FileDialogBlock block (*gLeftPanel);
        return dialog.show();
    }();

    if (choice.nameIsNotUtf8)
        showMessageOverEditor (juce::AlertWindow::NoIcon, localised (actionKey), localised (L"IDS_NAME_NOT_UTF8"),
                               localised (L"IDS_OK"));

    return choice.file;
}

juce::File askForPhotoToOpen()
{
    return chooseWithEditorBlocked (FileDialog (FileDialog::Purpose::open, localised (L"IDS_OPEN_TITLE"),
                                                juce::File::getSpecialLocation (juce::File::userPicturesDirectory),
                                                filePatterns),
                                    L"IDS_OPEN");
}

// The Save dialog, starting in the given file's folder with its name filled in (an empty file: in
// the folder of the photo last opened or saved, with no name). It asks before accepting the name
// of an existing file. An empty file when the user cancelled.
juce::File askForNameToSaveUnder (const juce::File& startingFile)
{
    return chooseWithEditorBlocked (FileDialog (FileDialog::Purpose::save, localised (L"IDS_SAVE_TITLE"),
                                                startingFile, filePatterns),
                                    L"IDS_SAVE");
}

// Asked again once a dialog has returned: a run that got under way meanwhile owns the state that
// opening would replace and saving would read.
bool runUnderWay()
{
    return gIsProcessing || isRunUnderWay();
}
} // namespace

void openImageFile()
{
    if (gIsProcessing || FileDialogBlock::isActive())
        return;

    const auto chosen = askForPhotoToOpen();

    if (chosen == juce::File())
        return;

    openChosenImageFile (chosen);
}

void openChosenImageFile (const juce::File& chosen)
{
    if (runUnderWay())
        return;

    // A chosen file that is gone, a dangling link or one that cannot be read is not passed over
    // in silence: loading it shows the invalid-image alert.
    if (chosen.getFullPathName().isNotEmpty())
        loadImage (chosen);
}

void saveResultImage()
{
    if (gIsProcessing || FileDialogBlock::isActive())
        return;

    const auto chosen = askForNameToSaveUnder ({});

    if (chosen == juce::File())
        return;

    writeResultImageForChosenFile (chosen);
}

void writeResultImageForChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File() || runUnderWay())
        return;

    const auto extension = chosen.getFileExtension().toUpperCase();

    const auto target = extension.isEmpty() ? juce::File (chosen.getFullPathName() + ".JPG") : chosen;

    if (gResultImage.isNull())
    {
        try
        {
            gResultImage = copyImage (gOriginalImage);
        }
        catch (const std::bad_alloc&)
        {
            showSaveFailure (target, localised (L"IDS_SAVE_NO_MEMORY"));
            return;
        }
    }
    const auto format = formatForExtension (extension);

    if (format == SaveFormat::none)
    {
        showSaveFailure (target, localised (L"IDS_SAVE_UNKNOWN_TYPE"));
        return;
    }

    // Without a photo there is nothing to write, and the PNG writer aborts on an empty image.
    if (gResultImage.isNull())
    {
        showSaveFailure (target, localised (L"IDS_SAVE_NO_IMAGE"));
        return;
    }

    const auto refusal = checkSaveTarget (target);

    if (refusal.failed())
    {
        showSaveFailure (target, refusal.getErrorMessage());
        return;
    }

    if (target != chosen && target.exists() && (! userAllowsReplacing (target) || runUnderWay()))
        return;

    // Encoded and written on another thread while the window repaints with its input blocked.
    // Holding the result keeps its pixels alive and unchanged: a composition writes only into
    // pixels that nobody else holds.
    const auto image = gResultImage;
    const auto notEncoded = localised (L"IDS_SAVE_NOT_ENCODED");
    auto written = juce::Result::ok();

    try
    {
        runWithEditorBlocked (gLeftPanel, [&]
        {
            const auto encoded = encodeForSave (image, format);

            written = encoded.isEmpty() ? juce::Result::fail (notEncoded)
                                        : writeFileSafely (target, encoded.getData(), encoded.getSize());
        });
    }
    catch (const std::bad_alloc&)
    {
        written = juce::Result::fail (localised (L"IDS_SAVE_NO_MEMORY"));
    }
    catch (const std::exception&)
    {
        written = juce::Result::fail (notEncoded);
    }

    if (written.failed())
        showSaveFailure (target, written.getErrorMessage());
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
