/*
 * Splits text into runs by the face that holds each character, has each run measured and laid out
 * by that face, and tags every glyph number with its face's index above bit 21, so that outline
 * and edge-table requests go back to that face, scaled to the UI face's em square. splitIntoRuns
 * picks faces through faceFor, which caches answers per block of 256 code points, and findFaceFor,
 * which may append a fallback face. faceAt hands out a copy of a face under the lock, so drawing
 * never reads the vector while it grows.
 */
#include "ui/FallbackTypeface.h"

namespace
{
constexpr int faceShift = 21; // above every code point, which JUCE's FreeType faces number glyphs by
constexpr int glyphMask = (1 << faceShift) - 1;

// Face 2 and glyph 0x41 give (2 << 21) | 0x41 = 0x400041; face 0, the UI face, leaves numbers as
// they were.
int glyphOfFace (size_t face, int glyph)
{
    return static_cast<int> (face << faceShift) | glyph;
}

std::wstring toWide (const juce::String& text)
{
    return text.toWideCharPointer();
}
} // namespace

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr ui, std::shared_ptr<const FontCoverage> fontCoverage)
    : juce::Typeface (ui->getName(), ui->getStyle()),
      uiFace (std::move (ui)),
      coverage (std::move (fontCoverage))
{
    // Index 0 is the UI face at scale 1; when the coverage knows no matching face, inCoverage is
    // empty and faceFor keeps every character on this face.
    faces.push_back ({ uiFace, coverage->findFace (toWide (getName()), toWide (getStyle())), 1.0f });
}

FallbackTypeface::~FallbackTypeface() = default;

float FallbackTypeface::getAscent() const { return uiFace->getAscent(); }
float FallbackTypeface::getDescent() const { return uiFace->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return uiFace->getHeightToPointsFactor(); }
bool FallbackTypeface::isHinted() const { return uiFace->isHinted(); }

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    const auto runs = splitIntoRuns (text);

    // No runs means the UI face holds everything, so the width is exactly the UI face's own.
    if (runs.empty())
        return uiFace->getStringWidth (text);

    float width = 0.0f;

    for (const auto& run : runs)
        if (const auto face = faceAt (run.face))
            width += face->typeface->getStringWidth (run.text) * face->scale;

    return width;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    const auto runs = splitIntoRuns (text);

    if (runs.empty())
    {
        uiFace->getGlyphPositions (text, glyphs, xOffsets);
        return;
    }

    float x = 0.0f;
    // xOffsets holds one entry more than glyphs, starting at 0; each run's own offsets also start
    // at 0, so runOffsets[i + 1] is where glyph i ends within its run.
    xOffsets.add (x);

    for (const auto& run : runs)
    {
        const auto face = faceAt (run.face);

        if (! face)
            continue;

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        face->typeface->getGlyphPositions (run.text, runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add (glyphOfFace (run.face, runGlyphs.getUnchecked (i)));
            xOffsets.add (x + runOffsets[i + 1] * face->scale);
        }

        // A run's last offset is its full width, which moves x to where the next run starts.
        x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast() * face->scale;
    }
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    // The bits above faceShift pick the face; the masked bits are that face's own glyph number.
    const auto face = faceAt (static_cast<size_t> (glyphNumber >> faceShift));

    if (! face || ! face->typeface->getOutlineForGlyph (glyphNumber & glyphMask, path))
        return false;

    if (face->scale != 1.0f)
        path.applyTransform (juce::AffineTransform::scale (face->scale));

    return true;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    if (const auto face = faceAt (static_cast<size_t> (glyphNumber >> faceShift)))
        return face->typeface->getEdgeTableForGlyph (glyphNumber & glyphMask,
                                                     juce::AffineTransform::scale (face->scale).followedBy (transform),
                                                     fontHeight * face->scale);

    return nullptr;
}

std::vector<FallbackTypeface::Run> FallbackTypeface::splitIntoRuns (const juce::String& text)
{
    // Held for the whole split, since faceFor fills the cache and may append to faces.
    const std::lock_guard<std::mutex> guard (lock);
    auto t = text.getCharPointer();

    // Most texts are the UI face's alone: they are passed on whole, without copies.
    while (! t.isEmpty() && faceFor (*t) == 0)
        ++t;

    if (t.isEmpty())
        return {};

    std::vector<Run> runs;
    // The UI-face stretch skipped above becomes the first run, with face 0.
    auto runStart = text.getCharPointer();
    size_t runFace = 0;

    while (! t.isEmpty())
    {
        const auto here = t;
        const auto face = faceFor (t.getAndAdvance());

        if (face != runFace)
        {
            // For "aก", the loop starts at 'ก' with face 1: run {0, "a"} is pushed; a text
            // starting with another face's character pushes no empty run here.
            if (here != runStart)
                runs.push_back ({ runFace, juce::String (runStart, here) });

            runStart = here;
            runFace = face;
        }
    }

    // The run still open at the end is always pushed.
    runs.push_back ({ runFace, juce::String (runStart, t) });
    return runs;
}

size_t FallbackTypeface::faceFor (juce::juce_wchar character)
{
    // Control characters are the layout's business, not a face's: they stay with the UI face.
    if (character < 0x20 || ! faces.front().inCoverage)
        return 0;

    const auto code = static_cast<uint32_t> (character);
    // U+0E01 lands in block 0x0E at entry 0x01; a new block is filled with unknown so that each
    // entry is worked out once.
    auto [block, added] = faceByBlock.try_emplace (code >> 8);

    if (added)
        block->second.fill (unknown);

    auto& face = block->second[code & 0xff];

    if (face == unknown)
        face = static_cast<uint8_t> (findFaceFor (character));

    return face;
}

size_t FallbackTypeface::findFaceFor (juce::juce_wchar character)
{
    const auto code = static_cast<char32_t> (character);

    // The UI face first, then the faces already taken on, so that a text keeps to few faces.
    for (size_t face = 0; face < faces.size(); ++face)
        if (faces[face].inCoverage && coverage->covers (*faces[face].inCoverage, code))
            return face;

    // Capping faces at 255 keeps every index below unknown, so it fits the uint8_t cache without
    // being mistaken for unknown.
    if (faces.size() >= unknown)
        return 0;

    for (const auto& family : coverage->familiesCovering (code))
    {
        const juce::String name (family.c_str());

        // A family fontconfig knows but JUCE's own scan does not (another folder) draws nothing.
        if (juce::Font::findAllTypefaceStyles (name).isEmpty())
            continue;

        const auto coverageFace = coverage->findFace (family, toWide (getStyle()));

        if (! coverageFace || ! coverage->covers (*coverageFace, code))
            continue;

        // A UI face at 0.8 em per height and a fallback at 0.6 give a scale of about 1.33.
        const auto scale = coverage->emPerHeight (*faces.front().inCoverage) / coverage->emPerHeight (*coverageFace);
        faces.push_back ({ juce::Typeface::createSystemTypefaceFor (juce::Font (name, getStyle(), 1.0f)), coverageFace, scale });
        return faces.size() - 1;
    }

    // No family helps: the UI face's missing-glyph box is drawn, and the cache keeps this search
    // from running again.
    return 0;
}

std::optional<FallbackTypeface::DrawingFace> FallbackTypeface::faceAt (size_t index) const
{
    const std::lock_guard<std::mutex> guard (lock);

    if (index < faces.size())
        return faces[index];

    return std::nullopt;
}
