#include "localisation/ProcessCharacterType.h"
#include "tests/support/TestHelpers.h"
#include "tests/ui/FrameworkChooserUser.h"
#include "tests/ui/StandInZenity.h"
#include "ui/FileDialog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include <fnmatch.h>

using testing_support::TemporaryFolder;

namespace
{
// An environment variable set, or unset, while the object lives.
struct ScopedEnvironment
{
    ScopedEnvironment (const char* nameToSet, const char* value)
        : name (nameToSet), hadValue (std::getenv (nameToSet) != nullptr),
          previous (hadValue ? std::getenv (nameToSet) : "")
    {
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (hadValue)
            setenv (name, previous.c_str(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    bool hadValue;
    std::string previous;
};

const juce::String patterns ("*.jpg;*.png");

// What the program writes to the log, which is standard error unless a test takes it.
struct CapturedLog : juce::Logger
{
    CapturedLog() { juce::Logger::setCurrentLogger (this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

// The variables that choose a locale, its character set and the messages' language, unset while
// the object lives, so that a case sets only its own.
struct NoLocaleVariables
{
    ScopedEnvironment lcAll { "LC_ALL", nullptr }, lcMessages { "LC_MESSAGES", nullptr }, lcCtype { "LC_CTYPE", nullptr },
        lang { "LANG", nullptr }, language { "LANGUAGE", nullptr }, locpath { "LOCPATH", nullptr },
        filenameEncoding { "G_FILENAME_ENCODING", nullptr }, brokenFilenames { "G_BROKEN_FILENAMES", nullptr };
};

// Makes a locale from the installed sources (package locales) into a folder for LOCPATH.
bool makeLocale (const juce::File& folder, const juce::String& input, const juce::String& charset)
{
    juce::ChildProcess localedef;
    const auto name = input + "." + charset;

    return localedef.start (juce::StringArray { "localedef", "-i", input, "-f", charset,
                                                folder.getChildFile (name).getFullPathName() })
        && localedef.waitForProcessToFinish (60000) && localedef.getExitCode() == 0
        && folder.getChildFile (name).isDirectory();
}

// The bytes with those outside ASCII written as \xNN: the framework's string overruns its buffer
// on some bytes that are not UTF-8.
std::string printable (const std::string& bytes)
{
    std::string text;

    for (const auto byte : bytes)
    {
        if (static_cast<unsigned char> (byte) < 0x80)
            text += byte;
        else
            text += juce::String::formatted ("\\x%02x", static_cast<unsigned char> (byte)).toStdString();
    }

    return text;
}
} // namespace

// Whatever the desktop's dialog does, the user either gets the file chosen there, or a cancel
// when it was cancelled, or the framework's own chooser to choose with.
TEST (FileDialogChoiceTest, aDesktopDialogThatFailsOrCannotStartIsFollowedByTheFrameworksChooserAndACancelIsNot)
{
    TemporaryFolder temp;
    const auto inDesktopDialog = temp.folder.getChildFile ("DSC_0001.JPG");
    const auto inFrameworkChooser = temp.folder.getChildFile ("Scan.PNG");
    const auto endingInABlank = temp.folder.getChildFile ("space.png ");
    ASSERT_TRUE (inDesktopDialog.create() && inFrameworkChooser.create());

    struct Case
    {
        const char* name;
        const char* program;
        std::function<void (StandInZenity&)> behave;
        bool frameworkChooserExpected;
        juce::File expected;
    };

    const Case cases[] = {
        { "zenity answers", "zenity", [&] (StandInZenity& d) { d.answer (inDesktopDialog); }, false, inDesktopDialog },
        { "zenity answers a name ending in a blank", "zenity", [&] (StandInZenity& d) { d.answer (endingInABlank); }, false, endingInABlank },
        { "zenity cancelled", "zenity", [] (StandInZenity& d) { d.cancel(); }, false, {} },
        { "zenity timed out", "zenity", [] (StandInZenity& d) { d.failWith (5); }, false, {} },
        { "zenity refuses its arguments", "zenity", [] (StandInZenity& d) { d.failWith (255); }, true, inFrameworkChooser },
        { "zenity ends with another error", "zenity", [] (StandInZenity& d) { d.failWith (2); }, true, inFrameworkChooser },
        { "zenity succeeds naming nothing", "zenity", [] (StandInZenity& d) { d.failWith (0); }, true, inFrameworkChooser },
        { "zenity killed", "zenity", [] (StandInZenity& d) { d.kill(); }, true, inFrameworkChooser },
        { "zenity cannot be started", "zenity", [] (StandInZenity& d) { d.makeUnrunnable(); }, true, inFrameworkChooser },
        { "kdialog answers", "kdialog", [&] (StandInZenity& d) { d.answer (inDesktopDialog); }, false, inDesktopDialog },
        { "kdialog cancelled", "kdialog", [] (StandInZenity& d) { d.cancel(); }, false, {} },
        { "kdialog ends with an error", "kdialog", [] (StandInZenity& d) { d.failWith (254); }, true, inFrameworkChooser },
        { "kdialog ends with zenity's time-out code", "kdialog", [] (StandInZenity& d) { d.failWith (5); }, true, inFrameworkChooser },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto isKDialog = juce::String (c.program) == "kdialog";
        const ScopedEnvironment kdeSession ("KDE_FULL_SESSION", isKDialog ? "true" : nullptr);
        StandInZenity desktopDialog (c.program);
        c.behave (desktopDialog);
        FrameworkChooserUser user (inFrameworkChooser);

        const auto chosen = FileDialog (FileDialog::Purpose::open, juce::String::fromUTF8 ("Öffnen"), temp.folder, patterns).show().file;

        EXPECT_EQ (desktopDialog.timesStarted(), juce::String (c.name) == "zenity cannot be started" ? 0 : 1);
        EXPECT_EQ (user.timesShown, c.frameworkChooserExpected ? 1 : 0);
        EXPECT_EQ (chosen.getFullPathName(), c.expected.getFullPathName());

        if (c.frameworkChooserExpected)
        {
            EXPECT_EQ (user.title, juce::String::fromUTF8 ("Öffnen"));
        }
    }
}

TEST (FileDialogChoiceTest, withoutADesktopDialogTheFrameworksChooserIsShownAndItsCancelIsACancel)
{
    TemporaryFolder temp, emptyPath;
    const auto photo = temp.folder.getChildFile ("IMG.JPEG");
    ASSERT_TRUE (photo.create());
    const ScopedEnvironment path ("PATH", emptyPath.folder.getFullPathName().toRawUTF8());

    for (const auto& choice : { photo, juce::File() })
    {
        SCOPED_TRACE (choice.getFullPathName());
        const CapturedLog log;
        FrameworkChooserUser user (choice);
        const auto chosen = FileDialog (FileDialog::Purpose::open, "Open", temp.folder, "*.jpeg").show().file;
        EXPECT_EQ (user.timesShown, 1);
        EXPECT_EQ (chosen, choice);

        // The reason, where a user who started the program from a terminal sees it.
        ASSERT_EQ (log.messages.size(), 1);
        EXPECT_TRUE (log.messages[0].contains ("Neither zenity nor kdialog was found")) << log.messages[0];
    }
}

namespace
{
// Two LOCPATH folders: one with no locale, one with German in UTF-8 and in Latin-1.
struct GermanLocales
{
    TemporaryFolder noLocales, locales;
    const juce::String empty = noLocales.folder.getFullPathName();
    const juce::String installed = locales.folder.getFullPathName();
    const bool made = makeLocale (locales.folder, "de_DE", "UTF-8") && makeLocale (locales.folder, "de_DE", "ISO-8859-1");
};
} // namespace

// Whatever the locale, the desktop's dialog prints the chosen path in UTF-8 (under the C locale
// zenity printed '?' for every other letter, and refused a title it could not encode); its messages
// stay in the language the user's locale names, and a locale that is installed and UTF-8 is left
// as it is.
TEST (FileDialogChoiceTest, theDesktopDialogRunsUnderAUtf8LocaleInTheMessagesLanguageOfTheUsersLocale)
{
    const GermanLocales locales;
    ASSERT_TRUE (locales.made) << "localedef could not make the German locales (package locales)";
    const auto& empty = locales.empty;
    const auto& installed = locales.installed;

    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, juce::String>> environment;
        // What the dialog gets; an empty value is a variable it must not have.
        std::vector<std::pair<const char*, juce::String>> expected;
    };

    const Case cases[] = {
        { "no locale at all", {}, { { "LC_ALL", "C.UTF-8" }, { "LANGUAGE", {} } } },
        { "LANG=C", { { "LANG", "C" } }, { { "LC_ALL", "C.UTF-8" }, { "LANGUAGE", {} } } },
        // Under C or POSIX, gettext ignores LANGUAGE: the messages are English.
        { "LANG=POSIX and a LANGUAGE", { { "LANG", "POSIX" }, { "LANGUAGE", "de" } }, { { "LC_ALL", "C.UTF-8" }, { "LANGUAGE", {} } } },
        { "a locale that is not installed", { { "LANG", "en_GB.UTF-8" }, { "LOCPATH", empty } },
          { { "LC_ALL", "C.UTF-8" }, { "LANGUAGE", "en_GB" }, { "LOCPATH", {} } } },
        { "a locale that is not installed and the user's LANGUAGE", { { "LANG", "ja_JP.UTF-8" }, { "LANGUAGE", "fr:en" }, { "LOCPATH", empty } },
          { { "LC_ALL", "C.UTF-8" }, { "LANGUAGE", "fr:en" } } },
        { "messages from LC_MESSAGES", { { "LANG", "en_US.UTF-8" }, { "LC_MESSAGES", "sr_RS.UTF-8@latin" }, { "LOCPATH", empty } },
          { { "LC_ALL", "C.UTF-8" }, { "LANGUAGE", "sr_RS@latin" } } },
        { "an installed Latin-1 locale", { { "LC_ALL", "de_DE.ISO-8859-1" }, { "LOCPATH", installed } },
          { { "LC_ALL", "C.UTF-8" }, { "LANGUAGE", "de_DE" }, { "LOCPATH", {} } } },
        { "an installed UTF-8 locale with C characters", { { "LANG", "de_DE.UTF-8" }, { "LC_CTYPE", "C" }, { "LOCPATH", installed } },
          { { "LC_ALL", "C.UTF-8" }, { "LANGUAGE", "de_DE" } } },
        { "C.UTF-8", { { "LANG", "C.UTF-8" } }, { { "LANG", "C.UTF-8" }, { "LC_ALL", {} }, { "LANGUAGE", {} } } },
        { "an installed UTF-8 locale", { { "LANG", "de_DE.UTF-8" }, { "LOCPATH", installed } },
          { { "LANG", "de_DE.UTF-8" }, { "LOCPATH", installed }, { "LC_ALL", {} }, { "LANGUAGE", {} } } },
        // GLib would take file names to be in that character set and print other bytes.
        { "a file-name encoding for GLib", { { "LANG", "C.UTF-8" }, { "G_FILENAME_ENCODING", "ISO-8859-1" }, { "G_BROKEN_FILENAMES", "1" } },
          { { "G_FILENAME_ENCODING", {} }, { "G_BROKEN_FILENAMES", {} } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const NoLocaleVariables none;
        std::vector<std::unique_ptr<ScopedEnvironment>> set;

        for (const auto& [variable, value] : c.environment)
            set.push_back (std::make_unique<ScopedEnvironment> (variable, value.toRawUTF8()));

        StandInZenity desktopDialog;
        desktopDialog.cancel();
        FileDialog (FileDialog::Purpose::save, juce::String::fromUTF8 ("Speichern unter …"), locales.noLocales.folder, patterns).show();

        EXPECT_EQ (desktopDialog.lastCharacterSet(), "UTF-8");
        const auto environment = desktopDialog.lastEnvironment();

        for (const auto& [variable, value] : c.expected)
        {
            if (value.isEmpty())
                EXPECT_FALSE (environment.containsKey (variable)) << variable << "=" << environment[variable];
            else
                EXPECT_EQ (environment[variable], value) << variable;
        }
    }
}

// The language gettext gives the dialog's own texts in, from its environment: LANGUAGE where the
// locale for messages is not C or POSIX, else that locale's language; empty for English (C.UTF-8
// without LANGUAGE too).
juce::String messagesLanguageOf (const juce::StringPairArray& environment)
{
    juce::String locale;

    for (const auto* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        if (environment[name].isNotEmpty())
        {
            locale = environment[name];
            break;
        }
    }

    if (locale.isEmpty() || locale == "C" || locale == "POSIX")
        return {};

    if (environment["LANGUAGE"].isNotEmpty())
        return environment["LANGUAGE"];

    return locale.startsWith ("C.") ? juce::String() : locale.upToFirstOccurrenceOf (".", false, false);
}

// The program gives itself a UTF-8 character type at start where the user's locale has none
// (so that typed letters are kept): the desktop's dialog still runs under UTF-8 and speaks the
// language it spoke before.
TEST (FileDialogChoiceTest, theProgramsOwnUtf8CharacterTypeLeavesTheDialogsCharacterSetAndLanguage)
{
    const GermanLocales locales;
    ASSERT_TRUE (locales.made) << "localedef could not make the German locales (package locales)";
    const auto& empty = locales.empty;
    const auto& installed = locales.installed;

    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, juce::String>> environment;
    };

    const Case cases[] = {
        { "no locale at all", {} },
        { "LANG=POSIX and a LANGUAGE", { { "LANG", "POSIX" }, { "LANGUAGE", "de" } } },
        { "a locale that is not installed", { { "LANG", "en_GB.UTF-8" }, { "LOCPATH", empty } } },
        { "an installed Latin-1 locale in LC_ALL", { { "LC_ALL", "de_DE.ISO-8859-1" }, { "LOCPATH", installed } } },
        { "LC_ALL=C over an installed UTF-8 locale", { { "LC_ALL", "C" }, { "LANG", "de_DE.UTF-8" }, { "LOCPATH", installed } } },
        { "an installed UTF-8 locale with C characters", { { "LANG", "de_DE.UTF-8" }, { "LC_CTYPE", "C" }, { "LOCPATH", installed } } },
        { "an installed UTF-8 locale", { { "LANG", "de_DE.UTF-8" }, { "LOCPATH", installed } } },
    };

    const auto dialogRun = []
    {
        StandInZenity desktopDialog;
        desktopDialog.cancel();
        FileDialog (FileDialog::Purpose::save, juce::String::fromUTF8 ("Speichern unter …"), juce::File(), patterns).show();
        return std::make_pair (desktopDialog.lastCharacterSet(), messagesLanguageOf (desktopDialog.lastEnvironment()));
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const NoLocaleVariables none;
        // The categories the program's start may set in place of LC_ALL.
        std::vector<std::unique_ptr<ScopedEnvironment>> set;

        for (const auto* category : { "LC_COLLATE", "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "LC_PAPER", "LC_NAME",
                                      "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION" })
            set.push_back (std::make_unique<ScopedEnvironment> (category, nullptr));

        for (const auto& [variable, value] : c.environment)
            set.push_back (std::make_unique<ScopedEnvironment> (variable, value.toRawUTF8()));

        const auto before = dialogRun();
        giveProcessUtf8CharacterType();
        const auto after = dialogRun();
        std::setlocale (LC_CTYPE, "C");

        EXPECT_EQ (before.first, "UTF-8");
        EXPECT_EQ (after.first, "UTF-8");
        EXPECT_EQ (after.second, before.second);
    }
}

// The path comes back with the very bytes the user chose, whatever letters, blanks or dashes it
// holds. One that is not UTF-8 text cannot: zenity prints "(null)" for it, and Qt, under kdialog,
// puts U+FFFD in place of its bytes. Such a choice is refused, never taken for another file.
TEST (FileDialogChoiceTest, theChosenPathComesBackByteForByteAndOneThatIsNotUtf8IsRefused)
{
    TemporaryFolder temp;
    const auto folder = temp.folder.getFullPathName().toStdString();

    struct Case
    {
        const char* program;
        std::string printed;
        bool refused;
    };

    const Case cases[] = {
        { "zenity", folder + "/M\xc3\xbcller \xe5\x86\x99\xe7\x9c\x9f.png", false },
        { "zenity", folder + "/Fotos f\xc3\xbcr Oma/-M\xc3\xb6ller.jpg", false },
        { "zenity", folder + "/ two  blanks .png ", false },
        { "zenity", folder + "/M\xef\xbf\xbdller.jpg", false }, // a real name holding U+FFFD
        { "kdialog", folder + "/M\xc3\xbcller \xe5\x86\x99\xe7\x9c\x9f.png", false },
        { "zenity", "(null)", true },
        { "zenity", folder + "/M\xfcller.jpg", true },               // Latin-1
        { "zenity", folder + "/Fotos f\xfcr Oma/M\xc3\xb6ller.jpg", true },
        { "zenity", folder + "/\xc0\xafetc.png", true },              // an over-long '/'
        { "kdialog", folder + "/M\xef\xbf\xbdller.jpg", true },
        { "kdialog", folder + "/M\xfcller.jpg", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.program) + " printing " + printable (c.printed));
        const ScopedEnvironment kdeSession ("KDE_FULL_SESSION", juce::String (c.program) == "kdialog" ? "true" : nullptr);
        StandInZenity desktopDialog (c.program);
        desktopDialog.answerWithBytes (c.printed);
        FrameworkChooserUser user ({});

        for (const auto purpose : { FileDialog::Purpose::open, FileDialog::Purpose::save })
        {
            desktopDialog.answerWithBytes (c.printed);
            const auto choice = FileDialog (purpose, "T", temp.folder, patterns).show();

            EXPECT_EQ (choice.nameIsNotUtf8, c.refused);
            EXPECT_EQ (std::string (choice.file.getFullPathName().toRawUTF8()), c.refused ? std::string() : c.printed);
        }

        EXPECT_EQ (user.timesShown, 0);
    }
}

// Both desktop programs get the title, the folder to start in, the patterns under their own label,
// and for a save the question before replacing a file and the suggested name.
TEST (FileDialogChoiceTest, theDesktopProgramsAreGivenTitlePatternsAndStartingPlace)
{
    TemporaryFolder temp;
    const auto suggested = temp.folder.getChildFile ("photo.JPG");

    struct Case
    {
        const char* program;
        FileDialog::Purpose purpose;
        juce::File start;
        juce::StringArray expected;
        juce::StringArray absent;
    };

    const Case cases[] = {
        { "zenity", FileDialog::Purpose::open, temp.folder,
          { "--file-selection", "--title=T", "--file-filter=*.jpg *.png | *.[jJ][pP][gG] *.[pP][nN][gG]",
            "--filename=" + temp.folder.getFullPathName() + "/" },
          { "--save", "--confirm-overwrite", "--multiple", "--directory" } },
        { "zenity", FileDialog::Purpose::save, suggested,
          { "--file-selection", "--title=T", "--save", "--confirm-overwrite", "--file-filter=*.jpg *.png | *.[jJ][pP][gG] *.[pP][nN][gG]",
            "--filename=" + suggested.getFullPathName() },
          { "--multiple", "--directory" } },
        { "kdialog", FileDialog::Purpose::open, temp.folder,
          { "--title=T", "--getopenfilename", temp.folder.getFullPathName(), "*.jpg *.png (*.[jJ][pP][gG] *.[pP][nN][gG])" },
          { "--getsavefilename", "--multiple" } },
        { "kdialog", FileDialog::Purpose::save, suggested,
          { "--title=T", "--getsavefilename", suggested.getFullPathName(), "*.jpg *.png (*.[jJ][pP][gG] *.[pP][nN][gG])" },
          { "--getopenfilename", "--multiple" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.program) + (c.purpose == FileDialog::Purpose::save ? " save" : " open"));
        const auto isKDialog = juce::String (c.program) == "kdialog";
        const ScopedEnvironment kdeSession ("KDE_FULL_SESSION", isKDialog ? "true" : nullptr);
        StandInZenity desktopDialog (c.program);
        desktopDialog.cancel();
        EXPECT_EQ (FileDialog (c.purpose, "T", c.start, patterns).show().file, juce::File());

        const auto arguments = desktopDialog.lastArguments();

        for (const auto& expected : c.expected)
            EXPECT_TRUE (arguments.contains (expected)) << expected << " in " << arguments.joinIntoString (" ");

        for (const auto& absent : c.absent)
            EXPECT_FALSE (arguments.contains (absent)) << absent;
    }
}

// The dialogs list a photo whatever the case of its extension: zenity (GTK) matches its patterns as
// fnmatch does, case and all, and so may Qt under kdialog; both take bracket classes. The filter is
// labelled with the patterns as the program gives them.
TEST (FileDialogChoiceTest, theFilterListsEveryMixtureOfCasesUnderAReadableLabel)
{
    TemporaryFolder temp;
    const juce::StringArray listed { "low.jpg", "DSC_0001.JPG", "C.Jpg", "c.jPG", "H.Jpeg", "IMG.JPEG", "x.jpeg",
                                     "p.Png", "Scan.PNG", "a.png", juce::String::fromUTF8 ("M\u00fcller.jpg") };
    const juce::StringArray hidden { "notes.txt", "x.jpgx", "jpg", "photo.JPG.txt", "p.gif", "x.jpe" };

    for (const auto* program : { "zenity", "kdialog" })
    {
        SCOPED_TRACE (program);
        const auto isKDialog = juce::String (program) == "kdialog";
        const ScopedEnvironment kdeSession ("KDE_FULL_SESSION", isKDialog ? "true" : nullptr);
        StandInZenity desktopDialog (program);
        desktopDialog.cancel();
        FileDialog (FileDialog::Purpose::open, "T", temp.folder, "*.jpg;*.jpeg;*.png").show();

        // zenity: "--file-filter=label | patterns"; kdialog: its last argument, "label (patterns)".
        const auto arguments = desktopDialog.lastArguments();
        juce::String label, wildcards;

        if (isKDialog)
        {
            label = arguments[arguments.size() - 1].upToLastOccurrenceOf ("(", false, false).trim();
            wildcards = arguments[arguments.size() - 1].fromLastOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        }
        else
        {
            juce::String given;

            for (const auto& argument : arguments)
                if (argument.startsWith ("--file-filter="))
                    given = argument.fromFirstOccurrenceOf ("=", false, false);

            ASSERT_TRUE (given.containsChar ('|')) << given;
            label = given.upToFirstOccurrenceOf ("|", false, false).trim();
            wildcards = given.fromFirstOccurrenceOf ("|", false, false);
        }

        EXPECT_EQ (label, "*.jpg *.jpeg *.png");
        const auto patternsGiven = juce::StringArray::fromTokens (wildcards, " ", {});

        const auto isListed = [&] (const juce::String& name)
        {
            for (const auto& pattern : patternsGiven)
                if (fnmatch (pattern.toRawUTF8(), name.toRawUTF8(), 0) == 0)
                    return true;

            return false;
        };

        for (const auto& name : listed)
            EXPECT_TRUE (isListed (name)) << name << " is not listed by " << wildcards;

        for (const auto& name : hidden)
            EXPECT_FALSE (isListed (name)) << name << " is listed by " << wildcards;
    }
}
