#pragma once

#include "engine/PhotoHeader.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

// A photo file opened once for decoding: its header is read from it, and its bytes are read in
// one go only when its size is one the header's picture can need. Only plain files are opened: a
// FIFO or a device could block or never end. The path's target is held from the start, so the
// header and the bytes come from the same file even when the path is replaced meanwhile.
class PhotoFile
{
public:
    explicit PhotoFile (const juce::String& path);
    ~PhotoFile();

    // Nothing when the file is gone, cannot be read, is not a plain file or not a photo format
    // (readPhotoHeader).
    const std::optional<PhotoHeader>& getHeader() const { return header; }

    // The file's size in bytes when it was opened.
    std::uint64_t getSize() const { return size; }

    // The whole file; empty when there is no header, the file is larger than its picture can
    // need (largestPhotoFileBytes) or than maxBytes, or it cannot be read. Bytes that a file which
    // shrank meanwhile no longer delivers stay zero.
    std::vector<unsigned char> readAll (std::uint64_t maxBytes) const;

private:
    int descriptor = -1;
    std::uint64_t size = 0;
    std::optional<PhotoHeader> header;

    JUCE_DECLARE_NON_COPYABLE (PhotoFile)
};
