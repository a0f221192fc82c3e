/*
 * Turns the POSIX locale named in the environment into a dash-separated locale name for the UI
 * language detection.
 */
#include "localisation/UserLocale.h"
#include "localisation/UiLanguagePlatform.h"
#include "localisation/UnicodeConversion.h"

#include <cstdlib>

std::optional<std::wstring> localeNameFromPosixLocale (const std::string& posixLocale)
{
    // "de_DE.UTF-8@euro" is cut at the first '.' or '@', leaving "de_DE".
    auto name = posixLocale.substr (0, posixLocale.find_first_of (".@"));

    if (name.empty() || name == "C" || name == "POSIX")
        return std::nullopt;

    for (auto& c : name)
        if (c == '_')
            c = '-';

    auto wide = utf8ToWide (name);

    if (! wide || wide->size() > UiLanguagePlatform::maxLocaleNameLength)
        return std::nullopt;

    return wide;
}

// Only the first set variable counts: LC_ALL="C" gives nothing even when LANG names a real locale.
std::optional<std::wstring> userLocaleNameFromEnvironment()
{
    // The same precedence the C library gives these variables for messages.
    for (const auto* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (const auto* value = std::getenv (variable); value != nullptr && *value != 0)
            return localeNameFromPosixLocale (value);

    return std::nullopt;
}
