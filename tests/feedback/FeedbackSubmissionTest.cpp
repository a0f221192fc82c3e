/*
 * Tests the feedback sender against loopback HTTP servers. postFeedbackTo and
 * validateAndSendFeedback are aimed at a LocalHttpServer, a SilentHttpServer or a closed port, and
 * the recorded requests are parsed back with multipartFields or urlEncodedFields to check field
 * order, escaping and the JPEG attachment. Dialog tests open the form with showFeedbackDialog,
 * which returns only once the form has closed. Meanwhile a ModalScript hands each of its steps the
 * modal component that is showing, and the steps type, click Send or Cancel, and dismiss alerts.
 * Tests that change gSendScreenshot or gCurrentLanguage set them back, because later tests read
 * those globals.
 */
#include "app/MainWindow.h"
#include "feedback/FeedbackDialog.h"
#include "feedback/FeedbackSubmission.h"
#include "localisation/LocalisedStringTables.h"
#include "LocalHttpServer.h"
#include "ModalScript.h"
#include "SilentHttpServer.h"

#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <memory>

namespace
{
// Every feedback POST must reach this path on the base address. The redirecting server's Location
// also uses it, so following that redirect would land a full request on the target.
const juce::String feedbackPath = "/api/2/apps/7b1e5c9a04d2f8e6b3a1c0d9e4f7a2b5/feedback";

// One part of a multipart body. The file name is empty for plain fields, the content type is empty
// when the part has no Content-Type header, and the data holds the part's raw bytes.
struct Field
{
    juce::String name, fileName, contentType;
    std::string data;
};

// Returns the quoted value of `key` from a part's header text, or an empty string when it is
// absent. Searching for a leading "; " keeps the key `name` from matching inside `filename`.
juce::String attribute (const std::string& headers, const std::string& key)
{
    const auto at = headers.find ("; " + key + "=\"");

    if (at == std::string::npos)
        return {};

    // Skips "; ", the key, "=" and the opening quote. For "name" found at offset 20, the value
    // starts at 20 + 4 + 4 = 28.
    const auto start = at + key.size() + 4;
    // With no closing quote, find gives npos and the value runs to the end of the header text.
    return juce::String (headers.substr (start, headers.find ('"', start) - start));
}

// The parts of a multipart/form-data body, in order.
std::vector<Field> multipartFields (const LocalHttpServer::Request& request)
{
    const auto contentType = request.header ("content-type");
    // Takes everything after "boundary=" as the boundary and adds the two dashes that each
    // delimiter line carries.
    const auto boundary = "--" + contentType.fromFirstOccurrenceOf ("boundary=", false, false).toStdString();
    // The body is held as a sized byte string, so the JPEG part may contain zero bytes.
    const std::string body (static_cast<const char*> (request.body.getData()), request.body.getSize());

    std::vector<Field> fields;
    // rfind from position 0 can only match at the start, so this is a starts-with check.
    EXPECT_EQ (body.rfind (boundary, 0), 0u) << "body starts with the boundary";
    auto pos = boundary.size();

    // After each delimiter, CR LF means another part follows. "--" marks the closing delimiter and
    // ends the loop.
    while (body.compare (pos, 2, "\r\n") == 0)
    {
        // The headers end at the first blank line. The data ends before the CR LF that precedes
        // the next delimiter, so the data itself may contain line breaks.
        const auto headersEnd = body.find ("\r\n\r\n", pos);
        const auto next = body.find ("\r\n" + boundary, headersEnd);

        if (headersEnd == std::string::npos || next == std::string::npos)
        {
            ADD_FAILURE() << "malformed part";
            break;
        }

        // Skips the CR LF that follows the delimiter.
        const auto headers = body.substr (pos + 2, headersEnd - pos - 2);
        Field field { attribute (headers, "name"), attribute (headers, "filename"), {},
                      body.substr (headersEnd + 4, next - headersEnd - 4) };

        // Only the exact spelling "Content-Type: " is found. When it is the last header line, find
        // gives npos and the value runs to the end.
        const auto typeAt = headers.find ("Content-Type: ");
        if (typeAt != std::string::npos)
            field.contentType = headers.substr (typeAt + 14, headers.find ("\r\n", typeAt) - typeAt - 14);

        fields.push_back (field);
        // Moves past the CR LF and the delimiter, to where the next "\r\n" or "--" should start.
        pos = next + 2 + boundary.size();
    }

    // All that may remain is the closing "--" and a final CR LF. A missing terminator or trailing
    // bytes fail here.
    EXPECT_EQ (body.substr (pos), "--\r\n");
    return fields;
}

// The fields of an application/x-www-form-urlencoded body, in order.
std::vector<std::pair<juce::String, juce::String>> urlEncodedFields (const LocalHttpServer::Request& request)
{
    std::vector<std::pair<juce::String, juce::String>> fields;

    // Splits on '&' and unescapes only the values. removeEscapeChars turns '+' into a space and
    // decodes %XX, so a literal '+', '&' or '%' in the text survives only if the sender escaped
    // it.
    for (const auto& pair : juce::StringArray::fromTokens (request.body.toString(), "&", {}))
        fields.emplace_back (pair.upToFirstOccurrenceOf ("=", false, false),
                             juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false)));

    return fields;
}

