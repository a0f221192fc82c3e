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

TEST (AboutComponentTest, EmbeddedTextIsUtf8WithOneNonBreakingSpaceAndTheLicencesInOrder)
{
    const auto text = embeddedAboutText();
    ASSERT_TRUE (juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (aboutText), (int) aboutTextSize));
    EXPECT_EQ (text.toUTF8().sizeInBytes() - 1, aboutTextSize);

    int nonBreakingSpaces = 0;
    for (auto character : text)
        nonBreakingSpaces += character == 0xa0 ? 1 : 0;
    EXPECT_EQ (nonBreakingSpaces, 1);

    const auto notice = text.indexOf ("pre-release");
    const auto openCv = text.indexOf ("Apache License");
    const auto dlib = text.indexOf ("Boost Software License");
    EXPECT_GE (notice, 0);
    EXPECT_GT (openCv, notice);
    EXPECT_GT (dlib, openCv);
    EXPECT_TRUE (text.contains ("privacy statement"));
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
