#include "engine/EditingState.h"
#include "engine/ProcessingRun.h"
#include "tests/support/TestHelpers.h"
#include "tests/ui/EditorTestFixture.h"
#include "tests/ui/FrameworkChooserUser.h"
#include "tests/ui/StandInZenity.h"
#include "ui/EditorActions.h"
#include "ui/FileDialogBlock.h"
#include "ui/LeftComponentsSidePanel.h"
#include "ui/MainComponent.h"
#include "ui/ZoomedImageComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <tuple>

using testing_support::clickThroughItsWindow;
using testing_support::mediaFile;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;
using testing_support::TemporaryFolder;

namespace
{
// The editor in a window of its own on the desktop, with the framework's title-bar buttons, so
// that input goes through the window's real event handling.
struct EditorWindow : juce::DocumentWindow
{
    explicit EditorWindow (juce::Component& editor)
        : juce::DocumentWindow ("File dialog test", juce::Colours::black, juce::DocumentWindow::allButtons, true)
    {
        setUsingNativeTitleBar (false);
        setResizable (true, true);
        setContentNonOwned (&editor, false);
        setBounds (0, 0, 1000, 830);
        setVisible (true);
    }

    ~EditorWindow() override { clearContentComponent(); }

    void closeButtonPressed() override { ++closeRequests; }

    int closeRequests = 0;
};

// A wheel step over the middle of the component, handed to its window.
void wheel (juce::Component& component)
{
    juce::MouseWheelDetails details {};
    details.deltaY = 0.5f;
    auto* peer = component.getPeer();
    const auto at = peer->getComponent().getLocalPoint (&component, component.getLocalBounds().getCentre());
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                            juce::Time::currentTimeMillis(), details);
}

// Runs an action once, as soon as the stand-in dialog is up; the file dialog's own loop calls it.
struct WhileDialogIsUp : juce::Timer
{
    WhileDialogIsUp (const StandInZenity& zenityToWatch, std::function<void()> actionToRun)
        : zenity (zenityToWatch), action (std::move (actionToRun))
    {
        startTimer (10);
    }

    ~WhileDialogIsUp() override { stopTimer(); }

    void timerCallback() override
    {
        if (! zenity.isUp())
            return;

        stopTimer();
        action();
        ran = true;
    }

    const StandInZenity& zenity;
    std::function<void()> action;
    bool ran = false;
};

// What a user could change in the window, so that a test can see that nothing changed.
struct WindowState
{
    bool localEnhance, watermark, compare, fullScreen;
    double smooth, tone;
    float zoomRatio;
    juce::Rectangle<int> visibleArea;

    bool operator== (const WindowState& o) const
    {
        return std::tie (localEnhance, watermark, compare, fullScreen, smooth, tone, zoomRatio, visibleArea)
            == std::tie (o.localEnhance, o.watermark, o.compare, o.fullScreen, o.smooth, o.tone, o.zoomRatio, o.visibleArea);
    }
};

class FileDialogTest : public EditorTestFixture
{
protected:
    void SetUp() override
    {
        EditorTestFixture::SetUp();
        gProcessingStepHook = [this] (ProcessingStep step)
        {
            if (step == ProcessingStep::workingMatrix)
            {
                ++runsStarted;

                // A run held here stays under way however fast the photo would be processed.
                while (holdRuns)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        };
    }

    WindowState stateOf (EditorWindow& window)
    {
        auto& left = editor->leftPanel;
        return { left.localEnhanceToggle.getToggleState(), left.watermarkToggle.getToggleState(),
                 left.compareToggle.getToggleState(), window.isFullScreen(), left.smoothSlider.getValue(),
                 left.toneSlider.getValue(), editor->compareRightView.zoomRatio, gVisibleArea };
    }

    void waitForRunToEnd()
    {
        ASSERT_TRUE (pumpMessagesUntil ([] { return ! isRunUnderWay() && gLeftPanel->isEnabled(); }, 60000));
    }

    // The dialogs answer with copies: a save that a broken block let through must not reach the
    // shared photos.
    juce::File copyOfPhoto (const juce::String& name)
    {
        const auto copy = photos.folder.getChildFile (name);
        EXPECT_TRUE (mediaFile (name).copyFileTo (copy));
        return copy;
    }

    void TearDown() override
    {
        holdRuns = false;
        waitForRunToEnd();
        EditorTestFixture::TearDown();
    }

    TemporaryFolder photos;
    StandInZenity zenity;
    std::atomic<int> runsStarted { 0 };
    std::atomic<bool> holdRuns { false };
};
} // namespace

