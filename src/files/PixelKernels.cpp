/*
 * Converts rows of 16-bit words between the big-endian order of FITS and host values, and applies
 * the dark and flat steps to a row of pixels. Each entry point first lets an AVX2 loop take as
 * many whole groups as fit, if the processor has it, and a plain loop finishes the row. The flat
 * step climbs in precision: the wide loop multiplies in single, sends doubtful pixels to Apply,
 * and Apply multiplies in double and turns to long double only near a whole number. TFlatFactors
 * prepares the factors and error margins for all three beforehand, so it must cover at least the
 * width passed to CorrectRow.
 */
#include "files/PixelKernels.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define KESTRAVA_AVX2 1
#endif

namespace {

// Below 65536 the double product lies within 2e-11 of the long double one.
constexpr double NearWhole = 1e-9;

// Swapping two bytes is its own inverse, so this one function serves both reading and writing.
inline uint16_t BigEndian(uint16_t w)
{
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<uint16_t>((w << 8) | (w >> 8));
    else
        return w;
}

// The tails, and every word where there are no wide steps.
void FitsWordsToHostPlain(uint16_t* words, int64_t n, uint16_t add, bool clampSigned)
{
    // Access goes through bytes and memcpy, so the loop makes no demand on the alignment of words.
    unsigned char* p = reinterpret_cast<unsigned char*>(words);
    for (int64_t i = 0; i < n; ++i) {
        uint16_t w;
        std::memcpy(&w, p + 2 * i, 2);
        w = BigEndian(w);
        // With clampSigned, add is ignored: 0xFFFF is -1 and becomes 0, while 0x7FFF stays.
        // Otherwise the sum wraps: 0x8000 with an add of 32768 gives 0.
        w = clampSigned ? ((w & 0x8000) ? uint16_t(0) : w) : static_cast<uint16_t>(w + add);
        std::memcpy(p + 2 * i, &w, 2);
    }
}

void HostWordsToFitsPlain(uint16_t* words, int64_t n, uint16_t subtract)
{
    unsigned char* p = reinterpret_cast<unsigned char*>(words);
    for (int64_t i = 0; i < n; ++i) {
        uint16_t w;
        std::memcpy(&w, p + 2 * i, 2);
        // The subtraction works on the host value, so it must come before the swap, the mirror
        // image of reading: 0 less 32768 wraps to 0x8000, stored as the bytes 80 00.
        w = BigEndian(static_cast<uint16_t>(w - subtract));
        std::memcpy(p + 2 * i, &w, 2);
    }
}

#if KESTRAVA_AVX2
bool HasAvx2()
{
    // The processor is asked once, on the first call; later calls read the stored answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__attribute__((target("avx2"))) inline __m256i SwapBytes(__m256i x)
{
    // The shuffle works within each 128-bit half, so the same sixteen positions are given twice.
    const __m256i order = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6,
                                           9, 8, 11, 10, 13, 12, 15, 14);
    return _mm256_shuffle_epi8(x, order);
}

// Returns the words done: a whole number of wide steps.
__attribute__((target("avx2"))) int64_t FitsWordsToHostAvx2(uint16_t* w, int64_t n, uint16_t add, bool clampSigned)
{
    const __m256i offset = _mm256_set1_epi16(static_cast<short>(add));
    int64_t i = 0;
    if (clampSigned) {
        for (; i + 16 <= n; i += 16) {
            __m256i x = SwapBytes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i)));
            // The arithmetic shift by 15 spreads the sign bit over the word: all ones below 0,
            // else all zeros. The and-not then clears just the negative words.
            x = _mm256_andnot_si256(_mm256_srai_epi16(x, 15), x);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + i), x);
        }
        return i;
    }
    for (; i + 16 <= n; i += 16) {
        __m256i x = SwapBytes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + i), _mm256_add_epi16(x, offset));
    }
    return i;
}

__attribute__((target("avx2"))) int64_t HostWordsToFitsAvx2(uint16_t* w, int64_t n, uint16_t subtract)
{
    const __m256i offset = _mm256_set1_epi16(static_cast<short>(subtract));
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + i), SwapBytes(_mm256_sub_epi16(x, offset)));
    }
    return i;
}

__attribute__((target("avx2"))) void CorrectRowAvx2(uint16_t* row, const uint16_t* dark, const TFlatFactors* flat,
                                                    int width, int& done)
{
    // The cap keeps the conversion to int32 in range, as a larger product would turn negative and
    // pack to 0. With the widest margin, 65536.5 +/- 0.0625 still has the whole part 65536 on both
    // sides, so capped pixels do not count as doubtful.
    const __m256 top = _mm256_set1_ps(65536.5f);
    int c = 0;
    for (; c + 8 <= width; c += 8) {
        __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c));
        // The saturating subtraction stops at 0, as the plain loop does by comparing first.
        if (dark)
            px = _mm_subs_epu16(px, _mm_loadu_si128(reinterpret_cast<const __m128i*>(dark + c)));
        if (!flat) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c), px);
            continue;
        }
        const __m256 v = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(px));
        const __m256 q = _mm256_min_ps(_mm256_mul_ps(v, _mm256_loadu_ps(flat->Fast32.data() + c)), top);
        const __m256 m = _mm256_mul_ps(q, _mm256_loadu_ps(flat->Doubt32.data() + c));
        // Whole parts just below and above the product: equal unless it lies
        // within its error of a whole number.
        const __m256i below = _mm256_cvttps_epi32(_mm256_sub_ps(q, m));
        const __m256i above = _mm256_cvttps_epi32(_mm256_add_ps(q, m));
        // 65536 saturates to 65535.
        const __m128i result = _mm_packus_epi32(_mm256_castsi256_si128(above), _mm256_extracti128_si256(above, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + c), result);
        const int same = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(below, above)));
        if (same != 0xFF) {
            // The row already holds the results here, so the values after the dark step are taken
            // from px again for Apply.
            alignas(16) uint16_t vs[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(vs), px);
            for (int k = 0; k < 8; ++k)
                if (!((same >> k) & 1))
                    row[c + k] = flat->Apply(c + k, vs[k]);
        }
    }
    done = c;
}
#endif

} // namespace

