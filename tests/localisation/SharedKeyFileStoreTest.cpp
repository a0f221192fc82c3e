#include "localisation/SharedKeyFileStore.h"
#include "localisation/SystemUiLanguagePlatform.h"
#include "localisation/UiLanguageDetection.h"
#include "tests/localisation/ScopedEnvironment.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct KeyFileFixture
{
    testing_support::TemporaryFolder temp;
    juce::File userFolder = temp.folder.getChildFile ("config");
    juce::File machineFolder = temp.folder.getChildFile ("etc-xdg");

    SharedKeyFileStore::Locations locations() const
    {
        return { userFolder.getFullPathName().toStdString(), machineFolder.getFullPathName().toStdString() };
    }

    juce::File userFile() const    { return userFolder.getChildFile ("Tavik/Shared.conf"); }
    juce::File machineFile() const { return machineFolder.getChildFile ("Tavik/Shared.conf"); }

    static void write (const juce::File& file, const std::string& content)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (content.data(), content.size()));
    }
};

// The locale variables of the process, replaced for the duration of a test.
struct ScopedLocale
{
    explicit ScopedLocale (const std::optional<std::string>& lang,
                           const std::optional<std::string>& lcMessages = {},
                           const std::optional<std::string>& lcAll = {})
        : all ("LC_ALL", lcAll), messages ("LC_MESSAGES", lcMessages), langVariable ("LANG", lang)
    {
    }

    ScopedEnvironmentVariable all, messages, langVariable;
};

std::wstring readFamilyLanguage (SystemUiLanguagePlatform& platform)
{
    const auto key = openOrCreateRegistryKey (platform, SettingsHive::currentUser, sharedSettingsKeyPath);
    EXPECT_TRUE (key.has_value());

    if (! key)
        return L"<no key>";

    auto text = readRegistryString (platform, *key, L"FamilyLanguage");
    platform.closeKey (*key);
    return text;
}
} // namespace

TEST (SharedKeyFileStore, keyFilesLieUnderTheConfigFolders)
{
    {
        ScopedEnvironmentVariable config ("XDG_CONFIG_HOME", std::string ("/tmp/somewhere"));
        ScopedEnvironmentVariable home ("HOME", std::string ("/home/someone"));
        const SharedKeyFileStore store (SharedKeyFileStore::locationsFromEnvironment());
        EXPECT_EQ (store.keyFilePath (SettingsHive::currentUser, sharedSettingsKeyPath), "/tmp/somewhere/Tavik/Shared.conf");
        EXPECT_EQ (store.keyFilePath (SettingsHive::machineWide, sharedSettingsKeyPath), "/etc/xdg/Tavik/Shared.conf");
    }

    // Unset, empty or relative XDG_CONFIG_HOME: ~/.config.
    for (const std::optional<std::string>& configHome : { std::optional<std::string>(), std::optional<std::string> (""), std::optional<std::string> ("relative/dir") })
    {
        ScopedEnvironmentVariable config ("XDG_CONFIG_HOME", configHome);
        ScopedEnvironmentVariable home ("HOME", std::string ("/home/someone"));
        const SharedKeyFileStore store (SharedKeyFileStore::locationsFromEnvironment());
        EXPECT_EQ (store.keyFilePath (SettingsHive::currentUser, sharedSettingsKeyPath), "/home/someone/.config/Tavik/Shared.conf");
    }

    // Without any home the user has no key at all.
    {
        ScopedEnvironmentVariable config ("XDG_CONFIG_HOME", std::nullopt);
        ScopedEnvironmentVariable home ("HOME", std::nullopt);
        SystemUiLanguagePlatform platform (SharedKeyFileStore::locationsFromEnvironment());
        EXPECT_FALSE (openOrCreateRegistryKey (platform, SettingsHive::currentUser, sharedSettingsKeyPath).has_value());
    }
}

TEST (SharedKeyFileStore, missingKeyIsCreatedEmptyAndKeptAsItIs)
{
    KeyFileFixture fixture;
    SystemUiLanguagePlatform platform (fixture.locations());

    SettingsKeyHandle key {};
    EXPECT_EQ (platform.openKey (SettingsHive::currentUser, sharedSettingsKeyPath, key), SettingsStatus::notFound);

    const auto created = openOrCreateRegistryKey (platform, SettingsHive::currentUser, sharedSettingsKeyPath);
    ASSERT_TRUE (created.has_value());
    EXPECT_EQ (readRegistryString (platform, *created, L"FamilyLanguage"), L"");
    EXPECT_EQ (readRegistryDword (platform, *created, L"DisableMUI"), absentDisableMui);
    platform.closeKey (*created);

    ASSERT_TRUE (fixture.userFile().existsAsFile());
    EXPECT_EQ (fixture.userFile().getSize(), 0);

    // An existing file is opened, never emptied.
    KeyFileFixture::write (fixture.userFile(), "DisableMUI=1\n");
    const auto reopened = openOrCreateRegistryKey (platform, SettingsHive::currentUser, sharedSettingsKeyPath);
    ASSERT_TRUE (reopened.has_value());
    EXPECT_EQ (readRegistryDword (platform, *reopened, L"DisableMUI"), 1);
    platform.closeKey (*reopened);
    EXPECT_EQ (fixture.userFile().loadFileAsString(), "DisableMUI=1\n");
}

