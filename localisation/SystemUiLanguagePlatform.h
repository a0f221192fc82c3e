#pragma once

#include "localisation/SharedKeyFileStore.h"
#include "localisation/UiLanguagePlatform.h"

// The UI language settings of this system: key files for the two hives and the locale
// from the process environment.
class SystemUiLanguagePlatform : public UiLanguagePlatform
{
public:
    explicit SystemUiLanguagePlatform (SharedKeyFileStore::Locations locations);

    SettingsStatus openKey (SettingsHive hive, const std::wstring& path, SettingsKeyHandle& key) override;
    bool createKey (SettingsHive hive, const std::wstring& path, SettingsKeyHandle& key) override;
    SettingsStatus readString (SettingsKeyHandle key, const std::wstring& name, std::size_t maxBytes,
                               std::u16string& data) override;
    SettingsStatus readDword (SettingsKeyHandle key, const std::wstring& name, std::int32_t& value) override;
    void closeKey (SettingsKeyHandle key) override;
    bool userLocaleName (std::wstring& name) override;

private:
    SharedKeyFileStore store;
};