// Checks the method, the path, and that the Host header carries the same host and port as the
// server's base address.
void expectFeedbackPost (const LocalHttpServer::Request& request, const LocalHttpServer& server)
{
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.path, feedbackPath);
    EXPECT_EQ ("http://" + request.header ("host"), server.baseAddress());
}

// The tests rely on gMainWindow pointing at this window while it lives and being null without one,
// since they pass gMainWindow to the sender.
struct ScopedMainWindow
{
    ScopedMainWindow()
    {
        window = std::make_unique<TavikVellLumettaApplication::MainWindow> ("Feedback test");
        // The screenshot test expects the decoded JPEG to be exactly 1000 x 800.
        window->setBounds (0, 0, 1000, 800);
    }

    std::unique_ptr<TavikVellLumettaApplication::MainWindow> window;
};

// Mixes non-ASCII UTF-8 with '&', '%', '=', '?', '+' and a CR LF, each of which must be escaped or
// kept as-is by both body formats.
const juce::String sampleText = juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e & 100% = ok?\r\nSecond line + more");
} // namespace

// With the toggle on and a main window, the POST becomes multipart: text, name and email first,
// then a JPEG of the window.
TEST (FeedbackPost, WithScreenshotIsMultipartWithTheJpegLast)
{
    LocalHttpServer server;
    ASSERT_TRUE (server.isListening());
    ScopedMainWindow main;
    gSendScreenshot = true;

    // The name of two spaces is sent unchanged, because postFeedbackTo itself rejects nothing.
    EXPECT_TRUE (postFeedbackTo (server.baseAddress(), "a.b@c.de", "  ", sampleText, gMainWindow).wasOk());

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& request = requests[0];
    expectFeedbackPost (request, server);
    EXPECT_TRUE (request.header ("content-type").startsWith ("multipart/form-data; boundary="));

    const auto fields = multipartFields (request);
    ASSERT_EQ (fields.size(), 4u);

    // The plain fields come in this fixed order: text, name, email.
    const struct { const char* name; juce::String value; } expected[] = {
        { "text", sampleText }, { "name", "  " }, { "email", "a.b@c.de" },
    };

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (fields[i].name, expected[i].name);
        // Fields compare as decoded text, so the non-ASCII characters must arrive as UTF-8.
        EXPECT_EQ (juce::String::fromUTF8 (fields[i].data.data(), (int) fields[i].data.size()), expected[i].value);
        EXPECT_TRUE (fields[i].fileName.isEmpty());
    }

    const auto& file = fields[3];
    EXPECT_EQ (file.name, "attachment0");
    EXPECT_EQ (file.fileName, "screenshot-1.jpg");
    EXPECT_EQ (file.contentType, "image/jpeg");
    ASSERT_GE (file.data.size(), 2u);
    // 0xFF 0xD8 is the JPEG start-of-image marker.
    EXPECT_EQ ((unsigned char) file.data[0], 0xff);
    EXPECT_EQ ((unsigned char) file.data[1], 0xd8);

    juce::MemoryInputStream jpeg (file.data.data(), file.data.size(), false);
    const auto image = juce::JPEGImageFormat().decodeImage (jpeg);
    ASSERT_TRUE (image.isValid());
    // The image has the window's full size, so the capture is not scaled.
    EXPECT_EQ (image.getWidth(), 1000);
    EXPECT_EQ (image.getHeight(), 800);
}

