#include "localisation/FontconfigCollection.h"
#include "localisation/UnicodeConversion.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>

namespace
{
bool hasDrawableExtension (const std::string& file)
{
    const auto dot = file.find_last_of ("./");

    if (dot == std::string::npos || file[dot] != '.')
        return false;

    auto extension = file.substr (dot + 1);

    for (auto& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char (c - 'A' + 'a');

    return extension == "ttf" || extension == "otf" || extension == "pfb" || extension == "pcf";
}

bool isDrawable (FcPattern* font)
{
    FcChar8* file = nullptr;
    FcBool scalable = FcFalse;

    return FcPatternGetString (font, FC_FILE, 0, &file) == FcResultMatch
        && FcPatternGetBool (font, FC_SCALABLE, 0, &scalable) == FcResultMatch
        && scalable == FcTrue
        && hasDrawableExtension (reinterpret_cast<const char*> (file));
}

std::optional<std::wstring> stringAt (FcPattern* font, const char* object, int index)
{
    FcChar8* value = nullptr;

    if (FcPatternGetString (font, object, index, &value) != FcResultMatch)
        return std::nullopt;

    return utf8ToWide (reinterpret_cast<const char*> (value));
}
} // namespace

std::vector<FontFamily> listFontconfigFamilies (FcConfig* config)
{
    const std::unique_ptr<FcPattern, decltype (&FcPatternDestroy)> pattern (FcPatternCreate(), FcPatternDestroy);
    const std::unique_ptr<FcObjectSet, decltype (&FcObjectSetDestroy)> objects (
        FcObjectSetBuild (FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_SCALABLE, nullptr), FcObjectSetDestroy);

    if (pattern == nullptr || objects == nullptr)
        return {};

    const std::unique_ptr<FcFontSet, decltype (&FcFontSetDestroy)> fonts (
        FcFontList (config, pattern.get(), objects.get()), FcFontSetDestroy);

    if (fonts == nullptr)
        return {};

    struct Candidate
    {
        FontFamily family;
        bool drawable = false;
    };

    std::vector<Candidate> candidates;
    std::unordered_map<std::wstring, size_t> indexByName;

    for (int i = 0; i < fonts->nfont; ++i)
    {
        auto* font = fonts->fonts[i];
        const auto firstName = stringAt (font, FC_FAMILY, 0);

        // A face without a (readable) family name is no family anyone can ask for.
        if (! firstName)
            continue;

        auto [position, added] = indexByName.emplace (*firstName, candidates.size());

        if (added)
            candidates.push_back ({ { *firstName, {} }, false });

        auto& candidate = candidates[position->second];
        candidate.drawable = candidate.drawable || isDrawable (font);

        // Family name k goes with family language k.
        FcChar8* name = nullptr;

        for (int k = 0; FcPatternGetString (font, FC_FAMILY, k, &name) == FcResultMatch; ++k)
        {
            const auto language = stringAt (font, FC_FAMILYLANG, k);
            auto& languages = candidate.family.languages;

            if (language && std::find (languages.begin(), languages.end(), *language) == languages.end())
                languages.push_back (*language);
        }
    }

    std::vector<FontFamily> result;

    for (auto& candidate : candidates)
        if (candidate.drawable)
            result.push_back (std::move (candidate.family));

    return result;
}
