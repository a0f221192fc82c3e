#pragma once

#include "localisation/UiLanguagePlatform.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Settings keys kept as text files, one per hive: a key path "Software\A\B" is the file
// "<hive folder>/A/B.conf", holding one "Name=value" per line (lines end at LF, CR LF or CR).
// Blanks and tabs around the name and the value are ignored, as is a UTF-8 byte-order mark at
// the start. Value names compare without regard to ASCII letter case, as registry value names
// do; the first line with a name wins. Only the first 64 KiB of a file are read.
class SharedKeyFileStore
{
public:
    struct Locations
    {
        std::string userFolder;    // empty: the user has no settings folder
        std::string machineFolder;
    };

    // $XDG_CONFIG_HOME (else ~/.config) for the user, /etc/xdg for the machine.
    static Locations locationsFromEnvironment();

    explicit SharedKeyFileStore (Locations locations);

    // The file that stands for a key; empty when the path cannot name one.
    std::string keyFilePath (SettingsHive hive, const std::wstring& keyPath) const;

    SettingsStatus openKey (SettingsHive hive, const std::wstring& path, SettingsKeyHandle& key);

    // Creates the current user's key file, empty, with its folders. Nothing is created for the
    // machine, nor through a link whose target is missing: false then.
    bool createKey (SettingsHive hive, const std::wstring& path, SettingsKeyHandle& key);
    SettingsStatus readString (SettingsKeyHandle key, const std::wstring& name, std::size_t maxBytes,
                               std::u16string& data) const;
    SettingsStatus readDword (SettingsKeyHandle key, const std::wstring& name, std::int32_t& value) const;
    void closeKey (SettingsKeyHandle key);

private:
    using Values = std::vector<std::pair<std::string, std::string>>;

    SettingsStatus loadKeyFile (const std::string& file, int extraOpenFlags, SettingsKeyHandle& key);
    const std::string* findValue (SettingsKeyHandle key, const std::wstring& name) const;

    Locations locations;
    std::map<SettingsKeyHandle, Values> openKeys;
    SettingsKeyHandle nextKey = 1;
};
