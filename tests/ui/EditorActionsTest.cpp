#include "engine/EditingState.h"
#include "engine/MessageThreadLock.h"
#include "engine/ProcessingRun.h"
#include "engine/ResultComposition.h"
#include "tests/support/TestHelpers.h"
#include "tests/ui/EditorTestFixture.h"
#include "ui/EditorActions.h"
#include "ui/LeftComponentsSidePanel.h"
#include "ui/MainComponent.h"
#include "ui/RightComponentsSidePanel.h"
#include "ui/ZoomedImageComponent.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>

using testing_support::mediaFile;
using testing_support::mouseEventAt;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;
using testing_support::samePixels;
using testing_support::TemporaryFolder;

namespace
{
// A smooth RGB image, so that its JPEG stays close to it.
juce::Image makeGradient (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, false);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 4), (juce::uint8) (y * 5), (juce::uint8) 90));

    return image;
}

juce::Image makeFlat (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

enum class Kind
{
    png,
    jpeg
};

juce::MemoryBlock encode (const juce::Image& image, Kind kind)
{
    juce::MemoryOutputStream out;

    if (kind == Kind::png)
        juce::PNGImageFormat().writeImageToStream (image, out);
    else
        juce::JPEGImageFormat().writeImageToStream (image, out);

    return out.getMemoryBlock();
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Written in place: replaceWithText would itself need a temporary file beside the target.
bool writeInPlace (const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream out (file);
    return out.openedOk() && out.writeText (text, false, false, nullptr);
}

juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        names.add (entry.getFile().getRelativePathFrom (folder));

    names.sort (false);
    return names;
}

bool mutexIsFree()
{
    // Asked from another thread: try_lock on a mutex this thread holds is undefined.
    return std::async (std::launch::async, []
    {
        if (! gRenderMutex.try_lock())
            return false;

        gRenderMutex.unlock();
        return true;
    }).get();
}

void wheel (ZoomedImageComponent& view, float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    view.mouseWheelMove (mouseEventAt (view, 10, 10), details);
}

// Where zenity or kdialog is installed the file dialog runs outside this process.
bool nativeDialogsAvailable()
{
    return juce::FileChooser::isPlatformDialogAvailable();
}

// Cancels every modal window that appears, and counts them.
struct ModalCanceller : juce::Timer
{
    ModalCanceller() { startTimer (20); }
    ~ModalCanceller() override { stopTimer(); }

    void timerCallback() override
    {
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            ++cancelled;
            modal->exitModalState (0);
        }
    }

    int cancelled = 0;
};

class EditorActionsTest : public EditorTestFixture
{
protected:
    // The composition of the current layers and weights, without watermark or outlines.
    static juce::Image plainBlend()
    {
        return blendLayers (gOriginalImage, gSmoothLayer, gToneLayer, gSmoothAmount, gToneAmount);
    }

    // Each view shows an image of its own, so that a view an action skips stays recognisable.
    void giveViewsMarkers()
    {
        gVisibleArea = {};
        editor->singleView.setImage (makeFlat (8, 8, juce::Colours::red));
        editor->compareLeftView.setImage (makeFlat (8, 8, juce::Colours::green));
        editor->compareRightView.setImage (makeFlat (8, 8, juce::Colours::blue));
    }

    void expectResultViewsShowResult (const juce::String& context)
    {
        SCOPED_TRACE (context.toStdString());
        EXPECT_TRUE (samePixels (editor->singleView.fullImage, gResultImage));
        EXPECT_TRUE (samePixels (editor->compareRightView.fullImage, gResultImage));
        EXPECT_EQ (editor->compareLeftView.fullImage.getPixelAt (0, 0), juce::Colour (juce::Colours::green));
    }

    LeftComponentsSidePanel& left() { return editor->leftPanel; }
};
} // namespace

// --- Save ---------------------------------------------------------------------------------------

