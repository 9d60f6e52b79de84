// The plate solution: plate offsets, the linear constants, the solution at an
// order of fit, residuals, the moving tangent point, photometry and dating.
#include "astrometry/Foto.h"
#include "astrometry/StandardCoordinates.h"
#include "files/FileInfo.h"
#include "measure/MesureStars.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr long double Pi = 3.14159265358979323846L;

// A plate of 765 x 2000 pixels of 0.009 mm, its stars made from known linear
// constants about a known tangent point (xi, eta in radians, offsets in mm).
struct Field {
    TFoto foto;
    TMesureStars measurer;
    long double ra0, dec0;
    // A and E are radians per mm: 1.9e-4 * 0.009 mm is 1.71e-6 radians, about 0.35 arc seconds a
    // pixel. B and D add a slight rotation, C and F shift the plate's centre off the tangent
    // point.
    long double A = 1.9e-4L, B = 2e-6L, C = 1e-5L, D = -2e-6L, E = 1.9e-4L, F = -2e-5L;

    Field(int drift, long double ra, long double dec, int width = 765, int height = 2000) : ra0(ra), dec0(dec)
    {
        foto.SetPlateParameters(0.009L, 0.009L, 0, drift, ra, dec, width, height);
        // The plate keeps the address of this member, so a Field has to stay where it was built.
        foto.MesureStars = &measurer;
    }
    // Turns a pixel into the sky position the plate must reproduce: offsets in mm, then the linear
    // constants, then the projection for the kind of plate. It uses the Field's own ra0 and dec0,
    // not the plate's RA0 and Dec0, so the answer stays the same after a solution has moved the
    // tangent point.
    void Sky(long double xp, long double yp, long double& ra, long double& dec) const
    {
        long double x, y;
        foto.PixelToMm(xp, yp, x, y);
        const long double xi = A * x + B * y + C, eta = D * x + E * y + F;
        if (foto.DriftScan)
            StdequDriftScan(ra0, dec0, xi, eta, ra, dec);
        else
            Stdequ(ra0, dec0, xi, eta, ra, dec);
    }
    // Adds a reference star (kind 1) whose catalogue position is the one Sky gives, so a good
    // solution leaves almost no residual. The default magnitude and intensity put the zero point
    // at 12 for 1000 counts.
    void Ref(const std::string& name, long double xp, long double yp, long double mag = 12, long double intens = 1000)
    {
        long double ra, dec;
        Sky(xp, yp, ra, dec);
        foto.AddStar(1, name, xp, yp, ra, dec, 2024, 3, 14.5L, intens, mag, 0);
    }
    void Grid(int n, long double mag = 12)
    {
        for (int i = 0; i < n; ++i)
            Ref("GSC " + std::to_string(i), 20 + (i * 263) % 720, 30 + (i * i * 131 + i * 17) % 1900, mag);
    }
    void Object(const std::string& name, long double xp, long double yp, long double intens = 100)
    {
        foto.AddStar(0, name, xp, yp, 0, 0, 2024, 3, 14.5L, intens, 0, 0);
    }
    // Gives the first output star of that name, or null. The pointer leads into OutputList, which
    // a new solution fills afresh, so look the star up again after CalculatePositions.
    const TOutputEntry* Out(const std::string& name) const
    {
        for (const TOutputEntry& e : foto.Stars->OutputList)
            if (e.Name == name)
                return &e;
        return nullptr;
    }
};

double Arcsec(long double deg)
{
    return static_cast<double>(deg * 3600);
}

} // namespace

