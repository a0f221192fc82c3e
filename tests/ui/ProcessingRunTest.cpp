/*
 * Drives whole processing runs through the editor fixture and checks what a user would see at each
 * stage. loadImage starts a run, and the run's steps call gProcessingStepHook on the worker. Tests
 * use the hook to hold the worker at a step, to make it fail, or to change what
 * gAvailableMemorySource reports. While the worker is held, the test inspects the shared g* state
 * and the views. Every test that starts a run ends it with waitForRunToEnd or checks that none
 * began. Alerts are found by scanning top-level windows, and the modal ones are answered by a
 * timer, because opening may block in a modal loop.
 */
#include "engine/EditingState.h"
#include "engine/MemoryBudget.h"
#include "engine/MessageThreadLock.h"
#include "engine/ProcessingRun.h"
#include "engine/ResultComposition.h"
#include "localisation/LocalisedStringTables.h"
#include "localisation/StringLookup.h"
#include "tests/engine/PhotoFiles.h"
#include "tests/support/TestHelpers.h"
#include "tests/ui/EditorTestFixture.h"
#include "ui/FaceListComponent.h"
#include "ui/LeftComponentsSidePanel.h"
#include "ui/MainComponent.h"
#include "ui/RightComponentsSidePanel.h"
#include "ui/ZoomedImageComponent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <limits>
#include <thread>

#if defined(__linux__)
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

using testing_support::samePixels;
using testing_support::mediaFile;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;

namespace
{
// Returns the first AlertWindow among the top-level windows whose name equals the title, or
// nullptr if there is none; an alert's name is its title.
juce::AlertWindow* findAlert (const juce::String& title)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (alert->getName() == title)
                return alert;

    return nullptr;
}

// Counts every AlertWindow whatever its title, so a test can insist that exactly one appeared and
// no second one was stacked behind it.
int countAlerts()
{
    int count = 0;

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)) != nullptr)
            ++count;

    return count;
}

// Closes modal alerts one at a time. The 20 ms pump lets the closed window go so the next modal
// one becomes current. The loop stops once the current modal component is absent or is not an
// alert.
void dismissAlerts()
{
    while (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
    {
        alert->exitModalState (0);
        pumpMessages (20);
    }
}

// A run disables both the left panel and the locate-faces toggle, so both being enabled again
// marks its end. The editor's globals must be published when this is called.
bool controlsEnabled()
{
    return gLeftPanel->isEnabled() && gLocateFacesToggle->isEnabled();
}

class ProcessingRunTest : public EditorTestFixture
{
protected:
    // Pumps messages for up to 60 s until no run is under way and the controls are back. The extra
    // 20 ms delivers messages posted as the run finished. A failed ASSERT here returns from this
    // helper only, not from the calling test.
    void waitForRunToEnd()
    {
        ASSERT_TRUE (pumpMessagesUntil ([] { return ! isRunUnderWay() && controlsEnabled(); }, 60000));
        pumpMessages (20);
    }
};
} // namespace

// The file is text named with a photo's extension, so decoding fails after the name looks
// acceptable.
TEST_F (ProcessingRunTest, anInvalidFileShowsOneAlertAndChangesNothingElse)
{
    testing_support::TemporaryFolder temp;
    const auto textFile = temp.folder.getChildFile ("photo.png");
    ASSERT_TRUE (textFile.replaceWithText ("this is not a photo"));

    // Synchronous notification makes the slider's listener run now, so gSmoothAmount is 0.4 before
    // loading; the slider value is divided by ten, as 9 gives 0.9.
    gLeftPanel->smoothSlider.setValue (4.0, juce::sendNotificationSync);
    const auto photoBefore = gOriginalImage;
    const auto resultBefore = gResultImage;

    loadImage (textFile);
    pumpMessages (100);

    EXPECT_EQ (countAlerts(), 1);
    auto* alert = findAlert ("Invalid Image");
    ASSERT_NE (alert, nullptr);

    // The photo is compared as the same image, while the result is compared by its pixels.
    EXPECT_EQ (gOriginalImage, photoBefore);
    EXPECT_TRUE (samePixels (gResultImage, resultBefore));
    EXPECT_EQ (gLeftPanel->smoothSlider.getValue(), 4.0);
    EXPECT_FLOAT_EQ (gSmoothAmount, 0.4f);
    EXPECT_TRUE (controlsEnabled());
    EXPECT_FALSE (isRunUnderWay());
    EXPECT_FALSE (gSingleView->isWaiting);
    EXPECT_FALSE (gCompareRightView->isWaiting);
}

