#include "ui/FileDialog.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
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
        failed
    };

    Kind kind;
    juce::File file;
    juce::String reason;
};

namespace
{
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

// The process's environment with WINDOWID naming our window, which zenity takes as its parent.
std::vector<std::string> childEnvironment (const juce::String& windowId)
{
    std::vector<std::string> entries;

    for (auto** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (std::strncmp (*entry, "WINDOWID=", 9) != 0)
            entries.emplace_back (*entry);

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

juce::String wildcardsSeparatedBy (const juce::String& patterns, const juce::String& separator)
{
    return juce::StringArray::fromTokens (patterns, ";,|", "\"").joinIntoString (separator);
}
} // namespace

FileDialog::FileDialog (Purpose purposeToUse, const juce::String& titleToShow, const juce::File& fileToStartWith,
                        const juce::String& patternsToList)
    : purpose (purposeToUse), title (titleToShow), startingFile (fileToStartWith), patterns (patternsToList)
{
}

juce::File FileDialog::show() const
{
    const auto zenity = findOnPath ("zenity");
    const auto kdialog = findOnPath ("kdialog");
    const auto kdeSession = juce::SystemStats::getEnvironmentVariable ("KDE_FULL_SESSION", {}).equalsIgnoreCase ("true");
    const auto useKDialog = kdialog != juce::File() && (kdeSession || zenity == juce::File());
    const auto program = useKDialog ? kdialog : zenity;

    if (program == juce::File())
        return runFrameworkChooser();

    const auto outcome = runDesktopDialog (program, useKDialog);

    if (outcome.kind == Outcome::Kind::chosen)
        return outcome.file;

    if (outcome.kind == Outcome::Kind::cancelled)
        return {};

    // Said where a user who starts the program from a terminal, or a log, can see it.
    juce::Logger::writeToLog ("The desktop's file dialog " + program.getFullPathName() + " " + outcome.reason
                              + "; the program's own file chooser is shown instead.");
    return runFrameworkChooser();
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
        arguments.add ("(" + wildcardsSeparatedBy (patterns, " ") + ")");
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

        if (patterns.isNotEmpty())
            arguments.add ("--file-filter=" + wildcardsSeparatedBy (patterns, " "));

        // A full path: the framework gives a bare name and starts zenity in the folder, but GTK's
        // chooser opens on its recent files then. A trailing '/' names a folder to start in.
        if (startingFile.isDirectory() || (! isSave && ! startingFile.existsAsFile()))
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
    auto text = juce::String::fromUTF8 (finished.output.data(), static_cast<int> (finished.output.size()));

    if (text.endsWithChar ('\n'))
        text = text.dropLastCharacters (1);

    if (text.isEmpty())
        return { Outcome::Kind::failed, {}, "ended without naming a file" };

    return { Outcome::Kind::chosen, folder.getChildFile (text), {} };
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

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
