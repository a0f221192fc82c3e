#pragma once

#include "localisation/FontCoverage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>

// The framework's V4 look, whose default sans-serif typeface (the UI face, as
// setDefaultSansSerifTypefaceName names it) draws the characters it lacks with installed faces
// that have them. As the default look-and-feel it serves every font that names no family:
// captions, editors, alerts and the About box, since the framework resolves all of them through
// the default look-and-feel. Other families are drawn as the framework draws them.
class FontFallbackLookAndFeel : public juce::LookAndFeel_V4
{
public:
    FontFallbackLookAndFeel();
    ~FontFallbackLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

private:
    // Read from fontconfig when the first font is wanted, then shared by its typefaces.
    std::shared_ptr<const FontCoverage> sharedCoverage();

    std::mutex coverageLock;
    std::shared_ptr<const FontCoverage> coverage;

    JUCE_DECLARE_NON_COPYABLE (FontFallbackLookAndFeel)
};
