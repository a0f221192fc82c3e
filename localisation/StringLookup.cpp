#include "localisation/StringLookup.h"
#include "localisation/LocalisedStringTables.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace
{
struct TaggedTable
{
    const wchar_t* tag;
    const LocalisedStringTable* table;
};

const TaggedTable tagTable[] = {
    { L"en-us", &gStringsEnUs }, { L"zh-cn", &gStringsZhCn }, { L"zh-tw", &gStringsZhTw },
    { L"ja-jp", &gStringsJaJp }, { L"ko-kr", &gStringsKoKr }, { L"cs-cz", &gStringsCsCz },
    { L"de-de", &gStringsDeDe }, { L"pl-pl", &gStringsPlPl }, { L"hu-hu", &gStringsHuHu },
    { L"tr-tr", &gStringsTrTr }, { L"el-gr", &gStringsElGr }, { L"it-it", &gStringsItIt },
    { L"fr-fr", &gStringsFrFr }, { L"ru-ru", &gStringsRuRu }, { L"nl-nl", &gStringsNlNl },
    { L"es-es", &gStringsEsEs }, { L"pt-pt", &gStringsPtPt }, { L"sv-se", &gStringsSvSe },
    { L"da-dk", &gStringsDaDk }, { L"fi-fi", &gStringsFiFi }, { L"nb-no", &gStringsNbNo },
    { L"th-th", &gStringsThTh }, { L"pt-br", &gStringsPtBr },
};

// Only A to Z are lowered, whatever the process locale says about other letters.
std::wstring lowerAsciiLetters (std::wstring text)
{
    for (auto& unit : text)
        if (unit >= L'A' && unit <= L'Z')
            unit = static_cast<wchar_t> (unit - L'A' + L'a');

    return text;
}

const LocalisedStringTable& tableForTag (const std::wstring& lowered)
{
    for (const auto& entry : tagTable)
        if (lowered == entry.tag)
            return *entry.table;

    return gStringsEnUs;
}

std::wstring findText (const LocalisedStringTable& table, const std::wstring& key)
{
    for (const auto& entry : table)
        if (entry.key == key)
            return entry.text;

    return {};
}

// glibc's wide printf reads "%s" as a narrow string; the callers pass wide ones.
std::wstring widenStringConversions (const wchar_t* format)
{
    std::wstring result;

    for (auto* p = format; *p != 0; ++p)
    {
        result += *p;

        if (*p != L'%')
            continue;

        ++p;

        if (*p == 0)
            break;

        if (*p == L'%')
        {
            result += *p;
            continue;
        }

        // Copy flags, width and precision up to the conversion letter.
        while (*p != 0 && std::wcschr (L"-+ #0123456789.*", *p) != nullptr)
            result += *p++;

        if (*p == 0)
            break;

        if (*p == L's' || *p == L'c')
            result += L'l';

        result += *p;
    }

    return result;
}

// The number of wide characters the format produces, or -1 when it cannot be formatted.
// vswprintf cannot count and gives -1 both for a short buffer and for a bad format, so the
// count is made by printing into a growing memory stream, which tells the two apart.
int countFormatted (const std::wstring& format, va_list args)
{
    wchar_t* text = nullptr;
    size_t size = 0;
    auto* stream = open_wmemstream (&text, &size);

    if (stream == nullptr)
        return -1;

    va_list copy;
    va_copy (copy, args);
    const auto written = std::vfwprintf (stream, format.c_str(), copy);
    va_end (copy);

    std::fclose (stream);
    std::free (text);
    return written;
}
} // namespace

std::wstring getLocalisedString (const std::wstring& key, const std::wstring& language)
{
    const auto tag = lowerAsciiLetters (language.empty() ? gCurrentLanguage : language);
    auto result = findText (tableForTag (tag), key);

    if (result.empty())
        result = findText (gStringsEnUs, key);

    return result;
}

std::wstring formatWideString (const wchar_t* format, ...)
{
    if (format == nullptr)
        return {};

    const auto wideFormat = widenStringConversions (format);

    va_list args;
    va_start (args, format);
    const auto count = countFormatted (wideFormat, args);
    const size_t size = count < 0 ? 0 : size_t (count) + 1;

    std::wstring result;

    if (size > 0)
    {
        std::vector<wchar_t> buffer (size, 0);
        va_list copy;
        va_copy (copy, args);
        const auto written = std::vswprintf (buffer.data(), size, wideFormat.c_str(), copy);
        va_end (copy);

        if (written > 0)
            result = buffer.data();
    }

    va_end (args);
    return result;
}