TEST_F (ProcessingRunTest, aValidPhotoRunsOnTheWorkerAndEndsWithItsResult)
{
    // Settings the new photo must reset.
    gLeftPanel->smoothSlider.setValue (3.0, juce::sendNotificationSync);
    // The next two lines set values away from the defaults, 9 and 1 for the sliders and off for
    // the toggle, so the reset is visible.
    gLeftPanel->toneSlider.setValue (6.0, juce::sendNotificationSync);
    gLocateFacesToggle->setToggleState (true, juce::sendNotification);
    ASSERT_TRUE (gLocateFacesEnabled);
    const auto oldFaceRows = gFaceList->listBox.getModel()->getNumRows();
    ASSERT_GT (oldFaceRows, 0);

    // Hold the worker before face finding, to see the state a user sees meanwhile.
    std::promise<void> releaseWorker;
    auto released = releaseWorker.get_future().share();
    std::atomic<bool> workerHeld { false };
#if defined(__linux__)
    // The worker runs below the message thread, so the window gets a core whenever it wakes.
    const auto niceOfThisThread = [] { return getpriority (PRIO_PROCESS, (id_t) syscall (SYS_gettid)); };
    const int messageThreadNice = niceOfThisThread();
    std::atomic<int> workerNice { messageThreadNice };
#endif
    // Runs on the worker at each step. At face finding it records the worker's niceness, which
    // gettid fetches for the calling thread. It then flags that it is held and blocks until the
    // test sets the promise, which keeps the run under way.
    gProcessingStepHook = [&] (ProcessingStep step)
    {
        if (step == ProcessingStep::faces)
        {
#if defined(__linux__)
            workerNice = niceOfThisThread();
#endif
            workerHeld = true;
            released.wait();
        }
    };

    const auto photoFile = mediaFile ("test_oneface_hopper.jpg");
    loadImage (photoFile);

    // Checked straight after loadImage, before any pumping: the reset and the waiting state must
    // already be in place when loadImage returns.
    EXPECT_FALSE (controlsEnabled());
    EXPECT_EQ (gLeftPanel->smoothSlider.getValue(), 9.0);
    EXPECT_EQ (gLeftPanel->toneSlider.getValue(), 1.0);
    EXPECT_EQ (gSmoothAmount, 0.9f);
    EXPECT_EQ (gToneAmount, 0.1f);
    EXPECT_FALSE (gLocateFacesToggle->getToggleState());
    EXPECT_FALSE (gLocateFacesEnabled);
    EXPECT_EQ (gOriginalImage.getBounds(), juce::Rectangle<int> (0, 0, 512, 600));
    EXPECT_TRUE (samePixels (gCompareLeftView->fullImage, gOriginalImage));
    EXPECT_TRUE (gSingleView->isWaiting);
    EXPECT_TRUE (gCompareRightView->isWaiting);

    // The slider notifications arrive meanwhile and must not compose: the result stays the very
    // copy of the photo that loadImage made, pixels untouched.
    const auto resultPixels = gResultImage.getPixelData();
    // The pixel-data pointer catches a composition that replaced the result image. The copy
    // catches one that wrote into it in place.
    const auto resultBefore = gResultImage.createCopy();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return workerHeld.load(); }));
    pumpMessages (100);
#if defined(__linux__)
    // 19 is the highest niceness on Linux, so a message thread already there leaves the worker no
    // lower priority to take.
    if (messageThreadNice < 19)
    {
        EXPECT_GT (workerNice.load(), messageThreadNice);
    }
    EXPECT_EQ (niceOfThisThread(), messageThreadNice);
