#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <optional>
#include <string>
#include <utility>

// What FreeType tells of the faces fontconfig lists, as JUCE's own font scan sees them: the
// family and style names JUCE records and draws by, and the face's size as JUCE scales it. Each
// face file is opened once.
class FreeTypeFaces
{
public:
    struct Description
    {
        std::wstring family;
        std::wstring style;

        // The em square as a share of the height JUCE gives a face (ascender to descender): at
        // one font height, faces draw their letters at sizes in this proportion.
        float emPerHeight;
    };

    FreeTypeFaces();
    ~FreeTypeFaces();

    FreeTypeFaces (const FreeTypeFaces&) = delete;
    FreeTypeFaces& operator= (const FreeTypeFaces&) = delete;

    // Nothing when FreeType cannot open the face or it has no family name.
    std::optional<Description> describe (FcPattern* font);

private:
    std::optional<Description> read (const std::string& file, int index) const;

    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, std::optional<Description>> descriptions;
};
