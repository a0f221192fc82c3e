/*
 * Checks the added string tables against rules of their own and against the built-in tables. Every
 * key must be unique, well formed and absent from the built-in English table. Each of the 23
 * languages needs a non-empty, one-line text with the English placeholders. The English texts and
 * some translations are pinned word for word. Lookups through getLocalisedString are checked for
 * tag case, fallback to English and exact key matching, and fillPlaceholders is checked on a table
 * of cases.
 */
#include "localisation/AddedStringTables.h"
#include "localisation/LocalisedStringTables.h"
#include "localisation/StringLookup.h"
#include "localisation/UnicodeConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
// The tags in the order the tables are built, written out independently of the data.
const wchar_t* const buildOrder[] = {
    L"en-us", L"de-de", L"pl-pl", L"hu-hu", L"tr-tr", L"cs-cz", L"el-gr", L"it-it",
    L"fr-fr", L"ru-ru", L"nl-nl", L"es-es", L"pt-pt", L"sv-se", L"da-dk", L"fi-fi",
    L"nb-no", L"ja-jp", L"ko-kr", L"th-th", L"zh-cn", L"zh-tw", L"pt-br",
};

// Every "{name}" in the text, sorted, with repeats: a translation must fill the same ones.
std::vector<std::wstring> placeholdersOf (const std::wstring& text)
{
    // Each name keeps its braces, so "{host} at {host}" yields two "{host}" entries and the
    // comparison below also counts repeats.
    std::vector<std::wstring> names;

    // Searching again from open + 1, not from close, lets a brace inside another pair start a name
    // of its own: "{{file}}" gives "{{file}" and "{file}".
    for (auto open = text.find (L'{'); open != std::wstring::npos; open = text.find (L'{', open + 1))
    {
        const auto close = text.find (L'}', open);

        // A "{" with no "}" after it ends the scan, so the rest of the text yields no names.
        if (close == std::wstring::npos)
            break;

        names.push_back (text.substr (open, close - open + 1));
    }

    std::sort (names.begin(), names.end());
    return names;
}

std::string utf8 (const wchar_t* text)
{
    // Gives "<null>" for a null pointer, so failure messages can still print a missing text or
    // tag.
    return text != nullptr ? wideToUtf8 (text) : std::string ("<null>");
}

// Linear search of the added table by exact key; null when the key is not there.
const AddedString* addedString (const std::wstring& key)
{
    for (size_t i = 0; i < gNumAddedStrings; ++i)
        if (key == gAddedStrings[i].key)
            return &gAddedStrings[i];

    return nullptr;
}

// The texts that are the English ones, word for word, because the language says it so.
const std::set<std::pair<std::wstring, std::wstring>> sameAsEnglish = {
    { L"IDS_NO", L"it-it" },
    { L"IDS_NO", L"es-es" },
};

// Keys may hold only upper-case ASCII letters, digits and underscores, so "IDS_SAVE_FAILED" passes
// and "IDS_Save" fails.
bool isAKeyCharacter (wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}
} // namespace

