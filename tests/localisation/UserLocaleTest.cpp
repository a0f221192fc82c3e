/*
 * Checks that POSIX locale names turn into hyphenated wide names, and that the environment lookup
 * lets the first non-empty of LC_ALL, LC_MESSAGES and LANG decide.
 */
#include "localisation/UserLocale.h"
#include "tests/localisation/ScopedEnvironment.h"

#include <gtest/gtest.h>

TEST (UserLocale, posixLocaleNames)
{
    // The table sets the limits: the codeset after '.' and the modifier after '@' are dropped. 84
    // letters pass and 85 fail, but 84 letters plus ".UTF-8" still pass, so only the part before
    // the codeset counts. "C", "POSIX", an empty name, a lone codeset or modifier, or a 0xff byte
    // give nullopt.
    const std::vector<std::pair<std::string, std::optional<std::wstring>>> cases = {
        { "de_DE.UTF-8", L"de-DE" },
        { "de_DE", L"de-DE" },
        { "en_US.UTF-8@euro", L"en-US" },
        { "sr_RS@latin", L"sr-RS" },
        { "zh_CN.GB18030", L"zh-CN" },
        { "ja", L"ja" },
        { "nb_NO.utf8", L"nb-NO" },
        { std::string (84, 'a'), std::wstring (84, L'a') },
        { std::string (85, 'a'), std::nullopt },
        { std::string (84, 'a') + ".UTF-8", std::wstring (84, L'a') },
        { "C", std::nullopt },
        { "C.UTF-8", std::nullopt },
        { "POSIX", std::nullopt },
        { "", std::nullopt },
        { ".UTF-8", std::nullopt },
        { "@euro", std::nullopt },
        { "de\xff_DE", std::nullopt },
    };

    for (const auto& [posix, expected] : cases)
    {
        // Names the failing input, since every case runs through this one EXPECT_EQ.
        SCOPED_TRACE (posix);
        EXPECT_EQ (localeNameFromPosixLocale (posix), expected);
    }
}

TEST (UserLocale, firstNonEmptyVariableDecides)
{
    using Value = std::optional<std::string>;

    struct Case
    {
        Value lcAll, lcMessages, lang;
        std::optional<std::wstring> expected;
    };

    // An empty value is passed over like an unset one. A non-empty "C" still decides, giving
    // nullopt rather than falling back to LANG.
    const std::vector<Case> cases = {
        { "fr_FR.UTF-8", "de_DE.UTF-8", "it_IT.UTF-8", L"fr-FR" },
        { "", "de_DE.UTF-8", "it_IT.UTF-8", L"de-DE" },
        { {}, {}, "it_IT.UTF-8", L"it-IT" },
        { {}, "", "it_IT.UTF-8", L"it-IT" },
        { "C", {}, "it_IT.UTF-8", std::nullopt }, // a set variable is not skipped for being "C"
        { {}, {}, {}, std::nullopt },
        { "", "", "", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lcAll.value_or ("-") + " " + c.lcMessages.value_or ("-") + " " + c.lang.value_or ("-"));
        // Every case gives all three variables a value or {}, so nothing from an earlier case or
        // the process decides the result.
        ScopedEnvironmentVariable all ("LC_ALL", c.lcAll), messages ("LC_MESSAGES", c.lcMessages), lang ("LANG", c.lang);
        EXPECT_EQ (userLocaleNameFromEnvironment(), c.expected);
    }
}
