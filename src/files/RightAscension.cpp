/*
 * Folds angles in degrees into one turn and compares them the shorter way round; RaNear adds
 * RaDiff to its reference.
 */
#include "files/RightAscension.h"

#include <cmath>

long double FoldRa(long double ra)
{
    if (!std::isfinite(ra) || (ra >= 0 && ra < 360.0L))
        return ra;
    ra = std::fmod(ra, 360.0L);
    if (ra < 0)
        ra += 360.0L;
    // A tiny negative value rounds up to a whole turn, which is 0 h.
    return ra >= 360.0L ? 0.0L : ra;
}

long double RaDiff(long double a, long double b)
{
    long double d = a - b;
    if (d > -180.0L && d <= 180.0L)
        return d;
    d = std::fmod(d, 360.0L);
    // fmod keeps the sign, so both ends need mending: 1 - 359 = -358 becomes 2.
    if (d > 180.0L)
        d -= 360.0L;
    else if (d <= -180.0L)
        d += 360.0L;
    return d;
}

long double RaNear(long double ra, long double ref)
{
    const long double d = ra - ref;
    if (!std::isfinite(d) || (d > -180.0L && d <= 180.0L))
        return ra;
    return ref + RaDiff(ra, ref);
}
