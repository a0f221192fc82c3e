#pragma once

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

// A font family as the UI can use it: its first name and the languages of all its names.
struct FontFamily
{
    std::wstring name;
    std::vector<std::wstring> languages; // as fontconfig writes them: "en", "ja", "zh-cn", ...
};

// The families of `config` (null: fontconfig's current configuration) that JUCE can draw, each
// once, in the order fontconfig first lists them. JUCE's own font scan reads only scalable faces
// from .ttf, .otf, .pfb and .pcf files, so a family found only in other files (.ttc collections)
// would show boxes and is left out. Empty when fontconfig cannot list the fonts.
std::vector<FontFamily> listFontconfigFamilies (FcConfig* config = nullptr);
