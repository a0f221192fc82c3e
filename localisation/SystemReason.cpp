#include "localisation/SystemReason.h"
#include "localisation/StringLookup.h"
#include "localisation/UnicodeConversion.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include <langinfo.h>
#include <unistd.h>

namespace
{
// Where the C library finds its catalogues, and the list of locales the system can make.
const char* const catalogueFolder = "/usr/share/locale/";
const char* const supportedLocales = "/usr/share/i18n/SUPPORTED";

struct LanguageAndCountry
{
    std::string language; // "de"
    std::string country;  // "DE"
};

// "de-de" as {"de", "DE"}; nothing for a tag that is not two or three letters, a '-' and two.
std::optional<LanguageAndCountry> splitTag (const std::wstring& tag)
{
    const auto dash = tag.find (L'-');

    if (dash < 2 || dash > 3 || tag.size() != dash + 3)
        return std::nullopt;

    LanguageAndCountry result;

    for (size_t i = 0; i < tag.size(); ++i)
    {
        const auto c = tag[i];

        if (i == dash)
            continue;

        const auto lower = c >= L'A' && c <= L'Z' ? static_cast<char> (c - L'A' + 'a') : static_cast<char> (c);

        if (lower < 'a' || lower > 'z' || c > 0x7f)
            return std::nullopt;

        if (i < dash)
            result.language += lower;
        else
            result.country += static_cast<char> (lower - 'a' + 'A');
    }

    return result;
}

// Whether the C library has a catalogue for this country's form of the language ("pt_BR").
bool countryHasOwnCatalogue (const std::string& localeName)
{
    const auto territory = localeName.substr (0, localeName.find_first_of (".@"));
    return ::access ((catalogueFolder + territory + "/LC_MESSAGES/libc.mo").c_str(), R_OK) == 0;
}

// The UTF-8 locales to try for the language, in order.
std::vector<std::string> localeNamesFor (const LanguageAndCountry& tag)
{
    std::vector<std::string> names { tag.language + "_" + tag.country + ".UTF-8" };
    std::ifstream supported (supportedLocales);

    // A modifier can change the script (sr_RS@latin): only plain names are taken.
    for (std::string name, characterSet; supported >> name >> characterSet;)
        if (characterSet == "UTF-8" && name.rfind (tag.language + "_", 0) == 0 && name.find ('@') == std::string::npos
            && name != names.front() && ! countryHasOwnCatalogue (name))
            names.push_back (name);

    return names;
}

// The C library's messages follow LANGUAGE before the locale: the text would be in the first of
// its languages that has a catalogue, which need not be the UI's.
bool languageVariableAllows (const std::string& language)
{
    const auto* value = std::getenv ("LANGUAGE");

    if (value == nullptr || *value == 0)
        return true;

    const std::string first (value, std::strcspn (value, ":"));
    return first.substr (0, first.find_first_of ("_.@")) == language;
}

std::wstring englishReason (int error)
{
    const auto locale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    const auto text = utf8ToWide (strerror_l (error, locale)).value_or (std::wstring());
    freelocale (locale);
    return text;
}
} // namespace

std::wstring systemReasonInLanguage (int error, const std::wstring& languageTag)
{
    const auto tag = splitTag (languageTag);

    if (! tag || tag->language == "en" || ! languageVariableAllows (tag->language))
        return englishReason (error);

    for (const auto& name : localeNamesFor (*tag))
    {
        const auto locale = newlocale (LC_CTYPE_MASK | LC_MESSAGES_MASK, name.c_str(), static_cast<locale_t> (nullptr));

        if (locale == static_cast<locale_t> (nullptr))
            continue;

        // The text comes in the locale's character set, UTF-8 here.
        std::optional<std::wstring> text;

        if (std::strcmp (nl_langinfo_l (CODESET, locale), "UTF-8") == 0)
            text = utf8ToWide (strerror_l (error, locale));

        freelocale (locale);

        if (text)
            return *text;
    }

    return englishReason (error);
}

std::wstring systemReason (int error)
{
    return systemReasonInLanguage (error, languageOfTexts());
}