TEST_F (FileDialogTest, whileTheOpenDialogIsUpTheWindowTakesNoInputAndThenTheChosenPhotoOpensOnce)
{
    EditorWindow window (*editor);
    pumpMessages (100);
    auto& left = editor->leftPanel;
    const auto chosen = copyOfPhoto ("test_oneface_hopper.jpg");
    zenity.answer (chosen, 60.0);

    left.watermarkToggle.grabKeyboardFocus();
    ASSERT_TRUE (left.watermarkToggle.hasKeyboardFocus (false));
    const auto before = stateOf (window);
    std::optional<WindowState> meanwhile;
    bool blockedMeanwhile = false;

    WhileDialogIsUp user (zenity, [&]
    {
        blockedMeanwhile = FileDialogBlock::isActive();
        clickThroughItsWindow (left.localEnhanceToggle);
        clickThroughItsWindow (left.openButton);
        clickThroughItsWindow (left.saveButton);
        clickThroughItsWindow (left.compareToggle);
        clickThroughItsWindow (left.smoothSlider, { 5, left.smoothSlider.getHeight() / 2 });
        clickThroughItsWindow (left.toneSlider, { left.toneSlider.getWidth() - 5, left.toneSlider.getHeight() / 2 });
        wheel (editor->compareRightView);
        left.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
        clickThroughItsWindow (*window.getMaximiseButton());
        clickThroughItsWindow (*window.getCloseButton());
        pumpMessages (100);
        meanwhile = stateOf (window);
        zenity.release();
    });

    openImageFile();

    ASSERT_TRUE (user.ran);
    EXPECT_TRUE (blockedMeanwhile);
    ASSERT_TRUE (meanwhile.has_value());
    EXPECT_TRUE (*meanwhile == before) << "a control reacted while the dialog was up";
    EXPECT_EQ (zenity.timesStarted(), 1);
    EXPECT_EQ (window.closeRequests, 0);
    EXPECT_FALSE (FileDialogBlock::isActive());

    // The chosen photo, once.
    EXPECT_EQ (gOriginalImage.getBounds(), juce::Rectangle<int> (0, 0, 512, 600));
    waitForRunToEnd();
    pumpMessages (100);
    EXPECT_EQ (runsStarted, 1);
    EXPECT_FALSE (gLocalEnhanceEnabled);
    EXPECT_TRUE (gWatermarkEnabled);

    // The same input works once the dialog is gone.
    wheel (editor->compareLeftView);
    clickThroughItsWindow (left.compareToggle);
    clickThroughItsWindow (*window.getCloseButton());
    EXPECT_FALSE (left.compareToggle.getToggleState());
    EXPECT_NE (stateOf (window).zoomRatio, before.zoomRatio);
    EXPECT_EQ (window.closeRequests, 1);
}

TEST_F (FileDialogTest, aRunStartedWhileADialogWasUpKeepsTheChosenFileFromOpeningOrBeingWritten)
{
    TemporaryFolder temp;
    const auto other = mediaFile ("test_oneface_astronaut.png");

    // Something that starts a run behind the dialog's back, as clicks did before the block.
    const auto startRun = [this, other]
    {
        loadImage (other);
        zenity.release();
    };

    zenity.answer (copyOfPhoto ("test_oneface_hopper.jpg"), 60.0);
    holdRuns = true;
    {
        WhileDialogIsUp meanwhile (zenity, startRun);
        openImageFile();
        EXPECT_TRUE (meanwhile.ran);
    }
    EXPECT_EQ (gOriginalImage.getBounds(), juce::Rectangle<int> (0, 0, 512, 512)); // the other photo
    holdRuns = false;
    waitForRunToEnd();
    EXPECT_EQ (runsStarted, 1);

    const auto target = temp.folder.getChildFile ("saved.png");
    zenity.answer (target, 60.0);
    holdRuns = true;
    {
        WhileDialogIsUp meanwhile (zenity, startRun);
        saveResultImage();
        EXPECT_TRUE (meanwhile.ran);
    }
    EXPECT_FALSE (target.exists());
    holdRuns = false;
    waitForRunToEnd();
    EXPECT_EQ (runsStarted, 2);

    // Without a run under way the same answers open and save.
    zenity.answer (target, 0.0);
    saveResultImage();
    EXPECT_TRUE (target.existsAsFile());
}

