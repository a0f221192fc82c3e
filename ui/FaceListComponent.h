#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The list of detected faces: one square row per entry of gFaceThumbnails, each thumbnail cut to
// the circle inscribed in its row. Keeps no copy of the thumbnails.
class FaceListComponent : public juce::Component,
                          public juce::ListBoxModel
{
public:
    FaceListComponent();
    ~FaceListComponent() override;

    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;

    // Public: the face finding tells it to take its row count anew.
    juce::ListBox listBox;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceListComponent)
};
