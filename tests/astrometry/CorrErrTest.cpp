// Row-wise smoothing of residuals and the correction of the star positions.
#include "astrometry/CorrErr.h"
#include "astrometry/Foto.h"
#include "astrometry/OneStar.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The window summed line by line: the reference for the running sums.
long double NaiveDec(const TCorrErr& c, int g)
{
    const int lines = c.Lines;
    const int half = std::clamp(c.Window / 2, 1, lines), len = std::clamp(c.Window, 1, lines);
    int s = std::max(g - half, 0);
    if (s + len >= lines)
        s = lines - len;
    int e = s + len;
    if (e >= lines)
        e = lines - 1;
    long double sum = 0;
    int n = 0;
    for (int i = s; i < e; ++i) {
        sum += c.SumDec[i];
        n += c.CountDec[i];
    }
    return n > 0 ? sum / n : 0;
}

constexpr long double Pi = 3.14159265358979323846L;

} // namespace

TEST(CorrErr, WindowsOfA100LineImage)
{
    // Line g carries the residuals g (Dec) and g^2 (RA): both means together
    // name the window. Expected windows worked out by hand from the clamping rules.
    struct Case {
        int window, line, first, last;
    } cases[] = {
        {30, 0, 0, 29},   {30, 50, 35, 64}, {30, 99, 70, 98}, {500, 0, 0, 98},
        {500, 99, 0, 98}, {1, 0, 0, 0},     {1, 1, 0, 0},     {1, 57, 56, 56},
    };
    for (const Case& c : cases) {
        TCorrErr corr(100);
        corr.SetWindow(c.window);
        for (int g = 0; g < 100; ++g)
            corr.AddRefStar(g, static_cast<long double>(g) * g, g);
        corr.CalculateCorrection();
        long double dec = 0, ra = 0;
        for (int g = c.first; g <= c.last; ++g) {
            dec += g;
            ra += static_cast<long double>(g) * g;
        }
        const int n = c.last - c.first + 1;
        EXPECT_NEAR(static_cast<double>(corr.CorrectionDec(c.line)), static_cast<double>(dec / n), 1e-12)
            << c.window << " line " << c.line;
        EXPECT_NEAR(static_cast<double>(corr.CorrectionRA(c.line)), static_cast<double>(ra / n), 1e-9)
            << c.window << " line " << c.line;
    }
}

TEST(CorrErr, MeansCountEveryEntryOnlyInsideTheImage)
{
    kp::ScopedScriptedDialogs dlg;
    TCorrErr corr(100);
    // +1" and +3" on line 10 and an object with 0 on line 12: 4/3" (by hand).
    corr.AddRefStar(10, 0, 1.0L / 3600);
    corr.AddRefStar(10, 0, 3.0L / 3600);
    corr.AddRefStar(12, 0, 0);
    corr.AddRefStar(-1, 5, 5);
    corr.AddRefStar(100, 5, 5);
    corr.CalculateCorrection();
    EXPECT_NEAR(static_cast<double>(corr.CorrectionDec(11)), 4.0 / 10800, 1e-18);
    EXPECT_EQ(corr.CorrectionRA(11), 0);
    EXPECT_EQ(corr.CorrectionDec(90), 0) << "a window without residuals";
    EXPECT_EQ(corr.CorrectionDec(-1), 0);
    EXPECT_EQ(corr.CorrectionDec(100), 0);

    TCorrErr invalid(-1); // the height of an invalid header
    EXPECT_EQ(invalid.Lines, 0);
    invalid.AddRefStar(0, 1, 1);
    invalid.CalculateCorrection();
    EXPECT_EQ(invalid.CorrectionRA(0), 0);
    EXPECT_TRUE(dlg.Messages().empty());
}

TEST(CorrErr, RunningSumsAgreeWithTheWindowSums)
{
    TCorrErr corr(2000);
    unsigned seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int i = 0; i < 700; ++i)
        corr.AddRefStar(static_cast<int>(next() % 2000), 0, (static_cast<long double>(next() % 2001) - 1000) * 1e-7L);
    for (int window : {1, 2, 3, 30, 255, 1999, 2000, 5000}) {
        corr.SetWindow(window);
        corr.CalculateCorrection();
        for (int g = 0; g < 2000; ++g)
            ASSERT_NEAR(static_cast<double>(corr.CorrectionDec(g)), static_cast<double>(NaiveDec(corr, g)), 1e-16)
                << "window " << window << " line " << g;
    }
}

