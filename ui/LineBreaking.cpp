/*
 * Breaks text into lines that are no wider than a given pixel width. ICU's line iterator supplies
 * the break opportunities, and brokenParagraph cuts each paragraph (a stretch with no line feed)
 * into pieces at them. LineFiller packs those pieces greedily and splits any piece that is too
 * wide at ICU character-cluster boundaries. withLinesBrokenEvenly then binary-searches for the
 * narrowest width that keeps the same line count.
 */
#include "ui/LineBreaking.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace
{
icu::UnicodeString toIcu (const juce::String& text)
{
    const auto utf32 = text.toUTF32();
    // fromUTF32 takes a code-point count, and juce::String::length gives exactly that, so the
    // whole text converts.
    return icu::UnicodeString::fromUTF32 (reinterpret_cast<const UChar32*> (utf32.getAddress()), text.length());
}

enum class BreakKind
{
    line,
    character
};

// The boundaries that `kind` finds inside the text, as character indices of the juce::String
// (ICU counts UTF-16 units, which differ past the Basic Multilingual Plane).
std::vector<int> boundariesInside (const juce::String& text, BreakKind kind)
{
    std::vector<int> result;

    if (text.isEmpty())
        return result;

    const auto icuText = toIcu (text);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::BreakIterator> iterator (
        kind == BreakKind::line ? icu::BreakIterator::createLineInstance (icu::Locale::getRoot(), status)
                                : icu::BreakIterator::createCharacterInstance (icu::Locale::getRoot(), status));

    // If ICU cannot build the iterator, no boundaries are reported, and callers keep the text as
    // one unbroken piece.
    if (U_FAILURE (status) || iterator == nullptr)
        return result;

    iterator->setText (icuText);

    int previousUnit = 0, characters = 0;

    // The unit < length test leaves out the final boundary at the text's end, so every reported
    // index lies strictly inside the text.
    for (auto unit = iterator->next(); unit != icu::BreakIterator::DONE && unit < icuText.length();
         unit = iterator->next())
    {
        // Converts UTF-16 positions into character counts step by step. For example, "a😀b" has
        // boundaries at units 1 and 3, which become characters 1 and 2.
        characters += icuText.countChar32 (previousUnit, unit - previousUnit);
        previousUnit = unit;
        result.push_back (characters);
    }

    return result;
}

float widthOf (const juce::String& line, const juce::Font& font)
{
    return font.getStringWidthFloat (line.trimEnd());
}

// Lines of one paragraph (no line feeds in it), each as wide as fits.
class LineFiller
{
public:
    LineFiller (const juce::Font& fontToUse, float widthToFill) : font (fontToUse), maxWidth (widthToFill) {}

    void add (const juce::String& piece)
    {
        // Trailing blanks are trimmed before measuring, so a space ending the piece costs no
        // width.
        if (widthOf (current + piece, font) <= maxWidth)
        {
            current += piece;
            return;
        }

        finishLine();

        // The current line has been closed; the piece starts the next line if it fits there on its
        // own.
        if (widthOf (piece, font) <= maxWidth)
        {
            current = piece;
            return;
        }

        // Too wide alone: between its characters, keeping a letter and its marks together.
        int start = 0;

        for (const auto end : boundariesInside (piece, BreakKind::character))
        {
            const auto cluster = piece.substring (start, end);
            start = end;

            // A cluster starts a new line only when the line already holds something. A single
            // cluster wider than maxWidth therefore still lands on a line of its own.
            if (current.isNotEmpty() && widthOf (current + cluster, font) > maxWidth)
                finishLine();

            current += cluster;
        }

        // The text after the last inner boundary is the final cluster, and it is placed by the
        // same rule.
        const auto last = piece.substring (start);

        if (current.isNotEmpty() && widthOf (current + last, font) > maxWidth)
            finishLine();

        current += last;
    }

    juce::StringArray finish()
    {
        finishLine();
        return lines;
    }

private:
    void finishLine()
    {
        // Blanks at a line's end stay: they take no room there, and the text keeps every character.
        if (current.isNotEmpty())
            lines.add (current);

        current.clear();
    }

    // Held by reference, so the filler must not outlive the font it was given.
    const juce::Font& font;
    const float maxWidth;
    juce::StringArray lines;
    juce::String current;
};

juce::StringArray brokenParagraph (const juce::String& paragraph, const juce::Font& font, float maxWidth)
{
    // A blank line stays as one empty line, so joining keeps its line feed. This case is needed
    // because finishLine never adds an empty line.
    if (paragraph.isEmpty())
        return juce::StringArray (juce::String());

    LineFiller filler (font, maxWidth);
    int start = 0;

    for (const auto end : lineBreakOpportunities (paragraph))
    {
        filler.add (paragraph.substring (start, end));
        start = end;
    }

    filler.add (paragraph.substring (start));
    return filler.finish();
}

juce::StringArray brokenLines (const juce::String& text, const juce::Font& font, float maxWidth)
{
    juce::StringArray lines;

    // Each paragraph is free of line feeds, so ICU's mandatory breaks after line feeds never reach
    // the filler.
    for (const auto& paragraph : juce::StringArray::fromLines (text))
        lines.addArray (brokenParagraph (paragraph, font, maxWidth));

    return lines;
}
} // namespace

std::vector<int> lineBreakOpportunities (const juce::String& text)
{
    return boundariesInside (text, BreakKind::line);
}

juce::String withLinesBrokenToWidth (const juce::String& text, const juce::Font& font, float maxWidth)
{
    return brokenLines (text, font, maxWidth).joinIntoString ("\n");
}

juce::String withLinesBrokenEvenly (const juce::String& text, const juce::Font& font, float maxWidth)
{
    // The line count at the full width is the target that the search must not exceed.
    const auto lineCount = brokenLines (text, font, maxWidth).size();

    // Fewer pixels never give fewer lines: the narrowest width that keeps the count is searched.
    auto narrowest = (int) std::floor (maxWidth);
    // The search runs over whole pixels from ceil(maxWidth / 2) to floor(maxWidth); for example, a
    // width of 301.5 gives 151 to 301.
    auto lowest = (int) std::ceil (maxWidth / 2.0f);

    while (lowest < narrowest)
    {
        const auto middle = (lowest + narrowest) / 2;

        // A middle width that needs no more lines becomes the new upper bound; the loop ends when
        // the bounds meet at the narrowest such width.
        if (brokenLines (text, font, (float) middle).size() <= lineCount)
            narrowest = middle;
        else
            lowest = middle + 1;
    }

    // The text is broken again at the width the search found.
    return withLinesBrokenToWidth (text, font, juce::jmin (maxWidth, (float) narrowest));
}