TEST(Foto, PlateOffsetsFromPixels)
{
    // 765 x 4000, 0.009 mm pixels, centre pixel (382, 2000); offsets by hand.
    struct Case {
        // A drift scan swaps the axes: XMm is (2000 - yp) * 0.009 and YMm is (382 - xp) * 0.009,
        // so pixel (0, 0) gives 18.0 and 3.438. Without drift the same pixel gives (0 - 382) *
        // 0.009 = -3.438 and 18.0.
        int drift;
        long double xp, yp, xMm, yMm;
    } cases[] = {
        {1, 382, 2000, 0, 0},
        {1, 0, 0, 18.0L, 3.438L},
        {0, 0, 0, -3.438L, 18.0L},
        {0, 764.5L, 3999, 3.4425L, -17.991L},
    };
    for (const Case& c : cases) {
        TFoto foto;
        // The width 765.9 must still give the whole centre column 382; plain halving would give
        // 382.95 and shift the offsets.
        foto.SetPlateParameters(0.009L, 0.009L, 0, c.drift, 100, 20, 765.9L, 4000);
        foto.AddStar(1, "s", c.xp, c.yp, 100, 20, 0, 0, 0, 0, 0, 0);
        const TAStar& s = *foto.Stars->StarList[0].Star;
        EXPECT_NEAR(static_cast<double>(s.XMm), static_cast<double>(c.xMm), 1e-15) << c.drift << " " << (double)c.xp;
        EXPECT_NEAR(static_cast<double>(s.YMm), static_cast<double>(c.yMm), 1e-15) << c.drift << " " << (double)c.xp;
        EXPECT_EQ(s.XP, c.xp);
    }
    TFoto foto;
    foto.AddCenter();
    EXPECT_EQ(foto.Stars->StarList[0].Name, "Center");
    EXPECT_EQ(foto.Stars->StarList[0].Star->Kind, 0);
}

TEST(Foto, OrderOfFitFollowsTheReferenceStars)
{
    // A polynomial in x and y has 3, 6 and 10 terms at orders 1, 2 and 3, so 7 stars carry order 2
    // but not 3, and 4 stars carry order 1. With 2 stars the solution is refused with a single
    // message, though FitOrder still ends at 1.
    struct Case {
        int order, refs, usedOrder, result;
        std::vector<std::string> messages;
    } cases[] = {
        {3, 7, 2, 1, {" Not enough reference stars ( 7 stars) for chosen Order of Fit, Order of Fit is set to: 2"}},
        {2, 4, 1, 1, {" Not enough reference stars ( 4 stars) for chosen Order of Fit, Order of Fit is set to: 1"}},
        {1, 3, 1, 1, {}},
        {3, 11, 3, 1, {}},
        {1, 2, 1, 0, {" 3 Reference stars required "}},
        {3, 2, 1, 0, {" 3 Reference stars required "}},
    };
    for (const Case& c : cases) {
        kp::ScopedScriptedDialogs dlg;
        Field fld(1, 278.4L, 12.5L);
        fld.Grid(c.refs);
        fld.Object("obj", 100, 200);
        fld.foto.FitOrder = c.order;
        EXPECT_EQ(fld.foto.CalculatePositions(), c.result) << c.order << "/" << c.refs;
        EXPECT_EQ(dlg.Messages(), c.messages) << c.order << "/" << c.refs;
        // The lowered order is written back to FitOrder, so a later solution of the same plate
        // starts from it.
        EXPECT_EQ(fld.foto.FitOrder, c.usedOrder) << c.order << "/" << c.refs;
        EXPECT_EQ(fld.foto.Stars->OutputList.size(), c.result ? static_cast<size_t>(c.refs + 1) : 0u);
        EXPECT_EQ(fld.foto.NumberOfRefStars, c.result ? c.refs : 0);
        if (c.result && c.refs == 3) {
            for (const TStarEntry& e : fld.foto.Stars->StarList)
                EXPECT_LT(e.Star->Error, 1e-9L) << "an exactly determined plate leaves no residual";
        }
    }
}

