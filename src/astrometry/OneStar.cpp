#include "astrometry/OneStar.h"

#include "astrometry/StandardCoordinates.h"
#include "files/FileInfo.h"
#include "files/FitsWcs.h"
#include "files/RightAscension.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <erfa.h>

#include <cmath>
#include <optional>

namespace {

constexpr long double Pi = 3.141592653589793; // the double value, as the plate solution uses it
constexpr long double SiderealRatio = 1.002738963L;

long double Rad(long double deg)
{
    return deg * Pi / 180.0L;
}
long double Deg(long double rad)
{
    return rad * 180.0L / Pi;
}

bool Finite(long double u, long double v)
{
    return std::isfinite(u) && std::isfinite(v);
}

} // namespace

void TOneStar::Init()
{
    *this = TOneStar();
    DriftAxes = 1;
    PlateMode = 0;
    RefValid = 0;
}

void TOneStar::SetCameraValues(long double secondsPerLine, long double focalLengthInches, long double pixelWidth,
                               long double pixelHeight, long double width, long double height)
{
    SecondsPerLine = secondsPerLine;
    FocalLength = focalLengthInches * 25.4L;
    PixelWidth = pixelWidth;
    PixelHeight = pixelHeight;
    // A focal length of zero or less would give a pixel scale of 90 degrees or
    // a negative one, so the question is repeated until a usable value comes.
    if (!(FocalLength > 0.1L)) {
        for (;;) {
            const std::string text =
                kp::dialogs().InputBox("Fill in the focal length of the telescope in mm", "Focal length", "750.0");
            long double mm = 0;
            if (kp::TryStrToFloat(text, mm) && std::isfinite(mm) && mm > 0) {
                FocalLength = mm;
                break;
            }
        }
    }
    PixelScale = std::atan(PixelWidth / FocalLength) * 180.0L / Pi;
    RaPerLine = SecondsPerLine * SiderealRatio / 86400.0L * 360.0L;
    Width = width;
    Height = height;
}

void TOneStar::SetRefStar(long double x, long double y, long double ra, long double dec)
{
    RefX = x;
    RefY = y;
    RefRaSeconds = ra * 240.0L;
    RefDec = dec;
    RefValid = 1;
    UpdateCorners();
}

void TOneStar::SetPlateSolution(long double a_, long double b_, long double c_, long double d_, long double e_,
                                long double f_, long double ra0, long double dec0, int driftAxes, int plateMode)
{
    a = a_;
    b = b_;
    c = c_;
    d = d_;
    e = e_;
    f = f_;
    RA0 = ra0;
    Dec0 = dec0;
    DriftAxes = driftAxes;
    PlateMode = plateMode;
}

void TOneStar::UpdateCorners()
{
    if (RefValid == 0)
        return;
    PixelToSky(0, 0, RaAtOrigin, DecAtOrigin);
    PixelToSky(Width, Height, RaAtFarCorner, DecAtFarCorner);
}

int TOneStar::PixelToSky(long double x, long double y, long double& ra, long double& dec) const
{
    if (RefValid == 0)
        return -1;
    if (PlateMode == 1)
        return PlatePixelToSky(x, y, ra, dec);
    if (Standard)
        return Standard->PixelToSky(x, y, ra, dec) ? 1 : -1;
    const long double raSeconds = (y - RefY) * SecondsPerLine * SiderealRatio + RefRaSeconds;
    const long double r = raSeconds / 86400.0L * 360.0L;
    const long double de = RefDec + Deg(std::atan(std::tan(Rad(PixelScale)) * (RefX - x)));
    if (!Finite(r, de))
        return -1;
    ra = FoldRa(r);
    dec = de;
    return 1;
}

int TOneStar::SkyToPixel(long double& x, long double& y, long double ra, long double dec) const
{
    if (RefValid == 0)
        return -1;
    if (PlateMode == 1)
        return PlateSkyToPixel(x, y, ra, dec);
    if (Standard)
        return Standard->SkyToPixel(x, y, ra, dec) ? 1 : -1;
    // No line rate (an image that is no drift scan) or no pixel scale: every
    // line or column has the same position, so no pixel can be named.
    const long double secondsPerLine = SecondsPerLine * SiderealRatio;
    const long double tanScale = std::tan(Rad(PixelScale));
    if (secondsPerLine == 0 || tanScale == 0)
        return -1;
    // The reference's RA may lie on the other side of 0 h, or outside 0..360.
    ra = RaNear(ra, RefRaSeconds / 240.0L);
    const long double py = (ra * 240.0L - RefRaSeconds) / secondsPerLine + RefY;
    const long double px = RefX - std::tan(Rad(dec - RefDec)) / tanScale;
    if (!Finite(px, py))
        return -1;
    x = px;
    y = py;
    return 1;
}

