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
#include "astrometry/forms/FormAstrometrie.h"
#include "files/FileInfo.h"
#include "frame/FormBildausschnitt.h"
#include "frame/FrameTestSupport.h"
#include "frame/ImageView.h"
#include "platform/File.h"
#include "platform/qt/Latin1.h"
#include "report/forms/ReportForm1.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

constexpr int W = 300, H = 400;
constexpr double PixelMm = 0.009, FocalMm = 2000, SecondsPerLine = 0.0657, RaStart = 150.25, Dec0 = 20.5;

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

std::vector<Star> Truth(const std::vector<std::pair<double, double>>& pixels)
{
    kt::TempDir dir;
    std::string in;
    for (auto [x, y] : pixels)
        in += std::to_string(x) + " " + std::to_string(y) + "\n";
    kt::WriteFile(dir.file("pixels.txt"), in);
    const std::string out =
        kt::RunPython(kTruth, {std::to_string(W), std::to_string(H), std::to_string(PixelMm), std::to_string(FocalMm),
                               std::to_string(SecondsPerLine), std::to_string(RaStart), std::to_string(Dec0),
                               dir.file("pixels.txt")});
    std::istringstream lines(out);
    std::vector<Star> stars;
    for (auto [x, y] : pixels) {
        Star s{x, y, "", ""};
        lines >> s.ra >> s.dec;
        stars.push_back(s);
    }
    EXPECT_EQ(stars.size(), pixels.size());
    return stars;
}

// A drift scan with a flat sky of 200 and Gaussian stars at the given pixels.
void WriteDriftScan(const std::string& path, const std::vector<std::pair<double, double>>& stars)
{
    TFileInfo fi;
    fi.SetWidth(W);
    fi.SetHeight(H);
    fi.SetBackground(200);
    fi.SetRange(2000);
    fi.SetXPixelSize(PixelMm);
    fi.SetYPixelSize(PixelMm);
    fi.SetFocalLength(FocalMm / 25.4);
    fi.SetNote("Sekunden je Reihe " + std::to_string(SecondsPerLine));
    fi.SetShiftime(SecondsPerLine);
    fi.SetDate("03/15/24");
    fi.SetTime("22:10:05");
    fi.SetExposure(3000);
    ASSERT_EQ(fi.WriteFileInfo(path, 1), 0);
    std::string bytes;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double v = 200;
            for (auto [sx, sy] : stars)
                v += 6000 * std::exp(-((x - sx) * (x - sx) + (y - sy) * (y - sy)) / (2 * 1.4 * 1.4));
            const auto p = static_cast<uint16_t>(std::lround(v));
            bytes += static_cast<char>(p & 0xFF);
            bytes += static_cast<char>(p >> 8);
        }
    kp::TFile f;
    ASSERT_TRUE(f.Open(path, kp::TFile::Mode::ReadWrite));
    ASSERT_TRUE(f.WriteExactAt(TFileInfo::SbigHeaderSize, bytes.data(), bytes.size()));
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

TEST(AstrometryRoad, TypedReferenceStarsGiveTheObjectsReportLine)
{
    const std::vector<std::pair<double, double>> refs = {
        {40.3, 50.7},   {250.2, 60.1},  {150.6, 30.4}, {60.8, 200.2}, {240.5, 210.9},
        {100.1, 330.6}, {200.7, 350.3}, {30.4, 370.8}, {270.9, 300.2}, {120.3, 130.5}};
    const std::pair<double, double> object{175.35, 255.65};
    std::vector<std::pair<double, double>> all = refs;
    all.push_back(object);
    all.push_back({W / 2, H / 2}); // the plate centre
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
    ASSERT_NEAR(w.Bild->FileInfo.GetSecondsPerLine(), SecondsPerLine, 1e-9);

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

    Trigger(w, "CreateReport1");
    TReportForm1* report = f.frame->ReportForm1;
    ASSERT_NE(report, nullptr);
    report->Button4Click();
    ASSERT_EQ(report->ListBox1->count(), 1);
    report->ListBox1->item(0)->setSelected(true);
    report->ListBox1Click();
    const std::string line = kp::FromQ(report->Edit12->text());
    //                 1         2         3         4         5         6         7         8
    //        12345678901234567890123456789012345678901234567890123456789012345678901234567890
    ASSERT_EQ(line.size(), 80u) << line;
    const double ra = Sexagesimal(line.substr(32, 12)) * 15, dec = Sexagesimal(line.substr(44, 12));
    const double oRa = std::stod(truth[refs.size()].ra), oDec = std::stod(truth[refs.size()].dec);
    EXPECT_LT(std::fabs(ra - oRa) * std::cos(oDec * M_PI / 180) * 3600, 0.3) << line;
    EXPECT_LT(std::fabs(dec - oDec) * 3600, 0.3) << line;
}

} // namespace
