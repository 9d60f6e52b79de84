// Julian dates both ways against ERFA (python3-erfa: cal2jd, tf2d, jd2cal),
// over 1960..2059 with every month end, the leap days and times of day up to
// 23:59:59.99. Tolerance: one millisecond.
#include "files/CalcTime.h"

#include "platform/NumText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds a fixed table of calendar moments, has ERFA convert each one in a single Python run, and
// compares TCalcTime with the answers. Moments go out as one text line each and come back as one
// row each, so table and rows are paired purely by index. The forward check starts from the
// calendar fields, the backward check from ERFA's Julian date, so an error in one direction can't
// hide an error in the other.
struct Moment {
    int year, month, day;
    int hundredths; // of the day
};

bool IsLeap(int y)
{
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

int DaysInMonth(int y, int m)
{
    // February is stored as 28, and the leap day is added on return: month 2 of 2000 gives 29, of
    // 2001 gives 28.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

std::string Two(int v)
{
    return (v < 10 ? "0" : "") + kp::IntToStr(v);
}

std::string Name(const Moment& t)
{
    const int c = t.hundredths;
    // 8639999 hundredths splits into 23, 59, 59 and 99, the last moment of a day.
    return kp::IntToStr(t.year) + "-" + Two(t.month) + "-" + Two(t.day) + " " + Two(c / 360000) + ":" +
           Two(c / 6000 % 60) + ":" + Two(c / 100 % 60) + "." + Two(c % 100);
}

std::vector<Moment> Moments()
{
    std::vector<Moment> table;
    unsigned spread = 12345;
    // A fixed seed and wrapping unsigned arithmetic give the same times on every run. The
    // remainder keeps each below 8640000, the hundredths in a day.
    auto someTime = [&spread] {
        spread = spread * 1103515245u + 12345u;
        return static_cast<int>((spread >> 8) % 8640000u);
    };
    for (int y = 1960; y <= 2059; ++y) {
        table.push_back({y, 1, 1, 0});
        for (int m = 1; m <= 12; ++m)
            table.push_back({y, m, DaysInMonth(y, m), someTime()});
        table.push_back({y, 2, 28, 8639999});
        if (IsLeap(y))
            table.push_back({y, 2, 29, someTime()});
        table.push_back({y, 3, 1, 0});
        // 4320000 is noon, where the Julian day number steps up.
        table.push_back({y, 6, 15, 4320000});
        table.push_back({y, 12, 31, 8639999});
    }
    return table;
}

const char* const kScript = R"(
import sys
import erfa
for line in open(sys.argv[1]):
    y, m, d, h, mi, s = line.split()
    djm0, djm = erfa.cal2jd(int(y), int(m), int(d))
    jd2 = float(djm) + float(erfa.tf2d('+', int(h), int(mi), float(s)))
    iy, im, iday, fd = erfa.jd2cal(float(djm0), jd2)
    print(repr(float(djm0)), repr(jd2), int(iy), int(im), int(iday), repr(float(fd)))
)";

struct ErfaRow {
    double jd1 = 0, jd2 = 0; // cal2jd + tf2d of the moment
    int year = 0, month = 0, day = 0;
    double fraction = 0; // jd2cal of jd1 + jd2
};

template <class T> bool Parse(std::istringstream& in, T& value)
{
    std::string word;
    if (!(in >> word))
        return false;
    // The whole word must be consumed, so an integer field holding "12.5" is refused instead of
    // being read as 12.
    const auto r = std::from_chars(word.data(), word.data() + word.size(), value);
    return r.ec == std::errc() && r.ptr == word.data() + word.size();
}

std::vector<ErfaRow> RunErfa(const std::vector<Moment>& table)
{
    kt::TempDir dir;
    std::string input;
    for (const Moment& t : table) {
        const int c = t.hundredths;
        // The hundredths need two digits: 5 must be sent as ".05", since ".5" would mean 50.
        input += kp::IntToStr(t.year) + " " + kp::IntToStr(t.month) + " " + kp::IntToStr(t.day) + " " +
                 kp::IntToStr(c / 360000) + " " + kp::IntToStr(c / 6000 % 60) + " " + kp::IntToStr(c / 100 % 60) + "." +
                 Two(c % 100) + "\n";
    }
    kt::WriteFile(dir.file("moments.txt"), input);
    const std::string out = kt::RunPython(kScript, {dir.file("moments.txt")});

    std::vector<ErfaRow> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        ErfaRow r;
        if (!(Parse(in, r.jd1) && Parse(in, r.jd2) && Parse(in, r.year) && Parse(in, r.month) && Parse(in, r.day) &&
              Parse(in, r.fraction))) {
            ADD_FAILURE() << "unreadable ERFA line: " << line;
            // An empty result also fails the caller's size check, so no partly read table is
            // compared.
            return {};
        }
        rows.push_back(r);
    }
    return rows;
}

constexpr long double kMillisecondDays = 1.0L / 86400000;

TEST(JulianDateErfa, BothWaysWithinOneMillisecond)
{
    const std::vector<Moment> table = Moments();
    const std::vector<ErfaRow> erfa = RunErfa(table);
    // Must stop the test here, because the loop indexes both tables with the same i.
    ASSERT_EQ(erfa.size(), table.size()) << "python3 with ERFA (python3-erfa) is needed";

    TCalcTime calc;
    for (size_t i = 0; i < table.size(); ++i) {
        const Moment& t = table[i];
        const ErfaRow& e = erfa[i];
        SCOPED_TRACE(Name(t));

        TDateAndTime r;
        r.Year = t.year;
        r.Month = static_cast<uint8_t>(t.month);
        r.Day = static_cast<uint8_t>(t.day);
        r.Hour = static_cast<uint8_t>(t.hundredths / 360000);
        r.Minute = static_cast<uint8_t>(t.hundredths / 6000 % 60);
        r.Second = static_cast<uint8_t>(t.hundredths / 100 % 60);
        r.Hundredths = static_cast<uint8_t>(t.hundredths % 100);
        // Widened before adding: near 2.4 million days a double resolves only about 40
        // microseconds.
        const long double erfaJd = static_cast<long double>(e.jd1) + e.jd2;
        EXPECT_LE(std::fabs(calc.JulianDate(r) - erfaJd), kMillisecondDays)
            << "JulianDate " << static_cast<double>(calc.JulianDate(r) - erfaJd) * 86400 << " s off";

        TDateAndTime back;
        calc.FromJulianDate(erfaJd, back);
        // The date must match exactly, so a result just short of midnight on the day before fails
        // even when it is within the millisecond.
        EXPECT_EQ(back.Year, e.year);
        EXPECT_EQ(back.Month, e.month);
        EXPECT_EQ(back.Day, e.day);
        EXPECT_LE(std::fabs(calc.SecondsOfDay(back) - e.fraction * 86400.0L), 0.001L)
            << "FromJulianDate gives " << static_cast<double>(calc.SecondsOfDay(back)) << " s of the day";
    }
}

} // namespace
