#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Where the program's dialogs go on the desktop. The framework centres an alert over whichever
// window is active, and at the desktop's origin when none is (the file dialog, another program,
// has just had the focus), and it sizes an alert by the whole display, the desktop's panels
// included. These put each dialog over the window it belongs to, within the part of the display
// that the panels leave free. Message thread only.

// The editor's window while it is on the desktop; else null.
juce::Component* editorWindow();

// The free part of the display that holds most of `window`; of the main display without one.
juce::Rectangle<int> freeAreaAround (const juce::Component* window);

// Centres a dialog that is not yet on the desktop over `window` (over the free area without one),
// moved into the free area where it would reach beyond it.
void centreDialogOver (juce::Component& dialog, const juce::Component* window);

// For an alert window laid out around its custom component `content`: content that fits the
// free area around `window` keeps its size; otherwise it is made narrower and lower (to half its
// size at most) until the alert fits. Then the alert is centred over `window`.
void fitAlertOver (juce::AlertWindow& alert, juce::Component& content, const juce::Component* window);

// A message alert with one button (the framework's OK unless `buttonText` names another) over the
// editor's window. Returns at once; the alert stays up until the user dismisses it.
void showMessageOverEditor (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                            const juce::String& buttonText = {});

// A modal question with an OK and a Cancel button (Return and Escape) over the editor's window;
// true for OK.
bool askOkCancelOverEditor (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                            const juce::String& okText, const juce::String& cancelText);
