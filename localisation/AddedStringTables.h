#pragma once

#include <cstddef>

// Texts the program shows beyond the built-in tables' fixed set of keys: its own messages about
// saving, sending feedback and file names. They are kept apart so that the built-in tables keep
// exactly their keys; getLocalisedString consults both with the same language rules and the same
// fallback to English.
//
// A text may hold placeholders such as "{file}", filled in by fillPlaceholders: every language
// has the same ones, placed where its sentence needs them.

constexpr size_t numAddedStringLanguages = 23;

// One text of an added key in one language: the tag (five lower-case characters) and the text.
struct AddedStringText
{
    const wchar_t* tag;
    const wchar_t* text;
};

// One added key with its text in each language, in the order the built-in tables are filled:
// en-us, de-de, pl-pl, hu-hu, tr-tr, cs-cz, el-gr, it-it, fr-fr, ru-ru, nl-nl, es-es, pt-pt, sv-se,
// da-dk, fi-fi, nb-no, ja-jp, ko-kr, th-th, zh-cn, zh-tw, pt-br.
struct AddedString
{
    const wchar_t* key;
    AddedStringText texts[numAddedStringLanguages];
};

// Constant data, complete before any code runs: a lookup made during static initialisation
// finds it too.
extern const AddedString gAddedStrings[];
extern const size_t gNumAddedStrings;
