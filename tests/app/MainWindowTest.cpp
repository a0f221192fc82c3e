#include "app/MainWindow.h"
#include "app/TavikDocumentWindowButton.h"
#include "feedback/FeedbackDialogComponent.h"
#include "ui/FileDialogBlock.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using App = TavikVellLumettaApplication;
using MainWindow = App::MainWindow;
} // namespace

// A tenth in from the origin, half the width and 0.65 of the height, at least 1000 x 800, as long as
// that fits the user area; on a smaller area the window is cut to it and moved into it.
TEST (MainWindowBounds, FromTheUserArea)
{
    const struct { juce::Rectangle<int> area, expected; } cases[] = {
        { { 0, 0, 1920, 1080 }, { 192, 108, 1000, 800 } },
        { { 0, 0, 1920, 1040 }, { 192, 104, 1000, 800 } },
        { { 0, 0, 2560, 1400 }, { 256, 140, 1280, 909 } },  // 1400 * 0.65f is just below 910
        { { 0, 0, 3840, 2080 }, { 384, 208, 1920, 1352 } },
        { { 0, 0, 1366, 740 }, { 136, 0, 1000, 740 } },     // 1366 x 768, a panel at the bottom
        { { 0, 28, 1366, 740 }, { 136, 28, 1000, 740 } },   // the same panel at the top
        { { 0, 0, 1366, 728 }, { 136, 0, 1000, 728 } },
        { { 0, 0, 1280, 720 }, { 128, 0, 1000, 720 } },
        { { 64, 0, 1216, 720 }, { 121, 0, 1000, 720 } },    // 1280 x 720, a dock on the left
        { { 0, 0, 1280, 800 }, { 128, 0, 1000, 800 } },
        { { 0, 0, 800, 600 }, { 0, 0, 800, 600 } },
        { { 0, 0, 0, 0 }, { 0, 0, 1000, 800 } },            // no display known: nothing to fit
    };

    for (const auto& c : cases)
        EXPECT_EQ (MainWindow::initialBounds (c.area), c.expected)
            << c.area.toString() << " gave " << MainWindow::initialBounds (c.area).toString();
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (gMainWindow, nullptr);
        window = std::make_unique<MainWindow> ("Main window test");
    }

    void TearDown() override
    {
        window.reset();
        EXPECT_EQ (gMainWindow, nullptr);
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F (MainWindowTest, IsSetUpWithOurTitleBarAndTheEditor)
{
    EXPECT_EQ (gMainWindow, window.get());
    EXPECT_EQ (window->getName(), "Main window test");
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (window->isUsingNativeTitleBar());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff1e1e1e));
    EXPECT_EQ (&window->getLookAndFeel(), &window->getLookAndFeelLMT());

    // Resizable by the corner only, within 800 x 600 .. 10000 x 10000: short enough for a
    // maximised window on a 1280 x 720 screen with a desktop panel.
    EXPECT_TRUE (window->isResizable());
    auto* constrainer = window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 800);
    EXPECT_EQ (constrainer->getMinimumHeight(), 600);
    EXPECT_EQ (constrainer->getMaximumWidth(), 10000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 10000);
    EXPECT_EQ (window->getBorderThickness(), juce::BorderSize<int> (1)); // no resizable border

    // The editor fills the content area; the window keeps its own bounds.
    auto* content = dynamic_cast<MainComponent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    const auto w = window->getWidth(), h = window->getHeight();
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (1, 1 + 26, w - 2, h - 2 - 26));

    for (auto* button : { window->getCloseButton(), window->getMinimiseButton(), window->getMaximiseButton() })
    {
        ASSERT_NE (button, nullptr);
        EXPECT_NE (dynamic_cast<App::TavikDocumentWindowButton*> (button), nullptr) << button->getName();
    }
    EXPECT_EQ (window->getCloseButton()->getName(), "close");
    EXPECT_EQ (window->getMinimiseButton()->getName(), "minimise");
    EXPECT_EQ (window->getMaximiseButton()->getName(), "maximise");

    // Where it opens on the tests' screen, which has no desktop panel: a tenth of the width in,
    // 1000 wide, and cut to the screen's 800 rows (1000 x 800 at least, as long as that fits).
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    ASSERT_EQ (screen, juce::Rectangle<int> (0, 0, 1280, 800)) << "the tests run on a 1280 x 800 screen (xvfb-run -s \"-screen 0 1280x800x24\")";
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (128, 0, 1000, 800)) << window->getBounds().toString();
}

