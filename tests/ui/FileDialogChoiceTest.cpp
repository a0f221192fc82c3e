#include "tests/support/TestHelpers.h"
#include "tests/ui/FrameworkChooserUser.h"
#include "tests/ui/StandInZenity.h"
#include "ui/FileDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

const juce::String patterns ("*.jpg;*.JPG;*.png;*.PNG");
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

        const auto chosen = FileDialog (FileDialog::Purpose::open, juce::String::fromUTF8 ("Öffnen"), temp.folder, patterns).show();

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
        FrameworkChooserUser user (choice);
        const auto chosen = FileDialog (FileDialog::Purpose::open, "Open", temp.folder, "*.jpeg;*.JPEG").show();
        EXPECT_EQ (user.timesShown, 1);
        EXPECT_EQ (chosen, choice);
    }
}

// Both desktop programs get the patterns in both cases (zenity matches them case-sensitively), the
// title, the folder to start in, and for a save the question before replacing a file and the
// suggested name.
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
          { "--file-selection", "--title=T", "--file-filter=*.jpg *.JPG *.png *.PNG",
            "--filename=" + temp.folder.getFullPathName() + "/" },
          { "--save", "--confirm-overwrite", "--multiple", "--directory" } },
        { "zenity", FileDialog::Purpose::save, suggested,
          { "--file-selection", "--title=T", "--save", "--confirm-overwrite", "--file-filter=*.jpg *.JPG *.png *.PNG",
            "--filename=" + suggested.getFullPathName() },
          { "--multiple", "--directory" } },
        { "kdialog", FileDialog::Purpose::open, temp.folder,
          { "--title=T", "--getopenfilename", temp.folder.getFullPathName(), "(*.jpg *.JPG *.png *.PNG)" },
          { "--getsavefilename", "--multiple" } },
        { "kdialog", FileDialog::Purpose::save, suggested,
          { "--title=T", "--getsavefilename", suggested.getFullPathName(), "(*.jpg *.JPG *.png *.PNG)" },
          { "--getopenfilename", "--multiple" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.program) + (c.purpose == FileDialog::Purpose::save ? " save" : " open"));
        const auto isKDialog = juce::String (c.program) == "kdialog";
        const ScopedEnvironment kdeSession ("KDE_FULL_SESSION", isKDialog ? "true" : nullptr);
        StandInZenity desktopDialog (c.program);
        desktopDialog.cancel();
        EXPECT_EQ (FileDialog (c.purpose, "T", c.start, patterns).show(), juce::File());

        const auto arguments = desktopDialog.lastArguments();

        for (const auto& expected : c.expected)
            EXPECT_TRUE (arguments.contains (expected)) << expected << " in " << arguments.joinIntoString (" ");

        for (const auto& absent : c.absent)
            EXPECT_FALSE (arguments.contains (absent)) << absent;
    }
}
