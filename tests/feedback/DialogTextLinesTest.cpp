#include "feedback/FeedbackDialog.h"
#include "feedback/FeedbackDialogComponent.h"
#include "feedback/FeedbackSubmission.h"
#include "localisation/LocalisedStringTables.h"
#include "localisation/StringLookup.h"
#include "localisation/UiFontChoice.h"
#include "ui/AboutBox.h"
#include "ui/DialogPlacement.h"
#include "ui/FileNameForAlert.h"
#include "ui/PhotoOpeningAlerts.h"

#include "ModalScript.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

juce::String localised (const wchar_t* key)
{
    return juce::String (getLocalisedString (key).c_str());
}

juce::String localisedWith (const wchar_t* key, std::initializer_list<Placeholder> values)
{
    return juce::String (fillPlaceholders (getLocalisedString (key), values).c_str());
}

// Where the framework's alert drew each line of its title and message, in the alert's own
// coordinates: the lines of the very layout it was given, put where its drawing puts them.
class RecordingLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override
    {
        juce::LookAndFeel_V4::drawAlertBox (g, alert, textArea, textLayout);

        // As the drawing places the layout: beside the icon, topLeft; without one, centred.
        const auto bounds = alert.getLocalBounds().reduced (1);
        const auto hasIcon = alert.getAlertType() != juce::MessageBoxIconType::NoIcon;
        const juce::Rectangle<float> area ((float) (bounds.getX() + (hasIcon ? 80 : 0)), 30.0f, (float) bounds.getWidth(),
                                           (float) (bounds.getHeight() - getAlertWindowButtonHeight() - 20));
        const juce::Justification justification (hasIcon ? juce::Justification::topLeft : juce::Justification::centredTop);
        const auto origin = justification.appliedToRectangle (juce::Rectangle<float> (textLayout.getWidth(),
                                                                                      textLayout.getHeight()),
                                                              area).getPosition();
        lines.clear();

        for (const auto& line : textLayout)
            lines.push_back (line.getLineBounds() + origin);
    }

    std::vector<juce::Rectangle<float>> lines;
};

// The display the framework and the program size and place dialogs by, made smaller for a test.
class ScopedDisplaySize
{
public:
    ScopedDisplaySize (int width, int height)
        : displays (const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays())),
          saved (displays.displays)
    {
        for (auto& display : displays.displays)
            display.totalArea = display.userArea = { 0, 0, width, height };
    }

    ~ScopedDisplaySize() { displays.displays = saved; }

private:
    juce::Displays& displays;
    const juce::Array<juce::Displays::Display> saved;
};

// The UI language with the face the program would choose for it at start-up.
class ScopedUiLanguage
{
public:
    ScopedUiLanguage (const std::wstring& tag, juce::LookAndFeel& lookAndFeel)
        : before (gCurrentLanguage), faces (lookAndFeel)
    {
        gCurrentLanguage = tag;
        const auto face = chooseUiFontForLanguage (tag, listFontFamiliesForLocale (tag));
        faceFound = face != L"ERROR_FONT_NOT_FOUND";
        faces.setDefaultSansSerifTypefaceName (faceFound ? juce::String (face.c_str()) : juce::String());
    }

    ~ScopedUiLanguage()
    {
        gCurrentLanguage = before;
        faces.setDefaultSansSerifTypefaceName ({});
    }

    bool faceFound = false;

private:
    const std::wstring before;
    juce::LookAndFeel& faces;
};

void expectLinesInside (const std::vector<juce::Rectangle<float>>& lines, const juce::AlertWindow& alert)
{
    ASSERT_FALSE (lines.empty()) << "the alert drew no text";

    // Within the alert's text area, 10 pixels in from its sides, and inside its outline.
    const auto inside = alert.getLocalBounds().reduced (10, 1).toFloat();

    for (const auto& line : lines)
        EXPECT_TRUE (inside.contains (line)) << "a line at " << line.toString() << " runs out of the alert "
                                             << alert.getLocalBounds().toString();
}

void expectEvenMessageLines (const std::vector<juce::Rectangle<float>>& lines)
{
    float widest = 0.0f;

    // The title, then the blank line before the message.
    for (size_t i = 2; i < lines.size(); ++i)
        widest = juce::jmax (widest, lines[i].getWidth());

    for (size_t i = 2; i + 1 < lines.size(); ++i)
        EXPECT_GE (lines[i].getWidth(), widest * 0.6f) << "line " << i << " of " << lines.size();
}

// A single line of `text` fits `width` pixels of `font`.
void expectFits (const juce::String& what, const juce::String& text, const juce::Font& font, float width)
{
    // The framework draws fitted text trimmed.
    EXPECT_LE (font.getStringWidthFloat (text.trim()), width) << what << " \"" << text << "\" is cut at " << width << " px";
}

