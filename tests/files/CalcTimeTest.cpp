// Dates, times and Julian dates of the image header.
// The exact hundredths below rely on long double being the x86-64 80-bit type.
#include "files/CalcTime.h"

#include "platform/NumText.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Sets the fields as given and carries nothing over: second 60, hour 24 or day 0 stay as they are,
// which the tables below depend on. Apart from Year the fields are cut to a byte, so arguments
// must stay below 256.
TDateAndTime Record(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int hundredths = 0)
{
    TDateAndTime r;
    r.Year = year;
    r.Month = static_cast<uint8_t>(month);
    r.Day = static_cast<uint8_t>(day);
    r.Hour = static_cast<uint8_t>(hour);
    r.Minute = static_cast<uint8_t>(minute);
    r.Second = static_cast<uint8_t>(second);
    r.Hundredths = static_cast<uint8_t>(hundredths);
    return r;
}

// "2001-12-06 21:12:01.15", for comparisons that name every field on failure.
std::string Show(const TDateAndTime& r)
{
    // Pads to two digits but does not cut, so an hour of 255 stays visible as 255.
    auto two = [](int v) { return (v < 10 ? "0" : "") + kp::IntToStr(v); };
    return kp::IntToStr(r.Year) + "-" + two(r.Month) + "-" + two(r.Day) + " " + two(r.Hour) + ":" + two(r.Minute) +
           ":" + two(r.Second) + "." + two(r.Hundredths);
}

// GoogleTest builds the test name from this text, so a row's name must be unique in its table and
// made of letters and digits without blanks.
template <class Row> std::string RowName(const testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}

const std::string kErrorReadingDate = " Error reading Date ";

// ---- reading ----

struct ReadRow {
    const char* name;
    const char* date;
    const char* time;
    bool obs; // ReadDateTimeObs rather than ReadDateTime
    TDateAndTime expected;
    int messages; // count of " Error reading Date "
};
// GoogleTest finds this by its name and uses it to show the parameter. Without it a failure would
// print the bytes of the row. The other row types below have one for the same reason.
void PrintTo(const ReadRow& row, std::ostream* os)
{
    *os << row.name;
}

class ReadTable : public testing::TestWithParam<ReadRow> {};

TEST_P(ReadTable, ReadsFieldsAndReportsShortTexts)
{
    const ReadRow& row = GetParam();
    kp::ScopedScriptedDialogs dialogs;
    TCalcTime calc;
    // The record starts with a 9 in each time and date field, so a field that must become 0 cannot
    // pass by being left alone.
    TDateAndTime r = Record(1999, 9, 9, 9, 9, 9, 9);
    if (row.obs)
        calc.ReadDateTimeObs(r, row.date, row.time);
    else
        calc.ReadDateTime(r, row.date, row.time);
    EXPECT_EQ(Show(r), Show(row.expected));
    // Builds a list with the message repeated as often as the row says. A count of 0 gives an
    // empty list, so a text that reads well must also read silently.
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>(row.messages, kErrorReadingDate));
}

// Two digits below 60 count from 2000 and the rest from 1900: 59 is 2059 and 60 is 1960. A longer
// field counts on from 1900, so 101 is 2001. Only a text too short for its form is reported;
// letters in a text of full length read as 0 without a message. Hundredths need two digits, so a
// time of ten characters has none.
INSTANTIATE_TEST_SUITE_P(
    CalcTime, ReadTable,
    testing::Values(
        ReadRow{"TwoDigitYear01Is2001", "12/06/01", "21:12:01", false, Record(2001, 12, 6, 21, 12, 1), 0},
        ReadRow{"Year60Is1960", "12/06/60", "00:00:00", false, Record(1960, 12, 6), 0},
        ReadRow{"Year59Is2059", "12/06/59", "00:00:00", false, Record(2059, 12, 6), 0},
        ReadRow{"Year100Is2000", "12/31/100", "23:59:59", false, Record(2000, 12, 31, 23, 59, 59), 0},
        ReadRow{"Year101Is2001", "01/01/101", "00:00:00", false, Record(2001, 1, 1), 0},
        ReadRow{"BlanksAroundAreTrimmed", "  12/06/01 ", " 21:12:01  ", false, Record(2001, 12, 6, 21, 12, 1), 0},
        // "1/" and "/0" are no numbers; the missing year field is 0, that is 2000.
        ReadRow{"ShortDateReadsAsFarAsItGoes", "1/6/01", "21:12:01", false, Record(2000, 0, 0, 21, 12, 1), 1},
        ReadRow{"LettersReadAsZero", "ab/cd/ef", "xx:yy:zz", false, Record(2000, 0, 0), 0},
        ReadRow{"ShortTime", "12/06/01", "1:2:3", false, Record(2001, 12, 6), 1},
        ReadRow{"EmptyTextsGiveTwoMessages", "", "", false, Record(2000, 0, 0), 2},
        ReadRow{"ObsHundredths", "12/06/01", "21:12:01.15", true, Record(2001, 12, 6, 21, 12, 1, 15), 0},
        ReadRow{"ObsTenCharactersHaveNoHundredths", "12/06/01", "21:12:01.1", true, Record(2001, 12, 6, 21, 12, 1), 0},
        ReadRow{"PlainReadIgnoresHundredths", "12/06/01", "21:12:01.15", false, Record(2001, 12, 6, 21, 12, 1), 0}),
    RowName<ReadRow>);

