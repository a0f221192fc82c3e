#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The feedback form: e-mail, name and message rows, the screenshot toggle with its preview, and
// the Send and Cancel buttons, stacked in fixed shares of the form's height.
class FeedbackDialogComponent : public juce::Component
{
public:
    // The preview and Send's screenshot show mainWindow; null means no screenshot.
    explicit FeedbackDialogComponent (juce::Component* mainWindow);
    ~FeedbackDialogComponent() override;

    void resized() override;

    // Shows the preview while the toggle is on and remembers the choice for Send.
    void onSendScreenshotToggled();

    // The three text rows: a label beside an editor, laid out alike; they differ only in how
    // their constructors set the label and the editor up.
    class EmailArea : public juce::Component
    {
    public:
        EmailArea();
        ~EmailArea() override;

        void resized() override;

        juce::StretchableLayoutManager columnLayout;
        juce::Label titleLabel;
        juce::TextEditor inputEditor;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmailArea)
    };

    class NameArea : public juce::Component
    {
    public:
        NameArea();
        ~NameArea() override;

        void resized() override;

        juce::StretchableLayoutManager columnLayout;
        juce::Label titleLabel;
        juce::TextEditor inputEditor;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameArea)
    };

    class FeedbackArea : public juce::Component
    {
    public:
        FeedbackArea();
        ~FeedbackArea() override;

        void resized() override;

        juce::StretchableLayoutManager columnLayout;
        juce::Label titleLabel;
        juce::TextEditor inputEditor;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeedbackArea)
    };

    class ButtonArea : public juce::Component
    {
    public:
        ButtonArea();
        ~ButtonArea() override;

        void resized() override;

        // Ends the hosting alert window (button row, then form, then window) with 0.
        void onFeedbackCancelClicked();

        juce::StretchableLayoutManager columnLayout;
        juce::TextButton sendButton;
        juce::TextButton cancelButton;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonArea)
    };

    // Declared in the order of construction; destroyed in reverse.
    juce::StretchableLayoutManager rowLayout;
    EmailArea emailArea;
    NameArea nameArea;
    FeedbackArea feedbackArea;
    juce::ToggleButton sendScreenshotToggle;
    juce::ImageComponent screenshotPreview;
    ButtonArea buttonArea;

    // What the screenshot shows; forgotten if the window goes while the form is open.
    juce::Component::SafePointer<juce::Component> mainWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeedbackDialogComponent)
};

// The editors of the form built last; read by Send while that form is open. Message thread only.
extern juce::TextEditor* gEmailEditor;
extern juce::TextEditor* gNameEditor;
extern juce::TextEditor* gFeedbackEditor;

// Whether Send attaches a screenshot: the open form's toggle state, true at start.
extern bool gSendScreenshot;
