// The result listings: the column routines and the two listings of a plate.
#include "astrometry/ResultListings.h"
#include "astrometry/Foto.h"
#include "astrometry/StandardCoordinates.h"
#include "measure/MesureStars.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

TEST(ListingColumns, NumbersFieldsAndRounding)
{
    // The expected texts are the column rules worked by hand.
    struct Case {
        long double v;
        // a counts the places before the point and b those after it, and the field is a + b + 3
        // characters wide: 12.345 with 2 and 3 takes 8, with a sign place in front and a blank
        // behind. A number too long for its field is not cut: 123456.5 with 4 and 2 takes 10
        // instead of 9.
        int a, b;
        const char* text;
    } cases[] = {
        {12.345L, 2, 3, " 12.345 "},
        {-12.345L, 2, 3, "-12.345 "},
        {0, 4, 2, "   0.00  "},
        {1, 4, 2, "    1.00 "},
        {7, 4, 0, "    7  "},
        {123456.5L, 4, 2, " 123456.50"},
        {0.125L, 2, 2, "  0.13 "},
        {-0.00004L, 3, 4, "  0.0000  "},
        {359.99999L, 3, 5, " 359.99999 "},
    };
    // A value that rounds to zero is laid out as zero: -0.00004 at four decimals has no minus
    // sign, and its digits stand one place further left, with a second blank behind to keep the
    // width.
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloatAligned(c.v, c.a, c.b), c.text) << c.v << " " << c.a << "," << c.b;

    // Halves away from zero, where printf's %.2f gives 0.12.
    EXPECT_EQ(ListingFixed(0.125L, 9, 2), "0.13");
    EXPECT_EQ(ListingFixed(2.5L, 9, 0), "3");
    EXPECT_EQ(ListingFixed(-2.5L, 9, 0), "-3");

    // Padding follows the same width rule as the numbers, so headers stand over their columns: 3 +
    // 4 + 3 = 10 puts five blanks before "Error". Eight characters do not fit 2 + 2 + 3 = 7 and
    // stay whole.
    EXPECT_EQ(PadText("Error", 3, 4), "     Error");
    EXPECT_EQ(PadText("Mag Calc", 2, 2), "Mag Calc");
    EXPECT_EQ(PadTextTo("GSC 1032 1359", 13), " GSC 1032 1359");
    EXPECT_EQ(PadTextTo("A name of twenty ch", 13), "A name of twenty ch");

    // An exact half goes down here and a negative value loses its fraction, so 2.5 gives 2 and
    // -1.7 gives -1, where ListingFixed turns 2.5 into 3.
    EXPECT_EQ(RoundToDecimals(2.5L, 0), 2);
    EXPECT_EQ(RoundToDecimals(2.51L, 0), 3);
    EXPECT_EQ(RoundToDecimals(-1.7L, 0), -1);
    EXPECT_NEAR(static_cast<double>(RoundToDecimals(1.2345L, 2)), 1.23, 1e-12);
    // 10 + 30/60 + 36/3600 = 10.51, compared without a tolerance.
    EXPECT_EQ(DegFromDMS(10, 30, 36), 10.51L);
}

// A plate whose output list is written by hand: n reference stars with known
// errors, one object and "Center".
struct Plate {
    TFoto foto;
    explicit Plate(int refStars, int order = 1)
    {
        foto.FitOrder = order;
        foto.a = 1.5e-4L;
        foto.e = -1.5e-4L;
        foto.FocalLength = 1000;
        foto.Scale = 206.2648L;
        foto.PixelSizeX = foto.PixelSizeY = 0.009L;
        // The magnitude difference grows by 0.1 per star, so five stars average (0.1 + ... + 0.5)
        // / 5 = 0.3. Splitting the error evenly over the two axes gives each axis half of the
        // squared sum.
        for (int i = 0; i < refStars; ++i)
            // Error 1, 2, 3 ...; ErrRA and ErrDEC both Error / sqrt 2.
            foto.Stars->AddOutput(1, "GSC 1032 " + std::to_string(100 + i), i, -i, 1e-3L * i, 2e-3L * i, 100 + i,
                                  20 + i, i + 1.0L, 10 + i, 200 + i, 2003, 5, 17.5L, (i + 1.0L) / std::sqrt(2.0L),
                                  (i + 1.0L) / std::sqrt(2.0L), 5000, 12.0L, 12.0L + 0.1L * (i + 1), 0);
        // The object and the centre carry the flag 0 and error 0. Counting them would pull the
        // mean error down: 15 / 7 instead of 15 / 5.
        foto.Stars->AddOutput(0, "1999 XY", 1, 1, 0, 0, 101.5L, 21.5L, 0, 50, 60, 2003, 5, 17.5L, 0, 0, 900, 17, 16, 0);
        foto.Stars->AddOutput(0, "Center", 0, 0, 0, 0, 100.25L, 20.75L, 0, 0, 0, 2003, 5, 17.5L, 0, 0, 0, 4, 4, 0);
    }
    // Gives the index of the first line that begins with start, or -1. The match is on the padded
    // text, so callers must spell out the leading blanks.
    int Find(const std::string& start) const
    {
        for (int i = 0; i < foto.Results.Count(); ++i)
            if (foto.Results[i].rfind(start, 0) == 0)
                return i;
        return -1;
    }
};

