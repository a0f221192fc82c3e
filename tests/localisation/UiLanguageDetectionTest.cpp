/*
 * Tests detectUiLanguage against ModelPlatform, an in-memory UiLanguagePlatform built from two
 * ModelHive records, one per SettingsHive, and an optional locale. The model answers openKey,
 * createKey, readString, readDword, closeKey and userLocaleName from those records. It logs each
 * call as "user …" or "machine …" and counts keys that are open but not yet closed. The decision
 * table checks the returned language, whether the machine-wide hive was touched at all, and that
 * every opened key was closed. The second test checks which keys get created and which values get
 * read.
 */
#include "localisation/UiLanguageDetection.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace
{
// One hive of the in-memory model. Values hold their raw data as the registry would.
struct ModelHive
{
    // Keys start missing, so a hive built without arguments can be created.
    enum class KeyState
    {
        present,
        missing,              // can be created
        missingUncreatable,
        unopenable            // exists, but opening fails for another reason than absence
    };

    KeyState key = KeyState::missing;
    // An empty optional means the value does not exist and reads as notFound; an empty string
    // means it exists with no text. The stored units may include a terminator or embedded NULs,
    // and all of them are returned.
    std::optional<std::u16string> familyLanguage;
    bool familyLanguageUnreadable = false;
    // An empty optional reads as notFound; otherwise the stored number is returned unless
    // disableMuiUnreadable is set.
    std::optional<std::int32_t> disableMui;
    bool disableMuiUnreadable = false; // exists but does not hold four bytes
};

class ModelPlatform : public UiLanguagePlatform
{
public:
    // A locale of std::nullopt makes userLocaleName fail.
    ModelPlatform (ModelHive userHive, ModelHive machineHive, std::optional<std::wstring> localeName)
        : hives { { SettingsHive::currentUser, userHive }, { SettingsHive::machineWide, machineHive } },
          locale (std::move (localeName))
    {
    }

    // missing and missingUncreatable both give notFound, so detectUiLanguage can only learn a key
    // is uncreatable from createKey's failure. Every successful open increments openKeys.
    SettingsStatus openKey (SettingsHive hive, const std::wstring& path, SettingsKeyHandle& key) override
    {
        EXPECT_EQ (path, L"Software\\Tavik\\Shared");
        log (hive, "open");

        switch (hives[hive].key)
        {
            case ModelHive::KeyState::present:    key = handleFor (hive); ++openKeys; return SettingsStatus::ok;
            case ModelHive::KeyState::unopenable: return SettingsStatus::failed;
            default:                              return SettingsStatus::notFound;
        }
    }

    // Creation succeeds only from missing and makes the key present, so tests can check afterwards
    // which keys were created; it fails for keys that are present, uncreatable or unopenable.
    bool createKey (SettingsHive hive, const std::wstring& path, SettingsKeyHandle& key) override
    {
        EXPECT_EQ (path, L"Software\\Tavik\\Shared");
        log (hive, "create");
        auto& state = hives[hive];

        if (state.key != ModelHive::KeyState::missing)
            return false;

        state.key = ModelHive::KeyState::present;
        key = handleFor (hive);
        ++openKeys;
        return true;
    }

    SettingsStatus readString (SettingsKeyHandle key, const std::wstring& name, std::size_t maxBytes,
                               std::u16string& data) override
    {
        EXPECT_EQ (name, L"FamilyLanguage");
        const auto hive = hiveFor (key);
        log (hive, "read FamilyLanguage");
        const auto& state = hives[hive];

        if (! state.familyLanguage)
            return SettingsStatus::notFound;

        // The size check works in UTF-16 units: with a limit of 260 bytes, 130 units pass, while
        // 130 units plus a terminator, 262 bytes, fail.
        if (state.familyLanguageUnreadable || state.familyLanguage->size() * 2 > maxBytes)
            return SettingsStatus::failed;

        // Embedded NULs are copied too; cutting the text at the first one is left to
        // detectUiLanguage.
        data = *state.familyLanguage;
        return SettingsStatus::ok;
    }

    SettingsStatus readDword (SettingsKeyHandle key, const std::wstring& name, std::int32_t& value) override
    {
        EXPECT_EQ (name, L"DisableMUI");
        const auto hive = hiveFor (key);
        log (hive, "read DisableMUI");
        const auto& state = hives[hive];

        if (! state.disableMui)
            return SettingsStatus::notFound;

        if (state.disableMuiUnreadable)
            return SettingsStatus::failed;

        value = *state.disableMui;
        return SettingsStatus::ok;
    }

    // Each close undoes one successful open or create, so openKeys is 0 again only when every
    // handle handed out was closed.
    void closeKey (SettingsKeyHandle key) override
    {
        log (hiveFor (key), "close");
        --openKeys;
    }

    bool userLocaleName (std::wstring& name) override
    {
        // Logged without a hive prefix, so touched ignores it and called ("locale") finds it.
        calls.push_back ("locale");

        if (! locale)
            return false;

        name = *locale;
        return true;
    }

    // Any logged call counts, a failed open included, so trying the machine-wide hive already
    // counts as consulting it.
    bool touched (SettingsHive hive) const
    {
        const auto prefix = std::string (hive == SettingsHive::currentUser ? "user " : "machine ");

        for (const auto& call : calls)
            if (call.rfind (prefix, 0) == 0)
                return true;

        return false;
    }

    // Compares whole log entries, such as "machine read DisableMUI".
    bool called (const std::string& call) const
    {
        return std::find (calls.begin(), calls.end(), call) != calls.end();
    }

    // Public so that tests can check key states and the call log after detection.
    std::map<SettingsHive, ModelHive> hives;
    std::optional<std::wstring> locale;
    std::vector<std::string> calls;
    int openKeys = 0;

private:
    // Fixed handles 11 and 22 tell the hives apart; hiveFor flags any other handle and then treats
    // it as machine-wide.
    static SettingsKeyHandle handleFor (SettingsHive hive) { return hive == SettingsHive::currentUser ? 11 : 22; }

    static SettingsHive hiveFor (SettingsKeyHandle key)
    {
        EXPECT_TRUE (key == 11 || key == 22) << "unknown key handle " << key;
        return key == 11 ? SettingsHive::currentUser : SettingsHive::machineWide;
    }

    void log (SettingsHive hive, const std::string& what)
    {
        calls.push_back ((hive == SettingsHive::currentUser ? "user " : "machine ") + what);
    }
};

using Key = ModelHive::KeyState;

// Leaves both unreadable flags false; the two helpers below set them.
ModelHive hive (Key key, std::optional<std::u16string> familyLanguage = {}, std::optional<std::int32_t> disableMui = {})
{
    ModelHive result;
    result.key = key;
    result.familyLanguage = std::move (familyLanguage);
    result.disableMui = disableMui;
    return result;
}

// A value is stored so that readString gets past notFound and returns failed.
ModelHive unreadableFamilyLanguage (ModelHive h)
{
    h.familyLanguage = u"ja-jp";
    h.familyLanguageUnreadable = true;
    return h;
}

ModelHive unreadableDisableMui (ModelHive h)
{
    h.disableMui = 1;
    h.disableMuiUnreadable = true;
    return h;
}

// chars129 plus a terminator is 130 units, or 260 bytes, and chars130 alone is also 260 bytes;
// chars130 plus a terminator is 262 bytes, too long for the rows that expect it to count as empty.
const std::u16string chars129 (129, u'x');
const std::u16string chars130 (130, u'y');

struct DetectionCase
{
    const char* name;
    ModelHive user;
    ModelHive machine;
    std::optional<std::wstring> locale;
    std::wstring expected;
    // True when any call reached the machine-wide hive, even one that failed.
    bool machineConsulted;
};

// No FamilyLanguage in the table equals it, so the expected value shows which source won.
const std::wstring germanLocale = L"de-DE";

// The table fixes these rules. A user key that cannot be created or opened skips the machine hive
// and uses the locale. A non-zero DisableMUI, -1 included, selects FamilyLanguage: the user's
// first, then the machine's, else an empty string. Zero selects the locale. An absent, unreadable
// or -99 DisableMUI leaves the decision to the machine's. An unreadable, empty or too-long
// FamilyLanguage counts as empty. A failed locale call or a locale over 84 characters gives
// "en-us".
const std::vector<DetectionCase> detectionCases = {
    { "no key anywhere: keys created, locale", hive (Key::missing), hive (Key::missing), germanLocale, germanLocale, true },
    { "user key uncreatable: machine not consulted", hive (Key::missingUncreatable), hive (Key::present, u"de-de", 1), L"fr-FR", L"fr-FR", false },
    { "user key exists but cannot be opened: not created, locale", hive (Key::unopenable), hive (Key::present, u"de-de", 1), L"fr-FR", L"fr-FR", false },
    { "user key uncreatable and no locale", hive (Key::missingUncreatable), hive (Key::missing), std::nullopt, L"en-us", false },

    { "user DisableMUI 1 with FamilyLanguage", hive (Key::present, u"ja-jp", 1), hive (Key::present, u"ko-kr", 0), germanLocale, L"ja-jp", false },
    { "user DisableMUI 0 with FamilyLanguage", hive (Key::present, u"ja-jp", 0), hive (Key::present, u"ko-kr", 1), germanLocale, germanLocale, false },
    { "user DisableMUI -1 counts as set", hive (Key::present, u"ja-jp", -1), hive (Key::missing), germanLocale, L"ja-jp", false },
    { "user DisableMUI 1, FamilyLanguage from machine", hive (Key::present, std::nullopt, 1), hive (Key::present, u"ko-kr"), germanLocale, L"ko-kr", true },
    { "user DisableMUI 1, empty user FamilyLanguage", hive (Key::present, u"", 1), hive (Key::present, u"ko-kr"), germanLocale, L"ko-kr", true },
    { "user DisableMUI 1, FamilyLanguage nowhere", hive (Key::present, std::nullopt, 1), hive (Key::present), germanLocale, L"", true },
    { "user DisableMUI 1, no machine key", hive (Key::present, std::nullopt, 1), hive (Key::missingUncreatable), germanLocale, L"", true },
    { "user DisableMUI 1, machine key cannot be opened", hive (Key::present, std::nullopt, 1), hive (Key::unopenable, u"ko-kr", 1), germanLocale, L"", true },

    { "user FamilyLanguage only, machine DisableMUI 1", hive (Key::present, u"fr-fr"), hive (Key::present, std::nullopt, 1), germanLocale, L"fr-fr", true },
    { "user FamilyLanguage only, machine DisableMUI 0", hive (Key::present, u"fr-fr"), hive (Key::present, u"ko-kr", 0), germanLocale, germanLocale, true },
    { "user FamilyLanguage only, machine DisableMUI absent", hive (Key::present, u"fr-fr"), hive (Key::present, u"ko-kr"), germanLocale, germanLocale, true },
    { "user FamilyLanguage only, machine key missing", hive (Key::present, u"fr-fr"), hive (Key::missing), germanLocale, germanLocale, true },
    { "user FamilyLanguage wins over machine's", hive (Key::present, u"fr-fr"), hive (Key::present, u"ko-kr", 1), germanLocale, L"fr-fr", true },
    { "machine supplies both values", hive (Key::present), hive (Key::present, u"ko-kr", 1), germanLocale, L"ko-kr", true },

    { "stored -99 counts as absent: machine decides for", hive (Key::present, u"ja-jp", -99), hive (Key::present, std::nullopt, 1), germanLocale, L"ja-jp", true },
    { "stored -99 counts as absent: machine decides against", hive (Key::present, u"ja-jp", -99), hive (Key::present, std::nullopt, 0), germanLocale, germanLocale, true },
    { "machine -99 counts as absent", hive (Key::present, u"ja-jp"), hive (Key::present, std::nullopt, -99), germanLocale, germanLocale, true },
    { "unreadable user DisableMUI counts as absent", unreadableDisableMui (hive (Key::present, u"ja-jp")), hive (Key::present, std::nullopt, 1), germanLocale, L"ja-jp", true },
    { "unreadable user FamilyLanguage counts as empty", unreadableFamilyLanguage (hive (Key::present, {}, 1)), hive (Key::present, u"ko-kr"), germanLocale, L"ko-kr", true },

    { "260 bytes: 129 characters and a terminator", hive (Key::present, chars129 + u'\0', 1), hive (Key::present, u"ko-kr"), germanLocale, std::wstring (129, L'x'), false },
    { "260 bytes: 130 characters without terminator", hive (Key::present, chars130, 1), hive (Key::present, u"ko-kr"), germanLocale, std::wstring (130, L'y'), false },
    { "262 bytes count as empty", hive (Key::present, chars130 + u'\0', 1), hive (Key::present, u"ko-kr"), germanLocale, L"ko-kr", true },
    { "262 bytes everywhere give empty", hive (Key::present, chars130 + u'\0', 1), hive (Key::present, chars130 + u"z"), germanLocale, L"", true },
    { "text ends at the first NUL", hive (Key::present, std::u16string (u"ja-jp\0xx", 8), 1), hive (Key::missing), germanLocale, L"ja-jp", false },
    { "surrogate pair read as one character", hive (Key::present, u"x\U0001F600", 1), hive (Key::missing), germanLocale, L"x\U0001F600", false },
    { "FamilyLanguage used as stored", hive (Key::present, u" DE-de ", 1), hive (Key::missing), germanLocale, L" DE-de ", false },

    { "DisableMUI absent everywhere, locale fails", hive (Key::present, u"ja-jp"), hive (Key::present), std::nullopt, L"en-us", true },
    { "DisableMUI 0, locale fails", hive (Key::present, u"ja-jp", 0), hive (Key::missing), std::nullopt, L"en-us", false },
    { "locale longer than 84 characters fails", hive (Key::present, u"ja-jp", 0), hive (Key::missing), std::wstring (85, L'a'), L"en-us", false },
    { "locale of 84 characters", hive (Key::present, u"ja-jp", 0), hive (Key::missing), std::wstring (84, L'a'), std::wstring (84, L'a'), false },
    { "locale passed on unchecked", hive (Key::missing), hive (Key::missing), L"sr-Latn-RS", L"sr-Latn-RS", true },
};
} // namespace