TEST (SharedKeyFileStore, keyThatCannotBeOpenedOrCreated)
{
    KeyFileFixture fixture;

    // A file where the folder should be: the folder cannot be made.
    KeyFileFixture::write (fixture.userFolder.getChildFile ("Tavik"), "not a folder");
    {
        SystemUiLanguagePlatform platform (fixture.locations());
        EXPECT_FALSE (openOrCreateRegistryKey (platform, SettingsHive::currentUser, sharedSettingsKeyPath).has_value());
    }
    ASSERT_TRUE (fixture.userFolder.getChildFile ("Tavik").deleteFile());

    // A folder where the file should be: it exists but cannot be read, and is not replaced.
    ASSERT_TRUE (fixture.userFile().createDirectory());
    {
        SystemUiLanguagePlatform platform (fixture.locations());
        SettingsKeyHandle key {};
        EXPECT_EQ (platform.openKey (SettingsHive::currentUser, sharedSettingsKeyPath, key), SettingsStatus::failed);
        EXPECT_FALSE (openOrCreateRegistryKey (platform, SettingsHive::currentUser, sharedSettingsKeyPath).has_value());
    }
    EXPECT_TRUE (fixture.userFile().isDirectory());
}

TEST (SharedKeyFileStore, familyLanguageIsMeasuredInUtf16BytesWithTerminator)
{
    struct Case
    {
        const char* name;
        std::string stored;
        std::wstring expected;
    };

    const std::string umlaut = "\xc3\xbc";         // one UTF-16 unit, two UTF-8 bytes
    const std::string grinning = "\xf0\x9f\x98\x80"; // two UTF-16 units

    auto repeat = [] (const std::string& text, int count)
    {
        std::string result;
        for (int i = 0; i < count; ++i)
            result += text;
        return result;
    };

    const std::vector<Case> cases = {
        { "plain tag", "ja-jp", L"ja-jp" },
        { "used as stored", " De-DE ", L" De-DE " },
        { "129 characters take 260 bytes", std::string (129, 'a'), std::wstring (129, L'a') },
        { "130 characters take 262 bytes", std::string (130, 'a'), L"" },
        { "131 characters", std::string (131, 'a'), L"" },
        { "129 two-byte UTF-8 characters fit", repeat (umlaut, 129), std::wstring (129, L'\u00fc') },
        { "64 surrogate pairs and one more unit fit", repeat (grinning, 64) + "a", std::wstring (64, L'\U0001F600') + L"a" },
        { "65 surrogate pairs are 130 units", repeat (grinning, 65), L"" },
        { "not UTF-8 counts as empty", "ja\xff-jp", L"" },
        { "text ends at a NUL", std::string ("ja-jp\0zz", 8), L"ja-jp" },
        { "an equals sign belongs to the value", "a=b", L"a=b" },
        { "empty", "", L"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeyFileFixture fixture;
        KeyFileFixture::write (fixture.userFile(), "FamilyLanguage=" + c.stored + "\n");
        SystemUiLanguagePlatform platform (fixture.locations());
        EXPECT_EQ (readFamilyLanguage (platform), c.expected);
    }
}

TEST (SharedKeyFileStore, disableMuiIsASigned32BitDecimalNumber)
{
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        { "1", 1 }, { "0", 0 }, { "-1", -1 }, { "+7", 7 }, { "-99", -99 }, { "007", 7 },
        { "2147483647", 2147483647 }, { "-2147483648", -2147483647 - 1 },
        { "2147483648", absentDisableMui }, { "-2147483649", absentDisableMui },
        { "99999999999999999999", absentDisableMui }, { "", absentDisableMui }, { "-", absentDisableMui },
        { "yes", absentDisableMui }, { "0x1", absentDisableMui }, { " 1", absentDisableMui },
        { "1 ", absentDisableMui }, { "1.0", absentDisableMui },
    };

    for (const auto& [stored, expected] : cases)
    {
        SCOPED_TRACE (stored);
        KeyFileFixture fixture;
        KeyFileFixture::write (fixture.userFile(), "DisableMUI=" + stored + "\n");
        SystemUiLanguagePlatform platform (fixture.locations());
        const auto key = openOrCreateRegistryKey (platform, SettingsHive::currentUser, sharedSettingsKeyPath);
        ASSERT_TRUE (key.has_value());
        EXPECT_EQ (readRegistryDword (platform, *key, L"DisableMUI"), expected);
        platform.closeKey (*key);
    }
}