TEST(ResultsListing, SummaryMeansAndRows)
{
    kp::ScopedScriptedDialogs dialogs;
    Plate p(5); // order 1: k = 3, so the residuals divide by 2
    AssignResultsToStringListResults(p.foto);
    const kp::TStringList& r = p.foto.Results;

    EXPECT_EQ(r[0], " a= 0.000150000    b= 0.000000000    c= 0.000000000");
    EXPECT_EQ(r[2], "focal length= 1000.000000000  mm");
    EXPECT_EQ(r[5], "scale = 1.856383200  '' / ypixel");
    // Errors 1..5: mean 3, sum of squares 55 over n - k = 2.
    EXPECT_EQ(r[6], " Residuals " + ListingFixed(std::sqrt(55.0L / 2), 8, 8) + " Residuals RA " +
                        ListingFixed(std::sqrt(27.5L / 2), 8, 8) + " Residuals DEC " +
                        ListingFixed(std::sqrt(27.5L / 2), 8, 8));
    EXPECT_EQ(r[7], "Mean error positions = 3.000000000  '' ");
    EXPECT_EQ(r[8], "   ");
    EXPECT_EQ(r[9], "Mean mag error = 0.300000000");
    EXPECT_EQ(r[10], "NumberOfRefStars = 5");
    EXPECT_NEAR(static_cast<double>(p.foto.MeanError), 3, 1e-15);
    // The call also writes its numbers back into the plate: Residuals ends as the root of 55 / 2,
    // not as the sum 55.
    EXPECT_NEAR(static_cast<double>(p.foto.Residuals), std::sqrt(27.5), 1e-12);

    // Header rows right after the summary; the degree sign is one byte.
    EXPECT_EQ(r[11].substr(0, 39), "            Name;      xp ;        yp ;");
    EXPECT_NE(r[12].find(";         \xB0 ;"), std::string::npos);
    EXPECT_NE(r[11].find(";Mag Calc;Mag Band"), std::string::npos);

    // A reference row, column by column.
    //          1234567890123456
    EXPECT_EQ(r[13].substr(0, 26), "*  GSC 1032 100 ;   10.00 ");
    const int object = p.Find("        1999 XY ;");
    ASSERT_GT(object, 0);
    EXPECT_EQ(r[object][0], ' ');

    // "Center": the magnitudes 0 and the computed centre stored.
    const int centre = p.Find("         Center ;");
    ASSERT_GT(centre, 0);
    // Zero has no sign place: it stands one place left of a positive value.
    EXPECT_EQ(r[centre].substr(r[centre].size() - 24), "; 0.00  ; 0.00  ;   0   ");
    EXPECT_EQ(p.foto.CentreRA, 100.25L);
    EXPECT_EQ(p.foto.CentreDec, 20.75L);
    EXPECT_EQ(r[centre + 1], "    ");
    EXPECT_EQ(r[centre + 2], "");
    EXPECT_EQ(r[centre + 3], " Number of PlateConstants to get X : 3");
    EXPECT_TRUE(dialogs.Messages().empty());
}