TEST (UiLanguageDetection, decisionTable)
{
    for (const auto& c : detectionCases)
    {
        SCOPED_TRACE (c.name);
        // A fresh model per case, so neither the logs nor created keys carry over between rows.
        ModelPlatform platform (c.user, c.machine, c.locale);

        EXPECT_EQ (detectUiLanguage (platform), c.expected);
        EXPECT_EQ (platform.touched (SettingsHive::machineWide), c.machineConsulted);
        // A key that is opened and never closed leaves openKeys above 0 and fails this check.
        EXPECT_EQ (platform.openKeys, 0) << "every opened key is closed";
    }
}

TEST (UiLanguageDetection, createsOnlyMissingKeysAndReadsOnlyWhatIsLacking)
{
    {
        ModelPlatform platform (hive (Key::missing), hive (Key::missing), L"de-DE");
        detectUiLanguage (platform);
        // Both hives were missing but creatable, so detection leaves both keys present.
        EXPECT_EQ (platform.hives[SettingsHive::currentUser].key, Key::present);
        EXPECT_EQ (platform.hives[SettingsHive::machineWide].key, Key::present);
    }
    {
        // An existing key that cannot be opened is never replaced by a new one.
        ModelPlatform platform (hive (Key::unopenable), hive (Key::missing), L"de-DE");
        detectUiLanguage (platform);
        // The unopenable user key is never passed to createKey, so no "user create" call is
        // logged.
        EXPECT_FALSE (platform.called ("user create"));
    }
    {
        // The user settled FamilyLanguage; only DisableMUI is read machine-wide.
        ModelPlatform platform (hive (Key::present, u"fr-fr"), hive (Key::present, u"ko-kr", 1), L"de-DE");
        EXPECT_EQ (detectUiLanguage (platform), L"fr-fr");
        // A user FamilyLanguage with no user DisableMUI sends detection to the machine hive for
        // DisableMUI alone, and the machine's ko-kr is never read.
        EXPECT_TRUE (platform.called ("machine read DisableMUI"));
        EXPECT_FALSE (platform.called ("machine read FamilyLanguage"));
    }
    {
        // The user settled DisableMUI; only FamilyLanguage is read machine-wide.
        ModelPlatform platform (hive (Key::present, std::nullopt, 1), hive (Key::present, u"ko-kr", 0), L"de-DE");
        EXPECT_EQ (detectUiLanguage (platform), L"ko-kr");
        // Here the machine hive is read only for FamilyLanguage; its DisableMUI of 0 is never
        // seen, so ko-kr wins.
        EXPECT_TRUE (platform.called ("machine read FamilyLanguage"));
        EXPECT_FALSE (platform.called ("machine read DisableMUI"));
    }
    {
        // A configured language needs no locale.
        ModelPlatform platform (hive (Key::present, u"ja-jp", 1), hive (Key::missing), L"de-DE");
        detectUiLanguage (platform);
        // The user's DisableMUI 1 and ja-jp settle the result, so userLocaleName is never called.
        EXPECT_FALSE (platform.called ("locale"));
    }
}