#endif
    EXPECT_EQ (gSmoothAmount, 0.9f);
    EXPECT_EQ (gToneAmount, 0.1f);
    EXPECT_EQ (gResultImage.getPixelData(), resultPixels) << "a composition ran during the run";
    EXPECT_TRUE (samePixels (gResultImage, resultBefore));

    // The list box still counts the old rows, but they paint as plain background.
    const auto listShot = gFaceList->createComponentSnapshot (gFaceList->getLocalBounds());
    // Samples every seventh pixel over the old rows, taken as 180 pixels each and capped at the
    // snapshot's height. Each sample must be the panel's background colour 0xff1e1e1e.
    for (int y = 0; y < juce::jmin (listShot.getHeight(), 180 * oldFaceRows); y += 7)
        for (int x = 0; x < listShot.getWidth(); x += 7)
            ASSERT_EQ (listShot.getPixelAt (x, y).getARGB(), 0xff1e1e1eu) << x << "," << y;

    releaseWorker.set_value();
    waitForRunToEnd();

    EXPECT_FALSE (gIsProcessing);
    EXPECT_FALSE (gSingleView->isWaiting);
    EXPECT_FALSE (gCompareRightView->isWaiting);
    ASSERT_EQ (gFaceSquares.size(), 1u);
    EXPECT_EQ (gFaceThumbnails.size(), 1u);
    EXPECT_EQ (gFaceList->listBox.getModel()->getNumRows(), 1);
    EXPECT_TRUE (samePixels (gSingleView->fullImage, gResultImage));
    EXPECT_TRUE (samePixels (gCompareRightView->fullImage, gResultImage));
    EXPECT_FALSE (samePixels (gResultImage, gOriginalImage));

    // The shown result is the composition of the final layers with the reset weights.
    const auto shown = gResultImage;
    // Composing again must give the same pixels, so what was shown was already the final
    // composition rather than an intermediate one.
    renderResult();
    EXPECT_TRUE (samePixels (shown, gResultImage));
}

TEST_F (ProcessingRunTest, aFailingStepEndsTheRunAndTellsTheUser)
{
    // Each pass throws bad_alloc from the hook at one step. The run must end with the photo shown
    // unretouched, the working matrix released and a single alert.
    for (const auto failingStep : { ProcessingStep::faces, ProcessingStep::retouch })
    {
        gProcessingStepHook = [failingStep] (ProcessingStep step)
        {
            if (step == failingStep)
                throw std::bad_alloc();
        };

        loadImage (mediaFile ("test_noface_coffee.png"));
        waitForRunToEnd();

        EXPECT_FALSE (gIsProcessing);
        EXPECT_FALSE (gSingleView->isWaiting);
        EXPECT_FALSE (gCompareRightView->isWaiting);
        EXPECT_TRUE (samePixels (gSingleView->fullImage, gOriginalImage));
        EXPECT_TRUE (samePixels (gCompareRightView->fullImage, gOriginalImage));
        EXPECT_TRUE (gWorkingMat.empty());

        ASSERT_TRUE (pumpMessagesUntil ([] { return findAlert ("Invalid Image") != nullptr; }));
        EXPECT_EQ (countAlerts(), 1);
        dismissAlerts();

        // The editor works again: with both weights at 0 a slider composes the photo itself
        // (no logo is loaded in this test, so there is no watermark).
        gProcessingStepHook = nullptr;
        ASSERT_TRUE (gWatermarkPath.isEmpty());
        gLeftPanel->toneSlider.setValue (0.0, juce::sendNotificationSync);
        gLeftPanel->smoothSlider.setValue (0.0, juce::sendNotificationSync);
        EXPECT_TRUE (samePixels (gResultImage, gOriginalImage));
    }
}

// Switching local enhance on starts a new run on the current photo without reloading it.
TEST_F (ProcessingRunTest, localEnhanceStartsARunOnTheSamePhoto)
{
    const auto photo = gOriginalImage;
    gLeftPanel->localEnhanceToggle.setToggleState (true, juce::sendNotification);

    EXPECT_TRUE (gLocalEnhanceEnabled);
    EXPECT_FALSE (controlsEnabled());
    EXPECT_TRUE (gSingleView->isWaiting);
    waitForRunToEnd();

    EXPECT_EQ (gOriginalImage, photo);
    EXPECT_FALSE (gSingleView->isWaiting);
    EXPECT_TRUE (samePixels (gCompareRightView->fullImage, gResultImage));

    // Switching it off starts another run, which must end before the flag is checked.
    gLeftPanel->localEnhanceToggle.setToggleState (false, juce::sendNotification);
    waitForRunToEnd();
    EXPECT_FALSE (gLocalEnhanceEnabled);
}

