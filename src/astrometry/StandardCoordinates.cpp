#include "astrometry/StandardCoordinates.h"

#include "files/RightAscension.h"
#include "platform/Dialogs.h"

#include <cmath>

namespace {

// The double value of pi, as the plate solution has always used it.
constexpr long double Pi = 3.141592653589793;
// Below this cosine of the distance to the tangent point the star counts as
// 90 degrees away: the rounded pi leaves about 6e-17 there.
constexpr long double MinCos = 1e-15L;

long double Rad(long double deg)
{
    return deg * Pi * (1.0L / 180.0L);
}
long double Deg(long double rad)
{
    return rad * 180.0L * (1.0L / Pi);
}

} // namespace

bool Equstd(long double ra0, long double dec0, long double ra, long double dec, long double& xi, long double& eta)
{
    const long double d0 = Rad(dec0), d = Rad(dec), delta = Rad(ra - ra0);
    const long double g = std::cos(d0) * std::cos(d) * std::cos(delta) + std::sin(d0) * std::sin(d);
    if (!(g > MinCos)) {
        xi = eta = 0;
        return false;
    }
    xi = -(std::cos(d) * std::sin(delta)) / g;
    eta = (std::cos(d0) * std::sin(d) - std::sin(d0) * std::cos(d) * std::cos(delta)) / g;
    return true;
}

bool Stdequ(long double ra0, long double dec0, long double xi, long double eta, long double& ra, long double& dec)
{
    const long double d0 = Rad(dec0);
    const long double den = std::cos(d0) - eta * std::sin(d0);
    if (!std::isfinite(xi) || !std::isfinite(eta) || (den == 0 && xi == 0)) {
        ra = ra0;
        dec = dec0;
        return false;
    }
    // The two-argument arctangent equals the plain one while den > 0; beyond
    // (a field across the pole from its tangent point) it keeps the right
    // half of the sky.
    ra = ra0 + Deg(std::atan2(-xi, den));
    dec = Deg(std::asin((std::sin(d0) + eta * std::cos(d0)) / std::sqrt(xi * xi + 1 + eta * eta)));
    return true;
}

bool EqustdDriftScan(long double ra0, long double dec0, long double ra, long double dec, long double& xi,
                     long double& eta)
{
    // xi is linear in the difference, so a field across 0 h needs it as the
    // shorter way round.
    const long double d0 = Rad(dec0), d = Rad(dec), delta = Rad(RaDiff(ra, ra0));
    const long double den = std::cos(d0) * std::cos(d) + std::sin(d0) * std::sin(d);
    if (!(den > MinCos)) {
        xi = eta = 0;
        return false;
    }
    xi = -std::cos(d0) * delta;
    eta = (std::sin(d) * std::cos(d0) - std::sin(d0) * std::cos(d)) / den;
    if (std::fabs(-std::tan(d0 - d) - eta) > 0.00001L)
        kp::ShowMessage(" Check  EqustdDriftScan  , test   in StdequUnit1 ");
    return true;
}

bool StdequDriftScan(long double ra0, long double dec0, long double xi, long double eta, long double& ra,
                     long double& dec)
{
    const long double d0 = Rad(dec0);
    const long double c0 = std::cos(d0);
    if (!(std::fabs(c0) > MinCos) || !std::isfinite(xi) || !std::isfinite(eta)) {
        ra = ra0;
        dec = dec0;
        return false;
    }
    ra = ra0 + Deg(-xi / c0);
    dec = Deg(std::asin((std::sin(d0) + eta * c0) / std::sqrt(1 + eta * eta)));
    return true;
}
