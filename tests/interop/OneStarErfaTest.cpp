// The pixel-to-sky model against ERFA (python3-erfa):
//  - the plate model on ordinary axes through the gnomonic projection,
//    eraTpsts / eraTpxes (their xi has the opposite sign to ours), both ways;
//  - the one-star drift model's declination, which is the gnomonic projection
//    along the reference column, eraTpsts with xi = 0;
//  - its right ascension per line against the sidereal time elapsed,
//    eraGmst06 over the same mean solar seconds.
// Tolerances are stated at each check.
#include "astrometry/OneStar.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kScript = R"(
import sys, math
import erfa, numpy
for line in open(sys.argv[1]):
    w = line.split()
    kind, v = w[0], [float(t) for t in w[1:]]
    if kind in ('F', 'I'):
        ra0, dec0, a, b, c, d, e, f, W, H, pw, ph, p, q = v
        A0, D0 = math.radians(ra0), math.radians(dec0)
        if kind == 'F':
            X, Y = (p - W * 0.5) * pw, (H * 0.5 - q) * ph
            xi, eta = a * X + b * Y + c, d * X + e * Y + f
            ra, dec = erfa.tpsts(-xi, eta, A0, D0)
            print(repr(math.degrees(ra)), repr(math.degrees(dec)))
        else:
            txi, eta = erfa.tpxes(math.radians(p), math.radians(q), A0, D0)
            X, Y = numpy.linalg.solve([[a, b], [d, e]], [-txi - c, eta - f])
            print(repr(float(W * 0.5 + X / pw)), repr(float(H * 0.5 - Y / ph)))
    elif kind == 'D':
        refdec, eta = v
        ra, dec = erfa.tpsts(0.0, eta, 1.0, math.radians(refdec))
        print(repr(math.degrees(dec)), '0')
    else:
        t = v[0] / 86400.0
        g = erfa.gmst06(2451545.0, t, 2451545.0, t) - erfa.gmst06(2451545.0, 0.0, 2451545.0, 0.0)
        print(repr(math.degrees(g % (2 * math.pi))), '0')
)";

std::string Num(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool ParseDouble(const std::string& word, double& v)
{
    const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
    return r.ec == std::errc() && r.ptr == word.data() + word.size();
}

// One line to python per query, one pair of numbers back.
std::vector<std::pair<double, double>> Ask(const std::vector<std::string>& queries)
{
    kt::TempDir dir;
    std::string input;
    for (const std::string& q : queries)
        input += q + "\n";
    kt::WriteFile(dir.file("queries.txt"), input);
    const std::string out = kt::RunPython(kScript, {dir.file("queries.txt")});
    std::vector<std::pair<double, double>> answers;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string u, v;
        std::pair<double, double> p;
        if (!(in >> u >> v) || !ParseDouble(u, p.first) || !ParseDouble(v, p.second)) {
            ADD_FAILURE() << "unreadable ERFA line: " << line;
            return {};
        }
        answers.push_back(p);
    }
    EXPECT_EQ(answers.size(), queries.size()) << "python3 with ERFA (python3-erfa) and numpy is needed";
    return answers;
}

double RaDiff(double a, double b)
{
    return std::remainder(a - b, 360.0);
}

struct PlateCase {
    const char* name;
    double ra0, dec0, a, b, c, d, e, f;
};

} // namespace

