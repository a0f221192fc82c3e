#include "feedback/FeedbackDialog.h"

#include "feedback/FeedbackDialogComponent.h"
#include "localisation/StringLookup.h"
#include "ui/AlertMessageLines.h"
#include "ui/DialogPlacement.h"

void showFeedbackDialog (juce::Component* mainWindow)
{
    const juce::String message (getLocalisedString (L"IDS_FEEDBACK_SUBTITLE").c_str());
    const juce::String title (getLocalisedString (L"IDS_FEEDBACK_TITLE").c_str());

    juce::AlertWindow window (title, message, juce::AlertWindow::QuestionIcon, nullptr);
    window.setSize (800, 600);

    FeedbackDialogComponent form (mainWindow);
    form.setSize (window.getWidth(), 600);

    window.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff1e1e1e));
    window.addCustomComponent (&form);
    breakAlertMessageToFit (window, message);
    // Over the main window; on a small screen the form is made smaller to keep Send and Cancel in view.
    fitAlertOver (window, form, mainWindow);

    window.runModalLoop();
    // Leaving the scope destroys the form, then the window.
}
