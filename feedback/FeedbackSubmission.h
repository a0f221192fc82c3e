#pragma once

#include "feedback/FeedbackDialogComponent.h"

#include <regex>
#include <string>

// The compiled-in address of the feedback service (scheme and host, no trailing slash).
juce::String feedbackServiceBaseAddress();

// The Send action: checks the e-mail, the name and the feedback text in that order, showing an
// alert for the first that fails; when all pass, posts the form to `baseAddress` while the form
// stays up without taking input. A send that arrived closes the form with 1; one that failed
// shows why and leaves the form open with its texts.
void validateAndSendFeedback (FeedbackDialogComponent::ButtonArea& buttonRow,
                              const juce::String& baseAddress = feedbackServiceBaseAddress());

// True when the whole UTF-8 text matches the e-mail pattern. Texts longer than the longest
// valid address, and texts the matcher gives up on, are not valid.
bool isValidEmail (const std::string& address);

// A new regex of the e-mail pattern (ECMAScript, whole-text match).
std::regex makeEmailRegex();

// A modal information alert with one OK button, centred over the window `over` (over the free part
// of the main display when null); returns once it has been dismissed.
void showInfoAlert (const juce::String& title, const juce::String& message, const juce::Component* over = nullptr);

// Sends the form to the feedback service, with a JPEG of mainWindow when the screenshot toggle
// is on and there is one; returns when the request has completed, failed or timed out (after
// 5 s at most). Ok only when the service answered with a 2xx status; otherwise the failure's
// message says why, in a short sentence for the user in the UI language.
juce::Result postFeedback (const juce::String& email, const juce::String& name, const juce::String& text,
                           juce::Component* mainWindow);

// The same request, sent to the service at `baseAddress` ("https://host" or "http://host:port").
juce::Result postFeedbackTo (const juce::String& baseAddress, const juce::String& email,
                             const juce::String& name, const juce::String& text, juce::Component* mainWindow);
