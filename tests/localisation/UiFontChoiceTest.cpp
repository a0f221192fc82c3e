/*
 * Tests the chain that picks a UI typeface for a language. familyLanguageMatchesLocale decides
 * whether one family language tag fits a locale tag. listFontFamiliesForLocale filters a
 * collection of FontFamily entries and keeps their order, and chooseUiFontForLanguage picks one
 * name from that list. Table tests check each step on hand-built collections. The other tests
 * build a private fontconfig configuration from installed font folders, read it with
 * listFontconfigFamilies, and check what JUCE can draw; checks that depend on the locale run each
 * locale in a child process through death tests.
 */
#include "localisation/FontconfigCollection.h"
#include "localisation/LocalisedStringTables.h"
#include "localisation/StringLookup.h"
#include "localisation/UiFontChoice.h"
#include "tests/localisation/ScopedEnvironment.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>

namespace
{
// In a child process: fontconfig and the program see only LANG, as in a session started with it.
void takeLocaleFromLangOnly (const char* lang)
{
    // FC_LANG, LC_ALL and LC_CTYPE each take precedence over LANG for fontconfig or the C library,
    // so they are cleared before LANG is set.
    unsetenv ("FC_LANG");
    unsetenv ("LC_ALL");
    unsetenv ("LC_CTYPE");
    // The overwrite flag 1 replaces any LANG inherited from the parent.
    setenv ("LANG", lang, 1);
}

// Used by packagedFolders, which reports each missing folder as a failed expectation but still
// passes it on, so the later checks also fail with what they could not find.
const char* const debianFontFolders[] = {
    "/usr/share/fonts/truetype/vlgothic",        "/usr/share/fonts/truetype/alee",
    "/usr/share/fonts/truetype/arphic-gbsn00lp", "/usr/share/fonts/truetype/arphic-bsmi00lp",
    "/usr/share/fonts/truetype/tlwg",            "/usr/share/fonts/truetype/dejavu",
};

// No packaged font has a Thai family name; this gives Garuda one when its files are scanned.
const char* const thaiNameRule = R"(
  <match target="scan">
    <test name="family"><string>Garuda</string></test>
    <edit name="family" mode="append"><string>ครุฑ</string></edit>
    <edit name="familylang" mode="append"><string>th</string></edit>
  </match>)";

// A fontconfig configuration of its own, with its own cache, so that neither the machine's fonts
// nor its caches (which would skip the scan rule) play a part.
struct TestFontConfiguration
{
    // Writes a fonts.conf with one dir element per folder, a cache folder of its own and the extra
    // rules, then loads it into a new FcConfig and scans the fonts. The rules are spliced in as
    // raw XML, so they must be well-formed fontconfig elements. An empty folder list gives a
    // configuration without fonts, which emptyFontConfigurationListsNothing relies on.
    TestFontConfiguration (const std::vector<std::string>& folders, const std::string& rules = {})
    {
        std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";

        for (const auto& folder : folders)
            xml += "  <dir>" + folder + "</dir>\n";

        // The cache sits inside the temporary folder, so each instance starts with no cache and
        // every scan rule runs.
        xml += "  <cachedir>" + temp.folder.getChildFile ("cache").getFullPathName().toStdString() + "</cachedir>\n";
        xml += rules + "\n</fontconfig>\n";
        file = temp.folder.getChildFile ("fonts.conf");
        file.replaceWithText (xml);

        // A failed parse or build is only an expectation, so the object is still built and the
        // test's later checks report the consequences.
        config = FcConfigCreate();
        const auto path = file.getFullPathName().toStdString();
        EXPECT_TRUE (FcConfigParseAndLoad (config, reinterpret_cast<const FcChar8*> (path.c_str()), FcTrue));
        EXPECT_TRUE (FcConfigBuildFonts (config));
    }

    // The FcConfig belongs to this object and is destroyed in the body, before the members, temp
    // among them, go away.
    ~TestFontConfiguration() { FcConfigDestroy (config); }

    testing_support::TemporaryFolder temp;
    juce::File file;
    FcConfig* config = nullptr;
};

std::vector<std::string> packagedFolders()
{
    std::vector<std::string> folders;

    // Each folder is added even when missing, so the caller always gets the full list.
    for (const auto* folder : debianFontFolders)
    {
        EXPECT_TRUE (juce::File (folder).isDirectory()) << folder << " is missing: install the Debian font packages";
        folders.emplace_back (folder);
    }

    return folders;
}