// ---- writing ----

struct WriteRow {
    const char* name;
    TDateAndTime record;
    const char* date; // WriteDateTime
    const char* time;
    const char* dateObs; // WriteDateTimeObs
    const char* timeObs;
};
void PrintTo(const WriteRow& row, std::ostream* os)
{
    *os << row.name;
}

class WriteTable : public testing::TestWithParam<WriteRow> {};

TEST_P(WriteTable, WritesBothForms)
{
    const WriteRow& row = GetParam();
    TCalcTime calc;
    std::string date, time;
    calc.WriteDateTime(row.record, date, time);
    EXPECT_EQ(date, row.date);
    EXPECT_EQ(time, row.time);
    // Writes into the same two strings, so the texts of the first form must be fully replaced.
    calc.WriteDateTimeObs(row.record, date, time);
    EXPECT_EQ(date, row.dateObs);
    EXPECT_EQ(time, row.timeObs);
}

// The plain form rounds: 50 hundredths leave the second, 51 raise it. So 23:59:59.99 on 12/31/01
// becomes 00:00:00 on 01/01/02, while the form with hundredths stays on the old day. Fields out of
// range, such as second 60 or hour 24, carry over in both forms.
INSTANTIATE_TEST_SUITE_P(
    CalcTime, WriteTable,
    testing::Values(
        WriteRow{"Dec31Of2000", Record(2000, 12, 31, 1, 2, 3), "12/31/00", "01:02:03", "12/31/00", "01:02:03.00"},
        WriteRow{"Year1960", Record(1960, 12, 6, 21, 12, 1, 15), "12/06/60", "21:12:01", "12/06/60", "21:12:01.15"},
        WriteRow{"Year1999", Record(1999, 1, 9), "01/09/99", "00:00:00", "01/09/99", "00:00:00.00"},
        WriteRow{"Year2105", Record(2105, 7, 4), "07/04/05", "00:00:00", "07/04/05", "00:00:00.00"},
        WriteRow{"Hundredths50KeepSecond", Record(2001, 12, 6, 21, 12, 1, 50), "12/06/01", "21:12:01", "12/06/01",
                 "21:12:01.50"},
        WriteRow{"Hundredths51RoundUp", Record(2001, 12, 6, 21, 12, 1, 51), "12/06/01", "21:12:02", "12/06/01",
                 "21:12:01.51"},
        // A second of 59 rounded up carries instead of reading ":60".
        WriteRow{"RoundUpCarriesIntoHour", Record(2001, 12, 6, 10, 59, 59, 51), "12/06/01", "11:00:00", "12/06/01",
                 "10:59:59.51"},
        WriteRow{"RoundUpCarriesIntoNextYear", Record(2001, 12, 31, 23, 59, 59, 99), "01/01/02", "00:00:00", "12/31/01",
                 "23:59:59.99"},
        WriteRow{"Second60CarriesIntoMinute", Record(2001, 12, 6, 12, 0, 60), "12/06/01", "12:01:00", "12/06/01",
                 "12:01:00.00"},
        WriteRow{"Hour24CarriesIntoLeapDay", Record(2000, 2, 28, 24, 0, 0, 5), "02/29/00", "00:00:00", "02/29/00",
                 "00:00:00.05"},
        WriteRow{"Hour24CarriesIntoMarch", Record(2001, 2, 28, 24, 0, 0), "03/01/01", "00:00:00", "03/01/01",
                 "00:00:00.00"}),
    RowName<WriteRow>);

