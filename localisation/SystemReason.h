#pragma once

#include <string>

// The C library's text for an error number (an errno value) in the language of the UI's texts,
// where the system has it in that language: the C library's message catalogue for the language
// (libc.mo, package libc-l10n) and a UTF-8 locale of the language are installed. Otherwise the
// English text, as strerror gives it in the C locale.
std::wstring systemReason (int error);

// The same in the language of a tag such as "de-de" or "pt-br". The locale of the tag's language
// and country comes first; where that is not installed, another UTF-8 locale of the language
// whose country has no catalogue of its own, so that the text is of the language as a whole
// (never Simplified Chinese for "zh-tw", say).
std::wstring systemReasonInLanguage (int error, const std::wstring& languageTag);