TEST(Foto, LinearConstantsFocalLengthAndScale)
{
    for (int drift : {0, 1}) {
        kp::ScopedScriptedDialogs dlg;
        Field fld(drift, 100, 40);
        fld.Grid(12);
        fld.Object("obj", 10, 10);
        ASSERT_EQ(fld.foto.CalculateLinearPlateConstants(), 1);
        const TFoto& f = fld.foto;
        EXPECT_NEAR(static_cast<double>(f.a), 1.9e-4, 1e-18) << drift;
        EXPECT_NEAR(static_cast<double>(f.b), 2e-6, 1e-18);
        EXPECT_NEAR(static_cast<double>(f.c), 1e-5, 1e-18);
        EXPECT_NEAR(static_cast<double>(f.d), -2e-6, 1e-18);
        EXPECT_NEAR(static_cast<double>(f.e), 1.9e-4, 1e-18);
        EXPECT_NEAR(static_cast<double>(f.f), -2e-5, 1e-18);
        // 1 / sqrt(1.9e-4^2 + 2e-6^2) mm, and 206264.8 arc seconds per radian.
        const double focal = 1 / std::sqrt(1.9e-4 * 1.9e-4 + 2e-6 * 2e-6);
        EXPECT_NEAR(static_cast<double>(f.FocalLength), focal, 1e-9);
        EXPECT_NEAR(static_cast<double>(f.Scale), 206264.8 / focal, 1e-9);
        EXPECT_TRUE(dlg.Messages().empty());
    }

    kp::ScopedScriptedDialogs dlg;
    // Objects do not count towards the three reference stars. The refused call must leave earlier
    // results alone, which the made-up focal length 777 shows.
    Field few(1, 100, 40);
    few.Grid(2);
    few.Object("a", 1, 1);
    few.Object("b", 2, 2);
    few.foto.FocalLength = 777;
    EXPECT_EQ(few.foto.CalculateLinearPlateConstants(), 0);
    EXPECT_EQ(few.foto.FocalLength, 777);
    EXPECT_EQ(dlg.Messages(), (std::vector<std::string>{" 3 Reference stars required "}));
}

TEST(Foto, ExactPlateGivesExactPositionsAndMovesTheTangentPoint)
{
    for (int drift : {0, 1})
        for (int order : {1, 2, 3}) {
            kp::ScopedScriptedDialogs dlg;
            Field fld(drift, 278.4L, 12.5L);
            fld.Grid(25);
            fld.Object("K24A00B", 123.25L, 1500.5L);
            fld.foto.AddCenter();
            fld.foto.FitOrder = order;
            ASSERT_EQ(fld.foto.CalculateLinearPlateConstants(), 1);
            ASSERT_EQ(fld.foto.CalculatePositions(), 1);
            EXPECT_TRUE(dlg.Messages().empty());

            long double ra, dec;
            fld.Sky(123.25L, 1500.5L, ra, dec);
            const TOutputEntry* obj = fld.Out("K24A00B");
            ASSERT_NE(obj, nullptr);
            const std::string what = "drift " + std::to_string(drift) + " order " + std::to_string(order);
            EXPECT_NEAR(Arcsec(obj->Star->RA - ra), 0, 1e-6) << what;
            EXPECT_NEAR(Arcsec(obj->Star->Dec - dec), 0, 1e-6) << what;
            EXPECT_EQ(obj->Star->Error, 0);
            EXPECT_EQ(obj->Star->RACat, 0);

            // The centre of the plate is where the constant terms point.
            long double cra, cdec;
            fld.Sky(765 / 2, 2000 / 2, cra, cdec);
            EXPECT_NEAR(Arcsec(fld.foto.CentreRA - cra), 0, 1e-6) << what;
            // With a Center entry in the list, the solution moves the tangent point to the centre
            // it found.
            EXPECT_EQ(fld.foto.RA0, fld.foto.CentreRA);
            EXPECT_EQ(fld.foto.Dec0, fld.foto.CentreDec);

            const TStarEntry& ref = fld.foto.Stars->StarList[3];
            const TOutputEntry* out = fld.Out(ref.Name);
            ASSERT_NE(out, nullptr);
            EXPECT_LT(ref.Star->Error, 1e-6L) << what;
            EXPECT_EQ(out->Star->RACat, ref.Star->RA);
            EXPECT_EQ(out->Star->RA, ref.Star->RACalc);
            EXPECT_EQ(out->Star->Spare6, ref.Star->Spare6);
            EXPECT_EQ(fld.foto.NumberOfRefStars, 25);

            // A second solution about the new tangent point gives the same sky.
            ASSERT_EQ(fld.foto.CalculatePositions(), 1);
            // The 25 reference stars, the object and Center make 27; a list that was appended to
            // would hold 54.
            EXPECT_EQ(fld.foto.Stars->OutputList.size(), 27u) << "the output of one solution only";
            // A plate that is linear about the old tangent point is only nearly so about the new
            // one, hence the wider tolerance of 1e-4.
            EXPECT_NEAR(Arcsec(fld.Out("K24A00B")->Star->RA - ra), 0, 1e-4) << what;
            EXPECT_NEAR(Arcsec(fld.Out("K24A00B")->Star->Dec - dec), 0, 1e-4) << what;
        }
}