// The reader's longer year field gives back every year the writer has no two-digit form for.
TEST(CalcTime, YearsOutsideTwoDigitRangeReadBack)
{
    TCalcTime calc;
    // Years before 1900 and from 2200 on, up to six digits. The loop asks only that reader and
    // writer agree, not how the year looks in the text.
    for (int year : {1582, 1850, 1899, 2200, 2250, 9999, 123456}) {
        std::string date, time;
        calc.WriteDateTime(Record(year, 3, 14), date, time);
        TDateAndTime back;
        calc.ReadDateTime(back, date, time);
        EXPECT_EQ(Show(back), Show(Record(year, 3, 14))) << date;
    }
}

// ---- day fraction and seconds of the day ----

TEST(CalcTime, DayFractionAndSecondsOfDay)
{
    TCalcTime calc;
    // 21 x 3600 + 12 x 60 + 1.15 gives the 76321.15 seconds used below.
    const TDateAndTime r = Record(2001, 12, 6, 21, 12, 1, 15);
    // Hand computation: 76321.15 s.
    EXPECT_NEAR(static_cast<double>(calc.SecondsOfDay(r)), 76321.15, 1e-9);
    EXPECT_NEAR(static_cast<double>(calc.DayFraction(r)), 76321.15 / 86400, 1e-15);
    // Compared for equality, since 18 / 24 = 0.75 has an exact binary form; the fraction above has
    // none and needs a tolerance.
    EXPECT_EQ(calc.DayFraction(Record(2001, 1, 1, 18)), 0.75L);
}

struct TimeOfDayRow {
    const char* name;
    // Picks the setter. Both fill the same time fields, but the fraction is a part of one day and
    // the seconds may run past it.
    bool fraction; // SetDayFraction(value) rather than SetSecondsOfDay(value)
    long double value;
    TDateAndTime expected; // time fields; the date is kept
};
void PrintTo(const TimeOfDayRow& row, std::ostream* os)
{
    *os << row.name;
}

class TimeOfDayTable : public testing::TestWithParam<TimeOfDayRow> {};

TEST_P(TimeOfDayTable, SetsTimeFields)
{
    const TimeOfDayRow& row = GetParam();
    TCalcTime calc;
    // The sevens in the time must be overwritten, while the date must come through untouched.
    TDateAndTime r = Record(2001, 12, 6, 7, 7, 7, 7);
    if (row.fraction)
        calc.SetDayFraction(row.value, r);
    else
        calc.SetSecondsOfDay(row.value, r);
    EXPECT_EQ(Show(r), Show(row.expected));
}

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInf = std::numeric_limits<long double>::infinity();

// Hours are not wrapped, as the date is kept: 90061.5 s is 25:01:01.50, and a fraction that rounds
// up to a full day is hour 24 and not hour 0 of the wrong day. The hour is a byte, so larger
// values stop at 255:59:59.99. Negative values and NaN give midnight.
INSTANTIATE_TEST_SUITE_P(
    CalcTime, TimeOfDayTable,
    testing::Values(
        TimeOfDayRow{"FractionHalfDay", true, 0.5L, Record(2001, 12, 6, 12)},
        // A value a hair below a whole second is that second, not 99 hundredths.
        TimeOfDayRow{"FractionJustBelowSecond", true, (43201 - 1e-7L) / 86400, Record(2001, 12, 6, 12, 0, 1)},
        TimeOfDayRow{"FractionKeeps99Hundredths", true, 43200.99L / 86400, Record(2001, 12, 6, 12, 0, 0, 99)},
        TimeOfDayRow{"FractionJustBelowMidnightIsHour24", true, (86400 - 1e-6L) / 86400, Record(2001, 12, 6, 24)},
        TimeOfDayRow{"FractionNegativeIsMidnight", true, -0.1L, Record(2001, 12, 6)},
        TimeOfDayRow{"FractionNaNIsMidnight", true, kNaN, Record(2001, 12, 6)},
        // Flooring field by field would give 14 hundredths here.
        TimeOfDayRow{"SecondsKeep15Hundredths", false, 43200.15L, Record(2001, 12, 6, 12, 0, 0, 15)},
        TimeOfDayRow{"SecondsPastMidnightNotWrapped", false, 90061.5L, Record(2001, 12, 6, 25, 1, 1, 50)},
        TimeOfDayRow{"SecondsHugeSaturate", false, 1e30L, Record(2001, 12, 6, 255, 59, 59, 99)},
        TimeOfDayRow{"SecondsInfiniteSaturate", false, kInf, Record(2001, 12, 6, 255, 59, 59, 99)},
        TimeOfDayRow{"SecondsNegativeAreMidnight", false, -5, Record(2001, 12, 6)}),
    RowName<TimeOfDayRow>);

