// The computing behind the image window's measuring commands: the three-pass
// centroid and its refusals, typed sky positions, the near test, the star
// report, seconds from right ascension, and one plate solution run.
#include "astrometry/HandMeasure.h"

#include "astrometry/Foto.h"
#include "astrometry/OneStar.h"
#include "astrometry/SettAstromVar.h"
#include "astrometry/StandardCoordinates.h"
#include "astrometry/Stars.h"
#include "files/FileInfo.h"
#include "measure/MesureStars.h"
#include "platform/NumText.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// A band of 40 x 30 pixels from image line 100, sky 100, one Gaussian star.
struct Band {
    std::vector<uint16_t> pixels;
    TShownBand band;
    Band(double sx, double sy, bool star = true) : pixels(40 * 30)
    {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                pixels[y * 40 + x] = static_cast<uint16_t>(std::lround(
                    100 + (star ? 3000 * std::exp(-((x - sx) * (x - sx) + (y - sy) * (y - sy)) / 3.0) : 0)));
        band.Pixels = pixels.data();
        band.Width = 40;
        band.Rows = 30;
        band.FirstLine = 100;
        band.LoadedPixels = static_cast<int64_t>(pixels.size());
        band.Background = 100;
    }
};

TEST(HandMeasure, CentroidFindsTheStarAndRefusesWhatItCannotMeasure)
{
    Band b(17.3, 12.6);
    long double X = -1, Y = -1;
    ASSERT_EQ(CentroidThreePasses(b.band, 18, 12, X, Y), 1);
    // A symmetric star: the weighted mean is its centre to well below 0.05 pixel.
    EXPECT_NEAR(X, 17.3, 0.05);
    EXPECT_NEAR(Y, 112.6, 0.05); // image line

    // A star at .8 of a pixel: each box is centred on the pixel nearest the
    // last centroid, so no wing is cut more than the other (a box at the
    // truncated centroid gives 17.76).
    Band late(17.8, 12.8);
    ASSERT_EQ(CentroidThreePasses(late.band, 18, 13, X, Y), 1);
    EXPECT_NEAR(X, 17.8, 0.015);
    EXPECT_NEAR(Y, 112.8, 0.015);

    X = Y = -1;
    EXPECT_EQ(CentroidThreePasses(b.band, 18, 28, X, Y), 0) << "box past the band's last row";
    EXPECT_EQ(CentroidThreePasses(b.band, 37, 12, X, Y), 0) << "box past the row's end";
    Band flat(0, 0, false);
    EXPECT_EQ(CentroidThreePasses(flat.band, 18, 12, X, Y), 0) << "background only";
    b.band.LoadedPixels = 10 * 40; // only ten rows came from the file
    EXPECT_EQ(CentroidThreePasses(b.band, 18, 12, X, Y), 0) << "rows not read";
    EXPECT_EQ(X, -1);
}

TEST(HandMeasure, ClickOnImageOnlyOnPixelsRead)
{
    Band b(10, 10);
    b.band.LoadedPixels = 20 * 40;
    const struct {
        int x, y;
        bool on;
    } rows[] = {{0, 0, true}, {39, 19, true}, {40, 5, false}, {-1, 5, false}, {5, 20, false}, {5, -1, false}};
    for (const auto& r : rows)
        EXPECT_EQ(ClickOnImage(b.band, r.x, r.y), r.on) << r.x << "," << r.y;
}

TEST(HandMeasure, TypedPositionsAreNumbersInRange)
{
    const struct {
        const char* text;
        bool ra, dec;
    } rows[] = {{"0", true, true},  {"359.9", true, false}, {"360", false, false},  {"-90", false, true},
                {"90", true, true}, {"-0.5", false, true},  {"1000", false, false}, {" 69.3 ", true, true}};
    for (const auto& r : rows) {
        long double v = 7;
        EXPECT_EQ(TypedRA(r.text, v), r.ra) << r.text;
        EXPECT_EQ(TypedDec(r.text, v), r.dec) << r.text;
    }
    long double v = 7;
    EXPECT_THROW(TypedRA("abc", v), std::exception);
    EXPECT_THROW(TypedDec("", v), std::exception);
    EXPECT_EQ(v, 7);
}

TEST(HandMeasure, NearIsFivePixelsEdgesIncluded)
{
    EXPECT_TRUE(NearClick(105, 205, 100, 200));
    EXPECT_TRUE(NearClick(95, 195, 100, 200));
    EXPECT_FALSE(NearClick(105.01L, 200, 100, 200));
    EXPECT_FALSE(NearClick(100, 194.99L, 100, 200));
}

