/*
 * Resolves typefaces through the V4 look, wrapping only the default sans-serif face in a
 * FallbackTypeface. Every such wrapper shares one FontCoverage, which is built under a mutex when
 * it is first requested.
 */
#include "ui/FontFallbackLookAndFeel.h"
#include "ui/FallbackTypeface.h"

FontFallbackLookAndFeel::FontFallbackLookAndFeel() = default;

FontFallbackLookAndFeel::~FontFallbackLookAndFeel() = default;

juce::Typeface::Ptr FontFallbackLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    auto uiFace = LookAndFeel_V4::getTypefaceForFont (font);

    // A face that could not be resolved, or any other family, is returned unwrapped.
    if (uiFace == nullptr || font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return uiFace;

    return new FallbackTypeface (uiFace, sharedCoverage());
}

std::shared_ptr<const FontCoverage> FontFallbackLookAndFeel::sharedCoverage()
{
    const std::lock_guard<std::mutex> guard (coverageLock);

    if (coverage == nullptr)
        coverage = std::make_shared<const FontCoverage>();

    return coverage;
}
