/*
 * Checks the feedback form's row and child layout, how its labels, editors and buttons are set up,
 * its screenshot preview and the alert window it opens in. Each form is built against gMainWindow,
 * which the tests expect to be null unless a ScopedMainWindow is alive, so the preview holds
 * either a capture of that window or no image. Building a form points gEmailEditor, gNameEditor
 * and gFeedbackEditor at its own editors, and the tests reach the editors through those globals.
 * The dialog tests give ModalScript a step that receives the modal component, checks it and closes
 * it with the form's Cancel button.
 */
#include "app/MainWindow.h"
#include "feedback/FeedbackDialog.h"
#include "feedback/FeedbackDialogComponent.h"
#include "ModalScript.h"
#include "ui/LeftComponentsSidePanel.h"

#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

using testing_support::clickThroughItsWindow;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;

namespace
{
using Rect = juce::Rectangle<int>;

// A main window of 1000 x 800 for the snapshot, and none otherwise.
struct ScopedMainWindow
{
    ScopedMainWindow()
    {
        // The feedback row and the preview tests rely on gLeftPanel and gMainWindow being set once
        // this window exists.
        window = std::make_unique<TavikVellLumettaApplication::MainWindow> ("Feedback test");
        // At 1000 x 800 the preview's captured image has a known size that the fitting arithmetic
        // below depends on.
        window->setBounds (0, 0, 1000, 800);
    }

    // The window is destroyed with the guard, and the next test that asserts gMainWindow is null
    // depends on that.
    std::unique_ptr<TavikVellLumettaApplication::MainWindow> window;
};

// The snapshot stays transparent where nothing is painted, so any alpha above zero counts as
// drawn.
bool isDrawn (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() > 0;
}
} // namespace

TEST (FeedbackForm, RowsEditorsAndButtonsAt800x600)
{
    // The layout must not depend on a screenshot, so this test expects no main window to exist.
    ASSERT_EQ (gMainWindow, nullptr);

    FeedbackDialogComponent form (gMainWindow);
    form.setSize (800, 600);

    // At 800 x 600 the row heights 30, 30, 150, 30, 300 and 60 are shares of 0.05, 0.05, 0.25,
    // 0.05, 0.5 and 0.1 of the height, and they sum to exactly 600.
    const struct { juce::Component& row; Rect bounds; } rows[] = {
        { form.emailArea, { 0, 0, 800, 30 } },
        { form.nameArea, { 0, 30, 800, 30 } },
        { form.feedbackArea, { 0, 60, 800, 150 } },
        { form.sendScreenshotToggle, { 0, 210, 800, 30 } },
        { form.screenshotPreview, { 0, 240, 800, 300 } },
        { form.buttonArea, { 0, 540, 800, 60 } },
    };

    for (const auto& r : rows)
        EXPECT_EQ (r.row.getBounds(), r.bounds) << r.row.getName();

    // Each label takes a fifth of the width (160 of 800), and its editor starts 2 pixels to the
    // right of the label with a 2-pixel margin on every side: 800 - 160 - 4 = 636 wide and 30 - 4
    // = 26 high. Each button is centred in its half of the button row: (400 - 150) / 2 = 125 and
    // (60 - 30) / 2 = 15.
    const struct { juce::Component& child; Rect bounds; } children[] = {
        { form.emailArea.titleLabel, { 0, 0, 160, 30 } },
        { form.emailArea.inputEditor, { 162, 2, 636, 26 } },
        { form.nameArea.titleLabel, { 0, 0, 160, 30 } },
        { form.nameArea.inputEditor, { 162, 2, 636, 26 } },
        { form.feedbackArea.titleLabel, { 0, 0, 160, 150 } },
        { form.feedbackArea.inputEditor, { 162, 2, 636, 146 } },
        { form.buttonArea.sendButton, { 125, 15, 150, 30 } },
        { form.buttonArea.cancelButton, { 525, 15, 150, 30 } },
    };

    for (const auto& c : children)
        EXPECT_EQ (c.child.getBounds(), c.bounds) << c.child.getName();

    // Shares round to the nearest pixel; the last row reaches the bottom edge.
    form.setSize (333, 417);
    EXPECT_EQ (form.emailArea.getBounds(), Rect (0, 0, 333, 21));        // 20.85
    EXPECT_EQ (form.feedbackArea.getBounds(), Rect (0, 42, 333, 104));   // 104.25
    EXPECT_EQ (form.screenshotPreview.getBounds(), Rect (0, 167, 333, 208)); // 208.5, to even
    EXPECT_EQ (form.buttonArea.getBounds(), Rect (0, 375, 333, 42));
    // 333 x 0.2 = 66.6 rounds to a 67-pixel label, so the editor starts at 69 and is 333 - 67 - 4
    // = 262 wide; the row is 21 high, giving an editor height of 17.
    EXPECT_EQ (form.emailArea.inputEditor.getBounds(), Rect (69, 2, 262, 17));
    EXPECT_EQ (form.buttonArea.sendButton.getBounds(), Rect (8, 6, 150, 30));  // (166 - 150) / 2
    EXPECT_EQ (form.buttonArea.cancelButton.getBounds(), Rect (174, 6, 150, 30));  // 166 + (167 - 150) / 2

    // Too small for the margins or the buttons: sizes stop at 0, offsets truncate toward zero.
    form.setSize (10, 20);
    // The row is round (20 x 0.05) = 1 high and the label round (10 x 0.2) = 2 wide, so the editor
    // height 1 - 4 is clamped to 0 while x = 4 and width 10 - 2 - 4 = 4 are kept.
    EXPECT_EQ (form.emailArea.inputEditor.getBounds(), Rect (4, 2, 4, 0));
    EXPECT_EQ (form.buttonArea.sendButton.getBounds(), Rect (-72, -14, 150, 30)); // -145 / 2
}

