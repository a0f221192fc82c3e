#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

// A folder for LOCPATH holding the locales made for a test from the installed sources (package
// locales), such as "de_DE.UTF-8"; removed with the object. `made` is false when localedef failed.
class LocaleFolder
{
public:
    explicit LocaleFolder (std::initializer_list<const char*> names)
        : folder (juce::File::createTempFile ("locales"))
    {
        made = folder.createDirectory().wasOk();

        for (const juce::String name : names)
        {
            juce::ChildProcess localedef;
            made = made
                   && localedef.start (juce::StringArray { "localedef", "-i", name.upToFirstOccurrenceOf (".", false, false), "-f",
                                                           name.fromFirstOccurrenceOf (".", false, false),
                                                           folder.getChildFile (name).getFullPathName() })
                   && localedef.waitForProcessToFinish (60000) && localedef.getExitCode() == 0
                   && folder.getChildFile (name).isDirectory();
        }
    }

    ~LocaleFolder() { folder.deleteRecursively(); }

    std::string path() const { return folder.getFullPathName().toStdString(); }

    juce::File folder;
    bool made = false;

    JUCE_DECLARE_NON_COPYABLE (LocaleFolder)
};
