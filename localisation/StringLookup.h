#pragma once

#include <string>

// The text of `key` in `language` (empty: the current UI language), falling back to English;
// empty when no table holds the key.
std::wstring getLocalisedString (const std::wstring& key, const std::wstring& language = {});

// printf-style formatting into a wide string; "%s" takes a wide, NUL-terminated string.
// A null format, or one that cannot be formatted, gives an empty string.
std::wstring formatWideString (const wchar_t* format, ...);