void FitsWordsToHost(uint16_t* words, int64_t n, uint16_t add, bool clampSigned)
{
    int64_t done = 0;
#if KESTRAVA_AVX2
    if (HasAvx2())
        done = FitsWordsToHostAvx2(words, n, add, clampSigned);
#endif
    // With 35 words the wide loop does 32 and this call the last 3; without AVX2, done is 0 and it
    // does them all.
    FitsWordsToHostPlain(words + done, n - done, add, clampSigned);
}

void HostWordsToFits(uint16_t* words, int64_t n, uint16_t subtract)
{
    int64_t done = 0;
#if KESTRAVA_AVX2
    if (HasAvx2())
        done = HostWordsToFitsAvx2(words, n, subtract);
#endif
    HostWordsToFitsPlain(words + done, n - done, subtract);
}

TFlatFactors::TFlatFactors(const uint16_t* flat, int width, long double mean)
    : Exact(static_cast<size_t>(width)), Fast(static_cast<size_t>(width)), Margin(static_cast<size_t>(width)),
      Keep(static_cast<size_t>(width)), Fast32(static_cast<size_t>(width)), Doubt32(static_cast<size_t>(width))
{
    for (int c = 0; c < width; ++c) {
        if (flat[c] == 0) {
            // A factor of 1 with no doubt lets the wide loop return the pixel unchanged without
            // testing Keep. Exact stays 0 here, which Apply does not reach because it tests Keep
            // first.
            Keep[c] = 1;
            Fast[c] = 1.0;
            Margin[c] = 0;
            Fast32[c] = 1.0f;
            Doubt32[c] = 0;
            continue;
        }
        Exact[c] = mean / static_cast<long double>(flat[c]);
        Fast[c] = static_cast<double>(Exact[c]);
        uint64_t bits;
        std::memcpy(&bits, &Fast[c], sizeof bits);
        // A factor of at most 36 significant bits times a 16-bit value is
        // exact in double, and then equal to the long double product.
        const bool shortMantissa = (bits & ((uint64_t(1) << 17) - 1)) == 0;
        Margin[c] = (static_cast<long double>(Fast[c]) == Exact[c] && shortMantissa) ? 0.0 : NearWhole;

        // In single precision the factor and the product each err by at most
        // 2^-24 of their value, and q -/+ m rounds by half that again: 2^-20
        // of the product covers all of it with room. A factor of at most 8
        // significant bits times a 16-bit value is exact.
        Fast32[c] = static_cast<float>(Exact[c]);
        uint32_t bits32;
        std::memcpy(&bits32, &Fast32[c], sizeof bits32);
        const bool exact32 = static_cast<long double>(Fast32[c]) == Exact[c] && (bits32 & ((1u << 15) - 1)) == 0;
        Doubt32[c] = exact32 ? 0.0f : 0x1p-20f;
    }
}

uint16_t TFlatFactors::Apply(int c, uint32_t v) const
{
    if (Keep[c])
        return static_cast<uint16_t>(v);
    const double p = Fast[c] * static_cast<double>(v);
    // Leaving here also keeps the two conversions to int32 below within range.
    if (p >= 65536.0)
        return 65535;
    const double m = Margin[c];
    // Truncation goes towards 0, so v = 0 gives 0 on both sides. With a factor of 1/3 and v = 3, p
    // is about 1, below is 0 and above is 1, and the long double product decides.
    const int32_t below = static_cast<int32_t>(p - m);
    const int32_t above = static_cast<int32_t>(p + m);
    if (below != above) {
        const long double q = Exact[c] * static_cast<long double>(v);
        return q >= 65535.0L ? uint16_t(65535) : static_cast<uint16_t>(static_cast<int32_t>(q));
    }
    return static_cast<uint16_t>(std::min<int32_t>(above, 65535));
}

void CorrectRow(uint16_t* row, const uint16_t* dark, const TFlatFactors* flat, int width)
{
    int c = 0;
#if KESTRAVA_AVX2
    if (HasAvx2())
        CorrectRowAvx2(row, dark, flat, width, c);
#endif
    // Goes on from the column where the wide loop stopped: with a width of 20 that is column 16.
    for (; c < width; ++c) {
        uint32_t v = row[c];
        if (dark)
            v = v > dark[c] ? v - dark[c] : 0;
        row[c] = flat ? flat->Apply(c, v) : static_cast<uint16_t>(v);
    }
}
