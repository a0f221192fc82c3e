#include "ui/AboutBox.h"
#include "ui/DialogPlacement.h"
#include "ui/FileNameForAlert.h"
#include "ui/PhotoOpeningAlerts.h"

#include "EditorTestFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
using Rect = juce::Rectangle<int>;

juce::AlertWindow* shownAlert (const juce::String& title)
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (alert->getName() == title && alert->isOnDesktop())
                return alert;

    return nullptr;
}

// Answers the first modal window that comes up with `answer`, from the modal loop's own messages.
class ModalAnswer : private juce::Timer
{
public:
    explicit ModalAnswer (std::function<void (juce::Component&)> answerToGive) : answer (std::move (answerToGive))
    {
        startTimer (20);
    }

    ~ModalAnswer() override { stopTimer(); }

private:
    void timerCallback() override
    {
        if (auto* modal = juce::Component::getCurrentlyModalComponent(); modal != nullptr && modal->isOnDesktop())
        {
            stopTimer();
            answer (*modal);
        }
    }

    std::function<void (juce::Component&)> answer;
};

// Centres match to the pixel that halving a size loses.
void expectCentredOver (const juce::Component& dialog, Rect window)
{
    const auto centre = dialog.getScreenBounds().getCentre();
    EXPECT_LE (std::abs (centre.x - window.getCentreX()), 1) << dialog.getScreenBounds().toString();
    EXPECT_LE (std::abs (centre.y - window.getCentreY()), 1) << dialog.getScreenBounds().toString();
}
} // namespace

// The editor's window stands away from the display's middle, and no window has the focus (a bare
// X server): the framework would put an alert in the display's middle, or in its corner.
class DialogPlacementTest : public EditorTestFixture
{
protected:
    void SetUp() override
    {
        EditorTestFixture::SetUp();
        editor->setBounds (editorBounds);
        editor->addToDesktop (0);
        editor->setVisible (true);
        testing_support::pumpMessages (20);
        ASSERT_EQ (editorWindow(), editor.get());
    }

    const Rect editorBounds { 30, 40, 700, 500 };
};

TEST_F (DialogPlacementTest, TheInvalidImageAlertOpensOverTheEditorsWindow)
{
    showInvalidImageAlert();

    auto* alert = shownAlert ("Invalid Image");
    ASSERT_NE (alert, nullptr);
    expectCentredOver (*alert, editor->getScreenBounds());
    alert->exitModalState (0);
    testing_support::pumpMessages (20);
}

// While the window manager frames a new alert, the framework may read its place back too early
// and move it to the frame's first corner: such a move is undone. A drag the user starts is not.
TEST_F (DialogPlacementTest, AnAlertStaysOverTheWindowUntilTheUserDragsIt)
{
    showInvalidImageAlert();

    auto* alert = shownAlert ("Invalid Image");
    ASSERT_NE (alert, nullptr);
    const auto placed = alert->getBounds();

    alert->setTopLeftPosition (0, 0);
    testing_support::pumpMessages (20);
    EXPECT_EQ (alert->getBounds().toString(), placed.toString());

    const auto modifiers = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    alert->setTopLeftPosition (10, 20);
    juce::ModifierKeys::currentModifiers = modifiers;
    testing_support::pumpMessages (20);
    EXPECT_EQ (alert->getPosition().toString(), "10, 20");

    alert->exitModalState (0);
    testing_support::pumpMessages (20);
}

TEST_F (DialogPlacementTest, QuestionsAndTheAboutBoxOpenOverTheEditorsWindow)
{
    struct Opening { const char* what; std::function<void()> open; };
    const Opening openings[] = {
        { "reduced copy question", [] { askToOpenReducedCopy(); } },
        { "OK and Cancel question", [] { askOkCancelOverEditor (juce::AlertWindow::QuestionIcon, "Save", "Replace it?", "OK", "Cancel"); } },
        { "About box", [] { showAboutBox(); } },
    };

    for (const auto& opening : openings)
    {
        SCOPED_TRACE (opening.what);
        bool sawIt = false;
        ModalAnswer answer ([&] (juce::Component& modal)
        {
            sawIt = true;
            expectCentredOver (modal, editor->getScreenBounds());
            modal.exitModalState (0);
        });

        opening.open();
        EXPECT_TRUE (sawIt);
    }
}

