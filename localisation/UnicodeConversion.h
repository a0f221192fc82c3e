#pragma once

#include <optional>
#include <string>
#include <string_view>

// Strict UTF-8 decoding: overlong forms, surrogates and values past U+10FFFF are rejected.
std::optional<std::u32string> decodeUtf8 (std::string_view bytes);

// Code points as UTF-16 units: characters outside the Basic Multilingual Plane take two.
std::u16string codePointsToUtf16 (std::u32string_view codePoints);

// UTF-16 units as a wide string; surrogate pairs are joined, lone surrogates kept as they are.
std::wstring utf16ToWide (std::u16string_view units);

// The whole text decoded, or nothing when it is not valid UTF-8.
std::optional<std::wstring> utf8ToWide (std::string_view bytes);

// A wide string as UTF-8 (values that are no character become U+FFFD).
std::string wideToUtf8 (std::wstring_view text);
