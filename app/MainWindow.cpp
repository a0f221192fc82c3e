#include "app/MainWindow.h"

#include "ui/DesktopWorkArea.h"
#include "feedback/FeedbackDialog.h"
#include "ui/FileDialogBlock.h"
#include "ui/MainComponent.h"

TavikVellLumettaApplication::MainWindow* gMainWindow = nullptr;

TavikVellLumettaApplication::MainWindow::MainWindow (const juce::String& name)
    : juce::DocumentWindow (name, juce::Colour (0xff1e1e1e), juce::DocumentWindow::allButtons, true)
{
    lookAndFeel.setColour (juce::DocumentWindow::textColourId, juce::Colours::wheat.withBrightness (0.7f));
    // Only the scheme entry: the title bar and its buttons paint straight from it, while the
    // derived colour table the widgets use stays the dark scheme's.
    lookAndFeel.getCurrentColourScheme().setUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground,
                                                      juce::Colour (0xff050505));
    lookAndFeel.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff1e1e1e));
    lookAndFeel.setColour (juce::ScrollBar::thumbColourId, juce::Colours::wheat.withBrightness (0.5f));
    lookAndFeel.setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff1e1e1e));

    gMainWindow = this;

    setLookAndFeel (&lookAndFeel);
    setUsingNativeTitleBar (false);
    setResizable (true, true);
    // 600 high at least: a maximised window on a 1280 x 720 screen with a desktop panel is lower
    // than 800, and the left panel scrolls where its rows do not fit.
    setResizeLimits (800, 600, 10000, 10000);

    setBounds (initialBounds (desktopWorkAreaFor (getParentMonitorArea())));

    auto editor = std::make_unique<MainComponent>();
    // The editor knows nothing of feedback: the Feedback row opens the form from here, which
    // tells it the window that its screenshot shows.
    editor->leftPanel.feedbackButton.onClick = [this] { showFeedbackDialog (this); };
    setContentOwned (editor.release(), false);
    setVisible (true);
}

TavikVellLumettaApplication::MainWindow::~MainWindow()
{
    // The look-and-feel member goes before the base, which still paints and deletes the editor.
    setLookAndFeel (nullptr);

    if (gMainWindow == this)
        gMainWindow = nullptr;
}

void TavikVellLumettaApplication::MainWindow::closeButtonPressed()
{
    // The window manager's close arrives here past the block that a file dialog puts up.
    if (FileDialogBlock::isActive())
        return;

    setLookAndFeel (nullptr);

    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void TavikVellLumettaApplication::MainWindow::maximiseButtonPressed()
{
    juce::DocumentWindow::maximiseButtonPressed();

    // The framework maximises over the whole display on Linux, where the desktop's panels would
    // cover the title bar or the window's bottom: the window takes the free part only, and stays
    // maximised for the framework (the button shows its restore shape).
    if (isFullScreen())
        if (auto* peer = getPeer())
            peer->setBounds ((desktopWorkAreaFor (getBounds()).toFloat() * getDesktopScaleFactor()).toNearestInt(), true);
}

juce::Rectangle<int> TavikVellLumettaApplication::MainWindow::initialBounds (juce::Rectangle<int> userArea)
{
    const auto w = (float) userArea.getWidth();
    const auto h = (float) userArea.getHeight();

    // Single-precision products, truncated before the minimum applies.
    const auto x = (int) (w * 0.1f);
    const auto y = (int) (h * 0.1f);
    const auto width = juce::jmax (1000, (int) (w * 0.5f));
    const auto height = juce::jmax (800, (int) (h * 0.65f));
    const juce::Rectangle<int> bounds { x, y, width, height };

    if (userArea.isEmpty())
        return bounds;

    // On a laptop screen 1000 x 800 does not fit: the window keeps all of it within the area, or
    // its bottom rows and the resizer would be out of reach.
    return bounds.withSize (juce::jmin (width, userArea.getWidth()), juce::jmin (height, userArea.getHeight()))
                 .constrainedWithin (userArea);
}
