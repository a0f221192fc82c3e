/*
 * Converts between UTF-8, UTF-16, code points and wide strings by hand, with no use of the C
 * library's locale. decodeUtf8 is the strict reader that utf8ToWide builds on. utf16ToWide and
 * wideToUtf8 never fail: they keep lone surrogates or replace bad values instead. Both utf8ToWide
 * and utf16ToWide put one code point in each wchar_t.
 */
#include "localisation/UnicodeConversion.h"

std::optional<std::u32string> decodeUtf8 (std::string_view bytes)
{
    std::u32string result;
    result.reserve (bytes.size());

    for (size_t i = 0; i < bytes.size();)
    {
        const auto lead = static_cast<unsigned char> (bytes[i]);
        int extra = 0;
        char32_t value = 0;
        char32_t minimum = 0;

        // The lead byte sets how many continuation bytes follow and the smallest value that length
        // may encode. Bytes 0x80–0xBF (a stray continuation) and 0xF8–0xFF fall to the else and
        // fail.
        if (lead < 0x80)                { value = lead; }
        else if ((lead & 0xe0) == 0xc0) { value = lead & 0x1f; extra = 1; minimum = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { value = lead & 0x0f; extra = 2; minimum = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { value = lead & 0x07; extra = 3; minimum = 0x10000; }
        else                            return std::nullopt;

        // The sequence's last byte sits at i + extra, so that index must be below size; for
        // example, a 2-byte lead as the final byte gives i + 1 == size and fails.
        if (i + size_t (extra) >= bytes.size())
            return std::nullopt;

        for (int k = 1; k <= extra; ++k)
        {
            const auto next = static_cast<unsigned char> (bytes[i + size_t (k)]);

            if ((next & 0xc0) != 0x80)
                return std::nullopt;

            value = (value << 6) | (next & 0x3f);
        }

        // C0 80 decodes to 0, below the minimum of 0x80, so this overlong form is rejected; ED A0
        // 80 decodes to 0xD800, a surrogate, and is rejected as well.
        if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return std::nullopt;

        result += value;
        i += size_t (extra) + 1;
    }

    return result;
}

std::u16string codePointsToUtf16 (std::u32string_view codePoints)
{
    std::u16string result;
    result.reserve (codePoints.size());

    for (const auto c : codePoints)
    {
        if (c >= 0x10000)
        {
            // For U+1F600 the offset is 0xF600: 0xF600 >> 10 = 0x3D gives 0xD83D, and 0xF600 &
            // 0x3FF = 0x200 gives 0xDE00.
            result += static_cast<char16_t> (0xd800 + ((c - 0x10000) >> 10));
            result += static_cast<char16_t> (0xdc00 + ((c - 0x10000) & 0x3ff));
        }
        else
        {
            result += static_cast<char16_t> (c);
        }
    }

    return result;
}

std::wstring utf16ToWide (std::u16string_view units)
{
    std::wstring result;
    result.reserve (units.size());

    for (size_t i = 0; i < units.size(); ++i)
    {
        const auto unit = units[i];

        // A high surrogate is joined only with a low one directly after it; otherwise it, like any
        // lone low surrogate, is copied as its own value.
        if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < units.size()
             && units[i + 1] >= 0xdc00 && units[i + 1] <= 0xdfff)
        {
            result += static_cast<wchar_t> (0x10000 + ((unit - 0xd800) << 10) + (units[i + 1] - 0xdc00));
            ++i;
        }
        else
        {
            result += static_cast<wchar_t> (unit);
        }
    }

    return result;
}

std::optional<std::wstring> utf8ToWide (std::string_view bytes)
{
    const auto codePoints = decodeUtf8 (bytes);

    if (! codePoints)
        return std::nullopt;

    return std::wstring (codePoints->begin(), codePoints->end());
}

std::string wideToUtf8 (std::wstring_view text)
{
    std::string result;
    result.reserve (text.size());

    for (const auto character : text)
    {
        auto c = static_cast<char32_t> (character);

        // Negative wchar_t values, cast to char32_t, exceed 0x10FFFF and so are replaced as well.
        if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            c = 0xfffd;

        if (c < 0x80)
        {
            result += static_cast<char> (c);
        }
        else if (c < 0x800)
        {
            result += static_cast<char> (0xc0 | (c >> 6));
            result += static_cast<char> (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            result += static_cast<char> (0xe0 | (c >> 12));
            result += static_cast<char> (0x80 | ((c >> 6) & 0x3f));
            result += static_cast<char> (0x80 | (c & 0x3f));
        }
        else
        {
            result += static_cast<char> (0xf0 | (c >> 18));
            result += static_cast<char> (0x80 | ((c >> 12) & 0x3f));
            result += static_cast<char> (0x80 | ((c >> 6) & 0x3f));
            result += static_cast<char> (0x80 | (c & 0x3f));
        }
    }

    return result;
}
