// The whole astrometry road of the image window on a synthetic drift scan:
// reference stars typed in through "Add Reference Star", an object through
// "Add Object to mesure", "Calculate Positions- view Positions", the report
// list and the 80-column line of "Create Report".
//
// The sky of the fixture comes from ERFA (python3-erfa), not from our model:
// a telescope fixed on the meridian at declination Dec0; image line y is read
// y * s solar seconds after line 0, so its right ascension is RA0 plus the
// Greenwich sidereal angle elapsed (eraGmst06); column x lies on the hour
// circle at the gnomonic offset (x - W/2) * pixel / F (eraTpsts with xi = 0).
#include "astrometry/Foto.h"
#include "astrometry/OneStar.h"
#include "astrometry/SettAstromVar.h"
#include "astrometry/Stars.h"
#include "astrometry/forms/FormAstrometrie.h"
#include "astrometry/forms/FormSettAstrom.h"
#include "files/FileInfo.h"
#include "frame/FormBildausschnitt.h"
#include "frame/FrameTestSupport.h"
#include "frame/ImageView.h"
#include "measure/MesureStars.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"
#include "report/forms/ReportForm1.h"
#include "support/TestSupport.h"
#include "synthetic/SampleSky.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <fitsio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

// A drift scan: its geometry, the start of its first line and its sky.
struct Scan {
    int W = 300, H = 400;
    double PixelMm = 0.009, FocalMm = 2000, SecondsPerLine = 0.0657;
    std::string Date = "03/15/24", Time = "22:10:05";
    int Exposure = 3000; // hundredths of a second
    int Sky = 200;
    double Noise = 0;   // standard deviation of the sky, counts
    double Sigma = 1.4; // of the stars' Gaussian, pixels
    uint64_t Seed = 1;
    double CentreRa = 1000, CentreDec = 1000; // the header's centre, degrees; 1000: none
    int CentreTurns = 0;                      // whole turns added to the centre's RA as the header writes it
};

constexpr double RaStart = 150.25, Dec0 = 20.5;
const Scan kRoad;

const char* const kTruth = R"(
import sys, math, erfa
W, H, px, F, s, ra0, dec0 = [float(v) for v in sys.argv[1:8]]
jd = 2460385.5
g0 = erfa.gmst06(jd, 0.0, jd, 0.0)
for line in open(sys.argv[8]):
    x, y = [float(v) for v in line.split()]
    t = y * s / 86400.0
    ra = math.radians(ra0) + (erfa.gmst06(jd, t, jd, t) - g0)
    eta = (x - W / 2) * px / F
    a, d = erfa.tpsts(0.0, eta, ra, math.radians(dec0))
    print(repr(math.degrees(a) % 360.0), repr(math.degrees(d)))
)";

struct Star {
    double x, y;
    std::string ra, dec; // the typed texts, from python
};

std::vector<Star> RunTruth(const char* script, std::vector<std::string> args,
                           const std::vector<std::pair<double, double>>& pixels)
{
    kt::TempDir dir;
    std::string in;
    for (auto [x, y] : pixels)
        in += std::to_string(x) + " " + std::to_string(y) + "\n";
    kt::WriteFile(dir.file("pixels.txt"), in);
    args.push_back(dir.file("pixels.txt"));
    std::istringstream lines(kt::RunPython(script, args));
    std::vector<Star> stars;
    for (auto [x, y] : pixels) {
        Star s{x, y, "", ""};
        lines >> s.ra >> s.dec;
        stars.push_back(s);
    }
    EXPECT_EQ(stars.size(), pixels.size());
    return stars;
}

std::vector<Star> Truth(const std::vector<std::pair<double, double>>& pixels)
{
    return RunTruth(kTruth,
                    {std::to_string(kRoad.W), std::to_string(kRoad.H), std::to_string(kRoad.PixelMm),
                     std::to_string(kRoad.FocalMm), std::to_string(kRoad.SecondsPerLine), std::to_string(RaStart),
                     std::to_string(Dec0)},
                    pixels);
}

// A star of the image: its pixel and its peak above the sky.
struct Spot {
    double x, y, peak;
};