TEST_F (EditorActionsTest, saveNamesChooseTheWriterAndTheTarget)
{
    struct Case
    {
        const char* chosen;
        std::optional<Kind> kind; // nothing when nothing may be written
        const char* written;
    };

    const Case cases[] = {
        { "photo.png", Kind::png, "photo.png" },
        { "photo.PNG", Kind::png, "photo.PNG" },
        { "photo.Png", Kind::png, "photo.Png" },
        { "photo.jpg", Kind::jpeg, "photo.jpg" },
        { "photo.JPG", Kind::jpeg, "photo.JPG" },
        { "photo.jepg", Kind::jpeg, "photo.jepg" },
        { "photo", Kind::jpeg, "photo.JPG" },
        { "my.pics/photo", Kind::jpeg, "my.pics/photo.JPG" },
        { "photo.jpeg", std::nullopt, "" },
        { "photo.bmp", std::nullopt, "" },
        { "photo.", std::nullopt, "" },
    };

    gResultImage = makeGradient (40, 30);
    const auto result = gResultImage;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        TemporaryFolder temp;
        temp.folder.getChildFile ("my.pics").createDirectory();

        writeResultImageForChosenFile (temp.folder.getChildFile (c.chosen));

        EXPECT_TRUE (gResultImage == result); // the result itself is written, not replaced

        if (! c.kind.has_value())
        {
            EXPECT_EQ (filesIn (temp.folder), juce::StringArray());
            continue;
        }

        ASSERT_EQ (filesIn (temp.folder), juce::StringArray (c.written));
        const auto file = temp.folder.getChildFile (c.written);
        EXPECT_TRUE (contentOf (file) == encode (result, *c.kind));

        const auto decoded = juce::ImageFileFormat::loadFrom (file);
        ASSERT_EQ (decoded.getBounds(), result.getBounds());

        if (*c.kind == Kind::png)
        {
            EXPECT_TRUE (samePixels (decoded, result));
        }
    }
}

TEST_F (EditorActionsTest, savingOverAnExistingFileLeavesOnlyTheNewImage)
{
    gResultImage = makeGradient (40, 30);
    TemporaryFolder temp;

    // A bigger image in each target before: a PNG where the PNG goes, junk where the JPEG goes.
    const auto bigPng = temp.folder.getChildFile ("photo.png");
    ASSERT_TRUE (bigPng.replaceWithData (encode (makeGradient (600, 500), Kind::png).getData(),
                                         encode (makeGradient (600, 500), Kind::png).getSize()));
    const auto oldJpeg = temp.folder.getChildFile ("photo.JPG");
    ASSERT_TRUE (oldJpeg.replaceWithText (juce::String::repeatedString ("old bytes ", 50000)));
    ASSERT_GT (bigPng.getSize(), encode (gResultImage, Kind::png).getSize());

    writeResultImageForChosenFile (bigPng);
    writeResultImageForChosenFile (temp.folder.getChildFile ("photo")); // replaces photo.JPG unasked

    EXPECT_TRUE (contentOf (bigPng) == encode (gResultImage, Kind::png));
    EXPECT_TRUE (samePixels (juce::ImageFileFormat::loadFrom (bigPng), gResultImage));
    EXPECT_TRUE (contentOf (oldJpeg) == encode (gResultImage, Kind::jpeg));
    EXPECT_EQ (filesIn (temp.folder), juce::StringArray ({ "photo.JPG", "photo.png" }));
}