TEST(CorrectAtmosphere, StarsMoveByTheSmoothedResidual)
{
    // A model of 1" pixels about (100, 20): x grows with RA, y southward.
    const long double s = 1.0L / 3600, cos0 = std::cos(20 * Pi / 180);
    TSkyPixelMap model;
    model.SkyToPixel = [&](long double ra, long double dec, long double& x, long double& y) {
        x = 382 + (ra - 100) * cos0 / s;
        y = 1000 + (20 - dec) / s;
        return true;
    };
    model.PixelToSky = [&](long double x, long double y, long double& ra, long double& dec) {
        ra = 100 + (x - 382) * s / cos0;
        dec = 20 - (y - 1000) * s;
        return true;
    };

    TFoto foto;
    foto.SetPlateParameters(0.009L, 0.009L, 0, 1, 100, 20, 765, 2000);
    foto.ImageLines = 2000;
    foto.CCDLines = 510; // a window of 255 lines
    const long double ys[] = {480, 500, 520};
    for (long double y : ys) {
        long double ra, dec;
        model.PixelToSky(300, y, ra, dec);
        foto.AddStar(1, "ref", 300, y, ra, dec, 0, 0, 0, 0, 0, 0);
        TAStar& r = *foto.Stars->StarList.back().Star;
        r.RACalc = ra;
        r.DECCalc = dec;
        r.ErrRA = 1;
        r.ErrDEC = 2;
    }
    foto.AddStar(0, "K24A00B", 600, 510, 0, 0, 0, 0, 0, 0, 0, 0);
    foto.AddStar(0, "far", 600, 1900, 0, 0, 0, 0, 0, 0, 0, 0);
    foto.AddCenter();
    foto.CorrectAtmosphere(model);

    // Three residuals of (1", 2") and the object's 0 in one window: (0.75", 1.5").
    const auto& list = foto.Stars->StarList;
    for (int i = 0; i < 4; ++i) {
        const TAStar& st = *list[i].Star;
        long double ra, dec;
        model.PixelToSky(i < 3 ? 300 : 600, i < 3 ? ys[i] : 510, ra, dec);
        EXPECT_NEAR(static_cast<double>(st.YP - (i < 3 ? ys[i] : 510)), 1.5, 1e-9) << list[i].Name;
        // The RA residual carries cos Dec: on the sky it is 0.75" / cos Dec.
        EXPECT_NEAR(static_cast<double>(st.XP - (i < 3 ? 300 : 600)),
                    static_cast<double>(-0.75L * cos0 / std::cos(dec * Pi / 180)), 1e-9)
            << list[i].Name;
        long double xMm, yMm;
        foto.PixelToMm(st.XP, st.YP, xMm, yMm);
        EXPECT_EQ(st.XMm, xMm);
        EXPECT_EQ(st.YMm, yMm);
    }
    EXPECT_EQ(list[4].Star->YP, 1900) << "no residual near its line";
    const TAStar& centre = *list[5].Star;
    EXPECT_EQ(centre.XP, 0);
    EXPECT_EQ(centre.YP, 0);
    EXPECT_EQ(centre.XMm, 0);
    EXPECT_EQ(centre.YMm, 0);

    // A model without a reference gives no pixel: nothing moves.
    TSkyPixelMap none;
    none.SkyToPixel = [](long double, long double, long double&, long double&) { return false; };
    none.PixelToSky = [](long double, long double, long double&, long double&) { return false; };
    const long double before = list[0].Star->YP;
    foto.CorrectAtmosphere(none);
    EXPECT_EQ(list[0].Star->YP, before);
}

TEST(CorrectAtmosphere, ThroughTheWindowsOneStarModel)
{
    // The one-star drift model: Dec follows the column, so a declination
    // residual moves a star along its line only.
    TOneStar model;
    model.Init();
    model.SetCameraValues(0.5L, 100, 0.009L, 0.009L, 765, 2000);
    model.SetRefStar(382, 1000, 100, 20);
    TFoto foto;
    foto.SetPlateParameters(0.009L, 0.009L, 0, 1, 100, 20, 765, 2000);
    foto.ImageLines = 2000;
    for (long double y : {990.0L, 1000.0L, 1010.0L}) {
        long double ra, dec;
        ASSERT_EQ(model.PixelToSky(200, y, ra, dec), 1);
        foto.AddStar(1, "ref", 200, y, ra, dec, 0, 0, 0, 0, 0, 0);
        TAStar& r = *foto.Stars->StarList.back().Star;
        r.RACalc = ra;
        r.DECCalc = dec;
        r.ErrDEC = 2;
    }
    foto.CorrectAtmosphere(); // no model yet: nothing moves
    EXPECT_EQ(foto.Stars->StarList[0].Star->XP, 200);

    foto.OneStar = &model;
    foto.CorrectAtmosphere();
    for (const TStarEntry& e : foto.Stars->StarList) {
        // 2" over the pixel scale, to the model's tangent across the column.
        EXPECT_NEAR(static_cast<double>(e.Star->XP - 200), static_cast<double>(2.0L / 3600 / model.PixelScale), 1e-5);
        EXPECT_NEAR(static_cast<double>(e.Star->YP - std::round(e.Star->YP)), 0, 1e-9);
    }
}
