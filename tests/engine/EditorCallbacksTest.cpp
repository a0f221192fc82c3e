#include "engine/EditingState.h"
#include "engine/EditorCallbacks.h"
#include "engine/MessageThreadLock.h"
#include "engine/ProcessingRun.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// One call the engine made into the editor, with the thread it came from and whether the
// message thread was held still at that moment.
struct EditorCall
{
    std::string name;
    bool onMessageThread = false;
    bool messageThreadHeld = false;

    bool operator== (const EditorCall& other) const
    {
        return name == other.name && onMessageThread == other.onMessageThread
               && messageThreadHeld == other.messageThreadHeld;
    }
};

std::ostream& operator<< (std::ostream& stream, const EditorCall& call)
{
    return stream << call.name << (call.onMessageThread ? " [message thread]" : " [worker]")
                  << (call.messageThreadHeld ? " held" : " not held");
}

// Stands in for the editor: installs every callback and records the calls in order.
class EditorStandIn
{
public:
    EditorStandIn()
    {
        auto& c = gEditorCallbacks;
        c.setLeftPanelEnabled = [this] (bool on) { record (on ? "enable left panel" : "disable left panel"); };
        c.resetSliders = [this] { record ("reset sliders"); };
        c.setLocateFacesToggleEnabled = [this] (bool on) { record (on ? "enable Locate Faces" : "disable Locate Faces"); };
        c.switchLocateFacesOff = [this] { record ("switch Locate Faces off"); };
        c.repaintFaceList = [this] { record ("repaint face list"); };
        c.refreshFaceList = [this] { record ("refresh face list"); };
        c.showNewPhoto = [this] (const juce::Image& photo)
        {
            record ("show new photo");
            newPhoto = photo;
        };
        c.startWaitingAnimations = [this] { record ("start animations"); };
        c.stopWaitingAnimations = [this] { record ("stop animations"); };
        c.showResult = [this] (ImageHandover& result)
        {
            record ("show result");
            shownResult = result.getImage();
        };
        c.showInvalidImage = [this] { record ("show invalid image"); };
        c.askToOpenReducedCopy = [this]
        {
            record ("ask to open a reduced copy");
            return false;
        };
    }

    ~EditorStandIn() { gEditorCallbacks = {}; }

    std::vector<EditorCall> takeCalls()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return std::move (calls);
    }

    juce::Image newPhoto, shownResult;

private:
    void record (const char* name)
    {
        auto* messageManager = juce::MessageManager::getInstance();
        const std::lock_guard<std::mutex> guard (mutex);
        calls.push_back ({ name, messageManager->isThisTheMessageThread(),
                           messageManager->currentThreadHasLockedMessageManager() });
    }

    std::mutex mutex;
    std::vector<EditorCall> calls;
};

EditorCall onMessageThread (const char* name)
{
    return { name, true, true };
}

EditorCall onWorkerHeld (const char* name)
{
    return { name, false, true };
}

EditorCall onWorkerNotHeld (const char* name)
{
    return { name, false, false };
}

void dismissAlerts()
{
    while (auto* modal = juce::Component::getCurrentlyModalComponent())
    {
        modal->exitModalState (0);
        testing_support::pumpMessages (20);
    }
}

// Keeps the editing state that loading a photo replaces.
class EditorCallbacksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MessageThreadLock::allowWaits();
        gProcessingStepHook = nullptr;
        saved = { gOriginalImage, gResultImage, gSmoothLayer, gToneLayer, gFaceSquares, gFaceThumbnails };
    }

    void TearDown() override
    {
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([] { return ! isRunUnderWay(); }, 60000));
        dismissAlerts();
        gProcessingStepHook = nullptr;
        gOriginalImage = saved.original;
        gResultImage = saved.result;
        gSmoothLayer = saved.smooth;
        gToneLayer = saved.tone;
        gFaceSquares = saved.squares;
        gFaceThumbnails = saved.thumbnails;
        gWorkingMat.release();
    }

    struct Saved
    {
        juce::Image original, result, smooth, tone;
        std::vector<FaceSquare> squares;
        std::vector<juce::Image> thumbnails;
    } saved;
};

