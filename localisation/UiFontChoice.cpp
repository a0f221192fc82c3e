#include "localisation/UiFontChoice.h"
#include "localisation/LocalisedStringTables.h"

#include <algorithm>

namespace
{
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

const std::vector<std::wstring>* preferredFontsFor (const std::wstring& language)
{
    std::wstring lowered;

    for (const auto unit : language)
        lowered += unit >= L'A' && unit <= L'Z' ? static_cast<wchar_t> (unit - L'A' + L'a') : unit;

    if (lowered == L"zh-cn") return &gPreferredFontsZhCn;
    if (lowered == L"zh-tw") return &gPreferredFontsZhTw;
    if (lowered == L"ja-jp") return &gPreferredFontsJaJp;
    if (lowered == L"ko-kr") return &gPreferredFontsKoKr;
    if (lowered == L"th-th") return &gPreferredFontsThTh;

    return nullptr;
}
} // namespace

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
    {
        const auto hasName = std::any_of (family.languages.begin(), family.languages.end(),
                                          [&] (const auto& language) { return familyLanguageMatchesLocale (language, locale); });

        if (hasName)
            result.push_back (family.name);
    }

    return result;
}

std::vector<std::wstring> listFontFamiliesForLocale (const std::wstring& locale)
{
    return listFontFamiliesForLocale (locale, listFontconfigFamilies());
}

std::wstring chooseUiFontForLanguage (const std::wstring& language, const std::vector<std::wstring>& installed)
{
    const auto* preferred = preferredFontsFor (language);

    if (preferred == nullptr)
        return {};

    if (installed.empty())
        return L"ERROR_FONT_NOT_FOUND";

    for (const auto& name : installed)
        if (! name.empty() && std::find (preferred->begin(), preferred->end(), name) != preferred->end())
            return name;

    return installed.front();
}
