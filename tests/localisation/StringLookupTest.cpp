/*
 * Tests getLocalisedString, which picks a text by key from a per-language table, and
 * formatWideString, a printf-style formatter over wide strings. tablesByTag pairs each tag with
 * its global table, independently of the lookup. The lookup rules the cases show are these. Tags
 * match ignoring ASCII case. A non-empty language argument overrides gCurrentLanguage. An unknown
 * tag means English. A missing or empty text falls back to English. Keys must match exactly. Tests
 * that change gCurrentLanguage or a table restore it with ScopedRestore.
 */
#include "localisation/LocalisedStringTables.h"
#include "localisation/StringLookup.h"
#include "localisation/UnicodeConversion.h"

#include <gtest/gtest.h>

namespace
{
// Puts a table or the current language back as it was, whatever a test did to it.
template <typename Value>
class ScopedRestore
{
public:
    // A copy is taken at construction and assigned back in the destructor, so Value must be
    // copyable and assignable.
    explicit ScopedRestore (Value& valueToRestore) : value (valueToRestore), saved (valueToRestore) {}
    ~ScopedRestore() { value = saved; }

private:
    Value& value;
    const Value saved;
};

// The tag-to-table binding, written out independently of the lookup's own.
const std::pair<const wchar_t*, const LocalisedStringTable*> tablesByTag[] = {
    { L"en-us", &gStringsEnUs }, { L"de-de", &gStringsDeDe }, { L"pl-pl", &gStringsPlPl }, { L"hu-hu", &gStringsHuHu },
    { L"tr-tr", &gStringsTrTr }, { L"cs-cz", &gStringsCsCz }, { L"el-gr", &gStringsElGr }, { L"it-it", &gStringsItIt },
    { L"fr-fr", &gStringsFrFr }, { L"ru-ru", &gStringsRuRu }, { L"nl-nl", &gStringsNlNl }, { L"es-es", &gStringsEsEs },
    { L"pt-pt", &gStringsPtPt }, { L"sv-se", &gStringsSvSe }, { L"da-dk", &gStringsDaDk }, { L"fi-fi", &gStringsFiFi },
    { L"nb-no", &gStringsNbNo }, { L"ja-jp", &gStringsJaJp }, { L"ko-kr", &gStringsKoKr }, { L"th-th", &gStringsThTh },
    { L"zh-cn", &gStringsZhCn }, { L"zh-tw", &gStringsZhTw }, { L"pt-br", &gStringsPtBr },
};

// Only ASCII a to z are changed, matching the ASCII-only case rule of the tags.
std::wstring upperCased (std::wstring tag)
{
    for (auto& c : tag)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t> (c - L'a' + L'A');

    return tag;
}
} // namespace

TEST (StringLookup, everyTagChoosesItsTableInAnyLetterCase)
{
    for (const auto& [tag, table] : tablesByTag)
    {
        SCOPED_TRACE (wideToUtf8 (tag));

        // Each entry must come back for its own tag. This holds only while no table has a key
        // twice with different texts, or an empty text that English fills in differently.
        for (const auto& entry : *table)
        {
            EXPECT_EQ (getLocalisedString (entry.key, tag), entry.text);
            EXPECT_EQ (getLocalisedString (entry.key, upperCased (tag)), entry.text);
        }
    }
}

TEST (StringLookup, knownTexts)
{
    EXPECT_EQ (getLocalisedString (L"IDS_ABOUT", L"de-de"), L"Über Lumetta");
    EXPECT_EQ (getLocalisedString (L"IDS_SMOOTH", L"zh-tw"), L"磨皮");
    EXPECT_EQ (getLocalisedString (L"IDS_OPEN", L"nl-nl"), L"Open");
    EXPECT_EQ (getLocalisedString (L"IDS_OK", L"ja-jp"), L"OK");

    // IDS_INPUT_NAME and IDS_SAVE_TITLE must give the same text in every table.
    for (const auto& [tag, table] : tablesByTag)
        EXPECT_EQ (getLocalisedString (L"IDS_INPUT_NAME", tag), getLocalisedString (L"IDS_SAVE_TITLE", tag)) << wideToUtf8 (tag);
}