// The pixels of a scan: the sky with Gaussian noise from the scan's seed, and
// Gaussian stars sampled at the pixel centres.
std::vector<uint16_t> Render(const Scan& scan, const std::vector<Spot>& spots)
{
    std::vector<double> v(static_cast<size_t>(scan.W) * scan.H, scan.Sky);
    if (scan.Noise > 0) {
        kf::Random rnd(scan.Seed);
        for (double& p : v) {
            const double u1 = std::max(rnd.Uniform(), 1e-300), u2 = rnd.Uniform();
            p += scan.Noise * std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
        }
    }
    const int reach = static_cast<int>(std::ceil(8 * scan.Sigma));
    for (const Spot& s : spots)
        for (int y = std::max(0, static_cast<int>(s.y) - reach);
             y <= std::min(scan.H - 1, static_cast<int>(s.y) + reach); ++y)
            for (int x = std::max(0, static_cast<int>(s.x) - reach);
                 x <= std::min(scan.W - 1, static_cast<int>(s.x) + reach); ++x)
                v[static_cast<size_t>(y) * scan.W + x] +=
                    s.peak * std::exp(-((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y)) / (2 * scan.Sigma * scan.Sigma));
    std::vector<uint16_t> pixels(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        pixels[i] = static_cast<uint16_t>(std::clamp(std::lround(v[i]), 0L, 65535L));
    return pixels;
}

// A drift scan as an ST-7 file: the header of the scan, then the pixels.
void WriteDriftScan(const std::string& path, const Scan& scan, const std::vector<uint16_t>& pixels)
{
    TFileInfo fi;
    fi.SetWidth(scan.W);
    fi.SetHeight(scan.H);
    fi.SetBackground(scan.Sky);
    fi.SetRange(2000);
    fi.SetXPixelSize(scan.PixelMm);
    fi.SetYPixelSize(scan.PixelMm);
    fi.SetFocalLength(scan.FocalMm / 25.4);
    fi.SetNote("Sekunden je Reihe " + std::to_string(scan.SecondsPerLine));
    fi.SetShiftime(scan.SecondsPerLine);
    fi.SetDate(scan.Date);
    fi.SetTime(scan.Time);
    fi.SetExposure(scan.Exposure);
    if (scan.CentreRa < 600) {
        fi.SetRightAscension(scan.CentreRa);
        fi.SetDeclination(scan.CentreDec);
        // As some control programs write it: below 0 or past 360.
        if (scan.CentreTurns != 0)
            fi.SetItem("Right_ascension", kf::Fixed(scan.CentreRa + 360.0 * scan.CentreTurns, 0, 10));
    }
    ASSERT_EQ(fi.WriteFileInfo(path, 1), 0);
    std::string bytes;
    bytes.reserve(pixels.size() * 2);
    for (const uint16_t p : pixels) {
        bytes += static_cast<char>(p & 0xFF);
        bytes += static_cast<char>(p >> 8);
    }
    kp::TFile f;
    ASSERT_TRUE(f.Open(path, kp::TFile::Mode::ReadWrite));
    ASSERT_TRUE(f.WriteExactAt(TFileInfo::SbigHeaderSize, bytes.data(), bytes.size()));
}

// A drift scan with a flat sky of 200 and Gaussian stars at the given pixels.
void WriteDriftScan(const std::string& path, const std::vector<std::pair<double, double>>& stars)
{
    std::vector<Spot> spots;
    for (auto [x, y] : stars)
        spots.push_back({x, y, 6000});
    WriteDriftScan(path, kRoad, Render(kRoad, spots));
}

// A right-click on the picture, then the pop-up's entry with that caption.
void RightClickChoose(TFormBildausschnitt& w, int x, int y, const char* caption)
{
    QTest::mousePress(w.Image1, Qt::RightButton, {}, QPoint(x, y));
    w.PopupMenu1->hide();
    QTest::mouseRelease(w.Image1, Qt::RightButton, {}, QPoint(x, y));
    for (QAction* a : w.PopupMenu1->actions())
        if (a->text() == QString::fromLatin1(caption)) {
            ASSERT_TRUE(a->isEnabled()) << caption;
            a->trigger();
            return;
        }
    FAIL() << caption;
}

void Trigger(TFormBildausschnitt& w, const char* name)
{
    QAction* a = w.findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    ASSERT_TRUE(a->isEnabled()) << name;
    a->trigger();
}

// Angle text "d m s" to degrees, the sign of the first field applying to all.
double Sexagesimal(const std::string& text)
{
    std::istringstream in(text);
    std::string d;
    double m = 0, s = 0;
    in >> d >> m >> s;
    const double v = std::fabs(std::stod(d)) + m / 60 + s / 3600;
    return d.find('-') != std::string::npos ? -v : v;
}

// The 80-column lines of "Create Report", one for each object of the report list.
std::vector<std::string> ReportLines(ft::FrameFixture& f, TFormBildausschnitt& w)
{
    std::vector<std::string> lines;
    Trigger(w, "CreateReport1");
    TReportForm1* report = f.frame->ReportForm1;
    EXPECT_NE(report, nullptr);
    if (!report)
        return lines;
    report->Button4Click();
    for (int i = 0; i < report->ListBox1->count(); ++i) {
        report->ListBox1->clearSelection();
        report->ListBox1->item(i)->setSelected(true);
        report->ListBox1Click();
        lines.push_back(kp::FromQ(report->Edit12->text()));
    }
    return lines;
}

// How far a report line's position lies from the truth, arc seconds in RA (on
// the sky) and Dec.
std::pair<double, double> LineOffTruth(const std::string& line, const Star& truth)
{
    //                 1         2         3         4         5         6         7         8
    //        12345678901234567890123456789012345678901234567890123456789012345678901234567890
    EXPECT_EQ(line.size(), 80u) << line;
    if (line.size() != 80)
        return {1e9, 1e9};
    const double ra = Sexagesimal(line.substr(32, 12)) * 15, dec = Sexagesimal(line.substr(44, 12));
    const double oRa = std::stod(truth.ra), oDec = std::stod(truth.dec);
    return {(ra - oRa) * std::cos(oDec * M_PI / 180) * 3600, (dec - oDec) * 3600};
}

// "Create Report" for the one object of the report list: its line within
// arcsec of the truth in each coordinate.
void ExpectReportLineNear(ft::FrameFixture& f, TFormBildausschnitt& w, const Star& truth, double arcsec)
{
    const std::vector<std::string> lines = ReportLines(f, w);
    ASSERT_EQ(lines.size(), 1u);
    const auto [dRa, dDec] = LineOffTruth(lines[0], truth);
    EXPECT_LT(std::fabs(dRa), arcsec) << lines[0];
    EXPECT_LT(std::fabs(dDec), arcsec) << lines[0];
}

TEST(AstrometryRoad, TypedReferenceStarsGiveTheObjectsReportLine)
{
    const std::vector<std::pair<double, double>> refs = {{40.3, 50.7},   {250.2, 60.1},  {150.6, 30.4},  {60.8, 200.2},
                                                         {240.5, 210.9}, {100.1, 330.6}, {200.7, 350.3}, {30.4, 370.8},
                                                         {270.9, 300.2}, {120.3, 130.5}};
    const std::pair<double, double> object{175.35, 255.65};
    std::vector<std::pair<double, double>> all = refs;
    all.push_back(object);
    all.push_back({kRoad.W / 2, kRoad.H / 2}); // the plate centre
    const std::vector<Star> truth = Truth(all);
    ASSERT_EQ(truth.size(), all.size());

    kt::TempDir dir;
    const std::string image = dir.file("drift.st7");
    std::vector<std::pair<double, double>> planted = refs;
    planted.push_back(object);
    WriteDriftScan(image, planted);

    ft::FrameFixture f;
    f.Open({image});
    ASSERT_EQ(f.Windows().size(), 1u);
    TFormBildausschnitt& w = *f.Windows()[0];
    ASSERT_NEAR(w.Bild->FileInfo.GetSecondsPerLine(), kRoad.SecondsPerLine, 1e-9);

    for (size_t i = 0; i < refs.size(); ++i) {
        f.dialogs.inputAnswers = {truth[i].dec, truth[i].ra, "R" + std::to_string(i)};
        RightClickChoose(w, static_cast<int>(std::lround(refs[i].first)), static_cast<int>(std::lround(refs[i].second)),
                         "Add Reference Star");
        ASSERT_TRUE(f.dialogs.inputAnswers.empty()) << i;
    }
    ASSERT_EQ(w.Foto->Stars->StarList.size(), refs.size());

    f.dialogs.inputAnswers = {"1234"};
    f.dialogs.boxAnswers = {kp::mrNo}; // not yet to the report list
    RightClickChoose(w, 175, 256, "Add Object to mesure");
    ASSERT_EQ(w.Foto->Stars->StarList.size(), refs.size() + 1);

    f.dialogs.Reset();
    Trigger(w, "CalculatePositions1");
    ASSERT_NE(f.frame->FormAstrometrie, nullptr);
    EXPECT_TRUE(f.frame->FormAstrometrie->isVisible());
    EXPECT_EQ(kp::FromQ(f.frame->FormAstrometrie->windowTitle()), "Astrometrie , File :" + image);
    EXPECT_EQ(f.frame->FormAstrometrie->Lines(), w.Foto->Results.Lines());
    EXPECT_FALSE(w.Foto->Results.Lines().empty());
    ASSERT_EQ(f.frame->ReportList.size(), 1u);
    EXPECT_EQ(f.frame->ReportList[0]->ObjectName, "1234");
    EXPECT_LT(w.Foto->MeanError, 0.3L);

    // The header took the computed centre: the plate centre pixel's truth within 0.3".
    const double cRa = std::stod(truth.back().ra), cDec = std::stod(truth.back().dec);
    EXPECT_NEAR(w.Bild->FileInfo.GetRightAscension(), cRa, 0.3 / 3600 / std::cos(cDec * M_PI / 180));
    EXPECT_NEAR(w.Bild->FileInfo.GetDeclination(), cDec, 0.3 / 3600);

    ExpectReportLineNear(f, w, truth[refs.size()], 0.3);
}

// ---------------------------------------------------------------- a faint field of 2025

// A fixed telescope at declination +20.5 of date on a night of 2025: 1530
// columns of 2" and 8430 lines, 5 degrees of right ascension. Line y is
// exposed, at its middle, at t(y): the header's start, then half the lines
// the exposure spans, then one line time a line. Its right ascension of date
// is the centre line's plus the apparent sidereal angle elapsed since
// (eraGst06a), the declination of date that of the telescope plus the
// gnomonic offset of the column; both go back to J2000 through the
// precession-nutation matrix of t(y) (eraPnm06a), star by star.
const char* const kTruthOfDate = R"(
import sys, math, erfa
W, H, px, F, s, n, rac, decc = [float(v) for v in sys.argv[1:9]]
y0, m0, d0, h0, mi0, s0 = [int(v) for v in sys.argv[9:15]]
j1, j2 = erfa.dtf2d('UTC', y0, m0, d0, h0, mi0, s0)
def t(y):
    return j1, j2 + (n * 0.5 * s + (y - n) * s) / 86400.0
c1, c2 = t(H / 2)
g0 = erfa.gst06a(c1, c2, c1, c2)
for line in open(sys.argv[15]):
    x, y = [float(v) for v in line.split()]
    a1, a2 = t(y)
    ra = math.radians(rac) + (erfa.gst06a(a1, a2, a1, a2) - g0)
    dec = math.radians(decc) + math.atan((W / 2 - x) * px / F)
    a, d = erfa.c2s(erfa.trxp(erfa.pnm06a(a1, a2), erfa.s2c(ra, dec)))
    print(repr(math.degrees(erfa.anp(a))), repr(math.degrees(d)))
)";

