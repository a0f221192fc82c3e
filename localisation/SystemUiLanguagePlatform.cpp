/*
 * Passes each settings call straight to the SharedKeyFileStore built from the given locations, and
 * answers the locale question from the process environment. The store is the only state, so every
 * handle it gives out must go back to closeKey on the same object.
 */
#include "localisation/SystemUiLanguagePlatform.h"
#include "localisation/UserLocale.h"

SystemUiLanguagePlatform::SystemUiLanguagePlatform (SharedKeyFileStore::Locations locations)
    : store (std::move (locations))
{
}

SettingsStatus SystemUiLanguagePlatform::openKey (SettingsHive hive, const std::wstring& path, SettingsKeyHandle& key)
{
    return store.openKey (hive, path, key);
}

bool SystemUiLanguagePlatform::createKey (SettingsHive hive, const std::wstring& path, SettingsKeyHandle& key)
{
    return store.createKey (hive, path, key);
}

SettingsStatus SystemUiLanguagePlatform::readString (SettingsKeyHandle key, const std::wstring& name,
                                                     std::size_t maxBytes, std::u16string& data)
{
    return store.readString (key, name, maxBytes, data);
}

SettingsStatus SystemUiLanguagePlatform::readDword (SettingsKeyHandle key, const std::wstring& name, std::int32_t& value)
{
    return store.readDword (key, name, value);
}

void SystemUiLanguagePlatform::closeKey (SettingsKeyHandle key)
{
    store.closeKey (key);
}

// Leaves `name` untouched and returns false when the environment gives no usable locale name.
bool SystemUiLanguagePlatform::userLocaleName (std::wstring& name)
{
    const auto locale = userLocaleNameFromEnvironment();

    if (! locale)
        return false;

    name = *locale;
    return true;
}
