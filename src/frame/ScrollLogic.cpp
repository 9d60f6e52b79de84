#include "frame/ScrollLogic.h"

#include "astrometry/OneStar.h"

#include <cmath>

int ClampFirstLine(int line, int H, int dispH)
{
    int first = H > dispH ? line : 0;
    if (H > dispH && H - dispH < first)
        first = H - dispH;
    if (first < 0)
        first = 0;
    return first;
}

int UpdateFirstLine(int firstLine, int H, int dispH)
{
    int first = firstLine;
    if (dispH < H && H - dispH < first)
        first = H - dispH;
    return first < 0 ? 0 : first;
}

int UpDownFirstLine(int position, int H, int dispH)
{
    int line = static_cast<int16_t>(position) * 100;
    if (H - dispH < line)
        line = H - dispH;
    if (line < 0)
        line = 0;
    return line;
}

TSyncStep SyncStep(int line, int H, int dispH)
{
    TSyncStep s;
    int p = line;
    if (H > dispH && H - dispH < p) {
        p = H - dispH;
        s.ShiftY = static_cast<long double>(line) - p;
        s.StoppedAtEnd = true;
    }
    if (p < 0) {
        s.ShiftY = p;
        p = 0;
    }
    if (H <= dispH) {
        s.ShiftY = p;
        p = 0;
    }
    s.First = p;
    return s;
}

namespace {

// The round trip through the sky lands a hair beside a whole pixel (line
// 149.99999999 for 150), which the truncation that follows would take a line
// or a column back. Within a millionth of a pixel the whole one is meant; a
// genuine fraction between lines is left to the truncation.
long double WholeWithinRoundOff(long double v)
{
    const long double whole = std::round(v);
    return std::fabs(v - whole) <= 1e-6L ? whole : v;
}

} // namespace

bool SyncTarget(const TOneStar* from, const TEquatorOfDate& fromDate, const TOneStar* to, const TEquatorOfDate& toDate,
                int line, long double& x, long double& y)
{
    if (!from || !to)
        return false;
    long double ra = 0, dec = 0;
    if (CataloguePixelToSky(*from, fromDate, 0, line, ra, dec) != 1)
        return false;
    long double px = 0, py = 0;
    if (CatalogueSkyToPixel(*to, toDate, ra, dec, px, py) != 1)
        return false;
    constexpr long double limit = 1e9L;
    if (!std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > limit || std::fabs(py) > limit)
        return false;
    x = WholeWithinRoundOff(px);
    y = WholeWithinRoundOff(py);
    return true;
}
