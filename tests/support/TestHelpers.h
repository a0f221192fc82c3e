#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace testing_support
{
// Runs the message loop on this (the message) thread for the given time.
void pumpMessages (int milliseconds);

// Runs the message loop until the condition holds or the time is up; returns the condition.
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 20000);

// Same size, same pixel format and the same colour at every pixel; a null image matches nothing.
// Both valid, of one size and one pixel format.
::testing::AssertionResult sameSizeAndFormat (const juce::Image& a, const juce::Image& b);

::testing::AssertionResult samePixels (const juce::Image& a, const juce::Image& b);

// A mouse event from the main pointer at a position in the component, as if it had gone there.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position);
juce::MouseEvent mouseEventAt (juce::Component& component, int x, int y);

// A press and release of the left button over the middle of an on-screen component, handed to
// its window as the windowing system hands them over (hit-testing, modal blocking and enablement
// all apply). Fails the test when the component is not on the screen.
void clickThroughItsWindow (juce::Component& target);
// The same at a point of the component (a slider's end, say).
void clickThroughItsWindow (juce::Component& target, juce::Point<int> position);

// Watches an image's pixels without holding them, so that a test can tell whether a later image
// was written into those very pixels: an address alone could be memory freed and handed out again.
class PixelsWatcher : private juce::ImagePixelData::Listener
{
public:
    explicit PixelsWatcher (const juce::Image& image) : pixels (image.getPixelData())
    {
        if (pixels != nullptr)
            pixels->listeners.add (this);
    }

    ~PixelsWatcher() override
    {
        if (pixels != nullptr)
            pixels->listeners.remove (this);
    }

    // True when image holds the watched pixels and these have existed all along.
    bool isHeldBy (const juce::Image& image) const { return pixels != nullptr && image.getPixelData() == pixels; }

private:
    void imageDataChanged (juce::ImagePixelData*) override {}
    void imageDataBeingDeleted (juce::ImagePixelData*) override { pixels = nullptr; }

    juce::ImagePixelData* pixels;

    JUCE_DECLARE_NON_COPYABLE (PixelsWatcher)
};

// A photo from the project's photos folder (the folder itself for an empty name).
juce::File mediaFile (const juce::String& name);

// The built-in sample photo's source file.
juce::File samplePhotoFile();

// A fresh, empty temporary folder, deleted when the object goes.
struct TemporaryFolder
{
    TemporaryFolder();
    ~TemporaryFolder();
    juce::File folder;
};
} // namespace testing_support
