#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The framework reads every key press through the locale the environment names: it sets the
// process's locale from LC_ALL, LC_CTYPE and LANG around each key lookup, and puts the old one
// back when that locale cannot be loaded. Under a character type that is not UTF-8 (no LANG at
// all, C, POSIX, a Latin-1 locale) or not installed, every letter outside ASCII is lost there.

// One variable to set, or to remove when it has no value.
struct EnvironmentChange
{
    std::string name;
    std::optional<std::string> value;

    bool operator== (const EnvironmentChange& other) const { return name == other.name && value == other.value; }
};

// What the environment needs so that the character type it names is an installed UTF-8 locale:
// nothing when it names one already; otherwise LC_CTYPE=C.UTF-8, and where LC_ALL is set, which
// would override it, LC_ALL's value goes to each other category and LC_ALL goes. Every other
// category, and with it the language that LC_ALL, LC_MESSAGES and LANG choose for the UI and for
// the desktop's dialogs, stays what the user's environment made it. Nothing either when C.UTF-8
// itself is not installed.
// variable: the environment's value for a name, null when it has none; isInstalledUtf8: whether a
// locale of that name is installed with UTF-8 as its character set.
std::vector<EnvironmentChange> changesForUtf8CharacterType (const std::function<const char* (const char*)>& variable,
                                                            const std::function<bool (const std::string&)>& isInstalledUtf8);

// Whether a locale of that name can be loaded and its character set is UTF-8.
bool isInstalledUtf8Locale (const std::string& name);

// Makes those changes to the process's environment and takes its character type (LC_CTYPE only)
// from the result, which also stands whenever the framework's own setting of the locale fails.
// Called first thing in main, while no other thread runs and before the display is opened.
void giveProcessUtf8CharacterType();
