// Gaussian PSF fit and its small least-squares solver.
#include "measure/Psf.h"
#include "StarFixtures.h"
#include "measure/LsqSystem.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

PsfImagePart Part(const kt::Band& b)
{
    PsfImagePart p;
    p.Saturation = 50000;
    p.MaxBackground = 5000;
    p.Width = b.width;
    p.Height = b.height;
    p.Pixels = b.pixels.data();
    p.GroeseTeilRohBildPix = b.size();
    return p;
}

} // namespace

TEST(Lsq, TooFewEquationsAndInverse)
{
    LsqSystem* s = LsqCreate(5);
    ASSERT_NE(s, nullptr);
    const double x[5] = {1, 2, 3, 4, 5};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(LsqAddEquation(s, 1.0, 1.0, x), i + 1);
    double d[5];
    EXPECT_EQ(LsqSolve(s, d), -1);
    LsqDelete(s);

    const double swap[4] = {0, 1, 1, 0};
    std::unique_ptr<double[]> inv(InvertMatrix(swap, 2));
    ASSERT_TRUE(inv);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(inv[i], swap[i]);

    const double zeroColumn[4] = {1, 0, 2, 0};
    EXPECT_EQ(InvertMatrix(zeroColumn, 2), nullptr);

    // A general matrix: A * inverse = identity (row-major).
    const double a[9] = {4, -2, 1, 3, 6, -4, 2, 1, 8};
    std::unique_ptr<double[]> ai(InvertMatrix(a, 3));
    ASSERT_TRUE(ai);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double v = 0;
            for (int k = 0; k < 3; ++k)
                v += a[3 * r + k] * ai[3 * k + c];
            EXPECT_NEAR(v, r == c ? 1.0 : 0.0, 1e-14);
        }
}

TEST(Lsq, RecoversLinearModelExactly)
{
    LsqSystem* s = LsqCreate(3);
    for (int i = 0; i < 10; ++i) {
        const double x[3] = {1.0, double(i), double(i * i)};
        LsqAddEquation(s, 2.0 - 0.5 * i + 0.25 * i * i, 1.0, x);
    }
    double p[3];
    ASSERT_EQ(LsqSolve(s, p), 0);
    EXPECT_NEAR(p[0], 2.0, 1e-9);
    EXPECT_NEAR(p[1], -0.5, 1e-9);
    EXPECT_NEAR(p[2], 0.25, 1e-9);
    LsqDelete(s);
}

TEST(PsfFit, RecoversCentreAndHeightForSeveralWidths)
{
    // Noise-free stars: the fit must land on the true values whatever the width,
    // so the width is fitted too (it starts at 2).
    for (double w : {1.3, 2.0, 3.0}) {
        kt::Band b(40, 40, 300);
        b.AddGaussian(20.37, 18.81, 4000, w);
        // Rounding to integers is the only deviation from the model.
        const PsfImagePart part = Part(b);
        PsfStarPos pos{20, 19, 0};
        ASSERT_EQ(PsfFit(&part, &pos, 11), 0) << w;
        EXPECT_NEAR(pos.X, 20.37, 2e-3) << w;
        EXPECT_NEAR(pos.Y, 18.81, 2e-3) << w;
        EXPECT_NEAR(pos.Amplitude, 400000, 400) << w;
    }
}

TEST(PsfFit, RecoversCentreOfNoisyStarsWithinTheirScatter)
{
    // Poisson noise on a 200-count sky, 3000-count stars, w = 1.5: the centre
    // error of such a star is about 0.02 px, so 0.1 px is five sigma.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> frac(0.0, 1.0);
    double sumAmp = 0;
    const int stars = 50;
    for (int k = 0; k < stars; ++k) {
        const double x0 = 15 + frac(rng), y0 = 15 + frac(rng);
        kt::Band b(31, 31, 0);
        for (int r = 0; r < 31; ++r)
            for (int c = 0; c < 31; ++c) {
                const double mu = 200 + 3000 * std::exp(-((c - x0) * (c - x0) + (r - y0) * (r - y0)) / (1.5 * 1.5));
                b.at(c, r) = static_cast<uint16_t>(std::poisson_distribution<int>(mu)(rng));
            }
        const PsfImagePart part = Part(b);
        PsfStarPos pos{double(int(x0)), double(int(y0)), 0};
        ASSERT_EQ(PsfFit(&part, &pos, 9), 0);
        EXPECT_NEAR(pos.X, x0, 0.1);
        EXPECT_NEAR(pos.Y, y0, 0.1);
        sumAmp += pos.Amplitude / 100.0;
    }
    EXPECT_NEAR(sumAmp / stars, 3000, 60);
}