TEST_F (ProcessingRunTest, aWheelStepDuringARunLeavesTheCompareViewsInStep)
{
    // A photo of another size than the start-up photo's, so that the result view holds an image
    // of the wrong size while the run works.
    testing_support::TemporaryFolder temp;
    const auto photoFile = temp.folder.getChildFile ("photo.png");
    {
        // The PNG is written inside its own scope so that the stream is closed and flushed before
        // loadImage reads the file.
        juce::Image photo (juce::Image::RGB, 640, 480, false);
        photo.clear (photo.getBounds(), juce::Colours::steelblue);
        juce::FileOutputStream out (photoFile);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (photo, out));
    }
    ASSERT_NE (gCompareRightView->fullImage.getBounds(), juce::Rectangle<int> (0, 0, 640, 480));

    std::promise<void> releaseWorker;
    auto released = releaseWorker.get_future().share();
    std::atomic<bool> workerHeld { false };
    // Held at retouch, so the new photo is already shown on the left while the right view still
    // holds the old-sized image.
    gProcessingStepHook = [&] (ProcessingStep step)
    {
        if (step == ProcessingStep::retouch)
        {
            workerHeld = true;
            released.wait();
        }
    };

    loadImage (photoFile);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return workerHeld.load(); }));

    // A zoom step of 0.25 is turned over the right view while the worker is held. Neither view may
    // take it, or the two would end up zoomed to different areas.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.25f;
    gCompareRightView->mouseWheelMove (testing_support::mouseEventAt (*gCompareRightView, 50, 50), wheel);

    releaseWorker.set_value();
    waitForRunToEnd();
    ASSERT_EQ (gResultImage.getBounds(), juce::Rectangle<int> (0, 0, 640, 480));

    // Both views show their whole image: the step was taken by neither.
    EXPECT_EQ (gCompareLeftView->getImage().getBounds(), gOriginalImage.getBounds());
    EXPECT_EQ (gCompareRightView->getImage().getBounds(), gResultImage.getBounds());
    EXPECT_TRUE (gVisibleArea.isEmpty());

    // After the run the same step zooms both to the same area of the new photo's size.
    gCompareRightView->mouseWheelMove (testing_support::mouseEventAt (*gCompareRightView, 50, 50), wheel);
    // 480 x 360 is three quarters of 640 x 480 on each side, and both views show an image of
    // exactly that size.
    EXPECT_EQ (gVisibleArea, juce::Rectangle<int> (72, 54, 480, 360));
    EXPECT_EQ (gCompareLeftView->getImage().getBounds(), gVisibleArea.withZeroOrigin());
    EXPECT_EQ (gCompareRightView->getImage().getBounds(), gVisibleArea.withZeroOrigin());
}

