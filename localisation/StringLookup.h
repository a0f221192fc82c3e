#pragma once

#include <initializer_list>
#include <string>

// The text of `key` in `language` (empty: the current UI language), from the built-in tables or
// the program's added texts, falling back to English; empty when neither holds the key.
std::wstring getLocalisedString (const std::wstring& key, const std::wstring& language = {});

// The tag of the language whose texts getLocalisedString gives for `language` (empty: the current
// UI language): one of the 23 in lower case, "en-us" for a tag it knows none for.
std::wstring languageOfTexts (const std::wstring& language = {});

// printf-style formatting into a wide string; "%s" takes a wide, NUL-terminated string.
// A null format, or one that cannot be formatted, gives an empty string.
std::wstring formatWideString (const wchar_t* format, ...);

// One placeholder of a looked-up text: `name` stands for "{name}" in the text.
struct Placeholder
{
    const wchar_t* name;
    std::wstring value;
};

// `text` with each "{name}" of the given placeholders replaced by its value, wherever the language
// put it. One pass: braces inside a value are taken as they stand, and braces around any other
// name stay in the text.
std::wstring fillPlaceholders (const std::wstring& text, std::initializer_list<Placeholder> values);
