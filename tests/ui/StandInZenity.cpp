/*
 * Writes a shell script named after the dialog program into a temporary folder and puts that
 * folder first on PATH until the destructor puts the old PATH back. The object and the script
 * share only files in that folder. The object writes answer, delay, ending and release, and each
 * run of the script writes starts, arguments, environment, charmap and up. The script deletes
 * answer, ending and release once it reads them, so each setting applies to one run only. Queries
 * read back what the last run wrote.
 */
#include "tests/ui/StandInZenity.h"

#include <cstdlib>

StandInZenity::StandInZenity (const juce::String& programName)
    : previousPath (juce::SystemStats::getEnvironmentVariable ("PATH", {})), name (programName)
{
    const auto folder = temp.folder.getFullPathName();
    const auto script = temp.folder.getChildFile (name);

    script.replaceWithText ("#!/bin/sh\n"
                            "dir='" + folder + "'\n"
                            "echo started >> \"$dir/starts\"\n"
                            "printf '%s\\n' \"$@\" > \"$dir/arguments\"\n"
                            "env > \"$dir/environment\"\n"
                            "locale charmap > \"$dir/charmap\" 2> /dev/null\n"
                            ": > \"$dir/up\"\n"
                            // Each answer is given once: a dialog that a broken block lets the
                            // user open meanwhile is cancelled, and writes nowhere.
                            "answer=$(cat \"$dir/answer\" 2>/dev/null)\n"
                            "rm -f \"$dir/answer\"\n"
                            // Up for the given time, or until the test releases it.
                            "end=$(( $(date +%s%N) / 1000000 + $(cat \"$dir/delay\") ))\n"
                            "while [ ! -e \"$dir/release\" ] && [ $(( $(date +%s%N) / 1000000 )) -lt $end ]; do sleep 0.02; done\n"
                            "rm -f \"$dir/release\"\n"
                            "rm -f \"$dir/up\"\n"
                            "ending=$(cat \"$dir/ending\" 2>/dev/null)\n"
                            "rm -f \"$dir/ending\"\n"
                            "case \"$ending\" in\n"
                            "    exit*) exit ${ending#exit } ;;\n"
                            "    signal) kill -s KILL $$ ;;\n"
                            "esac\n"
                            "if [ -n \"$answer\" ]; then printf '%s\\n' \"$answer\"; exit 0; fi\n"
                            "exit 1\n",
                            false, false, "\n"); // a "\r" after the interpreter would make it unrunnable
    // The script runs only with its execute bit set.
    script.setExecutePermission (true);
    // The script reads delay without checking that it exists, so a delay file is written here.
    // With no answer file, an unprepared first run exits 1 at once.
    cancel();

    // First on PATH, so a lookup by name finds the script before any installed program of that
    // name.
    setenv ("PATH", (folder + ":" + previousPath).toRawUTF8(), 1);
}

StandInZenity::~StandInZenity()
{
    setenv ("PATH", previousPath.toRawUTF8(), 1);
}

void StandInZenity::answer (const juce::File& chosen, double delaySeconds)
{
    // The path's UTF-8 bytes, which the script prints unchanged.
    answerWithBytes (chosen.getFullPathName().toStdString(), delaySeconds);
}

void StandInZenity::answerWithBytes (const std::string& printed, double delaySeconds)
{
    temp.folder.getChildFile ("answer").replaceWithData (printed.data(), printed.size());
    // The delay is in milliseconds, so 1.5 s becomes "1500". The script adds it to its own
    // millisecond clock to find when to stop waiting.
    temp.folder.getChildFile ("delay").replaceWithText (juce::String (juce::roundToInt (delaySeconds * 1000.0)));
}

void StandInZenity::cancel (double delaySeconds)
{
    // With no answer file, the script prints nothing and exits 1.
    temp.folder.getChildFile ("answer").deleteFile();
    temp.folder.getChildFile ("delay").replaceWithText (juce::String (juce::roundToInt (delaySeconds * 1000.0)));
}

void StandInZenity::failWith (int exitCode)
{
    cancel();
    // For example, failWith (2) writes "exit 2". The script strips the "exit " prefix and exits
    // with 2.
    temp.folder.getChildFile ("ending").replaceWithText ("exit " + juce::String (exitCode));
}

void StandInZenity::kill()
{
    cancel();
    // The script sends itself SIGKILL when it reads this value.
    temp.folder.getChildFile ("ending").replaceWithText ("signal");
}

void StandInZenity::makeUnrunnable()
{
    const auto script = temp.folder.getChildFile (name);
    // Only the first line, the interpreter, changes. The rest of the script is kept, with "\n"
    // line ends.
    script.replaceWithText ("#!/nonexistent/interpreter\n" + script.loadFileAsString().fromFirstOccurrenceOf ("\n", false, false),
                            false, false, "\n");
    // Set again after the rewrite, so the file stays executable.
    script.setExecutePermission (true);
}

int StandInZenity::timesStarted() const
{
    juce::StringArray lines;
    temp.folder.getChildFile ("starts").readLines (lines);
    // Each run appends one "started" line. With no file yet, the count is 0.
    lines.removeEmptyStrings();
    return lines.size();
}

juce::StringArray StandInZenity::lastArguments() const
{
    juce::StringArray lines;
    // The script prints one argument per line, so empty arguments are dropped, and an argument
    // that contains a line break counts as two.
    temp.folder.getChildFile ("arguments").readLines (lines);
    lines.removeEmptyStrings();
    return lines;
}

void StandInZenity::release()
{
    // The script checks for this file every 0.02 s and deletes it. If no dialog is up, the file
    // stays and ends the next run's wait at once.
    temp.folder.getChildFile ("release").create();
}

juce::StringPairArray StandInZenity::lastEnvironment() const
{
    juce::StringArray lines;
    temp.folder.getChildFile ("environment").readLines (lines);
    juce::StringPairArray environment;

    for (const auto& line : lines)
        if (line.containsChar ('='))
            environment.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    return environment;
}

juce::String StandInZenity::lastCharacterSet() const
{
    // Trimmed of the line end. The result is empty if locale failed, since its error output is
    // thrown away.
    return temp.folder.getChildFile ("charmap").loadFileAsString().trim();
}

bool StandInZenity::isUp() const
{
    // The script creates this file before it reads its answer and deletes it once its wait is
    // over.
    return temp.folder.getChildFile ("up").exists();
}
