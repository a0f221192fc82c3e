#include "ui/AboutBox.h"

#include "localisation/LocalisedStringTables.h"
#include "localisation/StringLookup.h"
#include "resources/BuiltInData.h"
#include "ui/LeftComponentsSidePanel.h"
#include "ui/RightComponentsSidePanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
const juce::Colour dialogBackground { 0xff1e1e1e };

juce::String embeddedAboutText()
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (aboutText), (int) aboutTextSize);
}

juce::Viewport* viewportOf (juce::TextEditor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            return viewport;
    return nullptr;
}

AboutComponent* contentOf (juce::AlertWindow& window)
{
    for (auto* child : window.getChildren())
        if (auto* content = dynamic_cast<AboutComponent*> (child))
            return content;
    return nullptr;
}

// Answers the box's modal loop: once the box is up it hands the window and its content to the
// test, then clicks OK. Should OK fail to close the box, the box is closed by force after a
// while so that the run goes on, and the failure is recorded.
class AboutBoxDriver : private juce::Timer
{
public:
    using Inspection = std::function<void (juce::AlertWindow&, AboutComponent&)>;

    explicit AboutBoxDriver (Inspection inspectToUse) : inspect (std::move (inspectToUse))
    {
        startTimer (20);
    }

    ~AboutBoxDriver() override { stopTimer(); }

    bool sawBox = false;
    bool okClicked = false;
    bool closedByForce = false;

private:
    void timerCallback() override
    {
        auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        if (window == nullptr)
            return;

        if (! sawBox)
        {
            sawBox = true;
            auto* content = contentOf (*window);
            if (content == nullptr)
            {
                ADD_FAILURE() << "the alert window holds no AboutComponent";
                closedByForce = true;
                window->exitModalState (1);
                return;
            }

            inspect (*window, *content);
            content->okButton.triggerClick();
            okClicked = true;
            return;
        }

        if (++ticksAfterClick > 500)
        {
            closedByForce = true;
            window->exitModalState (1);
        }
    }

    Inspection inspect;
    int ticksAfterClick = 0;
};

class LanguageRestorer
{
public:
    ~LanguageRestorer() { gCurrentLanguage = before; }

private:
    std::wstring before = gCurrentLanguage;
};
} // namespace

TEST (AboutComponentTest, LayoutColoursAndReadOnlyTextAtHeight16)
{
    AboutComponent content;
    content.setSize (500, 500);

    ASSERT_EQ (content.getNumChildComponents(), 2);
    EXPECT_EQ (content.getChildComponent (0), &content.textField);
    EXPECT_EQ (content.getChildComponent (1), &content.okButton);
    EXPECT_TRUE (content.textField.isVisible());
    EXPECT_TRUE (content.okButton.isVisible());
    EXPECT_EQ (content.textField.getBounds(), juce::Rectangle<int> (0, 0, 500, 450));
    EXPECT_EQ (content.okButton.getBounds(), juce::Rectangle<int> (210, 465, 80, 30));
    EXPECT_FALSE (content.isOpaque());

    auto& text = content.textField;
    EXPECT_EQ (text.getText(), embeddedAboutText());
    EXPECT_TRUE (text.isReadOnly());
    EXPECT_TRUE (text.isMultiLine());
    EXPECT_LE (text.getTextWidth(), text.getWidth()); // long paragraphs wrap
    EXPECT_TRUE (text.getReturnKeyStartsNewLine());
    EXPECT_EQ (text.getPasswordCharacter(), 0);
    EXPECT_TRUE (text.getName().isEmpty());
    EXPECT_FLOAT_EQ (text.getFont().getHeight(), 16.0f);
    EXPECT_FALSE (text.getFont().isBold() || text.getFont().isItalic());
    EXPECT_EQ (text.findColour (juce::TextEditor::backgroundColourId), dialogBackground);
    EXPECT_EQ (content.okButton.findColour (juce::TextButton::buttonColourId), dialogBackground);

    // The whole text is laid out at height 16, not only text added later: the same text with
    // the font forced onto every section takes exactly as much height.
    juce::TextEditor reference;
    reference.setMultiLine (true, true);
    reference.setSize (text.getWidth(), text.getHeight());
    reference.setText (embeddedAboutText());
    reference.applyFontToAllText (juce::Font (16.0f));
    EXPECT_EQ (text.getTextHeight(), reference.getTextHeight());
    EXPECT_GT (text.getTextHeight(), text.getHeight()); // long enough to scroll

    // The licences make the text many pages long: it scrolls up and down, never sideways.
    auto* viewport = viewportOf (text);
    ASSERT_NE (viewport, nullptr);
    EXPECT_TRUE (viewport->getVerticalScrollBar().isVisible());
    EXPECT_FALSE (viewport->getHorizontalScrollBar().isVisible());

    // Shown from its start.
    EXPECT_EQ (text.getCaretPosition(), 0);
    EXPECT_EQ (text.getTextIndexAt (4, 4), 0);

    // Typing, Return and Delete do not change it; the text can still be selected and copied.
    for (const auto& key : { juce::KeyPress ('x', {}, 'x'), juce::KeyPress (juce::KeyPress::returnKey),
                             juce::KeyPress (juce::KeyPress::deleteKey) })
        text.keyPressed (key);
    EXPECT_EQ (text.getText(), embeddedAboutText());
    text.selectAll();
    EXPECT_EQ (text.getHighlightedText(), embeddedAboutText());
}