TEST(HandMeasure, StarReportOfAnEntryBeforeAnySolution)
{
    TAStar s(1, 0, 0, 278.11719L, -0.25L, 12.5L, 300.25L, 0, 0, 0, 0, 11.2L, 0);
    s.RACat = s.RA;
    s.DECCat = s.Dec;
    const std::string del = StarReport("R1", s, true);
    EXPECT_EQ(
        del.rfind("R1 \n\n x 12.500 y 300.250\n mag Cat.11.200 mag calc.0.000\n RA  cat.278.11719 DEC  cat.-0.25000"
                  "\n RA calc.0.00000 DEC calc.0.00000\n Error  0.00000''  error RA 0.00000''  error DEC 0.00000",
                  0),
        0u)
        << del;
    // The calculated values of an unsolved entry read as zero angles.
    EXPECT_NE(
        del.find("\n RA cat.   18 32 28.126  DEC cat. - 0 15  0.000 \n RA calc.  0  0  0.000  DEC calc. 0  0  0.000  "),
        std::string::npos)
        << del;
    EXPECT_NE(del.find("after deleting an object  "), std::string::npos);
    const std::string id = StarReport("R1", s, false);
    EXPECT_NE(id.find("\n RA cat.278.11719 DEC cat.-0.25000\n RA calc.278.11719 DEC calc.-0.25000"), std::string::npos)
        << id;
    EXPECT_EQ(id.find("deleting"), std::string::npos);
}

TEST(HandMeasure, SecondsFromRAGrowWithTheDrift)
{
    kp::ScopedScriptedDialogs dialogs;
    TOneStar model;
    model.Init();
    model.SetCameraValues(0.5L, 80, 0.009L, 0.009L, 300, 4000);
    model.SetRefStar(150, 2000, 100, 20);
    EXPECT_EQ(SecondsFromRA(model, 0, 17), 0);
    // The model's rate, 1.002738963 sidereal per solar second, converted back.
    EXPECT_NEAR(SecondsFromRA(model, 1000, 17), 1000 * 0.5L * 1.002738963L * 0.997269566329875L, 1e-6);
    // The same across 0 h: line 0 at RA 355.7 and line 3000 at 4.1; line 0 at
    // 0.3 and line -500 at 359.3.
    for (auto [refRa, line] : {std::pair{359.9L, 3000.0L}, std::pair{4.5L, -500.0L}}) {
        model.SetRefStar(150, 2000, refRa, 20);
        EXPECT_NEAR(SecondsFromRA(model, line, 17), line * 0.5L * 1.002738963L * 0.997269566329875L, 1e-6) << line;
    }
    // A line rate that runs backwards: RA falls with the lines, and so does
    // the time, by the small difference rather than a day less.
    model.SetCameraValues(-0.5L, 80, 0.009L, 0.009L, 300, 4000);
    for (long double refRa : {100.0L, 0.001L}) {
        model.SetRefStar(150, 0, refRa, 20);
        EXPECT_NEAR(SecondsFromRA(model, 100, 17), 100 * -0.5L * 1.002738963L * 0.997269566329875L, 1e-6) << refRa;
    }
    TOneStar none;
    none.Init();
    TFileInfo info;
    info.SetDefault();
    EXPECT_EQ(MidExposureReport(info, none, 1000, 5).find(" Calculated by RA"), std::string::npos);
    EXPECT_EQ(MidExposureReport(info, model, 1000, 5).rfind(" Calculated by Shiftime: \n At line number  1000    ", 0),
              0u);
}

// An image that is no drift scan, after a plate solution, north up: along a
// column off the centre RA rises on one side and falls on the other, by a
// hair, so the time from it is next to nothing on either side, also where
// the column runs across 0 h; the report keeps the header's day.
TEST(HandMeasure, SecondsFromRAOfAPlateAreNextToNothing)
{
    kp::ScopedScriptedDialogs dialogs;
    TFileInfo info;
    info.SetDefault();
    info.SetDate("03/15/24");
    info.SetTimeObs("22:00:00");
    info.SetTime("22:00:00");
    for (long double ra0 : {100.0L, 0.0L}) {
        TOneStar model;
        model.Init();
        model.SetCameraValues(0, 80, 0.009L, 0.009L, 1000, 1000);
        model.SetPlateSolution(4.5e-6L, 0, 0, 0, 4.5e-6L, 0, ra0, 20, 0, 1);
        model.RefValid = 1;
        int falls = 0, rises = 0;
        for (int column : {100, 900}) {
            SCOPED_TRACE(testing::Message() << "RA0 " << static_cast<double>(ra0) << " column " << column);
            const long double s = SecondsFromRA(model, 500, column);
            EXPECT_LT(std::fabs(s), 1e-3L);
            (s < 0 ? falls : rises) += 1;
            const std::string t = MidExposureReport(info, model, 500, column);
            EXPECT_NE(t.find(" Calculated by RA , date: 03/15/24 time  hs :  "), std::string::npos) << t;
        }
        EXPECT_EQ(falls, 1);
        EXPECT_EQ(rises, 1);
    }
}