// Drops order and duplicates. It is used where fontconfig's order is not fixed, and where
// comparing a set's size with the vector's size detects duplicate names.
std::set<std::wstring> asSet (const std::vector<std::wstring>& names)
{
    return { names.begin(), names.end() };
}

// Whether the font has its own outline for every letter of `text`: a missing letter is drawn as
// the font's placeholder box, the same outline as a private-use character gets.
bool drawsEveryLetter (const juce::Font& font, const juce::String& text)
{
    // Glyph indices come first for the text, then for U+E000 as the reference placeholder; the
    // offsets are overwritten and never read.
    auto* typeface = font.getTypefacePtr().get();
    juce::Array<int> glyphs, placeholder;
    juce::Array<float> offsets;
    typeface->getGlyphPositions (text, glyphs, offsets);
    typeface->getGlyphPositions (juce::String::charToString (0xe000), placeholder, offsets);

    juce::Path box;

    // If U+E000 does not map to exactly one glyph, box stays empty, and only glyphs with empty
    // outlines count as missing.
    if (placeholder.size() == 1)
        typeface->getOutlineForGlyph (placeholder[0], box);

    int drawn = 0;

    for (const auto glyph : glyphs)
    {
        juce::Path outline;

        // Paths are compared through their string form, so a glyph counts as missing only when its
        // outline is exactly the placeholder's.
        if (typeface->getOutlineForGlyph (glyph, outline) && ! outline.isEmpty() && outline.toString() != box.toString())
            ++drawn;
    }

    // Spaces have no outline, so they are left out of the expected count; for "ab c" with every
    // letter drawn, drawn is 3 and the trimmed length is 3.
    return drawn == text.removeCharacters (" ").length();
}

// One name per family, in collection order.
std::vector<std::wstring> names (const std::vector<FontFamily>& families)
{
    std::vector<std::wstring> result;

    for (const auto& family : families)
        result.push_back (family.name);

    return result;
}
} // namespace

TEST (UiFontChoice, familyLanguageMatching)
{
    struct Case
    {
        const wchar_t* familyLanguage;
        const wchar_t* locale;
        bool matches;
    };

    // The table fixes these rules. Case and the '-' or '_' separator do not matter. A bare family
    // language matches any region of it ("zh" fits "zh-TW"), but a regional family tag needs that
    // region, so "zh-cn" does not fit "zh". The language part must match whole, so "ja" does not
    // fit "jam-JM" and "j" does not fit "ja-JP". Empty tags never match, nor do locales that start
    // with a dash or a space.
    const Case cases[] = {
        { L"ja", L"ja-JP", true },       { L"ja", L"ja-jp", true },      { L"ja", L"ja", true },
        { L"ko", L"ko-KR", true },       { L"th", L"th-TH", true },
        { L"zh-cn", L"zh-CN", true },    { L"zh-cn", L"zh-cn", true },   { L"zh-cn", L"zh_CN", true },
        { L"zh_CN", L"ZH-cn", true },    { L"zh-tw", L"zh-TW", true },   { L"zh", L"zh-TW", true },
        { L"zh-cn", L"zh-TW", false },   { L"zh-tw", L"zh-CN", false },  { L"zh-tw", L"zh-HK", false },
        { L"zh-cn", L"zh", false },      { L"ja", L"jam-JM", false },    { L"j", L"ja-JP", false },
        { L"en", L"ja-JP", false },      { L"en", L"en-US", true },      { L"sr", L"sr-Latn-RS", true },
        { L"ja", L"", false },           { L"", L"", false },            { L"", L"ja-JP", false },
        { L"ja", L"-JP", false },        { L"ja", L" ja-JP", false },
    };

    // On failure the message shows both tags of the case.
    for (const auto& c : cases)
        EXPECT_EQ (familyLanguageMatchesLocale (c.familyLanguage, c.locale), c.matches)
            << "family language \"" << juce::String (c.familyLanguage) << "\", locale \"" << juce::String (c.locale) << "\"";
}

