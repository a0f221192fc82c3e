#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <optional>
#include <string>
#include <utility>

// The family and style names FreeType gives the faces fontconfig lists: the names JUCE's own
// font scan records and draws by. Each face file is opened once.
class FreeTypeFaceNames
{
public:
    struct Names
    {
        std::wstring family;
        std::wstring style;
    };

    FreeTypeFaceNames();
    ~FreeTypeFaceNames();

    FreeTypeFaceNames (const FreeTypeFaceNames&) = delete;
    FreeTypeFaceNames& operator= (const FreeTypeFaceNames&) = delete;

    // Nothing when FreeType cannot open the face or it has no family name.
    std::optional<Names> of (FcPattern* font);

private:
    std::optional<Names> read (const std::string& file, int index) const;

    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, std::optional<Names>> names;
};