// Made smaller to fit a small screen, the box keeps OK centred 15 pixels below the text, which
// takes the rest and scrolls.
TEST (AboutComponentTest, ASmallerBoxKeepsOkCentredBelowTheText)
{
    AboutComponent content;
    const struct { int width, height; juce::Rectangle<int> text, ok; } cases[] = {
        { 500, 500, { 0, 0, 500, 450 }, { 210, 465, 80, 30 } },
        { 500, 400, { 0, 0, 500, 350 }, { 210, 365, 80, 30 } },
        { 448, 360, { 0, 0, 448, 310 }, { 184, 325, 80, 30 } },
    };

    for (const auto& c : cases)
    {
        content.setSize (c.width, c.height);
        EXPECT_EQ (content.textField.getBounds(), c.text) << c.width << " x " << c.height;
        EXPECT_EQ (content.okButton.getBounds(), c.ok) << c.width << " x " << c.height;
    }
}

TEST (AboutComponentTest, EmbeddedTextIsUtf8WithOneNonBreakingSpaceAndTheLicencesInOrder)
{
    const auto text = embeddedAboutText();
    ASSERT_TRUE (juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (aboutText), (int) aboutTextSize));
    EXPECT_EQ (text.toUTF8().sizeInBytes() - 1, aboutTextSize);

    int nonBreakingSpaces = 0;
    for (auto character : text)
        nonBreakingSpaces += character == 0xa0 ? 1 : 0;
    EXPECT_EQ (nonBreakingSpaces, 1);

    // The notice, then OpenCV's BSD notice and its Apache licence, then dlib's licence.
    const auto notice = text.indexOf ("pre-release");
    const auto openCvBsd = text.indexOf ("License Agreement For Open Source Computer Vision Library");
    const auto openCvApache = text.indexOf ("TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION");
    const auto dlib = text.indexOf ("Boost Software License - Version 1.0");
    EXPECT_GE (notice, 0);
    EXPECT_GT (openCvBsd, notice);
    EXPECT_GT (openCvApache, openCvBsd);
    EXPECT_GT (dlib, openCvApache);
    EXPECT_TRUE (text.contains ("privacy statement"));
}

namespace
{
// Words in order, whatever the line breaks and indentation: the box wraps the text to its width.
juce::String words (const juce::String& text)
{
    auto tokens = juce::StringArray::fromTokens (text, " \t\r\n", {});
    tokens.removeEmptyStrings();
    return tokens.joinIntoString (" ");
}

juce::String shownAboutText()
{
    AboutComponent content;
    content.setSize (500, 500);
    return content.textField.getText();
}

juce::String readLicenceFile (const char* path)
{
    const juce::File file (path);
    EXPECT_TRUE (file.existsAsFile()) << path << " is missing (installed by scripts/install-deps.sh)";
    return file.loadFileAsString();
}

// The lines of `text` from the first holding `first` to the first after it holding `last`.
juce::StringArray linesFromTo (const juce::String& text, const juce::String& first, const juce::String& last)
{
    const auto lines = juce::StringArray::fromLines (text);
    juce::StringArray picked;

    for (const auto& line : lines)
    {
        if (picked.isEmpty() && ! line.contains (first))
            continue;

        picked.add (line);

        if (line.contains (last))
            return picked;
    }

    ADD_FAILURE() << "no lines from \"" << first << "\" to \"" << last << "\"";
    return {};
}
} // namespace

// The whole Apache License 2.0 as Debian ships it, word for word, between its heading and dlib's
// section; only the line breaks inside paragraphs are the box's own.
TEST (AboutText, ShowsTheWholeApacheLicenceAsDebianShipsIt)
{
    const auto shipped = readLicenceFile ("/usr/share/common-licenses/Apache-2.0");
    ASSERT_TRUE (shipped.contains ("END OF TERMS AND CONDITIONS"));

    const auto shown = shownAboutText();
    const juce::String heading = "The Apache License, Version 2.0:\n";
    ASSERT_TRUE (shown.contains (heading));
    const auto section = shown.fromFirstOccurrenceOf (heading, false, false).upToFirstOccurrenceOf ("\ndlib\n", false, false);

    EXPECT_EQ (words (section), words (shipped));
}