// ---- Julian dates ----

struct JulianRow {
    const char* name;
    TDateAndTime record;
    long double jd;
    // Needed where two records share the meaning of one Julian date: without it the way back is
    // compared with the record itself.
    std::optional<TDateAndTime> back; // what FromJulianDate(jd) gives, when not the record
};
void PrintTo(const JulianRow& row, std::ostream* os)
{
    *os << row.name;
}

// Runs each row in both directions. A Julian day begins at noon, so midnight dates end in .5: 1
// January 1999 at 0 hours is 2451179.5, and noon of 1 January 2000 is the whole number 2451545.
class JulianTable : public testing::TestWithParam<JulianRow> {};

// Meeus' values are exact decimals; the sums carry about 1e-12 day of rounding.
constexpr double kJdTolerance = 1e-9;

TEST_P(JulianTable, ToJulianDate)
{
    const JulianRow& row = GetParam();
    TCalcTime calc;
    // The difference is taken in long double and narrowed afterwards. As a double, a date of about
    // 2.4 million days has steps of nearly 5e-10 day, half the tolerance. That tolerance of 1e-9
    // day is about 0.09 ms, far below a hundredth of a second.
    EXPECT_NEAR(static_cast<double>(calc.JulianDate(row.record) - row.jd), 0.0, kJdTolerance);
}

TEST_P(JulianTable, FromJulianDate)
{
    const JulianRow& row = GetParam();
    TCalcTime calc;
    TDateAndTime r;
    calc.FromJulianDate(row.jd, r);
    // Compares whole hundredths as text, without tolerance, so the way back must round and not cut
    // off.
    EXPECT_EQ(Show(r), Show(row.back.value_or(row.record)));
}

// Expected values: Meeus, Astronomical Algorithms, chapter 7 examples, unless marked.
INSTANTIATE_TEST_SUITE_P(CalcTime, JulianTable,
                         testing::Values(JulianRow{"J2000", Record(2000, 1, 1, 12), 2451545.0L, {}},
                                         JulianRow{"Jan1st1999", Record(1999, 1, 1), 2451179.5L, {}},
                                         JulianRow{"Jun19th1987Noon", Record(1987, 6, 19, 12), 2446966.0L, {}},
                                         JulianRow{"Jan27th1988", Record(1988, 1, 27), 2447187.5L, {}},
                                         JulianRow{
                                             "Oct4th1957Evening", Record(1957, 10, 4, 19, 26, 24), 2436116.31L, {}},
                                         JulianRow{"Jan1st1900", Record(1900, 1, 1), 2415020.5L, {}},
                                         JulianRow{"Dec31st1600", Record(1600, 12, 31), 2305812.5L, {}},
                                         JulianRow{"JulianCalendar837", Record(837, 4, 10, 7, 12), 2026871.8L, {}},
                                         JulianRow{"GregorianSwitchOct15th1582", Record(1582, 10, 15), 2299160.5L, {}},
                                         JulianRow{"LastJulianMomentOct4th1582", Record(1582, 10, 4), 2299159.5L, {}},
                                         // Hand computation: one second after the switch moment counts as Gregorian
                                         // 4 October, eleven days before Gregorian 15 October; back from the Julian
                                         // date it is the Julian calendar's 24 September.
                                         JulianRow{"OneSecondLaterIsGregorian", Record(1582, 10, 4, 0, 0, 1),
                                                   2299149.5L + 1.0L / 86400, Record(1582, 9, 24, 0, 0, 1)}),
                         RowName<JulianRow>);

// An own count of the days, kept apart from the class under test. The month must be 1 to 12, as it
// is used as an index.
int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // After 1582 the Gregorian rule holds, before it each fourth year is a leap year: 1500 has a
    // 29 February, 1900 has none.
    const bool leap = year > 1582 ? (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) : year % 4 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Any hundredth-second moment survives the trip through its Julian date.
