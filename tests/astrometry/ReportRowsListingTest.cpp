// Report-list rows from a solution's objects, and the plate hand-over to the
// window's pixel-to-sky model.
#include "astrometry/Foto.h"
#include "astrometry/OneStar.h"
#include "astrometry/ReportRows.h"
#include "astrometry/StandardCoordinates.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The full path is expected unshortened, both in the row's ImageFile and in the messages.
const std::string Image = "/data/night/m1.fit";

struct Obs {
    int kind;
    std::string name;
    long double ra, dec;
    int year, month;
    long double day;
};

// Clears the previous output first, so each call stands for a fresh solution; otherwise the
// earlier objects would be handed to the report list again.
void Solution(TFoto& foto, const std::vector<Obs>& entries)
{
    foto.Stars->ClearOutput();
    for (const Obs& o : entries)
        foto.Stars->AddOutput(o.kind, o.name, 0, 0, 0, 0, o.ra, o.dec, 0, 10, 20, o.year, o.month, o.day, 0, 0, 100, 0,
                              15, 0);
}

// Reference stars (kind 1) and the entry named exactly "Center" are left out; "center" in lower
// case is an ordinary object and gets a row.
TEST(ReportRows, OnlyObjectsBecomeRowsAndExactRepeatsChangeNothing)
{
    kp::ScopedScriptedDialogs dialogs;
    TFoto foto;
    TReportList list;
    Solution(foto, {{1, "GSC 1", 10, 20, 2003, 5, 17.5L},
                    {0, "Center", 10.1L, 20.1L, 2003, 5, 17.5L},
                    {0, "center", 10.2L, 20.2L, 2003, 5, 17.5L},
                    {0, "K03A01A", 10.3L, 20.3L, 2003, 5, 17.5L}});
    AssignToReportList(foto, list, Image);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->ObjectName, "center");
    EXPECT_EQ(list[1]->ObjectName, "K03A01A");
    EXPECT_EQ(list[1]->ImageFile, Image);
    EXPECT_EQ(list[1]->RA, 10.3L);
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<std::string>{" Object added to report list : center from image " + Image,
                                        " Object added to report list : K03A01A from image " + Image}));

    dialogs.Reset();
    // Holding the pointer tells an untouched row from one replaced by an equal copy: after an
    // exact repeat it must be the same object, with no message.
    const auto first = list[1];
    AssignToReportList(foto, list, Image);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], first);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The name plays no part in the match, since "A" replaces "old". The position limit lies between
// 0.00059 and 0.0006 degrees. At Dec 20, 0.0006 in RA is only about 0.00056 degrees on the sky,
// yet it makes a new row, so RA differences are taken in plain degrees. Year and month must agree
// as well.
TEST(ReportRows, NearAndFarObservations)
{
    // A row at RA 100, Dec 20 on 2003-05-17.5; each case is one new solution.
    struct Case {
        const char* name;
        Obs obs;
        bool replaced;
    } cases[] = {
        {"one arc second", {0, "A", 100 + 1 / 3600.0L, 20, 2003, 5, 17.5L}, true},
        {"just inside in Dec", {0, "A", 100, 20.00059L, 2003, 5, 17.5001L}, true},
        {"0.0006 in RA", {0, "A", 100.0006L, 20, 2003, 5, 17.5L}, false},
        {"0.0006 in Dec", {0, "A", 100, 20.0006L, 2003, 5, 17.5L}, false},
        {"0.0003 days later", {0, "A", 100, 20, 2003, 5, 17.5003L}, false},
        {"next month", {0, "A", 100, 20, 2003, 6, 17.5L}, false},
        {"next year", {0, "A", 100, 20, 2004, 5, 17.5L}, false},
    };
    for (const Case& c : cases) {
        kp::ScopedScriptedDialogs dialogs;
        TFoto foto;
        TReportList list;
        // The row "first" comes before the one to be replaced, so the "Nr: 1" in the message
        // proves that rows are numbered from 0.
        Solution(foto, {{0, "first", 50, 50, 2003, 5, 17.5L}, {0, "old", 100, 20, 2003, 5, 17.5L}});
        AssignToReportList(foto, list, "a.fit");
        dialogs.Reset();
        Solution(foto, {c.obs});
        AssignToReportList(foto, list, "b.fit");
        // Stops the test on a wrong size before the rows below are indexed.
        ASSERT_EQ(list.size(), c.replaced ? 2u : 3u) << c.name;
        if (c.replaced) {
            EXPECT_EQ(list[1]->ImageFile, "b.fit") << c.name;
            EXPECT_EQ(
                dialogs.Messages(),
                std::vector<std::string>{
                    " Object in report list Nr: 1 replaced by the same object but new calculated A from image b.fit"})
                << c.name;
        } else {
            // An observation that does not match is appended, and the old row keeps its place.
            EXPECT_EQ(list[1]->ObjectName, "old") << c.name;
            EXPECT_EQ(list[2]->ObjectName, "A") << c.name;
        }
    }
}