TEST_F (EditorActionsTest, aNullResultSavesACopyOfThePhoto)
{
    const auto photo = gOriginalImage;
    ASSERT_TRUE (photo.isValid());

    // The copy is made before the name is judged, so a refused name makes it too.
    for (const auto* name : { "copy.bmp", "copy.png" })
    {
        SCOPED_TRACE (name);
        TemporaryFolder temp;
        gResultImage = {};

        writeResultImageForChosenFile (temp.folder.getChildFile (name));

        ASSERT_TRUE (gResultImage.isValid());
        EXPECT_FALSE (gResultImage == photo); // its own pixels
        EXPECT_EQ (gResultImage.getFormat(), juce::Image::RGB);
        EXPECT_TRUE (samePixels (gResultImage, photo));
        EXPECT_TRUE (gOriginalImage == photo);

        if (juce::String (name).endsWith (".png"))
        {
            EXPECT_TRUE (samePixels (juce::ImageFileFormat::loadFrom (temp.folder.getChildFile (name)), photo));
        }
        else
        {
            EXPECT_EQ (filesIn (temp.folder), juce::StringArray());
        }
    }
}

TEST_F (EditorActionsTest, aFailedWriteKeepsTheOldFile)
{
    gResultImage = makeGradient (40, 30);
    TemporaryFolder temp;

    // The target's name is legal, but the temporary name beside it is too long for the folder.
    const auto target = temp.folder.getChildFile (juce::String::repeatedString ("p", 245) + ".png");
    ASSERT_TRUE (writeInPlace (target, "the old picture"));

    writeResultImageForChosenFile (target);

    EXPECT_EQ (target.loadFileAsString(), "the old picture");
    EXPECT_EQ (filesIn (temp.folder), juce::StringArray (target.getFileName()));

    // Nothing to write at all: no photo and no result.
    const auto photo = gOriginalImage;
    gOriginalImage = {};
    gResultImage = {};
    const auto other = temp.folder.getChildFile ("other.png");
    ASSERT_TRUE (other.replaceWithText ("another old picture"));

    writeResultImageForChosenFile (other);
    writeResultImageForChosenFile (temp.folder.getChildFile ("other"));

    gOriginalImage = photo;
    EXPECT_TRUE (gResultImage.isNull());
    EXPECT_EQ (other.loadFileAsString(), "another old picture");
    EXPECT_EQ (filesIn (temp.folder).size(), 2);
}

TEST_F (EditorActionsTest, aReadOnlyFolderKeepsTheOldFile)
{
    gResultImage = makeGradient (40, 30);
    TemporaryFolder temp;
    const auto folder = temp.folder.getChildFile ("locked");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("photo.jpg");
    ASSERT_TRUE (target.replaceWithText ("the old picture"));
    ASSERT_TRUE (folder.setReadOnly (true));

    if (folder.getChildFile ("probe").create().wasOk())
    {
        folder.setReadOnly (false);
        GTEST_SKIP() << "this user can write into read-only folders";
    }

    writeResultImageForChosenFile (target);
    folder.setReadOnly (false);

    EXPECT_EQ (target.loadFileAsString(), "the old picture");
    EXPECT_EQ (filesIn (folder), juce::StringArray ("photo.jpg"));
}

// --- Open ---------------------------------------------------------------------------------------

TEST_F (EditorActionsTest, openLoadsOnlyAnExistingFile)
{
    const auto photo = gOriginalImage;
    TemporaryFolder temp;

    for (const auto& missing : { juce::File(), temp.folder.getChildFile ("gone.jpg") })
    {
        openChosenImageFile (missing);
        EXPECT_FALSE (isRunUnderWay());
        EXPECT_TRUE (gOriginalImage == photo);
    }

    openChosenImageFile (mediaFile ("test_oneface_hopper.jpg"));
    EXPECT_TRUE (isRunUnderWay());
    EXPECT_EQ (gOriginalImage.getBounds(), juce::Rectangle<int> (0, 0, 512, 600));
    ASSERT_TRUE (pumpMessagesUntil ([] { return ! isRunUnderWay(); }, 60000));
}

TEST_F (EditorActionsTest, cancelledDialogsChangeNothing)
{
    if (nativeDialogsAvailable())
        GTEST_SKIP() << "the file dialog would run outside this process";

    const auto photo = gOriginalImage;
    const auto result = gResultImage;
    ModalCanceller canceller;

    openImageFile();
    EXPECT_EQ (canceller.cancelled, 1);
    saveResultImage();
    EXPECT_EQ (canceller.cancelled, 2);

    EXPECT_FALSE (isRunUnderWay());
    EXPECT_TRUE (gOriginalImage == photo);
    EXPECT_TRUE (gResultImage == result);
}