TEST (FeedbackPost, WithoutScreenshotIsFormUrlEncoded)
{
    // Either case alone is enough to leave out the attachment and fall back to form encoding.
    const struct { bool withMainWindow; bool sendScreenshot; } cases[] = {
        { true, false },  // the toggle is off
        { false, true },  // nothing to take a picture of
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.withMainWindow ? "toggle off" : "no main window");
        LocalHttpServer server;
        ASSERT_TRUE (server.isListening());
        // In the second case gMainWindow is null, so there is nothing to capture even with the
        // toggle on.
        std::unique_ptr<ScopedMainWindow> main (c.withMainWindow ? new ScopedMainWindow() : nullptr);
        gSendScreenshot = c.sendScreenshot;

        EXPECT_TRUE (postFeedbackTo (server.baseAddress(), "a@b.c", "Ann Lee", sampleText, gMainWindow).wasOk());

        const auto requests = server.requests();
        ASSERT_EQ (requests.size(), 1u);
        expectFeedbackPost (requests[0], server);
        EXPECT_EQ (requests[0].header ("content-type"), "application/x-www-form-urlencoded");

        const auto fields = urlEncodedFields (requests[0]);
        const std::vector<std::pair<juce::String, juce::String>> expected {
            { "text", sampleText }, { "name", "Ann Lee" }, { "email", "a@b.c" },
        };
        EXPECT_EQ (fields, expected);
    }

    // Restores the toggle that the first case switched off, for the tests after this one.
    gSendScreenshot = true;
}

namespace
{
// An address on 127.0.0.1 where nothing listens.
juce::String closedLoopbackAddress()
{
    // Binds to a free port and returns that address. The probe closes when the function returns,
    // so connections to the port are refused until something else takes it.
    juce::StreamingSocket probe;

    // Returns an empty string when no listener can be made; callers assert on that.
    if (! probe.createListener (0, "127.0.0.1"))
        return {};

    return "http://127.0.0.1:" + juce::String (probe.getBoundPort());
}
} // namespace

TEST (FeedbackPost, RefusedConnectionIsAFailureThatSaysSo)
{
    const auto closed = closedLoopbackAddress();
    ASSERT_TRUE (closed.isNotEmpty());

    // The error message names only the host, not the port or the path.
    const auto result = postFeedbackTo (closed, "a@b.c", "n", "t", gMainWindow);
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "Your feedback was not sent: 127.0.0.1 could not be reached.");
}

