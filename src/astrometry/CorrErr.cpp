/*
 * Collects residuals per image line and turns them into a moving mean for each line. AllocateMem
 * sizes the six vectors, AddRefStar fills the sums and counts, CalculateCorrection derives the
 * corrections, and CorrectionRA and CorrectionDec read them. Stars added later do not show until
 * CalculateCorrection runs again.
 */
#include "astrometry/CorrErr.h"

#include "platform/Dialogs.h"

#include <algorithm>
#include <new>

TCorrErr::TCorrErr(int h)
{
    Clear();
    AllocateMem(h);
    ClearSums();
    Window = 30;
}

TCorrErr::~TCorrErr()
{
    FreeMem();
}

int TCorrErr::AllocateMem(int h)
{
    FreeMem();
    if (h < 0)
        return -1; // an invalid header's height
    try {
        const auto n = static_cast<size_t>(h);
        SumRA.assign(n, 0.0L);
        CountRA.assign(n, 0);
        SumDec.assign(n, 0.0L);
        CountDec.assign(n, 0);
        CorrRA.assign(n, 0.0L);
        CorrDec.assign(n, 0.0L);
        // Set only when all the vectors have this length, because the other methods use Lines as
        // their bound.
        Lines = h;
        return 0;
    } catch (const std::bad_alloc&) {
        FreeMem();
        kp::ShowMessage(" Error allocating Memory in \"TCorrErr::AllocateMem(int h)\"  Save all, start program new, "
                        "slice the image in smaler parts ");
        return -1;
    }
}

void TCorrErr::FreeMem()
{
    // Swapping with an empty vector releases the memory, which clear() would keep as capacity.
    for (auto* v : {&SumRA, &SumDec, &CorrRA, &CorrDec})
        std::vector<long double>().swap(*v);
    std::vector<int32_t>().swap(CountRA);
    std::vector<int32_t>().swap(CountDec);
    Clear();
}

void TCorrErr::Clear()
{
    Lines = 0;
}

void TCorrErr::ClearSums()
{
    for (auto* v : {&SumRA, &SumDec, &CorrRA, &CorrDec})
        std::fill(v->begin(), v->end(), 0.0L);
    std::fill(CountRA.begin(), CountRA.end(), 0);
    std::fill(CountDec.begin(), CountDec.end(), 0);
}

void TCorrErr::AddRefStar(int ypos, long double errra, long double errdec)
{
    if (ypos < 0 || ypos >= Lines)
        return;
    CountRA[ypos] += 1;
    CountDec[ypos] += 1;
    SumRA[ypos] += errra;
    SumDec[ypos] += errdec;
}

void TCorrErr::CalculateCorrection()
{
    if (Lines <= 0)
        return;
    const int half = std::clamp(Window / 2, 1, Lines);
    const int len = std::clamp(Window, 1, Lines);

    // Sums over a window as differences of running sums: one pass over the
    // image, whatever the window's length.
    std::vector<int64_t> n(Lines + 1, 0);
    std::vector<long double> ra(Lines + 1, 0.0L), dec(Lines + 1, 0.0L);
    for (int g = 0; g < Lines; ++g) {
        n[g + 1] = n[g] + CountRA[g];
        ra[g + 1] = ra[g] + SumRA[g];
        dec[g + 1] = dec[g] + SumDec[g];
    }
    for (int g = 0; g < Lines; ++g) {
        int s = std::max(g - half, 0);
        if (s + len >= Lines)
            s = Lines - len;
        int e = s + len;
        if (e >= Lines)
            e = Lines - 1;
        const int64_t count = e > s ? n[e] - n[s] : 0;
        if (count > 0) {
            CorrRA[g] = (ra[e] - ra[s]) / count;
            CorrDec[g] = (dec[e] - dec[s]) / count;
        } else {
            CorrRA[g] = CorrDec[g] = 0;
        }
    }
}

long double TCorrErr::CorrectionRA(int line) const
{
    // Callers may pass -1 for a position off the image and get no correction.
    return line >= 0 && line < Lines ? CorrRA[line] : 0;
}

long double TCorrErr::CorrectionDec(int line) const
{
    return line >= 0 && line < Lines ? CorrDec[line] : 0;
}