TEST (UiFontChoice, listingKeepsCollectionOrderAndFirstNames)
{
    // A family with several languages is listed for each of them, and one without languages never
    // is. For ja-JP, Mincho comes before Gothic only because the collection has it first.
    const std::vector<FontFamily> collection = {
        { L"Latin Only", { L"en" } },
        { L"Mincho", { L"en", L"ja" } },
        { L"Simplified", { L"en", L"zh-cn" } },
        { L"Gothic", { L"ja" } },
        { L"No Languages", {} },
        { L"Traditional", { L"zh-tw", L"en" } },
    };

    using List = std::vector<std::wstring>;
    EXPECT_EQ (listFontFamiliesForLocale (L"ja-JP", collection), (List { L"Mincho", L"Gothic" }));
    EXPECT_EQ (listFontFamiliesForLocale (L"zh-CN", collection), (List { L"Simplified" }));
    EXPECT_EQ (listFontFamiliesForLocale (L"zh-TW", collection), (List { L"Traditional" }));
    // Every family with an English name is listed for en-US, CJK ones included. de-DE gets an
    // empty list: no family carries German, and the listing does not fall back on all families.
    EXPECT_EQ (listFontFamiliesForLocale (L"en-US", collection), (List { L"Latin Only", L"Mincho", L"Simplified", L"Traditional" }));
    EXPECT_EQ (listFontFamiliesForLocale (L"de-DE", collection), List {});
    EXPECT_EQ (listFontFamiliesForLocale (L"", collection), List {});
    EXPECT_EQ (listFontFamiliesForLocale (L"ja-JP", {}), List {});
}

