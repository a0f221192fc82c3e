#include "localisation/LocalisedStringTables.h"
#include "localisation/SystemReason.h"
#include "tests/localisation/LocaleFolder.h"
#include "tests/localisation/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace
{
bool catalogueInstalled (const char* language)
{
    return juce::File ("/usr/share/locale/" + juce::String (language) + "/LC_MESSAGES/libc.mo").existsAsFile();
}

std::wstring english (int error)
{
    return juce::String (std::strerror (error)).toWideCharPointer();
}
} // namespace

// The system's reason comes in the UI language where the system has it so, from a UTF-8 locale of
// that language (another country's where that one is missing, but never one whose country has a
// text of its own); in English otherwise, as strerror gives it.
TEST (SystemReason, comesInTheUiLanguageWhereTheSystemHasIt)
{
    if (! catalogueInstalled ("de") || ! catalogueInstalled ("ja") || ! catalogueInstalled ("zh_CN"))
        GTEST_SKIP() << "the C library's German, Japanese or Chinese catalogue (package libc-l10n) is not installed";

    const LocaleFolder german { "de_DE.UTF-8", "de_DE.ISO-8859-1" }, austrian { "de_AT.UTF-8" },
        latin1Only { "de_DE.ISO-8859-1" }, japanese { "ja_JP.UTF-8" }, simplifiedChinese { "zh_CN.UTF-8" }, none {};
    ASSERT_TRUE (german.made && austrian.made && latin1Only.made && japanese.made && simplifiedChinese.made)
        << "localedef could not make the test's locales (package locales)";

    const std::wstring keineBerechtigung = L"Keine Berechtigung";

    struct Case
    {
        const char* name;
        const LocaleFolder& installed;
        const wchar_t* tag;
        std::optional<std::string> languageVariable;
        std::wstring expected;
    };

    const Case cases[] = {
        { "German", german, L"de-de", {}, keineBerechtigung },
        { "German, tag in capitals", german, L"DE-DE", {}, keineBerechtigung },
        { "German from another country's locale", austrian, L"de-de", {}, keineBerechtigung },
        { "Japanese, converted from UTF-8", japanese, L"ja-jp", {}, L"\u8a31\u53ef\u304c\u3042\u308a\u307e\u305b\u3093" },
        { "no German locale", none, L"de-de", {}, english (EACCES) },
        { "only a Latin-1 German locale", latin1Only, L"de-de", {}, english (EACCES) },
        { "Traditional Chinese with only a Simplified Chinese locale", simplifiedChinese, L"zh-tw", {}, english (EACCES) },
        { "LANGUAGE names another language first", german, L"de-de", "fr:de", english (EACCES) },
        { "LANGUAGE names the language first", german, L"de-de", "de_CH:en", keineBerechtigung },
        { "English", german, L"en-us", {}, english (EACCES) },
        { "no language tag", german, L"", {}, english (EACCES) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ScopedEnvironmentVariable locpath ("LOCPATH", c.installed.path()), language ("LANGUAGE", c.languageVariable);
        EXPECT_EQ (systemReasonInLanguage (EACCES, c.tag), c.expected);
    }
}

// Without a tag, the reason follows the language of the UI's texts: German for "de-de", English
// for a tag none of the tables has, whose texts are English.
TEST (SystemReason, followsTheLanguageOfTheUisTexts)
{
    if (! catalogueInstalled ("de"))
        GTEST_SKIP() << "the C library's German catalogue (package libc-l10n) is not installed";

    const LocaleFolder german { "de_DE.UTF-8", "fr_CA.UTF-8" };
    ASSERT_TRUE (german.made) << "localedef could not make the test's locales (package locales)";
    const ScopedEnvironmentVariable locpath ("LOCPATH", german.path()), language ("LANGUAGE", std::nullopt);
    const auto saved = gCurrentLanguage;

    gCurrentLanguage = L"de-DE";
    EXPECT_EQ (systemReason (ENOENT), systemReasonInLanguage (ENOENT, L"de-de"));
    EXPECT_NE (systemReason (ENOENT), english (ENOENT));

    gCurrentLanguage = L"fr-ca";
    EXPECT_EQ (systemReason (ENOENT), english (ENOENT));

    gCurrentLanguage = saved;
}