// The peak of a star whose flux has the given S/N against the sky's noise
// over its noise-equivalent area (4 pi sigma^2).
double PeakOfSnr(const Scan& scan, double snr)
{
    const double flux = snr * scan.Noise * std::sqrt(4 * M_PI) * scan.Sigma;
    return flux / (2 * M_PI * scan.Sigma * scan.Sigma);
}

// Cells of 26 x 26 pixels in a random order, one star at most to a cell, in
// its middle 10 x 10.
struct CellPlacer {
    static constexpr int Cell = 26;
    kf::Random& rnd;
    int cellsX;
    std::vector<int> cells;
    size_t next = 0;
    CellPlacer(const Scan& scan, kf::Random& r) : rnd(r), cellsX(scan.W / Cell)
    {
        cells.resize(static_cast<size_t>(cellsX) * (scan.H / Cell));
        for (size_t k = 0; k < cells.size(); ++k)
            cells[k] = static_cast<int>(k);
        for (size_t k = cells.size() - 1; k > 0; --k)
            std::swap(cells[k], cells[static_cast<size_t>(rnd.Next() % (k + 1))]);
    }
    // The two draws in the order the compiler gives the arguments of make_pair,
    // as the faint field was drawn.
    std::pair<double, double> Place()
    {
        const int c = cells.at(next++);
        return std::make_pair((c % cellsX) * Cell + 8 + 10 * rnd.Uniform(),
                              (c / cellsX) * Cell + 8 + 10 * rnd.Uniform());
    }
    // Column first, then line: the same field from every compiler.
    std::pair<double, double> PlaceInOrder()
    {
        const int c = cells.at(next++);
        const double x = (c % cellsX) * Cell + 8 + 10 * rnd.Uniform();
        const double y = (c / cellsX) * Cell + 8 + 10 * rnd.Uniform();
        return {x, y};
    }
    // The middle of the next cell, left without a star.
    std::pair<double, double> Empty()
    {
        const int c = cells.at(next++);
        return {(c % cellsX) * Cell + Cell / 2.0, (c / cellsX) * Cell + Cell / 2.0};
    }
};

// A drift scan of 2025 and its catalogue: stars one to a cell, numbered as
// the GSC numbers them, and the J2000 positions of its pixels from ERFA.
struct CatalogueField {
    static constexpr int Cell = CellPlacer::Cell;
    Scan scan;
    std::string rac = "150.25";  // the centre line's right ascension of date, degrees
    std::vector<Spot> catalogue; // catalogue stars
    std::vector<bool> imaged;    // false: no light in the image
    std::vector<double> mag;
    std::vector<Star> catalogueSky; // J2000, rounded to what a region row holds
    std::vector<int> region, number;
    kt::TempDir dir;
    std::string image;
    std::vector<uint16_t> pixels;

    // The J2000 positions of pixels, from ERFA.
    std::vector<Star> SkyAt(const std::vector<std::pair<double, double>>& pixels) const
    {
        const double chipLines = std::floor(scan.Exposure / 100.0 / scan.SecondsPerLine + 0.5);
        return RunTruth(kTruthOfDate,
                        {std::to_string(scan.W), std::to_string(scan.H), std::to_string(scan.PixelMm),
                         std::to_string(scan.FocalMm), std::to_string(scan.SecondsPerLine), std::to_string(chipLines),
                         rac, "20.5", "2025", "2", "20", "23", "40", "0"},
                        pixels);
    }

    // The J2000 sky of the catalogue stars (rounded to what a region row
    // holds), of the objects and of the image's centre, from ERFA. The header
    // holds the centre as a solved plate writes it, in J2000.
    void TakeSky(const std::vector<Spot>& objects, std::vector<Star>& objectSky, Star& centreSky)
    {
        std::vector<std::pair<double, double>> asked;
        for (const Spot& c : catalogue)
            asked.emplace_back(c.x, c.y);
        for (const Spot& o : objects)
            asked.emplace_back(o.x, o.y);
        asked.emplace_back(scan.W * 0.5, scan.H * 0.5);
        std::vector<Star> sky = SkyAt(asked);
        if (sky.size() != asked.size())
            throw std::runtime_error("no truth from ERFA");
        centreSky = sky.back();
        objectSky.assign(sky.begin() + static_cast<long>(catalogue.size()), sky.end() - 1);
        sky.resize(catalogue.size());
        for (Star& st : sky) {
            st.ra = kf::Fixed(std::stod(st.ra), 0, 5);
            st.dec = kf::Fixed(std::stod(st.dec), 0, 5);
        }
        catalogueSky = sky;
        scan.CentreRa = std::stod(centreSky.ra);
        scan.CentreDec = std::stod(centreSky.dec);
    }

    // GSC numbers: by region, in the order of right ascension.
    void NumberByRegion()
    {
        const std::vector<kf::IndexRegion> regions = kf::SyntheticRegions();
        std::vector<size_t> order(catalogue.size());
        for (size_t k = 0; k < order.size(); ++k) {
            order[k] = k;
            region.push_back(kf::RegionOf(regions, std::stod(catalogueSky[k].ra), std::stod(catalogueSky[k].dec)));
        }
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return region[a] != region[b] ? region[a] < region[b]
                                          : std::stod(catalogueSky[a].ra) < std::stod(catalogueSky[b].ra);
        });
        number.assign(catalogue.size(), 0);
        for (size_t i = 0; i < order.size(); ++i)
            number[order[i]] = i > 0 && region[order[i - 1]] == region[order[i]] ? number[order[i - 1]] + 1 : 1;
    }

    std::string GscName(size_t k) const { return "GSC " + std::to_string(region[k]) + " " + std::to_string(number[k]); }

    static std::pair<int, int> CellOf(double x, double y)
    {
        return {static_cast<int>(x) / Cell, static_cast<int>(y) / Cell};
    }

    // The USNO-A zone of Dec +15 to +22.5 with the catalogue's stars, sorted by RA.
    void WriteUsnoZone(const std::string& folder) const
    {
        std::vector<kf::UsnoRecord> usno;
        for (size_t k = 0; k < catalogue.size(); ++k) {
            const int m10 = static_cast<int>(std::lround(mag[k] * 10));
            usno.push_back({static_cast<int32_t>(std::lround(std::stod(catalogueSky[k].ra) * 360000)),
                            static_cast<int32_t>(std::lround((std::stod(catalogueSky[k].dec) + 90) * 360000)),
                            kf::UsnoMagWord(m10, m10)});
        }
        std::sort(usno.begin(), usno.end(),
                  [](const kf::UsnoRecord& a, const kf::UsnoRecord& b) { return a.ra < b.ra; });
        std::string bytes;
        for (const kf::UsnoRecord& r : usno)
            kf::AppendUsno(bytes, r);
        std::filesystem::create_directories(folder);
        kf::WriteBytes(folder + "/ZONE1050.CAT", bytes);
        kf::WriteBytes(folder + "/ZONE1050.ACC", kf::UsnoAcc(usno));
    }

    // The region files of the catalogue, as the cache holds them.
    void WriteCatalogue(const std::string& gscFolder) const
    {
        kf::WriteBytes(gscFolder + "/index1.dat", kf::IndexBytes(kf::SyntheticRegions()));
        std::map<int, std::vector<kf::GscRow>> rows;
        for (size_t k = 0; k < catalogue.size(); ++k) {
            kf::GscRow r;
            r.number = number[k];
            r.ra = std::stod(catalogueSky[k].ra);
            r.dec = std::stod(catalogueSky[k].dec);
            r.posError = 0.2;
            r.mag = mag[k];
            rows[region[k]].push_back(r);
        }
        for (auto& [n, list] : rows) {
            std::sort(list.begin(), list.end(),
                      [](const kf::GscRow& a, const kf::GscRow& b) { return a.number < b.number; });
            std::string digits = std::to_string(n);
            digits.insert(0, 4 - digits.size(), '0');
            const std::string file = kf::RegionFile(list, n);
            kf::WriteBytes(gscFolder + "/" + digits + ".gsc", file);
            kf::WriteBytes(gscFolder + "/" + digits + ".gsa", file);
        }
    }
};

