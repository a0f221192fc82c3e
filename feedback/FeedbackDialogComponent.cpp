/*
 * Builds the feedback form. The constructor stacks six rows in a vertical layout; each text row
 * puts a label beside an editor in its own column layout, and the button row centres fixed-size
 * Send and Cancel buttons. Each text row's constructor stores its editor's address in a global
 * pointer, and the toggle's state is copied into gSendScreenshot. This lets
 * validateAndSendFeedback, called from Send with the button row, read what was typed. Members are
 * built in declaration order, so the rows have published their editors before the form's
 * constructor body runs.
 */
#include "feedback/FeedbackDialogComponent.h"

#include "feedback/FeedbackSubmission.h"
#include "feedback/MainWindowSnapshot.h"
#include "localisation/StringLookup.h"

juce::TextEditor* gEmailEditor = nullptr;
juce::TextEditor* gNameEditor = nullptr;
juce::TextEditor* gFeedbackEditor = nullptr;
bool gSendScreenshot = true;

namespace
{
juce::String localised (const wchar_t* key)
{
    return juce::String (getLocalisedString (key).c_str());
}

// The localised text of key put into format. For example, L" %s" puts a space before the toggle's
// text and L"%s " puts one after a label's text.
juce::String formatted (const wchar_t* format, const wchar_t* key)
{
    return juce::String (formatWideString (format, getLocalisedString (key).c_str()).c_str());
}

// A negative size is a share of the total; minimum, maximum and preferred are the same.
void setShare (juce::StretchableLayoutManager& layout, int index, double share)
{
    // For example, shares of -0.2 and -0.8 on a 500-pixel-wide row give the label 100 pixels and
    // the editor 400.
    layout.setItemLayout (index, share, share, share);
}

// The parts of a text row's construction that come after its label and editor exist.
template <typename Row>
void setUpColumns (Row& row)
{
    setShare (row.columnLayout, 0, -0.2);
    setShare (row.columnLayout, 1, -0.8);
    row.titleLabel.setJustificationType (juce::Justification::centred);
}

void setEditorColours (juce::TextEditor& editor)
{
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffffffff));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
}

// The published pointer refers to a member of this row, so it is valid only while the row exists.
template <typename Row>
void showAndPublish (Row& row, juce::TextEditor*& published)
{
    // Escape goes on to the form's Cancel, which it would not reach from the editor that has the
    // focus (the e-mail editor at opening) if the editor kept it.
    row.inputEditor.setEscapeAndReturnKeysConsumed (false);
    row.addAndMakeVisible (row.titleLabel);
    row.addAndMakeVisible (row.inputEditor);
    published = &row.inputEditor;
}

// Label and editor share the row by width; the editor keeps a 2-pixel margin inside its cell.
template <typename Row>
void layOutTextRow (Row& row)
{
    juce::Component* cells[] = { &row.titleLabel, &row.inputEditor };
    // Laid out horizontally, with each cell stretched to the row's full height.
    row.columnLayout.layOutComponents (cells, 2, 0, 0, row.getWidth(), row.getHeight(), false, true);
    // For example, a 400 x 30 cell at (100, 0) becomes a 396 x 26 editor at (102, 2).
    row.inputEditor.setBounds (row.inputEditor.getBounds().reduced (2));
}

const juce::Colour dialogBackground (0xff1e1e1e);
constexpr int buttonWidth = 150;
constexpr int buttonHeight = 30;
} // namespace

//==============================================================================
FeedbackDialogComponent::FeedbackDialogComponent (juce::Component* mainWindowToShow)
    : sendScreenshotToggle (formatted (L" %s", L"IDS_SENDSCREENSHOT")),
      mainWindow (mainWindowToShow)
{
    screenshotPreview.setImagePlacement (juce::RectanglePlacement::centred);

    // The six shares add up to the whole height. On a 600-pixel form the rows get 30, 30, 150, 30,
    // 300 and 60 pixels, in the order that resized lists them.
    setShare (rowLayout, 0, -0.05);
    setShare (rowLayout, 1, -0.05);
    setShare (rowLayout, 2, -0.25);
    setShare (rowLayout, 3, -0.05);
    setShare (rowLayout, 4, -0.5);
    setShare (rowLayout, 5, -0.1);

    // The image is shared with the preview, which repaints when it changes.
    if (auto snapshot = snapshotMainWindow (mainWindow); snapshot.isValid())
        screenshotPreview.setImage (snapshot);

    // No notification is sent, so the global is set by hand; each new form starts with the
    // screenshot on.
    sendScreenshotToggle.setToggleState (true, juce::dontSendNotification);
    gSendScreenshot = true;
    sendScreenshotToggle.onClick = [this] { onSendScreenshotToggled(); };

    // This order sets the children's stacking; their positions come from resized.
    for (auto* row : std::initializer_list<juce::Component*> { &emailArea, &nameArea, &feedbackArea,
                                                               &sendScreenshotToggle, &screenshotPreview,
                                                               &buttonArea })
        addAndMakeVisible (row);
}

