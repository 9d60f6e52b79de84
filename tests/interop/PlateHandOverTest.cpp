// After "Calculate Positions- view Positions" the image window's pixel-to-sky
// model is the solved plate: every pixel has the position the plate gives a
// star there, on images of odd and of even width and height, drift scans and
// ordinary ones, both ways.
//
// The sky of each fixture comes from ERFA (python3-erfa), not from our model,
// 1.85" a pixel:
//  - a drift scan: a telescope fixed on the meridian at declination Dec0;
//    line y is read y * s solar seconds after line 0, so its right ascension
//    is RA0 plus the Greenwich sidereal angle elapsed (eraGmst06), and column
//    x lies on the hour circle at the gnomonic offset (xc - x) * pixel / F
//    (eraTpsts with xi = 0);
//  - an ordinary image: the gnomonic projection about (RA0, Dec0) of the
//    pixel offsets from (xc, yc), turned by 0.3 degrees (eraTpsts).
// The optical centre (xc, yc) of the truth is neither of the image's centres.
#include "astrometry/Foto.h"
#include "astrometry/OneStar.h"
#include "astrometry/SettAstromVar.h"
#include "astrometry/Stars.h"
#include "files/FileInfo.h"
#include "frame/FormBildausschnitt.h"
#include "frame/FrameTestSupport.h"
#include "support/TestSupport.h"

#include <QAction>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kSky = R"(
import sys, math, erfa
kind = sys.argv[1]
W, H, px, F, s, ra0, dec0, xc, yc = [float(v) for v in sys.argv[2:11]]
jd = 2460385.5
g0 = erfa.gmst06(jd, 0.0, jd, 0.0)
turn = math.radians(0.3)
for line in open(sys.argv[11]):
    x, y = [float(v) for v in line.split()]
    if kind == 'drift':
        t = y * s / 86400.0
        ra = math.radians(ra0) + (erfa.gmst06(jd, t, jd, t) - g0)
        a, d = erfa.tpsts(0.0, (xc - x) * px / F, ra, math.radians(dec0))
    else:
        X, Y = (x - xc) * px / F, (yc - y) * px / F
        xi, eta = math.cos(turn) * X - math.sin(turn) * Y, math.sin(turn) * X + math.cos(turn) * Y
        a, d = erfa.tpsts(xi, eta, math.radians(ra0), math.radians(dec0))
    print(repr(math.degrees(a) % 360.0), repr(math.degrees(d)))
)";

constexpr double PixelMm = 0.009;
constexpr double ArcsecPerPixel = 1.85;
const double FocalMm = PixelMm * 206264.806 / ArcsecPerPixel;
constexpr double Ra0 = 150.25, Dec0 = 20.5;
// The seconds of a drift-scan line: 1.85" of right ascension on the sky at Dec0.
const double LineSeconds = ArcsecPerPixel / (15 * 1.0027379 * std::cos(Dec0 * M_PI / 180));

struct Case {
    const char* name;
    int W, H;
    bool drift;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

struct Sky {
    double x, y, ra, dec;
};

std::vector<Sky> Truth(const Case& c, const std::vector<std::pair<double, double>>& pixels)
{
    kt::TempDir dir;
    std::string in;
    for (auto [x, y] : pixels)
        in += std::to_string(x) + " " + std::to_string(y) + "\n";
    kt::WriteFile(dir.file("pixels.txt"), in);
    std::istringstream out(kt::RunPython(
        kSky, {c.drift ? "drift" : "ordinary", std::to_string(c.W), std::to_string(c.H), std::to_string(PixelMm),
               std::to_string(FocalMm), std::to_string(LineSeconds), std::to_string(Ra0), std::to_string(Dec0),
               std::to_string(c.W * 0.37), std::to_string(c.H * 0.61), dir.file("pixels.txt")}));
    std::vector<Sky> sky;
    for (auto [x, y] : pixels) {
        Sky p{x, y, 0, 0};
        if (!(out >> p.ra >> p.dec))
            break;
        sky.push_back(p);
    }
    EXPECT_EQ(sky.size(), pixels.size()) << "python3 with ERFA (python3-erfa) is needed";
    return sky;
}

// Where two positions differ, in pixels of the fixture along RA (on the sky) and Dec.
std::pair<double, double> PixelsApart(long double ra, long double dec, double ra0, double dec0)
{
    const double dRa = std::remainder(static_cast<double>(ra) - ra0, 360.0) * std::cos(dec0 * M_PI / 180);
    return {dRa * 3600 / ArcsecPerPixel, (static_cast<double>(dec) - dec0) * 3600 / ArcsecPerPixel};
}

// The image of a case open in a frame, its plate given 25 reference stars
// and 5 objects at pixels of the ERFA sky. The header holds a centre some
// arc minutes off, as a telescope's setting would; an ordinary image has no
// line rate.
struct Scene {
    kt::TempDir dir;
    ft::FrameFixture f;
    TFormBildausschnitt* w = nullptr;
    std::vector<Sky> objects, probes;

