#pragma once

#include <fontconfig/fontconfig.h>

class FreeTypeFaces;

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Which characters the faces JUCE can draw hold, by fontconfig's coverage tables, and which
// families to draw a character with that a face lacks. Fontconfig's lists are read when it is
// made; what FreeType tells of a face (JUCE's names for it) only when a query needs them, since
// opening every installed face takes a while. Safe to query from several threads.
class FontCoverage
{
public:
    // The drawable faces of `config` (null: fontconfig's current configuration). Without a
    // usable configuration no face is known and nothing is covered.
    explicit FontCoverage (FcConfig* config = nullptr);
    ~FontCoverage();

    FontCoverage (const FontCoverage&) = delete;
    FontCoverage& operator= (const FontCoverage&) = delete;

    // The face JUCE opens for `family` (its FreeType name) in `style`, picked as JUCE picks it:
    // that style in any letter case, else "Regular", else any; nothing when no drawable face of
    // the family is known.
    std::optional<size_t> findFace (const std::wstring& family, const std::wstring& style) const;

    bool covers (size_t face, char32_t character) const;

    // The face's em square as a share of the height JUCE scales it by (1 when unknown): a face
    // drawn beside another at the same point size is scaled by the ratio of theirs.
    float emPerHeight (size_t face) const;

    // The families with a face that holds `character`, each once, in fontconfig's order of
    // preference for sans-serif text in the user's language.
    std::vector<std::wstring> familiesCovering (char32_t character) const;

private:
    struct Face
    {
        FcPattern* font = nullptr;       // owned by `fonts`
        FcCharSet* characters = nullptr; // owned by `fonts`
        std::vector<std::wstring> fontconfigFamilies;
    };

    struct Description
    {
        std::wstring family, style;
        float emPerHeight;
    };

    std::optional<Description> describe (size_t face) const;

    std::unique_ptr<FcFontSet, decltype (&FcFontSetDestroy)> fonts { nullptr, FcFontSetDestroy };
    std::vector<Face> faces;
    std::vector<size_t> preferenceOrder; // indices into faces

    mutable std::mutex freeTypeLock;
    mutable std::unique_ptr<FreeTypeFaces> freeTypeFaces;
};
