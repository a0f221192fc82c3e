/*
 * Checks whether the character type that the environment names is an installed UTF-8 locale and,
 * if not, rewrites the locale variables so that LC_CTYPE becomes C.UTF-8 while every other
 * category keeps its chosen value. changesForUtf8CharacterType works out the list of changes from
 * the two lookups it is given, isInstalledUtf8Locale tests one locale name, and
 * giveProcessUtf8CharacterType applies the list and only then sets LC_CTYPE from the environment.
 */
#include "localisation/ProcessCharacterType.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

#include <langinfo.h>

namespace
{
const char* const utf8CharacterType = "C.UTF-8";

// The categories LC_ALL overrides besides LC_CTYPE, glibc's own included.
const char* const otherCategories[] = { "LC_COLLATE",  "LC_MESSAGES",  "LC_MONETARY",  "LC_NUMERIC",
                                        "LC_TIME",     "LC_PAPER",     "LC_NAME",      "LC_ADDRESS",
                                        "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION" };

// An empty variable counts as unset, as the C library takes it.
const char* nonEmpty (const char* value)
{
    return value != nullptr && *value != 0 ? value : nullptr;
}
} // namespace

std::vector<EnvironmentChange> changesForUtf8CharacterType (const std::function<const char* (const char*)>& variable,
                                                            const std::function<bool (const std::string&)>& isInstalledUtf8)
{
    // LC_ALL, then LC_CTYPE, then LANG, the order in which the C library resolves the character
    // type.
    const auto* all = nonEmpty (variable ("LC_ALL"));
    const auto* characterType = all != nullptr ? all : nonEmpty (variable ("LC_CTYPE"));

    if (characterType == nullptr)
        characterType = nonEmpty (variable ("LANG"));

    // Without any, the locale is C.
    if ((characterType != nullptr && isInstalledUtf8 (characterType)) || ! isInstalledUtf8 (utf8CharacterType))
        return {};

    std::vector<EnvironmentChange> changes;

    // For example, LC_ALL=de_DE.ISO-8859-1 gives each of the 11 categories that value, removes
    // LC_ALL and sets LC_CTYPE=C.UTF-8.
    if (all != nullptr)
    {
        for (const auto* category : otherCategories)
            changes.push_back ({ category, std::string (all) });

        changes.push_back ({ "LC_ALL", std::nullopt });
    }

    changes.push_back ({ "LC_CTYPE", std::string (utf8CharacterType) });
    return changes;
}

bool isInstalledUtf8Locale (const std::string& name)
{
    const auto locale = newlocale (LC_CTYPE_MASK, name.c_str(), static_cast<locale_t> (nullptr));

    if (locale == static_cast<locale_t> (nullptr))
        return false;

    // The codeset string belongs to the locale, so it is compared before freelocale.
    const auto isUtf8 = std::strcmp (nl_langinfo_l (CODESET, locale), "UTF-8") == 0;
    freelocale (locale);
    return isUtf8;
}

void giveProcessUtf8CharacterType()
{
    const auto changes = changesForUtf8CharacterType ([] (const char* name) { return std::getenv (name); },
                                                      isInstalledUtf8Locale);

    for (const auto& change : changes)
    {
        // Overwrite is 1 so that an existing value is replaced.
        if (change.value)
            setenv (change.name.c_str(), change.value->c_str(), 1);
        else
            unsetenv (change.name.c_str());
    }

    // Only the character type: numbers, dates and messages stay C inside the process.
    std::setlocale (LC_CTYPE, "");
}
