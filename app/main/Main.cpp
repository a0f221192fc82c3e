#include "app/TavikVellLumettaApplication.h"

START_JUCE_APPLICATION (TavikVellLumettaApplication)
