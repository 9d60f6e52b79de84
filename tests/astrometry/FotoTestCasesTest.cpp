// The built-in test plates against an independent high-precision solution of
// the same data.
#include "astrometry/FotoTestCases.h"

#include "astrometry/Foto.h"
#include "astrometry/ResultListings.h"
#include "measure/MesureStars.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Solves the built-in plates and compares the object's position, the plate centre and the error
// figures with reference numbers. Each test solves on a fresh TFoto, has
// AssignResultsToStringListResults list the results, then looks the object up here in OutputList.
// The name must match exactly, so the trailing blank in "Melquazon " counts. The returned pointer
// belongs to the list entry and is null when no name matches, so callers assert it before reading.
const TAStarOutput* Output(const TFoto& foto, const std::string& name)
{
    for (const TOutputEntry& e : foto.Stars->OutputList)
        if (e.Name == name)
            return e.Star.get();
    return nullptr;
}

constexpr double Deg = 1e-9; // degrees

struct Expected {
    int order;
    int drift;
    long double ra, dec;          // the object
    long double centreRa, centreDec; // 0: not pinned
    long double meanError;        // arc seconds
    long double residuals;        // 0: not pinned
};

TEST(TestPlates, PhotographicPlateGivesTheReferenceSolution)
{
    kp::ScopedScriptedDialogs dialogs;
    // Going from order 1 to 2 cuts the mean error from 14.843 to 8.438 arc seconds and moves the
    // object's Dec by 0.0019462 degrees, about 7 arc seconds, so a solution that ignored FitOrder
    // would fail.
    const Expected cases[] = {
        {1, 0, 186.0773759L, 43.6545483L, 186.5514586L, 44.1908017L, 14.843L, 19.570L},
        {2, 0, 186.0790728L, 43.6526021L, 0, 0, 8.438L, 0},
    };
    for (const Expected& c : cases) {
        TFoto foto;
        TMesureStars measurer;
        foto.DriftScan = 1; // a drift-scan window: the plate is still solved as a plate
        foto.FitOrder = c.order;
        ASSERT_EQ(SolveTestValues(foto, &measurer), 1);
        // One more than the ten entries the next test counts before it calls AddCenter.
        ASSERT_EQ(foto.Stars->StarList.size(), 11u);
        EXPECT_EQ(foto.Stars->StarList[0].Name, "SAO 044166");
        EXPECT_NEAR(static_cast<double>(foto.Stars->StarList[0].Star->RA), 185.6678875, 1e-12);
        EXPECT_NEAR(static_cast<double>(foto.Stars->StarList[0].Star->Dec), 45.0759444444444, 1e-12);
        EXPECT_EQ(foto.Stars->StarList[9].Name, "Melquazon ");
        EXPECT_EQ(foto.Stars->StarList[9].Star->Kind, 0);
        AssignResultsToStringListResults(foto);
        const TAStarOutput* o = Output(foto, "Melquazon ");
        ASSERT_TRUE(o);
        // Half a unit of the table's seventh decimal, about 0.0002 arc seconds.
        EXPECT_NEAR(static_cast<double>(o->RA), static_cast<double>(c.ra), 5e-8) << c.order;
        EXPECT_NEAR(static_cast<double>(o->Dec), static_cast<double>(c.dec), 5e-8) << c.order;
        if (c.centreRa != 0) {
            EXPECT_NEAR(static_cast<double>(foto.CentreRA), static_cast<double>(c.centreRa), 5e-8);
            EXPECT_NEAR(static_cast<double>(foto.CentreDec), static_cast<double>(c.centreDec), 5e-8);
        }
        EXPECT_NEAR(static_cast<double>(foto.MeanError), static_cast<double>(c.meanError), 5e-4) << c.order;
        if (c.residuals != 0) {
            EXPECT_NEAR(static_cast<double>(foto.Residuals), static_cast<double>(c.residuals), 5e-4);
        }
        // The listing's constants are this plate's linear fit, not a previous one's.
        EXPECT_NEAR(static_cast<double>(foto.a), 2.16480449e-4, 5e-13);
        // Each tolerance is half a unit of the last digit quoted. Both orders expect the same
        // numbers, so a quadratic solution must leave the linear constants in place.
        EXPECT_NEAR(static_cast<double>(foto.b), 7.91029482e-6, 5e-15);
        EXPECT_NEAR(static_cast<double>(foto.c), 1.38176121e-4, 5e-13);
        EXPECT_NEAR(static_cast<double>(foto.d), -7.88573954e-6, 5e-15);
        EXPECT_NEAR(static_cast<double>(foto.e), 2.16427588e-4, 5e-13);
        EXPECT_NEAR(static_cast<double>(foto.f), -1.03319688e-3, 5e-12);
        // Consistent with the constants above: 1 / sqrt(a*e - b*d) is about 4616.85, and 206265
        // arc seconds per radian divided by that gives the scale, 44.6766.
        EXPECT_NEAR(static_cast<double>(foto.FocalLength), 4616.85, 5e-3);
        EXPECT_NEAR(static_cast<double>(foto.Scale), 44.6766, 5e-5);
    }
}