TEST(Foto, ResidualsInArcSeconds)
{
    // One catalogue position moved 1" south at declination 60: the plate,
    // fitted on 40 stars, puts the star about 1" north of it.
    kp::ScopedScriptedDialogs dlg;
    Field fld(0, 150, 60);
    fld.Grid(40);
    TAStar& moved = *fld.foto.Stars->StarList[7].Star;
    // Residuals are calculated minus catalogue, so a catalogue position moved south gives a
    // positive ErrDEC. The star takes part in the fit and pulls it a little its way, which keeps
    // the residual just under 1 arc second.
    moved.Dec -= 1.0L / 3600;
    TAStar& east = *fld.foto.Stars->StarList[20].Star;
    east.RA -= 2.0L / 3600; // 2 s of arc in RA at cos 60 = 1" on the sky
    ASSERT_EQ(fld.foto.CalculatePositions(), 1);
    EXPECT_GT(moved.ErrDEC, 0.9L);
    EXPECT_LT(moved.ErrDEC, 1.0L);
    EXPECT_LT(std::fabs(moved.ErrRA), 0.1L);
    EXPECT_GT(east.ErrRA, 0.9L);
    EXPECT_LT(east.ErrRA, 1.0L);
    for (const TStarEntry& e : fld.foto.Stars->StarList) {
        const TAStar& s = *e.Star;
        EXPECT_NEAR(static_cast<double>(s.ErrDEC), Arcsec(s.DECCalc - s.Dec), 1e-9);
        // The RA difference is scaled by the cosine of the catalogue declination, so ErrRA and
        // ErrDEC are both arcs on the sky and join by Pythagoras.
        EXPECT_NEAR(static_cast<double>(s.ErrRA), Arcsec(std::cos(s.Dec * Pi / 180) * (s.RACalc - s.RA)), 1e-9);
        EXPECT_NEAR(static_cast<double>(s.Error), std::hypot((double)s.ErrRA, (double)s.ErrDEC), 1e-9);
    }
}

TEST(Foto, FieldAcrossZeroHours)
{
    // Stars on both sides of 0 h: residuals stay small and positions stay in 0..360.
    kp::ScopedScriptedDialogs dlg;
    // Half the plate is 1000 * 0.009 mm * 1.9e-4 = 0.00171 radians, about 0.1 degrees, along right
    // ascension. That is more than the 0.05 degrees from the centre to 0 h, so stars fall on both
    // sides.
    Field fld(1, 0.05L, 10);
    fld.C = 0;
    fld.Grid(20);
    fld.Object("obj", 700, 1900);
    fld.foto.AddCenter();
    fld.foto.FitOrder = 2;
    bool below = false, above = false;
    for (const TStarEntry& e : fld.foto.Stars->StarList)
        if (e.Star->Kind) {
            // Sky gives a right ascension just below 0 h as a negative number. Adding 360 makes
            // neighbouring stars differ by almost 360 degrees, the jump the solution has to
            // bridge.
            if (e.Star->RA < 0) {
                e.Star->RA += 360; // as a catalogue gives it
                below = true;
            } else {
                above = true;
            }
        }
    ASSERT_TRUE(below && above);
    ASSERT_EQ(fld.foto.CalculatePositions(), 1);
    for (const TStarEntry& e : fld.foto.Stars->StarList)
        EXPECT_LT(e.Star->Error, 1e-6L) << e.Name;
    for (const TOutputEntry& e : fld.foto.Stars->OutputList) {
        EXPECT_GE(e.Star->RA, 0) << e.Name;
        EXPECT_LT(e.Star->RA, 360) << e.Name;
    }
    EXPECT_TRUE(dlg.Messages().empty());
}

TEST(Foto, TangentPointStaysWithoutACentre)
{
    kp::ScopedScriptedDialogs dlg;
    Field fld(1, 278.4L, 12.5L);
    fld.Grid(10);
    // The centre is found by its exact name: neither a longer name nor a different case may move
    // the tangent point.
    fld.Object("Center2", 10, 10);
    fld.Object("center", 20, 20);
    ASSERT_EQ(fld.foto.CalculatePositions(), 1);
    EXPECT_EQ(fld.foto.RA0, 278.4L);
    EXPECT_EQ(fld.foto.Dec0, 12.5L);
    EXPECT_EQ(fld.foto.CentreRA, 0);
}