TEST(OneStarErfa, GnomonicPlateModelBothWays)
{
    const double k = 0.009 / 762; // radians per mm
    const PlateCase cases[] = {
        {"plain", 100.25, 20.5, k, 1e-7, 2e-5, -3e-7, k, -1e-5},
        {"mirrored and turned", 359.9, -45, -k * 0.99, 3e-6, 1e-4, 2e-6, k * 1.01, 3e-5},
        {"turned 90 degrees", 0.05, 60, 0, k, 0, -k, 0, 0},
        {"near the pole", 210, 89.5, k, 0, 0, 0, k, 0},
    };
    const double W = 765, H = 4000, pw = 0.009, ph = 0.0095;
    const double pixels[][2] = {{0, 0}, {382.5, 2000}, {764, 3999}, {100.25, 3000.75}, {765, 0}};

    std::vector<std::string> queries;
    std::vector<std::pair<long double, long double>> ours; // sky positions of the forward queries
    for (const PlateCase& c : cases) {
        TOneStar s;
        s.Init();
        s.SetCameraValues(0.5L, 30, pw, ph, W, H);
        s.SetPlateSolution(c.a, c.b, c.c, c.d, c.e, c.f, c.ra0, c.dec0, 0, 1);
        s.RefValid = 1;
        const std::string plate = Num(c.ra0) + " " + Num(c.dec0) + " " + Num(c.a) + " " + Num(c.b) + " " + Num(c.c) +
                                  " " + Num(c.d) + " " + Num(c.e) + " " + Num(c.f) + " " + Num(W) + " " + Num(H) + " " +
                                  Num(pw) + " " + Num(ph);
        for (const auto& p : pixels) {
            long double ra = 0, dec = 0;
            EXPECT_EQ(s.PixelToSky(p[0], p[1], ra, dec), 1) << c.name;
            ours.push_back({ra, dec});
            queries.push_back("F " + plate + " " + Num(p[0]) + " " + Num(p[1]));
            // The inverse from a sky position that is exact in double.
            queries.push_back("I " + plate + " " + Num(static_cast<double>(ra)) + " " + Num(static_cast<double>(dec)));
        }
    }
    const auto erfa = Ask(queries);
    ASSERT_EQ(erfa.size(), queries.size());

    size_t q = 0;
    for (const PlateCase& c : cases) {
        TOneStar s;
        s.Init();
        s.SetCameraValues(0.5L, 30, pw, ph, W, H);
        s.SetPlateSolution(c.a, c.b, c.c, c.d, c.e, c.f, c.ra0, c.dec0, 0, 1);
        s.RefValid = 1;
        for (const auto& p : pixels) {
            SCOPED_TRACE(std::string(c.name) + " at " + Num(p[0]) + "," + Num(p[1]));
            const auto& sky = ours[q / 2];
            // 1e-10 degrees (0.4 micro-arcseconds): ERFA works in double.
            EXPECT_NEAR(RaDiff(static_cast<double>(sky.first), erfa[q].first), 0, 1e-10);
            EXPECT_NEAR(static_cast<double>(sky.second), erfa[q].second, 1e-10);
            ++q;
            long double x = 0, y = 0;
            ASSERT_EQ(s.SkyToPixel(x, y, static_cast<double>(sky.first), static_cast<double>(sky.second)), 1);
            // 1e-6 pixels: the double rounding of the sky position alone moves the pixel by ~1e-9.
            EXPECT_NEAR(static_cast<double>(x), erfa[q].first, 1e-6);
            EXPECT_NEAR(static_cast<double>(y), erfa[q].second, 1e-6);
            ++q;
        }
    }
}

TEST(OneStarErfa, DriftModelDeclinationIsTheGnomonicColumn)
{
    const double refDecs[] = {-60, -0.5, 20, 75};
    const double columns[] = {0, 100.5, 382.5, 764};
    std::vector<std::string> queries;
    for (double refDec : refDecs)
        for (double x : columns)
            queries.push_back("D " + Num(refDec) + " " + Num((382.5 - x) * 0.009 / 762));
    const auto erfa = Ask(queries);
    ASSERT_EQ(erfa.size(), queries.size());
    size_t q = 0;
    for (double refDec : refDecs) {
        TOneStar s;
        s.Init();
        s.SetCameraValues(0.5L, 30, 0.009L, 0.009L, 765, 4000);
        s.SetRefStar(382.5L, 1000, 100, refDec);
        for (double x : columns) {
            long double ra = 0, dec = 0;
            ASSERT_EQ(s.PixelToSky(x, 1000, ra, dec), 1);
            // 1e-10 degrees; ERFA works in double.
            EXPECT_NEAR(static_cast<double>(dec), erfa[q++].first, 1e-10) << refDec << " " << x;
        }
    }
}

TEST(OneStarErfa, DriftModelRaFollowsSiderealTime)
{
    // 0.5 s a line; up to two hours of drift.
    const double lines[] = {1, 120, 7200, 14400};
    std::vector<std::string> queries;
    for (double n : lines)
        queries.push_back("S " + Num(n * 0.5));
    const auto erfa = Ask(queries);
    ASSERT_EQ(erfa.size(), queries.size());
    TOneStar s;
    s.Init();
    s.SetCameraValues(0.5L, 30, 0.009L, 0.009L, 765, 20000);
    s.SetRefStar(382.5L, 0, 30, 10);
    for (size_t i = 0; i < std::size(lines); ++i) {
        long double ra = 0, dec = 0;
        ASSERT_EQ(s.PixelToSky(382.5L, lines[i], ra, dec), 1);
        const double drift = static_cast<double>(ra - 30);
        // The program's ratio 1.002738963 is 1.05e-6 above the true rate of
        // sidereal time (ERFA's GMST gives 1.00273790935...), so the two agree
        // to 2e-6 of the drift: 0.11 arc seconds after two hours.
        EXPECT_NEAR(drift, erfa[i].first, 2e-6 * erfa[i].first) << lines[i];
        EXPECT_GT(drift, erfa[i].first) << lines[i];
    }
}
