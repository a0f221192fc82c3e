#include "app/TavikVellLumettaApplication.h"
#include "localisation/ProcessCharacterType.h"

JUCE_CREATE_APPLICATION_DEFINE (TavikVellLumettaApplication)

// The framework's start, as START_JUCE_APPLICATION gives it, after the process has a UTF-8
// character type: the framework converts typed keys through it from the first key on.
int main (int argc, char* argv[])
{
    giveProcessUtf8CharacterType();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
