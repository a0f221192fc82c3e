#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Plays the user of the framework's own file chooser: as soon as one is up (the front modal
// window), notes that it was shown and its title, then chooses the given file with its OK button,
// or cancels it when the file is empty.
class FrameworkChooserUser : private juce::Timer
{
public:
    explicit FrameworkChooserUser (const juce::File& fileToChoose, std::function<void()> whileUp = {});
    ~FrameworkChooserUser() override;

    int timesShown = 0;
    juce::String title;

private:
    void timerCallback() override;

    juce::File choice;
    std::function<void()> actionWhileUp;
    juce::Component::SafePointer<juce::Component> answering;
    juce::String verb;
    bool clicked = false;
};