TEST (FeedbackForm, LabelsEditorsAndButtonsAreSetUp)
{
    FeedbackDialogComponent form (gMainWindow);

    // Constructing the form, not opening the dialog, is what sets these globals.
    EXPECT_EQ (gEmailEditor, &form.emailArea.inputEditor);
    EXPECT_EQ (gNameEditor, &form.nameArea.inputEditor);
    EXPECT_EQ (gFeedbackEditor, &form.feedbackArea.inputEditor);

    const struct { juce::Label& label; const char* name; const char* text; } labels[] = {
        { form.emailArea.titleLabel, "Email", "Email: " },
        { form.nameArea.titleLabel, "Name", "Name: " },
        { form.feedbackArea.titleLabel, "Feedback", "" },
    };

    for (const auto& l : labels)
    {
        EXPECT_EQ (l.label.getName(), l.name);
        EXPECT_EQ (l.label.getText(), l.text);
        // The feedback label's text is empty, but its name and centring are still checked, so the
        // label keeps its place in its row.
        EXPECT_EQ (l.label.getJustificationType(), juce::Justification::centred);
        EXPECT_TRUE (l.label.isVisible());
    }

    for (auto* editor : { gEmailEditor, gNameEditor, gFeedbackEditor })
    {
        EXPECT_TRUE (editor->getName().isEmpty());
        EXPECT_TRUE (editor->isEmpty());
        EXPECT_EQ (editor->getPasswordCharacter(), 0);
        EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffffffff));
        EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colour (0xff000000));
        EXPECT_TRUE (editor->isVisible());
    }

    EXPECT_FALSE (gEmailEditor->isMultiLine());
    EXPECT_FALSE (gNameEditor->isMultiLine());
    EXPECT_TRUE (gFeedbackEditor->isMultiLine());
    EXPECT_TRUE (gFeedbackEditor->getReturnKeyStartsNewLine());
    EXPECT_EQ (gFeedbackEditor->getTextToShowWhenEmpty(), "Please input your feedbacks here.");
    EXPECT_TRUE (gEmailEditor->getTextToShowWhenEmpty().isEmpty());

    EXPECT_EQ (form.sendScreenshotToggle.getName(), " Send Screenshot");
    EXPECT_EQ (form.sendScreenshotToggle.getButtonText(), " Send Screenshot");
    EXPECT_TRUE (form.sendScreenshotToggle.getClickingTogglesState());

    auto& buttons = form.buttonArea;
    EXPECT_EQ (buttons.sendButton.getName(), "Send");
    EXPECT_EQ (buttons.sendButton.getButtonText(), "Send");
    EXPECT_EQ (buttons.cancelButton.getName(), "Cancel");
    EXPECT_EQ (buttons.cancelButton.getButtonText(), "Cancel");
    // Key code 27 is Escape; only Cancel answers it, so Escape never sends the feedback.
    EXPECT_TRUE (buttons.cancelButton.isRegisteredForShortcut (juce::KeyPress (27, juce::ModifierKeys(), 0)));
    EXPECT_FALSE (buttons.sendButton.isRegisteredForShortcut (juce::KeyPress (27, juce::ModifierKeys(), 0)));

    for (auto* button : { &buttons.sendButton, &buttons.cancelButton })
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1e1e1e));

    // Rows stacked in this order, each visible.
    const juce::Component* expected[] = { &form.emailArea, &form.nameArea, &form.feedbackArea,
                                          &form.sendScreenshotToggle, &form.screenshotPreview, &form.buttonArea };
    ASSERT_EQ (form.getNumChildComponents(), 6);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (form.getChildComponent (i), expected[i]);
        EXPECT_TRUE (expected[i]->isVisible());
    }
}