// OpenCV's three-clause BSD notice as its installed headers carry it: the rights holders, the
// three conditions and the disclaimer.
TEST (AboutText, ShowsOpenCvsBsdNoticeWithItsConditionsAndDisclaimer)
{
    const auto header = readLicenceFile ("/usr/include/opencv4/opencv2/core.hpp");
    auto notice = linesFromTo (header, "Redistribution and use in source and binary forms",
                               "even if advised of the possibility of such damage.");
    ASSERT_EQ (notice.size(), 23);

    for (auto& line : notice)
        line = line.fromFirstOccurrenceOf ("//", false, false);

    const auto shown = words (shownAboutText());
    EXPECT_TRUE (shown.contains (words (notice.joinIntoString ("\n"))));

    for (const auto* line : { "License Agreement For Open Source Computer Vision Library",
                              "Copyright (C) 2000-2022, Intel Corporation, all rights reserved.",
                              "Copyright (C) 2009-2011, Willow Garage Inc., all rights reserved.",
                              "Copyright (C) 2015-2022, OpenCV Foundation, all rights reserved.",
                              "Third party copyrights are property of their respective owners." })
        EXPECT_TRUE (shown.contains (line)) << line;
}

// dlib's licence, the Boost Software License 1.0, in full as Debian's dlib package states it.
TEST (AboutText, ShowsDlibsBoostSoftwareLicenceInFull)
{
    const auto copyright = readLicenceFile ("/usr/share/doc/libdlib-dev/copyright");
    auto licence = linesFromTo (copyright, "Boost Software License - Version 1.0 - August 17th, 2003",
                                "DEALINGS IN THE SOFTWARE.");
    ASSERT_EQ (licence.size(), 23);

    // Debian's copyright format: a space before every line, a lone dot for an empty line.
    for (auto& line : licence)
        line = line.trim() == "." ? juce::String() : line;

    const auto shown = words (shownAboutText());
    EXPECT_TRUE (shown.contains (words (licence.joinIntoString ("\n"))));
    EXPECT_TRUE (shown.contains ("dlib is licensed under the Boost Software License, Version 1.0"));
}

TEST (AboutBoxTest, ShowsTheTextInAnAlertWindowAndOkClosesIt)
{
    struct Case { const wchar_t* language; const char* title; const char* ok; };
    const Case cases[] = {
        { L"en-US", "About", "OK" },
        { L"de-de", "\xc3\x9c" "ber Lumetta", nullptr },
    };

    LanguageRestorer restorer;
    const auto desktopWindowsBefore = juce::Desktop::getInstance().getNumComponents();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.language).toStdString());
        gCurrentLanguage = c.language;
        const juce::String expectedTitle = juce::String::fromUTF8 (c.title);
        const juce::String expectedOk = c.ok != nullptr ? juce::String (c.ok)
                                                        : juce::String (getLocalisedString (L"IDS_OK", L"de-de").c_str());

        AboutBoxDriver driver ([&] (juce::AlertWindow& window, AboutComponent& content)
        {
            EXPECT_EQ (window.getName(), expectedTitle);
            EXPECT_TRUE (window.isOnDesktop());
            EXPECT_TRUE (window.isShowing());
            EXPECT_EQ (window.findColour (juce::AlertWindow::backgroundColourId), dialogBackground);
            EXPECT_EQ (window.getNumButtons(), 0);
            EXPECT_EQ (content.getParentComponent(), &window);
            EXPECT_EQ (content.getWidth(), 500);
            EXPECT_EQ (content.getHeight(), 500);
            EXPECT_GE (window.getWidth(), 500);
            EXPECT_GE (window.getHeight(), 500);
            EXPECT_EQ (content.okButton.getButtonText(), expectedOk);
            EXPECT_EQ (content.textField.getText(), embeddedAboutText());
        });

        showAboutBox();

        EXPECT_TRUE (driver.sawBox);
        EXPECT_TRUE (driver.okClicked);
        EXPECT_FALSE (driver.closedByForce) << "OK did not close the box";
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindowsBefore);
    }
}

TEST (AboutBoxTest, OpeningAgainShowsTheTextFromItsStart)
{
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        AboutBoxDriver driver ([] (juce::AlertWindow&, AboutComponent& content)
        {
            auto& text = content.textField;
            EXPECT_EQ (text.getText(), embeddedAboutText());
            EXPECT_EQ (text.getCaretPosition(), 0);
            EXPECT_EQ (text.getTextIndexAt (4, 4), 0);

            // Leave this box scrolled to the end: the next one must not inherit it.
            auto* viewport = viewportOf (text);
            ASSERT_NE (viewport, nullptr);
            const auto topPosition = viewport->getViewPositionY();
            text.moveCaretToEnd();
            EXPECT_GT (viewport->getViewPositionY(), topPosition + 100);
            EXPECT_GT (text.getTextIndexAt (4, 4), 0);
        });

        showAboutBox();
        EXPECT_TRUE (driver.okClicked);
        EXPECT_FALSE (driver.closedByForce);
    }
}

TEST (AboutBoxTest, TheAboutRowOfTheLeftPanelOpensTheBox)
{
    RightComponentsSidePanel rightPanel;
    LeftComponentsSidePanel panel;
    ASSERT_TRUE (panel.aboutButton.onClick != nullptr);

    AboutBoxDriver driver ([] (juce::AlertWindow& window, AboutComponent&)
    {
        EXPECT_EQ (window.getName(), juce::String (getLocalisedString (L"IDS_ABOUT").c_str()));
    });

    panel.aboutButton.onClick();

    EXPECT_TRUE (driver.sawBox);
    EXPECT_FALSE (driver.closedByForce);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
