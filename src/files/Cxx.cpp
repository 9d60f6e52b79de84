#include "files/Cxx.h"

#include <cmath>
#include <numbers>

namespace {
constexpr long double FullPi = std::numbers::pi_v<long double>;
} // namespace

TCxx::TCxx() { Clear(); }

int TCxx::Clear()
{
    CTYPE1 = "RA---CAR";
    CTYPE2 = "DEC--CAR";
    CRPIX1 = CRPIX2 = CRVAL1 = CRVAL2 = CDELT1 = CDELT2 = CROTA1 = CROTA2 = 0;
    XPixelSize = YPixelSize = SHIFTIME = FocalLength = RIGHTACE = DECLINAT = NAXIS2 = NAXIS1 = 0;
    Pi = 3.14159265358979L;
    PC1_1 = PC2_2 = 1;
    PC1_2 = PC2_1 = 0;
    return 0;
}

int TCxx::SetWcsValues(const std::string& ctype1, const std::string& ctype2, long double crval1, long double crval2,
                       long double crpix1, long double crpix2, long double cdelt1, long double cdelt2,
                       long double crota1, long double crota2)
{
    CTYPE1 = ctype1;
    CTYPE2 = ctype2;
    CRVAL1 = crval1;
    CRVAL2 = crval2;
    CRPIX1 = crpix1;
    CRPIX2 = crpix2;
    CDELT1 = cdelt1;
    CDELT2 = cdelt2;
    CROTA1 = crota1;
    CROTA2 = crota2;
    return 0;
}

int TCxx::SetCameraValues(long double xPixelSize, long double yPixelSize, long double focalLength,
                          long double naxis2, long double naxis1)
{
    XPixelSize = xPixelSize;
    YPixelSize = yPixelSize;
    FocalLength = focalLength;
    NAXIS2 = naxis2;
    NAXIS1 = naxis1;
    return 0;
}

int TCxx::SetDriftValues(long double shiftime, long double rightace, long double declinat)
{
    SHIFTIME = shiftime;
    RIGHTACE = rightace;
    DECLINAT = declinat;
    return 0;
}

long double TCxx::ShiftTimeToDegrees(long double seconds, long double declination)
{
    return seconds / 3600.0L * SiderealRate * std::cos(declination * 3.14159265358979L / 180.0L);
}

long double TCxx::DegreesToShiftTime(long double degrees, long double declination)
{
    return degrees * (1.0L / SiderealRate) * 3600.0L / std::cos(declination * 3.14159265358979L / 180.0L);
}

long double TCxx::PixelToDegrees(long double focalLength, long double pixelSize)
{
    return -(std::atan(pixelSize * 0.5L / (focalLength * MmPerInch)) * 2.0L * 180.0L / 3.14159265358979L);
}

long double TCxx::PixelToDegrees2(long double focalLength, long double pixelSize)
{
    return PixelToDegrees(focalLength, pixelSize);
}

int TCxx::DriftToWcs()
{
    // The drift model's declination runs as the arc tangent of the column
    // offset from the centre; the straight line through the centre and both
    // edges stays closest to it across the row.
    const long double k = XPixelSize / (FocalLength * MmPerInch);
    const long double half = NAXIS1 * 0.5L;
    const long double reach = half >= 1 ? half : 1;
    CDELT2 = -std::atan(k * reach) / reach * 180.0L / FullPi;
    // Only a positive line time describes the drift; 0 and the unset -999 fall
    // back to the pixel height. In a plate carree on the equator the step is
    // in right ascension itself, without the cosine of the declination.
    if (SHIFTIME > 0 && DECLINAT < 600)
        CDELT1 = ShiftTimeToDegrees(SHIFTIME, 0);
    else
        CDELT1 = PixelToDegrees(FocalLength, YPixelSize) / std::cos(DECLINAT * FullPi / 180.0L);
    CRVAL1 = RIGHTACE;
    CRVAL2 = 0;
    // The centre pixel (NAXIS * 0.5 counted from 0) holds the centre position;
    // the reference pixel is the column where the declination would be 0.
    CRPIX1 = half + 1 - DECLINAT / CDELT2;
    CRPIX2 = NAXIS2 * 0.5L + 1;
    CTYPE1 = "RA---CAR";
    CTYPE2 = "DEC--CAR";
    CROTA1 = 90;
    CROTA2 = 90;
    PC1_1 = 0;
    PC1_2 = 1;
    PC2_1 = 1;
    PC2_2 = 0;

    const bool positionSet = RIGHTACE < 740 && RIGHTACE > -740 && DECLINAT >= -90 && DECLINAT <= 90;
    const bool opticsSet = FocalLength > 0 && XPixelSize > 0 && (SHIFTIME > 0 || YPixelSize > 0);
    const bool finite = std::isfinite(CDELT1) && std::isfinite(CDELT2) && std::isfinite(CRPIX1) && CDELT1 != 0 &&
                        CDELT2 != 0;
    return positionSet && opticsSet && finite ? 0 : -1;
}

int TCxx::WcsToDrift()
{
    // The line time is derived at the declination of the reference pixel: the
    // DECLINAT held here may be left from an earlier image.
    if (AxesExchanged()) {
        // Linear in both axes, the reference pixel counted from 1.
        if (SHIFTIME == 0 && std::isfinite(CDELT1))
            SHIFTIME = CDELT1 * 3600.0L / SiderealRate;
        DECLINAT = CRVAL2 + CDELT2 * (NAXIS1 * 0.5L + 1 - CRPIX1);
        RIGHTACE = CRVAL1 + CDELT1 * (NAXIS2 * 0.5L + 1 - CRPIX2);
        return 0;
    }
    if (SHIFTIME == 0) {
        const long double c = std::cos(CRVAL2 * FullPi / 180.0L);
        const long double s = CDELT1 * 3600.0L / SiderealRate / c;
        if (std::isfinite(s) && CRVAL2 < 600)
            SHIFTIME = s;
    }
    DECLINAT = std::atan((NAXIS1 * 0.5L - CRPIX1) * std::tan(CDELT2 * FullPi / 180.0L)) * 180.0L / FullPi + CRVAL2;
    // Right ascension changes from line to line: the centre's row offset.
    const long double o = NAXIS2 * 0.5L - CRPIX2;
    RIGHTACE = o * SHIFTIME * SiderealRate / 3600.0L + CRVAL1;
    return 0;
}