// --- Refusal while a run is under way -----------------------------------------------------------

TEST_F (EditorActionsTest, busyFlagRefusesAllButLocateFacesAndCompare)
{
    if (nativeDialogsAvailable())
        GTEST_SKIP() << "the file dialog would run outside this process";

    giveViewsMarkers();
    const auto result = gResultImage;
    const auto smooth = gSmoothAmount;
    const auto tone = gToneAmount;
    ModalCanceller canceller;

    gIsProcessing = true;

    openImageFile();
    saveResultImage();
    left().watermarkToggle.setToggleState (false, juce::sendNotification);
    left().smoothSlider.setValue (3.0, juce::sendNotificationSync);
    left().toneSlider.setValue (7.0, juce::sendNotificationSync);
    left().localEnhanceToggle.setToggleState (true, juce::sendNotification);
    pumpMessages (50);

    EXPECT_EQ (canceller.cancelled, 0); // no dialog was shown
    EXPECT_TRUE (gWatermarkEnabled);
    EXPECT_EQ (gSmoothAmount, smooth);
    EXPECT_EQ (gToneAmount, tone);
    EXPECT_FALSE (gLocalEnhanceEnabled);
    EXPECT_FALSE (isRunUnderWay());
    EXPECT_TRUE (gLeftPanel->isEnabled());
    EXPECT_TRUE (gLocateFacesToggle->isEnabled());
    EXPECT_FALSE (editor->singleView.isWaiting);
    EXPECT_FALSE (editor->compareRightView.isWaiting);
    EXPECT_TRUE (gResultImage == result);
    EXPECT_EQ (editor->singleView.fullImage.getPixelAt (0, 0), juce::Colour (juce::Colours::red));
    EXPECT_EQ (editor->compareRightView.fullImage.getPixelAt (0, 0), juce::Colour (juce::Colours::blue));

    // Locate Faces and Compare are not refused.
    gLocateFacesToggle->setToggleState (true, juce::sendNotification);
    EXPECT_TRUE (gLocateFacesEnabled);
    EXPECT_FALSE (gResultImage == result);
    expectResultViewsShowResult ("Locate Faces");

    left().compareToggle.setToggleState (false, juce::sendNotification);
    EXPECT_EQ (gViewMode, singleView);
    EXPECT_TRUE (editor->singleView.isVisible());
}

// --- Re-composition -----------------------------------------------------------------------------

TEST_F (EditorActionsTest, slidersStoreTheirValueOverTenExactly)
{
    struct Case
    {
        double value;
        float amount;
    };

    const Case cases[] = { { 2.5, 0.25f }, { 0.0, 0.0f }, { 9.0, 0.9f }, { 10.0, 1.0f }, { 1.0, 0.1f } };

    for (auto* slider : { &left().smoothSlider, &left().toneSlider })
    {
        auto& amount = slider == &left().smoothSlider ? gSmoothAmount : gToneAmount;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.value).toStdString());
            giveViewsMarkers();
            slider->setValue (c.value, juce::sendNotificationSync);

            ASSERT_EQ (slider->getValue(), c.value);
            EXPECT_EQ (amount, c.amount);
            EXPECT_TRUE (samePixels (gResultImage, plainBlend()));
            expectResultViewsShowResult (slider == &left().smoothSlider ? "Smooth" : "Tone");
        }
    }
}

