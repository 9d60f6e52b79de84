/*
 * Compares the star lists of two images, measures a list again at its old pixel positions, and
 * words the messages about both. Stars are paired by catalogue position, while the reported
 * differences come from the calculated positions and magnitudes. Measuring again empties the
 * photo's list and refills it through AddStar, so references to its old entries do not outlive the
 * call.
 */
#include "astrometry/RefStarLists.h"

#include "astrometry/Foto.h"
#include "astrometry/Stars.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// Applies to RA and Dec alike; a difference of exactly this much or more no longer counts as
// equal.
constexpr long double Tolerance = 3e-12L;

} // namespace

bool NearlyEqual(long double a, long double b)
{
    return !(a >= b + Tolerance) && !(b >= a + Tolerance);
}

TPositionComparison ComparePositions(const TStars& a, const TStars& b)
{
    // Every star of a with every star of b, but through b sorted by RA: only
    // the stars whose RA lies within the tolerance are tested, which keeps
    // long lists of two drift scans from taking n times m steps.
    std::vector<const TAStar*> sorted;
    sorted.reserve(b.StarList.size());
    for (const TStarEntry& e : b.StarList)
        sorted.push_back(e.Star.get());
    std::stable_sort(sorted.begin(), sorted.end(), [](const TAStar* p, const TAStar* q) { return p->RA < q->RA; });

    long double sRA = 0, sDec = 0, sDist = 0, sMag = 0;
    TPositionComparison c;
    for (const TStarEntry& ea : a.StarList) {
        const TAStar& A = *ea.Star;
        if (A.RA == 0)
            continue;
        // The first star of b that is not below A's RA by the tolerance or more.
        auto it = std::partition_point(sorted.begin(), sorted.end(),
                                       [&A](const TAStar* B) { return A.RA >= B->RA + Tolerance; });
        // The sort lets the scan stop at the first star whose RA is too high. Each match counts as
        // a pair, so a star listed twice in b adds two to Count.
        for (; it != sorted.end() && !((*it)->RA >= A.RA + Tolerance); ++it) {
            const TAStar& B = **it;
            if (!NearlyEqual(A.RA, B.RA) || !NearlyEqual(A.Dec, B.Dec))
                continue;
            const long double dRA = A.RACalc - B.RACalc;
            const long double dDec = A.DECCalc - B.DECCalc;
            const long double dMag = A.MagCalc - B.MagCalc;
            sRA += dRA * dRA;
            sDec += dDec * dDec;
            sDist += dRA * dRA + dDec * dDec;
            sMag += dMag * dMag;
            ++c.Count;
        }
    }
    // Root mean squares, turned from degrees into arc seconds: RA differences of 0.001 and -0.001
    // degrees give 0.001 * 3600 = 3.6. Without a pair the division by zero is avoided.
    if (c.Count > 0) {
        c.RA = std::sqrt(sRA / c.Count) * 3600;
        c.Dec = std::sqrt(sDec / c.Count) * 3600;
        c.Dist = std::sqrt(sDist / c.Count) * 3600;
        c.Mag = std::sqrt(sMag / c.Count);
    }
    return c;
}

std::string ComparePositionsMessage(int j, int k, const TPositionComparison& c)
{
    auto f = [](long double v) { return kp::FixedStr(v, 7, 5); };
    return " Image " + kp::IntToStr(k) + "+ Image " + kp::IntToStr(j) + " Standard devations form differences: \n RA " +
           f(c.RA) + "''  Dec " + f(c.Dec) + "'' dist. " + f(c.Dist) + "\n mag " + f(c.Mag) + " m " +
           " Stars found in both images: " + kp::IntToStr(c.Count);
}

// Measures in order of YP but adds in the old list order, since result is indexed by the old
// position. Catalogue data is carried over; entries named Center and stars that measure refuses
// drop out. Returns the length of the new list.
int MeasureStarListAgain(TFoto& foto, const TMeasureAt& measure)
{
    std::vector<TStarEntry> old = std::move(foto.Stars->StarList);
    foto.Stars->StarList.clear();

    struct Measured {
        long double X, Y, I;
    };
    std::vector<std::optional<Measured>> result(old.size());
    std::vector<size_t> order(old.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&old](size_t p, size_t q) { return old[p].Star->YP < old[q].Star->YP; });
    for (size_t i : order) {
        if (old[i].Name == "Center")
            continue;
        const TAStar& s = *old[i].Star;
        Measured m{};
        if (measure(static_cast<int>(s.XP), static_cast<int>(s.YP), m.X, m.Y, m.I))
            result[i] = m;
    }

    // The new list replaces the old one, so it may hold as many entries.
    const int limit = foto.Stars->MaxNumberRefStars;
    // With a limit of 100 and 120 old entries the limit is 120 while stars are added, then 100
    // again.
    foto.Stars->MaxNumberRefStars = std::max(limit, static_cast<int>(old.size()));
    for (size_t i = 0; i < old.size(); ++i) {
        if (!result[i])
            continue;
        const TAStar& s = *old[i].Star;
        foto.AddStar(s.Kind, old[i].Name, result[i]->X, result[i]->Y, s.RA, s.Dec, s.Year, s.Month, s.Day, result[i]->I,
                     s.MagGSC, s.MagBand);
    }
    foto.Stars->MaxNumberRefStars = limit;
    return static_cast<int>(foto.Stars->StarList.size());
}

// Tells whether one place remains for a centre entry. With a limit of 100, 99 other entries leave
// room and 100 do not. Stars that may fail to measure are counted as staying.
bool CentreFitsAfterMeasuringAgain(const TStars& stars)
{
    const auto stay = std::count_if(stars.StarList.begin(), stars.StarList.end(),
                                    [](const TStarEntry& e) { return e.Name != "Center"; });
    return stay < stars.MaxNumberRefStars;
}

std::string DeletedByErrorMessage(int count, long double limit)
{
    return kp::IntToStr(count) + " Reference stars with errors >  " + kp::FixedStr(limit, 6, 6) + " '' were deleted ";
}

// Reads the residuals and star count as they stand in foto, so the positions must be calculated
// before this text is formed.
std::string RemeasuredMessage(const TFoto& foto)
{
    return " Positions calculated  \n   residuals: " + kp::FixedStr(foto.Residuals, 8, 8) +
           " \n Number of stars: " + kp::IntToStr(foto.NumberOfRefStars);
}
