#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The two settings hives, looked up in this order.
enum class SettingsHive
{
    currentUser,
    machineWide
};

enum class SettingsStatus
{
    ok,
    notFound, // the key or value does not exist
    failed    // any other failure
};

using SettingsKeyHandle = int;

// What the UI language detection needs from the system: keys of named values under two hives,
// and the user's locale name. The real one stands on key files and the environment; tests
// use an in-memory model.
class UiLanguagePlatform
{
public:
    virtual ~UiLanguagePlatform() = default;

    // Opens an existing key; notFound only when the key is missing.
    virtual SettingsStatus openKey (SettingsHive hive, const std::wstring& path, SettingsKeyHandle& key) = 0;

    // Creates a missing key, empty; false when it cannot be created.
    virtual bool createKey (SettingsHive hive, const std::wstring& path, SettingsKeyHandle& key) = 0;

    // A string value as UTF-16 units, terminator included where the data holds one.
    // Data that would take more than maxBytes bytes is a failure.
    virtual SettingsStatus readString (SettingsKeyHandle key, const std::wstring& name,
                                       std::size_t maxBytes, std::u16string& data) = 0;

    // A signed 32-bit number; failed when the value exists but does not hold one.
    virtual SettingsStatus readDword (SettingsKeyHandle key, const std::wstring& name, std::int32_t& value) = 0;

    virtual void closeKey (SettingsKeyHandle key) = 0;

    // The user's locale name, at most maxLocaleNameLength characters; false when it cannot be had.
    virtual bool userLocaleName (std::wstring& name) = 0;

    // The longest locale name the platform gives, without a terminator.
    static constexpr std::size_t maxLocaleNameLength = 84;
};
