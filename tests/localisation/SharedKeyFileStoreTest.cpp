/*
 * Tests a settings store that keeps each key as a small text file under a user config folder and a
 * machine config folder. KeyFileFixture builds both folders inside a fresh temporary folder and
 * hands them to SystemUiLanguagePlatform as Locations. The tests write Tavik/Shared.conf by hand,
 * then either open the user's key through openOrCreateRegistryKey and read FamilyLanguage and
 * DisableMUI, or run detectUiLanguage over the files and the locale variables. Every key that is
 * opened is closed again with closeKey. Environment changes go through ScopedEnvironmentVariable
 * so they are undone at the end of each scope.
 */
#include "localisation/SharedKeyFileStore.h"
#include "localisation/SystemUiLanguagePlatform.h"
#include "localisation/UiLanguageDetection.h"
#include "tests/localisation/ScopedEnvironment.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Each instance owns its own temporary folder, so cases in a loop never see each other's files.
struct KeyFileFixture
{
    testing_support::TemporaryFolder temp;
    // Neither folder is created here; they appear only through write or through the code under
    // test, which lets tests check what detection creates.
    juce::File userFolder = temp.folder.getChildFile ("config");
    juce::File machineFolder = temp.folder.getChildFile ("etc-xdg");

    // The user's folder comes first and the machine's second, in the order the braces fill
    // SharedKeyFileStore::Locations.
    SharedKeyFileStore::Locations locations() const
    {
        return { userFolder.getFullPathName().toStdString(), machineFolder.getFullPathName().toStdString() };
    }

    // sharedSettingsKeyPath lands on Tavik/Shared.conf under each folder, as
    // keyFilesLieUnderTheConfigFolders checks.
    juce::File userFile() const    { return userFolder.getChildFile ("Tavik/Shared.conf"); }
    juce::File machineFile() const { return machineFolder.getChildFile ("Tavik/Shared.conf"); }

    // ASSERT_TRUE in a void helper returns only from write, not from the calling test, which goes
    // on after a failed write.
    static void write (const juce::File& file, const std::string& content)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (content.data(), content.size()));
    }
};

// The two values as the current user's key gives them.
void expectUserValues (const KeyFileFixture& fixture, const std::wstring& familyLanguage, std::int32_t disableMui)
{
    // The key is opened or created, so a missing user file is made empty before the two reads.
    SystemUiLanguagePlatform platform (fixture.locations());
    const auto key = openOrCreateRegistryKey (platform, SettingsHive::currentUser, sharedSettingsKeyPath);
    ASSERT_TRUE (key.has_value());
    EXPECT_EQ (readRegistryString (platform, *key, L"FamilyLanguage"), familyLanguage);
    EXPECT_EQ (readRegistryDword (platform, *key, L"DisableMUI"), disableMui);
    platform.closeKey (*key);
}

// The locale variables of the process, replaced for the duration of a test.
struct ScopedLocale
{
    // Members are built in declaration order: LC_ALL, then LC_MESSAGES, then LANG. They are
    // restored in reverse. Left at their defaults, LC_ALL and LC_MESSAGES are removed, so LANG
    // alone sets the locale.
    explicit ScopedLocale (const std::optional<std::string>& lang,
                           const std::optional<std::string>& lcMessages = {},
                           const std::optional<std::string>& lcAll = {})
        : all ("LC_ALL", lcAll), messages ("LC_MESSAGES", lcMessages), langVariable ("LANG", lang)
    {
    }

    ScopedEnvironmentVariable all, messages, langVariable;
};

