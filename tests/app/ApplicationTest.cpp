/*
 * Checks the application's startup: how a locale tag and the installed font families choose the UI
 * language and typeface, the fixed name and version, the built-in logo path, and a full initialise
 * and shutdown driven by the environment or a config file. These tests change process-wide state:
 * the environment, gCurrentLanguage, gWatermarkPath, gMainWindow and the default look-and-feel.
 * Each test therefore scopes or restores what it touches.
 */
#include "app/MainWindow.h"
#include "engine/EditingState.h"
#include "localisation/LocalisedStringTables.h"
#include "localisation/UiFontChoice.h"
#include "resources/BuiltInData.h"
#include "ui/FontFallbackLookAndFeel.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
using App = TavikVellLumettaApplication;

// Sets an environment variable for the scope, restoring the old value.
struct ScopedEnvironmentVariable
{
    ScopedEnvironmentVariable (const char* variableName, const char* value) : name (variableName)
    {
        // The value is copied into a std::string before any setenv or unsetenv, because the
        // pointer getenv returns may not stay valid once the environment changes.
        if (auto* old = std::getenv (name))
            previous = old, hadValue = true;

        // A null value means the variable must be absent for the scope, as the locale test needs
        // for LC_ALL and LC_MESSAGES.
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

    // Restoring in the destructor brings the old environment back even when an ASSERT ends the
    // test early.
    ~ScopedEnvironmentVariable()
    {
        if (hadValue)
            ::setenv (name, previous.c_str(), 1);
        else
            ::unsetenv (name);
    }

    // Only the pointer is kept, so the name must outlive the object; every use here passes a
    // string literal.
    const char* name;
    std::string previous;
    // Tells an unset variable apart from one set to an empty string, so an unset one is removed
    // again rather than restored as empty.
    bool hadValue = false;
};
} // namespace

// Each case gives a tag, the families taken as installed, and the expected language and typeface.
// A tag whose script has no family falls back to en-US with no typeface, and JA-JP gives the same
// result as ja-jp; for ko-kr the expected typeface is the second family listed.
TEST (StartupLanguage, LanguageAndTypefaceForTheDetectedTag)
{
    const std::vector<std::wstring> none;
    const std::vector<std::wstring> chineseFamily { L"AR PL SungtiL GB" };
    const std::vector<std::wstring> latinFamilies { L"DejaVu Sans", L"DejaVu Serif" };

    const struct
    {
        std::wstring tag;
        std::vector<std::wstring> families;
        std::wstring language, typeface;
    } cases[] = {
        { L"de-de", latinFamilies, L"de-de", L"" },
        { L"", latinFamilies, L"", L"" },                     // empty: keep the current language
        { L"fr-CA", latinFamilies, L"fr-CA", L"" },           // no table: English text, no font
        { L"ja-jp", none, L"en-US", L"" },                     // no font for the script
        { L"JA-JP", none, L"en-US", L"" },
        { L"zh-cn", chineseFamily, L"zh-cn", L"AR PL SungtiL GB" },
        { L"ko-kr", { L"Baekmuk Gulim", L"Malgun Gothic" }, L"ko-kr", L"Malgun Gothic" },
        { L"th-th", none, L"en-US", L"" },
    };

    for (const auto& c : cases)
    {
        // Labels failures with the tag, since every case shares the same assertion lines.
        SCOPED_TRACE (juce::String (c.tag.c_str()));
        const auto choice = App::chooseStartupLanguage (c.tag, c.families);
        EXPECT_EQ (choice.language, c.language);
        EXPECT_EQ (choice.typeface, c.typeface);
    }
}

TEST (Application, NameVersionAndInstances)
{
    App application;
    EXPECT_EQ (application.getApplicationName(), "Tavik Lumetta 1.4.5 [Tavik AI Department]");
    EXPECT_EQ (application.getApplicationVersion(), "1.4.5");
    EXPECT_TRUE (application.moreThanOneInstanceAllowed());
    EXPECT_EQ (application.getMainWindow(), nullptr);
}

