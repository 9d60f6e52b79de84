// Times, right ascensions and declinations of the rows and columns of a drift
// scan, and the headers of parts cut out of one.
#include "files/FileInfo.h"

#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

// A drift scan: 1000 rows of 800 columns, 0.5 s per row, starting 01:00:00.
TFileInfo Scan(int exposureHundredths = 25500)
{
    // Each test takes a fresh scan from here by value, so a value it changes never reaches another
    // test. The angles, times and row counts expected below are all worked out from these
    // settings.
    TFileInfo fi;
    fi.SetWidth(800);
    fi.SetHeight(1000);
    // In hundredths of a second: the default 25500 is 255 s, which at 0.5 s per row makes the 510
    // rows the expected times count with.
    fi.SetExposure(exposureHundredths);
    fi.SetSecondsPerLine(0.5);
    fi.SetDate("06/15/02");
    fi.SetTimeObs("01:00:00.00");
    // The position belongs to the centre of the image, row 500 and column 400; the rows and
    // columns tested below are offset from there.
    fi.SetRightAscension(100);
    fi.SetDeclination(30);
    // The focal length counts in inches and the pixel size in millimetres, hence the factor 25.4
    // in the expected declinations.
    fi.SetFocalLength(100);
    fi.SetXPixelSize(0.009);
    return fi;
}

// A row is read out row x 0.5 s after the start, and the middle of its exposure lies half of the n
// exposed rows earlier. For n = 511 that is 500 - 127.75 = 372.25 s.
TEST(LineGeometry, MidExposureOfARow)
{
    // Worked example: spl 0.5 s; n = E / spl rounded, a half down.
    struct Case {
        int exposure; // hundredths
        const char* row1000;
    };
    const Case cases[] = {
        {25500, "01:06:12.50"}, // n 510: (1000 - 255) x 0.5 = 372.5 s
        {25525, "01:06:12.50"}, // 510.5 rounds down to 510
        {25530, "01:06:12.25"}, // 510.6 rounds up to 511
        {-999, "01:08:20.00"},  // unset exposure: the read-out time, 500 s
    };
    for (const Case& c : cases) {
        const TFileInfo fi = Scan(c.exposure);
        std::string date, time;
        fi.GetMidExposureDateTimeObsAtLine(date, time, 1000);
        EXPECT_EQ(time, c.row1000) << "exposure " << c.exposure;
        EXPECT_EQ(date, "06/15/02");
    }
    // With no line rate neither the row offset nor the half exposure is applied, although the
    // exposure of 255 s is still set.
    TFileInfo still = Scan();
    still.SetSecondsPerLine(0);
    std::string date, time;
    still.GetMidExposureDateTimeObsAtLine(date, time, 1000);
    EXPECT_EQ(time, "01:00:00.00") << "no drift: every row has the start time";

    const TFileInfo fi = Scan();
    // The read-out time takes no half exposure off: 1000 x 0.5 = 500 s, or 8 min 20 s.
    fi.GetDateTimeObsAtLine(date, time, 1000);
    EXPECT_EQ(time, "01:08:20.00");
    // This form gives whole seconds. Row 7 is read 3.5 s after the start, and the exact half goes
    // down to 3.
    fi.GetDateTimeAtLine(date, time, 7);
    EXPECT_EQ(time, "01:00:03");
}

TEST(LineGeometry, MidExposureBeforeMidnightFallsOnThePreviousDay)
{
    TFileInfo fi = Scan();
    fi.SetTimeObs("00:00:10.00");
    // Row 0: 510 x 0.25 - 510 x 0.5 = -127.5 s, 23:58:02.5 of 14 June.
    int year = 0, month = 0;
    long double day = 0;
    // The day carries the time as its fraction, so stepping back over midnight must lower the
    // whole day as well as wrap the time.
    fi.GetMidExposureDateOfLine(year, month, day, 0);
    EXPECT_EQ(year, 2002);
    EXPECT_EQ(month, 6);
    EXPECT_NEAR(static_cast<double>(day), 14 + 0.9986400462962963, 1e-9); // (86400 - 117.5) / 86400
    std::string date, time;
    fi.GetMidExposureDateTimeObsAtLine(date, time, 0);
    EXPECT_EQ(date, "06/14/02");
    EXPECT_EQ(time, "23:58:02.50");

    // A moment: seconds - E / 2 after the start; 10 s after it on the start day.
    fi.GetDateAtSeconds(year, month, day, 137.5);
    // 137.5 - 127.5 = 10 s after a start at 00:00:10 is 20 s into 15 June.
    EXPECT_NEAR(static_cast<double>(day), 15 + 20.0 / 86400, 1e-9);
}

