#pragma once

#include <string>
#include <vector>

// One key with its text in one language. Both strings are owned copies.
struct LocalisedStringEntry
{
    std::wstring key;
    std::wstring text;
};

// Entries in key order; only appended while the tables are filled at start-up.
using LocalisedStringTable = std::vector<LocalisedStringEntry>;

// The 23 built-in tables, in the order they are created and filled.
extern LocalisedStringTable gStringsEnUs;
extern LocalisedStringTable gStringsDeDe;
extern LocalisedStringTable gStringsPlPl;
extern LocalisedStringTable gStringsHuHu;
extern LocalisedStringTable gStringsTrTr;
extern LocalisedStringTable gStringsCsCz;
extern LocalisedStringTable gStringsElGr;
extern LocalisedStringTable gStringsItIt;
extern LocalisedStringTable gStringsFrFr;
extern LocalisedStringTable gStringsRuRu;
extern LocalisedStringTable gStringsNlNl;
extern LocalisedStringTable gStringsEsEs;
extern LocalisedStringTable gStringsPtPt;
extern LocalisedStringTable gStringsSvSe;
extern LocalisedStringTable gStringsDaDk;
extern LocalisedStringTable gStringsFiFi;
extern LocalisedStringTable gStringsNbNo;
extern LocalisedStringTable gStringsJaJp;
extern LocalisedStringTable gStringsKoKr;
extern LocalisedStringTable gStringsThTh;
extern LocalisedStringTable gStringsZhCn;
extern LocalisedStringTable gStringsZhTw;
extern LocalisedStringTable gStringsPtBr;

// Font families preferred as the UI typeface for the languages whose script needs one.
extern std::vector<std::wstring> gPreferredFontsZhCn;
extern std::vector<std::wstring> gPreferredFontsZhTw;
extern std::vector<std::wstring> gPreferredFontsJaJp;
extern std::vector<std::wstring> gPreferredFontsKoKr;
extern std::vector<std::wstring> gPreferredFontsThTh;

// Plain UI families that Linux distributions install, tried in this order after the preferred
// families above: each is one that JUCE can draw (a .ttf file, known by its FreeType name).
extern std::vector<std::wstring> gLinuxFontsZhCn;
extern std::vector<std::wstring> gLinuxFontsZhTw;
extern std::vector<std::wstring> gLinuxFontsJaJp;
extern std::vector<std::wstring> gLinuxFontsKoKr;
extern std::vector<std::wstring> gLinuxFontsThTh;

// The UI language tag, "en-US" until start-up settles it.
extern std::wstring gCurrentLanguage;

// Fills the tables and then the preferred-font lists. Runs once during static initialisation.
void initLocalisationTables();
