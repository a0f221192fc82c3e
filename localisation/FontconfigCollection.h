#pragma once

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

// A font family as the UI can use it: the name JUCE draws it by and the languages of all the
// names fontconfig knows for it.
struct FontFamily
{
    // FreeType's family name of the family's faces: the only name JUCE's font scan indexes.
    // fontconfig's first name depends on the locale (under LANG=ja_JP.UTF-8 "VL ゴシック" comes
    // before "VL Gothic"), and a name JUCE does not know draws nothing at all.
    std::wstring name;
    std::vector<std::wstring> languages; // as fontconfig writes them: "en", "ja", "zh-cn", ...

    // The languages whose letters the family's faces hold, by fontconfig's coverage tables
    // ("th", "ko", "zh-tw", ...). Thai fonts, for one, carry only Latin names but cover Thai.
    std::vector<std::wstring> coveredLanguages {};
};

// Whether JUCE's own font scan can draw the face: a scalable face in a .ttf, .otf, .pfb or .pcf
// file (it reads no other files, .ttc collections included).
bool isDrawableByJuce (FcPattern* font);

// The families of `config` (null: fontconfig's current configuration) that JUCE can draw, each
// once under its FreeType family name, in the order fontconfig first lists one of its faces.
// JUCE's own font scan reads only scalable faces from .ttf, .otf, .pfb and .pcf files, so a
// family found only in other files (.ttc collections) would show boxes and is left out.
// Empty when fontconfig cannot list the fonts.
std::vector<FontFamily> listFontconfigFamilies (FcConfig* config = nullptr);