// A drift-scan plate whose reference stars come from known constants.
struct Plate {
    kp::ScopedScriptedDialogs dialogs;
    TFoto foto;
    TMesureStars measurer;
    TSettAstromVar settings;
    TFileInfo info;
    Plate()
    {
        info.SetDefault();
        foto.SetPlateParameters(0.009L, 0.009L, 0, 1, 100, 20, 300, 400);
        settings.KindOfFit = 1;
    }
    void Ref(const std::string& name, long double xp, long double yp, long double noiseArcsec = 0)
    {
        long double x, y, ra, dec;
        foto.PixelToMm(xp, yp, x, y);
        StdequDriftScan(100, 20, 4.5e-6L * x, 4.5e-6L * y, ra, dec);
        foto.AddStar(1, name, xp, yp, ra, dec + noiseArcsec / 3600, 0, 0, 0, 0, 0, 0);
    }
    // Four stars that determine a linear plate.
    void FourStars()
    {
        Ref("a", 20, 30);
        Ref("b", 280, 40);
        Ref("c", 150, 380);
        Ref("d", 60, 250);
    }
};

TEST(HandMeasure, PlateSolutionAndTheHeaderCentre)
{
    Plate p;
    p.FourStars();
    ASSERT_EQ(RunPlateSolution(p.foto, p.settings, p.info, p.measurer), TPlateRun::Solved);
    EXPECT_TRUE(CentreForHeader(p.foto, true));
    EXPECT_NEAR(p.foto.CentreRA, 100, 1e-9);
    EXPECT_EQ(p.foto.MidExByRa, p.settings.MidExByRa);
    EXPECT_EQ(p.foto.FileInfo, &p.info);

    const struct {
        long double meanError;
        bool solved, header;
    } rows[] = {{1.5L, true, true},
                {1.999L, true, true},
                {2.0L, true, false},
                {std::numeric_limits<long double>::quiet_NaN(), true, false},
                {0.5L, false, false}};
    for (const auto& r : rows) {
        p.foto.MeanError = r.meanError;
        EXPECT_EQ(CentreForHeader(p.foto, r.solved), r.header) << static_cast<double>(r.meanError);
    }
}

TEST(HandMeasure, AFullListWithoutCentreIsNotSolved)
{
    Plate p;
    p.FourStars();
    p.foto.Stars->MaxNumberRefStars = 4;
    p.dialogs.Reset();
    EXPECT_EQ(RunPlateSolution(p.foto, p.settings, p.info, p.measurer), TPlateRun::ListFull);
    EXPECT_EQ(p.dialogs.Messages(), std::vector<std::string>{StarListFullMessage(*p.foto.Stars)});
    EXPECT_EQ(p.foto.Stars->StarList.size(), 4u);
    EXPECT_TRUE(p.foto.Stars->OutputList.empty());
    EXPECT_EQ(p.foto.FileInfo, nullptr);

    // A list that holds its centre already needs no place for it.
    p.foto.Stars->MaxNumberRefStars = 5;
    ASSERT_EQ(p.foto.AddCenter(), 1);
    ASSERT_TRUE(p.foto.Stars->Full());
    EXPECT_EQ(RunPlateSolution(p.foto, p.settings, p.info, p.measurer), TPlateRun::Solved);
    EXPECT_NEAR(p.foto.CentreRA, 100, 1e-9);
}

TEST(HandMeasure, PlateTheStarsDoNotDetermineKeepsThePreviousSolution)
{
    Plate p;
    p.Ref("a", 20, 30);
    p.Ref("b", 280, 40);
    p.Ref("c", 150, 380);
    ASSERT_EQ(RunPlateSolution(p.foto, p.settings, p.info, p.measurer), TPlateRun::Solved);
    const long double a = p.foto.a, ra0 = p.foto.RA0, dec0 = p.foto.Dec0;

    TFoto& foto = p.foto;
    foto.Stars->ClearStars();
    p.Ref("a", 20, 20);
    p.Ref("b", 100, 100);
    p.Ref("c", 200, 200); // one line
    p.Ref("d", 200, 200); // twice at one place
    p.dialogs.Reset();
    EXPECT_EQ(RunPlateSolution(foto, p.settings, p.info, p.measurer), TPlateRun::Failed);
    EXPECT_EQ(foto.a, a);
    EXPECT_EQ(foto.RA0, ra0);
    EXPECT_EQ(foto.Dec0, dec0);
    const std::vector<std::string> m = p.dialogs.Messages();
    ASSERT_FALSE(m.empty());
    EXPECT_NE(m.front().find("do not determine the plate constants"), std::string::npos) << m.front();

    // Too few stars for the order is refused the same way.
    foto.Stars->ClearStars();
    p.Ref("a", 20, 20);
    p.Ref("b", 100, 150);
    EXPECT_EQ(RunPlateSolution(foto, p.settings, p.info, p.measurer), TPlateRun::Failed);
    EXPECT_EQ(foto.RA0, ra0);
}

} // namespace