TEST_F (EditorActionsTest, watermarkToggleRecomposesWithAndWithoutTheLogo)
{
    gWatermarkPath.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    const auto box = getWatermarkBox (gOriginalImage.getWidth(), gOriginalImage.getHeight());
    ASSERT_FALSE (box.isEmpty());

    for (const bool on : { false, true, false })
    {
        SCOPED_TRACE (on ? "on" : "off");
        giveViewsMarkers();
        left().watermarkToggle.setToggleState (on, juce::sendNotification);
        EXPECT_EQ (gWatermarkEnabled, on);

        const auto blend = plainBlend();
        EXPECT_TRUE (samePixels (gResultImage.getClippedImage (box), blend.getClippedImage (box)) != on);
        EXPECT_EQ (gResultImage.getPixelAt (box.getX() - 5, box.getY() - 5), blend.getPixelAt (box.getX() - 5, box.getY() - 5));
        EXPECT_EQ (gResultImage.getPixelAt (box.getCentreX(), box.getCentreY()) == juce::Colour (juce::Colours::black), on);
        expectResultViewsShowResult ("Watermark");
    }
}

TEST_F (EditorActionsTest, locateFacesRecomposesWithOutlines)
{
    ASSERT_FALSE (gFaceSquares.empty());
    const auto square = gFaceSquares.front();

    for (const bool on : { true, false })
    {
        SCOPED_TRACE (on ? "on" : "off");
        giveViewsMarkers();
        gLocateFacesToggle->setToggleState (on, juce::sendNotification);
        EXPECT_EQ (gLocateFacesEnabled, on);

        // The outline is one colour along the square's top edge, and the rest is the plain blend.
        const auto blend = plainBlend();
        const auto edgeColour = gResultImage.getPixelAt (square.getX() + 2, square.getY() + 2);
        int outlined = 0;

        for (int x = square.getX() + 2; x < square.getRight() - 2; ++x)
            if (gResultImage.getPixelAt (x, square.getY() + 2) == edgeColour
                && gResultImage.getPixelAt (x, square.getY() + 2) != blend.getPixelAt (x, square.getY() + 2))
                ++outlined;

        EXPECT_EQ (outlined == square.getWidth() - 4, on);
        EXPECT_EQ (gResultImage.getPixelAt (square.getCentreX(), square.getCentreY()),
                   blend.getPixelAt (square.getCentreX(), square.getCentreY()));

        if (! on)
        {
            EXPECT_TRUE (samePixels (gResultImage, blend));
        }

        expectResultViewsShowResult ("Locate Faces");
    }
}

TEST_F (EditorActionsTest, aThrowingCompositionLeavesTheMutexFreeAndTheViewsFed)
{
    const auto photo = gOriginalImage;
    const auto smoothLayer = gSmoothLayer;
    const auto toneLayer = gToneLayer;

    const std::pair<const char*, std::function<void()>> actions[] = {
        { "Smooth", [this] { left().smoothSlider.setValue (left().smoothSlider.getValue() == 4.0 ? 5.0 : 4.0, juce::sendNotificationSync); } },
        { "Tone", [this] { left().toneSlider.setValue (left().toneSlider.getValue() == 4.0 ? 5.0 : 4.0, juce::sendNotificationSync); } },
        { "Watermark", [this] { left().watermarkToggle.setToggleState (! left().watermarkToggle.getToggleState(), juce::sendNotification); } },
        { "Locate Faces", [] { gLocateFacesToggle->setToggleState (! gLocateFacesToggle->getToggleState(), juce::sendNotification); } },
    };

    for (const auto& [name, act] : actions)
    {
        SCOPED_TRACE (name);

        // Layers of one size but a format the composition cannot blend make it throw.
        gOriginalImage = juce::Image (juce::Image::SingleChannel, 16, 16, true);
        gSmoothLayer = juce::Image (juce::Image::SingleChannel, 16, 16, true);
        gToneLayer = juce::Image (juce::Image::SingleChannel, 16, 16, true);
        ASSERT_THROW (renderResult(), std::invalid_argument);

        const auto before = gResultImage;
        giveViewsMarkers();
        act();

        EXPECT_TRUE (mutexIsFree());
        EXPECT_TRUE (gResultImage == before);
        expectResultViewsShowResult (name);

        // With sound layers the next change composes normally.
        gOriginalImage = photo;
        gSmoothLayer = smoothLayer;
        gToneLayer = toneLayer;
        left().smoothSlider.setValue (left().smoothSlider.getValue() + 0.5, juce::sendNotificationSync);
        const juce::Rectangle<int> corner (0, 0, 50, 50);

        for (const auto& square : gFaceSquares)
            ASSERT_FALSE (square.intersects (corner));

        EXPECT_TRUE (mutexIsFree());
        EXPECT_FALSE (gResultImage == before);
        EXPECT_TRUE (samePixels (gResultImage.getClippedImage (corner), plainBlend().getClippedImage (corner)));
        expectResultViewsShowResult (juce::String (name) + ", then Smooth");
    }
}

