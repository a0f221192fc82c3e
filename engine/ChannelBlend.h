#pragma once

#include <cstddef>
#include <cstdint>

// One row of the composition's blend: out[i] = ((o[i] (1 - s)) + (m[i] s)) (1 - t) + (n[i] t),
// each step a single-precision operation in exactly this order, then saturated to 0..255 and
// truncated toward zero. The vector kernels do the very same operations lane by lane (no fused
// multiply-add), so every kernel gives the same bytes; they differ only in speed.
enum class BlendKernel
{
    scalar,
    sse2,
    avx2
};

// Whether this processor (and this build) can run the kernel.
bool isBlendKernelAvailable (BlendKernel kernel);

// The fastest kernel this processor can run.
BlendKernel getFastestBlendKernel();

// The blend of count channel values; the three inputs and out may not overlap.
void blendChannelValues (const std::uint8_t* o, const std::uint8_t* m, const std::uint8_t* n, std::uint8_t* out,
                         std::size_t count, float smoothAmount, float toneAmount,
                         BlendKernel kernel = getFastestBlendKernel());
