#include "ui/FileNameForAlert.h"

namespace
{
const juce::String ellipsis ("...");

// `kept` characters of the text: the first half from its start, the rest from its end.
juce::String keeping (const juce::String& text, int kept)
{
    const auto fromEnd = kept / 2;
    return text.substring (0, kept - fromEnd) + ellipsis + text.substring (text.length() - fromEnd);
}
} // namespace

juce::String fileNameForAlert (const juce::File& file)
{
    return shortenedInTheMiddle (file.getFileName(), juce::LookAndFeel::getDefaultLookAndFeel().getAlertWindowMessageFont(),
                                 fileNameWidthInAlerts);
}

juce::String shortenedInTheMiddle (const juce::String& text, const juce::Font& font, float maxWidth)
{
    if (font.getStringWidthFloat (text) <= maxWidth)
        return text;

    // The most characters that fit: each one more only widens the text.
    int fewest = 0, most = text.length() - 1;

    while (fewest < most)
    {
        const auto kept = (fewest + most + 1) / 2;

        if (font.getStringWidthFloat (keeping (text, kept)) <= maxWidth)
            fewest = kept;
        else
            most = kept - 1;
    }

    return keeping (text, fewest);
}
