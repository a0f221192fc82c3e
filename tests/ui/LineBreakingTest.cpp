#include "ui/LineBreaking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Characters a line may not begin with, and characters it may not end with.
const juce::String noLineStart = utf8 ("」）』】〉》。、，．？！：；ーァィゥェォッャュョ");
const juce::String noLineEnd = utf8 ("「（『【〈《");

std::string pieces (const juce::String& text, const std::vector<int>& breaks)
{
    juce::String shown;
    int start = 0;

    for (const auto end : breaks)
    {
        shown << text.substring (start, end) << "|";
        start = end;
    }

    return (shown + text.substring (start)).toStdString();
}

// The face the program draws each script in: a Latin-only face would measure boxes.
juce::Font faceFor (const char* family)
{
    return juce::Font (family, 16.0f, juce::Font::plain);
}
} // namespace

// Chinese and Japanese break between characters, Thai between words (from ICU's dictionary),
// Latin after spaces only; no line begins with a closing bracket or 。、？, nor ends with an
// opening bracket.
TEST (LineBreaking, OpportunitiesFollowEachLanguagesRules)
{
    struct Case
    {
        const char* what;
        juce::String text;
        std::set<int> required;  // places that must be among the opportunities
        std::set<int> forbidden; // places that must not
        int fewest;              // at least this many opportunities
    };

    const auto ja = utf8 ("「写真.bmp」という名前のファイルは既に存在します。置き換えますか？（はい）");
    const auto zh = utf8 ("此名称不是有效的 UTF-8 文本，因此无法直接使用。");
    // ความ ละเอียด ของ ภาพถ่าย สูง เกิน ไป: 4, 11, 14, 21, 24, 28 characters in.
    const auto th = utf8 ("ความละเอียดของภาพถ่ายสูงเกินไป");
    const auto latin = juce::String ("Please check your address (again), Schlüsselwörter.");

    const Case cases[] = {
        // Not inside "真.bmp」" nor after 「; "名前" may part, but not before 」 or 。 or ？.
        { "ja", ja, { 2, 8, 11, 12, 27, 35 }, { 1, 3, 4, 5, 6, 7, 15, 26, 34, 36, 38 }, 20 },
        { "zh", zh, { 1, 2, 9, 15, 16, 18 }, { 8, 10, 11, 12, 13, 17, 26 }, 15 },
        { "th", th, { 4, 11, 14, 21, 24, 28 }, { 1, 2, 3, 5, 8, 12, 16, 18, 22, 26 }, 6 },
        { "latin", latin, { 7, 13, 18, 26, 35 }, { 1, 3, 8, 20, 27, 40 }, 5 },
    };

    for (const auto& c : cases)
    {
        const auto breaks = lineBreakOpportunities (c.text);
        SCOPED_TRACE (juce::String (c.what).toStdString() + ": " + pieces (c.text, breaks));
        const std::set<int> found (breaks.begin(), breaks.end());

        EXPECT_GE ((int) breaks.size(), c.fewest);
        EXPECT_TRUE (std::is_sorted (breaks.begin(), breaks.end()));

        for (const auto place : c.required)
            EXPECT_EQ (found.count (place), 1u) << "no break at " << place;

        for (const auto place : c.forbidden)
            EXPECT_EQ (found.count (place), 0u) << "a break at " << place;

        for (const auto place : breaks)
        {
            ASSERT_GT (place, 0);
            ASSERT_LT (place, c.text.length());
            EXPECT_FALSE (noLineStart.containsChar (c.text[place])) << "a line would start at " << place;
            EXPECT_FALSE (noLineEnd.containsChar (c.text[place - 1])) << "a line would end at " << place;
        }
    }
}

TEST (LineBreaking, CharactersBeyondTheBasicPlaneCountAsOneEach)
{
    // 𠮷 (U+20BB7) takes two UTF-16 units: the places are characters of the string.
    const auto text = utf8 ("𠮷野家の𠮷田さん");
    const auto breaks = lineBreakOpportunities (text);
    SCOPED_TRACE (pieces (text, breaks));

    ASSERT_FALSE (breaks.empty());
    EXPECT_EQ (breaks.front(), 1);
    EXPECT_LT (breaks.back(), text.length());
}