TEST(CalcTime, JulianDateRoundTripOfRandomTimes)
{
    TCalcTime calc;
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(20011206);
    // A day has 24 x 360000 = 8640000 hundredths, so the last one is 8639999.
    std::uniform_int_distribution<int> yearOf(100, 2199), monthOf(1, 12), hundredthsOf(0, 8639999);
    int failures = 0;
    // Stops after ten failures, since a fault in the conversion would otherwise fill the log with
    // up to 200000 lines.
    for (int i = 0; i < 200000 && failures < 10; ++i) {
        const int year = yearOf(random);
        const int month = monthOf(random);
        // The range of the day depends on the year and month just drawn, so the distribution is
        // made anew each time.
        const int day = std::uniform_int_distribution<int>(1, DaysInMonth(year, month))(random);
        if (year == 1582 && month == 10 && day > 4 && day < 15)
            continue; // days the calendar reform skipped
        const int c = hundredthsOf(random);
        // Splits the hundredths into fields: 7632115 gives hour 21, minute 1272 % 60 = 12, second
        // 76321 % 60 = 1 and 15 hundredths.
        const TDateAndTime r = Record(year, month, day, c / 360000, c / 6000 % 60, c / 100 % 60, c % 100);
        TDateAndTime back;
        calc.FromJulianDate(calc.JulianDate(r), back);
        if (Show(back) != Show(r)) {
            ++failures;
            ADD_FAILURE() << Show(r) << " came back as " << Show(back);
        }
    }
}

TEST(CalcTime, MinutesAheadShiftsJulianDateBothWays)
{
    TCalcTime calc;
    calc.MinutesAhead = 90;
    TDateAndTime r;
    calc.ReadDateTimeObs(r, "01/01/00", "00:30:00.25");
    // Reading hands the offset on to the record, and JulianDate goes by the record: the one
    // compared with below was made without an offset, although calc still holds 90.
    EXPECT_EQ(r.MinutesAhead, 90);
    // The clock was 90 minutes ahead: 23:00:00.25 on the previous day in universal time.
    EXPECT_NEAR(static_cast<double>(calc.JulianDate(r) - calc.JulianDate(Record(1999, 12, 31, 23, 0, 0, 25))), 0.0,
                kJdTolerance);
    TDateAndTime back;
    // Set before the conversion, so that the result is the clock time 00:30:00.25 again and not
    // the universal time of the previous day.
    back.MinutesAhead = 90;
    calc.FromJulianDate(calc.JulianDate(r), back);
    EXPECT_EQ(Show(back), Show(r));
}

TEST(CalcTime, AbsurdJulianDatesNeverLeaveTheFieldRanges)
{
    TCalcTime calc;
    for (long double jd : {kNaN, kInf, -kInf}) {
        // A full record, so that a field changed by a date that is no number would show.
        TDateAndTime r = Record(2001, 12, 6, 21, 12, 1, 15);
        calc.FromJulianDate(jd, r);
        EXPECT_EQ(Show(r), "2001-12-06 21:12:01.15") << "non-finite leaves the record";
    }
    // Finite but far outside the calendar. The result need not be the right day, but month, day
    // and hour must be usable and the year must keep the sign of the date.
    for (long double jd : {1e300L, -1e300L, 1e12L, -1e12L}) {
        TDateAndTime r;
        calc.FromJulianDate(jd, r);
        EXPECT_GE(r.Month, 1);
        EXPECT_LE(r.Month, 12);
        EXPECT_GE(r.Day, 1);
        EXPECT_LE(r.Day, 31);
        EXPECT_LT(r.Hour, 24);
        EXPECT_EQ(r.Year > 0, jd > 0) << Show(r);
    }
}

// ---- adding seconds ----

enum class Way { JD, Obs, SecondsOfDay, Both };

// Texts in and texts out, for four methods that reach the same result by different routes.
struct AddRow {
    const char* name;
    Way way;
    const char* date;
    const char* time;
    long double seconds;
    const char* newDate;
    const char* newTime;
    int second; // returned; -1 for AddSeconds, which returns nothing
};
void PrintTo(const AddRow& row, std::ostream* os)
{
    *os << row.name;
}

class AddTable : public testing::TestWithParam<AddRow> {};

