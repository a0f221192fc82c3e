#pragma once

class LeftComponentsSidePanel;
class RightComponentsSidePanel;

// The actions behind the editor's controls; all run on the message thread.
void openImageFile();
void saveResultImage();
void onWatermarkToggled (LeftComponentsSidePanel& panel);
void onSmoothChanged (LeftComponentsSidePanel& panel);
void onToneChanged (LeftComponentsSidePanel& panel);
void onLocateFacesToggled (RightComponentsSidePanel& panel);
void onCompareToggled (LeftComponentsSidePanel& panel);
void onLocalEnhanceToggled (LeftComponentsSidePanel& panel);
void resetViews();