struct FaintField : CatalogueField {
    std::vector<Spot> faint;
    std::vector<int> faintSnr;
    std::vector<Spot> objects;          // faint objects of S/N 20, not in the catalogue
    std::pair<double, double> emptySky; // the middle of a cell without a star
    std::vector<Star> objectSky;
    Star centreSky;

    FaintField()
    {
        scan.W = 1530;
        scan.H = 8430;
        scan.PixelMm = 0.009;
        scan.FocalMm = 36.5 * 25.4; // 2.0" a pixel
        scan.SecondsPerLine = 0.14196;
        scan.Date = "02/20/25";
        scan.Time = "23:40:00";
        scan.Exposure = 7240; // 510 lines of the chip
        scan.Sky = 1000;
        scan.Noise = 10;
        scan.Sigma = 1.1;
        scan.Seed = 20250220;

        // One star at most to a cell of 26 x 26 pixels, in its middle 10 x 10:
        // 16 pixels or more apart, so that no star's light reaches another's
        // box or the ring around it.
        kf::Random rnd(7);
        CellPlacer cells(scan, rnd);
        auto place = [&] { return cells.Place(); };
        for (int k = 0; k < 700; ++k) {
            const auto [x, y] = place();
            const double snr = 40 * std::pow(10.0, rnd.Uniform());
            catalogue.push_back({x, y, PeakOfSnr(scan, snr)});
            imaged.push_back(k % 10 != 0);
            mag.push_back(std::round((15.5 - 2.5 * std::log10(snr / 40)) * 100) / 100);
        }
        // Enough faint stars that a bias of 0.02 px is three times the
        // standard error of the mean of the noisiest method.
        for (auto [snr, count] : {std::pair{10, 8000}, std::pair{20, 4000}})
            for (int k = 0; k < count; ++k) {
                const auto [x, y] = place();
                faint.push_back({x, y, PeakOfSnr(scan, snr)});
                faintSnr.push_back(snr);
            }
        emptySky = cells.Empty();
        while (objects.size() < 8) {
            const auto [ox, oy] = place();
            if (oy > 1000 && ox > 100 && ox < scan.W - 100)
                objects.push_back({ox, oy, PeakOfSnr(scan, 20)});
        }

        TakeSky(objects, objectSky, centreSky);

        std::vector<Spot> spots = faint;
        for (size_t k = 0; k < catalogue.size(); ++k)
            if (imaged[k])
                spots.push_back(catalogue[k]);
        spots.insert(spots.end(), objects.begin(), objects.end());
        pixels = Render(scan, spots);
        image = dir.file("faint2025.st7");
        WriteDriftScan(image, scan, pixels);

        NumberByRegion();
    }
};

const FaintField& Field()
{
    static const FaintField field;
    return field;
}

// A program folder of its own: the shipped settings and the field's catalogue.
class FieldHome {
public:
    explicit FieldHome(const CatalogueField& field)
    {
        if (const char* h = std::getenv("KESTRAVA_HOME"))
            old_ = h;
        ::setenv("KESTRAVA_HOME", dir.path().c_str(), 1);
        kp::ResetProgramFolder();
        std::filesystem::create_directories(dir.file("set"));
        std::filesystem::create_directories(dir.file("GSC"));
        for (const char* f : {"settast.ini", "drivegsclist.ini", "driveUSNOList.ini"})
            std::filesystem::copy_file(std::string(KESTRAVA_SOURCE_DIR) + "/data/set/" + f,
                                       dir.file(std::string("set/") + f));
        field.WriteCatalogue(dir.file("GSC"));
        field.WriteUsnoZone(dir.file("sample/catalogue/usno"));
    }
    ~FieldHome()
    {
        if (old_.empty())
            ::unsetenv("KESTRAVA_HOME");
        else
            ::setenv("KESTRAVA_HOME", old_.c_str(), 1);
        kp::ResetProgramFolder();
    }
    FieldHome(const FieldHome&) = delete;
    FieldHome& operator=(const FieldHome&) = delete;
    kt::TempDir dir;

private:
    std::string old_;
};

// Bias and scatter of measured positions against the truth, pixels.
struct Scatter {
    int n = 0;
    double sx = 0, sy = 0, sq = 0;
    void Add(double dx, double dy)
    {
        ++n;
        sx += dx;
        sy += dy;
        sq += dx * dx + dy * dy;
    }
    double BiasX() const { return n ? sx / n : 0; }
    double BiasY() const { return n ? sy / n : 0; }
    double Rms() const { return n ? std::sqrt(sq / (2 * n)) : 0; } // per axis
};

// source-extractor's windowed centroids of the field, in our pixel
// coordinates, by the cell they lie in.
std::map<std::pair<int, int>, std::pair<double, double>> SourceExtractor(const FaintField& field,
                                                                         const kt::TempDir& dir)
{
    const std::string fits = dir.file("field.fits");
    int status = 0;
    fitsfile* f = nullptr;
    fits_create_file(&f, fits.c_str(), &status);
    long axes[2] = {field.scan.W, field.scan.H};
    fits_create_img(f, USHORT_IMG, 2, axes, &status);
    std::vector<unsigned short> px(field.pixels.begin(), field.pixels.end());
    fits_write_img(f, TUSHORT, 1, static_cast<LONGLONG>(px.size()), px.data(), &status);
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0);
    kt::WriteFile(dir.file("field.param"), "XWIN_IMAGE\nYWIN_IMAGE\nFLAGS\n");
    kt::WriteFile(dir.file("field.conv"), "CONV NORM\n1 2 1\n2 4 2\n1 2 1\n");
    std::string defaults;
    EXPECT_EQ(kt::RunTool("/usr/bin/source-extractor", {"-d"}, &defaults), 0);
    kt::WriteFile(dir.file("field.sex"), defaults);
    const std::string catalogue = dir.file("field.cat");
    std::string out, err;
    const int rc = kt::RunTool("/usr/bin/source-extractor",
                               {fits,
                                "-c",
                                dir.file("field.sex"),
                                "-CATALOG_NAME",
                                catalogue,
                                "-CATALOG_TYPE",
                                "ASCII",
                                "-PARAMETERS_NAME",
                                dir.file("field.param"),
                                "-FILTER_NAME",
                                dir.file("field.conv"),
                                "-DETECT_THRESH",
                                "1.5",
                                "-DETECT_MINAREA",
                                "5",
                                "-BACK_SIZE",
                                "64",
                                "-SATUR_LEVEL",
                                "64000",
                                "-VERBOSE_TYPE",
                                "QUIET",
                                "-CHECKIMAGE_TYPE",
                                "NONE"},
                               &out, &err);
    EXPECT_EQ(rc, 0) << err;
    std::map<std::pair<int, int>, std::pair<double, double>> found;
    std::istringstream in(kt::ReadFile(catalogue));
    double x = 0, y = 0;
    int flags = 0;
    while (in >> x >> y >> flags)
        found[FaintField::CellOf(x - 1, y - 1)] = {x - 1, y - 1}; // FITS pixels count from 1
    return found;
}

