// Standard coordinates against ERFA's gnomonic projection (python3-erfa
// tpxes/tpsts, whose xi has the opposite sign), and plate solutions on stars
// that ERFA places on the sky from a known plate: the solution must give the
// constants back and put the objects where ERFA does. numpy's lstsq checks
// the Givens solver on noisy equations.
#include "astrometry/Foto.h"
#include "astrometry/LsqFit.h"
#include "astrometry/StandardCoordinates.h"
#include "measure/MesureStars.h"
#include "platform/NumText.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits at any whitespace, so the lines of Python's output are lost and callers find a row by its
// stride; they check the count before they index.
std::vector<long double> Numbers(const std::string& text)
{
    std::vector<long double> v;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        v.push_back(kp::StrToFloat(word));
    return v;
}

// Python's float() reads this text back as a double, so ERFA and numpy work on inputs rounded to
// double while the program keeps the long double.
std::string Text(long double v)
{
    return ReferenceFileReal(v, 40);
}

// Prints five numbers a line: xi and eta in radians, a constant 0, and the position in degrees. A
// bad status is a warning turned into an error, which ends the script and leaves the output short.
const char* const kProject = R"(
import sys, math, warnings, erfa
warnings.simplefilter('error')  # a bad ERFA status raises
for line in open(sys.argv[1]):
    a0, d0, a, d = (math.radians(float(w)) for w in line.split())
    xi, eta = erfa.tpxes(a, d, a0, d0)
    j = 0
    ra, dec = erfa.tpsts(xi, eta, a0, d0)
    print(repr(float(xi)), repr(float(eta)), int(j), repr(math.degrees(ra)), repr(math.degrees(dec)))
)";

// Pixels through a known plate (xi, eta in the program's sign, radians per mm
// of the ordinary axes) to the sky by ERFA.
const char* const kPlate = R"(
import sys, math, erfa
ra0, dec0 = math.radians(float(sys.argv[2])), math.radians(float(sys.argv[3]))
k = [float(w) for w in sys.argv[4:]]
for line in open(sys.argv[1]):
    x, y = (float(w) for w in line.split())
    xi = k[0]*x + k[1]*y + k[2] + k[6]*x*x + k[7]*x*y
    eta = k[3]*x + k[4]*y + k[5] + k[8]*y*y
    ra, dec = erfa.tpsts(-xi, eta, ra0, dec0)
    print(repr(math.degrees(ra)), repr(math.degrees(dec)))
)";

} // namespace

TEST(AstrometryErfa, GnomonicBothWays)
{
    struct Case {
        long double a0, d0, a, d;
    };
    // Some pairs lie on both sides of 0 h, and one lies across the pole: from (200, -89) to (20,
    // -88.8) it is 1 + 1.2 = 2.2 degrees over the south pole, though the right ascensions differ
    // by 180.
    std::vector<Case> cases = {
        {100, 20, 101, 20.5L},   {10, 0, 11, 0},           {278.4L, 12.5L, 278.9L, 12.2L},
        {0.05L, 30, 359.2L, 31}, {359.9L, -60, 1.1L, -61}, {186.5625L, 44.25L, 185.667L, 45.076L},
        {45, 85, 60, 86.5L},     {200, -89, 20, -88.8L},
    };
    // SOFA's published example last: the star (1.3, 1.55) about (2.3, 1.5), radians.
    const long double toDeg = 180 / 3.14159265358979323846L;
    cases.push_back({2.3L * toDeg, 1.5L * toDeg, 1.3L * toDeg, 1.55L * toDeg});
    kt::TempDir dir;
    std::string in;
    for (const Case& c : cases)
        in += Text(c.a0) + " " + Text(c.d0) + " " + Text(c.a) + " " + Text(c.d) + "\n";
    kt::WriteFile(dir.file("in.txt"), in);
    const std::vector<long double> out = Numbers(kt::RunPython(kProject, {dir.file("in.txt")}));
    ASSERT_EQ(out.size(), cases.size() * 5);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const long double* e = &out[i * 5];
        ASSERT_EQ(e[2], 0) << "ERFA status of case " << i;
        long double xi, eta, ra, dec;
        ASSERT_TRUE(Equstd(c.a0, c.d0, c.a, c.d, xi, eta)) << i;
        EXPECT_NEAR(static_cast<double>(xi), static_cast<double>(-e[0]), 1e-14) << i;
        EXPECT_NEAR(static_cast<double>(eta), static_cast<double>(e[1]), 1e-14) << i;
        // The way back starts from ERFA's xi and eta, not from those of Equstd, so that errors of
        // the two functions cannot cancel.
        ASSERT_TRUE(Stdequ(c.a0, c.d0, -e[0], e[1], ra, dec)) << i;
        // fmod keeps the sign, so the difference is then folded into -180 to 180: 359.9999 against
        // 0.0001 gives 359.9998, which becomes -0.0002.
        long double dra = std::fmod(ra - e[3], 360.0L);
        dra = dra > 180 ? dra - 360 : dra < -180 ? dra + 360 : dra;
        EXPECT_NEAR(static_cast<double>(dra * std::cos(c.d * 3.14159265358979L / 180)), 0, 1e-11) << i;
        EXPECT_NEAR(static_cast<double>(dec), static_cast<double>(e[4]), 1e-11) << i;
    }
    // SOFA's published values for that case (textbook sign).
    EXPECT_NEAR(static_cast<double>(out[(cases.size() - 1) * 5]), -0.01753200983236980595, 1e-9);
    EXPECT_NEAR(static_cast<double>(out[(cases.size() - 1) * 5 + 1]), 0.05962940005778712891, 1e-9);
}

