// The sky of the bundled sample drift scan: one star list from which
// tools/make_sample draws the image and tools/gen_catalogues writes the GSC
// regions, the USNO-A zone and the Tycho blocks, so the sample solves against
// its own catalogue. Also the sample's moving object.
//
// The geometry is that of a drift scan at transit, written here on its own
// (not through the program's sky model) so that tests can check the program
// against it. The lines follow the parallels of the date of the scan: a star
// of right ascension a and declination d of that date (the true equator and
// equinox of the scan's middle) is imaged at
//   line   y = H/2 + (a - RA0) * 240 / (SecondsPerLine * 1.00273790935)
//   column x = W/2 - F * tan(d - Dec0) / PixelSize
// with the column's centre at x (a pixel's centre has integer coordinates);
// the catalogue's J2000 positions are carried to that date by ERFA
// (eraPnm06a), and RA0, Dec0 is the telescope's setting, of the date.
#pragma once
#include "synthetic/CatalogueFixtures.h"

#include <erfa.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kf {

struct SampleGeometry {
    int Width = 1024;
    int Height = 8000;
    double RA0 = 150.25, Dec0 = 12.5; // the centre pixel (W/2, H/2), degrees
    double SecondsPerLine = 0.1264;   // square pixels at Dec0
    double PixelSize = 0.009;         // mm
    double FocalLengthInches = 39.37;
    double FocalLength() const { return FocalLengthInches * 25.4; } // mm
    std::string Date = "04/12/24";
    std::string TimeObs = "22:15:30.00";
    int CCDHeight = 510;
    int Exposure() const { return static_cast<int>(std::lround(CCDHeight * SecondsPerLine * 100)); }

    double LineOfRa(double ra) const { return Height / 2.0 + (ra - RA0) * 240.0 / (SecondsPerLine * 1.00273790935); }
    double RaOfLine(double y) const { return RA0 + (y - Height / 2.0) * SecondsPerLine * 1.00273790935 / 240.0; }
    double ColumnOfDec(double dec) const
    {
        return Width / 2.0 - FocalLength() * std::tan((dec - Dec0) * M_PI / 180) / PixelSize;
    }
    double DecOfColumn(double x) const
    {
        return Dec0 + std::atan((Width / 2.0 - x) * PixelSize / FocalLength()) * 180 / M_PI;
    }

    // The Julian date (UTC) of the middle of the scan: its middle line's
    // mid-exposure time.
    double MidJulianDate() const
    {
        const int month = std::stoi(Date.substr(0, 2)), day = std::stoi(Date.substr(3, 2)),
                  year = 2000 + std::stoi(Date.substr(6, 2));
        const int hour = std::stoi(TimeObs.substr(0, 2)), minute = std::stoi(TimeObs.substr(3, 2));
        const double second = std::stod(TimeObs.substr(6));
        double d1 = 0, d2 = 0;
        eraDtf2d("UTC", year, month, day, hour, minute, second, &d1, &d2);
        const double e = Exposure() / 100.0, n = std::floor(e / SecondsPerLine + 0.5);
        return d1 + d2 + (n * 0.5 * SecondsPerLine + (Height / 2.0 - n) * SecondsPerLine) / 86400.0;
    }
    // J2000 to the equator of the scan and back, degrees.
    std::pair<double, double> OfDate(double ra, double dec, bool back = false) const
    {
        const double jd = MidJulianDate();
        if (jd != matrixJd_) {
            eraPnm06a(std::floor(jd), jd - std::floor(jd), matrix_);
            matrixJd_ = jd;
        }
        double p[3], q[3], a = 0, d = 0;
        eraS2c(ra * M_PI / 180, dec * M_PI / 180, p);
        if (back)
            eraTrxp(matrix_, p, q);
        else
            eraRxp(matrix_, p, q);
        eraC2s(q, &a, &d);
        return {ra + eraAnpm(a - ra * M_PI / 180) * 180 / M_PI, d * 180 / M_PI};
    }
    // The pixel of a J2000 position, and the J2000 position of a pixel.
    double Column(double ra, double dec) const { return ColumnOfDec(OfDate(ra, dec).second); }
    double Line(double ra, double dec) const { return LineOfRa(OfDate(ra, dec).first); }
    std::pair<double, double> SkyOf(double x, double y) const { return OfDate(RaOfLine(y), DecOfColumn(x), true); }

private:
    mutable double matrixJd_ = 0, matrix_[3][3] = {}; // the rotation of the last date asked
};

