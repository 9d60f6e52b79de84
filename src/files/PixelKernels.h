// The inner loops of the band reader and of the dark and flat corrections,
// in wide steps where the processor has them (AVX2, chosen at run time), with
// exactly the results of the plain arithmetic everywhere.
#pragma once
#include <cstdint>
#include <vector>

class TFitsFileInfo;

// Rows just read from a file into host values, exactly as
// TFitsFileInfo::FitsToHost converts them (the map is taken from it).
void RowsToHost(const TFitsFileInfo& header, uint16_t* words, int64_t bytes);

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