TEST (UiFontChoice, scriptCoverageStandsInForMissingNames)
{
    using List = std::vector<std::wstring>;

    // The third member lists the languages a family covers. With no Thai-tagged name, the families
    // covering Thai are listed in collection order; Nameless counts though it has no name
    // languages, and DejaVu Sans is left out because it covers no Thai.
    const std::vector<FontFamily> thaiWithoutNames = {
        { L"DejaVu Sans", { L"en" }, { L"en", L"de", L"ru" } },
        { L"Purisa", { L"en" }, { L"en", L"th" } },
        { L"Loma", { L"en" }, { L"th", L"en" } },
        { L"Nameless", {}, { L"th" } },
    };
    const std::vector<FontFamily> withNames = {
        { L"Loma", { L"en" }, { L"th" } },
        { L"Garuda", { L"en", L"th" }, { L"th" } },
        { L"Bandal", { L"en", L"ko" }, { L"ko" } },
        { L"Covers Korean", { L"en" }, { L"ko" } },
        { L"Simplified", { L"en" }, { L"zh-cn" } },
        { L"Traditional", { L"en" }, { L"zh-tw", L"zh-hk" } },
        { L"Japanese", { L"en" }, { L"ja" } },
        { L"German", { L"en" }, { L"de" } },
    };

    struct Case
    {
        const char* name;
        std::wstring locale;
        const std::vector<FontFamily>& collection;
        List expected;
    };

    // In these rows coverage stands in for Thai, Korean, Simplified and Traditional Chinese and
    // Japanese, but not for de-DE or zh-HK, though German and Traditional cover them. As soon as
    // one family carries a name in the language, families that only cover it drop out: Loma goes
    // for Thai and Covers Korean for Korean.
    const std::vector<Case> cases = {
        { "no Thai name: the families covering Thai", L"th-TH", thaiWithoutNames, { L"Purisa", L"Loma", L"Nameless" } },
        { "key-file tag", L"th-th", thaiWithoutNames, { L"Purisa", L"Loma", L"Nameless" } },
        { "a Thai name wins over coverage", L"th-TH", withNames, { L"Garuda" } },
        { "a Korean name wins over coverage", L"ko-KR", withNames, { L"Bandal" } },
        { "Simplified Chinese by coverage", L"zh-CN", withNames, { L"Simplified" } },
        { "Traditional Chinese by coverage", L"zh-TW", withNames, { L"Traditional" } },
        { "Japanese by coverage", L"ja-JP", withNames, { L"Japanese" } },
        { "nothing covers Korean", L"ko-KR", thaiWithoutNames, {} },
        { "languages without a font of their own list names only", L"de-DE", withNames, {} },
        { "region without a font of its own", L"zh-HK", withNames, {} },
        { "empty locale", L"", withNames, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (listFontFamiliesForLocale (c.locale, c.collection), c.expected);
    }

    // What start-up makes of it: a plain face, not the first one listed.
    EXPECT_EQ (chooseUiFontForLanguage (L"th-TH", listFontFamiliesForLocale (L"th-TH", thaiWithoutNames)), L"Loma");
}

TEST (UiFontChoice, chooseFromPreferredListsAsATable)
{
    using List = std::vector<std::wstring>;

    struct Case
    {
        const char* name;
        std::wstring language;
        List installed;
        std::wstring expected;
    };

    // Fonts are installed in the rows of languages that need none, to show the empty result comes
    // from the language tag and not from a missing font.
    const List anyFonts { L"DejaVu Sans", L"SimSun" };

    // In these rows the five tags zh-cn, zh-tw, ja-jp, ko-kr and th-th, compared without regard to
    // case, each have a preferred list tried in its own order. The first installed entry wins
    // wherever it sits among the installed names, and installed names compare with case. With no
    // preferred family installed, the first non-empty name is taken; an empty list gives
    // ERROR_FONT_NOT_FOUND. Any other tag gives an empty string, including "ja", "zh_cn", "zh-HK"
    // and a six-character "zh-cn ".
    const std::vector<Case> cases = {
        { "first installed preferred family wins", L"zh-CN", { L"Microsoft YaHei", L"SimSun" }, L"Microsoft YaHei" },
        { "later in the collection, earlier in the list", L"zh-cn", { L"AR PL SungtiL GB", L"KaiTi_GB2312", L"SimSun" }, L"KaiTi_GB2312" },
        { "preferred second entry", L"ja-jp", { L"VL Gothic", L"MS Gothic" }, L"MS Gothic" },
        { "no preferred family: the first one", L"ko-kr", { L"Bandal", L"Eunjin" }, L"Bandal" },
        { "Korean preferred", L"KO-KR", { L"Bandal", L"Malgun Gothic" }, L"Malgun Gothic" },
        { "case matters", L"zh-tw", { L"AR PL Mingti2L Big5", L"microsoft jhenghei" }, L"AR PL Mingti2L Big5" },
        { "Traditional Chinese preferred", L"zh-TW", { L"AR PL Mingti2L Big5", L"PMingLiU-ExtB" }, L"PMingLiU-ExtB" },
        { "preferred list of another language does not count", L"ja-JP", { L"VL Gothic", L"SimSun" }, L"VL Gothic" },
        { "empty names are skipped", L"ja-jp", { L"", L"MS Gothic" }, L"MS Gothic" },
        { "only an empty name", L"ja-jp", { L"" }, L"" },
        { "Thai: the first family", L"th-th", { L"Kinnari", L"Norasi" }, L"Kinnari" },
        { "Thai upper case", L"TH-TH", { L"Garuda" }, L"Garuda" },
        // Linux families count after the Windows ones, in the list's order, whatever the
        // collection's order.
        { "Thai: a plain face before handwriting", L"th-th", { L"Purisa", L"Kinnari", L"Garuda", L"Loma" }, L"Loma" },
        { "Thai: the next plain face", L"th-TH", { L"Purisa", L"Umpush", L"Garuda" }, L"Garuda" },
        { "Korean: a plain family before decorative ones", L"ko-kr", { L"Bandal", L"NanumGothic", L"Eunjin", L"NanumBarunGothic" }, L"NanumBarunGothic" },
        { "Korean: the Windows family first", L"ko-KR", { L"NanumBarunGothic", L"Bandal", L"Malgun Gothic" }, L"Malgun Gothic" },
        { "Japanese: the proportional Gothic", L"ja-jp", { L"VL Gothic", L"VL PGothic" }, L"VL PGothic" },
        { "Chinese: the Windows family first", L"zh-cn", { L"AR PL SungtiL GB", L"Microsoft YaHei" }, L"Microsoft YaHei" },
        { "Linux family of another language", L"zh-tw", { L"Bandal", L"AR PL SungtiL GB" }, L"Bandal" },
        { "nothing installed", L"zh-cn", {}, L"ERROR_FONT_NOT_FOUND" },
        { "nothing installed for Thai", L"th-TH", {}, L"ERROR_FONT_NOT_FOUND" },
        { "German needs no font", L"de-de", anyFonts, L"" },
        { "German with nothing installed", L"de-de", {}, L"" },
        { "English", L"en-us", anyFonts, L"" },
        { "empty tag", L"", {}, L"" },
        { "empty tag with fonts", L"", anyFonts, L"" },
        { "sixth character", L"zh-cn ", anyFonts, L"" },
        { "language only", L"ja", anyFonts, L"" },
        { "underscore", L"zh_cn", anyFonts, L"" },
        { "other region", L"zh-HK", anyFonts, L"" },
    };

    // SCOPED_TRACE puts the case's name on any failure inside the loop.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (chooseUiFontForLanguage (c.language, c.installed), c.expected);
    }
}

