#include "localisation/FontCoverage.h"
#include "ui/FontFallbackLookAndFeel.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace
{
struct UiFace
{
    const char* label;
    const char* family; // empty: the framework's own sans-serif choice, as under an English UI
};

void PrintTo (const UiFace& face, std::ostream* out)
{
    *out << face.label;
}

// The outline the family's own typeface gives the character, in the style JUCE picks.
juce::Path outlineIn (const juce::String& family, const juce::String& style, juce::juce_wchar character)
{
    const auto face = juce::Typeface::createSystemTypefaceFor (juce::Font (family, style, 1.0f));
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face->getGlyphPositions (juce::String::charToString (character), glyphs, offsets);
    juce::Path outline;
    face->getOutlineForGlyph (glyphs[0], outline);
    return outline;
}

class FallbackTypefaceTest : public testing::TestWithParam<UiFace>
{
protected:
    void SetUp() override
    {
        if (*GetParam().family != 0)
        {
            ASSERT_FALSE (juce::Font::findAllTypefaceStyles (GetParam().family).isEmpty())
                << GetParam().family << " is missing: install the Debian font packages";
            lookAndFeel.setDefaultSansSerifTypefaceName (GetParam().family);
        }

        typeface = lookAndFeel.getTypefaceForFont (juce::Font (14.0f));
        uiFace = juce::LookAndFeel_V4().getTypefaceForFont (juce::Font (14.0f));

        if (*GetParam().family != 0)
            uiFace = juce::Typeface::createSystemTypefaceFor (juce::Font (GetParam().family, 14.0f, 0));
    }

    FontFallbackLookAndFeel lookAndFeel;
    juce::Typeface::Ptr typeface, uiFace;
};
} // namespace

// Latin, CJK and Thai in one text: every character is drawn with a face that holds it, the UI
// face wherever it does, and none as a missing-glyph box.
TEST_P (FallbackTypefaceTest, drawsEachCharacterWithAFaceThatHoldsIt)
{
    const FontCoverage coverage;
    const auto uiInCoverage = coverage.findFace (uiFace->getName().toWideCharPointer(), uiFace->getStyle().toWideCharPointer());
    ASSERT_TRUE (uiInCoverage);

    const auto text = juce::String (juce::CharPointer_UTF8 ("M\xc3\xbcller \xe5\x86\x99\xe7\x9c\x9f \xe0\xb8\x81\xe0\xb8\xb2"));
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions (text, glyphs, offsets);
    ASSERT_EQ (glyphs.size(), text.length());

    int fromOtherFaces = 0;

    for (int i = 0; i < text.length(); ++i)
    {
        const auto character = text[i];

        if (character == ' ')
            continue;

        SCOPED_TRACE (juce::String::toHexString ((int) character).toStdString());
        juce::Path drawn;
        ASSERT_TRUE (typeface->getOutlineForGlyph (glyphs[i], drawn));
        EXPECT_FALSE (drawn.isEmpty());

        if (coverage.covers (*uiInCoverage, (char32_t) character))
        {
            EXPECT_TRUE (drawn == outlineIn (uiFace->getName(), uiFace->getStyle(), character));
            continue;
        }

        // Another face's letter is drawn at the UI face's point size: the same em square.
        bool fromAFaceThatHoldsIt = false;

        for (const auto& family : coverage.familiesCovering ((char32_t) character))
        {
            const auto face = coverage.findFace (family, uiFace->getStyle().toWideCharPointer());
            ASSERT_TRUE (face);
            const auto scale = coverage.emPerHeight (*uiInCoverage) / coverage.emPerHeight (*face);
            auto scaled = outlineIn (family.c_str(), uiFace->getStyle(), character);
            scaled.applyTransform (juce::AffineTransform::scale (scale));
            fromAFaceThatHoldsIt = fromAFaceThatHoldsIt || drawn == scaled;
        }

        EXPECT_TRUE (fromAFaceThatHoldsIt);
        ++fromOtherFaces;
    }

    // The Thai letters, and the CJK ones under a Latin face, need another face.
    EXPECT_GE (fromOtherFaces, 2);
}

// A text the UI face holds is measured as by the UI face alone, and lines keep its height.
TEST_P (FallbackTypefaceTest, textTheUiFaceHoldsKeepsItsMeasures)
{
    const juce::String text ("Save as \"photo.JPG\"? (1/2)");

    juce::Array<int> glyphs, uiGlyphs;
    juce::Array<float> offsets, uiOffsets;
    typeface->getGlyphPositions (text, glyphs, offsets);
    uiFace->getGlyphPositions (text, uiGlyphs, uiOffsets);

    EXPECT_EQ (glyphs, uiGlyphs);
    EXPECT_EQ (offsets, uiOffsets);
    EXPECT_EQ (typeface->getStringWidth (text), uiFace->getStringWidth (text));
    EXPECT_EQ (typeface->getAscent(), uiFace->getAscent());
    EXPECT_EQ (typeface->getDescent(), uiFace->getDescent());
    EXPECT_EQ (typeface->getName(), uiFace->getName());
}

INSTANTIATE_TEST_SUITE_P (UiFaces, FallbackTypefaceTest,
                          testing::Values (UiFace { "Latin", "" }, UiFace { "Japanese", "VL Gothic" }),
                          [] (const auto& info) { return std::string (info.param.label); });