TEST(Foto, PlatesThatCannotBeSolved)
{
    const std::string notDetermined =
        " The reference stars do not determine the plate constants (all on one line, or two at one place) ";
    {
        kp::ScopedScriptedDialogs dlg;
        Field fld(0, 100, 20);
        // Each step is 50 columns and 100 lines, so the five stars are enough in number but lie on
        // one line and leave the direction across it open.
        for (int i = 0; i < 5; ++i)
            fld.Ref("line " + std::to_string(i), 100 + 50 * i, 200 + 100 * i);
        EXPECT_EQ(fld.foto.CalculateLinearPlateConstants(), 0);
        EXPECT_EQ(fld.foto.CalculatePositions(), 0);
        EXPECT_EQ(dlg.Messages(), (std::vector<std::string>{notDetermined, notDetermined}));
        EXPECT_TRUE(fld.foto.Stars->OutputList.empty());
        EXPECT_EQ(fld.foto.RA0, 100);
    }
    {
        kp::ScopedScriptedDialogs dlg;
        Field fld(0, 100, 20);
        fld.Grid(5);
        // Half a turn in RA at declination 20 is 140 degrees across the sky, over the pole; a
        // tangent plane has no point for a star 90 degrees or more away.
        fld.foto.Stars->StarList[2].Star->RA = 280; // typed in on the wrong side of the sky
        EXPECT_EQ(fld.foto.CalculatePositions(), 0);
        EXPECT_EQ(dlg.Messages(),
                  (std::vector<std::string>{" Reference star GSC 2 lies 90 degrees or more from the plate centre "}));
    }
    {
        // Order 0 is a pure offset: one star suffices, none is refused.
        kp::ScopedScriptedDialogs dlg;
        Field fld(1, 100, 20);
        fld.Object("obj", 1, 1);
        fld.foto.FitOrder = 0;
        // Order 0 does not ask for three stars, so a plate without reference stars gets the
        // general message instead.
        EXPECT_EQ(fld.foto.CalculatePositions(), 0);
        EXPECT_EQ(dlg.Messages(), (std::vector<std::string>{notDetermined}));
        fld.Ref("one", 382, 1000);
        EXPECT_EQ(fld.foto.CalculatePositions(), 1);
    }
}

TEST(Foto, MagnitudesFromTheReferenceStars)
{
    // Zero point 12 at 1000 counts: 100 counts is 2.51189 magnitudes fainter.
    // A star typed in by hand (no intensity, magnitude 0) stays out of it.
    kp::ScopedScriptedDialogs dlg;
    Field fld(1, 100, 20);
    fld.Grid(6);
    // Its zero intensity has no logarithm, and its magnitude 0 would drag the zero point away from
    // 12.
    fld.Ref("typed", 300, 300, 0, 0);
    fld.Object("obj", 50, 60, 100);
    ASSERT_EQ(fld.foto.CalculatePositions(), 1);
    EXPECT_NEAR(static_cast<double>(fld.Out("obj")->Star->MagCalc), 14.51189, 1e-12);
    EXPECT_NEAR(static_cast<double>(fld.foto.Stars->StarList[0].Star->MagCalc), 12, 1e-12);
    EXPECT_EQ(fld.foto.Stars->StarList.back().Star->MagCalc, 0) << "an object's magnitude is in its output only";

    // Reference stars without magnitudes give no zero point, and the object
    // the mark of no magnitude, 99.9, which the report leaves out.
    Field none(1, 100, 20);
    none.Grid(6, 99.9L);
    none.Object("obj", 50, 60, 100);
    ASSERT_EQ(none.foto.CalculatePositions(), 1);
    EXPECT_EQ(none.measurer.ZeroPointValid, 0);
    EXPECT_EQ(none.Out("obj")->Star->MagCalc, 99.9L);
}