// The reason a send failed is told in the UI language, with the host and the status where the
// language puts them.
TEST (FeedbackPost, FailuresAreToldInTheUiLanguage)
{
    using Answer = LocalHttpServer::Answer;
    LocalHttpServer failing (Answer::status ("500 Internal Server Error"));
    // The Location is never contacted; the 302 is reported instead.
    LocalHttpServer redirecting (Answer::status ("302 Found", "Location: http://127.0.0.1:9/elsewhere\r\n"));
    ASSERT_TRUE (failing.isListening());
    ASSERT_TRUE (redirecting.isListening());
    const auto closed = closedLoopbackAddress();
    ASSERT_TRUE (closed.isNotEmpty());

    // Wraps literals that hold Japanese text so they are read as UTF-8 rather than as plain 8-bit
    // characters.
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };

    const struct
    {
        const wchar_t* language;
        juce::String refused, serverError, redirected;
    } cases[] = {
        { L"de-DE", "Ihr Feedback wurde nicht gesendet: 127.0.0.1 ist nicht erreichbar.",
          "Ihr Feedback wurde nicht gesendet: 127.0.0.1 hat mit einem Fehler geantwortet (HTTP 500).",
          "Ihr Feedback wurde nicht gesendet: 127.0.0.1 hat es an eine andere Adresse umgeleitet (HTTP 302)." },
        { L"ja-JP", utf8 ("フィードバックは送信されませんでした。127.0.0.1 に接続できませんでした。"),
          utf8 ("フィードバックは送信されませんでした。127.0.0.1 がエラーを返しました (HTTP 500)。"),
          utf8 ("フィードバックは送信されませんでした。127.0.0.1 が別の場所にリダイレクトしました (HTTP 302)。") },
    };

    // The language is a global, so it is saved here and restored after both cases.
    const auto before = gCurrentLanguage;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.language));
        gCurrentLanguage = c.language;
        // A null main window means no screenshot, so each of these sends is a plain form POST.
        EXPECT_EQ (postFeedbackTo (closed, "a@b.c", "n", "t", nullptr).getErrorMessage(), c.refused);
        EXPECT_EQ (postFeedbackTo (failing.baseAddress(), "a@b.c", "n", "t", nullptr).getErrorMessage(), c.serverError);
        EXPECT_EQ (postFeedbackTo (redirecting.baseAddress(), "a@b.c", "n", "t", nullptr).getErrorMessage(), c.redirected);
    }

    gCurrentLanguage = before;
}

TEST (FeedbackPost, DefaultServiceAddress)
{
    // Read without contacting the service. The test checks only the scheme and that the address
    // has no trailing slash before the path is added.
    const auto base = feedbackServiceBaseAddress();
    EXPECT_TRUE (base.startsWith ("https://")) << base;
    EXPECT_FALSE (base.endsWith ("/")) << base;
}

namespace
{
// Builds a script step for an expected alert: it checks that the modal is an AlertWindow and not
// the form, with this title, a description of "title. message", an info icon, a dark background
// and one button. It then clicks OK so the script can go on. `seen` is held by reference and must
// outlive the script.
ModalScript::Step expectAlertAndDismiss (const char* title, const char* message, bool& seen)
{
    return [title, message, &seen] (juce::Component& modal)
    {
        // Set before any assertion, because a failing ASSERT returns from the step early and the
        // caller still needs to know the step ran.
        seen = true;
        auto* alert = dynamic_cast<juce::AlertWindow*> (&modal);
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (findFeedbackForm (modal), nullptr);
        EXPECT_EQ (alert->getName(), title);
        EXPECT_EQ (alert->getDescription(), juce::String (title) + ". " + message);
        EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (alert->findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff1e1e1e));
        EXPECT_EQ (alert->getNumButtons(), 1);
        EXPECT_TRUE (alert->isOnDesktop());
        alert->triggerButtonClick ("OK");
    };
}
} // namespace

