/*
 * Blends three rows of byte channel values into one with two weights, using a scalar loop or, on
 * x86-64, SSE2 or AVX2 kernels that give identical bytes. blendChannelValues turns the two amounts
 * into a Weights once, then runs the requested kernel if this processor supports it, else the
 * scalar loop. Each vector kernel handles whole blocks and passes the leftover tail down: AVX2 to
 * SSE2, SSE2 to scalar. getFastestBlendKernel decides once per run and supplies the default
 * kernel.
 */
#include "engine/ChannelBlend.h"

#if defined(__x86_64__)
 // Decided at build time; on other processors only the scalar kernel is compiled, and the vector
 // kernels report unavailable.
 #define LUMETTA_X86 1
 #include <immintrin.h>
#else
 #define LUMETTA_X86 0
#endif

namespace
{
struct Weights
{
    // keep is 1 - s and keepTone is 1 - t, computed once per call so that every kernel multiplies
    // by the same rounded floats.
    float s, keep, t, keepTone;
};

Weights weightsOf (float smoothAmount, float toneAmount)
{
    return { smoothAmount, 1.0f - smoothAmount, toneAmount, 1.0f - toneAmount };
}

void blendScalar (const std::uint8_t* o, const std::uint8_t* m, const std::uint8_t* n, std::uint8_t* out,
                  std::size_t count, const Weights& w)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        // Example: o=100, m=200, n=0, s=0.5, t=0.25 gives (50 + 100) * 0.75 + 0 = 112.5, stored as
        // 112.
        const float v = (((float) o[i] * w.keep) + ((float) m[i] * w.s)) * w.keepTone + ((float) n[i] * w.t);
        // Clamped first, so the conversion truncates toward zero within 0..255.
        out[i] = (std::uint8_t) (int) (v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
    }
}

#if LUMETTA_X86
// max (v, 0) then min (v, 255) is the scalar clamp: v is never NaN for finite weights.
__m128i blendFourSse2 (__m128i o, __m128i m, __m128i n, __m128 keep, __m128 s, __m128 keepTone, __m128 t)
{
    const auto mixed = _mm_add_ps (_mm_mul_ps (_mm_cvtepi32_ps (o), keep), _mm_mul_ps (_mm_cvtepi32_ps (m), s));
    const auto v = _mm_add_ps (_mm_mul_ps (mixed, keepTone), _mm_mul_ps (_mm_cvtepi32_ps (n), t));
    // _mm_cvttps_epi32 truncates toward zero, like the scalar cast after its clamp.
    return _mm_cvttps_epi32 (_mm_min_ps (_mm_max_ps (v, _mm_setzero_ps()), _mm_set1_ps (255.0f)));
}

void blendSse2 (const std::uint8_t* o, const std::uint8_t* m, const std::uint8_t* n, std::uint8_t* out,
                std::size_t count, const Weights& w)
{
    const auto keep = _mm_set1_ps (w.keep), s = _mm_set1_ps (w.s);
    const auto keepTone = _mm_set1_ps (w.keepTone), t = _mm_set1_ps (w.t);
    const auto zero = _mm_setzero_si128();
    std::size_t i = 0;

    // Sixteen bytes per step; the fewer than sixteen left over go to the scalar loop below.
    for (; i + 16 <= count; i += 16)
    {
        const auto o8 = _mm_loadu_si128 ((const __m128i*) (o + i));
        const auto m8 = _mm_loadu_si128 ((const __m128i*) (m + i));
        const auto n8 = _mm_loadu_si128 ((const __m128i*) (n + i));

        __m128i quarters[4];

        for (int half = 0; half < 2; ++half)
        {
            // Zero-extends bytes to 16 and then to 32 bits, so quarters[0..3] hold bytes 0-3, 4-7,
            // 8-11 and 12-15 in order.
            const auto o16 = half == 0 ? _mm_unpacklo_epi8 (o8, zero) : _mm_unpackhi_epi8 (o8, zero);
            const auto m16 = half == 0 ? _mm_unpacklo_epi8 (m8, zero) : _mm_unpackhi_epi8 (m8, zero);
            const auto n16 = half == 0 ? _mm_unpacklo_epi8 (n8, zero) : _mm_unpackhi_epi8 (n8, zero);

            quarters[2 * half] = blendFourSse2 (_mm_unpacklo_epi16 (o16, zero), _mm_unpacklo_epi16 (m16, zero),
                                                _mm_unpacklo_epi16 (n16, zero), keep, s, keepTone, t);
            quarters[2 * half + 1] = blendFourSse2 (_mm_unpackhi_epi16 (o16, zero), _mm_unpackhi_epi16 (m16, zero),
                                                    _mm_unpackhi_epi16 (n16, zero), keep, s, keepTone, t);
        }

        // Values are 0..255, so the saturating packs only narrow them.
        const auto packed = _mm_packus_epi16 (_mm_packs_epi32 (quarters[0], quarters[1]),
                                              _mm_packs_epi32 (quarters[2], quarters[3]));
        _mm_storeu_si128 ((__m128i*) (out + i), packed);
    }

    blendScalar (o + i, m + i, n + i, out + i, count - i, w);
}

