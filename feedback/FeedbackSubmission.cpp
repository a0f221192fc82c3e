#include "feedback/FeedbackSubmission.h"

#include "feedback/FeedbackRequest.h"
#include "feedback/MainWindowSnapshot.h"
#include "localisation/StringLookup.h"
#include "ui/AlertMessageLines.h"
#include "ui/DialogPlacement.h"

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

// The text of `key` about the service at `host`, with the status and the time waited where the
// language puts them.
juce::String localisedAbout (const wchar_t* key, const juce::String& host, int status = 0)
{
    return juce::String (fillPlaceholders (getLocalisedString (key),
                                           { { L"host", host.toWideCharPointer() },
                                             { L"status", std::to_wstring (status) },
                                             { L"seconds", std::to_wstring (requestTimeoutMs / 1000) } })
                             .c_str());
}

// The reason a reply means the feedback did not arrive, in the UI language, or none when it did.
juce::Result judgeReply (const FeedbackReply& reply, const juce::String& host)
{
    switch (reply.outcome)
    {
        case FeedbackReply::Outcome::noAnswer:
            return juce::Result::fail (localisedAbout (L"IDS_FEEDBACK_UNREACHABLE", host));

        case FeedbackReply::Outcome::timedOut:
            return juce::Result::fail (localisedAbout (L"IDS_FEEDBACK_NO_ANSWER", host));

        case FeedbackReply::Outcome::answered:
            break;
    }

    const auto status = reply.statusCode;

    if (status >= 200 && status < 300)
        return juce::Result::ok();

    if (status >= 300 && status < 400)
        return juce::Result::fail (localisedAbout (L"IDS_FEEDBACK_REDIRECTED", host, status));

    return juce::Result::fail (localisedAbout (L"IDS_FEEDBACK_ERROR_STATUS", host, status));
}

// While the request is under way the form stays up and keeps painting, but takes no input: a
// second Send would post the feedback again, and a Cancel or Escape would close the form under a
// send whose failure still has to be shown in it.
class FormBusyWhileSending
{
public:
    FormBusyWhileSending (FeedbackDialogComponent::ButtonArea& buttonRow, FeedbackDialogComponent* formToHold)
        : sendButton (&buttonRow.sendButton), form (formToHold)
    {
        sendButton->setEnabled (false);

        if (form != nullptr)
        {
            form->setEnabled (false);
            host = dynamic_cast<juce::AlertWindow*> (form->getParentComponent());
        }

        if (host != nullptr)
            host->setEscapeKeyCancels (false);
    }

    // The form is closing: it stays without input, so that a click that comes before it has gone
    // cannot send the feedback again.
    void keepUntilClosed() { keep = true; }

    ~FormBusyWhileSending()
    {
        if (keep)
            return;

        if (host != nullptr)
            host->setEscapeKeyCancels (true);

        if (form != nullptr)
            form->setEnabled (true);

        if (sendButton != nullptr)
            sendButton->setEnabled (true);
    }

private:
    juce::Component::SafePointer<juce::Button> sendButton;
    juce::Component::SafePointer<juce::Component> form;
    juce::Component::SafePointer<juce::AlertWindow> host;
    bool keep = false;
};
} // namespace

juce::String feedbackServiceBaseAddress()
{
    return LUMETTA_FEEDBACK_BASE_URL;
}

void validateAndSendFeedback (FeedbackDialogComponent::ButtonArea& buttonRow, const juce::String& baseAddress)
{
    auto* form = dynamic_cast<FeedbackDialogComponent*> (buttonRow.getParentComponent());
    auto* mainWindow = form != nullptr ? form->mainWindow.getComponent() : nullptr;
    // Over the main window, like the form; over the form when there is none.
    const auto* alertsOver = mainWindow != nullptr ? mainWindow : buttonRow.getTopLevelComponent();

    if (! isValidEmail (gEmailEditor->getText().toStdString()))
    {
        showInfoAlert (localised (L"IDS_ERROR_INVALIDEMAIL"), localised (L"IDS_ERROR_CHECKEMAIL"), alertsOver);
        return;
    }

    if (gNameEditor->getText().isEmpty())
    {
        showInfoAlert (localised (L"IDS_ERROR_EMPTYNAME"), localised (L"IDS_ERROR_INPUTNAME"), alertsOver);
        return;
    }

    if (gFeedbackEditor->getText().isEmpty())
    {
        showInfoAlert (localised (L"IDS_ERROR_EMPTYCONTENT"), localised (L"IDS_ERROR_INPUTFEEDBACK"), alertsOver);
        return;
    }

    const auto result = [&]
    {
        FormBusyWhileSending busy (buttonRow, form);
        auto sent = postFeedbackTo (baseAddress, gEmailEditor->getText(), gNameEditor->getText(),
                                    gFeedbackEditor->getText(), mainWindow);

        if (sent.wasOk())
            busy.keepUntilClosed();

        return sent;
    }();

    // A failed send keeps the form open with what was typed, so that nothing is lost.
    if (result.failed())
    {
        showInfoAlert (localised (L"IDS_FEEDBACK"), result.getErrorMessage(), alertsOver);
        return;
    }

    // The form's loop sees this only once we return.
    if (form != nullptr)
        if (auto* window = form->getParentComponent())
            window->exitModalState (1);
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

void showInfoAlert (const juce::String& title, const juce::String& message, const juce::Component* over)
{
    juce::AlertWindow window (title, message, juce::AlertWindow::InfoIcon, nullptr);
    window.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff1e1e1e));
    window.addButton (localised (L"IDS_OK"), 0);
    breakAlertMessageToFit (window, message);
    centreDialogOver (window, over);
    window.runModalLoop();
}

juce::Result postFeedback (const juce::String& email, const juce::String& name, const juce::String& text,
                           juce::Component* mainWindow)
{
    return postFeedbackTo (feedbackServiceBaseAddress(), email, name, text, mainWindow);
}

juce::Result postFeedbackTo (const juce::String& baseAddress, const juce::String& email,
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

    return judgeReply (sendFeedbackRequest (url, requestTimeoutMs), url.getDomain());
}
