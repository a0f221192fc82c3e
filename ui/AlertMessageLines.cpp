#include "ui/AlertMessageLines.h"

#include "ui/LineBreaking.h"

#include <cmath>

namespace
{
// The framework's alert layout: at most this share of the display wide, the icon's column on the
// left where there is an icon, and 40 pixels of margins around the text.
constexpr float alertWidthShareOfDisplay = 0.7f;
constexpr int iconColumnWidth = 80;
constexpr int textMargins = 40;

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
    const auto iconRoom = alert.getAlertType() == juce::MessageBoxIconType::NoIcon ? 0 : iconColumnWidth;
    const auto room = (float) ((int) ((float) alert.getParentWidth() * alertWidthShareOfDisplay) - iconRoom
                               - textMargins);
    const auto layout = frameworkLayoutOf (alert, message, lookAndFeel);

    if (layout.usedWidth <= room)
        return;

    alert.setMessage (withLinesBrokenEvenly (message, lookAndFeel.getAlertWindowMessageFont(),
                                             juce::jmin (room, layout.offeredWidth)));
}