// With n = 3 and k = 3 there is nothing to divide by, so the residual line is left out and the
// later lines move up one: the mean error stands at 6 instead of 7, the star count at 9 instead of
// 10.
TEST(ResultsListing, ThreeStarsAtOrderOneKeepSumsAndNoResidualLine)
{
    kp::ScopedScriptedDialogs dialogs;
    Plate p(3);
    AssignResultsToStringListResults(p.foto);
    EXPECT_EQ(p.Find(" Residuals "), -1);
    EXPECT_EQ(p.foto.Results[6], "Mean error positions = 2.000000000  '' ");
    EXPECT_EQ(p.foto.Results[9], "NumberOfRefStars = 3");
    EXPECT_EQ(p.foto.Results[10].substr(0, 16), "            Name");
    EXPECT_NEAR(static_cast<double>(p.foto.Residuals), 14, 1e-12); // 1 + 4 + 9
}

TEST(ResultsListing, EmptyOutputStopsWithTheMessage)
{
    kp::ScopedScriptedDialogs dialogs;
    TFoto foto;
    // A value left from an earlier run must not survive an empty output; it is set to 7 here so
    // that the 0 at the end proves the reset.
    foto.MeanError = 7;
    AssignResultsToStringListResults(foto);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{" error in FotoU AssignResultsToStringListResults() e=0 "});
    ASSERT_EQ(foto.Results.Count(), 9); // six summary lines, two header rows, four blanks
    EXPECT_EQ(foto.Results[5].substr(0, 8), "scale = ");
    EXPECT_EQ(foto.Results[8], "    ");
    EXPECT_EQ(foto.MeanError, 0);
}

TEST(ResultsListing, PlateConstantsOfOrderTwo)
{
    TFoto foto;
    foto.FitOrder = 2;
    // Index 0 is unused. Entries 1 to 5 belong to x, y, x^2, xy and y^2 in that order, and entry 6
    // is the constant term, listed last without a power.
    foto.Fit.XConst = {0, 1.5e-4L, -2e-6L, 0, 3e-9L, 0, 1e-5L};
    foto.Fit.YConst = {0, 2e-6L, 1.5e-4L, 0, 0, 0, -2e-5L};
    ListPlateConstants(foto);
    const kp::TStringList& r = foto.Results;
    // Five heading lines, five terms and the constant for X, then three lines between and the same
    // six for Y: 20 in all, which puts the Y constant at index 19.
    ASSERT_EQ(r.Count(), 5 + 5 + 1 + 3 + 5 + 1);
    EXPECT_EQ(r[1], " Number of PlateConstants to get X : 6");
    EXPECT_EQ(r[2], " KindOfFit 2");
    EXPECT_EQ(r[5], "x^1  * y^0  *  0.0001500000000000 + ");
    EXPECT_EQ(r[6], "x^0  * y^1  * -0.0000020000000000 + ");
    EXPECT_EQ(r[7], "x^2  * y^0  * 0.0000000000000000 + ");
    EXPECT_EQ(r[8], "x^1  * y^1  *  0.0000000030000000 + ");
    EXPECT_EQ(r[9], "x^0  * y^2  * 0.0000000000000000 + ");
    EXPECT_EQ(r[10], "  0.0000100000000000");
    EXPECT_EQ(r[12], " Plateconstants to get Y: ");
    EXPECT_EQ(r[19], "             -0.0000200000000000");
}

TEST(ResultsListing, EnteredStarsListing)
{
    TFoto foto;
    // With drift 1 the axes change places: x comes from yp and half the height 200, y from xp and
    // half the width 100.
    foto.SetPlateParameters(0.009L, 0.009L, 0, 1, 100, 20, 100, 200);
    foto.AddStar(1, "GSC 12", 10, 20, 100, 20, 2003, 5, 17, 1234.5L, 12.5L, 0);
    foto.AddStar(0, "Comet", 60.256L, 150, 0, 0, 2003, 5, 17, 10, 0, 0);
    AssignRefStarsToStringList(foto);
    const kp::TStringList& r = foto.Results;
    ASSERT_EQ(r.Count(), 5);
    EXPECT_EQ(r[0], "            Name;      xp ;        yp ;         x;         y;      Error;      ErrRA;"
                    "     ErrDEC;   Intens ; MagGSC ");
    //              offsets: drift axes, (100 - 20) * 0.009 and (50 - 10) * 0.009
    EXPECT_EQ(r[2], "*      GSC 12   ;   10.00 ;     20.00 ;    0.720 ;    0.360 ;   0.0000  ;   0.0000  ;"
                    "   0.0000  ;   1234.5 ; 12.50 ");
    EXPECT_EQ(r[3].substr(0, 27), "        Comet   ;   60.26 ;");
    EXPECT_EQ(r[4], "    ");
    EXPECT_EQ(NumberOfStars(foto), 2);
    // Entered stars are not output entries, so index 0 is past the end and gives an empty name.
    EXPECT_EQ(OutputName(foto, 0), "");
}

