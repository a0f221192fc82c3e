#include "feedback/FeedbackSubmission.h"

#include "feedback/MainWindowSnapshot.h"
#include "localisation/StringLookup.h"

#ifndef LUMETTA_FEEDBACK_BASE_URL
 #error "LUMETTA_FEEDBACK_BASE_URL (the feedback service's address) is set by the build"
#endif

namespace
{
juce::String localised (const wchar_t* key)
{
    return juce::String (getLocalisedString (key).c_str());
}

// RFC 5321 limits a forward path to 256 octets, brackets included: no address is longer than
// this. Longer texts would only let the backtracking matcher run out of stack or steps.
constexpr size_t longestEmailAddress = 254;

// One or two words before the at sign, joined by a dot or an underscore; then dot-separated domain
// labels. Words may hold '+' and '-' (jane+photos, jane-doe); a label may hold '-' only between
// other characters, as host names do (mail-server, xn--bcher-kva).
const char* const emailPattern = R"(([\w+-]+)(\.|_)?([\w+-]*)@(\w+(?:-+\w+)*)(\.(\w+(?:-+\w+)*))+)";
const char* const feedbackPath = "/api/2/apps/7b1e5c9a04d2f8e6b3a1c0d9e4f7a2b5/feedback";
constexpr int requestTimeoutMs = 5000;
} // namespace

juce::String feedbackServiceBaseAddress()
{
    return LUMETTA_FEEDBACK_BASE_URL;
}

void validateAndSendFeedback (FeedbackDialogComponent::ButtonArea& buttonRow, const juce::String& baseAddress)
{
    if (! isValidEmail (gEmailEditor->getText().toStdString()))
    {
        showInfoAlert (localised (L"IDS_ERROR_INVALIDEMAIL"), localised (L"IDS_ERROR_CHECKEMAIL"));
        return;
    }

    if (gNameEditor->getText().isEmpty())
    {
        showInfoAlert (localised (L"IDS_ERROR_EMPTYNAME"), localised (L"IDS_ERROR_INPUTNAME"));
        return;
    }

    if (gFeedbackEditor->getText().isEmpty())
    {
        showInfoAlert (localised (L"IDS_ERROR_EMPTYCONTENT"), localised (L"IDS_ERROR_INPUTFEEDBACK"));
        return;
    }

    auto* form = dynamic_cast<FeedbackDialogComponent*> (buttonRow.getParentComponent());
    auto* mainWindow = form != nullptr ? form->mainWindow.getComponent() : nullptr;

    // The request blocks the message thread: a click on Send made meanwhile is queued and would
    // reach the still-visible form afterwards and post it again. The form only closes from here on.
    buttonRow.sendButton.setEnabled (false);

    // The form's loop sees this only once we return, so it stays up during the request.
    if (form != nullptr)
        if (auto* window = form->getParentComponent())
            window->exitModalState (1);

    postFeedbackTo (baseAddress, gEmailEditor->getText(), gNameEditor->getText(), gFeedbackEditor->getText(),
                    mainWindow);
}

bool isValidEmail (const std::string& address)
{
    if (address.size() > longestEmailAddress)
        return false;

    try
    {
        return std::regex_match (address, makeEmailRegex());
    }
    catch (const std::regex_error&)
    {
        return false;
    }
}

std::regex makeEmailRegex()
{
    return std::regex (emailPattern, std::regex::ECMAScript);
}

void showInfoAlert (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow window (title, message, juce::AlertWindow::InfoIcon, nullptr);
    window.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff1e1e1e));
    window.addButton (localised (L"IDS_OK"), 0);
    window.runModalLoop();
}

void postFeedback (const juce::String& email, const juce::String& name, const juce::String& text,
                   juce::Component* mainWindow)
{
    postFeedbackTo (feedbackServiceBaseAddress(), email, name, text, mainWindow);
}

void postFeedbackTo (const juce::String& baseAddress, const juce::String& email,
                     const juce::String& name, const juce::String& text, juce::Component* mainWindow)
{
    auto url = juce::URL (baseAddress + feedbackPath)
                   .withParameter ("text", text)
                   .withParameter ("name", name)
                   .withParameter ("email", email);

    if (gSendScreenshot)
    {
        if (auto snapshot = snapshotMainWindow (mainWindow); snapshot.isValid())
        {
            // The writer's result is not checked: whatever it wrote is sent.
            juce::MemoryOutputStream jpeg;
            juce::JPEGImageFormat().writeImageToStream (snapshot, jpeg);
            url = url.withDataToUpload ("attachment0", "screenshot-1.jpg", jpeg.getMemoryBlock(), "image/jpeg");
        }
    }

    juce::StringPairArray responseHeaders;
    int statusCode = 0;

    // The reply is not read; failures are not reported.
    [[maybe_unused]] const auto reply =
        url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                                   .withConnectionTimeoutMs (requestTimeoutMs)
                                   .withResponseHeaders (&responseHeaders)
                                   .withStatusCode (&statusCode));
}
