#pragma once

#include <optional>
#include <string>

// A locale name such as "de-DE" from a POSIX locale such as "de_DE.UTF-8@euro": the codeset and
// modifier are dropped and "_" becomes "-". Nothing for "C", "POSIX", an empty name, a name of
// more than 84 characters or one that is not UTF-8.
std::optional<std::wstring> localeNameFromPosixLocale (const std::string& posixLocale);

// The user's locale name from the first non-empty of LC_ALL, LC_MESSAGES and LANG.
std::optional<std::wstring> userLocaleNameFromEnvironment();