TEST (Application, LogoPathIsTheBuiltInShape)
{
    const auto path = App::loadLogoPath();
    ASSERT_FALSE (path.isEmpty());

    juce::Path fromData;
    // The reference is decoded straight from the built-in data, so any change loadLogoPath makes
    // to the shape fails the comparison.
    fromData.loadPathFromData (logoPathData, logoPathDataSize);
    EXPECT_TRUE (path == fromData);
    EXPECT_TRUE (path.isUsingNonZeroWinding());

    // The logo is about twice as wide as high.
    const auto bounds = path.getBounds();
    // With a tolerance of 0.5, any width-to-height ratio from 1.5 to 2.5 passes.
    EXPECT_NEAR (bounds.getWidth() / bounds.getHeight(), 2.0f, 0.5f);
}

TEST (Application, StartsInTheLocalesLanguageAndShutsDown)
{
    testing_support::TemporaryFolder config;
    // An empty temporary config folder keeps any user config file from choosing the language.
    ScopedEnvironmentVariable xdg ("XDG_CONFIG_HOME", config.folder.getFullPathName().toRawUTF8());
    ScopedEnvironmentVariable all ("LC_ALL", nullptr);
    ScopedEnvironmentVariable messages ("LC_MESSAGES", nullptr);
    // With LC_ALL and LC_MESSAGES cleared, only LANG is set; de_DE.UTF-8 is expected to become
    // de-DE.
    ScopedEnvironmentVariable lang ("LANG", "de_DE.UTF-8");

    const auto languageBefore = gCurrentLanguage;
    // Cleared first so the bounds check below shows that initialise set the watermark.
    gWatermarkPath.clear();

    {
        App application;
        application.initialise ({});

        EXPECT_EQ (gCurrentLanguage, L"de-DE");
        auto* window = application.getMainWindow();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (gMainWindow, window);
        EXPECT_EQ (window->getName(), application.getApplicationName());
        EXPECT_TRUE (window->isVisible());
        EXPECT_EQ (gWatermarkPath.getBounds(), App::loadLogoPath().getBounds());

        application.shutdown();
        EXPECT_EQ (application.getMainWindow(), nullptr);
        EXPECT_EQ (gMainWindow, nullptr);
    }

    gCurrentLanguage = languageBefore;
}

TEST (Application, KeyFileChoosesJapaneseWithAFontForIt)
{
    testing_support::TemporaryFolder config;
    config.folder.getChildFile ("Tavik").createDirectory();
    // The file asks for ja-jp, so the expected language comes from the config rather than the
    // locale.
    config.folder.getChildFile ("Tavik/Shared.conf").replaceWithText ("DisableMUI=1\nFamilyLanguage=ja-jp\n");
    ScopedEnvironmentVariable xdg ("XDG_CONFIG_HOME", config.folder.getFullPathName().toRawUTF8());

    const auto japaneseFamilies = listFontFamiliesForLocale (L"ja-jp");
    // The test is skipped rather than failed when no such font exists, because the expected
    // typeface must be one of these families.
    if (japaneseFamilies.empty())
        GTEST_SKIP() << "no font family with a Japanese name is installed";

    const auto languageBefore = gCurrentLanguage;

    {
        App application;
        application.initialise ({});

        // The program's own default look: the chosen family, with other faces for what it lacks.
        auto& defaultLook = juce::LookAndFeel::getDefaultLookAndFeel();
        EXPECT_NE (dynamic_cast<FontFallbackLookAndFeel*> (&defaultLook), nullptr);

        EXPECT_EQ (gCurrentLanguage, L"ja-jp");
        const auto typefaceName = defaultLook.getTypefaceForFont (juce::Font (14.0f))->getName();
        // The typeface resolved for a default 14-point font must be one of the Japanese-named
        // families listed above.
        EXPECT_NE (std::find (japaneseFamilies.begin(), japaneseFamilies.end(),
                              std::wstring (typefaceName.toWideCharPointer())),
                   japaneseFamilies.end())
            << typefaceName;
        // Every default font, the window's included, resolves through the default look-and-feel.
        EXPECT_EQ (juce::Font (14.0f).getTypefacePtr()->getName(), typefaceName);

        application.shutdown();
    }

    // What outlives the application gets the framework's own look again.
    EXPECT_EQ (dynamic_cast<FontFallbackLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    gCurrentLanguage = languageBefore;
}
