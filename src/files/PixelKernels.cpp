#include "files/PixelKernels.h"

#include "files/FitsFileInfo.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define KESTRAVA_AVX2 1
#endif

namespace {

// Below 65536 the double product lies within 2e-11 of the long double one.
constexpr double NearWhole = 1e-9;

#if KESTRAVA_AVX2
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__attribute__((target("avx2"))) void SwapAddAvx2(uint16_t* w, int64_t n, uint16_t b, int64_t& done)
{
    const __m256i order = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6,
                                           9, 8, 11, 10, 13, 12, 15, 14);
    const __m256i add = _mm256_set1_epi16(static_cast<short>(b));
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i));
        x = _mm256_add_epi16(_mm256_shuffle_epi8(x, order), add);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + i), x);
    }
    done = i;
}

// Signed rows: the swap, then every word with its sign bit set is 0.
__attribute__((target("avx2"))) void SwapClampAvx2(uint16_t* w, int64_t n, int64_t& done)
{
    const __m256i order = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6,
                                           9, 8, 11, 10, 13, 12, 15, 14);
    int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i x = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i)), order);
        x = _mm256_andnot_si256(_mm256_srai_epi16(x, 15), x);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + i), x);
    }
    done = i;
}

__attribute__((target("avx2"))) void CorrectRowAvx2(uint16_t* row, const uint16_t* dark, const TFlatFactors* flat,
                                                    int width, int& done)
{
    const __m256 top = _mm256_set1_ps(65536.5f);
    int c = 0;
    for (; c + 8 <= width; c += 8) {
        __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c));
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

void RowsToHost(const TFitsFileInfo& header, uint16_t* words, int64_t bytes)
{
    if (bytes < 2)
        return;
    // Learn the map from the header's own conversion: swapping the two bytes
    // and adding B sends 0x0000 to B, 0x0100 to 1 + B and 0x0080 to
    // 0x8000 + B; signed rows send 0x0080 (below 0) to 0 instead.
    uint16_t probe[3] = {0x0000, 0x0100, 0x0080};
    header.FitsToHost(probe, sizeof probe);
    if (probe[0] == 0x0000 && probe[1] == 0x0100 && probe[2] == 0x0080)
        return;
    const uint16_t b = probe[0];
    const bool clamp = b == 0 && probe[1] == 1 && probe[2] == 0;
    if (probe[1] != static_cast<uint16_t>(1 + b) || (!clamp && probe[2] != static_cast<uint16_t>(0x8000 + b))) {
        header.FitsToHost(words, bytes);
        return;
    }
    const int64_t n = bytes / 2;
    int64_t i = 0;
#if KESTRAVA_AVX2
    if (HasAvx2()) {
        if (clamp)
            SwapClampAvx2(words, n, i);
        else
            SwapAddAvx2(words, n, b, i);
    }
#endif
    if (i < n)
        header.FitsToHost(words + i, 2 * (n - i));
}

TFlatFactors::TFlatFactors(const uint16_t* flat, int width, long double mean)
    : Exact(static_cast<size_t>(width)), Fast(static_cast<size_t>(width)), Margin(static_cast<size_t>(width)),
      Keep(static_cast<size_t>(width)), Fast32(static_cast<size_t>(width)), Doubt32(static_cast<size_t>(width))
{
    for (int c = 0; c < width; ++c) {
        if (flat[c] == 0) {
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
    if (p >= 65536.0)
        return 65535;
    const double m = Margin[c];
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
    for (; c < width; ++c) {
        uint32_t v = row[c];
        if (dark)
            v = v > dark[c] ? v - dark[c] : 0;
        row[c] = flat ? flat->Apply(c, v) : static_cast<uint16_t>(v);
    }
}
