#include "localisation/FreeTypeFaces.h"

namespace
{
// JUCE turns FreeType's bytes into a juce::String one byte per character, so the name it
// compares against is exactly this.
std::wstring bytesAsCharacters (const char* bytes)
{
    std::wstring result;

    for (auto* c = bytes; c != nullptr && *c != 0; ++c)
        result.push_back (static_cast<wchar_t> (static_cast<unsigned char> (*c)));

    return result;
}
} // namespace

FreeTypeFaces::FreeTypeFaces()
{
    if (FT_Init_FreeType (&library) != 0)
        library = nullptr;
}

FreeTypeFaces::~FreeTypeFaces()
{
    if (library != nullptr)
        FT_Done_FreeType (library);
}

std::optional<FreeTypeFaces::Description> FreeTypeFaces::describe (FcPattern* font)
{
    FcChar8* file = nullptr;
    int index = 0;

    if (library == nullptr || FcPatternGetString (font, FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;

    if (FcPatternGetInteger (font, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;

    // The upper bits number the named instances of a variable font; JUCE opens only the
    // faces themselves, and the instances share their face's names.
    std::pair<std::string, int> face { reinterpret_cast<const char*> (file), index & 0xffff };

    if (const auto known = descriptions.find (face); known != descriptions.end())
        return known->second;

    return descriptions[face] = read (face.first, face.second);
}

std::optional<FreeTypeFaces::Description> FreeTypeFaces::read (const std::string& file, int index) const
{
    FT_Face face = nullptr;

    if (FT_New_Face (library, file.c_str(), index, &face) != 0)
        return std::nullopt;

    std::optional<Description> result;

    if (face->family_name != nullptr && face->family_name[0] != 0)
    {
        // JUCE's FreeType typeface divides every outline by the ascender less the descender.
        const auto height = static_cast<float> (face->ascender - face->descender);
        const auto emPerHeight = height > 0.0f && face->units_per_EM > 0 ? static_cast<float> (face->units_per_EM) / height : 1.0f;
        result = Description { bytesAsCharacters (face->family_name), bytesAsCharacters (face->style_name), emPerHeight };
    }

    FT_Done_Face (face);
    return result;
}