void TOneStar::PixelToMm(long double& x, long double& y) const
{
    const long double px = x, py = y;
    if (DriftAxes == 1) {
        x = (Height * 0.5L - py) * PixelHeight;
        y = (Width * 0.5L - px) * PixelWidth;
    } else {
        x = (px - Width * 0.5L) * PixelWidth;
        y = (Height * 0.5L - py) * PixelHeight;
    }
}

void TOneStar::MmToPixel(long double& x, long double& y) const
{
    const long double mx = x, my = y;
    if (DriftAxes == 1) {
        y = Height * 0.5L - mx / PixelHeight;
        x = Width * 0.5L - my / PixelWidth;
    } else {
        x = Width * 0.5L + mx / PixelWidth;
        y = Height * 0.5L - my / PixelHeight;
    }
}

int TOneStar::PlatePixelToSky(long double x, long double y, long double& ra, long double& dec) const
{
    long double mx = x, my = y;
    PixelToMm(mx, my);
    const long double xi = a * mx + b * my + c;
    const long double eta = d * mx + e * my + f;
    long double r = 0, de = 0;
    const bool ok = DriftAxes == 1 ? StdequDriftScan(RA0, Dec0, xi, eta, r, de) : Stdequ(RA0, Dec0, xi, eta, r, de);
    if (!ok || !Finite(r, de))
        return -1;
    ra = FoldRa(r);
    dec = de;
    return 1;
}

int TOneStar::PlateSkyToPixel(long double& x, long double& y, long double ra, long double dec) const
{
    long double xi = 0, eta = 0;
    const bool ok = DriftAxes == 1 ? EqustdDriftScan(RA0, Dec0, ra, dec, xi, eta) : Equstd(RA0, Dec0, ra, dec, xi, eta);
    if (!ok)
        return -1;
    // Cramer's rule rather than dividing by a and e one at a time: a plate
    // turned by 90 degrees has a and e near 0 and is still well conditioned.
    // Where a and e are not 0 this is the same solution.
    const long double det = a * e - b * d;
    const long double scale = std::fabs(a * e) + std::fabs(b * d);
    if (!(std::fabs(det) > 1e-12L * scale))
        return -1;
    long double mx = (e * (xi - c) - b * (eta - f)) / det;
    long double my = (a * (eta - f) - d * (xi - c)) / det;
    MmToPixel(mx, my);
    if (!Finite(mx, my))
        return -1;
    x = mx;
    y = my;
    return 1;
}

void InitOneStarFromHeader(TOneStar& star, const TFileInfo& info)
{
    star.Init();
    if (info.HasForeignWcs()) {
        // The focal length question serves the drift model only.
        star.PixelWidth = info.GetXPixelSize();
        star.PixelHeight = info.GetYPixelSize();
        star.Width = info.GetWidth();
        star.Height = info.GetHeight();
        auto sky = std::make_shared<const TFitsWcs>(info.FitsHeader->KeyValues, info.GetWidth(), info.GetHeight());
        if (!sky->Valid()) {
            kp::ShowMessage(NoSkyPositionText(sky->Error));
            return;
        }
        star.Standard = std::move(sky);
        star.RefValid = 1;
        star.UpdateCorners();
        return;
    }
    star.SetCameraValues(info.GetSecondsPerLine(), info.GetFocalLength(), info.GetXPixelSize(), info.GetYPixelSize(),
                         info.GetWidth(), info.GetHeight());
    const double ra = info.GetRightAscension();
    const double dec = info.GetDeclination();
    if (dec < 600 && ra < 600)
        star.SetRefStar(info.GetWidth() * 0.5, info.GetHeight() * 0.5, ra, dec);
}

