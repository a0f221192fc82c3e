#include "localisation/ProcessCharacterType.h"
#include "localisation/UserLocale.h"
#include "tests/localisation/LocaleFolder.h"
#include "tests/localisation/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <memory>
#include <vector>

namespace
{
const char* const localeVariables[] = { "LC_ALL",  "LC_CTYPE",  "LC_COLLATE", "LC_MESSAGES",    "LC_MONETARY",
                                        "LC_NUMERIC", "LC_TIME", "LC_PAPER",   "LC_NAME",        "LC_ADDRESS",
                                        "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION", "LANG", "LOCPATH" };

std::string codeset()
{
    return nl_langinfo (CODESET);
}

// What the framework does around each key lookup: the locale the environment names, for as long
// as the lookup takes, where it can be loaded. Gives the character set the lookup converts to and
// the names the other categories had then (empty when the environment's locale did not load).
struct KeyLookupLocale
{
    std::string characterSet;
    std::vector<std::string> otherCategories;
};

KeyLookupLocale localeOfAKeyLookup()
{
    const std::string old = std::setlocale (LC_ALL, nullptr);
    KeyLookupLocale result;

    if (std::setlocale (LC_ALL, "") != nullptr)
        for (const auto category : { LC_MESSAGES, LC_NUMERIC, LC_TIME, LC_COLLATE, LC_MONETARY })
            result.otherCategories.emplace_back (std::setlocale (category, nullptr));

    result.characterSet = codeset();
    std::setlocale (LC_ALL, old.c_str());
    return result;
}
} // namespace

// Whatever locale the environment names, installed or not, UTF-8 or not, the program's key
// lookups convert to UTF-8 from the start, while every other category and the UI language that
// LC_ALL, LC_MESSAGES and LANG choose stay what they were.
TEST (ProcessCharacterType, keyLookupsGetUtf8WhileTheOtherCategoriesAndTheUiLanguageStay)
{
    const LocaleFolder installed { "de_DE.UTF-8", "de_DE.ISO-8859-1", "ja_JP.UTF-8" };
    ASSERT_TRUE (installed.made) << "localedef could not make the test's locales (package locales)";
    const LocaleFolder none {};

    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, std::string>> environment;
        bool alreadyUtf8; // the environment is left as it is
    };

    const auto locales = installed.path();
    const auto empty = none.path();

    const Case cases[] = {
        { "no locale at all", {}, false },
        { "LANG=C", { { "LANG", "C" } }, false },
        { "LANG=POSIX", { { "LANG", "POSIX" } }, false },
        { "en_US.UTF-8, not installed", { { "LANG", "en_US.UTF-8" }, { "LOCPATH", empty } }, false },
        { "de_DE.UTF-8, installed", { { "LANG", "de_DE.UTF-8" }, { "LOCPATH", locales } }, true },
        { "an empty LC_ALL before ja_JP.UTF-8", { { "LC_ALL", "" }, { "LANG", "ja_JP.UTF-8" }, { "LOCPATH", locales } }, true },
        { "LC_ALL=C over ja_JP.UTF-8", { { "LC_ALL", "C" }, { "LANG", "ja_JP.UTF-8" }, { "LOCPATH", locales } }, false },
        { "LC_ALL=POSIX over LC_MESSAGES", { { "LC_ALL", "POSIX" }, { "LC_MESSAGES", "de_DE.UTF-8" }, { "LOCPATH", locales } }, false },
        { "LC_ALL Latin-1, installed", { { "LC_ALL", "de_DE.ISO-8859-1" }, { "LOCPATH", locales } }, false },
        { "LC_ALL not installed over an installed LANG", { { "LC_ALL", "en_GB.UTF-8" }, { "LANG", "de_DE.UTF-8" }, { "LOCPATH", locales } }, false },
        { "LC_CTYPE=C under de_DE.UTF-8", { { "LANG", "de_DE.UTF-8" }, { "LC_CTYPE", "C" }, { "LOCPATH", locales } }, false },
        { "an installed UTF-8 locale with a time locale that is not",
          { { "LANG", "de_DE.UTF-8" }, { "LC_TIME", "fr_FR.UTF-8" }, { "LOCPATH", locales } }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::unique_ptr<ScopedEnvironmentVariable>> variables;

        for (const auto* name : localeVariables)
            variables.push_back (std::make_unique<ScopedEnvironmentVariable> (name, std::nullopt));

        for (const auto& [name, value] : c.environment)
            variables.push_back (std::make_unique<ScopedEnvironmentVariable> (name, value));

        std::setlocale (LC_ALL, "C");
        const auto uiLocaleBefore = userLocaleNameFromEnvironment();
        const auto lookupBefore = localeOfAKeyLookup();
        const auto changes = changesForUtf8CharacterType ([] (const char* name) { return std::getenv (name); },
                                                          isInstalledUtf8Locale);
        EXPECT_EQ (changes.empty(), c.alreadyUtf8);

        giveProcessUtf8CharacterType();

        EXPECT_EQ (codeset(), "UTF-8") << "the process's own character type";
        const auto lookup = localeOfAKeyLookup();
        EXPECT_EQ (lookup.characterSet, "UTF-8") << "the character type of a key lookup";
        EXPECT_EQ (lookup.otherCategories, lookupBefore.otherCategories);
        EXPECT_EQ (userLocaleNameFromEnvironment(), uiLocaleBefore);

        // LANG and LOCPATH stay in every case; the rest only where nothing had to change.
        for (const auto& [name, value] : c.environment)
        {
            if (c.alreadyUtf8 || std::strcmp (name, "LANG") == 0 || std::strcmp (name, "LOCPATH") == 0)
            {
                EXPECT_STREQ (std::getenv (name), value.c_str()) << name;
            }
        }
    }

    std::setlocale (LC_ALL, "C");
}

// Where not even C.UTF-8 is installed there is nothing to switch to, and the environment stays.
TEST (ProcessCharacterType, withoutAnyUtf8LocaleTheEnvironmentStays)
{
    const auto nothingInstalled = [] (const std::string&) { return false; };
    const auto environment = [] (const char* name) -> const char* { return std::strcmp (name, "LANG") == 0 ? "C" : nullptr; };

    EXPECT_TRUE (changesForUtf8CharacterType (environment, nothingInstalled).empty());
}
