#pragma once

#include "localisation/FontconfigCollection.h"

#include <string>
#include <vector>

// Whether a family name in `familyLanguage` is a name for `locale`. Both are compared with
// ASCII letters lower-cased and "_" taken as "-"; they match when the family language equals
// the whole locale ("zh-cn" for "zh-CN") or its language part ("ja" for "ja-JP"). So "zh-tw"
// does not serve "zh-CN", and an empty locale matches nothing.
bool familyLanguageMatchesLocale (const std::wstring& familyLanguage, const std::wstring& locale);

// The first names of the families that have a name for `locale`, in collection order. For the
// languages that get a UI font of their own (see below), when no family has such a name: the
// families whose letters cover the language, in collection order.
std::vector<std::wstring> listFontFamiliesForLocale (const std::wstring& locale,
                                                     const std::vector<FontFamily>& collection);

// The same over the fonts fontconfig knows.
std::vector<std::wstring> listFontFamiliesForLocale (const std::wstring& locale);

// For zh-cn, zh-tw, ja-jp, ko-kr and th-th (any letter case): the first installed family that
// is in the language's preferred list, else the first of the language's Linux families that is
// installed, else the first installed family, or "ERROR_FONT_NOT_FOUND" when none is installed.
// Empty for every other tag.
std::wstring chooseUiFontForLanguage (const std::wstring& language, const std::vector<std::wstring>& installed);