long double ScanMidJulianDate(const TFileInfo& info)
{
    int year = 0, month = 0;
    long double day = 0;
    // A header item that is no number gives no date here: the read-out asks
    // for it at every mouse move, and the commands that need the item say so.
    try {
        info.GetMidExposureDateOfLine(year, month, day, info.GetHeight() * 0.5L);
    } catch (const kp::EConvertError&) {
        return 0;
    }
    double jd0 = 0, jd1 = 0;
    if (!std::isfinite(day) || eraCal2jd(year, month, static_cast<int>(std::floor(day)), &jd0, &jd1) != 0)
        return 0;
    return static_cast<long double>(jd0) + jd1 + (day - std::floor(day));
}

TEquatorOfDate::TEquatorOfDate(long double jd)
{
    if (!(jd > 0))
        return;
    // UTC taken for TT: the minute between them moves the equator by 0.1 mas.
    const double whole = std::floor(static_cast<double>(jd));
    eraPnm06a(whole, static_cast<double>(jd - whole), m_);
    valid_ = true;
}

namespace {

// Turns (ra, dec) in degrees by m or by its transpose, keeping the right
// ascension within 180 degrees of the one given.
void Rotate(const double (&m)[3][3], bool transpose, long double& ra, long double& dec)
{
    double p[3], q[3];
    eraS2c(static_cast<double>(Rad(ra)), static_cast<double>(Rad(dec)), p);
    auto* matrix = const_cast<double(*)[3]>(m); // ERFA reads the matrix only
    if (transpose)
        eraTrxp(matrix, p, q);
    else
        eraRxp(matrix, p, q);
    double a = 0, d = 0;
    eraC2s(q, &a, &d);
    ra += Deg(eraAnpm(a - static_cast<double>(Rad(ra))));
    dec = Deg(d);
}

} // namespace

void TEquatorOfDate::FromJ2000(long double& ra, long double& dec) const
{
    if (valid_)
        Rotate(m_, false, ra, dec);
}

void TEquatorOfDate::ToJ2000(long double& ra, long double& dec) const
{
    if (valid_)
        Rotate(m_, true, ra, dec);
}

TEquatorOfDate ScanEquator(const TFileInfo& info)
{
    // The cursor read-out asks at every mouse move; the rotation of the last
    // date is kept rather than formed again from the nutation series.
    thread_local long double lastJd = -1;
    thread_local TEquatorOfDate last;
    const long double jd = ScanMidJulianDate(info);
    if (jd != lastJd) {
        last = TEquatorOfDate(jd);
        lastJd = jd;
    }
    return last;
}

namespace {

// The drift model with its J2000 reference carried to the date, where it
// maps positions of that date; nullopt where positions map as they are: a
// plate or the header's own world coordinates (both J2000), no model or no date.
std::optional<TOneStar> ModelOfDate(const TOneStar& model, const TEquatorOfDate& date)
{
    if (model.PlateMode == 1 || model.Standard || !date.HasDate() || model.RefValid == 0)
        return std::nullopt;
    TOneStar ofDate = model;
    long double refRa = model.RefRaSeconds / 240.0L, refDec = model.RefDec;
    date.FromJ2000(refRa, refDec);
    ofDate.RefRaSeconds = refRa * 240.0L;
    ofDate.RefDec = refDec;
    return ofDate;
}

} // namespace

int CatalogueSkyToPixel(const TOneStar& model, const TEquatorOfDate& date, long double ra, long double dec,
                        long double& x, long double& y)
{
    const std::optional<TOneStar> ofDate = ModelOfDate(model, date);
    if (!ofDate)
        return model.SkyToPixel(x, y, ra, dec);
    date.FromJ2000(ra, dec);
    return ofDate->SkyToPixel(x, y, ra, dec);
}

int CataloguePixelToSky(const TOneStar& model, const TEquatorOfDate& date, long double x, long double y,
                        long double& ra, long double& dec)
{
    const std::optional<TOneStar> ofDate = ModelOfDate(model, date);
    if (!ofDate)
        return model.PixelToSky(x, y, ra, dec);
    long double r = 0, d = 0;
    if (ofDate->PixelToSky(x, y, r, d) != 1)
        return -1;
    date.ToJ2000(r, d);
    if (!Finite(r, d))
        return -1;
    ra = FoldRa(r);
    dec = d;
    return 1;
}