TEST_F (DialogPlacementTest, AQuestionsButtonsKeepOnlyTheShortcutsWhoseKeysCanBeRead)
{
    // A letter above Latin-1 is no keysym: its key's state cannot be read, and Return or Escape
    // would stop clicking their buttons. Latin letters stay shortcuts.
    struct Case { const char* ok; const char* cancel; bool okLetter; bool cancelLetter; };
    const Case cases[] = {
        { "OK", "Cancel", true, true },
        { "OK", "キャンセル", true, false },
        { "确定", "取消", false, false },
    };

    for (const auto& c : cases)
    {
        const auto ok = juce::String::fromUTF8 (c.ok), cancel = juce::String::fromUTF8 (c.cancel);
        SCOPED_TRACE (cancel);
        bool sawIt = false;
        ModalAnswer answer ([&] (juce::Component& modal)
        {
            sawIt = true;
            const auto expectShortcuts = [&modal] (const juce::String& text, juce::KeyPress key, bool letter)
            {
                for (auto* child : modal.getChildren())
                    if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                    {
                        const juce::KeyPress own ((int) juce::CharacterFunctions::toLowerCase (text[0]), 0, 0);
                        EXPECT_TRUE (button->isRegisteredForShortcut (key)) << text;
                        EXPECT_EQ (button->isRegisteredForShortcut (own), letter) << text;
                        return;
                    }

                ADD_FAILURE() << "no button " << text;
            };
            expectShortcuts (ok, juce::KeyPress (juce::KeyPress::returnKey), c.okLetter);
            expectShortcuts (cancel, juce::KeyPress (juce::KeyPress::escapeKey), c.cancelLetter);
            modal.exitModalState (0);
        });

        askOkCancelOverEditor (juce::AlertWindow::QuestionIcon, "Save", "Replace it?", ok, cancel);
        EXPECT_TRUE (sawIt);
    }
}

namespace
{
// How a kept dialog goes away: in the framework's shutdown with the modal manager, as an alert
// still up when the program ends does, or by its owner after the framework has shut down.
enum class DialogEnd
{
    withTheFrameworksShutdown,
    afterTheFrameworksShutdown
};

// Runs in a child process of its own, with a framework session of its own that makes the
// framework's singletons in the program's order: the test program's session is ended first, the
// editor is built, the dialog shown, the editor deleted and the session ended as the program's end
// ends it.
void endKeptDialog (DialogEnd end)
{
    juce::shutdownJuce_GUI();
    juce::initialiseJuce_GUI();
    auto editor = std::make_unique<MainComponent>();
    editor->setBounds (0, 0, 1000, 800);
    testing_support::pumpMessagesUntil ([] { return ! isRunUnderWay(); }, 60000);
    std::unique_ptr<juce::AlertWindow> owned;

    if (end == DialogEnd::withTheFrameworksShutdown)
    {
        showInvalidImageAlert();
    }
    else
    {
        owned = std::make_unique<juce::AlertWindow> ("Title", "Message", juce::MessageBoxIconType::NoIcon);
        centreDialogOver (*owned, nullptr);
        owned->addToDesktop();
        owned->setVisible (true);
    }

    testing_support::pumpMessages (100);
    editor.reset();
    juce::shutdownJuce_GUI();
    owned.reset();
    std::exit (0);
}
} // namespace

// A dialog may still be up when the framework shuts down, and go with it or after it: the process
// must still end cleanly, with no timer of the dialog's (its keeper's or its window's) left behind
// in the framework's timer thread that goes first.
TEST (DialogPlacementDeathTest, AKeptDialogEndsCleanlyWithOrAfterTheFrameworksShutdown)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    for (const auto end : { DialogEnd::withTheFrameworksShutdown, DialogEnd::afterTheFrameworksShutdown })
    {
        SCOPED_TRACE ((int) end);
        EXPECT_EXIT (endKeptDialog (end), testing::ExitedWithCode (0), testing::Not (testing::HasSubstr ("Sanitizer")));
    }
}

