#pragma once

#include "localisation/UiLanguagePlatform.h"

#include <cstdint>
#include <optional>
#include <string>

// Where the shared settings live under each hive.
inline const std::wstring sharedSettingsKeyPath = L"Software\\Tavik\\Shared";

// A stored DisableMUI of this value counts as absent.
constexpr std::int32_t absentDisableMui = -99;

// Longest FamilyLanguage data accepted, in UTF-16 bytes: 129 characters and a terminator.
constexpr std::size_t maxFamilyLanguageBytes = 260;

// Opens the key, creating it only when it is missing; nothing when it can be neither.
std::optional<SettingsKeyHandle> openOrCreateRegistryKey (UiLanguagePlatform& platform, SettingsHive hive,
                                                          const std::wstring& path);

// The text up to its first NUL; empty when the value is absent, too long or unreadable.
std::wstring readRegistryString (UiLanguagePlatform& platform, SettingsKeyHandle key, const std::wstring& name);

// The number, or absentDisableMui when the value is absent or holds no 32-bit number.
std::int32_t readRegistryDword (UiLanguagePlatform& platform, SettingsKeyHandle key, const std::wstring& name);

// The UI language tag from FamilyLanguage and DisableMUI, or the user's locale name; may be empty.
std::wstring detectUiLanguage (UiLanguagePlatform& platform);

// The same over the user's and the machine's key files and the process environment.
std::wstring detectUiLanguage();