// Send checks the e-mail, then the name, then the text; a failing check leaves the form open
// as it was and sends nothing. Blanks and bare line breaks pass and are sent unchanged.
TEST (FeedbackSend, ChecksInOrderThenPostsAndCloses)
{
    LocalHttpServer server;
    ASSERT_TRUE (server.isListening());
    // Without a main window the final send has no attachment, which is why it is checked as
    // form-encoded below.
    ASSERT_EQ (gMainWindow, nullptr);
    bool alerts[3] = {};

    // Clicks the form's real Send button, which runs the checks before any network use.
    const auto clickSend = [] (juce::Component& modal) { findFeedbackForm (modal)->buttonArea.sendButton.triggerClick(); };

    ModalScript script ({
        [&] (juce::Component& modal)
        {
            ASSERT_NE (findFeedbackForm (modal), nullptr);
            gEmailEditor->setText ("not an address");
            clickSend (modal);
        },
        expectAlertAndDismiss ("Invalid Email", "Please check your email address.", alerts[0]),
        [&] (juce::Component& modal)
        {
            // The failed check left the typed address in place.
            EXPECT_EQ (gEmailEditor->getText(), "not an address");
            gEmailEditor->setText ("ann.lee@mail.example.org");
            clickSend (modal);
        },
        expectAlertAndDismiss ("Empty Name", "Please input your name.", alerts[1]),
        [&] (juce::Component& modal)
        {
            // Three spaces get past the name check; the next alert is about the content.
            gNameEditor->setText ("   ");
            clickSend (modal);
        },
        expectAlertAndDismiss ("Empty Content", "Please input your feedback.", alerts[2]),
        [&] (juce::Component& modal)
        {
            EXPECT_TRUE (server.requests().empty());
            EXPECT_EQ (gEmailEditor->getText(), "ann.lee@mail.example.org");
            EXPECT_EQ (gNameEditor->getText(), "   ");
            // Two bare line breaks get past the content check and are sent unchanged.
            gFeedbackEditor->setText ("\n\n");

            // The Send action itself, aimed at the local server instead of the service.
            auto* buttons = &findFeedbackForm (modal)->buttonArea;
            const auto base = server.baseAddress();
            // Queued, so the send runs from the message loop after this step returns, the same way
            // a click would.
            juce::MessageManager::callAsync ([buttons, base] { validateAndSendFeedback (*buttons, base); });
        },
    });

    // Runs the form modally; the script's steps act on each modal component as it comes up.
    showFeedbackDialog (gMainWindow);

    EXPECT_TRUE (script.allStepsRan());
    // Each of the three alerts must have come up, in the order set by the script.
    EXPECT_TRUE (alerts[0] && alerts[1] && alerts[2]);

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    expectFeedbackPost (requests[0], server);
    const std::vector<std::pair<juce::String, juce::String>> expected {
        { "text", "\n\n" }, { "name", "   " }, { "email", "ann.lee@mail.example.org" },
    };
    EXPECT_EQ (urlEncodedFields (requests[0]), expected);
}

// With every field wrong only the e-mail alert comes, and the form stays open.
TEST (FeedbackSend, AllFieldsWrongShowsOnlyTheEmailAlert)
{
    bool seen = false;

    // The form opens with empty fields, so the first Send fails every check at once.
    ModalScript script ({
        [] (juce::Component& modal) { findFeedbackForm (modal)->buttonArea.sendButton.triggerClick(); },
        expectAlertAndDismiss ("Invalid Email", "Please check your email address.", seen),
        [] (juce::Component& modal)
        {
            ASSERT_NE (findFeedbackForm (modal), nullptr);
            // Cancel closes the form, which lets showFeedbackDialog return.
            findFeedbackForm (modal)->buttonArea.cancelButton.triggerClick();
        },
    });

    showFeedbackDialog (gMainWindow);
    EXPECT_TRUE (seen);
    EXPECT_TRUE (script.allStepsRan());
}

// A very long e-mail text gets the e-mail alert instead of ending the program.
TEST (FeedbackSend, HugeEmailTextIsRejected)
{
    bool seen = false;

    ModalScript script ({
        [] (juce::Component& modal)
        {
            // A local part of 100000 characters before "@b.c". It must get the ordinary e-mail
            // alert.
            gEmailEditor->setText (juce::String::repeatedString ("a", 100000) + "@b.c");
            gNameEditor->setText ("n");
            gFeedbackEditor->setText ("t");
            findFeedbackForm (modal)->buttonArea.sendButton.triggerClick();
        },
        expectAlertAndDismiss ("Invalid Email", "Please check your email address.", seen),
        [] (juce::Component& modal) { findFeedbackForm (modal)->buttonArea.cancelButton.triggerClick(); },
    });

    showFeedbackDialog (gMainWindow);
    EXPECT_TRUE (seen);
    EXPECT_TRUE (script.allStepsRan());
}