// The e-mail editor has the focus when the form opens: Escape typed into it, or into any other
// editor, must go on to the form's Cancel shortcut rather than end there.
TEST (FeedbackForm, EscapeInAnEditorGoesOnToCancel)
{
    FeedbackDialogComponent form (gMainWindow);
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    for (auto* editor : { gEmailEditor, gNameEditor, gFeedbackEditor })
    {
        // Returning false passes the key on to the parents, where the Cancel shortcut can catch
        // it; an editor that consumed Escape would leave the dialog open.
        EXPECT_FALSE (editor->keyPressed (escape)) << editor->getParentComponent()->getName();
        EXPECT_TRUE (editor->isEmpty());
    }

    // Return still starts a new line in the feedback text.
    EXPECT_TRUE (gFeedbackEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (gFeedbackEditor->getText(), "\n");
}

TEST (FeedbackForm, WithoutMainWindowThePreviewIsEmpty)
{
    ASSERT_EQ (gMainWindow, nullptr);

    FeedbackDialogComponent form (gMainWindow);
    form.setSize (800, 600);

    // Without a main window there is no image to capture, yet the toggle still starts on and
    // gSendScreenshot stays true.
    EXPECT_FALSE (form.screenshotPreview.getImage().isValid());
    EXPECT_TRUE (form.sendScreenshotToggle.getToggleState());
    EXPECT_TRUE (gSendScreenshot);
}

TEST (FeedbackForm, PreviewShowsTheMainWindowFittedAndCentred)
{
    ScopedMainWindow main;

    FeedbackDialogComponent form (gMainWindow);
    form.setSize (800, 600);

    const auto shown = form.screenshotPreview.getImage();
    ASSERT_TRUE (shown.isValid());
    EXPECT_EQ (shown.getBounds(), Rect (0, 0, 1000, 800));
    EXPECT_EQ (form.screenshotPreview.getImagePlacement(), juce::RectanglePlacement (juce::RectanglePlacement::centred));

    // 1000 x 800 in 800 x 300: drawn 375 x 300 from x = 212.5.
    const auto drawn = form.screenshotPreview.createComponentSnapshot (form.screenshotPreview.getLocalBounds());
    EXPECT_FALSE (isDrawn (drawn, 211, 150));
    EXPECT_TRUE (isDrawn (drawn, 214, 150));
    EXPECT_TRUE (isDrawn (drawn, 400, 0));
    EXPECT_TRUE (isDrawn (drawn, 400, 299));
    EXPECT_TRUE (isDrawn (drawn, 586, 150));
    EXPECT_FALSE (isDrawn (drawn, 589, 150));
}

TEST (FeedbackForm, ToggleHidesAndShowsTheSamePreview)
{
    ScopedMainWindow main;

    FeedbackDialogComponent form (gMainWindow);
    form.setSize (800, 600);
    const auto snapshot = form.screenshotPreview.getImage();

    // triggerClick posts a message instead of clicking at once, so the state is polled while
    // messages are pumped.
    form.sendScreenshotToggle.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! form.sendScreenshotToggle.getToggleState(); }, 5000));
    EXPECT_FALSE (form.screenshotPreview.isVisible());
    // Hiding the preview leaves the other rows where they are, and showing it again gives back the
    // same image, not a new capture.
    EXPECT_EQ (form.screenshotPreview.getBounds(), Rect (0, 240, 800, 300)); // keeps its place
    EXPECT_FALSE (gSendScreenshot);

    form.sendScreenshotToggle.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return form.sendScreenshotToggle.getToggleState(); }, 5000));
    EXPECT_TRUE (form.screenshotPreview.isVisible());
    EXPECT_EQ (form.screenshotPreview.getImage(), snapshot);
    EXPECT_TRUE (gSendScreenshot);
}

TEST (FeedbackForm, EachOpeningStartsAfresh)
{
    {
        // The first form is destroyed before the second one is built; the filled-in texts and the
        // switched-off toggle must not survive into the next form.
        FeedbackDialogComponent first (gMainWindow);
        gEmailEditor->setText ("a@b.c");
        gFeedbackEditor->setText ("text");
        first.sendScreenshotToggle.triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! gSendScreenshot; }, 5000));
    }

    FeedbackDialogComponent second (gMainWindow);
    EXPECT_TRUE (second.sendScreenshotToggle.getToggleState());
    EXPECT_TRUE (second.screenshotPreview.isVisible());
    EXPECT_TRUE (gSendScreenshot);
    // The global now points at the second form's editor, since the first one's was destroyed with
    // it.
    EXPECT_EQ (gEmailEditor, &second.emailArea.inputEditor);
    EXPECT_TRUE (gEmailEditor->isEmpty());
    EXPECT_TRUE (gFeedbackEditor->isEmpty());
}