// When there is no key, the EXPECT_TRUE records a failure and the text "<no key>" is returned.
// That text cannot equal any expected value, including an empty one.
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
        // locationsFromEnvironment reads XDG_CONFIG_HOME and HOME for the user's folder. The
        // machine's folder is /etc/xdg whatever the environment holds.
        ScopedEnvironmentVariable config ("XDG_CONFIG_HOME", std::string ("/tmp/somewhere"));
        ScopedEnvironmentVariable home ("HOME", std::string ("/home/someone"));
        const SharedKeyFileStore store (SharedKeyFileStore::locationsFromEnvironment());
        EXPECT_EQ (store.keyFilePath (SettingsHive::currentUser, sharedSettingsKeyPath), "/tmp/somewhere/Tavik/Shared.conf");
        EXPECT_EQ (store.keyFilePath (SettingsHive::machineWide, sharedSettingsKeyPath), "/etc/xdg/Tavik/Shared.conf");
    }

    // Unset, empty or relative XDG_CONFIG_HOME: ~/.config.
    for (const std::optional<std::string>& configHome : { std::optional<std::string>(), std::optional<std::string> (""), std::optional<std::string> ("relative/dir") })
    {
        // An empty or relative XDG_CONFIG_HOME is treated like an unset one, and HOME plus .config
        // is used.
        ScopedEnvironmentVariable config ("XDG_CONFIG_HOME", configHome);
        ScopedEnvironmentVariable home ("HOME", std::string ("/home/someone"));
        const SharedKeyFileStore store (SharedKeyFileStore::locationsFromEnvironment());
        EXPECT_EQ (store.keyFilePath (SettingsHive::currentUser, sharedSettingsKeyPath), "/home/someone/.config/Tavik/Shared.conf");
    }

    // Without any home the user has no key at all.
    {
        // With both variables removed there is no user location, so the key can be neither opened
        // nor created.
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

    // Plain openKey never creates the key; on a missing file it reports notFound.
    SettingsKeyHandle key {};
    EXPECT_EQ (platform.openKey (SettingsHive::currentUser, sharedSettingsKeyPath, key), SettingsStatus::notFound);

    // openOrCreateRegistryKey makes an empty file, and both values then read as absent: an empty
    // string, and absentDisableMui.
    const auto created = openOrCreateRegistryKey (platform, SettingsHive::currentUser, sharedSettingsKeyPath);
    ASSERT_TRUE (created.has_value());
    EXPECT_EQ (readRegistryString (platform, *created, L"FamilyLanguage"), L"");
    EXPECT_EQ (readRegistryDword (platform, *created, L"DisableMUI"), absentDisableMui);
    platform.closeKey (*created);

    ASSERT_TRUE (fixture.userFile().existsAsFile());
    EXPECT_EQ (fixture.userFile().getSize(), 0);

    // An existing file is opened, never emptied.
    KeyFileFixture::write (fixture.userFile(), "DisableMUI=1\n");
    // Opening an existing file a second time keeps its content byte for byte.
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
        // The platform lives inside the braces so it is gone before the blocking file is deleted.
        SystemUiLanguagePlatform platform (fixture.locations());
        EXPECT_FALSE (openOrCreateRegistryKey (platform, SettingsHive::currentUser, sharedSettingsKeyPath).has_value());
    }
    ASSERT_TRUE (fixture.userFolder.getChildFile ("Tavik").deleteFile());

    // A folder where the file should be: it exists but cannot be read, and is not replaced.
    ASSERT_TRUE (fixture.userFile().createDirectory());
    {
        SystemUiLanguagePlatform platform (fixture.locations());
        SettingsKeyHandle key {};
        // A directory at the file's path gives failed rather than notFound, so
        // openOrCreateRegistryKey does not try to create over it.
        EXPECT_EQ (platform.openKey (SettingsHive::currentUser, sharedSettingsKeyPath, key), SettingsStatus::failed);
        EXPECT_FALSE (openOrCreateRegistryKey (platform, SettingsHive::currentUser, sharedSettingsKeyPath).has_value());
    }
    EXPECT_TRUE (fixture.userFile().isDirectory());
}