TEST(Foto, ObjectsDatedByRightAscension)
{
    // Line 0 of the object's column lies 0.25 degrees of RA before it:
    // 0.25 * 240 * 0.99726956632987499 = 59.836 s after line 0.
    kp::ScopedScriptedDialogs dlg;
    TFileInfo fi;
    fi.SetDate("06/15/02");
    fi.SetTimeObs("01:00:00.00");
    fi.SetExposure(25500);
    Field fld(1, 278.4L, 12.5L, 765, 20000);
    fld.C = fld.F = 0;
    fld.Grid(10);
    const long double x0 = (20000 / 2) * 0.009L;
    const long double dxi = 0.25L * Pi / 180 * std::cos(12.5L * Pi / 180);
    const long double xObj = x0 - dxi / fld.A;
    // This call goes straight to the star list and takes offsets in mm, where Field::Object takes
    // pixels. The date given here has to be replaced by the solution.
    fld.foto.Stars->AddStar(0, "obj", xObj, 1.0L, 0, 0, 0, 0, 2024, 1, 1, 100, 0, 0);
    fld.foto.FileInfo = &fi;
    fld.foto.MidExByRa = 1;
    ASSERT_EQ(fld.foto.CalculatePositions(), 1);

    int year, month;
    long double day;
    fi.GetDateAtSeconds(year, month, day, 59.8361739798L);
    const TAStar& obj = *fld.foto.Stars->StarList.back().Star;
    EXPECT_EQ(obj.Year, year);
    EXPECT_EQ(obj.Month, month);
    EXPECT_NEAR(static_cast<double>(obj.Day), static_cast<double>(day), 1e-9);
    EXPECT_EQ(fld.Out("obj")->Star->Day, obj.Day);

    // Only drift-scan axes have a line 0 to date from.
    fld.foto.DriftScan = 0;
    // A day of 1 shows whether the solution wrote a date: it must still be there although the
    // solution succeeds.
    fld.foto.Stars->StarList.back().Star->Day = 1;
    fld.foto.RA0 = 278.4L;
    fld.foto.Dec0 = 12.5L;
    ASSERT_EQ(fld.foto.CalculatePositions(), 1);
    EXPECT_EQ(fld.foto.Stars->StarList.back().Star->Day, 1);
}

// A plate solved again after its centre, its kind or its stars changed gives
// what a fresh plate with those values gives, to the last bit.
TEST(Foto, SolvingAgainAfterAChangeEqualsAFreshSolution)
{
    // Each change touches something a result kept from the first solution could miss: the tangent
    // point, the axes, one catalogue value or the number of stars.
    struct Case {
        const char* name;
        std::function<void(Field&)> change;
    } cases[] = {
        {"centre moved", [](Field& f) { f.foto.SetPlateParameters(0.009L, 0.009L, 0, 1, 278.41L, 12.49L, 765, 2000); }},
        {"drift scan no more",
         [](Field& f) { f.foto.SetPlateParameters(0.009L, 0.009L, 0, 0, 278.4L, 12.5L, 765, 2000); }},
        {"a star's position", [](Field& f) { f.foto.Stars->StarList[3].Star->RA += 1e-4L; }},
        {"a star less", [](Field& f) { f.foto.Stars->StarList.erase(f.foto.Stars->StarList.begin() + 2); }},
    };
    const auto solve = [](Field& f) {
        f.foto.FitOrder = 2;
        ASSERT_EQ(f.foto.CalculateLinearPlateConstants(), 1);
        ASSERT_EQ(f.foto.CalculatePositions(), 1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kp::ScopedScriptedDialogs dlg;
        // The first field is solved, changed and solved once more; the second is changed before
        // its first solution. No Center is added, so the early solution does not move the tangent
        // point and both start the last one from the same place.
        Field again(1, 278.4L, 12.5L), fresh(1, 278.4L, 12.5L);
        for (Field* f : {&again, &fresh}) {
            f->Grid(25);
            f->Object("K24A00B", 123.25L, 1500.5L);
        }
        solve(again);
        c.change(again);
        c.change(fresh);
        solve(again);
        solve(fresh);
        ASSERT_EQ(again.foto.Stars->OutputList.size(), fresh.foto.Stars->OutputList.size());
        for (size_t i = 0; i < fresh.foto.Stars->OutputList.size(); ++i) {
            const TAStarOutput &a = *again.foto.Stars->OutputList[i].Star, &b = *fresh.foto.Stars->OutputList[i].Star;
            // Compared with == and no tolerance, so even the smallest trace of the first solution
            // shows.
            EXPECT_TRUE(a.RA == b.RA && a.Dec == b.Dec && a.Error == b.Error) << i;
        }
    }
}