TEST(FaintField, FaintStarsAreMeasuredWithoutBiasBesideSourceExtractor)
{
    const FaintField& field = Field();
    kt::TempDir dir;
    const auto extracted = SourceExtractor(field, dir);
    ASSERT_GT(extracted.size(), field.faint.size());

    // Where the commands start: the pixel of a click or a prediction, within a
    // pixel of the star, then the pre-centring pass.
    kf::Random rnd(99);
    std::vector<std::pair<int, int>> starts;
    for (const Spot& s : field.faint)
        starts.emplace_back(static_cast<int>(std::lround(s.x)) + rnd.Between(-1, 1),
                            static_cast<int>(std::lround(s.y)) + rnd.Between(-1, 1));

    for (int snr : {10, 20}) {
        Scatter ours[2], theirs, both[2];
        int measured[2] = {0, 0}, fellBack = 0, count = 0;
        for (size_t k = 0; k < field.faint.size(); ++k) {
            if (field.faintSnr[k] != snr)
                continue;
            ++count;
            const Spot& s = field.faint[k];
            const std::pair<double, double>* near = nullptr;
            const auto cell = extracted.find(FaintField::CellOf(s.x, s.y));
            if (cell != extracted.end() && std::hypot(cell->second.first - s.x, cell->second.second - s.y) < 1.5)
                near = &cell->second;
            if (near)
                theirs.Add(near->first - s.x, near->second - s.y);
            for (int which = 0; which < 2; ++which) {
                // The shipped settings: method 0, box 11, square-aperture photometry; and the PSF fit.
                TMesureStars m;
                m.SetBand(field.pixels.data(), field.scan.W, field.scan.H, 0, static_cast<int>(field.pixels.size()));
                m.BoxSize = 11;
                m.Background = field.scan.Sky;
                m.Saturation = 64000;
                m.Aperture = 7;
                m.Annulus = 4;
                m.UseAperturePhotometry = which == 0 ? 1 : 0;
                m.MesureMethod = which == 0 ? 0 : 1;
                m.PreCentre = 1;
                long double X = 0, Y = 0, I = 0;
                if (m.Mesure(starts[k].first, starts[k].second, X, Y, I) != 1)
                    continue;
                ++measured[which];
                // The PSF method tells of a failed fit by the photometry flag.
                if (which == 1 && m.PhotometryFlag)
                    ++fellBack;
                ours[which].Add(static_cast<double>(X) - s.x, static_cast<double>(Y) - s.y);
                if (near)
                    both[which].Add(static_cast<double>(X) - s.x, static_cast<double>(Y) - s.y);
            }
        }
        std::cout << "S/N " << snr << ", " << count << " stars:\n";
        const char* names[2] = {"method 0, box 11", "PSF, box 11     "};
        for (int which = 0; which < 2; ++which)
            std::cout << "  " << names[which] << "  measured " << measured[which] << "  bias " << ours[which].BiasX()
                      << ", " << ours[which].BiasY() << "  RMS " << ours[which].Rms() << " px (on the stars both found "
                      << both[which].Rms() << ")\n";
        std::cout << "  source-extractor  found " << theirs.n << "  bias " << theirs.BiasX() << ", " << theirs.BiasY()
                  << "  RMS " << theirs.Rms() << " px\n";
        for (int which = 0; which < 2; ++which) {
            EXPECT_GE(measured[which], count * (snr == 10 ? 90 : 99) / 100) << names[which];
            EXPECT_LE(std::fabs(ours[which].BiasX()), 0.02) << names[which];
            EXPECT_LE(std::fabs(ours[which].BiasY()), 0.02) << names[which];
        }
        EXPECT_EQ(fellBack, 0);
        EXPECT_LE(both[1].Rms(), 1.3 * theirs.Rms());
    }
}

TEST(FaintField, TheCursorReadsJ2000PositionsBeforeAnySolution)
{
    // The middle and both ends of the strip of 2025, where the lines of the
    // date cross the J2000 grid some 20" away from the reference.
    const FaintField& field = Field();
    const std::vector<std::pair<double, double>> pixels = {{765, 4215}, {60, 40}, {1470, 40}, {60, 8390}, {1470, 8390}};
    const std::vector<Star> truth = field.SkyAt(pixels);
    ASSERT_EQ(truth.size(), pixels.size());
    FieldHome home(field);
    ft::FrameFixture f;
    f.Open({field.image});
    ASSERT_EQ(f.Windows().size(), 1u);
    TFormBildausschnitt& w = *f.Windows()[0];
    ASSERT_EQ(w.OneStar->GetPlate(), 0);
    for (const Star& t : truth) {
        const int x = static_cast<int>(t.x), y = static_cast<int>(t.y);
        w.GotoLine(y > 200 ? y - 200 : 0);
        w.Label15->clear();
        w.Image1MouseMove(Qt::NoButton, x, y - w.Bild->FirstLine);
        ASSERT_FALSE(w.Label15->text().isEmpty()) << x << ", " << y;
        const double cosDec = std::cos(std::stod(t.dec) * M_PI / 180);
        EXPECT_NEAR((w.Label15->text().toDouble() - std::stod(t.ra)) * cosDec * 3600, 0, 1) << x << ", " << y;
        EXPECT_NEAR((w.Label16->text().toDouble() - std::stod(t.dec)) * 3600, 0, 1) << x << ", " << y;
    }
}

TEST(FaintField, FirstCataloguePassFindsItsStarsAndTheFaintObjectsLineIsTrue)
{
    const FaintField& field = Field();
    FieldHome home(field);
    ft::FrameFixture f;
    f.Open({field.image});
    ASSERT_EQ(f.Windows().size(), 1u);
    TFormBildausschnitt& w = *f.Windows()[0];
    f.dialogs.Reset();
    Trigger(w, "AddallGSCStarsasReferenceStars1");

    std::map<std::string, size_t> byName;
    for (size_t k = 0; k < field.catalogue.size(); ++k)
        byName["GSC " + std::to_string(field.region[k]) + " " + std::to_string(field.number[k])] = k;
    const TSettAstromVar& s = *w.SettAstromVar;
    int inside = 0, found = 0, empty = 0;
    std::set<size_t> added;
    for (const TStarEntry& e : w.Foto->Stars->StarList) {
        if (e.Star->Kind != 1)
            continue;
        const auto it = byName.find(e.Name);
        ASSERT_NE(it, byName.end()) << e.Name;
        const Spot& c = field.catalogue[it->second];
        EXPECT_TRUE(field.imaged[it->second]) << e.Name << " is empty sky";
        empty += field.imaged[it->second] ? 0 : 1;
        EXPECT_LT(std::hypot(static_cast<double>(e.Star->XP) - c.x, static_cast<double>(e.Star->YP) - c.y), 1)
            << e.Name << " measured at " << e.Star->XP << ", " << e.Star->YP << ", it is at " << c.x << ", " << c.y;
        added.insert(it->second);
    }
    for (size_t k = 0; k < field.catalogue.size(); ++k) {
        const Spot& c = field.catalogue[k];
        if (!field.imaged[k] || c.x < 9 || c.x > field.scan.W - 9 || c.y < 19 || c.y > field.scan.H - 19 ||
            c.y < s.FirstLineImage)
            continue;
        ++inside;
        found += added.count(k) ? 1 : 0;
    }
    std::cout << "first pass: " << found << " of " << inside << " catalogue stars inside the image, " << added.size()
              << " added, " << empty << " on empty sky\n";
    EXPECT_GE(found, inside * 95 / 100);

    // The faint objects, each by "Add Object to mesure" at its pixel, measured
    // with the PSF fit: the box centroid of the shipped settings scatters by
    // 0.35 px (0.7") at S/N 20 (see the test above), the fit by 0.08 px. The
    // plate is solved in J2000 to the second order: over 5 degrees of a scan
    // of 2025 the tilt of the equator since 2000 bends the J2000 grid across
    // the strip, which a linear plate leaves in its positions as a few tenths
    // of an arc second.
    w.SettAstromVar->AlgorithmToMesure = 1;
    w.SettAstromVar->KindOfFit = 2;
    // A click on empty sky finds no star there and adds nothing.
    const size_t stars = w.Foto->Stars->StarList.size();
    w.GotoLine(static_cast<int>(field.emptySky.second) - 255);
    f.dialogs.Reset();
    RightClickChoose(w, static_cast<int>(field.emptySky.first),
                     static_cast<int>(field.emptySky.second) - w.Bild->FirstLine, "Add Object to mesure");
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{" Mesuring the position of the star failed, check Astrometry-Settings "});
    EXPECT_EQ(w.Foto->Stars->StarList.size(), stars);

    std::map<std::string, size_t> objectByName;
    for (size_t i = 0; i < field.objects.size(); ++i) {
        const Spot& o = field.objects[i];
        const std::string name = "K25D0" + std::to_string(i + 1) + "A";
        objectByName[name] = i;
        w.GotoLine(static_cast<int>(o.y) - 255);
        f.dialogs.Reset();
        f.dialogs.inputAnswers = {name};
        f.dialogs.boxAnswers = {kp::mrNo};
        RightClickChoose(w, static_cast<int>(std::lround(o.x)), static_cast<int>(std::lround(o.y)) - w.Bild->FirstLine,
                         "Add Object to mesure");
        ASSERT_EQ(w.Foto->Stars->StarList.size(), stars + i + 1) << name;
    }
    f.dialogs.Reset();
    Trigger(w, "CalculatePositions1");
    ASSERT_EQ(f.frame->ReportList.size(), field.objects.size());

    // Each line near its object's truth, and all of them within 0.3" RMS in
    // each coordinate (a single line at S/N 20 scatters by 0.16" per axis).
    const std::vector<std::string> lines = ReportLines(f, w);
    ASSERT_EQ(lines.size(), field.objects.size());
    double ra2 = 0, dec2 = 0;
    for (const std::string& line : lines) {
        const auto it = objectByName.find(line.substr(5, 7));
        ASSERT_NE(it, objectByName.end()) << line;
        const auto [dRa, dDec] = LineOffTruth(line, field.objectSky[it->second]);
        std::cout << line << "  off the truth by " << dRa << "\" in RA, " << dDec << "\" in Dec\n";
        EXPECT_LT(std::fabs(dRa), 0.6) << line;
        EXPECT_LT(std::fabs(dDec), 0.6) << line;
        ra2 += dRa * dRa;
        dec2 += dDec * dDec;
    }
    EXPECT_LT(std::sqrt(ra2 / lines.size()), 0.3);
    EXPECT_LT(std::sqrt(dec2 / lines.size()), 0.3);
}

