#include "ui/FileDialog.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <langinfo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct FileDialog::Outcome
{
    enum class Kind
    {
        chosen,
        cancelled,
        nameIsNotUtf8,
        failed
    };

    Kind kind;
    juce::File file;
    juce::String reason;
};

namespace
{
// Where a dialog given no starting place starts: the folder of the file last chosen.
juce::File folderLastChosenIn;

// The first executable file of that name in a folder of PATH, as `which` finds it; the program is
// then started by this full path, so that a file found but unrunnable counts as a failure rather
// than sending the search on to the next folder.
juce::File findOnPath (const juce::String& name)
{
    const auto folders = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});

    for (const auto& folder : folders)
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile (name);

        if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }

    return {};
}

juce::String windowToAttachTo()
{
    if (auto* top = juce::TopLevelWindow::getActiveTopLevelWindow())
        if (auto handle = reinterpret_cast<juce::pointer_sized_uint> (top->getWindowHandle()))
            return juce::String (static_cast<juce::uint64> (handle));

    return {};
}

juce::String describeExit (int status)
{
    if (WIFSIGNALED (status))
        return "ended by signal " + juce::String (WTERMSIG (status));

    return "ended with exit code " + juce::String (WEXITSTATUS (status));
}

// Reads what the pipe holds now.
void readAvailable (int fd, std::string& into)
{
    char buffer[4096];

    for (;;)
    {
        const auto n = read (fd, buffer, sizeof (buffer));

        if (n > 0)
            into.append (buffer, static_cast<size_t> (n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

// Whether the locale the environment names (LC_ALL, LC_*, LANG) is installed and UTF-8.
bool environmentLocaleIsUtf8()
{
    const auto locale = newlocale (LC_ALL_MASK, "", static_cast<locale_t> (nullptr));

    if (locale == static_cast<locale_t> (nullptr))
        return false;

    const auto isUtf8 = std::strcmp (nl_langinfo_l (CODESET, locale), "UTF-8") == 0;
    freelocale (locale);
    return isUtf8;
}

// The language the user's locale gives messages in, as gettext's LANGUAGE takes it: "de_DE" for
// "de_DE.UTF-8", "sr_RS@latin" for "sr_RS.UTF-8@latin"; empty for C and POSIX, which mean English.
std::string messagesLanguage()
{
    for (const auto* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const auto* value = std::getenv (name);

        if (value == nullptr || *value == 0)
            continue;

        std::string locale (value);

        if (locale == "C" || locale == "POSIX" || locale.rfind ("C.", 0) == 0)
            return {};

        if (const auto dot = locale.find ('.'); dot != std::string::npos)
        {
            const auto at = locale.find ('@', dot);
            locale = locale.substr (0, dot) + (at != std::string::npos ? locale.substr (at) : std::string());
        }

        return locale;
    }

    return {};
}

bool startsWith (const char* entry, const char* prefix)
{
    return std::strncmp (entry, prefix, std::strlen (prefix)) == 0;
}

// The process's environment for the dialog, with WINDOWID naming our window, which zenity takes as
// its parent. The dialog prints the chosen path in its locale's character set, with '?' for what
// that set cannot hold, and refuses a title it cannot encode: under a locale that is not installed
// or not UTF-8 (no LANG at all, say) it runs under C.UTF-8, with its messages still in the language
// the user's locale names. A file-name encoding for GLib would change the bytes of the path.
std::vector<std::string> childEnvironment (const juce::String& windowId)
{
    const auto keepLocale = environmentLocaleIsUtf8();
    const auto language = messagesLanguage();
    const auto* usersLanguage = std::getenv ("LANGUAGE");
    std::vector<std::string> entries;

    for (auto** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    {
        if (startsWith (*entry, "WINDOWID=") || startsWith (*entry, "G_FILENAME_ENCODING=")
            || startsWith (*entry, "G_BROKEN_FILENAMES="))
            continue;

        // LOCPATH goes too: C.UTF-8 lives where the system keeps its locales.
        if (! keepLocale
            && (startsWith (*entry, "LC_ALL=") || startsWith (*entry, "LANGUAGE=") || startsWith (*entry, "LOCPATH=")))
            continue;

        entries.emplace_back (*entry);
    }

    if (! keepLocale)
    {
        entries.emplace_back ("LC_ALL=C.UTF-8");

        if (! language.empty())
            entries.push_back ("LANGUAGE="
                               + (usersLanguage != nullptr && *usersLanguage != 0 ? std::string (usersLanguage) : language));
    }

    if (windowId.isNotEmpty())
        entries.push_back ("WINDOWID=" + windowId.toStdString());

    return entries;
}

std::vector<char*> pointersTo (std::vector<std::string>& strings)
{
    std::vector<char*> pointers;

    for (auto& s : strings)
        pointers.push_back (s.data());

    pointers.push_back (nullptr);
    return pointers;
}

struct Finished
{
    bool started = false;
    juce::String failure; // why it could not be started
    int status = 0;       // as waitpid gives it
    bool abandoned = false;
    std::string output;
};

// Starts the program in the given folder with its standard output in a pipe and its standard
// error (GTK's warnings) discarded, and dispatches events until it ends. When the application is
// quitting, the program is ended and the run counts as abandoned.
Finished runProgram (const juce::File& program, const juce::StringArray& arguments, const juce::File& folder,
                     const juce::String& windowId)
{
    Finished result;
    int fds[2];

    if (pipe2 (fds, O_CLOEXEC) != 0)
    {
        result.failure = std::strerror (errno);
        return result;
    }

    std::vector<std::string> argv { program.getFullPathName().toStdString() };

    for (const auto& argument : arguments)
        argv.push_back (argument.toStdString());

    auto environment = childEnvironment (windowId);
    auto argvPointers = pointersTo (argv);
    auto environmentPointers = pointersTo (environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np (&actions, folder.getFullPathName().toRawUTF8());

    // Signals this process ignores or blocks (a broken pipe, for one) would stay so across exec.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t noSignals, defaultSignals;
    sigemptyset (&noSignals);
    sigemptyset (&defaultSignals);
    sigaddset (&defaultSignals, SIGPIPE);
    posix_spawnattr_setsigmask (&attributes, &noSignals);
    posix_spawnattr_setsigdefault (&attributes, &defaultSignals);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const auto error = posix_spawn (&pid, argv.front().c_str(), &actions, &attributes, argvPointers.data(),
                                    environmentPointers.data());
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    close (fds[1]);

    if (error != 0)
    {
        close (fds[0]);
        result.failure = std::strerror (error);
        return result;
    }

    result.started = true;
    fcntl (fds[0], F_SETFL, fcntl (fds[0], F_GETFL) | O_NONBLOCK);

    for (;;)
    {
        readAvailable (fds[0], result.output);

        const auto ended = waitpid (pid, &result.status, WNOHANG);

        if (ended == pid || (ended < 0 && errno != EINTR))
            break;

        if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (20))
        {
            kill (pid, SIGTERM);
            waitpid (pid, &result.status, 0);
            result.abandoned = true;
            break;
        }
    }

    // A helper the program started could still hold the pipe open: take what is there, no more.
    readAvailable (fds[0], result.output);
    close (fds[0]);
    return result;
}

juce::StringArray wildcardsIn (const juce::String& patterns)
{
    return juce::StringArray::fromTokens (patterns, ";,|", "\"");
}

// "*.[jJ][pP][gG]" for "*.jpg": the desktop's dialogs match case-sensitively, and cameras, scanners
// and other systems write every mixture of cases.
juce::String matchingEitherCase (const juce::String& wildcard)
{
    if (wildcard.containsChar ('['))
        return wildcard;

    juce::String result;

    for (auto p = wildcard.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto lower = juce::CharacterFunctions::toLowerCase (c);
        const auto upper = juce::CharacterFunctions::toUpperCase (c);

        if (lower != upper)
            result << "[" << juce::String::charToString (lower) << juce::String::charToString (upper) << "]";
        else
            result << juce::String::charToString (c);
    }

    return result;
}

juce::String eachMatchingEitherCase (const juce::StringArray& wildcards)
{
    juce::StringArray result;

    for (const auto& wildcard : wildcards)
        result.add (matchingEitherCase (wildcard));

    return result.joinIntoString (" ");
}

// The text of a path the program printed, when those bytes are UTF-8 that a juce::String carries
// unchanged: only then does the file this program opens or writes have the very name chosen.
std::optional<juce::String> asTextOfTheSameBytes (const std::string& bytes)
{
    if (! juce::CharPointer_UTF8::isValidString (bytes.data(), static_cast<int> (bytes.size())))
        return {};

    auto text = juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));

    if (bytes != text.toRawUTF8())
        return {};

    return text;
}
} // namespace

FileDialog::FileDialog (Purpose purposeToUse, const juce::String& titleToShow, const juce::File& fileToStartWith,
                        const juce::String& patternsToList)
    : purpose (purposeToUse), title (titleToShow), startingFile (fileToStartWith), patterns (patternsToList)
{
}

FileDialog::Choice FileDialog::show() const
{
    const auto zenity = findOnPath ("zenity");
    const auto kdialog = findOnPath ("kdialog");
    const auto kdeSession = juce::SystemStats::getEnvironmentVariable ("KDE_FULL_SESSION", {}).equalsIgnoreCase ("true");
    const auto useKDialog = kdialog != juce::File() && (kdeSession || zenity == juce::File());
    const auto program = useKDialog ? kdialog : zenity;

    const auto remembered = [] (const juce::File& chosen) -> Choice
    {
        if (chosen != juce::File())
            folderLastChosenIn = chosen.getParentDirectory();

        return { chosen };
    };

    // Said where a user who starts the program from a terminal, or a log, can see it.
    if (program == juce::File())
    {
        juce::Logger::writeToLog ("Neither zenity nor kdialog was found on PATH; the program's own file chooser is shown instead.");
        return remembered (runFrameworkChooser());
    }

    const auto outcome = runDesktopDialog (program, useKDialog);

    switch (outcome.kind)
    {
        case Outcome::Kind::chosen:
            return remembered (outcome.file);

        case Outcome::Kind::cancelled:
            return {};

        case Outcome::Kind::nameIsNotUtf8:
            return { {}, true };

        case Outcome::Kind::failed:
            break;
    }

    juce::Logger::writeToLog ("The desktop's file dialog " + program.getFullPathName() + " " + outcome.reason
                              + "; the program's own file chooser is shown instead.");
    return remembered (runFrameworkChooser());
}

FileDialog::Outcome FileDialog::runDesktopDialog (const juce::File& program, bool isKDialog) const
{
    const auto isSave = purpose == Purpose::save;
    const auto folder = startingFolder();
    const auto window = windowToAttachTo();
    juce::StringArray arguments;

    // The arguments the framework's own Linux chooser gives either program.
    if (isKDialog)
    {
        if (title.isNotEmpty())
            arguments.add ("--title=" + title);

        if (window.isNotEmpty())
            arguments.addArray ({ "--attach", window });

        arguments.add (isSave ? "--getsavefilename" : "--getopenfilename");
        arguments.add (startingFile.exists() ? startingFile.getFullPathName()
                       : isSave             ? folder.getChildFile (startingFile.getFileName()).getFullPathName()
                                            : folder.getFullPathName());

        // A name filter as Qt's file dialog takes it, "label (patterns)"; KDE's shows the label.
        if (patterns.isNotEmpty())
            arguments.add (wildcardsIn (patterns).joinIntoString (" ") + " (" + eachMatchingEitherCase (wildcardsIn (patterns)) + ")");
    }
    else
    {
        arguments.add ("--file-selection");

        if (isSave)
            arguments.add ("--confirm-overwrite");

        if (title.isNotEmpty())
            arguments.add ("--title=" + title);

        if (isSave)
            arguments.add ("--save");

        // "label | patterns": the patterns as given label the filter.
        if (patterns.isNotEmpty())
            arguments.add ("--file-filter=" + wildcardsIn (patterns).joinIntoString (" ") + " | "
                           + eachMatchingEitherCase (wildcardsIn (patterns)));

        // A full path: the framework gives a bare name and starts zenity in the folder, but GTK's
        // chooser opens on its recent files then. A trailing '/' names a folder to start in.
        if (startingFile == juce::File() || startingFile.isDirectory() || (! isSave && ! startingFile.existsAsFile()))
            arguments.add ("--filename=" + folder.getFullPathName() + "/");
        else if (startingFile.getFileName().isNotEmpty())
            arguments.add ("--filename=" + folder.getChildFile (startingFile.getFileName()).getFullPathName());
    }

    const auto finished = runProgram (program, arguments, folder, isKDialog ? juce::String() : window);

    if (! finished.started)
        return { Outcome::Kind::failed, {}, "could not be started (" + finished.failure + ")" };

    if (finished.abandoned)
        return { Outcome::Kind::cancelled, {}, {} };

    if (! WIFEXITED (finished.status))
        return { Outcome::Kind::failed, {}, describeExit (finished.status) };

    const auto code = WEXITSTATUS (finished.status);

    // Both programs end with 1 when the user cancels; zenity with 5 when its own time-out ends it.
    if (code == 1 || (code == 5 && ! isKDialog))
        return { Outcome::Kind::cancelled, {}, {} };

    if (code != 0)
        return { Outcome::Kind::failed, {}, describeExit (finished.status) };

    // The name exactly as chosen: only the line end the program adds is dropped, since a name may
    // end in a blank.
    auto output = finished.output;

    if (! output.empty() && output.back() == '\n')
        output.pop_back();

    if (output.empty())
        return { Outcome::Kind::failed, {}, "ended without naming a file" };

    // zenity prints "(null)" for a path that is not UTF-8 (every path it prints is absolute), and
    // Qt reads such bytes as U+FFFD, the replacement character.
    const auto text = asTextOfTheSameBytes (output);

    if (! text.has_value() || (! isKDialog && output == "(null)")
        || (isKDialog && text->containsChar (static_cast<juce::juce_wchar> (0xfffd))))
        return { Outcome::Kind::nameIsNotUtf8, {}, {} };

    return { Outcome::Kind::chosen, folder.getChildFile (*text), {} };
}

juce::File FileDialog::runFrameworkChooser() const
{
    const auto isSave = purpose == Purpose::save;
    const auto start = startingFile.isDirectory() ? startingFile
                                                  : startingFolder().getChildFile (startingFile.getFileName());

    juce::FileChooser chooser (title, start, patterns, false);
    const auto flags = isSave ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                    | juce::FileBrowserComponent::warnAboutOverwriting
                              : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    if (! chooser.showDialog (flags, nullptr))
        return {};

    return chooser.getResult();
}

juce::File FileDialog::startingFolder() const
{
    if (startingFile.isDirectory())
        return startingFile;

    if (startingFile != juce::File() && startingFile.getParentDirectory().isDirectory())
        return startingFile.getParentDirectory();

    if (startingFile == juce::File() && folderLastChosenIn.isDirectory())
        return folderLastChosenIn;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