// The trimmed value is converted to UTF-16 and kept only if its units plus a terminator take at
// most 260 bytes, that is 129 units. For example, 129 'a' take (129+1)*2 = 260 bytes and are kept,
// while 130 'a' take 262 bytes and read as empty. 64 surrogate pairs plus 'a' make 129 units and
// fit. The expected std::wstring holds one element per code point where wchar_t is 32 bits, but
// the limit still counts UTF-16 units.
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

    // Blanks around the value are trimmed before measuring, invalid UTF-8 reads as empty, and a
    // NUL ends the text early.
    const std::vector<Case> cases = {
        { "plain tag", "ja-jp", L"ja-jp" },
        { "letter case kept", "De-DE", L"De-DE" },
        { "blanks around dropped, blanks inside kept", " \tDe DE\t ", L"De DE" },
        { "blanks around do not count", "  " + std::string (129, 'a') + "  ", std::wstring (129, L'a') },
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

// A value may have an optional sign, leading zeros and blanks around it, and must fit in
// std::int32_t. For example, 2147483648 is one above the maximum and reads as absentDisableMui, as
// do hex, decimals and inner blanks. The minimum is written as -2147483647 - 1 because the literal
// 2147483648 does not fit in int.
TEST (SharedKeyFileStore, disableMuiIsASigned32BitDecimalNumber)
{
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        { "1", 1 }, { "0", 0 }, { "-1", -1 }, { "+7", 7 }, { "-99", -99 }, { "007", 7 },
        { "2147483647", 2147483647 }, { "-2147483648", -2147483647 - 1 },
        { "2147483648", absentDisableMui }, { "-2147483649", absentDisableMui },
        { "99999999999999999999", absentDisableMui }, { "", absentDisableMui }, { "-", absentDisableMui },
        { "yes", absentDisableMui }, { "0x1", absentDisableMui }, { " 1", 1 }, { "1 ", 1 },
        { "\t-1\t", -1 }, { "1 0", absentDisableMui }, { "- 1", absentDisableMui }, { "1.0", absentDisableMui },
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

// The cases show the line rules. Lines end at LF, CR or CR LF, and the last line needs no end.
// Each line is trimmed and split at its first equals sign; lines without one are skipped. Names
// are compared ignoring ASCII case, and the first matching line wins even with an empty value. A
// byte-order mark is skipped only at the very start of the file.
TEST (SharedKeyFileStore, keyFilesAsUsersWriteThem)
{
    struct Case
    {
        const char* name;
        std::string content;
        std::wstring familyLanguage;
        std::int32_t disableMui;
    };

    const std::string bom = "\xef\xbb\xbf";

    // In the case-insensitive case, familylanguage=ko-kr comes first and so beats
    // FamilyLanguage=ja-jp. "DisableMUI = 1" likewise beats DISABLEMUI=2.
    const std::vector<Case> cases = {
        { "plain", "DisableMUI=1\nFamilyLanguage=ja-jp\n", L"ja-jp", 1 },
        { "blanks around the equals sign", "DisableMUI = 1\nFamilyLanguage = ja-jp\n", L"ja-jp", 1 },
        { "blanks and tabs around the line", "  DisableMUI\t=\t1  \n\tFamilyLanguage =ja-jp \t\n", L"ja-jp", 1 },
        { "byte-order mark before the first name", bom + "DisableMUI=1\nFamilyLanguage=ja-jp\n", L"ja-jp", 1 },
        { "byte-order mark, blanks and CR LF", bom + " DisableMUI = 1 \r\nFamilyLanguage = ja-jp\r\n", L"ja-jp", 1 },
        { "a byte-order mark after the start is part of the name", "FamilyLanguage=ja-jp\n" + bom + "DisableMUI=1\n", L"ja-jp", absentDisableMui },
        { "CR LF line ends", "DisableMUI=1\r\nFamilyLanguage=ja-jp\r\n", L"ja-jp", 1 },
        { "CR-only line ends", "DisableMUI=1\rFamilyLanguage=ja-jp\r", L"ja-jp", 1 },
        { "mixed line ends, no end after the last line", "DisableMUI=1\r\rFamilyLanguage=ja-jp", L"ja-jp", 1 },
        { "names ignore ASCII case, the first line wins",
          "# settings\nOther=1\nfamilylanguage=ko-kr\nFamilyLanguage=ja-jp\nDisableMUI = 1\nDISABLEMUI=2", L"ko-kr", 1 },
        { "lines without an equals sign are skipped", "[Shared]\nDisableMUI\n1\nDisableMUI=3\n", L"", 3 },
        { "a blank inside the name makes another name", "Disable MUI=1\nFamily Language=ja-jp\n", L"", absentDisableMui },
        { "nothing but blanks after the equals sign", "FamilyLanguage =  \nDisableMUI = \t\n", L"", absentDisableMui },
        { "an empty first value still wins", "FamilyLanguage=\nFamilyLanguage=ja-jp\n", L"", absentDisableMui },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeyFileFixture fixture;
        KeyFileFixture::write (fixture.userFile(), c.content);
        expectUserValues (fixture, c.familyLanguage, c.disableMui);
    }
}

// Only the first 64 KiB of a file are looked at. A line counts only if its text ends by then; a
// line end that falls at the next byte still completes it.
TEST (SharedKeyFileStore, onlyTheFirst64KiBAreRead)
{
    constexpr std::int64_t limit = 64 * 1024;

    // Comment lines of at most 64 bytes, `size` bytes in all, the last one ended.
    const auto filler = [] (std::int64_t size)
    {
        std::string text;

        while (std::int64_t (text.size()) < size)
        {
            const auto length = std::min<std::int64_t> (64, size - std::int64_t (text.size()));
            text += std::string (size_t (length - 1), '#') + "\n";
        }

        return text;
    };

    struct Case
    {
        const char* name;
        std::string content;
        std::int64_t sparseSize; // 0: the file is the content only
        std::wstring familyLanguage;
        std::int32_t disableMui;
    };

    const std::string values = "DisableMUI=1\nFamilyLanguage=ja-jp\n";
    const std::string lastLine = "DisableMUI=1";
    const std::string cutLine = "FamilyLanguage=zh-tw\n";

    // In the cut case, cutLine has 21 bytes and starts 19 bytes before the limit. Its last two
    // bytes fall past the limit, so the line is dropped rather than read as "zh-t". The single
    // long line case has no complete line inside the limit, so the DisableMUI that follows it lies
    // past the limit.
    const std::vector<Case> cases = {
        { "values, then a hole to 4 GiB", values, std::int64_t (4) << 30, L"ja-jp", 1 },
        { "values, then 64 KiB of comments", values + filler (limit), 0, L"ja-jp", 1 },
        { "exactly 64 KiB, the last line without an end", filler (limit - std::int64_t (lastLine.size())) + lastLine, 0, L"", 1 },
        { "the last line ends at exactly 64 KiB and more follows",
          filler (limit - std::int64_t (lastLine.size()) - 1) + lastLine + "\nFamilyLanguage=ja-jp\n", 0, L"", 1 },
        { "the line end just past 64 KiB completes the last line",
          filler (limit - std::int64_t (lastLine.size())) + lastLine + "\nFamilyLanguage=ja-jp\n", 0, L"", 1 },
        { "a line after the first 64 KiB is ignored", filler (limit) + values, 0, L"", absentDisableMui },
        { "a line cut at 64 KiB is ignored, not read cut",
          filler (limit - std::int64_t (cutLine.size()) + 2) + cutLine + lastLine, 0, L"", absentDisableMui },
        { "a single line longer than 64 KiB", "FamilyLanguage=" + std::string (size_t (limit), 'a') + "\nDisableMUI=1\n", 0, L"", absentDisableMui },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeyFileFixture fixture;
        KeyFileFixture::write (fixture.userFile(), c.content);

        // resize_file extends the file with zero bytes up to 4 GiB. The error_code overload
        // reports a failure instead of throwing it.
        if (c.sparseSize > 0)
        {
            std::error_code error;
            std::filesystem::resize_file (fixture.userFile().getFullPathName().toStdString(), std::uintmax_t (c.sparseSize), error);
            ASSERT_FALSE (error) << error.message();
        }

        expectUserValues (fixture, c.familyLanguage, c.disableMui);
    }
}

// Detection reads the user's key first. The user's DisableMUI, or the machine's when the user's is
// absent, decides whether FamilyLanguage is used, and the user's FamilyLanguage beats the
// machine's. Otherwise the locale decides: de_DE.UTF-8 becomes de-DE with the codeset dropped and
// the letter case kept, and a locale such as C.UTF-8 gives en-us.
TEST (SharedKeyFileStore, detectionOverKeyFilesAndEnvironment)
{
    {
        // Nothing stored anywhere: the user's key is created, the machine's is not, and the locale decides.
        KeyFileFixture fixture;
        ScopedLocale locale ("de_DE.UTF-8");
        SystemUiLanguagePlatform platform (fixture.locations());
        EXPECT_EQ (detectUiLanguage (platform), L"de-DE");
        EXPECT_TRUE (fixture.userFile().existsAsFile());
        EXPECT_FALSE (fixture.machineFile().exists());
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
        // A file named Tavik blocks the user's folder, so the user's key cannot be had.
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
        // The user's folder is supplied only through XDG_CONFIG_HOME; no Locations is passed.
        ScopedEnvironmentVariable config ("XDG_CONFIG_HOME", fixture.userFolder.getFullPathName().toStdString());
        KeyFileFixture::write (fixture.userFile(), "DisableMUI=1\nFamilyLanguage=nl-nl\n");
        EXPECT_EQ (detectUiLanguage(), L"nl-nl");
    }
}

// Reading the settings creates the user's own key file and nothing else: no machine-wide file
// (a start as root would write into /etc), and no target of a key file link that points nowhere.
// A user's key file that is such a link can be neither opened nor created, so the machine-wide
// key is not consulted and the locale decides.
TEST (SharedKeyFileStore, detectionCreatesNothingButTheUsersOwnKeyFile)
{
    namespace fs = std::filesystem;
    // Converts a juce::File to a std::filesystem path for the link calls.
    const auto path = [] (const juce::File& file) { return fs::path (file.getFullPathName().toStdString()); };

    struct Case
    {
        const char* name;
        bool machineFolderExists;
        const char* userLinkTarget;    // relative to the temporary folder; null: no link
        const char* machineLinkTarget; // likewise
        std::string userContent;       // written when there is no user link
        std::wstring expected;
    };

    const std::vector<Case> cases = {
        { "nothing stored, no machine folder", false, nullptr, nullptr, {}, L"de-DE" },
        { "nothing stored, an empty machine folder", true, nullptr, nullptr, {}, L"de-DE" },
        { "the user's file links to a missing file", true, "elsewhere.conf", nullptr, {}, L"de-DE" },
        { "the user's file links into a missing folder", true, "missing/elsewhere.conf", nullptr, {}, L"de-DE" },
        { "the machine's file links to a missing file", true, nullptr, "machine-elsewhere.conf", "FamilyLanguage=fr-fr\n", L"de-DE" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeyFileFixture fixture;
        ScopedLocale locale ("de_DE.UTF-8");
        // A default juce::File means there is no link, and the loop at the end skips such entries
        // by that comparison.
        const auto userLink = c.userLinkTarget != nullptr ? fixture.temp.folder.getChildFile (c.userLinkTarget) : juce::File();
        const auto machineLink = c.machineLinkTarget != nullptr ? fixture.temp.folder.getChildFile (c.machineLinkTarget) : juce::File();

        if (c.userLinkTarget != nullptr)
        {
            ASSERT_TRUE (fixture.userFile().getParentDirectory().createDirectory());
            // create_symlink takes the target first and the link second. The target is never made,
            // so the link points nowhere.
            fs::create_symlink (path (userLink), path (fixture.userFile()));
        }
        else if (! c.userContent.empty())
        {
            KeyFileFixture::write (fixture.userFile(), c.userContent);
        }

        if (c.machineLinkTarget != nullptr)
        {
            ASSERT_TRUE (fixture.machineFile().getParentDirectory().createDirectory());
            fs::create_symlink (path (machineLink), path (fixture.machineFile()));
        }
        else if (c.machineFolderExists)
        {
            ASSERT_TRUE (fixture.machineFolder.createDirectory());
        }

        // Were the machine consulted, this would decide the language.
        if (c.userLinkTarget != nullptr)
            KeyFileFixture::write (fixture.machineFile(), "DisableMUI=1\nFamilyLanguage=ko-kr\n");

        // Recorded before detection so the check afterwards shows detection neither created nor
        // removed the machine's folder.
        const auto machineFolderBefore = fixture.machineFolder.exists();
        SystemUiLanguagePlatform platform (fixture.locations());
        EXPECT_EQ (detectUiLanguage (platform), c.expected);

        EXPECT_EQ (fixture.machineFolder.exists(), machineFolderBefore);

        if (c.userLinkTarget == nullptr)
        {
            EXPECT_TRUE (fixture.userFile().existsAsFile());
            EXPECT_FALSE (fs::is_symlink (path (fixture.userFile())));
        }

        // symlink_status does not follow links, so this is false only when nothing is there, not
        // even a link that points nowhere.
        if (c.machineLinkTarget == nullptr && c.userLinkTarget == nullptr)
            EXPECT_FALSE (fs::exists (fs::symlink_status (path (fixture.machineFile()))));

        // For each link, neither its target nor the target's folder may have been created; the
        // temporary folder itself already exists. The link must still be a link to the same path.
        for (const auto& [link, target] : { std::pair (fixture.userFile(), userLink), std::pair (fixture.machineFile(), machineLink) })
        {
            if (target == juce::File())
                continue;

            EXPECT_FALSE (target.exists()) << "created " << target.getFullPathName();
            EXPECT_FALSE (target.getParentDirectory().exists() && target.getParentDirectory() != fixture.temp.folder);
            ASSERT_TRUE (fs::is_symlink (path (link))) << "the link was replaced";
            EXPECT_EQ (fs::read_symlink (path (link)), path (target));
        }
    }
}