TEST (UiFontChoice, packagedFontsThroughFontconfig)
{
    // thaiNameRule gives Garuda a Thai-tagged name, so Thai is listed by name here rather than
    // through coverage, as in scriptCoverageStandsInForMissingNames.
    TestFontConfiguration fonts (packagedFolders(), thaiNameRule);
    // The collection belongs to this test's configuration alone, so the machine's own fonts never
    // enter it.
    const auto collection = listFontconfigFamilies (fonts.config);
    const auto all = names (collection);

    // Families spread over several files (DejaVu Sans with its condensed and light files, Garuda
    // in four styles) are listed once, under their first name.
    EXPECT_EQ (asSet (all).size(), all.size());
    EXPECT_EQ (std::count (all.begin(), all.end(), L"DejaVu Sans"), 1);
    EXPECT_EQ (std::count (all.begin(), all.end(), L"Garuda"), 1);
    // Other names of listed families, such as the condensed DejaVu name and VL Gothic's Japanese
    // name, never appear as families of their own.
    EXPECT_EQ (std::count (all.begin(), all.end(), L"DejaVu Sans Condensed"), 0);
    EXPECT_EQ (std::count (all.begin(), all.end(), L"VL ゴシック"), 0);

    using Set = std::set<std::wstring>;
    // Sets are compared where a language has several families, because fontconfig's order among
    // them is not pinned here. Languages with a single family compare vectors.
    EXPECT_EQ (asSet (listFontFamiliesForLocale (L"ja-JP", collection)), (Set { L"VL Gothic", L"VL PGothic" }));
    EXPECT_EQ (asSet (listFontFamiliesForLocale (L"ko-KR", collection)),
               (Set { L"Bandal", L"Bangwool", L"Eunjin", L"Eunjin Nakseo", L"Guseul" }));
    EXPECT_EQ (listFontFamiliesForLocale (L"zh-CN", collection), std::vector<std::wstring> { L"AR PL SungtiL GB" });
    EXPECT_EQ (listFontFamiliesForLocale (L"zh-TW", collection), std::vector<std::wstring> { L"AR PL Mingti2L Big5" });
    EXPECT_EQ (listFontFamiliesForLocale (L"th-TH", collection), std::vector<std::wstring> { L"Garuda" });
    EXPECT_TRUE (listFontFamiliesForLocale (L"de-DE", collection).empty());
    // Equality with the full listing shows every family here carries an English name and keeps its
    // collection order.
    EXPECT_EQ (listFontFamiliesForLocale (L"en-US", collection), all);

    // What start-up then chooses.
    EXPECT_EQ (chooseUiFontForLanguage (L"th-TH", listFontFamiliesForLocale (L"th-TH", collection)), L"Garuda");
    // With a single listed family for the language, that family is the choice.
    EXPECT_EQ (chooseUiFontForLanguage (L"zh-CN", listFontFamiliesForLocale (L"zh-CN", collection)), L"AR PL SungtiL GB");
    EXPECT_EQ (chooseUiFontForLanguage (L"de-DE", listFontFamiliesForLocale (L"de-DE", collection)), L"");
}