// P1 and P2 come from one solution, so an object is also compared with rows added moments before.
// M1 and M2 are only 0.00006 days apart at one position, but May and June differ, so both stay.
// For Z the RA difference has to be folded at 360: 359.9998 becomes 0.0002, inside the limit.
TEST(ReportRows, ClosePairAndZeroHours)
{
    kp::ScopedScriptedDialogs dialogs;
    TFoto foto;
    TReportList list;
    // Two objects closer than 2 arc seconds at one time: the second replaces the first.
    Solution(foto, {{0, "P1", 30, 5, 2003, 5, 17.5L}, {0, "P2", 30.0001L, 5.0001L, 2003, 5, 17.5L}});
    AssignToReportList(foto, list, Image);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->ObjectName, "P2");

    // The month boundary: both rows stay.
    Solution(foto, {{0, "M1", 200, 5, 2003, 5, 31.99995L}, {0, "M2", 200, 5, 2003, 6, 1.00001L}});
    AssignToReportList(foto, list, Image);
    EXPECT_EQ(list.size(), 3u);

    // Either side of 0 h, 0.0002 degrees apart: the same observation.
    Solution(foto, {{0, "Z", 359.9999L, 1, 2003, 5, 17.5L}});
    AssignToReportList(foto, list, Image);
    Solution(foto, {{0, "Z", 0.0001L, 1, 2003, 5, 17.5L}});
    AssignToReportList(foto, list, Image);
    // One row from the pair, two from the month boundary and one for Z.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3]->RA, 0.0001L);
}

// Replacing puts a new object into the list's slot instead of overwriting the old one, so a
// holder's shared pointer keeps the old values. Overwriting in place would leave both pointers
// equal and change RA under the holder.
TEST(ReportRows, ReplacedRowStaysValidForItsHolder)
{
    kp::ScopedScriptedDialogs dialogs;
    TFoto foto;
    TReportList list;
    Solution(foto, {{0, "A", 10, 10, 2003, 5, 17.5L}});
    AssignToReportList(foto, list, Image);
    const std::shared_ptr<TAStarOutputReport> held = list[0];
    Solution(foto, {{0, "A", 10.0001L, 10, 2003, 5, 17.5L}});
    AssignToReportList(foto, list, Image);
    EXPECT_NE(list[0], held);
    EXPECT_EQ(held->RA, 10); // the holder still reads the old row
}

// Builds stars from known constants A to F about a known tangent point, solves the plate from a
// wrong header centre, and hands the result to the pixel model. Constants have to be calculated
// before positions, and both before the hand-over, which takes over the computed centre.
TEST(ReportRows, HandedPlatePutsTheCentrePixelAtTheComputedCentre)
{
    kp::ScopedScriptedDialogs dialogs;
    // An even-sized drift scan whose header centre is 0.05 degrees off, so
    // that the solution moves the tangent point.
    const int W = 764, H = 2000;
    const long double ra0 = 150.0L, dec0 = 30.0L;
    const long double A = 1.9e-4L, B = 2e-6L, C = 1e-5L, D = -2e-6L, E = 1.9e-4L, F = -2e-5L;
    TFoto foto;
    foto.SetPlateParameters(0.009L, 0.009L, 0, 1, ra0 + 0.05L, dec0 - 0.05L, W, H);
    for (int i = 0; i < 12; ++i) {
        // Scatters the stars over the frame without a random source: x stays in 20 to 739 and y in
        // 30 to 1929. For i = 5 the pixel is (615, 1490).
        const long double xp = 20 + (i * 263) % 720, yp = 30 + (i * i * 131 + i * 17) % 1900;
        long double x, y, ra, dec;
        foto.PixelToMm(xp, yp, x, y);
        // The sky positions use the true tangent point, not the header's, and follow a linear
        // plate exactly, so a first-order fit can reproduce them.
        StdequDriftScan(ra0, dec0, A * x + B * y + C, D * x + E * y + F, ra, dec);
        foto.AddStar(1, "GSC " + std::to_string(i), xp, yp, ra, dec, 2024, 3, 14.5L, 1000, 12, 0);
    }
    foto.AddCenter();
    foto.FitOrder = 1;
    ASSERT_EQ(foto.CalculateLinearPlateConstants(), 1);
    ASSERT_EQ(foto.CalculatePositions(), 1);

    TOneStar star;
    star.Init();
    // A line time of 0 and 100 inches (2540 mm) do not suit a plate of 1.9e-4 radians per mm,
    // about 5263 mm. Agreement within 1e-7 degrees can therefore come only from the handed
    // constants.
    star.SetCameraValues(0, 100, 0.009L, 0.009L, W, H);
    AssignToOneStar(foto, star);
    star.RefValid = 1;
    EXPECT_EQ(star.PlateMode, 1);
    EXPECT_EQ(star.DriftAxes, 1);
    EXPECT_EQ(star.RA0, foto.CentreRA);
    long double ra, dec;
    // These are integer divisions, exact because W and H are even (382 and 1000). Half a pixel
    // lost in the centre would shift the result by about 5e-5 degrees, far beyond the tolerance.
    ASSERT_EQ(star.PixelToSky(W / 2, H / 2, ra, dec), 1);
    EXPECT_NEAR(static_cast<double>(ra), static_cast<double>(foto.CentreRA), 1e-7); // 0.4 mas
    EXPECT_NEAR(static_cast<double>(dec), static_cast<double>(foto.CentreDec), 1e-7);
    // And a star far from the centre lands on its catalogue position.
    const TAStar& s = *foto.Stars->StarList[5].Star;
    ASSERT_EQ(star.PixelToSky(s.XP, s.YP, ra, dec), 1);
    EXPECT_NEAR(static_cast<double>(ra), static_cast<double>(s.RA), 1e-7);
    EXPECT_NEAR(static_cast<double>(dec), static_cast<double>(s.Dec), 1e-7);
}

} // namespace
