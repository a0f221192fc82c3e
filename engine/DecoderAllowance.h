#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The bytes that the image library's matrices may take, in all, on this thread while the object
// lives. A matrix beyond them is refused before its memory is taken (cv::Mat::create throws a
// cv::Exception), so decoding a file cannot take more than the picture its header showed needs,
// whatever the decoder finds in the file: a header read wrongly, or a file rewritten after its
// header was read, is held to the same bound. Allowances nest (the innermost holds); other
// threads are not affected.
class DecoderAllowance
{
public:
    explicit DecoderAllowance (std::uint64_t bytes);
    ~DecoderAllowance();

    // True once a matrix was refused.
    bool wasExceeded() const { return exceeded; }

private:
    friend class BoundedMatAllocator;

    bool take (std::uint64_t bytes);

    std::uint64_t remaining;
    bool exceeded = false;
    DecoderAllowance* const outer;

    JUCE_DECLARE_NON_COPYABLE (DecoderAllowance)
};