// Under a Chinese, Japanese or Korean locale fontconfig lists a family's local name first
// ("VL ゴシック" before "VL Gothic"), and JUCE draws nothing for that name. fontconfig reads the
// locale once per process, so each locale is tried in a process of its own.
TEST (UiFontChoice, underCjkLocalesFamiliesAreNamedAsJuceDrawsThem)
{
    // The threadsafe style starts the test binary afresh for each child instead of forking. So
    // fontconfig and JUCE in the child have not yet read any locale when takeLocaleFromLangOnly
    // sets it.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    struct Case
    {
        const char* lang;
        const wchar_t* tag;
        const char* fontFile;    // a file of a family with a name in the language
        const wchar_t* localName; // its name in the language, which fontconfig must list first
        std::set<std::wstring> expected;
    };

    const Case cases[] = {
        { "ja_JP.UTF-8", L"ja-JP", "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", L"VL ゴシック",
          { L"VL Gothic", L"VL PGothic" } },
        { "zh_CN.UTF-8", L"zh-CN", "/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf", L"文鼎ＰＬ简报宋",
          { L"AR PL SungtiL GB" } },
        { "zh_TW.UTF-8", L"zh-TW", "/usr/share/fonts/truetype/arphic-bsmi00lp/bsmi00lp.ttf", L"文鼎ＰＬ細上海宋",
          { L"AR PL Mingti2L Big5" } },
        { "ko_KR.UTF-8", L"ko-KR", "/usr/share/fonts/truetype/alee/Bandal.ttf", L"반달",
          { L"Bandal", L"Bangwool", L"Eunjin", L"Eunjin Nakseo", L"Guseul" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lang);

        // Runs in a fresh process; says what went wrong on stderr and exits non-zero.
        const auto check = [&c]
        {
            // This must come before any fontconfig or JUCE call in the child, since the locale is
            // read once per process.
            takeLocaleFromLangOnly (c.lang);

            // Failures are gathered rather than asserted, because the parent sees only the child's
            // exit code and stderr.
            std::string problems;
            TestFontConfiguration fonts (packagedFolders());

            // The situation users meet: fontconfig's first name is the local one.
            const std::unique_ptr<FcPattern, decltype (&FcPatternDestroy)> pattern (FcPatternCreate(), FcPatternDestroy);
            // The pattern matches only the given file, and the object set asks for family values
            // alone. A single-face file must give exactly one pattern, and its first family value
            // is compared with the local name.
            FcPatternAddString (pattern.get(), FC_FILE, reinterpret_cast<const FcChar8*> (c.fontFile));
            const std::unique_ptr<FcObjectSet, decltype (&FcObjectSetDestroy)> objects (FcObjectSetBuild (FC_FAMILY, nullptr),
                                                                                        FcObjectSetDestroy);
            const std::unique_ptr<FcFontSet, decltype (&FcFontSetDestroy)> found (
                FcFontList (fonts.config, pattern.get(), objects.get()), FcFontSetDestroy);
            FcChar8* first = nullptr;

            // This confirms the child really reproduces the local-name-first situation; without
            // it, the checks below could pass under a Latin-first listing.
            if (found == nullptr || found->nfont != 1
                || FcPatternGetString (found->fonts[0], FC_FAMILY, 0, &first) != FcResultMatch
                || juce::String (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (first))) != juce::String (c.localName))
                problems += "fontconfig does not list the local name first; ";

            const auto collection = listFontconfigFamilies (fonts.config);
            const auto juceFamilies = juce::Font::findAllTypefaceNames();

            // The second argument of contains is ignoreCase, so the names must match JUCE's
            // exactly, case included.
            for (const auto& family : collection)
                if (! juceFamilies.contains (juce::String (family.name.c_str()), false))
                    problems += "listed family unknown to JUCE: " + juce::String (family.name.c_str()).toStdString() + "; ";

            const auto families = listFontFamiliesForLocale (c.tag, collection);

            if (asSet (families) != c.expected)
                problems += "wrong families for the language; ";

            // What start-up makes the UI typeface must draw the language's captions.
            const auto chosen = chooseUiFontForLanguage (c.tag, families);
            // The font's height is 14, so a drawn caption narrower than 14 units is treated as not
            // drawn.
            const juce::Font font (juce::String (chosen.c_str()), 14.0f, juce::Font::plain);
            const juce::String caption (getLocalisedString (L"IDS_OPEN", c.tag).c_str());
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, caption, 0.0f, 0.0f);
            juce::Path outline;
            glyphs.createPath (outline);

            // The chosen family must also be one of the expected ones, so a family that happens to
            // draw the caption still fails if it was not meant for the language.
            if (c.expected.count (chosen) != 1 || outline.getBounds().getWidth() < 14.0f)
                problems += "chosen font \"" + juce::String (chosen.c_str()).toStdString() + "\" does not draw \""
                          + caption.toStdString() + "\"; ";

            // std::_Exit skips stdio flushing, atexit handlers and static destructors, so the
            // report is flushed first.
            std::cerr << problems << std::flush;
            std::_Exit (problems.empty() ? 0 : 1);
        };

        // The empty regex matches any stderr, so only the exit code decides; on failure the
        // child's stderr with the problems is shown.
        EXPECT_EXIT (check(), testing::ExitedWithCode (0), "");
    }
}