TEST_F (MainWindowTest, ColoursGoIntoTheSchemeAndTheColourTable)
{
    auto& look = window->getLookAndFeelLMT();
    const auto wheat = juce::Colours::wheat;

    EXPECT_EQ (look.findColour (juce::DocumentWindow::textColourId), wheat.withBrightness (0.7f));
    EXPECT_EQ (look.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground),
               juce::Colour (0xff050505));
    EXPECT_EQ (look.findColour (juce::ScrollBar::trackColourId), juce::Colour (0xff1e1e1e));
    EXPECT_EQ (look.findColour (juce::ScrollBar::thumbColourId), wheat.withBrightness (0.5f));
    EXPECT_EQ (look.findColour (juce::ScrollBar::backgroundColourId), juce::Colour (0xff1e1e1e));

    // Only the scheme entry changed: the colour table the widgets use keeps the dark scheme's.
    juce::LookAndFeel_V4 plainDark;
    for (int id : { (int) juce::TextButton::buttonColourId, (int) juce::ComboBox::backgroundColourId,
                    (int) juce::Slider::backgroundColourId, (int) juce::ListBox::backgroundColourId })
        EXPECT_EQ (look.findColour (id), plainDark.findColour (id)) << id;

    // The title bar is painted in the scheme's colour, the title in wheat.
    const auto snapshot = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (snapshot.getPixelAt (window->getWidth() / 2 + 200, 3), juce::Colour (0xff050505));
}

TEST_F (MainWindowTest, CloseButtonDetachesTheLookAndFeel)
{
    // No application object in the test: the close only changes the window's look.
    window->closeButtonPressed();

    EXPECT_NE (&window->getLookAndFeel(), &window->getLookAndFeelLMT());
    EXPECT_EQ (&window->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    ASSERT_NE (window->getCloseButton(), nullptr);
    EXPECT_EQ (dynamic_cast<App::TavikDocumentWindowButton*> (window->getCloseButton()), nullptr);
    EXPECT_EQ (gMainWindow, window.get());
}

// The editor knows nothing of feedback: the window wires the Feedback row to the form, and the
// form shows this window.
TEST_F (MainWindowTest, FeedbackRowOpensTheFormWithThisWindowsSnapshot)
{
    auto* editor = dynamic_cast<MainComponent*> (window->getContentComponent());
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (editor->leftPanel.feedbackButton.onClick != nullptr);

    juce::Rectangle<int> previewBounds;
    juce::Component* formsWindow = nullptr;
    bool formOpened = false;

    juce::MessageManager::callAsync ([&]
    {
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        {
            if (auto* form = dynamic_cast<FeedbackDialogComponent*> (alert->getCustomComponent (0)))
            {
                formOpened = true;
                previewBounds = form->screenshotPreview.getImage().getBounds();
                formsWindow = form->mainWindow.getComponent();
            }

            alert->exitModalState (0);
        }
    });

    editor->leftPanel.feedbackButton.onClick();

    EXPECT_TRUE (formOpened);
    EXPECT_EQ (formsWindow, window.get());
    EXPECT_EQ (previewBounds, window->getLocalBounds());
}

TEST_F (MainWindowTest, NoCloseWhileAFileDialogIsUp)
{
    {
        const FileDialogBlock block (*window->getContentComponent());

        // The title bar's buttons are blocked, and the window manager's close, which reaches the
        // window past the block, is ignored.
        for (auto* button : { window->getCloseButton(), window->getMinimiseButton(), window->getMaximiseButton() })
            EXPECT_TRUE (button->isCurrentlyBlockedByAnotherModalComponent()) << button->getName();

        window->userTriedToCloseWindow();
        EXPECT_EQ (&window->getLookAndFeel(), &window->getLookAndFeelLMT());
    }

    EXPECT_FALSE (window->getCloseButton()->isCurrentlyBlockedByAnotherModalComponent());
    window->userTriedToCloseWindow();
    EXPECT_NE (&window->getLookAndFeel(), &window->getLookAndFeelLMT());
}
