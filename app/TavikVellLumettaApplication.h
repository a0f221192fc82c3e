#pragma once

#include "ui/FontFallbackLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

// The application object: settles the UI language and typeface, opens the main window.
class TavikVellLumettaApplication : public juce::JUCEApplication
{
public:
    class MainWindow;
    class LookAndFeel_LMT;
    class TavikDocumentWindowButton;

    // What start-up changes for the detected UI language; an empty field changes nothing.
    struct StartupLanguage
    {
        std::wstring language; // the new UI language tag
        std::wstring typeface; // the new default sans-serif typeface name
    };

    // The language and typeface decision of start-up for a detected tag and the installed
    // families that have a name in that language.
    static StartupLanguage chooseStartupLanguage (const std::wstring& detectedTag,
                                                  const std::vector<std::wstring>& families);

    // Loads the built-in logo shape (the watermark) from its path data, read in place.
    static juce::Path loadLogoPath();

    TavikVellLumettaApplication();
    ~TavikVellLumettaApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    // The default look-and-feel from start-up on: the UI face, with other faces for what it lacks.
    std::unique_ptr<FontFallbackLookAndFeel> lookAndFeel;
    std::unique_ptr<MainWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE (TavikVellLumettaApplication)
};