// Debian's Thai fonts carry only Latin names; the families covering Thai stand in, and a plain
// one that JUCE draws becomes the UI font. Korean gets a plain family over the decorative ones.
// Each locale in a process of its own, as fontconfig reads it once.
TEST (UiFontChoice, underEachLocaleAPlainFamilyThatDrawsTheCaptions)
{
    // As above, each child starts fresh, so fontconfig reads this case's LANG.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    struct Case
    {
        const char* lang;
        const wchar_t* tag;
        std::vector<std::string> folders;
        const wchar_t* chosen;
        std::vector<std::wstring> listed;    // among the families for the language
        std::vector<std::wstring> notListed; // not among them
    };

    const std::string fonts = "/usr/share/fonts/truetype/";
    const std::vector<std::string> thai { fonts + "tlwg", fonts + "dejavu" };
    const std::vector<std::string> korean { fonts + "alee", fonts + "nanum", fonts + "dejavu" };

    // The en_US rows show the choice follows the tag passed in, not the process locale. The last
    // row has only DejaVu Sans, which covers no Thai, so nothing is listed and the marker comes
    // back.
    const Case cases[] = {
        { "th_TH.UTF-8", L"th-TH", thai, L"Loma", { L"Garuda", L"Purisa", L"Waree" }, { L"DejaVu Sans" } },
        // the key file's choice under an English locale
        { "en_US.UTF-8", L"th-th", thai, L"Loma", { L"Garuda", L"Purisa" }, { L"DejaVu Sans" } },
        { "ko_KR.UTF-8", L"ko-KR", korean, L"NanumBarunGothic", { L"Bandal", L"Eunjin" }, { L"DejaVu Sans" } },
        { "en_US.UTF-8", L"ko-kr", korean, L"NanumBarunGothic", { L"Bandal" }, {} },
        { "ja_JP.UTF-8", L"ja-JP", { fonts + "vlgothic", fonts + "dejavu" }, L"VL PGothic", { L"VL Gothic" }, {} },
        { "th_TH.UTF-8", L"th-TH", { fonts + "dejavu" }, L"ERROR_FONT_NOT_FOUND", {}, { L"DejaVu Sans" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.lang) + " " + juce::String (c.tag).toStdString());

        const auto check = [&c]
        {
            takeLocaleFromLangOnly (c.lang);

            std::string problems;
            TestFontConfiguration configuration (c.folders);
            const auto collection = listFontconfigFamilies (configuration.config);
            const auto families = listFontFamiliesForLocale (c.tag, collection);
            // These three calls are the same chain start-up runs: list, filter, choose.
            const auto chosen = chooseUiFontForLanguage (c.tag, families);

            if (chosen != c.chosen)
                problems += "chose \"" + juce::String (chosen.c_str()).toStdString() + "\"; ";

            for (const auto& name : c.listed)
                if (std::find (families.begin(), families.end(), name) == families.end())
                    problems += "\"" + juce::String (name.c_str()).toStdString() + "\" not listed; ";

            for (const auto& name : c.notListed)
                if (std::find (families.begin(), families.end(), name) != families.end())
                    problems += "\"" + juce::String (name.c_str()).toStdString() + "\" listed; ";

            // ERROR_FONT_NOT_FOUND names no family, so the JUCE and drawing checks are skipped for
            // it.
            if (chosen != L"ERROR_FONT_NOT_FOUND")
            {
                // As in the CJK test, the family name must match JUCE's exactly, case included.
                if (! juce::Font::findAllTypefaceNames().contains (juce::String (chosen.c_str()), false))
                    problems += "JUCE does not know the chosen family; ";

                const juce::Font font (juce::String (chosen.c_str()), 14.0f, juce::Font::plain);
                const juce::String caption (getLocalisedString (L"IDS_LOCALENHANCE", c.tag).c_str());

                // Each non-space letter must have an outline of its own, not the placeholder box,
                // which is stricter than the width check used for the CJK captions.
                if (! drawsEveryLetter (font, caption))
                    problems += "the chosen family does not draw \"" + caption.toStdString() + "\"; ";
            }

            std::cerr << problems << std::flush;
            std::_Exit (problems.empty() ? 0 : 1);
        };

        EXPECT_EXIT (check(), testing::ExitedWithCode (0), "");
    }
}