TEST (AddedStringTables, everyKeyHasItsOwnTextInEveryLanguageWithTheSamePlaceholders)
{
    // An empty table would let every loop below pass without checking anything.
    ASSERT_GT (gNumAddedStrings, 0u);
    std::set<std::wstring> keys;

    for (size_t i = 0; i < gNumAddedStrings; ++i)
    {
        const auto& added = gAddedStrings[i];
        ASSERT_NE (added.key, nullptr) << "entry " << i;
        const std::wstring key (added.key);
        SCOPED_TRACE (wideToUtf8 (key));

        // set::insert gives false for a key already seen, which flags the second entry of a
        // repeated key.
        EXPECT_TRUE (keys.insert (key).second) << "the key is added twice";
        // rfind starting at position 0 can match only at the start, which makes this a prefix test
        // for "IDS_".
        EXPECT_EQ (key.rfind (L"IDS_", 0), 0u);
        EXPECT_TRUE (std::all_of (key.begin(), key.end(), isAKeyCharacter));

        // The built-in tables keep their keys; an added key never shadows or doubles one.
        for (const auto& entry : gStringsEnUs)
            EXPECT_NE (entry.key, key) << "the built-in tables hold it already";

        // The English placeholders are the reference for every language. A null English text
        // counts as empty here and is then reported by the null check inside the loop.
        const auto english = placeholdersOf (added.texts[0].text != nullptr ? added.texts[0].text : L"");

        // texts is read by position, so entry i must carry the tag buildOrder[i]. Index 0 is
        // English, which the loop also checks against itself.
        for (size_t language = 0; language < numAddedStringLanguages; ++language)
        {
            const auto& text = added.texts[language];
            SCOPED_TRACE (utf8 (buildOrder[language]));
            ASSERT_NE (text.tag, nullptr);
            EXPECT_EQ (std::wstring (text.tag), buildOrder[language]);
            ASSERT_NE (text.text, nullptr);

            const std::wstring shown (text.text);
            EXPECT_FALSE (shown.empty());
            EXPECT_EQ (placeholdersOf (shown), english) << utf8 (text.text);

            // One line of Basic Multilingual Plane characters, as in the built-in tables.
            for (const auto unit : shown)
                EXPECT_TRUE (unit >= 0x20 && unit <= 0xffff && unit != 0x7f && ! (unit >= 0x80 && unit < 0xa0)
                             && ! (unit >= 0xd800 && unit <= 0xdfff))
                    << "U+" << std::hex << int (unit);

            // A text of its own, not the English one left standing; only where the language's
            // word is the English one may the two agree.
            if (language > 0 && sameAsEnglish.count ({ key, buildOrder[language] }) == 0)
            {
                EXPECT_NE (shown, std::wstring (added.texts[0].text)) << "left in English";
            }
        }
    }
}

TEST (AddedStringTables, englishTexts)
{
    // Each added key with its exact English text. The count check below keeps this list and the
    // table the same size, so no key goes unchecked.
    const std::pair<const wchar_t*, const wchar_t*> english[] = {
        { L"IDS_NAME_NOT_UTF8", L"This name is not valid UTF-8 text, so it cannot be used as it stands. "
                                L"Please rename the file or choose another name." },
        { L"IDS_REPLACE_EXISTING", L"{file}: A file of this name already exists. Replace it?" },
        { L"IDS_SAVE_FAILED", L"{file} could not be saved. {reason}" },
        { L"IDS_SAVE_NO_MEMORY", L"There is not enough memory to write the image." },
        { L"IDS_SAVE_UNKNOWN_TYPE", L"Only PNG (.png) and JPEG (.jpg, .jpeg) images can be written." },
        { L"IDS_SAVE_NO_IMAGE", L"There is no image to write." },
        { L"IDS_SAVE_NOT_ENCODED", L"The image could not be encoded." },
        { L"IDS_SAVE_TARGET_PIPE", L"It is a pipe, not a file." },
        { L"IDS_SAVE_TARGET_SOCKET", L"It is a socket, not a file." },
        { L"IDS_SAVE_TARGET_DEVICE", L"It is a device, not a file." },
        { L"IDS_SAVE_TARGET_NOT_REGULAR", L"It is not a regular file." },
        { L"IDS_SAVE_TARGET_DANGLING_LINK", L"It is a link to a file that does not exist." },
        { L"IDS_FEEDBACK_UNREACHABLE", L"Your feedback was not sent: {host} could not be reached." },
        { L"IDS_FEEDBACK_NO_ANSWER", L"No answer from {host} within {seconds} seconds: your feedback may not have arrived." },
        { L"IDS_FEEDBACK_REDIRECTED", L"Your feedback was not sent: {host} redirected it elsewhere (HTTP {status})." },
        { L"IDS_FEEDBACK_ERROR_STATUS", L"Your feedback was not sent: {host} answered with an error (HTTP {status})." },
        { L"IDS_YES", L"Yes" },
        { L"IDS_NO", L"No" },
    };

    EXPECT_EQ (gNumAddedStrings, std::size (english)) << "every added key has its English text checked here";

    for (const auto& [key, text] : english)
    {
        const auto* added = addedString (key);
        ASSERT_NE (added, nullptr) << utf8 (key);
        EXPECT_EQ (std::wstring (added->texts[0].text), text);
        // The same text must come back through the lookup for the lower-case "en-us" tag.
        EXPECT_EQ (getLocalisedString (key, L"en-us"), text);
    }
}