// ---------------------------------------------------------------- strips across 0 h

// A strip of 2025 of 400 columns and 2400 lines (1.4 degrees of RA), its
// centre line of date at rac: catalogue stars of S/N 40 to 400 one to a cell,
// two bright objects in lines 200 to 700 and two in lines 1700 to 2200.
struct Strip : CatalogueField {
    std::vector<Spot> objects;
    std::vector<Star> objectSky;
    Star centreSky;

    Strip(const std::string& centre, int centreTurns)
    {
        rac = centre;
        scan.CentreTurns = centreTurns;
        scan.W = 400;
        scan.H = 2400;
        scan.PixelMm = 0.009;
        scan.FocalMm = 36.5 * 25.4; // 2.0" a pixel
        scan.SecondsPerLine = 0.14196;
        scan.Date = "02/20/25";
        scan.Time = "23:40:00";
        scan.Exposure = 7240;
        scan.Sky = 1000;
        scan.Noise = 10;
        scan.Sigma = 1.1;
        scan.Seed = 20250221;
        kf::Random rnd(11);
        CellPlacer cells(scan, rnd);
        for (int k = 0; k < 150; ++k) {
            const auto [x, y] = cells.PlaceInOrder();
            const double snr = 40 * std::pow(10.0, rnd.Uniform());
            catalogue.push_back({x, y, PeakOfSnr(scan, snr)});
            imaged.push_back(true);
            mag.push_back(std::round((15.5 - 2.5 * std::log10(snr / 40)) * 100) / 100);
        }
        int early = 0, late = 0;
        while (early + late < 4) {
            const auto [x, y] = cells.PlaceInOrder();
            int& side = y < 1200 ? early : late;
            if (side < 2 && x > 60 && x < scan.W - 60 && ((y > 200 && y < 700) || (y > 1700 && y < 2200))) {
                objects.push_back({x, y, PeakOfSnr(scan, 100)});
                ++side;
            }
        }
        TakeSky(objects, objectSky, centreSky);
        std::vector<Spot> spots = catalogue;
        spots.insert(spots.end(), objects.begin(), objects.end());
        pixels = Render(scan, spots);
        image = dir.file("strip.st7");
        WriteDriftScan(image, scan, pixels);
        NumberByRegion();
    }
};

// Right ascensions a - b the shorter way round, on the sky at dec, arc seconds.
double RaOff(double a, double b, double dec)
{
    return std::remainder(a - b, 360.0) * std::cos(dec * M_PI / 180) * 3600;
}

struct StripCase {
    const char* name;
    const char* rac;
    bool crosses0h;
    const char* figures; // what the road gave before RA was folded; nullptr: none recorded
    int centreTurns = 0; // the header's centre RA written this many turns away
};

// The road on the strip away from 0 h as it ran before RA was folded: every
// read-out, Go To, count, report line and slew_out.dat, to the last digit.
const char* const kAwayFrom0hFigures = R"(model read-out 150.58310 20.6388
model go to x 167.649641913404 Goto y 2350.35956841291
model read-out 149.87190 20.6941
model go to x 66.6323145329925 Goto y 1152.07236973278
model read-out 150.12379 20.5481
model go to x 329.870757839466 Goto y 1575.65031086188
model read-out 149.27617 20.5365
model go to x 348.61717641222 Goto y 147.636532519605
pass 0: 63 of 63, 68 of 68, plate 0
plate 0x8.d364edec1b240d2p-13 0xc.64b94d00f4ddf6ap-23 -0xa.f7c0f36fccb114bp-63 -0xc.3a42827d92fbb49p-23 0x8.d615d1c71055e27p-13 -0xb.f4b2ccf56c22659p-47 0x9.5e68736237ac26ap+4 0xa.4f606613e3e5cbdp+1
corners 0x9.530234e9f955513p+4 0xa.5d800fb896842f5p+1 0x9.69ceb1da7602fcbp+4 0xa.4140bc6f3147647p+1
first plate read-out 150.58309 20.6388
first plate go to x 167.681720419005 Goto y 2350.36330729029
first plate read-out 149.87190 20.6941
first plate go to x 66.640673676684 Goto y 1152.06714338278
first plate read-out 150.12379 20.5481
first plate go to x 329.880521805651 Goto y 1575.64041524927
first plate read-out 149.27617 20.5365
first plate go to x 348.626181638569 Goto y 147.624738671995
pass 1: 63 of 63, 68 of 68, plate 1
plate 0x8.d364cf06844f12bp-13 0xc.5f0da3eddefaee2p-23 -0xa.fbea696d2a0b311p-63 -0xc.3cc274051abf94fp-23 0x8.d619b26ad7543b8p-13 -0xe.67abf287e9aa962p-52 0x9.5e6874da99ad9a1p+4 0xa.4f60674927978fdp+1
corners 0x9.530236d82de31f1p+4 0xa.5d8011229601073p+1 0x9.69ceb2dd057815bp+4 0xa.4140bd6fb92e14p+1
second plate read-out 150.58310 20.6388
second plate go to x 167.683434182612 Goto y 2350.36110252508
second plate read-out 149.87190 20.6941
second plate go to x 66.6417701517194 Goto y 1152.06444291198
second plate read-out 150.12379 20.5481
second plate go to x 329.880313791381 Goto y 1575.63844973245
second plate read-out 149.27617 20.5365
second plate go to x 348.624306700546 Goto y 147.622524760286
K25D01A 0x9.6758727d7e67959p+4 0xa.5362c3f4cc89e76p+1
K25D02A 0x9.66a3b278acb23b6p+4 0xa.55436a9cee3490dp+1
K25D03A 0x9.55a302cce089ddep+4 0xa.4fe7166d5672d28p+1
K25D04A 0x9.57d8ce901d16462p+4 0xa.4a2b4fc06e08b03p+1
     K25D01A  C2025 02 20.88644510 01 50.183+20 39 05.23         14.49R      500
     K25D02A  C2025 02 20.88632310 01 39.592+20 39 58.03         14.51R      500
     K25D03A  C2025 02 20.88338109 57 24.552+20 37 27.26         14.51R      500
     K25D04A  C2025 02 20.88376409 57 57.703+20 34 46.01         14.49R      500
slew_out.dat [ 149.2759  20.5367]
)";