FeedbackDialogComponent::~FeedbackDialogComponent() = default;

void FeedbackDialogComponent::resized()
{
    juce::Component* rows[] = { &emailArea, &nameArea, &feedbackArea,
                                &sendScreenshotToggle, &screenshotPreview, &buttonArea };
    // Laid out vertically, with each row stretched to the form's full width.
    rowLayout.layOutComponents (rows, 6, 0, 0, getWidth(), getHeight(), true, true);
}

// A hidden preview keeps its place: the background shows through its row.
void FeedbackDialogComponent::onSendScreenshotToggled()
{
    const auto isOn = sendScreenshotToggle.getToggleState();
    screenshotPreview.setVisible (isOn);
    gSendScreenshot = isOn;
}

//==============================================================================
FeedbackDialogComponent::EmailArea::EmailArea()
    : titleLabel ("Email", formatted (L"%s ", L"IDS_EMAIL"))
{
    setUpColumns (*this);
    setEditorColours (inputEditor);
    showAndPublish (*this, gEmailEditor);
}

FeedbackDialogComponent::EmailArea::~EmailArea() = default;

void FeedbackDialogComponent::EmailArea::resized()
{
    layOutTextRow (*this);
}

//==============================================================================
FeedbackDialogComponent::NameArea::NameArea()
    : titleLabel ("Name", formatted (L"%s ", L"IDS_NAME"))
{
    setUpColumns (*this);
    setEditorColours (inputEditor);
    showAndPublish (*this, gNameEditor);
}

FeedbackDialogComponent::NameArea::~NameArea() = default;

void FeedbackDialogComponent::NameArea::resized()
{
    layOutTextRow (*this);
}

//==============================================================================
FeedbackDialogComponent::FeedbackArea::FeedbackArea()
    : titleLabel ("Feedback", {})
{
    setUpColumns (*this);
    // Multi-line with word wrap, unlike the e-mail and name editors.
    inputEditor.setMultiLine (true, true);
    setEditorColours (inputEditor);
    // The grey hint shows only while the editor is empty.
    inputEditor.setTextToShowWhenEmpty (localised (L"IDS_FEEDBACK_HINT"), juce::Colour (0xff808080));
    inputEditor.setReturnKeyStartsNewLine (true);
    showAndPublish (*this, gFeedbackEditor);
}

FeedbackDialogComponent::FeedbackArea::~FeedbackArea() = default;

void FeedbackDialogComponent::FeedbackArea::resized()
{
    layOutTextRow (*this);
}

//==============================================================================
FeedbackDialogComponent::ButtonArea::ButtonArea()
    : sendButton (localised (L"IDS_SEND")),
      cancelButton (localised (L"IDS_CANCEL"))
{
    setShare (columnLayout, 0, -0.5);
    setShare (columnLayout, 1, -0.5);

    addAndMakeVisible (sendButton);
    addAndMakeVisible (cancelButton);

    // Escape clicks Cancel through this shortcut; this is why the editors let the key pass.
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys(), 0));
    cancelButton.setColour (juce::TextButton::buttonColourId, dialogBackground);
    cancelButton.onClick = [this] { onFeedbackCancelClicked(); };

    sendButton.setColour (juce::TextButton::buttonColourId, dialogBackground);
    // validateAndSendFeedback finds the form as this row's parent.
    sendButton.onClick = [this] { validateAndSendFeedback (*this); };
}

FeedbackDialogComponent::ButtonArea::~ButtonArea() = default;

// Each button sits 150 x 30 in the middle of its half.
void FeedbackDialogComponent::ButtonArea::resized()
{
    juce::Component* halves[] = { &sendButton, &cancelButton };
    columnLayout.layOutComponents (halves, 2, 0, 0, getWidth(), getHeight(), false, true);

    for (auto* button : halves)
    {
        const auto half = button->getBounds();
        // For example, in a 500 x 60 row each half is 250 wide. Send goes to (50, 15) and Cancel
        // to (300, 15). A half narrower than 150 gives a negative offset, so the button overhangs
        // its half.
        button->setBounds (half.getX() + (half.getWidth() - buttonWidth) / 2,
                           (half.getHeight() - buttonHeight) / 2,
                           buttonWidth, buttonHeight);
    }
}

void FeedbackDialogComponent::ButtonArea::onFeedbackCancelClicked()
{
    // Nothing happens unless the row sits inside a form that has a parent window.
    if (auto* form = getParentComponent())
        if (auto* window = form->getParentComponent())
            window->exitModalState (0);
}