TEST(AstrometryErfa, PlateSolutionOnErfaStars)
{
    // A 1530 x 1020 image of 0.009 mm pixels about (186.5625, 44.25); the
    // second row adds second-order terms, solved at order 2.
    struct Plate {
        int order;
        // k[0] to k[2] are the x, y and constant terms of xi, k[3] to k[5] those of eta; k[6] and
        // k[7] add x^2 and xy to xi, and k[8] adds y^2 to eta.
        long double k[9];
    } plates[] = {
        {1, {1.9e-4L, 2e-6L, 1e-5L, -2e-6L, 1.9e-4L, -2e-5L, 0, 0, 0}},
        {2, {1.9e-4L, 2e-6L, 1e-5L, -2e-6L, 1.9e-4L, -2e-5L, 3e-8L, -2e-8L, 4e-8L}},
    };
    const long double ra0 = 186.5625L, dec0 = 44.25L;
    for (const Plate& p : plates) {
        kp::ScopedScriptedDialogs dlg;
        TFoto foto;
        TMesureStars measurer;
        foto.MesureStars = &measurer;
        foto.SetPlateParameters(0.009L, 0.009L, 0, 0, ra0, dec0, 1530, 1020);
        std::vector<std::pair<long double, long double>> pixels;
        // Remainders scatter the stars without random numbers over x 15 to 1514 and y 10 to 1009,
        // inside the image: i = 6 gives 15 + 78 = 93 and 10 + 818 = 828.
        for (int i = 0; i < 30; ++i)
            pixels.push_back({15 + (i * 263) % 1500, 10 + (i * i * 131 + i * 17) % 1000});
        pixels.push_back({1001.25L, 77.5L}); // the object
        pixels.push_back({765, 510});        // the centre pixel
        kt::TempDir dir;
        std::string in;
        for (const auto& px : pixels) {
            long double x, y;
            foto.PixelToMm(px.first, px.second, x, y);
            in += Text(x) + " " + Text(y) + "\n";
        }
        kt::WriteFile(dir.file("px.txt"), in);
        std::vector<std::string> args = {dir.file("px.txt"), Text(ra0), Text(dec0)};
        for (long double k : p.k)
            args.push_back(Text(k));
        const std::vector<long double> sky = Numbers(kt::RunPython(kPlate, args));
        ASSERT_EQ(sky.size(), pixels.size() * 2);
        // The last two pixels, the object and the centre, stay out of the reference stars; their
        // sky positions serve only as the truth below.
        for (size_t i = 0; i + 2 < pixels.size(); ++i)
            foto.AddStar(1, "S" + std::to_string(i), pixels[i].first, pixels[i].second, sky[2 * i], sky[2 * i + 1],
                         2024, 3, 14, 1000, 12, 0);
        foto.AddStar(0, "obj", pixels[30].first, pixels[30].second, 0, 0, 2024, 3, 14, 100, 0, 0);
        foto.AddCenter();
        foto.FitOrder = p.order;
        ASSERT_EQ(foto.CalculateLinearPlateConstants(), 1);
        if (p.order == 1) {
            const long double fit[6] = {foto.a, foto.b, foto.c, foto.d, foto.e, foto.f};
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(static_cast<double>(fit[i]), static_cast<double>(p.k[i]), 1e-15) << i;
        }
        ASSERT_EQ(foto.CalculatePositions(), 1);
        EXPECT_TRUE(dlg.Messages().empty());
        if (p.order == 2) {
            // Columns x, y, x^2, xy, y^2, 1.
            const long double xs[] = {p.k[0], p.k[1], p.k[6], p.k[7], 0, p.k[2]};
            const long double ys[] = {p.k[3], p.k[4], 0, 0, p.k[8], p.k[5]};
            for (int i = 1; i <= 6; ++i) {
                EXPECT_NEAR(static_cast<double>(foto.Fit.XConst[i]), static_cast<double>(xs[i - 1]), 1e-15) << i;
                EXPECT_NEAR(static_cast<double>(foto.Fit.YConst[i]), static_cast<double>(ys[i - 1]), 1e-15) << i;
            }
        }
        // Index 30 is the object, entered after the 30 reference stars, and its truth is sky[60]
        // and sky[61]; the name check below notices a changed order.
        const TAStar& obj = *foto.Stars->OutputList[30].Star;
        ASSERT_EQ(foto.Stars->OutputList[30].Name, "obj");
        EXPECT_NEAR(static_cast<double>((obj.RA - sky[60]) * 3600 * std::cos(dec0 * 3.14159265358979L / 180)), 0, 1e-6);
        EXPECT_NEAR(static_cast<double>((obj.Dec - sky[61]) * 3600), 0, 1e-6);
        // The constant terms of 1e-5 and -2e-5 radians move the plate by about 2 and 4 arc seconds
        // from ra0 and dec0, so a centre left at its starting values would not pass here.
        EXPECT_NEAR(static_cast<double>((foto.RA0 - sky[62]) * 3600), 0, 1e-6);
        EXPECT_NEAR(static_cast<double>((foto.Dec0 - sky[63]) * 3600), 0, 1e-6);
    }
}