TEST (StringLookup, tagsOutsideTheTableMeanEnglish)
{
    ScopedRestore<std::wstring> restoreLanguage (gCurrentLanguage);

    struct Case
    {
        const wchar_t* currentLanguage;
        const wchar_t* language;
        const wchar_t* expected;
    };

    // An empty language means the current language is used. Tags must match whole: de-at, de,
    // de_de, padded tags and zh-Hans-CN all fall back to English.
    const Case cases[] = {
        { L"en-US", L"", L"Smooth" },
        { L"DE-DE", L"", L"Glätten" },
        { L"de-de", L"", L"Glätten" },
        { L"de-at", L"", L"Smooth" },
        { L"de", L"", L"Smooth" },
        { L"", L"", L"Smooth" },
        { L"en-US", L"EN-US", L"Smooth" },
        { L"en-US", L"DE-DE", L"Glätten" },
        { L"en-US", L"dE-De", L"Glätten" },
        { L"en-US", L"de-AT", L"Smooth" },
        { L"en-US", L"en-GB", L"Smooth" },
        { L"en-US", L"de", L"Smooth" },
        { L"en-US", L"de_de", L"Smooth" },
        { L"en-US", L" de-de", L"Smooth" },
        { L"en-US", L"de-de ", L"Smooth" },
        { L"en-US", L"zh-Hans-CN", L"Smooth" },
        { L"en-US", L"ja-JP", L"スムーズ" },
        { L"DE-DE", L"ja-JP", L"スムーズ" },  // a given language overrides the current one
        { L"ja-jp", L"EN-us", L"Smooth" },
        { L"ja-jp", L"xx-yy", L"Smooth" },
        { L"zh-cn", L"", L"磨皮" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (wideToUtf8 (c.currentLanguage) + " / " + wideToUtf8 (c.language));
        gCurrentLanguage = c.currentLanguage;
        EXPECT_EQ (getLocalisedString (L"IDS_SMOOTH", c.language), c.expected);
        // The lookup must only read gCurrentLanguage, never change it.
        EXPECT_EQ (gCurrentLanguage, c.currentLanguage) << "the lookup leaves the current language alone";
    }
}

TEST (StringLookup, keysAreCaseSensitive)
{
    // Letter case, blanks, prefixes and the empty key all find nothing in either table.
    for (const auto* key : { L"ids_open", L"IDS_Open", L"IDS_OPEN ", L" IDS_OPEN", L"IDS_OPE", L"" })
    {
        EXPECT_EQ (getLocalisedString (key, L"en-us"), L"") << wideToUtf8 (key);
        EXPECT_EQ (getLocalisedString (key, L"de-de"), L"") << wideToUtf8 (key);
    }
}

TEST (StringLookup, missingOrEmptyTextFallsBackToEnglish)
{
    // The two restorers undo the table changes below in reverse order when the test ends.
    ScopedRestore<LocalisedStringTable> restoreGerman (gStringsDeDe);
    ScopedRestore<LocalisedStringTable> restoreEnglish (gStringsEnUs);

    // A key missing from the chosen table.
    gStringsDeDe.erase (std::find_if (gStringsDeDe.begin(), gStringsDeDe.end(),
                                      [] (const auto& entry) { return entry.key == L"IDS_SMOOTH"; }));
    EXPECT_EQ (getLocalisedString (L"IDS_SMOOTH", L"de-de"), L"Smooth");

    // An empty text in the chosen table.
    for (auto& entry : gStringsDeDe)
        if (entry.key == L"IDS_TONE")
            entry.text.clear();

    EXPECT_EQ (getLocalisedString (L"IDS_TONE", L"de-de"), L"Tone");

    // A key only English has.
    gStringsEnUs.push_back ({ L"IDS_ONLY_ENGLISH", L"English only" });
    EXPECT_EQ (getLocalisedString (L"IDS_ONLY_ENGLISH", L"de-de"), L"English only");
    EXPECT_EQ (getLocalisedString (L"IDS_ONLY_ENGLISH", L"ja-jp"), L"English only");

    // A key only German has: English lookups find nothing.
    gStringsDeDe.push_back ({ L"IDS_ONLY_GERMAN", L"Nur Deutsch" });
    EXPECT_EQ (getLocalisedString (L"IDS_ONLY_GERMAN", L"de-de"), L"Nur Deutsch");
    // fr-fr falls back to English, not to German, so a key only German has gives empty text there.
    EXPECT_EQ (getLocalisedString (L"IDS_ONLY_GERMAN", L"en-us"), L"");
    EXPECT_EQ (getLocalisedString (L"IDS_ONLY_GERMAN", L"fr-fr"), L"");

    // The first of two entries with one key gives the text.
    gStringsDeDe.push_back ({ L"IDS_ONLY_GERMAN", L"Zweiter" });
    // With a key appearing twice, the first entry wins.
    EXPECT_EQ (getLocalisedString (L"IDS_ONLY_GERMAN", L"de-de"), L"Nur Deutsch");

    // A key in neither table.
    EXPECT_EQ (getLocalisedString (L"IDS_NOWHERE", L"de-de"), L"");
}

TEST (StringLookup, emptyTextInEnglishGivesEmpty)
{
    ScopedRestore<LocalisedStringTable> restoreEnglish (gStringsEnUs);

    for (auto& entry : gStringsEnUs)
        if (entry.key == L"IDS_OPEN")
            entry.text.clear();

    // English has no further fallback, so its empty text is returned. German keeps its own text.
    EXPECT_EQ (getLocalisedString (L"IDS_OPEN", L"en-us"), L"");
    EXPECT_EQ (getLocalisedString (L"IDS_OPEN", L"de-de"), L"Öffnen");
}

TEST (FormatWideString, decoratesLookedUpTexts)
{
    // A null format gives an empty result.
    EXPECT_EQ (formatWideString (nullptr), L"");
    EXPECT_EQ (formatWideString (L" %s", getLocalisedString (L"IDS_OPEN", L"en-us").c_str()), L" Open");
    EXPECT_EQ (formatWideString (L"%s ", getLocalisedString (L"IDS_EMAIL", L"en-us").c_str()), L"Email: ");
    EXPECT_EQ (formatWideString (L"%s.", L"Processing"), L"Processing.");
    EXPECT_EQ (formatWideString (L"%s...", getLocalisedString (L"IDS_PROCESSING", L"en-us").c_str()), L"Processing...");
    EXPECT_EQ (formatWideString (L"%s", L""), L"");
    EXPECT_EQ (formatWideString (L""), L"");

    // Texts beyond Latin-1 pass through whole, whatever the process locale.
    for (const auto& [tag, table] : tablesByTag)
        for (const auto* key : { L"IDS_OPEN", L"IDS_ABOUT", L"IDS_RESOLUTION_LIMIT_X86" })
        {
            const auto text = getLocalisedString (key, tag);
            EXPECT_EQ (formatWideString (L" %s", text.c_str()), L" " + text) << wideToUtf8 (tag);
        }
}

TEST (FormatWideString, printfConversions)
{
    EXPECT_EQ (formatWideString (L"%d%%", 42), L"42%");
    EXPECT_EQ (formatWideString (L"%s and %s", L"über", L"磨皮"), L"über and 磨皮");
    EXPECT_EQ (formatWideString (L"[%-6s]", L"ab"), L"[ab    ]");
    EXPECT_EQ (formatWideString (L"[%.2s]", L"abcdef"), L"[ab]");
    EXPECT_EQ (formatWideString (L"%ls", L"wide"), L"wide");
    EXPECT_EQ (formatWideString (L"%c%c", L'磨', L'皮'), L"磨皮");
    // The width 5 pads the result to "  2.2", and 255 in hex is ff.
    EXPECT_EQ (formatWideString (L"%5.1f|%x", 2.25, 255u), L"  2.2|ff");
    // A format that cannot be formatted gives nothing.
    EXPECT_EQ (formatWideString (L"100%"), L"");
}

TEST (FormatWideString, longTextFormatsWhole)
{
    std::wstring text (100000, L'x');
    text[0] = L'磨';
    text.back() = L'皮';

    // The result must hold all 100003 units, including the non-Latin-1 first and last ones.
    const auto result = formatWideString (L"%s...", text.c_str());
    ASSERT_EQ (result.size(), 100003u);
    EXPECT_EQ (result, text + L"...");
}