TEST (UiFontChoice, familiesJuceCannotDrawAreLeftOut)
{
    // The copies below give each family a different file name or extension while fontconfig sees
    // the same fonts.
    testing_support::TemporaryFolder folder;
    const juce::File alee ("/usr/share/fonts/truetype/alee");
    ASSERT_TRUE (alee.isDirectory());

    // Font files are told apart by content, so a renamed .ttf is a one-font collection to
    // fontconfig, but invisible to JUCE's scan. Extensions compare without regard to case.
    ASSERT_TRUE (alee.getChildFile ("Bandal.ttf").copyFileTo (folder.folder.getChildFile ("Bandal.ttc")));
    ASSERT_TRUE (alee.getChildFile ("Eunjin.ttf").copyFileTo (folder.folder.getChildFile ("Eunjin.ttf")));
    ASSERT_TRUE (alee.getChildFile ("Guseul.ttf").copyFileTo (folder.folder.getChildFile ("Guseul.TTF")));
    ASSERT_TRUE (alee.getChildFile ("Bangwool.ttf").copyFileTo (folder.folder.getChildFile ("Bangwool")));
    // A family with a collection file and a plain file is drawable.
    ASSERT_TRUE (alee.getChildFile ("EunjinNakseo.ttf").copyFileTo (folder.folder.getChildFile ("a.ttc")));
    ASSERT_TRUE (alee.getChildFile ("EunjinNakseo.ttf").copyFileTo (folder.folder.getChildFile ("b.otf")));

    // Only the temporary folder is scanned, so the collection holds just these copies.
    TestFontConfiguration fonts ({ folder.folder.getFullPathName().toStdString() });
    const auto collection = listFontconfigFamilies (fonts.config);

    using Set = std::set<std::wstring>;
    // Eunjin and Guseul keep extensions JUCE scans, .TTF included. Bandal as .ttc and Bangwool
    // without an extension are dropped. Eunjin Nakseo stays because b.otf is visible.
    EXPECT_EQ (asSet (names (collection)), (Set { L"Eunjin", L"Guseul", L"Eunjin Nakseo" }));
    // Every remaining family is Korean, so the ko-KR listing equals the whole collection.
    EXPECT_EQ (asSet (listFontFamiliesForLocale (L"ko-KR", collection)), (Set { L"Eunjin", L"Guseul", L"Eunjin Nakseo" }));
}

TEST (UiFontChoice, defaultListingUsesFontconfigsConfiguration)
{
    TestFontConfiguration fonts (packagedFolders(), thaiNameRule);

    {
        // Pointing FONTCONFIG_FILE at the test's file and reinitialising rebuilds fontconfig's
        // default configuration from it. The overload of listFontFamiliesForLocale that takes no
        // collection then sees these fonts.
        ScopedEnvironmentVariable configFile ("FONTCONFIG_FILE", fonts.file.getFullPathName().toStdString());
        ASSERT_TRUE (FcInitReinitialize());
        EXPECT_EQ (asSet (listFontFamiliesForLocale (L"ja-JP")), (std::set<std::wstring> { L"VL Gothic", L"VL PGothic" }));
        // Garuda is found through the name that thaiNameRule adds during the scan.
        EXPECT_EQ (listFontFamiliesForLocale (L"th-TH"), std::vector<std::wstring> { L"Garuda" });
    }

    // Once the variable is restored, the default configuration is rebuilt again, so later tests
    // see the machine's fonts; the result is not checked here.
    FcInitReinitialize();
}

TEST (UiFontChoice, emptyFontConfigurationListsNothing)
{
    TestFontConfiguration fonts ({});
    // With no fonts, a language that needs one gets the ERROR_FONT_NOT_FOUND marker, unlike the
    // empty string of languages that need none.
    EXPECT_TRUE (listFontconfigFamilies (fonts.config).empty());
    EXPECT_EQ (chooseUiFontForLanguage (L"ja-JP", listFontFamiliesForLocale (L"ja-JP", listFontconfigFamilies (fonts.config))),
               L"ERROR_FONT_NOT_FOUND");
}