// Each line fits the width and takes what fits; the lines put together give the text back; a name wider than a line alone is broken between its
// characters, and line feeds in the text stay.
TEST (LineBreaking, LinesFitTheirWidthAndBreakOnlyWhereAllowed)
{
    const auto longName = juce::String ("holiday_photo_from_the_beach_with_the_whole_family_0001.bmp");

    struct Case
    {
        const char* what;
        juce::String text;
        const char* family;
        float width;
        int fewestLines;
        bool breaksInsideWords; // only the name that is wider than a line
    };

    const Case cases[] = {
        { "ja", utf8 ("いただいたフィードバックは、ソフトウェアの改善に役立てさせていただきます。「写真.bmp」を保存できませんでした。置き換えますか？"),
          "VL PGothic", 200.0f, 4, false },
        { "zh", utf8 ("此名称不是有效的 UTF-8 文本，因此无法直接使用。请重命名该文件或选择其他名称。"), "AR PL SungtiL GB", 180.0f, 3, false },
        { "th", utf8 ("ความละเอียดของภาพถ่ายสูงเกินไปสำหรับระบบของคุณ หากต้องการคงคุณภาพต้นฉบับไว้ เราขอแนะนำให้ใช้งานบนระบบ 64 บิต"),
          "Loma", 220.0f, 3, false },
        { "en", "Lumetta could not save the photo because the disk is full. Free some space and try again.",
          "DejaVu Sans", 240.0f, 3, false },
        { "de fits", utf8 ("Bitte prüfen Sie Ihre E-Mail-Adresse."), "DejaVu Sans", 1000.0f, 1, false },
        { "line feeds", utf8 ("第一行。\n第二行。"), "AR PL SungtiL GB", 1000.0f, 2, false },
        { "long name", utf8 ("「") + longName + utf8 ("」を保存できませんでした。"), "VL PGothic", 160.0f, 4, true },
    };

    for (const auto& c : cases)
    {
        const auto font = faceFor (c.family);
        const auto broken = withLinesBrokenToWidth (c.text, font, c.width);
        SCOPED_TRACE (std::string (c.what) + ":\n" + broken.toStdString());
        const auto lines = juce::StringArray::fromLines (broken);

        EXPECT_GE (lines.size(), c.fewestLines);
        EXPECT_EQ (lines.joinIntoString (""), c.text.removeCharacters ("\n"));

        // Where each line starts in the text (blanks dropped at breaks are skipped).
        const auto original = c.text.replace ("\n", " ");
        std::vector<int> starts;

        for (int i = 0, at = 0; i < lines.size(); ++i)
        {
            at = original.indexOf (at, lines[i]);
            ASSERT_GE (at, 0) << lines[i];
            starts.push_back (at);
            at += lines[i].length();
        }

        const auto opportunities = lineBreakOpportunities (original);

        for (int i = 0; i < lines.size(); ++i)
        {
            const auto& line = lines[i];
            EXPECT_FALSE (line.isEmpty());
            EXPECT_LE (font.getStringWidthFloat (line.trimEnd()), c.width) << line;

            if (c.breaksInsideWords || i == 0)
                continue;

            EXPECT_NE (std::find (opportunities.begin(), opportunities.end(), starts[(size_t) i]), opportunities.end())
                << "a line starts inside a word: " << line;
            EXPECT_FALSE (noLineStart.containsChar (line[0])) << line;
            EXPECT_FALSE (noLineEnd.containsChar (lines[i - 1].trimEnd().getLastCharacter())) << lines[i - 1];

            // The line before took what fits: with this line's first piece it would not.
            if (! c.text.containsChar ('\n'))
            {
                const auto firstPieceEnd = std::upper_bound (opportunities.begin(), opportunities.end(), starts[(size_t) i]);
                const auto end = firstPieceEnd == opportunities.end() ? original.length() : *firstPieceEnd;
                const auto longer = original.substring (starts[(size_t) i - 1], end).trimEnd();
                EXPECT_GT (font.getStringWidthFloat (longer), c.width) << lines[i - 1];
            }
        }
    }

    // A text that fits is left exactly as it was.
    const auto fits = utf8 ("Bitte prüfen Sie Ihre E-Mail-Adresse.");
    EXPECT_EQ (withLinesBrokenToWidth (fits, faceFor ("DejaVu Sans"), 1000.0f), fits);
}

// Even lines: as many as the fullest breaking needs, none wider than it allows, and the last
// one not left short.
TEST (LineBreaking, EvenLinesKeepTheCountAndShareTheWidth)
{
    const auto font = faceFor ("VL PGothic");
    const auto text = utf8 ("いただいたフィードバックは、ソフトウェアの改善に役立てさせていただきます。");
    const auto width = font.getStringWidthFloat (text) * 0.6f; // two lines: one full, one short

    const auto full = juce::StringArray::fromLines (withLinesBrokenToWidth (text, font, width));
    const auto even = juce::StringArray::fromLines (withLinesBrokenEvenly (text, font, width));
    SCOPED_TRACE (even.joinIntoString ("\n").toStdString());

    ASSERT_EQ (full.size(), 2);
    ASSERT_EQ (even.size(), 2);
    EXPECT_EQ (even.joinIntoString (""), text);

    const auto first = font.getStringWidthFloat (even[0].trimEnd()), second = font.getStringWidthFloat (even[1]);
    EXPECT_LE (juce::jmax (first, second), width);
    EXPECT_LE (std::abs (first - second), 2.0f * font.getHeight());
    EXPECT_LT (font.getStringWidthFloat (full[1]), font.getStringWidthFloat (full[0]) - 2.0f * font.getHeight());
}