TEST(ResultsListing, LocaleDoesNotChangeTheText)
{
    Plate p(4);
    AssignResultsToStringListResults(p.foto);
    const std::string before = p.foto.Results.Text();
    std::string after;
    {
        const kt::ScopedCommaLocale comma(LC_ALL);
        // Without a comma locale the comparison would prove nothing, so its absence fails the
        // test.
        ASSERT_TRUE(comma.Ok());
        AssignResultsToStringListResults(p.foto);
        after = p.foto.Results.Text();
    }
    EXPECT_EQ(before, after);
}

} // namespace

namespace {

// A solved plate's listing and its numbers, as one digest: taken from the
// solution before it was made quicker, so that any byte of the listing or any
// bit of a computed value that changes shows.
TEST(ResultsListing, SolvedPlateKeepsEveryByteAndBit)
{
    // The fixed seed gives the same draws on each run. The digest also depends on how the
    // library's uniform_real_distribution turns the bits into numbers, which the standard leaves
    // open.
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> pix(20, 1980), mag(9, 16), noise(-1e-6, 1e-6);
    uint64_t h = 1469598103934665603ull; // FNV-1a
    auto add = [&h](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    // An x87 long double has 10 bytes of value; the rest of its storage is padding with no defined
    // content and could change the digest from run to run.
    auto addValue = [&add](long double v) { add(&v, 10); };
    for (int drift = 0; drift <= 1; ++drift)
        for (int order = 1; order <= 4; ++order) {
            TFoto foto;
            TMesureStars measurer;
            foto.SetPlateParameters(0.009L, 0.011L, 0, drift, 359.9L, -35, 2000, 1800);
            for (int i = 0; i < 90; ++i) {
                const long double xp = pix(rng), yp = pix(rng) * 0.9L, m = mag(rng);
                long double x, y, ra = 0, dec = 0;
                foto.PixelToMm(xp, yp, x, y);
                const bool ref = i < 60;
                if (ref) {
                    // Each draw in its own statement: the order of arguments is the compiler's choice.
                    const double ny = noise(rng);
                    const double nx = noise(rng);
                    // The positions bend away from a linear plate by small square and cubic terms
                    // plus noise, so the four orders leave different residuals. Around RA 359.9
                    // the field also runs across 0 degrees.
                    Stdequ(359.9L, -35, x / 900 + 3e-7L * x * y + 2e-9L * x * x * x + nx, y / 900 - 2e-7L * x * x + ny,
                           ra, dec);
                }
                foto.AddStar(ref ? 1 : 0, (ref ? "GSC " : "obj ") + std::to_string(i), xp, yp, ra, dec, 2024, 3, 1.5L,
                             1e6L * std::pow(10.0L, -m / 2.51189L), ref ? m : 0, 1);
            }
            foto.AddCenter();
            foto.MesureStars = &measurer;
            foto.FitOrder = order;
            ASSERT_EQ(foto.CalculateLinearPlateConstants(), 1);
            ASSERT_EQ(foto.CalculatePositions(), 1);
            AssignResultsToStringListResults(foto);
            auto addListing = [&] {
                for (int i = 0; i < foto.Results.Count(); ++i) {
                    const std::string& line = foto.Results[i];
                    // The terminating zero is hashed too, so text moving from one line to the next
                    // changes the digest.
                    add(line.data(), line.size() + 1);
                }
            };
            addListing();
            for (const TOutputEntry& o : foto.Stars->OutputList)
                for (long double v : {o.Star->XStd, o.Star->YStd, o.Star->RA, o.Star->Dec, o.Star->Error, o.Star->ErrRA,
                                      o.Star->ErrDEC, o.Star->MagCalc})
                    addValue(v);
            for (long double v :
                 {foto.a, foto.b, foto.c, foto.d, foto.e, foto.f, foto.RA0, foto.Dec0, foto.MeanError, foto.Residuals})
                addValue(v);
            AssignRefStarsToStringList(foto);
            addListing();
        }
    EXPECT_EQ(h, 11944691495848499863ull) << h;
}

} // namespace