// The order, the thread and the locking of every call that opening a photo makes into the
// editor: the controls go off, sliders, face list, compare-left view, toggle and animations are
// reset on the message thread; the worker refreshes the face list, stops the animations without
// the lock, then shows the result and enables the controls under it.
TEST_F (EditorCallbacksTest, OpeningAPhotoTellsTheEditorInOrderOnTheRightThreads)
{
    const std::vector<EditorCall> opening {
        onMessageThread ("disable left panel"),
        onMessageThread ("disable Locate Faces"),
        onMessageThread ("reset sliders"),
        onMessageThread ("repaint face list"),
        onMessageThread ("show new photo"),
        onMessageThread ("switch Locate Faces off"),
        onMessageThread ("start animations"),
    };

    testing_support::TemporaryFolder temporary;
    const auto textFile = temporary.folder.getChildFile ("photo.png");
    ASSERT_TRUE (textFile.replaceWithText ("not a photo"));

    struct Case
    {
        const char* what;
        juce::File file;
        bool failInRetouching;
        std::vector<EditorCall> calls;
    };

    std::vector<EditorCall> completed = opening;
    for (const auto& call : { onWorkerHeld ("refresh face list"), onWorkerNotHeld ("stop animations"),
                              onWorkerHeld ("show result"), onWorkerHeld ("enable left panel"),
                              onWorkerHeld ("enable Locate Faces") })
        completed.push_back (call);

    // A run that fails after face finding ends as a run should, through the same calls, and
    // then says so.
    auto failed = completed;
    failed.push_back (onMessageThread ("show invalid image"));

    const auto gone = temporary.folder.getChildFile ("gone.jpg");
    const auto dangling = temporary.folder.getChildFile ("dangling.jpg");
    ASSERT_TRUE (gone.createSymbolicLink (dangling, true));

    const std::vector<Case> cases {
        { "a photo", testing_support::mediaFile ("test_oneface_hopper.jpg"), false, completed },
        { "a run that fails", testing_support::mediaFile ("test_oneface_hopper.jpg"), true, failed },
        // Nothing changes, but the user is told.
        { "not a photo: only the alert", textFile, false, { onMessageThread ("show invalid image") } },
        { "a path that is gone: only the alert", gone, false, { onMessageThread ("show invalid image") } },
        { "a dangling link: only the alert", dangling, false, { onMessageThread ("show invalid image") } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorStandIn editor;

        gProcessingStepHook = [&c] (ProcessingStep step)
        {
            if (c.failInRetouching && step == ProcessingStep::retouch)
                throw std::runtime_error ("retouching failed");
        };

        loadImage (c.file);
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([] { return ! isRunUnderWay(); }, 60000));
        testing_support::pumpMessages (50);
        dismissAlerts();

        const auto calls = editor.takeCalls();
        EXPECT_EQ (calls, c.calls);

        if (c.calls.size() > 1)
        {
            EXPECT_TRUE (editor.newPhoto == gOriginalImage);
            EXPECT_TRUE (editor.shownResult == gResultImage);
        }
    }
}
} // namespace

// The editor clears a callback on the message thread while a worker may be calling it: once the
// clearing has returned, no call may be under way or start, or it would reach a component that
// is going.
TEST (LockedCallback, onceClearedNoCallIsUnderWayOrStarts)
{
    LockedCallback<void()> callback;
    std::atomic<bool> alive { false }, stop { false };
    std::atomic<int> calls { 0 }, callsAfterClearing { 0 };

    std::thread worker ([&]
    {
        while (! stop)
        {
            if (callback)
                callback();

            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 100; ++round)
    {
        alive = true;
        const int callsBefore = calls;
        callback = [&]
        {
            ++calls;
            std::this_thread::sleep_for (std::chrono::microseconds (200));

            if (! alive)
                ++callsAfterClearing;
        };

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (calls == callsBefore && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();

        callback = nullptr;
        alive = false;
    }

    stop = true;
    worker.join();

    EXPECT_GE (calls, 100);
    EXPECT_EQ (callsAfterClearing, 0);
    EXPECT_FALSE (callback);
}