TEST_P(AddTable, AdvancesBothTexts)
{
    const AddRow& row = GetParam();
    kp::ScopedScriptedDialogs dialogs;
    TCalcTime calc;
    std::string date = row.date, time = row.time;
    // AddSeconds returns nothing, so this value stays for its rows, and their tables expect -1.
    int second = -1;
    switch (row.way) {
    case Way::JD:
        second = calc.AddSecondsJD(date, time, row.seconds);
        break;
    case Way::Obs:
        second = calc.AddSecondsObs(date, time, row.seconds);
        break;
    case Way::SecondsOfDay:
        second = calc.AddSeconds2(date, time, row.seconds);
        break;
    case Way::Both:
        calc.AddSeconds(date, time, row.seconds);
        break;
    }
    EXPECT_EQ(date, row.newDate);
    EXPECT_EQ(time, row.newTime);
    EXPECT_EQ(second, row.second);
    // For AddSeconds an empty list also means that its two ways of adding agreed.
    EXPECT_TRUE(dialogs.Messages().empty());
}

// 864000 s are ten days: from 02/25/00 they lead to 03/06/00, as that February has 29 days. In
// BothNegative, 3600.5 s before midnight is 22:59:59.50, and 50 hundredths do not round up in the
// plain text. NaN leaves both texts as they were.
INSTANTIATE_TEST_SUITE_P(
    CalcTime, AddTable,
    testing::Values(
        AddRow{"JdWithinDay", Way::JD, "12/06/01", "21:12:01", 10, "12/06/01", "21:12:11", 11},
        AddRow{"JdAcrossMidnight", Way::JD, "12/31/01", "23:59:50", 15, "01/01/02", "00:00:05", 5},
        AddRow{"JdBackAcrossMidnight", Way::JD, "01/01/02", "00:00:05", -15, "12/31/01", "23:59:50", 50},
        AddRow{"JdIntoLeapDay", Way::JD, "02/28/00", "23:59:59", 1, "02/29/00", "00:00:00", 0},
        AddRow{"JdPastFebruary28th", Way::JD, "02/28/01", "23:59:59", 1, "03/01/01", "00:00:00", 0},
        AddRow{"JdTenDays", Way::JD, "12/06/01", "21:12:01", 864000, "12/16/01", "21:12:01", 1},
        // Returned second before the writer rounds 59.60 up.
        AddRow{"JdFractionRoundsUp", Way::JD, "12/06/01", "21:12:59", 0.6L, "12/06/01", "21:13:00", 59},
        AddRow{"ObsAcrossMidnight", Way::Obs, "12/31/01", "23:59:59.95", 0.1L, "01/01/02", "00:00:00.05", 0},
        AddRow{"ObsBackIntoLeapDay", Way::Obs, "03/01/00", "00:00:00.00", -0.01L, "02/29/00", "23:59:59.99", 59},
        AddRow{"SecondsOfDayCarryIntoDate", Way::SecondsOfDay, "12/31/01", "23:59:50", 15, "01/01/02", "00:00:05", 5},
        AddRow{"SecondsOfDayBackAcrossMidnight", Way::SecondsOfDay, "01/01/02", "00:00:05", -15, "12/31/01", "23:59:50",
               50},
        AddRow{"SecondsOfDayTenDays", Way::SecondsOfDay, "02/25/00", "21:12:01", 864000, "03/06/00", "21:12:01", 1},
        AddRow{"BothAcrossMidnight", Way::Both, "12/31/01", "23:59:50", 15, "01/01/02", "00:00:05", -1},
        AddRow{"BothNegative", Way::Both, "03/01/01", "00:00:00", -3600.5L, "02/28/01", "22:59:59", -1},
        AddRow{"BothNaNKeepsTexts", Way::Both, "12/06/01", "21:12:01", kNaN, "12/06/01", "21:12:01", -1},
        // A date that is no date stays, and its time moves within its day:
        // through the calendar 02/30/24 would be 03/01/24, 06/31/02 07/01/02.
        AddRow{"NoDateJdKeepsTheDate", Way::JD, "02/30/24", "23:59:50", 15, "02/30/24", "00:00:05", 5},
        AddRow{"NoDateObsKeepsTheDate", Way::Obs, "06/31/02", "12:00:00.00", 0.25L, "06/31/02", "12:00:00.25", 0},
        AddRow{"NoDateSecondsOfDayKeepsTheDate", Way::SecondsOfDay, "13/45/24", "00:00:05", -15, "13/45/24", "23:59:50",
               50},
        AddRow{"NoDateBothKeepsTheDate", Way::Both, "02/29/01", "23:00:00", 7200, "02/29/01", "01:00:00", -1}),
    RowName<AddRow>);