void expectFormTextsFit (FeedbackDialogComponent& form)
{
    auto& lookAndFeel = form.getLookAndFeel();

    for (auto* label : { &form.emailArea.titleLabel, &form.nameArea.titleLabel })
        expectFits ("label", label->getText(), lookAndFeel.getLabelFont (*label),
                    (float) lookAndFeel.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds()).getWidth());

    // The toggle's text goes beside its tick box in a font of at most 15 pixels.
    auto& toggle = form.sendScreenshotToggle;
    const auto toggleFont = juce::jmin (15.0f, (float) toggle.getHeight() * 0.75f);
    expectFits ("toggle", toggle.getButtonText(), juce::Font (toggleFont),
                (float) (toggle.getWidth() - juce::roundToInt (toggleFont * 1.1f) - 12));

    for (auto* button : { &form.buttonArea.sendButton, &form.buttonArea.cancelButton })
    {
        const auto font = lookAndFeel.getTextButtonFont (*button, button->getHeight());
        const auto indent = juce::jmin (juce::roundToInt (font.getHeight() * 0.6f),
                                        2 + juce::jmin (button->getHeight(), button->getWidth()) / 4);
        expectFits ("button", button->getButtonText(), font, (float) (button->getWidth() - 2 * indent));
    }

    auto& editor = form.feedbackArea.inputEditor;
    expectFits ("hint", editor.getTextToShowWhenEmpty(), editor.getFont(),
                (float) (editor.getWidth() - editor.getLeftIndent() - 2 * editor.getBorder().getLeft()));
}
} // namespace

// Every alert, question, the feedback form and the About box, laid out on small screens in the
// languages whose scripts have no spaces between words, in Korean and in two Latin languages:
// every line of their texts lies inside the dialog, and the Latin ones are not broken anew.
TEST (DialogTextLines, EveryLineLiesInsideItsDialogOnSmallScreens)
{
    RecordingLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // A long Japanese name of a file the editor cannot save (.bmp).
    const auto longName = utf8 ("家族旅行の写真_京都の清水寺と嵐山で撮った思い出の一枚_最終版.bmp");
    const auto file = juce::File ("/tmp").getChildFile (longName);

    struct Dialog
    {
        const char* what;
        std::function<void()> open;
    };

    const Dialog dialogs[] = {
        { "not UTF-8", [] { showMessageOverEditor (juce::AlertWindow::NoIcon, localised (L"IDS_OPEN"),
                                                   localised (L"IDS_NAME_NOT_UTF8"), localised (L"IDS_OK")); } },
        { "replace", [&] { askOkCancelOverEditor (juce::AlertWindow::QuestionIcon, localised (L"IDS_SAVE"),
                                                  localisedWith (L"IDS_REPLACE_EXISTING",
                                                                 { { L"file", fileNameForAlert (file).toWideCharPointer() } }),
                                                  localised (L"IDS_OK"), localised (L"IDS_CANCEL")); } },
        { "save failed", [&] { showMessageOverEditor (juce::AlertWindow::NoIcon, localised (L"IDS_SAVE"),
                                                      localisedWith (L"IDS_SAVE_FAILED",
                                                                     { { L"file", fileNameForAlert (file).toWideCharPointer() },
                                                                       { L"reason", L"Permission denied" } }),
                                                      localised (L"IDS_OK")); } },
        { "invalid image", [] { showInvalidImageAlert(); } },
        { "reduced copy", [] { askToOpenReducedCopy(); } },
        { "invalid e-mail", [] { showInfoAlert (localised (L"IDS_ERROR_INVALIDEMAIL"), localised (L"IDS_ERROR_CHECKEMAIL")); } },
        { "feedback not sent", [] { showInfoAlert (localised (L"IDS_FEEDBACK"),
                                                   localisedWith (L"IDS_FEEDBACK_UNREACHABLE",
                                                                  { { L"host", L"feedback.lumetta.example" } })); } },
        { "feedback form", [] { showFeedbackDialog (nullptr); } },
        { "About box", [] { showAboutBox(); } },
    };

    const std::wstring languages[] = { L"ja-jp", L"zh-cn", L"zh-tw", L"ko-kr", L"th-th", L"en-us", L"de-de" };
    const juce::Point<int> screens[] = { { 800, 600 }, { 1024, 600 } };

    for (const auto& screen : screens)
    {
        const ScopedDisplaySize display (screen.x, screen.y);

        for (const auto& language : languages)
        {
            const ScopedUiLanguage ui (language, lookAndFeel);
            ASSERT_TRUE (ui.faceFound);

            for (const auto& dialog : dialogs)
            {
                SCOPED_TRACE (screen.toString() + " " + juce::String (language.c_str()) + " " + dialog.what);
                bool inspected = false;

                ModalScript script ({ [&] (juce::Component& modal)
                {
                    auto* alert = dynamic_cast<juce::AlertWindow*> (&modal);
                    ASSERT_NE (alert, nullptr);
                    alert->createComponentSnapshot (alert->getLocalBounds());
                    expectLinesInside (lookAndFeel.lines, *alert);

                    // Chinese, Japanese and Thai are broken evenly, not at their few spaces: each
                    // of the message's lines but its last is most of the widest one.
                    if (language == L"ja-jp" || language == L"zh-cn" || language == L"zh-tw" || language == L"th-th")
                        expectEvenMessageLines (lookAndFeel.lines);

                    // Latin messages that fit keep the framework's own layout: at 1024 pixels every
                    // one does (at 800 the English feedback failure would end 6 pixels from the
                    // edge, with its long host name, and is broken anew).
                    if ((language == L"en-us" || language == L"de-de") && screen.x == 1024)
                        EXPECT_FALSE (alert->getDescription().containsChar ('\n')) << alert->getDescription();

                    if (auto* form = findFeedbackForm (modal))
                        expectFormTextsFit (*form);

                    inspected = true;
                    modal.exitModalState (0);
                } });

                dialog.open();
                EXPECT_TRUE (testing_support::pumpMessagesUntil ([&]
                {
                    return inspected && juce::Component::getCurrentlyModalComponent() == nullptr;
                }, 10000));
            }
        }
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
