#include "localisation/StringLookup.h"
#include "localisation/AddedStringTables.h"
#include "localisation/LocalisedStringTables.h"

#include <algorithm>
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

// The language whose texts a lowered tag chooses: one of the 23 exactly, otherwise English.
const TaggedTable& languageForTag (const std::wstring& lowered)
{
    for (const auto& entry : tagTable)
        if (lowered == entry.tag)
            return entry;

    return tagTable[0];
}

std::wstring findText (const LocalisedStringTable& table, const std::wstring& key)
{
    for (const auto& entry : table)
        if (entry.key == key)
            return entry.text;

    return {};
}

std::wstring findAddedText (const std::wstring& key, const wchar_t* tag)
{
    for (size_t i = 0; i < gNumAddedStrings; ++i)
    {
        const auto& added = gAddedStrings[i];

        if (key != added.key)
            continue;

        for (const auto& text : added.texts)
            if (text.tag != nullptr && text.text != nullptr && std::wcscmp (text.tag, tag) == 0)
                return text.text;

        return {};
    }

    return {};
}

// A language's own texts: its built-in table, then the texts added to it.
std::wstring findTextIn (const TaggedTable& language, const std::wstring& key)
{
    auto result = findText (*language.table, key);

    if (result.empty())
        result = findAddedText (key, language.tag);

    return result;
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
    auto result = findTextIn (languageForTag (tag), key);

    if (result.empty())
        result = findTextIn (tagTable[0], key);

    return result;
}

std::wstring languageOfTexts (const std::wstring& language)
{
    return languageForTag (lowerAsciiLetters (language.empty() ? gCurrentLanguage : language)).tag;
}

std::wstring fillPlaceholders (const std::wstring& text, std::initializer_list<Placeholder> values)
{
    std::wstring result;
    size_t position = 0;

    while (position < text.size())
    {
        const auto open = text.find (L'{', position);
        const auto close = open == std::wstring::npos ? std::wstring::npos : text.find (L'}', open);

        if (close == std::wstring::npos)
            break;

        result.append (text, position, open - position);
        const auto name = text.substr (open + 1, close - open - 1);
        const auto* value = std::find_if (values.begin(), values.end(), [&] (const auto& v) { return name == v.name; });

        if (value != values.end())
        {
            result += value->value;
            position = close + 1;
        }
        else
        {
            // Not one of ours: the brace stays, and the search goes on after it.
            result += L'{';
            position = open + 1;
        }
    }

    result.append (text, position, std::wstring::npos);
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
