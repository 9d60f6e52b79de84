#include "astrometry/WorldRects.h"

#include "astrometry/OneStar.h"
#include "files/RightAscension.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <climits>
#include <cmath>
#include <new>

namespace {

// A million sub-frames already cut the longest strips line by line; a larger
// count comes from a degenerate model and is refused as if memory had run
// out, rather than filling the memory with rectangles.
constexpr long double MaxSubFrames = 1000000;

bool FitsInt(long double v)
{
    return std::isfinite(v) && v >= INT_MIN && v <= INT_MAX;
}

} // namespace

void TWorldRect::Init()
{
    RaStart = -2000;
    RaEnd = 1e9L;
    DecHigh = 1e9L;
    DecLow = -2000;
    RaExtent = 0;
    DecExtent = 0;
    Lines = 0;
    Columns = 0;
}

void TWorldRects::SetMaxHeight(int n)
{
    // Only the current height is compared: the slice command sets the
    // overlap right afterwards, which restores OverLap < MaxHeight.
    if (MaxHeight > OverLap) {
        MaxHeight = n;
        return;
    }
    MaxHeight = n;
    OverLap = n * 0.1L;
    if (OverLap == n)
        OverLap = 0;
    kp::ShowMessage(" MaxHeight must be > OverLap , OverLap is set to:" + kp::IntToStr(static_cast<int64_t>(OverLap)));
}

void TWorldRects::SetOverLap(int n)
{
    if (MaxHeight > n) {
        OverLap = n;
        return;
    }
    OverLap = MaxHeight * 0.1L;
    if (OverLap == MaxHeight)
        OverLap = 0;
    kp::ShowMessage(" OverLap must be < MaxHeight , is set to:" + kp::IntToStr(static_cast<int64_t>(OverLap)));
}

int TWorldRects::RectFromOneStar(int left, int top, int right, int bottom, const TOneStar& star,
                                 const TEquatorOfDate& date)
{
    long double ra1 = 0, dec1 = 0, ra2 = 0, dec2 = 0;
    CataloguePixelToSky(star, date, left + 1.0L, top + 2.0L, ra1, dec1);
    CataloguePixelToSky(star, date, right - 1.0L, bottom - 2.0L, ra2, dec2);
    // Models give RA in 0..360: the end of a strip across 0 h is taken past
    // 360 here, and the first image's start sets the turn for the others.
    ra2 = RaNear(ra2, ra1);
    if (Common.RaStart > -1000) {
        const long double moved = RaNear(ra1, Common.RaStart);
        ra2 += moved - ra1;
        ra1 = moved;
    }

    if (ra1 > Common.RaStart)
        Common.RaStart = ra1;
    if (dec1 < Common.DecHigh)
        Common.DecHigh = dec1;
    if (dec2 > Common.DecLow)
        Common.DecLow = dec2;
    if (ra2 < Common.RaEnd)
        Common.RaEnd = ra2;

    DegPerPixel = star.PixelScale;
    RaPerLine = star.RaPerLine;
    if (star.GetPlate() == 1) {
        long double raA = 0, decA = 0, raB = 0, decB = 0;
        star.PixelToSky(0, 0, raA, decA);
        star.PixelToSky(100, 100, raB, decB);
        DegPerPixel = std::fabs(decA - decB) * 0.01L;
        RaPerLine = std::fabs(RaDiff(raA, raB)) * 0.01L;
    }

    Common.RaExtent = Common.RaEnd - Common.RaStart;
    Common.DecExtent = Common.DecHigh - Common.DecLow;
    Common.Lines = Common.RaExtent / RaPerLine;
    Common.Columns = Common.DecExtent / DegPerPixel;

    Valid = Common.RaEnd > Common.RaStart && Common.DecLow < Common.DecHigh ? 1 : 0;
    if (Common.RaStart < -1000 || Common.RaEnd > 1e8L || Common.DecHigh > 1e8L || Common.DecLow < -1000)
        Valid = 0;
    // An image without a line rate or pixel scale (no drift scan) would make
    // the common rectangle endless in lines or columns.
    if (!(RaPerLine > 0) || !(DegPerPixel > 0) || !std::isfinite(Common.Lines) || !std::isfinite(Common.Columns))
        Valid = 0;
    return Valid;
}

