#include "ui/AboutBox.h"

#include "localisation/StringLookup.h"
#include "resources/BuiltInData.h"
#include "ui/DialogPlacement.h"

namespace
{
const juce::Colour dialogBackground { 0xff1e1e1e };

juce::String localised (const wchar_t* key)
{
    return juce::String (getLocalisedString (key).c_str());
}
} // namespace

AboutComponent::AboutComponent()
    : okButton (localised (L"IDS_OK"))
{
    // The font goes first: text added later takes the editor's current font.
    textField.setFont (juce::Font (16.0f));
    textField.setMultiLine (true, true);
    textField.setReturnKeyStartsNewLine (true);
    textField.setText (juce::String::fromUTF8 (reinterpret_cast<const char*> (aboutText), (int) aboutTextSize));
    textField.setReadOnly (true);
    textField.setColour (juce::TextEditor::backgroundColourId, dialogBackground);

    okButton.setColour (juce::TextButton::buttonColourId, dialogBackground);
    okButton.onClick = [this] { onAboutOkClicked (okButton); };

    addAndMakeVisible (textField);
    addAndMakeVisible (okButton);
}

AboutComponent::~AboutComponent() = default;

// At 500 x 500 the text takes 500 x 450 and the button sits at (210, 465). A box made smaller
// to fit the screen keeps the button centred under the text and lets the text scroll in less.
void AboutComponent::resized()
{
    textField.setBounds (0, 0, getWidth(), juce::jmax (0, getHeight() - 50));
    okButton.setBounds ((getWidth() - 80) / 2, getHeight() - 35, 80, 30);
}

// The button sits in this component, which sits in the alert window: the window is the one in
// the modal state, so ending the state of the button's direct parent would leave the box open.
void onAboutOkClicked (juce::Component& okButton)
{
    if (auto* window = okButton.findParentComponentOfClass<juce::AlertWindow>())
        window->exitModalState (0);
}

void showAboutBox()
{
    juce::AlertWindow window (localised (L"IDS_ABOUT"), {}, juce::AlertWindow::QuestionIcon, nullptr);

    AboutComponent content;
    content.setSize (500, 500);

    window.setColour (juce::AlertWindow::backgroundColourId, dialogBackground);
    window.addCustomComponent (&content);
    fitAlertOver (window, content, editorWindow());
    window.runModalLoop();

    // Locals go in reverse: the content leaves the window before the window is destroyed.
}
