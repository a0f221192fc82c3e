#include "app/TavikVellLumettaApplication.h"

#include "app/MainWindow.h"
#include "engine/EditingState.h"
#include "engine/ProcessingRun.h"
#include "localisation/LocalisedStringTables.h"
#include "localisation/UiFontChoice.h"
#include "localisation/UiLanguageDetection.h"
#include "resources/BuiltInData.h"

namespace
{
const wchar_t* const fontNotFoundMarker = L"ERROR_FONT_NOT_FOUND";
const wchar_t* const fallbackLanguage = L"en-US";
} // namespace

TavikVellLumettaApplication::TavikVellLumettaApplication() = default;

TavikVellLumettaApplication::~TavikVellLumettaApplication()
{
    mainWindow.reset();

    // Whatever outlives the application falls back on the framework's own look.
    if (lookAndFeel != nullptr && &juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
}

TavikVellLumettaApplication::StartupLanguage TavikVellLumettaApplication::chooseStartupLanguage (
    const std::wstring& detectedTag, const std::vector<std::wstring>& families)
{
    StartupLanguage result;
    result.language = detectedTag;

    // The font choice gets the detected tag as it is; it lower-cases it itself.
    const auto font = chooseUiFontForLanguage (detectedTag, families);

    if (font == fontNotFoundMarker)
        result.language = fallbackLanguage; // no font for the script: English instead of boxes
    else
        result.typeface = font;

    return result;
}

juce::Path TavikVellLumettaApplication::loadLogoPath()
{
    juce::MemoryInputStream stream (logoPathData, logoPathDataSize, false);
    juce::Path path;
    path.loadPathFromStream (stream);
    return path;
}

const juce::String TavikVellLumettaApplication::getApplicationName()
{
    return juce::String ("Tavik Lumetta") + " " + "1.4.5" + " [Tavik AI Department]";
}

const juce::String TavikVellLumettaApplication::getApplicationVersion()
{
    return "1.4.5";
}

bool TavikVellLumettaApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void TavikVellLumettaApplication::initialise (const juce::String&)
{
    // Installed first, so that the typeface chosen below is the one it completes.
    lookAndFeel = std::make_unique<FontFallbackLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    juce::Typeface::clearTypefaceCache();

    const auto tag = detectUiLanguage();
    const auto families = listFontFamiliesForLocale (tag);
    const auto choice = chooseStartupLanguage (tag, families);

    if (! choice.language.empty())
        gCurrentLanguage = choice.language;

    if (! choice.typeface.empty())
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (
            juce::String (choice.typeface.c_str()));

    // Captions are looked up while the editor is built, so language and typeface come first.
    mainWindow = std::make_unique<MainWindow> (getApplicationName());

    gWatermarkPath = loadLogoPath();
}

void TavikVellLumettaApplication::shutdown()
{
    // The window leaves the screen at once: the message loop has ended, so it could no longer
    // paint or react while a run finishes.
    if (mainWindow != nullptr)
        mainWindow->removeFromDesktop();

    // A run still going reaches the views and panels: let it end before they go.
    finishRunsBeforeShutdown();
    mainWindow.reset();
}

void TavikVellLumettaApplication::anotherInstanceStarted (const juce::String&)
{
}

void TavikVellLumettaApplication::systemRequestedQuit()
{
    quit();
}
