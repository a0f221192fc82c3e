#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Asks the user for one file to open, or for a name to save under: with the desktop's own dialog
// (zenity, or kdialog in a KDE session or where zenity is missing), and with the framework's own
// chooser when there is no desktop dialog, when it cannot be started, or when it ends with an
// error rather than a cancel (zenity refuses a title its locale cannot encode, for example). The
// framework's native chooser cannot tell an error from a cancel and leaves the user with nothing,
// so this runs the desktop program itself, with the arguments the framework would give it.
//
// The desktop's dialog runs with a UTF-8 character set, so that the chosen path comes back byte for
// byte under every locale; a path that is not UTF-8 text cannot come back so and is refused.
//
// show() runs on the message thread and dispatches events until the dialog ends, without a modal
// state while the desktop's dialog is up: the caller keeps its window from taking input
// (FileDialogBlock).
class FileDialog
{
public:
    enum class Purpose
    {
        open, // an existing file
        save  // any name; the dialog asks before it accepts the name of an existing file
    };

    struct Choice
    {
        // The file the user chose, exactly as the dialog gave it; empty when the user cancelled or
        // the name was refused.
        juce::File file;
        // The user chose a file or folder whose name is not UTF-8 text (old Latin-1 bytes, say):
        // no path this program writes or reads would name it, so nothing stands in for it.
        bool nameIsNotUtf8 = false;
    };

    // startingFile: a folder to start in, or a file whose folder the dialog starts in (and, for a
    // save, whose name it suggests); an empty one starts in the folder of the file last chosen in
    // any of these dialogs since the program started, the home folder at first. The desktop's
    // dialogs do not remember it themselves.
    // patterns: wildcards separated by ';', as "*.jpg;*.png", matched without regard to case.
    FileDialog (Purpose purpose, const juce::String& title, const juce::File& startingFile,
                const juce::String& patterns);

    Choice show() const;

private:
    struct Outcome;

    Outcome runDesktopDialog (const juce::File& program, bool isKDialog) const;
    juce::File runFrameworkChooser() const;
    juce::File startingFolder() const;

    Purpose purpose;
    juce::String title;
    juce::File startingFile;
    juce::String patterns;
};
