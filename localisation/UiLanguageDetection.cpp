/*
 * Works out the UI language tag from the FamilyLanguage and DisableMUI values of the shared
 * settings key, and from the locale. The user's hive is read first and the machine's only for what
 * the user's lacks. Each key is opened, or created when it is missing, then read and closed before
 * the next one is opened. DisableMUI decides the outcome: when it is absent or 0, the locale name
 * replaces whatever FamilyLanguage gave.
 */
#include "localisation/UiLanguageDetection.h"
#include "localisation/SystemUiLanguagePlatform.h"
#include "localisation/UnicodeConversion.h"

std::optional<SettingsKeyHandle> openOrCreateRegistryKey (UiLanguagePlatform& platform, SettingsHive hive,
                                                          const std::wstring& path)
{
    SettingsKeyHandle key {};
    const auto status = platform.openKey (hive, path, key);

    if (status == SettingsStatus::ok)
        return key;

    // Only a missing key is created; a key that exists but cannot be opened stays closed.
    if (status == SettingsStatus::notFound && platform.createKey (hive, path, key))
        return key;

    return std::nullopt;
}

std::wstring readRegistryString (UiLanguagePlatform& platform, SettingsKeyHandle key, const std::wstring& name)
{
    std::u16string data;

    if (platform.readString (key, name, maxFamilyLanguageBytes, data) != SettingsStatus::ok)
        return {};

    // Only the units before the first NUL are kept, so a terminator and anything after it are
    // dropped; with no NUL, find returns npos and substr keeps all of the data.
    return utf16ToWide (std::u16string_view (data).substr (0, data.find (u'\0')));
}

std::int32_t readRegistryDword (UiLanguagePlatform& platform, SettingsKeyHandle key, const std::wstring& name)
{
    std::int32_t value = 0;

    // A value that holds no 32-bit number is treated like a missing one.
    if (platform.readDword (key, name, value) != SettingsStatus::ok)
        return absentDisableMui;

    return value;
}

std::wstring detectUiLanguage (UiLanguagePlatform& platform)
{
    std::wstring result = L"en-us";
    std::int32_t disableMui = 0;

    if (const auto userKey = openOrCreateRegistryKey (platform, SettingsHive::currentUser, sharedSettingsKeyPath))
    {
        result = readRegistryString (platform, *userKey, L"FamilyLanguage");
        disableMui = readRegistryDword (platform, *userKey, L"DisableMUI");
        platform.closeKey (*userKey);

        // The machine-wide key only fills in what the user's key lacks.
        if (result.empty() || disableMui == absentDisableMui)
        {
            if (const auto machineKey = openOrCreateRegistryKey (platform, SettingsHive::machineWide, sharedSettingsKeyPath))
            {
                if (result.empty())
                    result = readRegistryString (platform, *machineKey, L"FamilyLanguage");

                if (disableMui == absentDisableMui)
                    disableMui = readRegistryDword (platform, *machineKey, L"DisableMUI");

                platform.closeKey (*machineKey);
            }
        }
    }

    // Any other value, such as 1, keeps FamilyLanguage even when it is empty, which is how the
    // result can be empty. A locale name longer than maxLocaleNameLength counts as none and gives
    // "en-us".
    if (disableMui == absentDisableMui || disableMui == 0)
    {
        std::wstring locale;
        const auto haveLocale = platform.userLocaleName (locale)
                                  && locale.size() <= UiLanguagePlatform::maxLocaleNameLength;
        result = haveLocale ? locale : L"en-us";
    }

    return result;
}

std::wstring detectUiLanguage()
{
    SystemUiLanguagePlatform platform (SharedKeyFileStore::locationsFromEnvironment());
    return detectUiLanguage (platform);
}