// Takes the steps singly, because SolveTestValues solves this data as a plate even when DriftScan
// is 1. Here the setting holds: the object's RA comes out 0.0084102 degrees below the linear row
// of the first test, and the mean error rises from 14.843 to 25.585.
TEST(TestPlates, PhotographicStarsWithTheDriftScanProjection)
{
    kp::ScopedScriptedDialogs dialogs;
    TFoto foto;
    TMesureStars measurer;
    foto.MesureStars = &measurer;
    foto.ClearAll();
    foto.CalculateTestValues();
    ASSERT_EQ(foto.Stars->StarList.size(), 10u);
    foto.AddCenter();
    // 12h 26m 15s and 44 degrees 15', set after ClearAll and the loading of the data so that
    // neither can overwrite them.
    foto.RA0 = 186.5625L;
    foto.Dec0 = 44.25L;
    foto.DriftScan = 1;
    foto.FitOrder = 1;
    ASSERT_EQ(foto.CalculatePositions(), 1);
    AssignResultsToStringListResults(foto);
    const TAStarOutput* o = Output(foto, "Melquazon ");
    ASSERT_TRUE(o);
    EXPECT_NEAR(static_cast<double>(o->RA), 186.0689657, 5e-8);
    EXPECT_NEAR(static_cast<double>(o->Dec), 43.6541960, 5e-8);
    EXPECT_NEAR(static_cast<double>(foto.MeanError), 25.585, 5e-4);
}

TEST(TestPlates, DriftScanPlateGivesTheReferenceSolution)
{
    kp::ScopedScriptedDialogs dialogs;
    struct Case {
        int order;
        long double ra, dec, centreRa, centreDec, meanError, residuals, resRa, resDec;
    };
    // Residuals joins the two axes: in the first row sqrt(1.7989^2 + 2.8099^2) = 3.3364.
    const Case cases[] = {
        {1, 278.9474921L, 12.4812075L, 278.3975832L, 12.5264666L, 2.1109L, 3.3364L, 1.7989L, 2.8099L},
        {2, 278.9456911L, 12.4834757L, 278.3976052L, 12.5267695L, 0.7968L, 2.5905L, 1.7111L, 1.9449L},
    };
    for (const Case& c : cases) {
        TFoto foto;
        TMesureStars measurer;
        // The opposite of what this plate needs; the check for 1 below proves that
        // SolveTestValuesCCD sets the mode itself.
        foto.DriftScan = 0;
        foto.FitOrder = c.order;
        ASSERT_EQ(SolveTestValuesCCD(foto, &measurer), 1);
        ASSERT_EQ(foto.Stars->StarList.size(), 9u);
        EXPECT_EQ(foto.Stars->StarList.back().Name, "Center");
        EXPECT_EQ(foto.Width, 765);
        EXPECT_EQ(foto.Height, 2000);
        // Compared exactly, so the L suffix matters: the double 0.009 is a different number.
        EXPECT_EQ(foto.PixelSizeX, 0.009L);
        EXPECT_EQ(foto.PixelSizeY, 0.009L);
        EXPECT_EQ(foto.DriftScan, 1);
        AssignResultsToStringListResults(foto);
        const TAStarOutput* o = Output(foto, "GSC 1032 634");
        ASSERT_TRUE(o);
        EXPECT_NEAR(static_cast<double>(o->RA), static_cast<double>(c.ra), 5e-8) << c.order;
        EXPECT_NEAR(static_cast<double>(o->Dec), static_cast<double>(c.dec), 5e-8) << c.order;
        EXPECT_NEAR(static_cast<double>(foto.CentreRA), static_cast<double>(c.centreRa), 5e-8) << c.order;
        EXPECT_NEAR(static_cast<double>(foto.CentreDec), static_cast<double>(c.centreDec), 5e-8) << c.order;
        EXPECT_NEAR(static_cast<double>(foto.MeanError), static_cast<double>(c.meanError), 5e-5) << c.order;
        EXPECT_NEAR(static_cast<double>(foto.Residuals), static_cast<double>(c.residuals), 5e-5) << c.order;
        EXPECT_NEAR(static_cast<double>(foto.ResidualsRA), static_cast<double>(c.resRa), 5e-5) << c.order;
        EXPECT_NEAR(static_cast<double>(foto.ResidualsDec), static_cast<double>(c.resDec), 5e-5) << c.order;
    }
}

} // namespace
