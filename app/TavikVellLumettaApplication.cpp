#include "app/TavikVellLumettaApplication.h"

const juce::String TavikVellLumettaApplication::getApplicationName() { return "Tavik Lumetta 1.4.5 [Tavik AI Department]"; }
const juce::String TavikVellLumettaApplication::getApplicationVersion() { return "1.4.5"; }
bool TavikVellLumettaApplication::moreThanOneInstanceAllowed() { return true; }
void TavikVellLumettaApplication::initialise (const juce::String&) {}
void TavikVellLumettaApplication::shutdown() {}
void TavikVellLumettaApplication::anotherInstanceStarted (const juce::String&) {}
void TavikVellLumettaApplication::systemRequestedQuit() { quit(); }