    explicit Scene(const Case& c)
    {
        std::vector<std::pair<double, double>> refs, objs, probe;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                refs.emplace_back(c.W * (0.06 + 0.22 * i) + 3.3 * j, c.H * (0.05 + 0.22 * j) + 2.7 * i);
        objs = {{c.W * 0.3 + 0.25, c.H * 0.8 + 0.75},
                {c.W * 0.77, c.H * 0.15 + 0.5},
                {c.W / 2, c.H / 2},
                {12.5, c.H - 9.25},
                {c.W - 7.75, 20.5}};
        probe = {{0, 0},
                 {c.W - 1.0, 0},
                 {0, c.H - 1.0},
                 {c.W - 1.0, c.H - 1.0},
                 {c.W * 0.5, c.H * 0.5},
                 {static_cast<double>(c.W / 2), static_cast<double>(c.H / 2)},
                 {123.4, 567.8 * c.H / 2000}};
        std::vector<std::pair<double, double>> all = refs;
        all.insert(all.end(), objs.begin(), objs.end());
        all.insert(all.end(), probe.begin(), probe.end());
        all.emplace_back(c.W * 0.5, c.H * 0.5);
        const std::vector<Sky> sky = Truth(c, all);
        if (sky.size() != all.size())
            return;
        objects.assign(sky.begin() + static_cast<long>(refs.size()),
                       sky.begin() + static_cast<long>(refs.size() + objs.size()));
        probes.assign(sky.end() - static_cast<long>(probe.size()) - 1, sky.end() - 1);

        const std::string image = dir.file(std::string(c.drift ? "drift" : "image") + ".st7");
        const Sky& centre = sky.back();
        ft::WriteSbig(
            image, c.W, c.H, [](int, int) { return uint16_t(200); }, false, -1,
            [&](TFileInfo& fi) {
                fi.SetSecondsPerLine(c.drift ? LineSeconds : 0);
                fi.SetFocalLength(FocalMm / 25.4);
                fi.SetXPixelSize(PixelMm);
                fi.SetYPixelSize(PixelMm);
                fi.SetRightAscension(centre.ra + 1.5 / 60 / std::cos(centre.dec * M_PI / 180));
                fi.SetDeclination(centre.dec - 1.0 / 60);
            });
        f.Open({image});
        w = f.Windows().at(0);
        EXPECT_EQ(w->Foto->DriftScan, c.drift ? 1 : 0);
        w->SettAstromVar->KindOfFit = 1; // the window's model takes the linear constants
        for (size_t i = 0; i < refs.size(); ++i)
            w->Foto->AddStar(1, "R" + std::to_string(i), sky[i].x, sky[i].y, sky[i].ra, sky[i].dec, 0, 0, 0, 1000, 12,
                             0);
        for (size_t i = 0; i < objects.size(); ++i)
            w->Foto->AddStar(0, "O" + std::to_string(i), objects[i].x, objects[i].y, 0, 0, 2024, 3, 15.5L + 0.01L * i,
                             1000, 0, 0);
        f.dialogs.Reset();
    }