TEST_F (ProcessingRunTest, shutdownDuringARunLetsTheRunGiveUpItsWaits)
{
    std::atomic<bool> workerStarted { false };
    gProcessingStepHook = [&] (ProcessingStep step)
    {
        if (step == ProcessingStep::faces)
            workerStarted = true;
    };

    const auto photoFile = mediaFile ("test_fourfaces_pd.jpg");
    ASSERT_TRUE (photoFile.existsAsFile()) << photoFile.getFullPathName();
    loadImage (photoFile);

    // Without pumping messages: the worker must get there on its own. A run that never starts
    // fails the test rather than hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    // Polls the flag with 1 ms sleeps and no message pumping, up to a 60 s deadline.
    while (! workerStarted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    ASSERT_TRUE (workerStarted) << "no run reached face finding within 60 s of opening " << photoFile.getFullPathName();

    // As after the application's message loop has ended: nothing serves the worker's waits.
    finishRunsBeforeShutdown();

    // After finishRunsBeforeShutdown returns, the run has already given up, so destroying the
    // editor next does not wait on a worker.
    EXPECT_FALSE (isRunUnderWay());
    EXPECT_FALSE (gIsProcessing);
    editor.reset();
    MessageThreadLock::allowWaits();
    // Destroying the editor unpublishes its globals.
    EXPECT_EQ (gSingleView, nullptr);
    EXPECT_EQ (gLeftPanel, nullptr);
}

namespace
{
// Answers each modal alert that appears with the button of the given text, noting what it showed.
class AlertAnswerer : private juce::Timer
{
public:
    // Polls every 20 ms for a modal alert, since the code that opens one may block in a modal loop
    // until it is answered.
    explicit AlertAnswerer (juce::String buttonToClick) : button (std::move (buttonToClick)) { startTimer (20); }
    ~AlertAnswerer() override { stopTimer(); }

    int alerts = 0;
    juce::String title, description;
    juce::StringArray buttons;
    juce::Colour background;

private:
    void timerCallback() override
    {
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

        // The remembered pointer stops the same alert from being counted and clicked again on
        // later ticks while its dismissal is still being processed.
        if (alert == nullptr || alert == answered)
            return;

        answered = alert;
        ++alerts;
        title = alert->getName();
        // Without the line feeds put where the language allows lines to break.
        description = alert->getDescription().removeCharacters ("\n");
        background = alert->findColour (juce::AlertWindow::backgroundColourId);
        buttons.clear();

        // Collects the text buttons in child order; the tests expect yes first and then no.
        for (auto* child : alert->getChildren())
            if (auto* textButton = dynamic_cast<juce::TextButton*> (child))
                buttons.add (textButton->getButtonText());

        alert->triggerButtonClick (button);
    }

    juce::String button;
    juce::AlertWindow* answered = nullptr;
};

class OversizedPhotoTest : public ProcessingRunTest
{
protected:
    // Both globals are changed by these tests, so they are put back before the base fixture tears
    // down the editor.
    void TearDown() override
    {
        gAvailableMemorySource = nullptr;
        gCurrentLanguage = L"en-US";
        ProcessingRunTest::TearDown();
    }

    testing_support::TemporaryFolder temporary;
};

// Converts the wide-string lookup for the current language into a juce::String.
juce::String localised (const wchar_t* key)
{
    return juce::String (getLocalisedString (key).c_str());
}
} // namespace

TEST_F (OversizedPhotoTest, aPhotoTooLargeForTheMemoryAsksFirstAndNoChangesNothing)
{
    const struct
    {
        const char* what;
        juce::File file;
        std::uint64_t available;
        const wchar_t* language;
        // The array is initialised in order, so the first case writes huge.jpg before the later
        // cases refer to the same file.
        juce::StringArray buttons; // yes, then no, in the language
    } cases[] = {
        { "5 KB JPEG claiming 30000 x 30000", engine_test::writeFile (temporary.folder, "huge.jpg", engine_test::jpegClaimingSize (30000, 30000)),
          1ull << 30, L"en-US", { "Yes", "No" } },
        { "PNG claiming 20000 x 20000", engine_test::writeFile (temporary.folder, "huge.png", engine_test::pngClaimingSize (20000, 20000)),
          3ull << 30, L"en-US", { "Yes", "No" } },
        { "the same JPEG in Japanese", temporary.folder.getChildFile ("huge.jpg"), 1ull << 30, L"ja-JP",
          { juce::String (juce::CharPointer_UTF8 ("はい")), juce::String (juce::CharPointer_UTF8 ("いいえ")) } },
        { "the same JPEG in German", temporary.folder.getChildFile ("huge.jpg"), 1ull << 30, L"de-DE", { "Ja", "Nein" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        gCurrentLanguage = c.language;
        gAvailableMemorySource = [available = c.available] { return available; };
        gLeftPanel->smoothSlider.setValue (4.0, juce::sendNotificationSync);
        const auto photoBefore = gOriginalImage;
        const auto resultBefore = gResultImage;

        // Answers with the language's "no", which must leave every part of the editor as it was.
        AlertAnswerer answerer (c.buttons[1]);
        loadImage (c.file);
        pumpMessages (100);

        EXPECT_EQ (answerer.alerts, 1);
        EXPECT_EQ (answerer.title, localised (L"IDS_OPEN"));
        // Line feeds are removed from the description by the answerer, so this compares only the
        // words: the title, a full stop and the limit message.
        EXPECT_EQ (answerer.description, localised (L"IDS_OPEN") + ". " + localised (L"IDS_RESOLUTION_LIMIT_X86"));
        EXPECT_EQ (answerer.buttons, c.buttons);
        EXPECT_EQ (answerer.background, juce::Colour (0xff1e1e1e));

        EXPECT_EQ (countAlerts(), 0);
        EXPECT_EQ (gOriginalImage, photoBefore);
        EXPECT_EQ (gResultImage, resultBefore);
        EXPECT_EQ (gLeftPanel->smoothSlider.getValue(), 4.0);
        EXPECT_TRUE (controlsEnabled());
        EXPECT_FALSE (isRunUnderWay());
        EXPECT_FALSE (gSingleView->isWaiting);
    }

    // The loop ends with German selected, so the lookup must now return the German text; this
    // shows that the language setting reached the lookup.
    EXPECT_TRUE (localised (L"IDS_RESOLUTION_LIMIT_X86").startsWith ("Die Auflösung"));
}

TEST_F (OversizedPhotoTest, yesOpensTheLargestReducedCopyThatFitsAndRunsOnIt)
{
    const auto file = engine_test::writeFile (temporary.folder, "huge.jpg", engine_test::jpegClaimingSize (30000, 30000));
    // Exactly enough memory for 2000 x 2000 pixels, so the largest reduced copy that fits is that
    // size.
    gAvailableMemorySource = [] { return runBytesPerPixel * 2000 * 2000; };

    AlertAnswerer answerer ("Yes");
    loadImage (file);

    // The alert is counted straight after loadImage without pumping, so it must already have been
    // shown and answered while loadImage ran.
    EXPECT_EQ (answerer.alerts, 1);
    EXPECT_EQ (gOriginalImage.getBounds(), juce::Rectangle<int> (0, 0, 2000, 2000));
    EXPECT_TRUE (samePixels (gCompareLeftView->fullImage, gOriginalImage));
    EXPECT_TRUE (gSingleView->isWaiting);
    waitForRunToEnd();

    EXPECT_EQ (countAlerts(), 0);
    EXPECT_FALSE (gIsProcessing);
    EXPECT_EQ (gResultImage.getBounds(), gOriginalImage.getBounds());
    EXPECT_TRUE (samePixels (gSingleView->fullImage, gResultImage));
    EXPECT_TRUE (samePixels (gCompareRightView->fullImage, gResultImage));
}

TEST_F (OversizedPhotoTest, anImageAllocationFailingDuringARunEndsItAsAFailedRun)
{
    std::atomic<bool> memoryGone { false };
    // Memory looks unlimited until the retouch step flips the flag. From then on it reads zero, so
    // an image allocated later in the run fails.
    gAvailableMemorySource = [&] { return memoryGone ? std::uint64_t (0) : std::numeric_limits<std::uint64_t>::max(); };
    gProcessingStepHook = [&] (ProcessingStep step)
    {
        if (step == ProcessingStep::retouch)
            memoryGone = true;
    };

    loadImage (mediaFile ("test_noface_coffee.png"));
    waitForRunToEnd();

    ASSERT_TRUE (pumpMessagesUntil ([] { return findAlert ("Invalid Image") != nullptr; }));
    EXPECT_EQ (countAlerts(), 1);
    EXPECT_FALSE (gIsProcessing);
    EXPECT_FALSE (gSingleView->isWaiting);
    EXPECT_TRUE (samePixels (gSingleView->fullImage, gOriginalImage));
    EXPECT_TRUE (samePixels (gCompareRightView->fullImage, gOriginalImage));
    EXPECT_TRUE (gWorkingMat.empty());
    dismissAlerts();
}

TEST_F (OversizedPhotoTest, runningOutOfMemoryWhileOpeningChangesNothing)
{
    // The memory query before decoding finds enough; the photo or one of its three copies then
    // cannot be allocated.
    for (int queriesWithMemory = 1; queriesWithMemory <= 4; ++queriesWithMemory)
    {
        SCOPED_TRACE (queriesWithMemory);
        int queries = 0;
        gAvailableMemorySource = [&]
        {
            // Reports unlimited memory for the first queriesWithMemory queries and zero after
            // them. For example, with 1 the check before decoding passes and the next query finds
            // nothing.
            return ++queries <= queriesWithMemory ? std::numeric_limits<std::uint64_t>::max() : std::uint64_t (0);
        };

        gLeftPanel->smoothSlider.setValue (4.0, juce::sendNotificationSync);
        const auto photoBefore = gOriginalImage;
        const auto resultBefore = gResultImage;
        const auto smoothBefore = gSmoothLayer;

        loadImage (mediaFile ("test_oneface_hopper.jpg"));
        pumpMessages (50);

        // At least one query came after memory ran out, so a failure did occur while opening.
        EXPECT_GT (queries, queriesWithMemory);
        ASSERT_NE (findAlert ("Invalid Image"), nullptr);
        EXPECT_EQ (countAlerts(), 1);
        EXPECT_EQ (gOriginalImage, photoBefore);
        EXPECT_EQ (gResultImage, resultBefore);
        // The smooth layer is compared as well, so that a failed open cannot leave partly replaced
        // layers behind.
        EXPECT_EQ (gSmoothLayer, smoothBefore);
        EXPECT_EQ (gLeftPanel->smoothSlider.getValue(), 4.0);
        EXPECT_TRUE (controlsEnabled());
        EXPECT_FALSE (isRunUnderWay());
        EXPECT_FALSE (gSingleView->isWaiting);
        dismissAlerts();
    }
}