TEST(LineGeometry, ADateThatIsNoDateStaysAsItIs)
{
    // Through the calendar 02/30/24 would be 1 March, 06/31/02 1 July and
    // 13/45/24 14 February 2025: the astrometry would date its stars so.
    struct Case {
        const char* date;
        int year, month, day;
    } const cases[] = {{"02/30/24", 2024, 2, 30}, {"06/31/02", 2002, 6, 31}, {"13/45/24", 2024, 13, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        TFileInfo fi = Scan();
        fi.SetDate(c.date);
        // One minute before midnight, so that row 1000 passes it: 86340 + 372.5 - 86400 = 312.5 s.
        // The time wraps, but a date outside the calendar has no next day to move to.
        fi.SetTimeObs("23:59:00.00");
        int year = 0, month = 0;
        long double day = 0;
        // Row 1000: 372.5 s after the start, 00:05:12.5 within the same day.
        fi.GetMidExposureDateOfLine(year, month, day, 1000);
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(month, c.month);
        EXPECT_NEAR(static_cast<double>(day), c.day + 312.5 / 86400, 1e-9);
        fi.GetDateAtSeconds(year, month, day, 137.5);
        EXPECT_EQ(month, c.month);
        // This moment is 23:59:10, still before midnight, so nothing wraps here.
        EXPECT_NEAR(static_cast<double>(day), c.day + (86340 + 10) / 86400.0, 1e-9);
        std::string date, time;
        fi.GetMidExposureDateTimeObsAtLine(date, time, 1000);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(time, "00:05:12.50");
        fi.GetMidExposureDateTimeAtLine(date, time, 1000);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(time, "00:05:12"); // exactly half a second keeps the second
    }
}

TEST(LineGeometry, RightAscensionOfARow)
{
    TFileInfo fi = Scan();
    // Compared without a tolerance: at the centre row the offset is zero and must not cost a
    // single bit.
    EXPECT_EQ(fi.GetRaAtLine(500), 100.0L) << "the centre row carries the centre exactly";
    // 500 rows x 0.5 s x 15.04108444"/s = 1.04451975277...°
    EXPECT_NEAR(static_cast<double>(fi.GetRaAtLine(0)), 100 - 1.0445197527777779, 1e-12);
    // A centre just past 0 h: the first rows lie before it, shown in [0, 360).
    fi.SetRightAscension(0.5);
    // 0.5 - 1.0445 is below zero, so a whole turn is added and the row shows about 359.4555.
    EXPECT_NEAR(static_cast<double>(fi.GetRaAtLine(0)), 360.5 - 1.0445197527777779, 1e-12);
    EXPECT_NEAR(fi.GetRaBegin(), 360.5 - 1.0445197527777779, 1e-12);
    EXPECT_NEAR(static_cast<double>(fi.GetRaAtLine(1000)), 0.5 + 1.0445197527777779, 1e-12);
    fi.SetRightAscension(100);
    fi.SetSecondsPerLine(-1);
    EXPECT_EQ(fi.GetRaAtLine(0), 100.0L) << "a negative line rate is none";
    // 1000 marks an unset position. Folded into one turn it would become 280 and pass for a real
    // one.
    fi.SetRightAscension(1000);
    EXPECT_EQ(fi.GetRaAtLine(0), 1000.0L) << "unset stays unset";
}

TEST(LineGeometry, DeclinationOfAColumn)
{
    TFileInfo fi = Scan();
    // Declination falls as the column number rises, so column 0 lies above the centre and column
    // 800 the same angle below it.
    EXPECT_EQ(fi.GetDecAtColumn(400), 30.0L);
    // atan(400 x 0.009 mm / (100 in x 25.4)) = 0.0812065622567° (python math.atan)
    EXPECT_NEAR(static_cast<double>(fi.GetDecAtColumn(0)), 30.08120656225672, 1e-12);
    EXPECT_NEAR(static_cast<double>(fi.GetDecAtColumn(800)), 29.91879343774328, 1e-12);

    struct Case {
        const char* name;
        double focal, pixel, dec;
    };
    // Each case lacks one value the angle needs. The declination of the centre then comes back as
    // it is, even when it is itself the unset mark 1000.
    for (const Case& c : {Case{"focal length unset", -999, 0.009, 30}, Case{"focal length 0", 0, 0.009, 30},
                          Case{"pixel size unset", 100, -999, 30}, Case{"declination unset", 100, 0.009, 1000}}) {
        TFileInfo u = Scan();
        u.SetFocalLength(c.focal);
        u.SetXPixelSize(c.pixel);
        u.SetDeclination(c.dec);
        EXPECT_EQ(u.GetDecAtColumn(0), static_cast<long double>(c.dec)) << c.name;
    }
}

TEST(LineGeometry, HeaderOfABandOfRows)
{
    kp::ScopedScriptedDialogs dlg;
    TFileInfo fi = Scan();
    fi.SetHeight(600);
    // The ramps count rows from the two ends of the scan. A cut in front shortens the first, 510 -
    // 100 = 410, and a cut behind shortens the second, which stops at 0. Neither is limited to the
    // height of the part: a single row keeps 510.
    fi.SetRampStart(510);
    fi.SetRampEnd(20);
    struct Case {
        int begin, ende;
        int rampStart, rampEnd;
        const char* timeObs;
    };
    const Case cases[] = {
        {100, 300, 410, 0, "01:00:50.00"},
        {400, 600, 110, 20, "01:03:20.00"},
        {0, 1, 510, 0, "01:00:00.00"}, // a dark or flat line
    };
    for (const Case& c : cases) {
        TFileInfo part;
        // Set before the copy, because the part must keep its own name and not take over that of
        // the scan.
        part.SetFileName("/x/part.st7");
        fi.CopyPartFileInfo(c.begin, c.ende, &part);
        EXPECT_EQ(part.GetHeight(), c.ende - c.begin);
        EXPECT_EQ(part.GetWidth(), 800);
        EXPECT_EQ(part.GetRampStart(), c.rampStart);
        EXPECT_EQ(part.GetRampEnd(), c.rampEnd);
        EXPECT_EQ(part.GetTimeObs(), c.timeObs);
        EXPECT_EQ(part.GetDate(), "06/15/02");
        // The centre row of the part, with the half rounded down: row 200 for 100 to 300, and row
        // 0 for the single row.
        EXPECT_NEAR(part.GetRightAscension(), static_cast<double>(fi.GetRaAtLine(c.begin + (c.ende - c.begin) / 2)),
                    1e-7); // stored to 10 significant digits
        EXPECT_EQ(part.GetSecondsPerLine(), 0.5) << "a part keeps the line rate";
        EXPECT_EQ(part.GetFileName(), "/x/part.st7");
    }
    EXPECT_TRUE(dlg.Messages().empty());
}

TEST(LineGeometry, HeaderOfARectangle)
{
    kp::ScopedScriptedDialogs dlg;
    const TFileInfo fi = Scan();
    TFileInfo ordered, reversed;
    // The arguments are two opposite corners, column before row, and may come in either order. The
    // centre is column 200 and row 230, while the time is that of the first row, 200 x 0.5 = 100
    // s.
    fi.CopyRectFileInfo(100, 200, 300, 260, &ordered);
    fi.CopyRectFileInfo(300, 260, 100, 200, &reversed);
    EXPECT_EQ(ordered.Items.Lines(), reversed.Items.Lines());
    EXPECT_EQ(ordered.GetWidth(), 200);
    EXPECT_EQ(ordered.GetHeight(), 60);
    EXPECT_NEAR(ordered.GetDeclination(), static_cast<double>(fi.GetDecAtColumn(200)), 1e-7);
    EXPECT_NEAR(ordered.GetRightAscension(), static_cast<double>(fi.GetRaAtLine(230)), 1e-7);
    EXPECT_EQ(ordered.GetTimeObs(), "01:01:40.00");

    TFileInfo unset = Scan();
    unset.SetRightAscension(1000);
    unset.SetDeclination(1000);
    TFileInfo part;
    unset.CopyRectFileInfo(0, 0, 10, 10, &part);
    // An unset position may shift in the copy but must stay far outside the sky, so that nobody
    // takes it for a real one.
    EXPECT_GE(part.GetRightAscension(), 740);
    EXPECT_GE(part.GetDeclination(), 600);
    EXPECT_TRUE(dlg.Messages().empty());
}

TEST(LineGeometry, InvalidHeadersStopTheCopy)
{
    kp::ScopedScriptedDialogs dlg;
    TFileInfo fi = Scan();
    TFileInfo dest;
    dest.ValidMark = 0;
    fi.CopyPartFileInfo(0, 10, &dest);
    EXPECT_EQ(dlg.Messages().back(), " Not (FileInfoCopyed) valid int Copy Part (begin/ende)");
    // The destination is made valid again, so that only the mark of the source can stop the next
    // copy. The height noted here shows that the destination was left alone.
    dest.ValidMark = TFileInfo::ValidValue;
    const int height = dest.GetHeight();
    fi.ValidMark = 0;
    fi.CopyRectFileInfo(0, 0, 10, 10, &dest);
    EXPECT_EQ(dlg.Messages().back(), " Not valid int Copy Part (begin/ende)");
    EXPECT_EQ(dest.GetHeight(), height);

    dlg.Reset();
    fi.ValidMark = TFileInfo::ValidValue;
    // Bounds in the wrong order are reported, but unlike an invalid mark they do not stop the
    // copy: the height becomes 10 - 20 = -10.
    fi.CopyPartFileInfo(20, 10, &dest);
    EXPECT_EQ(dlg.Messages(), (std::vector<std::string>{" begin>ende in CopyPartFileInfo"}));
    EXPECT_EQ(dest.GetHeight(), -10);
}

} // namespace
