#pragma once

#include "app/LookAndFeel_LMT.h"

// The program's one document window: our own title bar and colours, the editor as content.
class TavikVellLumettaApplication::MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name);
    ~MainWindow() override;

    // Detaches our look-and-feel and asks the application to quit.
    void closeButtonPressed() override;

    // Maximises into the part of the display that the desktop's panels leave free.
    void maximiseButtonPressed() override;

    // The window's bounds for a user area (the display without the desktop's panels): a tenth of
    // its size in from the desktop origin, half its width and 0.65 of its height, at least
    // 1000 x 800; then cut to the area and moved into it where it does not fit.
    static juce::Rectangle<int> initialBounds (juce::Rectangle<int> userArea);

    LookAndFeel_LMT& getLookAndFeelLMT() noexcept { return lookAndFeel; }

private:
    LookAndFeel_LMT lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (MainWindow)
};

// The main window while it exists, else null. Message thread only.
extern TavikVellLumettaApplication::MainWindow* gMainWindow;
