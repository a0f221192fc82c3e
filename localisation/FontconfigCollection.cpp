/*
 * Lists the fonts fontconfig knows, keeps the faces JUCE's scan can draw, and groups them into
 * families under the names FreeType gives them. A single FreeTypeFaces lives for the whole
 * listing, so each face is opened once even when fontconfig lists it several times. Each family
 * gathers, without duplicates and across all its faces, the languages of its fontconfig names and
 * the languages its faces' letters cover.
 */
#include "localisation/FontconfigCollection.h"
#include "localisation/FreeTypeFaces.h"
#include "localisation/UnicodeConversion.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace
{
bool hasDrawableExtension (const std::string& file)
{
    // "/fonts/a.b/Face" ends at a slash, not a dot, so it has no extension. "Face.TTF" is
    // lower-cased to "ttf" and passes; "Face.ttc" fails.
    const auto dot = file.find_last_of ("./");

    if (dot == std::string::npos || file[dot] != '.')
        return false;

    auto extension = file.substr (dot + 1);

    for (auto& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char (c - 'A' + 'a');

    return extension == "ttf" || extension == "otf" || extension == "pfb" || extension == "pcf";
}

// Gives nothing when the pattern has no value at that position or when utf8ToWide gives nothing
// for it.
std::optional<std::wstring> stringAt (FcPattern* font, const char* object, int index)
{
    FcChar8* value = nullptr;

    if (FcPatternGetString (font, object, index, &value) != FcResultMatch)
        return std::nullopt;

    return utf8ToWide (reinterpret_cast<const char*> (value));
}

// Adds the languages fontconfig finds the face's letters sufficient for, each once.
void addCoveredLanguages (FcPattern* font, std::vector<std::wstring>& covered)
{
    FcLangSet* coverage = nullptr;

    if (FcPatternGetLangSet (font, FC_LANG, 0, &coverage) != FcResultMatch || coverage == nullptr)
        return;

    // FcLangSetGetLangs returns a new set that the caller must destroy; the list that walks it is
    // freed as well.
    const std::unique_ptr<FcStrSet, decltype (&FcStrSetDestroy)> languages (FcLangSetGetLangs (coverage), FcStrSetDestroy);

    if (languages == nullptr)
        return;

    const std::unique_ptr<FcStrList, decltype (&FcStrListDone)> each (FcStrListCreate (languages.get()), FcStrListDone);

    if (each == nullptr)
        return;

    while (const auto* language = FcStrListNext (each.get()))
    {
        const auto wide = utf8ToWide (reinterpret_cast<const char*> (language));

        if (wide && std::find (covered.begin(), covered.end(), *wide) == covered.end())
            covered.push_back (*wide);
    }
}

} // namespace

bool isDrawableByJuce (FcPattern* font)
{
    FcChar8* file = nullptr;
    FcBool scalable = FcFalse;

    // All of these conditions must hold: a pattern with no file, or no scalable flag, is not
    // drawable.
    return FcPatternGetString (font, FC_FILE, 0, &file) == FcResultMatch
        && FcPatternGetBool (font, FC_SCALABLE, 0, &scalable) == FcResultMatch
        && scalable == FcTrue
        && hasDrawableExtension (reinterpret_cast<const char*> (file));
}

std::vector<FontFamily> listFontconfigFamilies (FcConfig* config)
{
    const std::unique_ptr<FcPattern, decltype (&FcPatternDestroy)> pattern (FcPatternCreate(), FcPatternDestroy);
    const std::unique_ptr<FcObjectSet, decltype (&FcObjectSetDestroy)> objects (
        FcObjectSetBuild (FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_SCALABLE, FC_LANG, nullptr), FcObjectSetDestroy);

    if (pattern == nullptr || objects == nullptr)
        return {};

    const std::unique_ptr<FcFontSet, decltype (&FcFontSetDestroy)> fonts (
        FcFontList (config, pattern.get(), objects.get()), FcFontSetDestroy);

    if (fonts == nullptr)
        return {};

    // One instance serves the whole listing: its cache opens each file and face index once, and
    // FreeType is released when this function returns.
    FreeTypeFaces freeTypeFaces;
    std::vector<FontFamily> result;
    // Maps a FreeType family name to its position in result, so a family keeps the place of its
    // first face and later faces only add languages.
    std::unordered_map<std::wstring, size_t> indexByName;

    for (int i = 0; i < fonts->nfont; ++i)
    {
        auto* font = fonts->fonts[i];

        if (! isDrawableByJuce (font))
            continue;

        // A face without a (readable) family name is no family anyone can ask for.
        const auto face = freeTypeFaces.describe (font);

        if (! face)
            continue;

        const auto& name = face->family;

        auto [position, added] = indexByName.emplace (name, result.size());

        if (added)
            result.push_back ({ name, {} });

        auto& languages = result[position->second].languages;

        // Family name k goes with family language k; only the languages count here.
        FcChar8* familyName = nullptr;

        // Family names are walked only to count positions; a name with no language at the same
        // position adds nothing.
        for (int k = 0; FcPatternGetString (font, FC_FAMILY, k, &familyName) == FcResultMatch; ++k)
        {
            const auto language = stringAt (font, FC_FAMILYLANG, k);

            if (language && std::find (languages.begin(), languages.end(), *language) == languages.end())
                languages.push_back (*language);
        }

        addCoveredLanguages (font, result[position->second].coveredLanguages);
    }

    return result;
}
