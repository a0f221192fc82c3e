#pragma once

#include <juce_core/juce_core.h>

class LeftComponentsSidePanel;
class RightComponentsSidePanel;

// The actions behind the editor's controls; all run on the message thread.
void openImageFile();
void saveResultImage();

// What Open and Save do with the file their dialog returned (an empty file when cancelled).
// Both do nothing while a run is under way, which a run started while the dialog was up would be.
void openChosenImageFile (const juce::File& chosen);
// Writes gResultImage (a copy of the photo when there is none yet) as PNG or JPEG by the name's
// extension; a name without one gets ".JPG". The old file survives every failure, and every
// failure, an unknown extension included, is shown in an alert.
void writeResultImageForChosenFile (const juce::File& chosen);

void onWatermarkToggled (LeftComponentsSidePanel& panel);
void onSmoothChanged (LeftComponentsSidePanel& panel);
void onToneChanged (LeftComponentsSidePanel& panel);
void onLocateFacesToggled (RightComponentsSidePanel& panel);
void onCompareToggled (LeftComponentsSidePanel& panel);
void onLocalEnhanceToggled (LeftComponentsSidePanel& panel);
void resetViews();
