#pragma once

#include "localisation/FontCoverage.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

// A typeface that draws each character with the UI face where that face holds it, and otherwise
// with an installed face that does: one already in use when it can, else the first family
// fontconfig prefers. A character no face holds keeps the UI face's missing-glyph box. Ascent,
// descent and point size are the UI face's, so lines keep their height, and a text the UI face
// holds entirely is measured and drawn exactly as by the UI face alone. Another face draws at
// the UI face's point size (the same em square), not at its own idea of the font height, which
// would make Thai, with its tall ascender and descender, tiny beside Latin letters.
//
// Glyph numbers carry the drawing face above bit 21: the UI face's glyphs keep their numbers.
// Safe to use from several threads.
class FallbackTypeface : public juce::Typeface
{
public:
    // `uiFace` numbers its glyphs below 2^21, as JUCE's FreeType typefaces do (by character).
    FallbackTypeface (juce::Typeface::Ptr uiFace, std::shared_ptr<const FontCoverage> coverage);
    ~FallbackTypeface() override;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;
    bool isHinted() const override;

private:
    struct Run
    {
        size_t face;
        juce::String text;
    };

    struct DrawingFace
    {
        juce::Typeface::Ptr typeface;
        std::optional<size_t> inCoverage; // the face in `coverage`
        float scale;                      // from its own normalised size to the UI face's
    };

    // The text cut where the drawing face changes; nothing when the UI face holds it all.
    std::vector<Run> splitIntoRuns (const juce::String& text);
    size_t faceFor (juce::juce_wchar character);
    size_t findFaceFor (juce::juce_wchar character);
    std::optional<DrawingFace> faceAt (size_t index) const;

    const juce::Typeface::Ptr uiFace;
    const std::shared_ptr<const FontCoverage> coverage;

    mutable std::mutex lock;
    std::vector<DrawingFace> faces;                         // the UI face first, then fallbacks as found
    static constexpr uint8_t unknown = 0xff;                // also the limit on the number of faces
    std::unordered_map<uint32_t, std::array<uint8_t, 256>> faceByBlock; // per 256 code points

    JUCE_DECLARE_NON_COPYABLE (FallbackTypeface)
};
