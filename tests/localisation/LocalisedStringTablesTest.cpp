/*
 * Pins the built-in string tables. All 23 tables must hold the 41 English keys in the same order,
 * with non-empty one-line texts. The English texts and some telling translations are checked word
 * for word, and the texts each language shares with English must be exactly a listed set. Fixed
 * equalities between keys and between the two Portuguese tables are checked too, along with the
 * preferred font lists of four languages and the empty Thai one.
 */
#include "localisation/LocalisedStringTables.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Pairs a table with its tag only so that failures can name the language.
struct TaggedTable
{
    const char* tag;
    const LocalisedStringTable* table;
};

// The 23 built-in tables, each under its lower-case tag; the loops below visit them in this order.
const TaggedTable allTables[] = {
    { "en-us", &gStringsEnUs }, { "de-de", &gStringsDeDe }, { "pl-pl", &gStringsPlPl }, { "hu-hu", &gStringsHuHu },
    { "tr-tr", &gStringsTrTr }, { "cs-cz", &gStringsCsCz }, { "el-gr", &gStringsElGr }, { "it-it", &gStringsItIt },
    { "fr-fr", &gStringsFrFr }, { "ru-ru", &gStringsRuRu }, { "nl-nl", &gStringsNlNl }, { "es-es", &gStringsEsEs },
    { "pt-pt", &gStringsPtPt }, { "sv-se", &gStringsSvSe }, { "da-dk", &gStringsDaDk }, { "fi-fi", &gStringsFiFi },
    { "nb-no", &gStringsNbNo }, { "ja-jp", &gStringsJaJp }, { "ko-kr", &gStringsKoKr }, { "th-th", &gStringsThTh },
    { "zh-cn", &gStringsZhCn }, { "zh-tw", &gStringsZhTw }, { "pt-br", &gStringsPtBr },
};

// The key table with its English texts, in order.
const std::pair<const wchar_t*, const wchar_t*> englishEntries[] = {
    { L"IDS_OPEN", L"Open" },
    { L"IDS_OPEN_TITLE", L"Please select the image you want to load..." },
    { L"STR_TAVIK_EFFECTS", L"Effect:" },
    { L"IDS_SAVE_TITLE", L"Please input the image name you want to save..." },
    { L"IDS_IMAGE", L"Image" },
    { L"IDS_VIEW", L"View" },
    { L"IDS_COMPARE", L"Compare" },
    { L"IDS_WATERMARK", L"Watermark" },
    { L"IDS_LOCALENHANCE", L"Local Enhance" },
    { L"IDS_INFORMATION", L"Information" },
    { L"IDS_FEEDBACK", L"Feedback" },
    { L"IDS_FEEDBACK_TITLE", L"Please Send the feedback." },
    { L"IDS_FEEDBACK_SUBTITLE", L"Your feedback will help us improve our software." },
    { L"IDS_EMAIL", L"Email:" },
    { L"IDS_NAME", L"Name:" },
    { L"IDS_FEEDBACK_HINT", L"Please input your feedbacks here." },
    { L"IDS_SENDSCREENSHOT", L"Send Screenshot" },
    { L"IDS_ABOUT", L"About" },
    { L"IDS_SEND", L"Send" },
    { L"IDS_CANCEL", L"Cancel" },
    { L"IDS_OK", L"OK" },
    { L"IDS_ERROR_EMPTYCONTENT", L"Empty Content" },
    { L"IDS_ERROR_INPUTFEEDBACK", L"Please input your feedback." },
    { L"IDS_ERROR_EMPTYNAME", L"Empty Name" },
    { L"IDS_ERROR_INPUTNAME", L"Please input your name." },
    { L"IDS_ERROR_INVALIDEMAIL", L"Invalid Email" },
    { L"IDS_ERROR_CHECKEMAIL", L"Please check your email address." },
    { L"IDS_PROCESSING", L"Processing" },
    { L"IDS_INPUT_NAME", L"Please input the image name you want to save..." },
    { L"IDS_SAVE", L"Save" },
    { L"IDS_ROTATE", L"Rotate" },
    { L"IDS_ADJUST", L"Adjust" },
    { L"IDS_SMOOTH", L"Smooth" },
    { L"IDS_TONE", L"Tone" },
    { L"IDS_LOCATE_FACES", L"Locate Faces" },
    { L"IDS_CLOSE", L"close" },
    { L"IDS_MINIMISE", L"minimise" },
    { L"IDS_MAXIMISE", L"maximise" },
    { L"IDS_INVALID_IMAGE", L"Invalid Image" },
    { L"IDS_INVALID_IMAGE_MESSAGE", L"This is an invalid image." },
    { L"IDS_RESOLUTION_LIMIT_X86", L"Your photo resolution is too big for your system. We recommend to use on 64-bit "
                                   L"systems if you want to keep the original quality. We will compress your photo as a "
                                   L"new copy to continue the editing. Do you want to compress the photo and proceed now?" },
};