TEST (SharedKeyFileStore, linesAndNames)
{
    KeyFileFixture fixture;
    KeyFileFixture::write (fixture.userFile(),
                           "# settings\r\n"
                           "Other=1\r\n"
                           "familylanguage=ko-kr\r\n"
                           "FamilyLanguage=ja-jp\r\n"
                           "DisableMUI = 1\r\n"
                           "DISABLEMUI=2");
    SystemUiLanguagePlatform platform (fixture.locations());
    const auto key = openOrCreateRegistryKey (platform, SettingsHive::currentUser, sharedSettingsKeyPath);
    ASSERT_TRUE (key.has_value());

    // Names ignore ASCII case as registry names do, the first line wins, CR LF is one line end,
    // and "DisableMUI " with a blank is another name.
    EXPECT_EQ (readRegistryString (platform, *key, L"FamilyLanguage"), L"ko-kr");
    EXPECT_EQ (readRegistryDword (platform, *key, L"DisableMUI"), 2);
    platform.closeKey (*key);
}

TEST (SharedKeyFileStore, detectionOverKeyFilesAndEnvironment)
{
    {
        // Nothing stored anywhere: both keys are created and the locale decides.
        KeyFileFixture fixture;
        ScopedLocale locale ("de_DE.UTF-8");
        SystemUiLanguagePlatform platform (fixture.locations());
        EXPECT_EQ (detectUiLanguage (platform), L"de-DE");
        EXPECT_TRUE (fixture.userFile().existsAsFile());
        EXPECT_TRUE (fixture.machineFile().existsAsFile());
    }
    {
        KeyFileFixture fixture;
        ScopedLocale locale ("de_DE.UTF-8");
        KeyFileFixture::write (fixture.userFile(), "DisableMUI=1\nFamilyLanguage=ja-jp\n");
        SystemUiLanguagePlatform platform (fixture.locations());
        EXPECT_EQ (detectUiLanguage (platform), L"ja-jp");
        EXPECT_FALSE (fixture.machineFile().exists());
    }
    {
        KeyFileFixture fixture;
        ScopedLocale locale ("de_DE.UTF-8");
        KeyFileFixture::write (fixture.userFile(), "FamilyLanguage=fr-fr\n");
        KeyFileFixture::write (fixture.machineFile(), "DisableMUI=1\nFamilyLanguage=ko-kr\n");
        SystemUiLanguagePlatform platform (fixture.locations());
        EXPECT_EQ (detectUiLanguage (platform), L"fr-fr");
    }
    {
        // DisableMUI that is not a number counts as absent, so the machine's value decides.
        KeyFileFixture fixture;
        ScopedLocale locale ("de_DE.UTF-8");
        KeyFileFixture::write (fixture.userFile(), "DisableMUI=on\nFamilyLanguage=fr-fr\n");
        KeyFileFixture::write (fixture.machineFile(), "DisableMUI=0\n");
        SystemUiLanguagePlatform platform (fixture.locations());
        EXPECT_EQ (detectUiLanguage (platform), L"de-DE");
    }
    {
        // The user's key cannot be had: the machine's settings are not consulted.
        KeyFileFixture fixture;
        ScopedLocale locale ("pt_BR.UTF-8");
        KeyFileFixture::write (fixture.userFolder.getChildFile ("Tavik"), "in the way");
        KeyFileFixture::write (fixture.machineFile(), "DisableMUI=1\nFamilyLanguage=de-de\n");
        SystemUiLanguagePlatform platform (fixture.locations());
        EXPECT_EQ (detectUiLanguage (platform), L"pt-BR");
    }
    {
        // No usable locale.
        KeyFileFixture fixture;
        ScopedLocale locale ("C.UTF-8");
        SystemUiLanguagePlatform platform (fixture.locations());
        EXPECT_EQ (detectUiLanguage (platform), L"en-us");
    }
    {
        // The entry point without arguments takes its folders from the environment.
        KeyFileFixture fixture;
        ScopedLocale locale ("it_IT.UTF-8");
        ScopedEnvironmentVariable config ("XDG_CONFIG_HOME", fixture.userFolder.getFullPathName().toStdString());
        KeyFileFixture::write (fixture.userFile(), "DisableMUI=1\nFamilyLanguage=nl-nl\n");
        EXPECT_EQ (detectUiLanguage(), L"nl-nl");
    }
}