struct SampleStar {
    double ra = 0, dec = 0, mag = 0, posError = 0; // degrees, magnitude, arc seconds
    int region = 0, number = 0;                    // GSC designation
};

// The region of the synthetic index that holds a position (0 when none).
inline int RegionOf(const std::vector<IndexRegion>& regions, double ra, double dec)
{
    for (const IndexRegion& g : regions)
        if (ra >= g.raLow && ra < g.raHigh && dec >= g.decLow && dec < g.decHigh)
            return g.region;
    return 0;
}

// count stars at random over the image and a margin of 40 pixels around it
// (drawn in the equator of the scan, kept in J2000),
// magnitudes from magLow to magHigh with the counts of a real field (N(m)
// growing as 10^(0.4 m)); one in seven has a position error above 0.4".
// Numbered within each region in the order of right ascension.
inline std::vector<SampleStar> SampleStars(const SampleGeometry& g, int count = 1600, double magLow = 10.5,
                                           double magHigh = 17.5, uint64_t seed = 20240412)
{
    Random rnd(seed);
    const std::vector<IndexRegion> regions = SyntheticRegions();
    const double raLow = g.RaOfLine(-40), raHigh = g.RaOfLine(g.Height + 40);
    const double decHigh = g.DecOfColumn(-40), decLow = g.DecOfColumn(g.Width + 40);
    const double uLow = std::pow(10.0, 0.4 * (magLow - magHigh));
    std::vector<SampleStar> stars;
    while (static_cast<int>(stars.size()) < count) {
        SampleStar s;
        s.ra = raLow + (raHigh - raLow) * rnd.Uniform();
        s.dec = decLow + (decHigh - decLow) * rnd.Uniform();
        const double u = uLow + (1 - uLow) * rnd.Uniform();
        s.mag = std::round(std::min(magHigh, magHigh + 2.5 * std::log10(u)) * 100) / 100;
        s.posError = rnd.Between(0, 6) == 0 ? 0.1 * rnd.Between(5, 12) : 0.1 * rnd.Between(1, 4);
        std::tie(s.ra, s.dec) = g.OfDate(s.ra, s.dec, true);
        // Round to what a region row holds, so catalogue and image agree exactly.
        s.ra = std::round(s.ra * 1e5) / 1e5;
        s.dec = std::round(s.dec * 1e5) / 1e5;
        s.region = RegionOf(regions, s.ra, s.dec);
        bool crowded = false;
        for (const SampleStar& o : stars)
            crowded = crowded || (std::abs(o.ra - s.ra) < 14 * 5.3e-4 && std::abs(o.dec - s.dec) < 14 * 5.3e-4);
        if (!crowded && s.region > 0)
            stars.push_back(s);
    }
    std::sort(stars.begin(), stars.end(), [](const SampleStar& a, const SampleStar& b) {
        return a.region != b.region ? a.region < b.region : a.ra < b.ra;
    });
    for (size_t i = 0; i < stars.size(); ++i)
        stars[i].number = i > 0 && stars[i - 1].region == stars[i].region ? stars[i - 1].number + 1 : 1;
    return stars;
}

// The GSC rows of one region's sample stars.
inline std::vector<GscRow> SampleRegionRows(const std::vector<SampleStar>& stars, int region)
{
    std::vector<GscRow> rows;
    for (const SampleStar& s : stars) {
        if (s.region != region)
            continue;
        GscRow r;
        r.number = s.number;
        r.ra = s.ra;
        r.dec = s.dec;
        r.posError = s.posError;
        r.mag = s.mag;
        rows.push_back(r);
    }
    return rows;
}