__attribute__ ((target ("avx2"), always_inline)) inline
__m256 widen (const std::uint8_t* p)
{
    // Reads exactly eight bytes, so a 32-byte step never reads past its block.
    return _mm256_cvtepi32_ps (_mm256_cvtepu8_epi32 (_mm_loadl_epi64 ((const __m128i*) p)));
}

__attribute__ ((target ("avx2"), always_inline)) inline
__m256i blendEightAvx2 (const std::uint8_t* o, const std::uint8_t* m, const std::uint8_t* n,
                        __m256 keep, __m256 s, __m256 keepTone, __m256 t)
{
    const auto mixed = _mm256_add_ps (_mm256_mul_ps (widen (o), keep), _mm256_mul_ps (widen (m), s));
    const auto v = _mm256_add_ps (_mm256_mul_ps (mixed, keepTone), _mm256_mul_ps (widen (n), t));
    return _mm256_cvttps_epi32 (_mm256_min_ps (_mm256_max_ps (v, _mm256_setzero_ps()), _mm256_set1_ps (255.0f)));
}

__attribute__ ((target ("avx2")))
void blendAvx2 (const std::uint8_t* o, const std::uint8_t* m, const std::uint8_t* n, std::uint8_t* out,
                std::size_t count, const Weights& w)
{
    const auto keep = _mm256_set1_ps (w.keep), s = _mm256_set1_ps (w.s);
    const auto keepTone = _mm256_set1_ps (w.keepTone), t = _mm256_set1_ps (w.t);
    // The packs work within 128-bit lanes; this puts the four groups of eight back in order.
    const auto order = _mm256_setr_epi32 (0, 4, 1, 5, 2, 6, 3, 7);
    std::size_t i = 0;

    // Thirty-two bytes per step; a tail of up to 31 goes to blendSse2, which takes one 16-byte
    // block if it can and leaves the rest to the scalar loop.
    for (; i + 32 <= count; i += 32)
    {
        const auto a = blendEightAvx2 (o + i, m + i, n + i, keep, s, keepTone, t);
        const auto b = blendEightAvx2 (o + i + 8, m + i + 8, n + i + 8, keep, s, keepTone, t);
        const auto c = blendEightAvx2 (o + i + 16, m + i + 16, n + i + 16, keep, s, keepTone, t);
        const auto d = blendEightAvx2 (o + i + 24, m + i + 24, n + i + 24, keep, s, keepTone, t);

        const auto packed = _mm256_packus_epi16 (_mm256_packs_epi32 (a, b), _mm256_packs_epi32 (c, d));
        // After the packs, 32-bit group k holds, in order, a's first four, b's first four, c's
        // first four, d's first four, then each one's last four; the permutation interleaves the
        // halves.
        _mm256_storeu_si256 ((__m256i*) (out + i), _mm256_permutevar8x32_epi32 (packed, order));
    }

    blendSse2 (o + i, m + i, n + i, out + i, count - i, w);
}
#endif
} // namespace

// Needs both a kernel compiled in and the running processor's support, checked at run time.
bool isBlendKernelAvailable (BlendKernel kernel)
{
    switch (kernel)
    {
        case BlendKernel::scalar: return true;
#if LUMETTA_X86
        case BlendKernel::sse2: return __builtin_cpu_supports ("sse2");
        case BlendKernel::avx2: return __builtin_cpu_supports ("avx2");
#else
        case BlendKernel::sse2:
        case BlendKernel::avx2: return false;
#endif
    }

    // Reached only for a value outside the enum.
    return false;
}

BlendKernel getFastestBlendKernel()
{
    // Computed on the first call and kept; the initialisation of a function-local static is
    // thread-safe.
    static const auto fastest = isBlendKernelAvailable (BlendKernel::avx2) ? BlendKernel::avx2
                              : isBlendKernelAvailable (BlendKernel::sse2) ? BlendKernel::sse2
                                                                           : BlendKernel::scalar;
    return fastest;
}

void blendChannelValues (const std::uint8_t* o, const std::uint8_t* m, const std::uint8_t* n, std::uint8_t* out,
                         std::size_t count, float smoothAmount, float toneAmount, BlendKernel kernel)
{
    const auto weights = weightsOf (smoothAmount, toneAmount);

#if LUMETTA_X86
    // A requested kernel that cannot run falls back to scalar, not to the next-fastest kernel; the
    // bytes are the same either way.
    if (kernel == BlendKernel::avx2 && isBlendKernelAvailable (kernel))
        return blendAvx2 (o, m, n, out, count, weights);

    if (kernel == BlendKernel::sse2 && isBlendKernelAvailable (kernel))
        return blendSse2 (o, m, n, out, count, weights);
#endif

    blendScalar (o, m, n, out, count, weights);
}
