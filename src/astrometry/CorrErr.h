// Row-wise smoothing of the plate residuals of a drift scan: short-lived
// atmospheric shifts move all stars of a band of lines together.
//
// Residuals are added per image line (0 .. Lines - 1, degrees); each line's
// correction is the mean residual over a window of Window lines about it,
// clamped to the image. A window that reaches the end of the image stops
// before its last line.
#pragma once
#include <cstdint>
#include <vector>

class TCorrErr {
public:
    explicit TCorrErr(int h);
    ~TCorrErr();
    TCorrErr(const TCorrErr&) = delete;
    TCorrErr& operator=(const TCorrErr&) = delete;

    // 0, or -1 (with a message when memory is short) and no lines.
    int AllocateMem(int h);
    void FreeMem();
    void Clear();
    void ClearSums();
    void SetWindow(int n) { Window = n; }
    // Lines outside 0 .. Lines - 1 are ignored.
    void AddRefStar(int ypos, long double errra, long double errdec);
    void CalculateCorrection();
    long double CorrectionRA(int line) const;
    long double CorrectionDec(int line) const;

    int Lines = 0;
    std::vector<long double> SumRA;
    std::vector<int32_t> CountRA;
    std::vector<long double> SumDec;
    std::vector<int32_t> CountDec;
    int Window = 30;
    std::vector<long double> CorrRA;
    std::vector<long double> CorrDec;
};