// --- Compare ------------------------------------------------------------------------------------

TEST_F (EditorActionsTest, compareShowsWholeImagesAndKeepsEachViewsZoomRatio)
{
    auto& single = editor->singleView;
    auto& compareLeft = editor->compareLeftView;
    auto& compareRight = editor->compareRightView;
    ASSERT_EQ (gViewMode, compareViews);
    ASSERT_TRUE (left().compareToggle.getToggleState());

    wheel (compareRight, 0.25f);
    ASSERT_FALSE (gVisibleArea.isEmpty());

    const auto shownWhole = [] (ZoomedImageComponent& view, const juce::Image& image)
    {
        return samePixels (view.fullImage, image) && samePixels (view.getImage(), image);
    };

    giveViewsMarkers();
    for (auto* view : { &single, &compareLeft, &compareRight })
        view->dragAnchor = { 40, 30 };
    gVisibleArea = { 10, 10, 100, 100 };

    left().compareToggle.setToggleState (false, juce::sendNotification);

    EXPECT_EQ (gViewMode, singleView);
    EXPECT_TRUE (single.isVisible());
    EXPECT_FALSE (compareLeft.isVisible());
    EXPECT_FALSE (compareRight.isVisible());
    EXPECT_TRUE (gVisibleArea.isEmpty());
    EXPECT_TRUE (shownWhole (single, gResultImage));
    EXPECT_TRUE (shownWhole (compareLeft, gOriginalImage));
    EXPECT_TRUE (shownWhole (compareRight, gResultImage));

    for (auto* view : { &single, &compareLeft, &compareRight })
        EXPECT_EQ (view->dragAnchor, juce::Point<int>());

    wheel (single, 0.5f);
    EXPECT_EQ (single.zoomRatio, 0.5f);
    EXPECT_EQ (compareRight.zoomRatio, 0.25f);

    left().compareToggle.setToggleState (true, juce::sendNotification);

    EXPECT_EQ (gViewMode, compareViews);
    EXPECT_FALSE (single.isVisible());
    EXPECT_TRUE (compareLeft.isVisible());
    EXPECT_TRUE (compareRight.isVisible());
    EXPECT_TRUE (gVisibleArea.isEmpty());
    EXPECT_TRUE (shownWhole (compareLeft, gOriginalImage));
    EXPECT_TRUE (shownWhole (compareRight, gResultImage));
    EXPECT_EQ (single.zoomRatio, 0.5f);
    EXPECT_EQ (compareLeft.zoomRatio, 0.25f);
    EXPECT_EQ (compareRight.zoomRatio, 0.25f);

    // The next wheel step goes on from the kept ratio: 0.25 + 0.25 shows half of each side.
    wheel (compareRight, 0.25f);
    EXPECT_EQ (compareLeft.zoomRatio, 0.5f);
    EXPECT_EQ (compareRight.zoomRatio, 0.5f);
    EXPECT_EQ (gVisibleArea.getWidth(), gOriginalImage.getWidth() / 2);
    EXPECT_EQ (compareLeft.getImage().getWidth(), gOriginalImage.getWidth() / 2);
}
