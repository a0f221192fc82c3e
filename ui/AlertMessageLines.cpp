#include "ui/AlertMessageLines.h"

#include "localisation/LocalisedStringTables.h"
#include "ui/LineBreaking.h"

#include <cmath>

namespace
{
// The framework's alert layout: at most this share of the display wide, its text area 10 pixels in
// from its edges, and an icon's column of 80 pixels inside its 1-pixel outline. Without an icon
// the text is centred.
constexpr float alertWidthShareOfDisplay = 0.7f;
constexpr int edgeGap = 10;
constexpr int iconColumnRight = 1 + 80;

// Chinese, Japanese and Thai put no spaces between words: the framework's layout breaks their
// lines at the few spaces they have (after "UTF-8", say), or nowhere.
bool uiLanguageIsWrittenWithoutSpaces()
{
    const auto language = juce::String (gCurrentLanguage.c_str()).toLowerCase();
    return language.startsWith ("zh") || language.startsWith ("ja") || language.startsWith ("th");
}

struct FrameworkLayout
{
    float offeredWidth; // the width the framework lays the text out in
    float usedWidth;    // the width of its widest line
};

// The title and message laid out as the framework's alert does it.
FrameworkLayout frameworkLayoutOf (const juce::AlertWindow& alert, const juce::String& message,
                                   juce::LookAndFeel& lookAndFeel)
{
    const auto messageFont = lookAndFeel.getAlertWindowMessageFont();
    const auto widest = juce::jmax (messageFont.getStringWidth (message), messageFont.getStringWidth (alert.getName()));
    const auto offered = juce::jmin (300 + 2 * (int) std::sqrt (messageFont.getHeight() * (float) widest),
                                     (int) ((float) alert.getParentWidth() * alertWidthShareOfDisplay));

    juce::AttributedString text;
    text.append (alert.getName(), lookAndFeel.getAlertWindowTitleFont());

    if (message.isNotEmpty())
        text.append ("\n\n" + message, messageFont);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (text, (float) offered);
    return { (float) offered, layout.getWidth() };
}
} // namespace

void breakAlertMessageToFit (juce::AlertWindow& alert, const juce::String& message)
{
    if (message.trim().isEmpty())
        return;

    auto& lookAndFeel = alert.getLookAndFeel();
    const auto widestAlert = (int) ((float) alert.getParentWidth() * alertWidthShareOfDisplay);
    const auto hasIcon = alert.getAlertType() != juce::MessageBoxIconType::NoIcon;
    const auto room = (float) (widestAlert - (hasIcon ? iconColumnRight + edgeGap : 2 * edgeGap));
    const auto layout = frameworkLayoutOf (alert, message, lookAndFeel);

    // The framework breaks Latin text, and Korean, where the language allows: where it fits,
    // its layout is kept.
    if (layout.usedWidth <= room && ! uiLanguageIsWrittenWithoutSpaces())
        return;

    alert.setMessage (withLinesBrokenEvenly (message, lookAndFeel.getAlertWindowMessageFont(),
                                             juce::jmin (room, layout.offeredWidth)));

    // A new message only ever widens the alert: it is laid out afresh around the shorter lines.
    alert.sendLookAndFeelChange();
}