    void CalculatePositions() { w->findChild<QAction*>("CalculatePositions1")->trigger(); }
    // The window's position of a pixel, as its cursor, Guide link, scrolling and centres read it.
    int PixelToSky(double x, double y, long double& ra, long double& dec) const
    {
        return CataloguePixelToSky(*w->OneStar, ScanEquator(w->Bild->FileInfo), x, y, ra, dec);
    }
};

class PlateHandOver : public testing::TestWithParam<Case> {};

TEST_P(PlateHandOver, TheWindowsPixelsHaveThePlatesPositions)
{
    Scene s(GetParam());
    ASSERT_FALSE(s.probes.empty());
    s.CalculatePositions();
    ASSERT_EQ(s.w->OneStar->GetPlate(), 1);
    ASSERT_LT(s.w->Foto->MeanError, 0.01L);

    // The plate's own positions of the objects: the window gives each pixel the same.
    std::map<std::string, const TAStarOutput*> out;
    for (const TOutputEntry& e : s.w->Foto->Stars->OutputList)
        out[e.Name] = e.Star.get();
    for (size_t i = 0; i < s.objects.size(); ++i) {
        const Sky& o = s.objects[i];
        SCOPED_TRACE("object at " + std::to_string(o.x) + ", " + std::to_string(o.y));
        const TAStarOutput* plate = out["O" + std::to_string(i)];
        ASSERT_NE(plate, nullptr);
        long double ra = 0, dec = 0;
        ASSERT_EQ(s.PixelToSky(o.x, o.y, ra, dec), 1);
        const auto [dRa, dDec] = PixelsApart(ra, dec, static_cast<double>(plate->RA), static_cast<double>(plate->Dec));
        EXPECT_NEAR(dRa, 0, 0.01);
        EXPECT_NEAR(dDec, 0, 0.01);
    }

    // Against ERFA's sky, from the pixel and back to it (the marks of
    // catalogue stars), 0.01 pixel in each direction.
    std::vector<Sky> all = s.objects;
    all.insert(all.end(), s.probes.begin(), s.probes.end());
    for (const Sky& p : all) {
        SCOPED_TRACE("pixel " + std::to_string(p.x) + ", " + std::to_string(p.y));
        long double ra = 0, dec = 0;
        ASSERT_EQ(s.PixelToSky(p.x, p.y, ra, dec), 1);
        const auto [dRa, dDec] = PixelsApart(ra, dec, p.ra, p.dec);
        EXPECT_NEAR(dRa, 0, 0.01);
        EXPECT_NEAR(dDec, 0, 0.01);
        long double x = 0, y = 0;
        ASSERT_EQ(CatalogueSkyToPixel(*s.w->OneStar, ScanEquator(s.w->Bild->FileInfo), p.ra, p.dec, x, y), 1);
        EXPECT_NEAR(static_cast<double>(x), p.x, 0.01);
        EXPECT_NEAR(static_cast<double>(y), p.y, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(OddAndEven, PlateHandOver,
                         testing::Values(Case{"DriftScanOdd", 1023, 1999, true},
                                         Case{"DriftScanEven", 1024, 2000, true}, Case{"OrdinaryOdd", 765, 511, false},
                                         Case{"OrdinaryEven", 766, 512, false}),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(PlateHandOver, NeverUsingPlateConstantsKeepsTheOneStarModel)
{
    Scene s(Case{"DriftScanOdd", 1023, 1999, true});
    ASSERT_FALSE(s.probes.empty());
    s.w->SettAstromVar->NeverUsePlateConstants = 1;
    std::vector<std::pair<long double, long double>> before;
    for (const Sky& p : s.probes) {
        long double ra = 0, dec = 0;
        ASSERT_EQ(s.PixelToSky(p.x, p.y, ra, dec), 1);
        before.emplace_back(ra, dec);
    }
    s.CalculatePositions();
    ASSERT_EQ(s.w->Foto->NumberOfRefStars, 25); // a plate was solved
    EXPECT_EQ(s.w->OneStar->GetPlate(), 0);
    for (size_t i = 0; i < s.probes.size(); ++i) {
        long double ra = 0, dec = 0;
        ASSERT_EQ(s.PixelToSky(s.probes[i].x, s.probes[i].y, ra, dec), 1);
        EXPECT_EQ(ra, before[i].first) << i;
        EXPECT_EQ(dec, before[i].second) << i;
    }
}

} // namespace
