/*
 * Matches font families to locales and picks a UI font for the five languages that need one.
 * familyLanguageMatchesLocale compares normalised tags, and listFontFamiliesForLocale runs it over
 * each family's named languages, then over its covered languages for the five. preferencesFor's
 * table serves both listFontFamiliesForLocale and chooseUiFontForLanguage, which ranks installed
 * families by the preferred list and then the distribution list.
 */
#include "localisation/UiFontChoice.h"
#include "localisation/LocalisedStringTables.h"

#include <algorithm>
#include <optional>

namespace
{
// Lower-cases ASCII letters only and turns '_' into '-', so "zh_CN" and "ZH-cn" both become
// "zh-cn"; every other unit is kept.
std::wstring normaliseTag (std::wstring tag)
{
    for (auto& unit : tag)
    {
        if (unit >= L'A' && unit <= L'Z')
            unit = static_cast<wchar_t> (unit - L'A' + L'a');
        else if (unit == L'_')
            unit = L'-';
    }

    return tag;
}

struct FontPreferences
{
    const std::vector<std::wstring>& preferred;
    const std::vector<std::wstring>& distribution;
};

// Only letter case is folded here, not '_': "ZH-CN" gets the zh-cn lists, but "zh_CN" gets
// nothing.
std::optional<FontPreferences> preferencesFor (const std::wstring& language)
{
    std::wstring lowered;

    for (const auto unit : language)
        lowered += unit >= L'A' && unit <= L'Z' ? static_cast<wchar_t> (unit - L'A' + L'a') : unit;

    if (lowered == L"zh-cn") return FontPreferences { gPreferredFontsZhCn, gLinuxFontsZhCn };
    if (lowered == L"zh-tw") return FontPreferences { gPreferredFontsZhTw, gLinuxFontsZhTw };
    if (lowered == L"ja-jp") return FontPreferences { gPreferredFontsJaJp, gLinuxFontsJaJp };
    if (lowered == L"ko-kr") return FontPreferences { gPreferredFontsKoKr, gLinuxFontsKoKr };
    if (lowered == L"th-th") return FontPreferences { gPreferredFontsThTh, gLinuxFontsThTh };

    return std::nullopt;
}

bool anyMatches (const std::vector<std::wstring>& languages, const std::wstring& locale)
{
    return std::any_of (languages.begin(), languages.end(),
                        [&] (const auto& language) { return familyLanguageMatchesLocale (language, locale); });
}
} // namespace

// With locale "zh-TW", wanted is "zh-tw" and its language part is "zh", so "zh" or "zh_tw" matches
// but "zh-cn" does not. A locale without '-' makes find return npos, and substr then keeps the
// whole tag.
bool familyLanguageMatchesLocale (const std::wstring& familyLanguage, const std::wstring& locale)
{
    if (familyLanguage.empty() || locale.empty())
        return false;

    const auto family = normaliseTag (familyLanguage);
    const auto wanted = normaliseTag (locale);

    return family == wanted || family == wanted.substr (0, wanted.find (L'-'));
}

std::vector<std::wstring> listFontFamiliesForLocale (const std::wstring& locale,
                                                     const std::vector<FontFamily>& collection)
{
    std::vector<std::wstring> result;

    for (const auto& family : collection)
        if (anyMatches (family.languages, locale))
            result.push_back (family.name);

    // Fonts for a script often carry only Latin names (no Debian font has a Thai one), so for the
    // languages that need a font of their own, the families that hold the script stand in.
    if (result.empty() && preferencesFor (locale))
        for (const auto& family : collection)
            if (anyMatches (family.coveredLanguages, locale))
                result.push_back (family.name);

    return result;
}

std::vector<std::wstring> listFontFamiliesForLocale (const std::wstring& locale)
{
    return listFontFamiliesForLocale (locale, listFontconfigFamilies());
}

std::wstring chooseUiFontForLanguage (const std::wstring& language, const std::vector<std::wstring>& installed)
{
    const auto preferences = preferencesFor (language);

    if (! preferences)
        return {};

    if (installed.empty())
        return L"ERROR_FONT_NOT_FOUND";

    const auto isInstalled = [&] (const std::wstring& name)
    { return ! name.empty() && std::find (installed.begin(), installed.end(), name) != installed.end(); };

    // The installed list's order decides among preferred fonts: when two of them are installed,
    // the one listed first in `installed` wins.
    for (const auto& name : installed)
        if (! name.empty() && std::find (preferences->preferred.begin(), preferences->preferred.end(), name) != preferences->preferred.end())
            return name;

    // In the list's order, not fontconfig's, which differs from machine to machine.
    for (const auto& name : preferences->distribution)
        if (isInstalled (name))
            return name;

    // When no listed font is installed, the first installed family is still returned rather than
    // nothing.
    return installed.front();
}