// The one calendar check of every date read or written.
TEST(CalcTime, IsDateTakesTheDaysOfTheCalendarOnly)
{
    // why goes into the failure text, since a date alone does not tell what is wrong with it.
    struct Row {
        const char* text;
        bool date;
        const char* why;
    } const rows[] = {
        {"07/30/02", true, ""},
        {"01/31/02", true, "a month's last day"},
        {"02/29/24", true, "2024 is a leap year"},
        {"02/29/00", true, "2000 is one too"},
        {"12/31/100", true, "the year 2000 in the longer field"},
        {" 12/06/01 ", true, "blanks around it"},
        {"02/29/01", false, "2001 is no leap year"},
        {"02/30/24", false, "past the month's end"},
        {"06/31/02", false, "past the month's end"},
        {"04/31/99", false, "past the month's end"},
        {"13/01/02", false, "no month"},
        {"00/10/02", false, "no month"},
        {"07/00/02", false, "no day"},
        {"07/3O/02", false, "a letter O"},
        {"07/ 3/02", false, "a blank in the day"},
        {"07/+3/02", false, "a sign in the day"},
        {"+7/03/02", false, "a sign in the month"},
        {"01/01/ab", false, "a year that is no number"},
        {"01/01/1a", false, "a year that is no number"},
        {"01/01/2a0", false, "a year that is no number"},
        {"7/30/02", false, "not the two-digit form"},
        {"07-30-02", false, "not the form"},
        {"", false, "empty"},
    };
    TCalcTime calc;
    // IsDate takes the text as the header holds it. It wants two digits each for month and day, so
    // signs and blanks inside a field are refused although a number reader might accept them.
    for (const Row& r : rows)
        EXPECT_EQ(calc.IsDate(r.text), r.date) << "'" << r.text << "' " << r.why;
    // The switch of calendars: 4 October 1582 (Julian) was followed by
    // 15 October (Gregorian); the days between never were.
    EXPECT_TRUE(TCalcTime::IsCalendarDate(1582, 10, 4));
    // A day of the gap is refused although its numbers look ordinary; the days on both sides of it
    // are accepted.
    EXPECT_FALSE(TCalcTime::IsCalendarDate(1582, 10, 10));
    EXPECT_TRUE(TCalcTime::IsCalendarDate(1582, 10, 15));
    EXPECT_TRUE(TCalcTime::IsCalendarDate(1500, 2, 29)); // a Julian leap year
    // Divisible by 100 but not by 400, so no leap year in the Gregorian calendar, and neither is
    // 2100 below.
    EXPECT_FALSE(TCalcTime::IsCalendarDate(1900, 2, 29));
    EXPECT_FALSE(TCalcTime::IsCalendarDate(2100, 2, 29));
    // Days and months past what a byte holds must not come back as others.
    EXPECT_FALSE(TCalcTime::IsCalendarDate(2020, 1, 257));
    // 257 cut to a byte is 1, so the check has to look at the full number before it is stored in a
    // record.
    EXPECT_FALSE(TCalcTime::IsCalendarDate(2020, 257, 1));
}

// Line times of a drift scan: every step lands on its exact hundredth, also
// across midnight (oracle: integer hundredths).
TEST(CalcTime, ObservationTimesOfManySteps)
{
    TCalcTime calc;
    // 23:58:20.15 in hundredths of a second is 8630015, which leaves 99.85 s to midnight.
    const int start = (23 * 3600 + 58 * 60 + 20) * 100 + 15;
    // 800 steps of a quarter second are 200 s. Step 399 is 23:59:59.90 and step 400 is 00:00:00.15
    // on the next day.
    for (int k = 0; k <= 800; ++k) {
        // Each step starts from the first time again and adds k x 0.25 at once, so rounding cannot
        // add up from step to step.
        std::string date = "12/31/01", time = "23:58:20.15";
        calc.AddSecondsObs(date, time, k * 0.25L);
        int c = start + 25 * k;
        const char* expectedDate = "12/31/01";
        // Taking off one day is enough, as the largest value is 8650015 hundredths.
        if (c >= 8640000) {
            c -= 8640000;
            expectedDate = "01/01/02";
        }
        auto two = [](int v) { return (v < 10 ? "0" : "") + kp::IntToStr(v); };
        const std::string expectedTime =
            two(c / 360000) + ":" + two(c / 6000 % 60) + ":" + two(c / 100 % 60) + "." + two(c % 100);
        ASSERT_EQ(date + " " + time, std::string(expectedDate) + " " + expectedTime) << "step " << k;
    }
}