class ZeroHour : public ::testing::TestWithParam<StripCase> {
protected:
    static const Strip& Field(const StripCase& c)
    {
        static std::map<std::string, std::unique_ptr<Strip>> strips;
        auto& s = strips[std::string(c.rac) + " " + std::to_string(c.centreTurns)];
        if (!s)
            s = std::make_unique<Strip>(c.rac, c.centreTurns);
        return *s;
    }
};

TEST_P(ZeroHour, CataloguePassesTakeStarsOnBothSidesAndObjectsLinesAreTrue)
{
    const Strip& field = Field(GetParam());
    FieldHome home(field);
    kt::TempDir guide;
    ft::FrameFixture f;
    f.Open({field.image});
    ASSERT_EQ(f.Windows().size(), 1u);
    TFormBildausschnitt& w = *f.Windows()[0];
    f.frame->FormSettAstrom->Edit10->setText(kp::PathToQ(guide.path() + "/"));
    std::map<std::string, size_t> byName;
    for (size_t k = 0; k < field.catalogue.size(); ++k)
        byName[field.GscName(k)] = k;
    // The halves of the strip: for a strip across 0 h the two sides of it.
    const auto half = [&](size_t k) { return field.catalogue[k].y < field.scan.H / 2 ? 0 : 1; };
    std::ostringstream figures;
    // Figures to the last bit, where a printed text would hide a change.
    const auto bits = [&](const char* what, std::initializer_list<long double> values) {
        figures << what << std::hexfloat;
        for (long double v : values)
            figures << " " << v;
        figures << std::defaultfloat << "\n";
    };

    // The read-out at a pixel of either half, and Guide's Go To on a star
    // there, before any plate and after each pass.
    const auto readOut = [&](const char* when) {
        for (size_t k : {size_t{3}, size_t{4}, size_t{5}, size_t{6}}) {
            const Spot& c = field.catalogue[k];
            const Star& t = field.catalogueSky[k];
            w.GotoLine(static_cast<int>(c.y) > 255 ? static_cast<int>(c.y) - 255 : 0);
            w.Label15->clear();
            w.Image1MouseMove(Qt::NoButton, static_cast<int>(std::lround(c.x)),
                              static_cast<int>(std::lround(c.y)) - w.Bild->FirstLine);
            const double ra = w.Label15->text().toDouble(), dec = w.Label16->text().toDouble();
            figures << when << " read-out " << kp::FromQ(w.Label15->text()) << " " << kp::FromQ(w.Label16->text())
                    << "\n";
            EXPECT_GE(ra, 0) << when;
            EXPECT_LT(ra, 360) << when;
            EXPECT_LT(std::fabs(RaOff(ra, std::stod(t.ra), dec)), 3) << when << " " << k;

            // "Find GSC Star" by its number lands on it.
            double gx = 0, gy = 0;
            f.dialogs.Reset();
            f.dialogs.inputAnswers = {std::to_string(field.region[k]) + " " + std::to_string(field.number[k])};
            Trigger(w, "FindGSCStar1");
            ASSERT_FALSE(f.dialogs.Messages().empty()) << when;
            const std::string at = f.dialogs.Messages()[0];
            ASSERT_EQ(std::sscanf(at.c_str(), " Star GSC %*d %*d \n At Pixel X: %lf Y: %lf", &gx, &gy), 2) << at;
            EXPECT_LT(std::hypot(gx - c.x, gy - c.y), 1.5) << when << " " << at;

            char bytes[64];
            std::snprintf(bytes, sizeof bytes, "0%10.6f        %10.6f\r\n", std::stod(t.ra), std::stod(t.dec));
            kt::WriteFile(guide.file("slew.dat"), bytes);
            f.dialogs.Reset();
            Trigger(w, "GoToPosOfGuide1");
            ASSERT_EQ(f.dialogs.Messages().size(), 1u) << when;
            const std::string said = f.dialogs.Messages()[0];
            figures << when << " go to" << said << "\n";
            ASSERT_EQ(std::sscanf(said.c_str(), " x %lf Goto y %lf", &gx, &gy), 2) << said;
            EXPECT_EQ(said.find("outside"), std::string::npos) << said;
            EXPECT_LT(std::hypot(gx - c.x, gy - c.y), 1.5) << when << " " << said;
        }
    };
    readOut("model");

    // Both passes: through the header's centre, then through the plate of the first.
    for (int pass = 0; pass < 2; ++pass) {
        f.dialogs.Reset();
        if (pass == 1) {
            f.dialogs.boxAnswers = {kp::mrYes};
            Trigger(w, "DeleteallReferenceStars1");
        }
        f.dialogs.Reset();
        Trigger(w, "AddallGSCStarsasReferenceStars1");
        int inside[2] = {0, 0}, found[2] = {0, 0};
        std::set<size_t> added;
        for (const TStarEntry& e : w.Foto->Stars->StarList) {
            if (e.Star->Kind != 1)
                continue;
            const auto it = byName.find(e.Name);
            ASSERT_NE(it, byName.end()) << e.Name;
            const Spot& c = field.catalogue[it->second];
            EXPECT_LT(std::hypot(static_cast<double>(e.Star->XP) - c.x, static_cast<double>(e.Star->YP) - c.y), 1)
                << e.Name;
            added.insert(it->second);
        }
        int sideInside[2] = {0, 0}, sideFound[2] = {0, 0};
        for (size_t k = 0; k < field.catalogue.size(); ++k) {
            const Spot& c = field.catalogue[k];
            if (c.x < 19 || c.x > field.scan.W - 19 || c.y < 19 || c.y > field.scan.H - 19 ||
                c.y < w.SettAstromVar->FirstLineImage)
                continue;
            ++inside[half(k)];
            found[half(k)] += added.count(k) ? 1 : 0;
            const int side = std::stod(field.catalogueSky[k].ra) < 180 ? 1 : 0;
            ++sideInside[side];
            sideFound[side] += added.count(k) ? 1 : 0;
        }
        // Every catalogue star inside the margins on either side of 0 h.
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(sideFound[side], sideInside[side]) << "pass " << pass << (side ? " after" : " before") << " 0 h";
            if (GetParam().crosses0h) {
                EXPECT_GT(sideInside[side], 20) << (side ? " after" : " before") << " 0 h";
            }
        }
        figures << "pass " << pass << ": " << found[0] << " of " << inside[0] << ", " << found[1] << " of " << inside[1]
                << ", plate " << w.OneStar->GetPlate() << "\n";
        for (int h = 0; h < 2; ++h)
            EXPECT_GE(found[h], inside[h] * 95 / 100) << "pass " << pass << " half " << h;
        // "Calculate Positions" hands the plate to the window's model.
        f.dialogs.Reset();
        Trigger(w, "CalculatePositions1");
        EXPECT_EQ(w.OneStar->GetPlate(), 1) << "pass " << pass;
        bits("plate", {w.Foto->a, w.Foto->b, w.Foto->c, w.Foto->d, w.Foto->e, w.Foto->f, w.Foto->RA0, w.Foto->Dec0});
        bits("corners",
             {w.OneStar->RaAtOrigin, w.OneStar->DecAtOrigin, w.OneStar->RaAtFarCorner, w.OneStar->DecAtFarCorner});
        readOut(pass == 0 ? "first plate" : "second plate");
    }

    // The objects, measured with the PSF fit through a plate of the second order.
    w.SettAstromVar->AlgorithmToMesure = 1;
    w.SettAstromVar->KindOfFit = 2;
    std::map<std::string, size_t> objectByName;
    for (size_t i = 0; i < field.objects.size(); ++i) {
        const Spot& o = field.objects[i];
        const std::string name = "K25D0" + std::to_string(i + 1) + "A";
        objectByName[name] = i;
        w.GotoLine(static_cast<int>(o.y) - 255);
        f.dialogs.Reset();
        f.dialogs.inputAnswers = {name};
        f.dialogs.boxAnswers = {kp::mrNo};
        const size_t before = w.Foto->Stars->StarList.size();
        RightClickChoose(w, static_cast<int>(std::lround(o.x)), static_cast<int>(std::lround(o.y)) - w.Bild->FirstLine,
                         "Add Object to mesure");
        ASSERT_EQ(w.Foto->Stars->StarList.size(), before + 1) << name;
    }
    f.dialogs.Reset();
    Trigger(w, "CalculatePositions1");
    for (const auto& row : f.frame->ReportList)
        bits(row->ObjectName.c_str(), {row->RA, row->Dec});
    const std::vector<std::string> lines = ReportLines(f, w);
    ASSERT_EQ(lines.size(), field.objects.size());
    if (GetParam().crosses0h) {
        // Two objects on either side of 0 h.
        const auto before = std::count_if(field.objectSky.begin(), field.objectSky.end(),
                                          [](const Star& t) { return std::stod(t.ra) > 180; });
        EXPECT_EQ(before, 2);
    }
    for (const std::string& line : lines) {
        const auto it = objectByName.find(line.substr(5, 7));
        ASSERT_NE(it, objectByName.end()) << line;
        const Star& t = field.objectSky[it->second];
        const double ra = Sexagesimal(line.substr(32, 12)) * 15, dec = Sexagesimal(line.substr(44, 12));
        figures << line << "\n";
        EXPECT_LT(std::fabs(RaOff(ra, std::stod(t.ra), dec)), 0.3) << line;
        EXPECT_LT(std::fabs((dec - std::stod(t.dec)) * 3600), 0.3) << line;
    }

    // Guide is handed the star beyond 0 h (the last of the far half) in [0, 360).
    const size_t far = 6;
    const Spot& c = field.catalogue[far];
    w.GotoLine(static_cast<int>(c.y) - 255);
    f.dialogs.Reset();
    RightClickChoose(w, static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)) - w.Bild->FirstLine,
                     "Slew Guide to this pos");
    const std::string slew = kt::ReadFile(guide.file("slew_out.dat"));
    figures << "slew_out.dat [" << slew << "]\n";
    ASSERT_EQ(slew.size(), 18u);
    const double sRa = std::stod(slew.substr(0, 9)), sDec = std::stod(slew.substr(9, 9));
    EXPECT_GE(sRa, 0);
    EXPECT_LT(sRa, 360);
    EXPECT_LT(std::fabs(RaOff(sRa, std::stod(field.catalogueSky[far].ra), sDec)), 2) << slew;
    std::cout << figures.str();
    if (GetParam().figures) {
        EXPECT_EQ(figures.str(), GetParam().figures);
    }
}