TEST (AddedStringTables, lookupFollowsTheLanguageRulesOfTheBuiltInTables)
{
    // gCurrentLanguage is the global the lookups read when no tag is given. It is put back at the
    // end so that later tests see the value they started with.
    const auto saved = gCurrentLanguage;

    for (size_t i = 0; i < gNumAddedStrings; ++i)
    {
        const auto& added = gAddedStrings[i];
        SCOPED_TRACE (wideToUtf8 (added.key));
        const std::wstring english (added.texts[0].text);

        for (const auto& text : added.texts)
        {
            std::wstring upper (text.tag);
            // Upper-cases ASCII letters only, so "zh-tw" becomes "ZH-TW" and the lookup must match
            // tags whatever their case.
            std::transform (upper.begin(), upper.end(), upper.begin(), [] (wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t (c - 32) : c; });

            EXPECT_EQ (getLocalisedString (added.key, text.tag), text.text) << utf8 (text.tag);
            EXPECT_EQ (getLocalisedString (added.key, upper), text.text) << utf8 (text.tag);

            // With no tag passed, the lookup has to use the current language, which is set here in
            // upper case.
            gCurrentLanguage = upper;
            EXPECT_EQ (getLocalisedString (added.key), text.text) << "current language " << utf8 (text.tag);
        }

        // Tags outside the 23 mean English, as for the built-in keys.
        for (const auto* tag : { L"de-at", L"de", L"de_de", L" de-de", L"zh-Hans-CN", L"xx-yy" })
            EXPECT_EQ (getLocalisedString (added.key, tag), english) << utf8 (tag);

        // A current language outside the 23 falls back to English, just as a tag passed directly
        // does.
        gCurrentLanguage = L"de-AT";
        EXPECT_EQ (getLocalisedString (added.key), english);

        // Keys are matched exactly.
        std::wstring lower (added.key);
        // Lower-casing makes "IDS_NO" into "ids_no". That must find nothing and give an empty
        // string, not the English text.
        std::transform (lower.begin(), lower.end(), lower.begin(), [] (wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t (c + 32) : c; });
        EXPECT_EQ (getLocalisedString (lower, L"de-de"), L"");
        // A trailing space is enough to make the key unknown.
        EXPECT_EQ (getLocalisedString (std::wstring (added.key) + L" ", L"en-us"), L"");
    }

    gCurrentLanguage = saved;
}

TEST (AddedStringTables, knownTranslations)
{
    // The tag "de-DE" is in mixed case and the text goes beyond ASCII; it must still come back
    // exactly.
    EXPECT_EQ (getLocalisedString (L"IDS_NAME_NOT_UTF8", L"de-DE"),
               L"Dieser Name ist kein gültiger UTF-8-Text und kann daher so nicht verwendet werden. "
               L"Bitte benennen Sie die Datei um oder wählen Sie einen anderen Namen.");
    EXPECT_EQ (getLocalisedString (L"IDS_NAME_NOT_UTF8", L"ja-JP"),
               L"この名前は有効な UTF-8 テキストではないため、このままでは使用できません。"
               L"ファイル名を変更するか、別の名前を選択してください。");
}

TEST (FillPlaceholders, fillsNamedPlaceholdersWhereverTheyStand)
{
    struct Case
    {
        const wchar_t* text;
        std::wstring expected;
    };

    // Results expected with file, host and status set. Unknown names such as "{other}", an empty
    // "{}" and an unclosed "{file" stay as written. In "{{file}}" only the inner pair is filled,
    // giving "{photo.png}".
    const Case cases[] = {
        { L"{file}: gone", L"photo.png: gone" },
        { L"„{file}“ ist weg.", L"„photo.png“ ist weg." },
        { L"{host} {status} {file}", L"example.org 404 photo.png" },
        { L"{file} and {file}", L"photo.png and photo.png" },
        { L"no placeholder", L"no placeholder" },
        { L"", L"" },
        { L"{other} stays, {file} fills", L"{other} stays, photo.png fills" },
        { L"{} {file", L"{} {file" },
        { L"{{file}}", L"{photo.png}" },
        { L"}{file}{", L"}photo.png{" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fillPlaceholders (c.text, { { L"file", L"photo.png" }, { L"host", L"example.org" }, { L"status", L"404" } }),
                   c.expected)
            << utf8 (c.text);

    // A value that holds a placeholder's name is taken as it stands.
    EXPECT_EQ (fillPlaceholders (L"{file} at {host}", { { L"file", L"{host}.png" }, { L"host", L"example.org" } }),
               L"{host}.png at example.org");
}