// The keeper lives in its dialog's properties; let go of before the dialog, it leaves the dialog
// alone (no move undone, nothing called on it) however the dialog goes on.
TEST (DialogPlacement, ADialogOutlivesItsKeeper)
{
    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    centreDialogOver (alert, nullptr);
    alert.addToDesktop();
    alert.setVisible (true);
    testing_support::pumpMessages (20);

    alert.getProperties().clear();
    alert.setTopLeftPosition (3, 4);
    testing_support::pumpMessages (20);
    EXPECT_EQ (alert.getPosition().toString(), "3, 4");
}

// A dialog with no window to go over goes in the middle of the free area; content that fits keeps
// its size, and content larger than the display is made smaller until its alert fits.
TEST (DialogFitting, ContentThatFitsKeepsItsSizeAndLargerContentShrinksIntoTheDisplay)
{
    const auto free = freeAreaAround (nullptr);
    ASSERT_FALSE (free.isEmpty());

    struct Case { Rect content; bool keeps; };
    const Case cases[] = {
        { { 0, 0, 500, 500 }, true },
        { { 0, 0, free.getWidth() + 200, free.getHeight() + 100 }, false },
        { { 0, 0, 400, free.getHeight() }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content.toString().toStdString());
        juce::AlertWindow alert ("Title", "A message under it.", juce::AlertWindow::QuestionIcon, nullptr);
        juce::Component content;
        content.setSize (c.content.getWidth(), c.content.getHeight());
        alert.addCustomComponent (&content);

        fitAlertOver (alert, content, nullptr);

        EXPECT_EQ (content.getBounds().getWidth() == c.content.getWidth()
                       && content.getBounds().getHeight() == c.content.getHeight(), c.keeps)
            << content.getBounds().toString();
        EXPECT_TRUE (free.contains (alert.getBounds())) << alert.getBounds().toString() << " in " << free.toString();
        EXPECT_TRUE (alert.getLocalBounds().contains (content.getBounds())) << content.getBounds().toString();
        EXPECT_GE (content.getWidth(), c.content.getWidth() / 2);
        EXPECT_GE (content.getHeight(), c.content.getHeight() / 2);
        expectCentredOver (alert, free);
    }
}

TEST (FileNameForAlert, LongNamesAreCutInTheMiddleToTheirWidth)
{
    const auto font = juce::LookAndFeel::getDefaultLookAndFeel().getAlertWindowMessageFont();
    const auto as = juce::String::repeatedString ("a", 251);
    const auto wide = juce::String::repeatedString (juce::String::fromUTF8 ("\xe5\x86\x99"), 80); // 写

    struct Case { juce::String name; bool cut; };
    const Case cases[] = {
        { "photo.jpg", false },
        { "A holiday photo with spaces.png", false },
        { as + ".bmp", true },
        { as, true },
        { wide + ".JPG", true },
        { "start-" + as + "-end.png", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        const auto shown = fileNameForAlert (juce::File ("/tmp").getChildFile (c.name));

        if (! c.cut)
        {
            EXPECT_EQ (shown, c.name);
            continue;
        }

        EXPECT_LE (font.getStringWidthFloat (shown), fileNameWidthInAlerts);
        EXPECT_GT (font.getStringWidthFloat (shown), fileNameWidthInAlerts * 0.8f); // not cut more than needed
        EXPECT_EQ (shown.indexOf ("..."), shown.lastIndexOf ("..."));
        const auto head = shown.upToFirstOccurrenceOf ("...", false, false);
        const auto tail = shown.fromLastOccurrenceOf ("...", false, false);
        EXPECT_TRUE (c.name.startsWith (head));
        EXPECT_TRUE (c.name.endsWith (tail));
        EXPECT_GE (head.length(), tail.length());
        EXPECT_LE (head.length() - tail.length(), 1);
        EXPECT_GE (tail.length(), 4); // the extension stays readable
    }
}
