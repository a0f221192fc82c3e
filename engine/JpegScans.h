#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// A JPEG's frame and scans, read from its markers as the JPEG library reads them: what decoding
// the file costs besides the picture it makes.
struct JpegFrame
{
    std::uint32_t width = 0, height = 0;

    // The coefficients of the whole stored picture that the JPEG library keeps while it decodes a
    // progressive frame, or one whose first scan does not carry every component (the others come
    // in later scans): 2 bytes a sample, every component at its own sampled size in whole 8 x 8
    // blocks, padded to its sampling factors. They are kept at full size whatever reduction the
    // picture is decoded at. 0 when the library decodes the one scan as it reads it.
    std::uint64_t coefficientBytes = 0;

    // Start-of-scan markers up to the end of the image; 0 when they were not counted.
    std::uint32_t scans = 0;
};

// The most scans a JPEG may have. The library decodes each scan over the whole picture, so time
// grows with their number while the file stays small: 100,000 empty scans of a 16 MP picture fit
// in 4 MB and take minutes. A progressive photo has about 10 (the library's own default script has
// 10 for colour, 6 for grey), and the library's own TurboJPEG interface refuses more than 500, the
// limit kept here.
constexpr std::uint32_t maxJpegScans = 500;

// The frame of the JPEG in an open file (read by position: the file's offset is left alone), from
// the segments before its first scan's data; scans are not counted. Nothing when these cannot be
// read, when there is no scan, or when the library would read them otherwise or refuse them:
// stuffed bytes (FF 00) where a marker belongs before the frame, a frame or first scan header of
// the wrong length, components or sampling factors it does not take.
std::optional<JpegFrame> readJpegFrame (int fileDescriptor);

// The frame of the JPEG held in bytes, as readJpegFrame reads it, with its scans counted up to the
// end of the image (the scans' data is walked as the library walks it: stuffed bytes, fill bytes
// and restart markers do not end it, other segments are skipped whole). Nothing as for
// readJpegFrame, and nothing either for more than maxJpegScans scans.
std::optional<JpegFrame> readJpegFrameAndScans (const std::vector<unsigned char>& bytes);