TEST_P(ZeroHour, UsnoPassesTakeStarsOnBothSides)
{
    const Strip& field = Field(GetParam());
    FieldHome home(field);
    ft::FrameFixture f;
    f.Open({field.image});
    ASSERT_EQ(f.Windows().size(), 1u);
    TFormBildausschnitt& w = *f.Windows()[0];
    for (int pass = 0; pass < 2; ++pass) {
        f.dialogs.Reset();
        if (pass == 1) {
            f.dialogs.boxAnswers = {kp::mrYes};
            Trigger(w, "DeleteallReferenceStars1");
            f.dialogs.Reset();
        }
        Trigger(w, "AddUSNOStarsasReferenceStars1");
        // Each star taken is matched to the catalogue star it was measured on.
        std::set<size_t> added;
        for (const TStarEntry& e : w.Foto->Stars->StarList) {
            if (e.Star->Kind != 1)
                continue;
            for (size_t k = 0; k < field.catalogue.size(); ++k)
                if (std::hypot(static_cast<double>(e.Star->XP) - field.catalogue[k].x,
                               static_cast<double>(e.Star->YP) - field.catalogue[k].y) < 1)
                    added.insert(k);
        }
        int inside[2] = {0, 0}, found[2] = {0, 0};
        for (size_t k = 0; k < field.catalogue.size(); ++k) {
            const Spot& c = field.catalogue[k];
            if (c.x < 9 || c.x > field.scan.W - 9 || c.y < 9 || c.y > field.scan.H - 9 ||
                c.y < w.SettAstromVar->FirstLineImage)
                continue;
            const int side = std::stod(field.catalogueSky[k].ra) < 180 ? 1 : 0;
            ++inside[side];
            found[side] += added.count(k) ? 1 : 0;
        }
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(found[side], inside[side]) << "pass " << pass << (side ? " after" : " before") << " 0 h";
            if (GetParam().crosses0h) {
                EXPECT_GT(inside[side], 20);
            }
        }
        f.dialogs.Reset();
        Trigger(w, "CalculatePositions1");
        EXPECT_EQ(w.OneStar->GetPlate(), 1) << "pass " << pass;
    }
}

// A star typed by its GSC number on the far side of 0 h from the header's
// centre becomes the model's reference: the read-out on both sides follows it.
TEST_P(ZeroHour, AStarByGscNumberBeyond0hBecomesTheReference)
{
    const Strip& field = Field(GetParam());
    FieldHome home(field);
    ft::FrameFixture f;
    f.Open({field.image});
    ASSERT_EQ(f.Windows().size(), 1u);
    TFormBildausschnitt& w = *f.Windows()[0];
    // Across 0 h a star on the other side of it; away from 0 h one in the first quarter.
    const bool centreBefore0h = std::stod(field.centreSky.ra) > 180;
    const auto farSide = [&](size_t k) {
        return GetParam().crosses0h ? (std::stod(field.catalogueSky[k].ra) > 180) != centreBefore0h
                                    : field.catalogue[k].y < field.scan.H / 4;
    };
    size_t far = 0;
    while (far < field.catalogue.size() &&
           (!farSide(far) || field.catalogue[far].x < 30 || field.catalogue[far].x > field.scan.W - 30 ||
            field.catalogue[far].y < 300 || field.catalogue[far].y > field.scan.H - 300))
        ++far;
    ASSERT_LT(far, field.catalogue.size());
    const Spot& c = field.catalogue[far];
    w.GotoLine(static_cast<int>(c.y) - 100);
    w.ClickX = static_cast<int>(std::lround(c.x));
    w.ClickY = static_cast<int>(std::lround(c.y)) - w.Bild->FirstLine;
    f.dialogs.Reset();
    f.dialogs.inputAnswers = {std::to_string(field.region[far]) + " " + std::to_string(field.number[far])};
    const size_t before = w.Foto->Stars->StarList.size();
    Trigger(w, "AddReferenceStarGSCNr1");
    ASSERT_EQ(w.Foto->Stars->StarList.size(), before + 1);
    EXPECT_NEAR(static_cast<double>(w.OneStar->RefRaSeconds / 240), std::stod(field.catalogueSky[far].ra), 1e-9);
    for (size_t k = 0; k < 20; ++k) {
        const Spot& s = field.catalogue[k];
        w.GotoLine(static_cast<int>(s.y) > 255 ? static_cast<int>(s.y) - 255 : 0);
        w.Image1MouseMove(Qt::NoButton, static_cast<int>(std::lround(s.x)),
                          static_cast<int>(std::lround(s.y)) - w.Bild->FirstLine);
        const double ra = w.Label15->text().toDouble(), dec = w.Label16->text().toDouble();
        EXPECT_GE(ra, 0) << k;
        EXPECT_LT(ra, 360) << k;
        EXPECT_LT(std::fabs(RaOff(ra, std::stod(field.catalogueSky[k].ra), dec)), 3) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Strips, ZeroHour,
                         ::testing::Values(StripCase{"CentreBefore0h", "0.1", true, nullptr},
                                           StripCase{"CentreAfter0h", "0.55", true, nullptr},
                                           StripCase{"CentreWrittenBelow0h", "0.1", true, nullptr, -1},
                                           StripCase{"CentreWrittenPast360", "0.55", true, nullptr, 1},
                                           StripCase{"AwayFrom0h", "150.25", false, kAwayFrom0hFigures}),
                         [](const ::testing::TestParamInfo<StripCase>& i) { return std::string(i.param.name); });

} // namespace