TEST(PsfFit, WindowPlacementAndSaturation)
{
    // Start (10.7, 20.2), box 5: the window is centred on the nearest pixel
    // (11, 20) and covers columns 9 to 13 and lines 18 to 22.
    kt::Band b(40, 40, 100);
    b.AddGaussian(10.7, 20.2, 2000, 1.5);
    const PsfImagePart part = Part(b);
    auto fitWithSaturated = [&](int c, int r) {
        kt::Band s = b;
        s.at(c, r) = 50000;
        PsfImagePart p = part;
        p.Pixels = s.pixels.data();
        PsfStarPos pos{10.7, 20.2, 0};
        return PsfFit(&p, &pos, 5);
    };
    EXPECT_EQ(fitWithSaturated(8, 21), 0);
    EXPECT_EQ(fitWithSaturated(14, 21), 0);
    EXPECT_EQ(fitWithSaturated(11, 17), 0);
    EXPECT_EQ(fitWithSaturated(11, 23), 0);
    PsfStarPos failed{10.7, 20.2, 0};
    kt::Band s = b;
    s.at(9, 18) = 50000;
    PsfImagePart p = part;
    p.Pixels = s.pixels.data();
    EXPECT_EQ(PsfFit(&p, &failed, 5), -1);
    EXPECT_EQ(failed.Amplitude, -1);
    EXPECT_EQ(fitWithSaturated(13, 22), -1);
}

TEST(PsfFit, StartsAPixelOrTwoOffReachTheStar)
{
    // A faint star on a sky of 1000 with noise: the first steps from two
    // pixels away ask to move more than a pixel; they are shortened, and the
    // fit settles on the star.
    kt::Band b(40, 40, 1000);
    b.AddGaussian(20.3, 19.6, 120, 1.6);
    b.AddNoise(8, 3);
    const PsfImagePart part = Part(b);
    for (auto [x, y] : {std::pair{20.0, 20.0}, std::pair{18.0, 21.0}, std::pair{22.0, 18.0}}) {
        PsfStarPos pos{x, y, 0};
        ASSERT_EQ(PsfFit(&part, &pos, 11), 0) << x << ", " << y;
        EXPECT_NEAR(pos.X, 20.3, 0.2) << x << ", " << y;
        EXPECT_NEAR(pos.Y, 19.6, 0.2) << x << ", " << y;
    }
}

TEST(PsfFit, WindowNearEdgeIsMovedInside)
{
    kt::Band b(30, 30, 100);
    b.AddGaussian(1.2, 0.8, 3000, 1.5);
    const PsfImagePart part = Part(b);
    // The window centre (1, 1) is raised to (3, 3): columns and lines 0 to 6.
    PsfStarPos pos{1, 1, 0};
    ASSERT_EQ(PsfFit(&part, &pos, 7), 0);
    EXPECT_NEAR(pos.X, 1.2, 0.01);
    EXPECT_NEAR(pos.Y, 0.8, 0.01);
}

TEST(PsfFit, WindowLargerThanBandIsRefusedWithMessage)
{
    kp::ScopedScriptedDialogs dlg;
    kt::Band b(40, 6, 100); // six lines, window of 9
    const PsfImagePart part = Part(b);
    PsfStarPos pos{20, 3, 0};
    EXPECT_EQ(PsfFit(&part, &pos, 9), -1);
    EXPECT_EQ(pos.Amplitude, -1);
    EXPECT_EQ(dlg.Messages(),
              std::vector<std::string>{
                  "Error in PSF-Fit , ((x0 - half_size) + (y0 - half_size) * width > GroeseTeilRohBildPix)"});

    // Band lines held fewer than Height says: the pixel test refuses.
    dlg.Reset();
    kt::Band tall(40, 40, 100);
    PsfImagePart short_ = Part(tall);
    short_.GroeseTeilRohBildPix = 40 * 10;
    PsfStarPos p2{20, 8, 0};
    EXPECT_EQ(PsfFit(&short_, &p2, 5), -1);
    EXPECT_EQ(dlg.Messages(),
              std::vector<std::string>{"Error in PSF-Fit , (start+i + j * width > GroeseTeilRohBildPix)"});
}

TEST(PsfFit, BackgroundAboveLimitFails)
{
    kt::Band b(30, 30, 6000);
    b.AddGaussian(15, 15, 3000, 1.5);
    const PsfImagePart part = Part(b);
    PsfStarPos pos{15, 15, 0};
    EXPECT_EQ(PsfFit(&part, &pos, 7), -1);
    PsfImagePart any = part;
    any.MaxBackground = 0;
    pos = {15, 15, 0};
    EXPECT_EQ(PsfFit(&any, &pos, 7), 0);
}