// Scans the whole table for an exact key and gives a pointer to its text, or null. With a key
// repeated in a table, it returns the first text.
const std::wstring* textOf (const LocalisedStringTable& table, const std::wstring& key)
{
    for (const auto& entry : table)
        if (entry.key == key)
            return &entry.text;

    return nullptr;
}

// Turns an absent key into "<missing>", so the comparisons below fail visibly instead of
// dereferencing null.
std::wstring textOrMissing (const LocalisedStringTable& table, const std::wstring& key)
{
    const auto* text = textOf (table, key);
    return text != nullptr ? *text : L"<missing>";
}
} // namespace

TEST (LocalisedStringTables, everyTableHoldsTheKeyTableInOrder)
{
    size_t total = 0;

    for (const auto& [tag, table] : allTables)
    {
        SCOPED_TRACE (tag);
        // ASSERT ends the whole test at the first table of the wrong size. That happens before the
        // loop below indexes englishEntries by that table's positions.
        ASSERT_EQ (table->size(), std::size (englishEntries));
        total += table->size();

        for (size_t i = 0; i < table->size(); ++i)
        {
            // Keys are compared by position, so a table with the right keys in another order fails
            // as well.
            EXPECT_EQ ((*table)[i].key, englishEntries[i].first) << "entry " << i;
            EXPECT_FALSE ((*table)[i].text.empty()) << "entry " << i;

            // One line of Basic Multilingual Plane characters.
            for (const auto unit : (*table)[i].text)
                EXPECT_TRUE (unit >= 0x20 && unit <= 0xffff && unit != 0x7f && ! (unit >= 0x80 && unit < 0xa0)
                             && ! (unit >= 0xd800 && unit <= 0xdfff))
                    << "entry " << i << " holds U+" << std::hex << int (unit);
        }
    }

    // 41 keys in each of 23 tables gives 41 × 23 = 943. The sum is fixed here and does not depend
    // on englishEntries, so adding or dropping a key there and in every table still fails this
    // line.
    EXPECT_EQ (total, 943u);
}

// Looks each English text up by key, so this checks contents while the test above checks order.
TEST (LocalisedStringTables, englishTexts)
{
    for (size_t i = 0; i < std::size (englishEntries); ++i)
        EXPECT_EQ (textOrMissing (gStringsEnUs, englishEntries[i].first), englishEntries[i].second);
}