inline std::vector<int> SampleRegions(const std::vector<SampleStar>& stars)
{
    std::vector<int> out;
    for (const SampleStar& s : stars)
        if (out.empty() || out.back() != s.region)
            out.push_back(s.region);
    return out;
}

// The moving object: a minor planet that moves 30" an hour east and 12" an
// hour south, at magnitude 13.5. Its true place is the one it held when its
// line was read out, at the line's mid-exposure time (seconds after the start
// of the scan: half the time a line spends on the chip, then one line time per
// line).
struct SampleObject {
    double ra = 0, dec = 0; // degrees, at the moment it was imaged
    double line = 0, column = 0;
    double mag = 13.5;
};

inline double SampleLineSeconds(const SampleGeometry& g, double line)
{
    const double e = g.Exposure() / 100.0, s = g.SecondsPerLine;
    const double n = std::floor(e / s + 0.5);
    return n * 0.5 * s + (line - n) * s;
}

inline SampleObject SampleMovingObject(const SampleGeometry& g)
{
    const auto [ra5000, dec5000] = g.SkyOf(611.7, 5203.3); // where it is at line 5203.3's time
    const double t5000 = SampleLineSeconds(g, 5203.3);
    SampleObject o;
    double line = 5203.3;
    for (int i = 0; i < 5; ++i) {
        const double dt = (SampleLineSeconds(g, line) - t5000) / 3600.0; // hours
        o.ra = ra5000 + 30.0 / 3600 * dt / std::cos(dec5000 * M_PI / 180);
        o.dec = dec5000 - 12.0 / 3600 * dt;
        line = g.Line(o.ra, o.dec);
    }
    o.line = line;
    o.column = g.Column(o.ra, o.dec);
    return o;
}

// Peak above the sky of a star of magnitude m.
inline double SamplePeak(double m)
{
    return 50000.0 * std::pow(10.0, -0.4 * (m - 10.5));
}

// Renders the image rows [y0, y1) into out (W values a row): sky 1000 with
// Gaussian noise and Gaussian stars of sigma 1.3 pixels, clipped to
// 0..65535; noise 6. The noise of a row depends only on its number.
inline void RenderSampleRows(const SampleGeometry& g, const std::vector<SampleStar>& stars, const SampleObject& object,
                             int y0, int y1, std::vector<uint16_t>& out)
{
    struct Spot {
        double x, y, peak;
    };
    std::vector<Spot> spots;
    for (const SampleStar& s : stars)
        spots.push_back({g.Column(s.ra, s.dec), g.Line(s.ra, s.dec), SamplePeak(s.mag)});
    spots.push_back({object.column, object.line, SamplePeak(object.mag)});
    const double sigma = 1.3;
    const int W = g.Width;
    out.assign(static_cast<size_t>(W) * static_cast<size_t>(y1 - y0), 0);
    std::vector<double> row(static_cast<size_t>(W));
    for (int y = y0; y < y1; ++y) {
        Random rnd(0x5A3D1E00ull + static_cast<uint64_t>(y));
        for (double& v : row) {
            const double u1 = std::max(rnd.Uniform(), 1e-300), u2 = rnd.Uniform();
            v = 1000.0 + 6.0 * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
        }
        for (const Spot& s : spots) {
            const double dy = y - s.y;
            if (std::abs(dy) > 8)
                continue;
            const int xa = std::max(0, static_cast<int>(s.x - 8)), xb = std::min(W - 1, static_cast<int>(s.x + 8));
            for (int x = xa; x <= xb; ++x) {
                const double dx = x - s.x;
                row[static_cast<size_t>(x)] += s.peak * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
            }
        }
        for (int x = 0; x < W; ++x)
            out[static_cast<size_t>(y - y0) * W + x] =
                static_cast<uint16_t>(std::clamp(std::round(row[static_cast<size_t>(x)]), 0.0, 65535.0));
    }
}

} // namespace kf