// A whole minute added to a whole minute is a whole minute: never ":60", never ":59".
TEST(CalcTime, WholeMinutesStayWhole)
{
    TCalcTime calc;
    // Takes each minute of the day as a start. The last one, 23:59:00, leads across midnight.
    for (int minute = 0; minute < 1440; ++minute) {
        const std::string start = (minute / 60 < 10 ? "0" : "") + kp::IntToStr(minute / 60) + ":" +
                                  (minute % 60 < 10 ? "0" : "") + kp::IntToStr(minute % 60) + ":00";
        std::string date = "12/31/01", time = start;
        ASSERT_EQ(calc.AddSecondsJD(date, time, 60), 0) << start;
        // Skips the five characters of hour and minute, so the check is for the seconds alone.
        ASSERT_EQ(time.substr(5), ":00") << start;
        // Both texts were moved on by the call above and are set back, so the second method starts
        // from the same minute.
        date = "12/31/01";
        time = start + ".00";
        ASSERT_EQ(calc.AddSecondsObs(date, time, 60), 0) << start;
        ASSERT_EQ(time.substr(5), ":00.00") << start;
    }
}

// Where the Julian-date way and the seconds-of-day way round a half hundredth
// apart, AddSeconds says so and keeps the seconds-of-day texts whole.
TEST(CalcTime, AddSecondsReportsDisagreement)
{
    TCalcTime calc;
    bool found = false;
    for (int i = 0; i < 500 && !found; ++i) {
        // Half a hundredth short of the next whole second: the smallest rounding error then
        // decides whether the second counts up.
        const long double s = i + 0.995L;
        std::string d1 = "12/06/01", t1 = "23:59:00", d2 = d1, t2 = t1;
        // Each method gets its own copy of the texts, as both change them in place.
        const int s1 = calc.AddSecondsJD(d1, t1, s);
        const int s2 = calc.AddSeconds2(d2, t2, s);
        if (s1 == s2)
            continue;
        found = true;
        // Made only when an offset with two different seconds is found, so the messages compared
        // below come from AddSeconds alone.
        kp::ScopedScriptedDialogs dialogs;
        std::string date = "12/06/01", time = "23:59:00";
        calc.AddSeconds(date, time, s);
        // When the two ways differ, the result of AddSeconds2 is the one kept, for the date as
        // well as for the time.
        EXPECT_EQ(date, d2);
        EXPECT_EQ(time, t2);
        // The message is compared letter for letter and carries both seconds, first the one from
        // the Julian date and then the other.
        EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{
                                          " Possible rounding error, uning AddSeconds2, control Date and Time sec1   " +
                                          kp::IntToStr(s1) + "  sec2 " + kp::IntToStr(s2)});
    }
    // If rounding ever changes so that no offset makes the two differ, the test must fail and not
    // pass without having checked the message.
    EXPECT_TRUE(found) << "no offset on which the two ways disagree";
}

TEST(CalcTime, AbsurdSecondsGiveValidTexts)
{
    kp::ScopedScriptedDialogs dialogs;
    TCalcTime calc;
    // Both signs, and sizes from beyond the range of a 64-bit integer down to one inside it, so a
    // plain cast to an integer would not do for the larger ones.
    for (long double s : {1e300L, -1e300L, 1e18L, -1e18L}) {
        std::string date = "12/06/01", time = "21:12:01", dateObs = date, timeObs = "21:12:01.15";
        calc.AddSeconds(date, time, s);
        calc.AddSecondsObs(dateObs, timeObs, s);
        for (const std::string* t : {&time, &timeObs}) {
            // Makes sure the positions read below exist, since substr throws when it starts behind
            // the end of the text.
            ASSERT_GE(t->size(), 8u);
            // The fields are read at fixed places, so an hour of three digits would shift the
            // others and show up as well. The date is left open, as no sensible one exists for
            // such sums.
            EXPECT_LT(kp::StrToInt(t->substr(0, 2)), 24) << *t;
            EXPECT_LT(kp::StrToInt(t->substr(3, 2)), 60) << *t;
            EXPECT_LT(kp::StrToInt(t->substr(6, 2)), 60) << *t;
        }
    }
}

} // namespace
