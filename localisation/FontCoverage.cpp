/*
 * Builds a table of the drawable faces fontconfig lists once, at construction: each face's
 * character set and fontconfig family names, plus a preference order taken from fontconfig's
 * sans-serif sort. After that, queries read only this table. FreeType is reached only through
 * describe, which creates one FreeTypeFaces on first use behind a mutex; that object caches each
 * face's names and scale, so findFace, emPerHeight and familiesCovering open a face file at most
 * once. A face index is a position in faces, and faces does not change after construction.
 */
#include "localisation/FontCoverage.h"
#include "localisation/FontconfigCollection.h"
#include "localisation/FreeTypeFaces.h"
#include "localisation/UnicodeConversion.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace
{
// Folds only A to Z and leaves every other letter, accented or not, as it is, so comparisons built
// on it ignore case for ASCII only.
std::wstring lowerCaseAscii (std::wstring text)
{
    for (auto& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t> (c - L'A' + L'a');

    return text;
}

// JUCE orders a family's faces "Regular", "Roman", "Book", bold ones, italic ones, the rest;
// then by style, file index and path, and opens the first that fits.
int styleNormalcy (const std::wstring& style)
{
    const auto lower = lowerCaseAscii (style);

    // Regular, Roman and Book must match exactly, case included, while bold and italic are found
    // anywhere in the name in any case; "Bold Italic" ranks 3 because bold is tested first.
    if (style == L"Regular") return 0;
    if (style == L"Roman")   return 1;
    if (style == L"Book")    return 2;
    if (lower.find (L"bold") != std::wstring::npos)   return 3;
    if (lower.find (L"italic") != std::wstring::npos) return 4;
    return 5;
}

// Returns the file path and fontconfig index, the key that identifies one face. A pattern without
// a file gives an empty path and 0; a missing index counts as 0.
std::pair<std::string, int> fileAndIndex (FcPattern* font)
{
    FcChar8* file = nullptr;
    int index = 0;

    if (FcPatternGetString (font, FC_FILE, 0, &file) != FcResultMatch)
        return {};

    if (FcPatternGetInteger (font, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;

    return { reinterpret_cast<const char*> (file), index };
}

// Returns every family name fontconfig holds for the face, in fontconfig's order; names that
// utf8ToWide gives nothing for are dropped.
std::vector<std::wstring> fontconfigFamiliesOf (FcPattern* font)
{
    std::vector<std::wstring> families;
    FcChar8* family = nullptr;

    for (int k = 0; FcPatternGetString (font, FC_FAMILY, k, &family) == FcResultMatch; ++k)
        if (auto wide = utf8ToWide (reinterpret_cast<const char*> (family)))
            families.push_back (std::move (*wide));

    return families;
}
} // namespace

FontCoverage::FontCoverage (FcConfig* config)
{
    // An empty pattern matches every font, and the object set limits each listed pattern to the
    // five properties the table needs.
    const std::unique_ptr<FcPattern, decltype (&FcPatternDestroy)> all (FcPatternCreate(), FcPatternDestroy);
    const std::unique_ptr<FcObjectSet, decltype (&FcObjectSetDestroy)> objects (
        FcObjectSetBuild (FC_FAMILY, FC_FILE, FC_INDEX, FC_SCALABLE, FC_CHARSET, nullptr), FcObjectSetDestroy);

    // If any allocation fails, the object stays empty: with no faces, covers is false and findFace
    // finds nothing.
    if (all == nullptr || objects == nullptr)
        return;

    // The font set is kept rather than freed here, because each Face points at a pattern and a
    // character set inside it.
    fonts.reset (FcFontList (config, all.get(), objects.get()));

    if (fonts == nullptr)
        return;

    // Maps (file, index) to a position in faces. A face listed twice is stored once, at its first
    // listing, and the sorted list below is mapped back to faces through this map.
    std::map<std::pair<std::string, int>, size_t> faceAt;

    for (int i = 0; i < fonts->nfont; ++i)
    {
        auto* font = fonts->fonts[i];
        FcCharSet* characters = nullptr;
        const auto location = fileAndIndex (font);

        // The named instances of a variable font (upper index bits) are not faces JUCE opens.
        if (! isDrawableByJuce (font) || (location.second >> 16) != 0
            || FcPatternGetCharSet (font, FC_CHARSET, 0, &characters) != FcResultMatch)
            continue;

        if (faceAt.emplace (location, faces.size()).second)
            faces.push_back ({ font, characters, fontconfigFamiliesOf (font) });
    }

    // Fontconfig's order for a sans-serif request, with the language of the user's locale.
    const std::unique_ptr<FcPattern, decltype (&FcPatternDestroy)> request (
        FcNameParse (reinterpret_cast<const FcChar8*> ("sans-serif")), FcPatternDestroy);

    // FcConfigSubstitute applies the configuration's rules, and FcDefaultSubstitute fills in
    // defaults such as the language, before the sort. If substitution fails, every face falls
    // through to listing order below.
    if (request != nullptr && FcConfigSubstitute (config, request.get(), FcMatchPattern))
    {
        FcDefaultSubstitute (request.get());
        FcResult result = FcResultNoMatch;
        // With trimming off, the sort returns every font, not only those that add coverage. Sorted
        // fonts that are not in faces, such as undrawable faces or named instances with upper
        // index bits, find no entry and are passed over; a duplicate keeps its first rank.
        const std::unique_ptr<FcFontSet, decltype (&FcFontSetDestroy)> sorted (
            FcFontSort (config, request.get(), FcFalse, nullptr, &result), FcFontSetDestroy);

        for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i)
            if (const auto face = faceAt.find (fileAndIndex (sorted->fonts[i])); face != faceAt.end())
                if (std::find (preferenceOrder.begin(), preferenceOrder.end(), face->second) == preferenceOrder.end())
                    preferenceOrder.push_back (face->second);
    }

    // Faces the sort left out still serve, after the others.
    for (size_t face = 0; face < faces.size(); ++face)
        if (std::find (preferenceOrder.begin(), preferenceOrder.end(), face) == preferenceOrder.end())
            preferenceOrder.push_back (face);
}

FontCoverage::~FontCoverage() = default;

// Every FreeType access goes through here under freeTypeLock. The lock guards the creation of
// freeTypeFaces and the cache that its describe fills. The face index is not checked here, so
// callers keep it in range.
std::optional<FontCoverage::Description> FontCoverage::describe (size_t face) const
{
    const std::lock_guard<std::mutex> guard (freeTypeLock);

    // FreeType is started only on the first query that needs a name or a scale.
    if (freeTypeFaces == nullptr)
        freeTypeFaces = std::make_unique<FreeTypeFaces>();

    if (const auto description = freeTypeFaces->describe (faces[face].font))
        return Description { description->family, description->style, description->emPerHeight };

    return std::nullopt;
}

std::optional<size_t> FontCoverage::findFace (const std::wstring& family, const std::wstring& style) const
{
    struct Candidate
    {
        size_t face;
        Description names;
    };

    // FreeType's family name is nearly always one of fontconfig's names for the face: only those
    // faces are opened, unless none of them bears it.
    const auto candidatesAmong = [&] (bool onlyNamedSo)
    {
        std::vector<Candidate> found;

        for (size_t face = 0; face < faces.size(); ++face)
        {
            const auto& names = faces[face].fontconfigFamilies;

            if (onlyNamedSo && std::find (names.begin(), names.end(), family) == names.end())
                continue;

            if (auto freeType = describe (face); freeType && freeType->family == family)
                found.push_back ({ face, std::move (*freeType) });
        }

        return found;
    };

    // Asking for family F first opens only the faces whose fontconfig names include F. All faces
    // are opened and compared only when none of those has F as its FreeType name.
    auto ofFamily = candidatesAmong (true);

    if (ofFamily.empty())
        ofFamily = candidatesAmong (false);

    if (ofFamily.empty())
        return std::nullopt;

    // The sort key is style rank, then style name, then index within the file, then path, so equal
    // ranks are ordered the same way on every call.
    const auto juceOrder = [this] (const Candidate& c)
    {
        const auto location = fileAndIndex (faces[c.face].font);
        return std::make_tuple (styleNormalcy (c.names.style), c.names.style, location.second, location.first);
    };

    std::sort (ofFamily.begin(), ofFamily.end(), [&] (const Candidate& a, const Candidate& b) { return juceOrder (a) < juceOrder (b); });

    // Given sorted Regular and Bold faces, style "bold" picks Bold by its lower-cased name, and
    // style "Light" with no Light face picks Regular. When neither matches, or the style is empty,
    // the first face in sort order wins.
    if (! style.empty())
        for (const auto& wanted : { lowerCaseAscii (style), std::wstring (L"regular") })
            for (const auto& candidate : ofFamily)
                if (lowerCaseAscii (candidate.names.style) == wanted)
                    return candidate.face;

    return ofFamily.front().face;
}

bool FontCoverage::covers (size_t face, char32_t character) const
{
    // An index out of range covers nothing instead of being read past the end of faces.
    return face < faces.size() && FcCharSetHasChar (faces[face].characters, static_cast<FcChar32> (character)) == FcTrue;
}

float FontCoverage::emPerHeight (size_t face) const
{
    // An out-of-range index and a face FreeType cannot read both give 1, a neutral ratio.
    const auto description = face < faces.size() ? describe (face) : std::nullopt;
    return description ? description->emPerHeight : 1.0f;
}

std::vector<std::wstring> FontCoverage::familiesCovering (char32_t character) const
{
    std::vector<std::wstring> result;

    // Walking preferenceOrder keeps fontconfig's ranking. A family appears once, at the rank of
    // its best-ranked covering face; covering faces that FreeType cannot name are skipped.
    for (const auto face : preferenceOrder)
        if (covers (face, character))
            if (const auto names = describe (face))
                if (std::find (result.begin(), result.end(), names->family) == result.end())
                    result.push_back (names->family);

    return result;
}
