#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The application object: settles the UI language and typeface, opens the main window.
class TavikVellLumettaApplication : public juce::JUCEApplication
{
public:
    TavikVellLumettaApplication() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
};