// The form in its alert window: what it looks like, and Cancel closes it with 0.
TEST (FeedbackDialog, OpensInAQuestionAlertAndCancelClosesIt)
{
    bool sawForm = false;

    ModalScript script ({
        [&] (juce::Component& modal)
        {
            auto* window = dynamic_cast<juce::AlertWindow*> (&modal);
            auto* form = findFeedbackForm (modal);
            ASSERT_NE (form, nullptr);
            sawForm = true;

            // The window title and description come from the alert; it has no buttons of its own,
            // so the form's Send and Cancel are the only way out.
            EXPECT_EQ (window->getName(), "Please Send the feedback.");
            EXPECT_EQ (window->getDescription(),
                       "Please Send the feedback.. Your feedback will help us improve our software.");
            EXPECT_EQ (window->getAlertType(), juce::MessageBoxIconType::QuestionIcon);
            EXPECT_EQ (window->findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff1e1e1e));
            EXPECT_EQ (window->getNumButtons(), 0);
            EXPECT_TRUE (window->isOnDesktop());
            EXPECT_EQ (form->getParentComponent(), window);
            EXPECT_EQ (form->getWidth(), 800);
            EXPECT_EQ (form->getHeight(), 600);
            EXPECT_TRUE (form->isVisible());
            // The window must be at least as wide as the form it holds, which keeps its 800 x 600.
            EXPECT_GE (window->getWidth(), 800);

            form->buttonArea.cancelButton.triggerClick();
        },
    });

    // showFeedbackDialog returns only after its modal window has closed, which is why the checks
    // that follow can rely on the step having run.
    showFeedbackDialog (gMainWindow);

    EXPECT_TRUE (sawForm);
    EXPECT_TRUE (script.allStepsRan());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

// The value the host's loop ends with: 0 for Cancel.
TEST (FeedbackDialog, CancelEndsTheHostWithZero)
{
    // A bare alert hosts the form, so the value that runModalLoop returns comes from the form's
    // Cancel handling alone.
    juce::AlertWindow host ("host", {}, juce::AlertWindow::QuestionIcon, nullptr);
    FeedbackDialogComponent form (gMainWindow);
    form.setSize (800, 600);
    host.addCustomComponent (&form);

    ModalScript script ({ [] (juce::Component& modal)
                          {
                              ASSERT_NE (findFeedbackForm (modal), nullptr);
                              // Text is entered first to show that Cancel still ends with 0 when
                              // the form has content.
                              gEmailEditor->setText ("a@b.c");
                              findFeedbackForm (modal)->buttonArea.cancelButton.triggerClick();
                          } });

    host.setVisible (true);
    EXPECT_EQ (host.runModalLoop(), 0);
    EXPECT_TRUE (script.allStepsRan());
}

// A click on the Feedback row of the editor opens this form (and not some other dialog) over the
// main window; Cancel brings the editor back.
TEST (FeedbackDialog, TheFeedbackRowOfTheEditorOpensTheForm)
{
    ScopedMainWindow main;
    ASSERT_NE (gLeftPanel, nullptr);
    ASSERT_TRUE (gLeftPanel->feedbackButton.isEnabled());
    bool sawForm = false;

    ModalScript script ({
        [&] (juce::Component& modal)
        {
            auto* form = findFeedbackForm (modal);
            ASSERT_NE (form, nullptr) << "\"" << modal.getName() << "\" opened instead of the feedback form";
            sawForm = true;
            EXPECT_EQ (modal.getName(), "Please Send the feedback.");
            // The preview captures the full bounds of the main window that opened it.
            EXPECT_EQ (form->screenshotPreview.getImage().getBounds(), main.window->getLocalBounds());
            // Over the main window, not in the display's middle; the form keeps its 800 x 600.
            EXPECT_LE (std::abs (modal.getScreenBounds().getCentreX() - main.window->getScreenBounds().getCentreX()), 1);
            EXPECT_LE (std::abs (modal.getScreenBounds().getCentreY() - main.window->getScreenBounds().getCentreY()), 1);
            EXPECT_EQ (form->getBounds().getWidth(), 800);
            EXPECT_EQ (form->getBounds().getHeight(), 600);
            form->buttonArea.cancelButton.triggerClick();
        },
    });

    // The click goes through the window that holds the button, the same path a user's click takes.
    clickThroughItsWindow (gLeftPanel->feedbackButton);

    EXPECT_TRUE (sawForm);
    EXPECT_TRUE (script.allStepsRan());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
