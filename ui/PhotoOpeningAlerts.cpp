/*
 * Shows the Open action's two alerts with localised texts. One is an invalid-image message over
 * the editor; the other is a modal yes/no question answered through runModalLoop.
 */
#include "ui/PhotoOpeningAlerts.h"

#include "localisation/StringLookup.h"
#include "ui/AlertMessageLines.h"
#include "ui/DialogPlacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::String localised (const wchar_t* key)
{
    return juce::String (getLocalisedString (key).c_str());
}
} // namespace

void showInvalidImageAlert()
{
    showMessageOverEditor (juce::AlertWindow::NoIcon, localised (L"IDS_INVALID_IMAGE"),
                           localised (L"IDS_INVALID_IMAGE_MESSAGE"));
}

bool askToOpenReducedCopy()
{
    const auto message = localised (L"IDS_RESOLUTION_LIMIT_X86");
    juce::AlertWindow window (localised (L"IDS_OPEN"), message, juce::AlertWindow::QuestionIcon, nullptr);
    window.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff1e1e1e));
    window.addButton (localised (L"IDS_YES"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (localised (L"IDS_NO"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    breakAlertMessageToFit (window, message);
    centreDialogOver (window, editorWindow());
    // Return maps to Yes (1) and Escape to No (0); any result other than 1 counts as no.
    return window.runModalLoop() == 1;
}