int TWorldRects::Resize(int n)
{
    if (Capacity >= n)
        return 1;
    Rects.clear();
    Rects.shrink_to_fit();
    try {
        if (n > MaxSubFrames)
            throw std::bad_alloc();
        Rects.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        Rects.clear();
        Capacity = 0;
        kp::ShowMessage(" Can not allocate memory in TWorldRects in world, try higher sub frames ");
        return 0;
    }
    Capacity = n;
    return 1;
}

void TWorldRects::MakeSubFrame(TWorldRect& dest, long double start, long double height) const
{
    dest.RaStart = start * RaPerLine + Common.RaStart;
    dest.RaEnd = height * RaPerLine + dest.RaStart;
    dest.RaExtent = std::fabs(dest.RaStart - dest.RaEnd);
    dest.DecHigh = Common.DecHigh;
    dest.DecLow = Common.DecLow;
    dest.DecExtent = Common.DecExtent;
    dest.Lines = Common.Lines;
    dest.Columns = Common.Columns;
}

int TWorldRects::Slice(bool equal)
{
    if (Ramping > Common.Lines) {
        Count = 0;
        kp::ShowMessage(" Ramping > MaxHeight ");
        return -1;
    }
    if (MaxHeight - OverLap < 1)
        OverLap = 0;
    const long double length = Common.Lines - Ramping - OverLap;
    const long double step = MaxHeight - OverLap;
    // After the ramp no longer than the overlap, or a height below one line:
    // no sub-frame, and nothing is divided by a count of 0.
    long double n = 0;
    if (std::isfinite(length) && length > 0 && step >= 1)
        n = equal ? std::ceil(length / step) : std::trunc(length / step);
    if (!(n >= 1)) {
        Count = 0;
        SubHeight = 0;
        return 1;
    }
    if (Resize(n > INT_MAX ? INT_MAX : static_cast<int>(n)) == 0) {
        Count = 0;
        return -2;
    }
    Count = n;
    SubHeight = equal ? length / n + OverLap : MaxHeight;
    if (SubHeight - OverLap < 1)
        OverLap = 0;
    for (int i = 0; i < static_cast<int>(n); ++i)
        MakeSubFrame(Rects[static_cast<size_t>(i)], Ramping + i * (SubHeight - OverLap), SubHeight);
    return 1;
}

int TWorldRects::SliceEqual()
{
    return Slice(true);
}

int TWorldRects::SliceMaxHeight()
{
    return Slice(false);
}

int TWorldRects::PixelRect(int index, TPixelRect& r, const TOneStar& star, const TEquatorOfDate& date) const
{
    if (index < 0 || index >= GetCount() || static_cast<size_t>(index) >= Rects.size())
        return -1;
    const TWorldRect& w = Rects[static_cast<size_t>(index)];
    long double raMid = 0, decMid = 0;
    if (CataloguePixelToSky(star, date, star.Width * 0.5L, star.Height * 0.5L, raMid, decMid) != 1)
        return -1;
    long double x = 0, y = 0;
    if (CatalogueSkyToPixel(star, date, RaNear(w.RaStart, raMid), w.DecHigh, x, y) != 1)
        return -1;
    const long double left = std::trunc(x), top = std::trunc(y);
    const long double right = left + std::trunc(Common.Columns), bottom = top + std::trunc(SubHeight);
    if (!FitsInt(left) || !FitsInt(top) || !FitsInt(right) || !FitsInt(bottom))
        return -1;
    r.Left = static_cast<int>(left);
    r.Top = static_cast<int>(top);
    r.Right = static_cast<int>(right);
    r.Bottom = static_cast<int>(bottom);
    return 1;
}