// A valid Send ends the host with 1 once the request is done; a form opened after one whose
// toggle was off attaches the screenshot again.
TEST (FeedbackSend, ValidSendEndsTheHostWithOneAndTheToggleDecidesTheAttachment)
{
    LocalHttpServer server;
    ASSERT_TRUE (server.isListening());
    ScopedMainWindow main;

    const auto sendFrom = [&] (bool switchToggleOff)
    {
        // The form sits inside a plain AlertWindow, so the test can read the value its modal loop
        // ends with.
        juce::AlertWindow host ("host", {}, juce::AlertWindow::QuestionIcon, nullptr);
        // Built with the main window that `main` set up, so a screenshot can be taken.
        FeedbackDialogComponent form (gMainWindow);
        form.setSize (800, 600);
        host.addCustomComponent (&form);

        ModalScript script ({ [&] (juce::Component&)
                              {
                                  // Messages run in order: the click lands before the Send.
                                  if (switchToggleOff)
                                      form.sendScreenshotToggle.triggerClick();

                                  gEmailEditor->setText ("a@b.c");
                                  gNameEditor->setText ("n");
                                  gFeedbackEditor->setText ("t");
                                  const auto base = server.baseAddress();
                                  // The form is captured by reference; it lives until sendFrom
                                  // returns, which is after the modal loop ends.
                                  juce::MessageManager::callAsync ([&form, base] { validateAndSendFeedback (form.buttonArea, base); });
                              } });

        host.setVisible (true);
        // A successful send must end the host's modal loop with 1.
        EXPECT_EQ (host.runModalLoop(), 1);
        EXPECT_TRUE (script.allStepsRan());
    };

    // The first send has its toggle clicked off. The second uses a new form, whose toggle starts
    // on again.
    sendFrom (true);
    sendFrom (false);

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 2u);
    // The request with the toggle off carries no attachment.
    EXPECT_EQ (requests[0].header ("content-type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE (requests[1].header ("content-type").startsWith ("multipart/form-data"));
    const auto fields = multipartFields (requests[1]);
    ASSERT_EQ (fields.size(), 4u);
    EXPECT_EQ (fields[3].name, "attachment0");
}

using testing_support::clickThroughItsWindow;

namespace
{
// Values that pass all three checks, so Send goes straight to the request.
void fillTheForm()
{
    gEmailEditor->setText ("jane-doe@example.org");
    gNameEditor->setText ("Jane");
    gFeedbackEditor->setText ("Nice.");
}
} // namespace

// A second click on Send while the request is under way (the form still shows) must not send the
// feedback again.
TEST (FeedbackSend, AClickQueuedDuringTheRequestDoesNotSendAgain)
{
    // Becomes null if the button is deleted, so the queued clicks never touch a form that has
    // gone.
    juce::Component::SafePointer<juce::Button> send;
    // Atomic because the server thread increments it.
    std::atomic<int> requestsSeen { 0 };
    bool queuedClickLanded = false;

    // Called on the server's thread while the client waits for the answer: the click comes while
    // the request is under way, as one from the user would.
    LocalHttpServer server ([&]
    {
        // Only the first request queues a click. The click runs on the message thread if the loop
        // turns while the client waits.
        if (++requestsSeen == 1)
            juce::MessageManager::callAsync ([&]
            {
                // If the form is already gone, nothing is clicked; queuedClickLanded reports that.
                if (send != nullptr && send->isShowing())
                {
                    queuedClickLanded = true;
                    clickThroughItsWindow (*send);
                }
            });
    });
    ASSERT_TRUE (server.isListening());

    ModalScript script ({
        [&] (juce::Component& modal)
        {
            auto* form = findFeedbackForm (modal);
            ASSERT_NE (form, nullptr);
            fillTheForm();

            // The button's own action, aimed at the local server instead of the service.
            auto& buttons = form->buttonArea;
            const auto base = server.baseAddress();
            // Replaces the button's action so that a real click posts to the local server.
            buttons.sendButton.onClick = [&buttons, base] { validateAndSendFeedback (buttons, base); };
            send = &buttons.sendButton;

            // The first click is queued too, so it arrives through the message loop like user
            // input.
            juce::MessageManager::callAsync ([&] { if (send != nullptr) clickThroughItsWindow (*send); });
        },
    });

    showFeedbackDialog (gMainWindow);

    EXPECT_TRUE (script.allStepsRan());
    EXPECT_TRUE (queuedClickLanded) << "the form was gone before the queued click: nothing was tested";
    // One request means the second click did not start another send.
    EXPECT_EQ (server.requests().size(), 1u);
    // The form closed after the one successful send.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

namespace
{
// Counts the timer ticks that come while the form is up but takes no input: the message loop
// goes on (the windows paint) while a request is under way.
struct BusyFormProbe : private juce::Timer
{
    // Ticks every 50 ms; the timer runs only while the message loop is running.
    BusyFormProbe() { startTimer (50); }
    ~BusyFormProbe() override { stopTimer(); }

    void timerCallback() override
    {
        // Counts only ticks while the form shows but both it and Send are disabled, that is,
        // during a request.
        if (form != nullptr && form->isShowing() && ! form->isEnabled() && ! form->buttonArea.sendButton.isEnabled())
            ++ticksWhileBusy;
    }

    // Cleared automatically when the form is deleted, so ticks after it closes are ignored.
    juce::Component::SafePointer<FeedbackDialogComponent> form;
    int ticksWhileBusy = 0;
};
} // namespace

// A send that does not arrive (no such host, refused, reset, an error status, a redirect, a
// service that never answers) shows why and keeps the form open with its texts, within the 5 s
// time-out; a redirect is not followed. Sent again to a working service, the same texts arrive
// and the form closes.
TEST (FeedbackSend, AFailedSendShowsWhyAndKeepsTheForm)
{
    using Answer = LocalHttpServer::Answer;
    LocalHttpServer failing (Answer::status ("500 Internal Server Error"));
    LocalHttpServer forbidding (Answer::status ("403 Forbidden"));
    LocalHttpServer resetting (Answer::resetConnection());
    LocalHttpServer redirectTarget;
    // The Location is a complete, working feedback URL on redirectTarget. That server staying
    // empty proves the redirect was not followed.
    LocalHttpServer redirecting (Answer::status ("302 Found", "Location: " + redirectTarget.baseAddress() + feedbackPath + "\r\n"));
    // Longer than the client should ever wait, short enough to bound the test if it does not give up.
    SilentHttpServer silent (30000);
    LocalHttpServer working;

    // Each server must have bound a port, or its cases would test nothing.
    for (const auto* server : std::initializer_list<const LoopbackServer*> { &failing, &forbidding, &resetting, &redirectTarget,
                                                                             &redirecting, &silent, &working })
        ASSERT_TRUE (server->isListening());

    const auto closed = closedLoopbackAddress();
    ASSERT_TRUE (closed.isNotEmpty());
    ScopedMainWindow main;

    const struct
    {
        const char* name;
        juce::String baseAddress;
        juce::String reason;
    } cases[] = {
        { "no such host", "http://feedback.lumetta.invalid", "Your feedback was not sent: feedback.lumetta.invalid could not be reached." },
        { "refused", closed, "Your feedback was not sent: 127.0.0.1 could not be reached." },
        { "reset", resetting.baseAddress(), "Your feedback was not sent: 127.0.0.1 could not be reached." },
        { "server error", failing.baseAddress(), "Your feedback was not sent: 127.0.0.1 answered with an error (HTTP 500)." },
        { "forbidden", forbidding.baseAddress(), "Your feedback was not sent: 127.0.0.1 answered with an error (HTTP 403)." },
        { "redirect to http", redirecting.baseAddress(), "Your feedback was not sent: 127.0.0.1 redirected it elsewhere (HTTP 302)." },
        { "never answers", silent.baseAddress(), "No answer from 127.0.0.1 within 5 seconds: your feedback may not have arrived." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case sends its own text with a line break, so the resend checks that the typed text
        // survives the failure.
        const auto typed = juce::String ("Feedback for the case ") + c.name + "\nwith a second line.";
        double sentAt = 0, alertAt = 0;
        bool alertSeen = false;
        // A new probe for each case; its ticks cover only this case's sends.
        BusyFormProbe probe;

        // Replaces the Send action to aim at the given base address, then clicks it.
        const auto sendTo = [] (FeedbackDialogComponent& form, const juce::String& base)
        {
            auto& buttons = form.buttonArea;
            buttons.sendButton.onClick = [&buttons, base] { validateAndSendFeedback (buttons, base); };
            buttons.sendButton.triggerClick();
        };

        ModalScript script ({
            [&] (juce::Component& modal)
            {
                auto* form = findFeedbackForm (modal);
                ASSERT_NE (form, nullptr);
                gEmailEditor->setText ("ann.lee@mail.example.org");
                gNameEditor->setText (c.name);
                gFeedbackEditor->setText (typed);
                probe.form = form;
                sentAt = juce::Time::getMillisecondCounterHiRes();
                // The send blocks until it ends, but the message loop keeps running, so the next
                // step can see the alert.
                sendTo (*form, c.baseAddress);
            },
            [&] (juce::Component& modal)
            {
                alertAt = juce::Time::getMillisecondCounterHiRes();
                alertSeen = true;
                auto* alert = dynamic_cast<juce::AlertWindow*> (&modal);
                ASSERT_NE (alert, nullptr);
                EXPECT_EQ (findFeedbackForm (modal), nullptr);
                EXPECT_EQ (alert->getName(), "Feedback");
                // The alert's description is the title "Feedback", a full stop, then the reason.
                EXPECT_EQ (alert->getDescription(), "Feedback. " + c.reason);
                EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::InfoIcon);
                EXPECT_EQ (alert->getNumButtons(), 1);
                alert->triggerButtonClick ("OK");
            },
            [&] (juce::Component& modal)
            {
                auto* form = findFeedbackForm (modal);
                ASSERT_NE (form, nullptr) << "the form closed after a failed send";
                EXPECT_EQ (gEmailEditor->getText(), "ann.lee@mail.example.org");
                EXPECT_EQ (gNameEditor->getText(), c.name);
                EXPECT_EQ (gFeedbackEditor->getText(), typed);
                EXPECT_TRUE (form->isEnabled());
                EXPECT_TRUE (form->buttonArea.sendButton.isEnabled());
                // Resends the same form to a server that answers 200, which must close it.
                sendTo (*form, working.baseAddress());
            },
        });

        showFeedbackDialog (gMainWindow);

        EXPECT_TRUE (script.allStepsRan());
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

        if (! alertSeen)
        {
            ADD_FAILURE() << "the failure was not shown";
            continue;
        }

        // For example, an alert 5200 ms after the click gives 5.2 s. The 8 s limit allows for the
        // 5 s time-out plus the time to show the alert.
        const auto seconds = (alertAt - sentAt) / 1000.0;
        std::cout << "  " << c.name << ": the failure was shown after " << seconds << " s\n";
        EXPECT_LT (seconds, 8.0) << "the send was not given up within its time-out";

        // Only the silent server holds the request long enough to test this. About 5 s at 50 ms
        // per tick gives roughly 100 ticks, so more than 10 shows the loop kept going.
        if (c.baseAddress == silent.baseAddress())
        {
            EXPECT_GT (probe.ticksWhileBusy, 10) << "the message loop stood still during the request";
        }

        // What was typed arrives when sent again.
        const auto requests = working.requests();
        ASSERT_FALSE (requests.empty());
        // The resend has a main window and the toggle on, so it is multipart.
        const auto fields = multipartFields (requests.back());
        ASSERT_EQ (fields.size(), 4u);
        // Part 0 is the text and part 1 is the name, as typed.
        EXPECT_EQ (fields[0].data, typed.toStdString());
        EXPECT_EQ (fields[1].data, std::string (c.name));
    }

    // One successful resend per case.
    EXPECT_EQ (working.requests().size(), std::size (cases));
    EXPECT_EQ (failing.requests().size(), 1u);
    EXPECT_EQ (resetting.requests().size(), 1u) << "the request should have reached the server before the reset";
    EXPECT_EQ (redirecting.requests().size(), 1u);
    EXPECT_TRUE (redirectTarget.requests().empty()) << "the redirect was followed";
    // The silent server must have accepted one connection and seen the request head, and then the
    // client must have hung up first.
    EXPECT_EQ (silent.connectionsAccepted(), 1);
    EXPECT_TRUE (silent.receivedRequestHead());
    EXPECT_TRUE (silent.clientHungUp()) << "the request did not time out; the server hung up after its patience ran out";
}