TEST (LocalisedStringTables, tellingRowsOfTheOtherLanguages)
{
    struct Row
    {
        const LocalisedStringTable* table;
        const char* tag;
        const wchar_t* open;
        const wchar_t* smooth;
        const wchar_t* tone;
        // The keys whose text in this table equals the English text; it must match exactly.
        std::set<std::wstring> sameAsEnglish;
    };

    // Each row pins the texts of three keys and then lists the only keys whose text may equal
    // English. An empty set means every text of that language differs from English.
    const Row rows[] = {
        { &gStringsDeDe, "de-de", L"Öffnen", L"Glätten", L"Gesichtston", { L"IDS_INFORMATION", L"IDS_FEEDBACK", L"IDS_NAME" } },
        { &gStringsPlPl, "pl-pl", L"Otwórz", L"Gładkie", L"Dźwięk", {} },
        { &gStringsHuHu, "hu-hu", L"Nyit", L"Sima", L"Hang", {} },
        { &gStringsTrTr, "tr-tr", L"Açık", L"Pürüzsüz", L"Sesi", {} },
        { &gStringsCsCz, "cs-cz", L"Otevřít", L"Hladké", L"Tón", {} },
        { &gStringsElGr, "el-gr", L"Ανοίξετε", L"Ομαλή", L"Τόνο", {} },
        { &gStringsItIt, "it-it", L"aperto", L"liscio", L"tono", {} },
        { &gStringsFrFr, "fr-fr", L"garder l'esprit ouvert", L"lisse", L"ton", {} },
        { &gStringsRuRu, "ru-ru", L"Открыть", L"Гладкой", L"Тон", {} },
        { &gStringsNlNl, "nl-nl", L"Open", L"Glad", L"Toon", { L"IDS_OPEN", L"STR_TAVIK_EFFECTS", L"IDS_FEEDBACK", L"IDS_OK" } },
        { &gStringsEsEs, "es-es", L"Abrir", L"Suave", L"Tono", { L"IDS_WATERMARK" } },
        { &gStringsPtPt, "pt-pt", L"Aberto", L"Liso", L"Tom", { L"IDS_FEEDBACK", L"IDS_EMAIL" } },
        { &gStringsSvSe, "sv-se", L"Öppna", L"Smidig", L"Tonar", { L"IDS_INFORMATION", L"IDS_FEEDBACK", L"IDS_EMAIL" } },
        { &gStringsDaDk, "da-dk", L"Åbne", L"Glat", L"Tone", { L"IDS_FEEDBACK", L"IDS_SEND", L"IDS_TONE" } },
        { &gStringsFiFi, "fi-fi", L"Avaa", L"Sileä", L"Sävy", {} },
        { &gStringsNbNo, "nb-no", L"Åpne", L"Glatt", L"Tone", { L"IDS_EMAIL", L"IDS_TONE" } },
        { &gStringsJaJp, "ja-jp", L"開く", L"スムーズ", L"トーン", { L"IDS_OK" } },
        { &gStringsKoKr, "ko-kr", L"열기", L"부드러운", L"톤", {} },
        { &gStringsThTh, "th-th", L"เปิด", L"เรียบ", L"โทน", {} },
        { &gStringsZhCn, "zh-cn", L"打开", L"磨皮", L"美白", {} },
        { &gStringsZhTw, "zh-tw", L"打開", L"磨皮", L"美白", {} },
        { &gStringsPtBr, "pt-br", L"Aberto", L"Liso", L"Tom", { L"IDS_FEEDBACK", L"IDS_EMAIL" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.tag);
        EXPECT_EQ (textOrMissing (*row.table, L"IDS_OPEN"), row.open);
        EXPECT_EQ (textOrMissing (*row.table, L"IDS_SMOOTH"), row.smooth);
        EXPECT_EQ (textOrMissing (*row.table, L"IDS_TONE"), row.tone);

        // Every other row holds a text of its own.
        std::set<std::wstring> same;

        // Collects every key in this table whose text equals the English text of the same key.
        // Comparing the whole set fails on a key missing from the list as much as on an extra one.
        for (const auto& entry : *row.table)
            if (const auto* english = textOf (gStringsEnUs, entry.key); english != nullptr && *english == entry.text)
                same.insert (entry.key);

        EXPECT_EQ (same, row.sameAsEnglish);
    }
}

TEST (LocalisedStringTables, fixedEqualities)
{
    EXPECT_EQ (textOrMissing (gStringsDeDe, L"IDS_ABOUT"), L"Über Lumetta");
    // In German the feedback hint and the empty-feedback error share one text.
    EXPECT_EQ (textOrMissing (gStringsDeDe, L"IDS_ERROR_INPUTFEEDBACK"), textOrMissing (gStringsDeDe, L"IDS_FEEDBACK_HINT"));

    // IDS_INPUT_NAME and IDS_SAVE_TITLE share a text in every table, English included, where both
    // read the same prompt.
    for (const auto& [tag, table] : allTables)
        EXPECT_EQ (textOrMissing (*table, L"IDS_INPUT_NAME"), textOrMissing (*table, L"IDS_SAVE_TITLE")) << tag;

    // Equal sizes, together with the order test above, make index i the same key in both tables.
    ASSERT_EQ (gStringsPtBr.size(), gStringsPtPt.size());

    for (size_t i = 0; i < gStringsPtBr.size(); ++i)
    {
        // Brazilian and European Portuguese may differ only in the resolution warning; every other
        // row must be identical.
        if (gStringsPtBr[i].key != L"IDS_RESOLUTION_LIMIT_X86")
        {
            EXPECT_EQ (gStringsPtBr[i].text, gStringsPtPt[i].text) << "entry " << i;
        }
    }
}

TEST (LocalisedStringTables, preferredFontLists)
{
    using List = std::vector<std::wstring>;
    // The vectors compare element by element, so the order of fonts matters.
    EXPECT_EQ (gPreferredFontsZhCn, (List { L"SimSun", L"NSimSun", L"Microsoft YaHei", L"Microsoft YaHei UI", L"KaiTi_GB2312" }));
    EXPECT_EQ (gPreferredFontsZhTw, (List { L"Microsoft JhengHei", L"Microsoft JhengHei UI", L"MingLiU-ExtB", L"PMingLiU-ExtB", L"MingLiU_HKSCS-ExtB" }));
    EXPECT_EQ (gPreferredFontsJaJp, (List { L"MS Gothic", L"MS UI Gothic", L"MS PGothic", L"Yu Gothic" }));
    EXPECT_EQ (gPreferredFontsKoKr, (List { L"Malgun Gothic" }));
    // The empty Thai list is pinned as well as the four filled ones.
    EXPECT_TRUE (gPreferredFontsThTh.empty());
}
