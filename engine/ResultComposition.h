#pragma once

#include "engine/EditingState.h"
#include "engine/ReducedCopies.h"

// Composes gResultImage: a fresh copy of the photo holding the blend of photo, smoothed and
// toned layer by the Smooth and Tone weights, then the watermark and the face outlines as set.
// "Fresh" as far as anyone can see: the pixels of an earlier result that nobody else holds any
// more may be written again; a result that someone still holds never changes.
// Takes no lock: callers on the message thread hold gRenderMutex.
void renderResult();

// The reduced copies (for display only) of the result the last renderResult composed on this
// thread; empty when making them failed. Valid only until gResultImage is set by anyone else:
// read it right after renderResult, as the code that hands the result to the views does.
const ReducedCopies& getReducedCopiesOfResult();

// Ends a processing run: stops the result views' animation, composes the result and hands it to
// the result views under the message-thread lock, through the editor's callbacks (none are
// installed yet for the start-up run).
void finishProcessing();

// A new image of photo's type, format and size whose colour channels are
// ((o (1 - s)) + (m s)) (1 - t) + (n t) in single precision, truncated toward zero and saturated,
// o, m and n being the channel in photo, smoothLayer and toneLayer; ARGB results are opaque.
// Rows are shared out over the cores in bands of at least minRowsPerBand rows.
juce::Image blendLayers (const juce::Image& photo, const juce::Image& smoothLayer, const juce::Image& toneLayer,
                         float smoothAmount, float toneAmount, int minRowsPerBand = 16);

// The same blend written into result: into its own pixels when it holds them alone and has the
// photo's format and size (prepareBuffer), otherwise into a new image that replaces it.
void blendLayersInto (juce::Image& result, const juce::Image& photo, const juce::Image& smoothLayer,
                      const juce::Image& toneLayer, float smoothAmount, float toneAmount, int minRowsPerBand = 16);

// Where the logo goes on a photo of the given size: the lower-right corner, a tenth of the
// height high, a tenth (landscape) or a fifth (portrait, square) of the width wide, less 30.
juce::Rectangle<int> getWatermarkBox (int width, int height);