TEST(AstrometryErfa, GivensAgreesWithNumpyOnNoisyEquations)
{
    // Order 3, 200 noisy equations: the constants of numpy.linalg.lstsq.
    TLsqFit fit;
    // A full polynomial of order 3 in x and y has 4 * 5 / 2 = 10 terms, the count that Solve must
    // return.
    fit.SetOrder(3);
    kt::TempDir dir;
    std::string in;
    unsigned seed = 4711;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same noise on each
    // run. The remainder, 0 to 20000, becomes long double before 10000 is taken off, so it can go
    // negative: the noise runs from -1e-6 to 1e-6.
    auto noise = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (static_cast<long double>((seed >> 8) % 20001u) - 10000) * 1e-10L;
    };
    for (int r = 1; r <= 200; ++r) {
        const long double x = -18 + (r * 263 % 360) * 0.1L, y = -3.4L + (r * r * 131 % 680) * 0.01L;
        const long double X = 2e-4L * x - 1e-6L * y + 3e-9L * x * x * y + noise();
        const long double Y = 1e-6L * x + 2e-4L * y - 5e-9L * y * y * y + noise();
        fit.AddEquation(x, y, X, Y, r);
        in += Text(x) + " " + Text(y) + " " + Text(X) + " " + Text(Y) + "\n";
    }
    ASSERT_EQ(fit.Solve(200, 200), 10);
    kt::WriteFile(dir.file("eq.txt"), in);
    // The columns of A follow the order of XConst and YConst, with the constant term last; one
    // line of ten values is printed for X, then one for Y.
    const char* const script = R"(
import sys, numpy as np
rows = [[float(w) for w in l.split()] for l in open(sys.argv[1])]
A = np.array([[x, y, x*x, x*y, y*y, x**3, x*x*y, x*y*y, y**3, 1.0] for x, y, _, _ in rows])
for col in (2, 3):
    b = np.array([r[col] for r in rows])
    print(' '.join(repr(float(v)) for v in np.linalg.lstsq(A, b, rcond=None)[0]))
)";
    const std::vector<long double> ref = Numbers(kt::RunPython(script, {dir.file("eq.txt")}));
    ASSERT_EQ(ref.size(), 20u);
    for (int i = 1; i <= 10; ++i) {
        // The limit follows the degree of the term, as an error in a cubic constant weighs more:
        // at x = 18, 1e-14 * 18^3 is about 5.8e-11, beside 1.8e-11 for 1e-12 in a linear one.
        const double scale = i <= 2 ? 1e-12 : i <= 5 ? 1e-13 : i <= 9 ? 1e-14 : 1e-12;
        EXPECT_NEAR(static_cast<double>(fit.XConst[i]), static_cast<double>(ref[i - 1]), scale) << i;
        EXPECT_NEAR(static_cast<double>(fit.YConst[i]), static_cast<double>(ref[9 + i]), scale) << i;
    }
}