TEST_F (FileDialogTest, dialogsAskWithTheirTitlesAndPatternsAndSaveWarnsBeforeOverwriting)
{
    zenity.cancel();

    struct Case
    {
        const char* name;
        std::function<void()> show;
        juce::StringArray expected;
        juce::StringArray absent;
    };

    const Case cases[] = {
        { "Open", [] { openImageFile(); },
          { "--file-selection", "--title=Please select the image you want to load...", "--file-filter=*.jpg *.jpeg *.png | *.[jJ][pP][gG] *.[jJ][pP][eE][gG] *.[pP][nN][gG]" },
          { "--save", "--confirm-overwrite", "--multiple", "--directory" } },
        { "Save", [] { saveResultImage(); },
          { "--file-selection", "--confirm-overwrite", "--title=Please input the image name you want to save...", "--save",
            "--file-filter=*.jpg *.jpeg *.png | *.[jJ][pP][gG] *.[jJ][pP][eE][gG] *.[pP][nN][gG]" },
          { "--multiple", "--directory" } },
    };

    int started = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.show();
        EXPECT_EQ (zenity.timesStarted(), ++started);

        const auto arguments = zenity.lastArguments();

        for (const auto& expected : c.expected)
            EXPECT_TRUE (arguments.contains (expected)) << expected << " in " << arguments.joinIntoString (" ");

        for (const auto& absent : c.absent)
            EXPECT_FALSE (arguments.contains (absent)) << absent;

        EXPECT_FALSE (FileDialogBlock::isActive());
    }
}

TEST_F (FileDialogTest, aFailedDesktopDialogGivesTheFrameworksChooserWithTheWindowStillBlocked)
{
    EditorWindow window (*editor);
    pumpMessages (100);
    auto& left = editor->leftPanel;
    const auto before = stateOf (window);
    bool blockedMeanwhile = false;

    const auto userTries = [&]
    {
        blockedMeanwhile = FileDialogBlock::isActive();
        clickThroughItsWindow (left.localEnhanceToggle);
        clickThroughItsWindow (left.compareToggle);
        clickThroughItsWindow (*window.getCloseButton());
    };

    // Open: zenity refuses (as it does a title its locale cannot encode); the photo is chosen in
    // the framework's chooser and opens.
    zenity.failWith (255);
    {
        FrameworkChooserUser user (copyOfPhoto ("test_oneface_hopper.jpg"), userTries);
        openImageFile();
        EXPECT_EQ (user.timesShown, 1);
        EXPECT_EQ (user.title, "Please select the image you want to load...");
    }
    EXPECT_TRUE (blockedMeanwhile);
    EXPECT_TRUE (stateOf (window) == before) << "a control reacted while the chooser was up";
    EXPECT_EQ (window.closeRequests, 0);
    EXPECT_FALSE (FileDialogBlock::isActive());
    EXPECT_EQ (gOriginalImage.getBounds(), juce::Rectangle<int> (0, 0, 512, 600));
    waitForRunToEnd();

    // Save: zenity cannot be started at all; the name is given in the framework's chooser.
    zenity.makeUnrunnable();
    const auto target = photos.folder.getChildFile ("saved.png");
    blockedMeanwhile = false;
    {
        FrameworkChooserUser user (target, userTries);
        saveResultImage();
        EXPECT_EQ (user.timesShown, 1);
    }
    EXPECT_TRUE (blockedMeanwhile);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (window.closeRequests, 0);
}

// The desktop's dialogs do not remember where the user was: Save starts in the folder of the photo
// last opened or saved, while Open keeps starting in the Pictures folder.
TEST_F (FileDialogTest, saveStartsInTheFolderOfThePhotoLastOpenedOrSavedAndOpenInThePictures)
{
    TemporaryFolder elsewhere;
    const auto startsIn = [this]
    {
        for (const auto& argument : zenity.lastArguments())
            if (argument.startsWith ("--filename="))
                return argument.fromFirstOccurrenceOf ("=", false, false);

        return juce::String ("(none)");
    };

    zenity.cancel();
    openImageFile();
    const auto openStartedIn = startsIn();
    EXPECT_TRUE (openStartedIn.endsWithChar ('/')) << openStartedIn;

    // Opened from one folder: Save starts there, without a name.
    const auto opened = copyOfPhoto ("test_oneface_hopper.jpg");
    zenity.answer (opened);
    openImageFile();
    waitForRunToEnd();
    EXPECT_EQ (gOriginalImage.getBounds(), juce::Rectangle<int> (0, 0, 512, 600));
    saveResultImage();
    EXPECT_EQ (startsIn(), photos.folder.getFullPathName() + "/");

    // Saved into another: the next Save starts there.
    const auto saved = elsewhere.folder.getChildFile ("retouched.png");
    zenity.answer (saved);
    saveResultImage();
    EXPECT_TRUE (saved.existsAsFile());
    saveResultImage();
    EXPECT_EQ (startsIn(), elsewhere.folder.getFullPathName() + "/");

    // A cancel changes nothing, and Open still starts where it did.
    saveResultImage();
    EXPECT_EQ (startsIn(), elsewhere.folder.getFullPathName() + "/");
    openImageFile();
    EXPECT_EQ (startsIn(), openStartedIn);
    EXPECT_EQ (zenity.timesStarted(), 7);
}
