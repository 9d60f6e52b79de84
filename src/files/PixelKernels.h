// The inner loops of the FITS row conversions and of the dark and flat corrections,
// in wide steps where the processor has them (AVX2, chosen at run time), with
// exactly the results of the plain arithmetic everywhere.
#pragma once
#include <cstdint>
#include <vector>

// n words of FITS rows (big-endian) into host values, in place: each word
// from big-endian, then add added to it (modulo 65536); with clampSigned the
// words are signed values instead, and those below 0 become 0.
void FitsWordsToHost(uint16_t* words, int64_t n, uint16_t add, bool clampSigned);
// n host values into FITS rows, in place: subtract, then to big-endian.
void HostWordsToFits(uint16_t* words, int64_t n, uint16_t subtract);

// The flat step of each column: v := mean / flat[c] x v in long double,
// clamped to 0 .. 65535 and truncated; a flat value of 0 leaves v as it is.
// The double product has the same whole part except within a hair of a whole
// number; there the long double product decides.
struct TFlatFactors {
    TFlatFactors(const uint16_t* flat, int width, long double mean);
    uint16_t Apply(int c, uint32_t v) const;

    std::vector<long double> Exact; // mean / flat[c]
    std::vector<double> Fast;       // the same in double (1 where flat[c] is 0)
    // Around a whole number, how near the double product must come for the
    // long double one to decide; 0 where the double product is exact.
    std::vector<double> Margin;
    std::vector<uint8_t> Keep; // flat[c] is 0
    // The wide loop's single precision factors, and per column the share of
    // the product within which its whole part is in doubt (0 where the single
    // precision product is exact); doubtful pixels go through Apply.
    std::vector<float> Fast32;
    std::vector<float> Doubt32;
};

// One row: the dark step (v := pixel - dark[c], 0 when negative) when dark is
// given, then the flat step when flat is given.
void CorrectRow(uint16_t* row, const uint16_t* dark, const TFlatFactors* flat, int width);
