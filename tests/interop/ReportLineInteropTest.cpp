// Observation lines read back by a parser that knows only the format's column
// table, with the sexagesimal fields compared with ERFA (a2tf, a2af: rounding
// with carry) and parsed by astropy (Angle, Time). Tolerances: the rounding
// or cutting of the last written decimal, nothing more.
#include "report/Objects.h"

#include "platform/NumText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>

namespace {

// Columns as published: 1-5 number (packed from 100000 on), 6-12 provisional
// designation, 13 discovery, 14 note 1, 15 note 2, 16-32 date, 33-44 RA,
// 45-56 Dec, 57-65 blank, 66-70 magnitude, 71 band, 72-77 blank, 78-80 code.
const char* const kParser = R"PY(
import math, re, sys
import erfa
import astropy.units as u
from astropy.coordinates import Angle
from astropy.time import Time

B62 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"

def c(line, a, b):
    return line[a - 1:b]

def unpack_number(s):
    if s[0] == "~":
        n = 0
        for ch in s[1:]:
            n = n * 62 + B62.index(ch)
        return 620000 + n
    if s[0].isalpha():
        return B62.index(s[0]) * 10000 + int(s[1:])
    return int(s)

def check(f):
    line = f[0]
    kind, dra, ddec, dmag = (int(x) for x in f[1:5])
    ident, sub, year, month = f[5], f[6], f[7], f[8]
    day, ra, dec, mag = (float(x) for x in f[9:13])
    band, code = f[13], f[14]
    assert len(line) == 80, "length %d" % len(line)
    assert all(" " <= ch <= "~" for ch in line), "not printable ASCII"
    for a, b in ((20, 20), (23, 23), (57, 65), (72, 77)):
        assert c(line, a, b).strip() == "", "columns %d-%d not blank" % (a, b)

    if kind == 0 and ident.isdigit():
        assert unpack_number(c(line, 1, 5)) == int(ident), "number"
        assert c(line, 6, 12) == " " * 7
    elif kind == 0:
        assert c(line, 1, 5) == " " * 5
        assert c(line, 6, 12) == ident.ljust(7)[:7], "designation"
    elif kind == 1:
        assert int(c(line, 1, 4)) == int(ident) and c(line, 5, 5) == sub, "comet"
    else:
        assert c(line, 1, 1) == sub and int(c(line, 2, 4)) == int(ident) and c(line, 5, 5) == "S", "satellite"
    assert c(line, 13, 13) == " "
    assert c(line, 14, 14) == "K" and c(line, 15, 15) == "C", "notes"

    assert c(line, 16, 19) == year and c(line, 21, 22) == month, "year, month"
    dtext = c(line, 24, 32)
    assert re.fullmatch(r"\d\d\.\d{6}", dtext), "day text"
    Time("%s-%s-%s" % (year, month, dtext[:2]), format="iso", scale="utc")
    # Rounded at seven decimals and cut after the sixth.
    assert -0.5e-7 - 1e-12 <= day - float(dtext) <= 0.95e-6 + 1e-12, "day %r -> %s" % (day, dtext)

    ra = ra % 360.0
    rtext = c(line, 33, 44)
    sign, (h, m, s, fr) = erfa.a2tf(3, math.radians(ra))
    if h == 24:
        h = 0
    want = "%02d %02d %02d.%03d" % (h, m, s, fr)
    if dra == 2:
        want = want[:11] + " "
    assert rtext == want, "RA %r: %s, ERFA %s" % (ra, rtext, want)
    got = Angle(rtext.strip(), unit=u.hourangle).degree
    diff = abs((got - ra + 180.0) % 360.0 - 180.0) * 240.0
    assert diff <= (0.0005 if dra == 3 else 0.0105) + 1e-9, "RA off by %g s" % diff

    dtext2 = c(line, 45, 56)
    sign, (d, m, s, fr) = erfa.a2af(2, math.radians(dec))
    want = "%s%02d %02d %02d.%02d" % (sign.decode() if isinstance(sign, bytes) else sign, d, m, s, fr)
    if ddec == 1:
        want = want[:11] + " "
    assert dtext2 == want, "Dec %r: %s, ERFA %s" % (dec, dtext2, want)
    got = Angle(dtext2.strip(), unit=u.deg).degree
    assert abs(got - dec) * 3600.0 <= (0.005 if ddec == 2 else 0.105) + 1e-9, "Dec off"

    mtext, btext = c(line, 66, 70), c(line, 71, 71)
    if dmag == -1:
        assert mtext + btext == " " * 6, "no magnitude"
    else:
        pattern = {2: r"\d\d\.\d\d", 1: r"\d\d\.\d ", 0: r"\d\d\.  "}[dmag]
        assert re.fullmatch(pattern, mtext), "magnitude text %r" % mtext
        assert mtext[2] == ".", "point in column 68"
        assert -0.0005 - 1e-9 <= mag - float(mtext) < 10.0 ** -dmag + 0.0005, "magnitude"
        assert btext == band, "band"
    assert c(line, 78, 80) == code.ljust(3)[:3], "code"

bad, n = [], 0
for row in open(sys.argv[1], encoding="ascii"):
    f = row.rstrip("\n").split("\t")
    n += 1
    try:
        check(f)
    except Exception as e:
        bad.append("%s | %r | %s" % (f[0], f[1:], e))
if bad:
    print("\n".join(bad[:20]))
print("checked %d, failed %d" % (n, len(bad)))
)PY";

// std::to_chars without a precision writes the shortest text that reads back as the same double,
// so Python's float() holds exactly the value the formatter was given and the parser's tolerances
// measure only the formatter. No terminator is written, so r.ptr marks the end of the text.
std::string Shortest(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Pads to two digits for values from 0 to 99: 7 gives "07" and 12 gives "12".
std::string Two(int v)
{
    return (v < 10 ? "0" : "") + kp::IntToStr(v);
}

// The fixed seed gives the same sequence of draws on every run, so a failing row can be produced
// again. All draws share one state: adding or removing one changes every value drawn after it.
struct Lcg {
    uint64_t s = 20261218;
    double Uniform()
    {
        // The product is meant to overflow: unsigned arithmetic wraps modulo 2^64, which is the
        // generator's modulus.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits divided by 2^53 fit a double exactly and give a value from 0 up to, but
        // not including, 1. The dropped low bits are the least random ones of such a generator.
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    }
    // Gives 0 to n - 1 for a positive n, since Uniform() stays below 1.
    int Below(int n) { return static_cast<int>(Uniform() * n); }
};

// The inputs of one line, also sent to the parser as the expected values. By the parser, kind 0 is
// a number or designation, 1 a comet and 2 a satellite; sub is the comet's letter or the
// satellite's planet letter, empty for kind 0. A digitsMAG of -1 asks for no magnitude.
struct Observation {
    int kind, digitsRA, digitsDEC, digitsMAG;
    std::string ident, sub;
    std::string year, month;
    double day, ra, dec, mag;
    std::string band, code;
};

// Returns the formatted line followed by its 14 inputs, separated by tabs. check() takes them by
// position, f[1] to f[14], so both sides must change together. An empty sub still gets its tab,
// which keeps the later fields in place.
std::string Row(const Observation& o)
{
    OpticalFormat1 f;
    f.ClearLine();
    f.ObjectKind = static_cast<uint8_t>(o.kind);
    f.DigitsRA = static_cast<uint8_t>(o.digitsRA);
    f.DigitsDEC = static_cast<uint8_t>(o.digitsDEC);
    // The signed type keeps -1, the value for no magnitude.
    f.DigitsMAG = static_cast<int8_t>(o.digitsMAG);
    // The test's identifiers are either all digits or begin with J or K, so the first character
    // decides as surely as the parser's isdigit() on the whole text.
    if (o.ident[0] >= '0' && o.ident[0] <= '9')
        f.SetNumber(kp::StrToInt(o.ident));
    else
        f.SetProvisionalDesignation(o.ident);
    f.SetDiscovery(false);
    f.SetNote1("K");
    f.SetNote2("C");
    f.SetYear(o.year);
    f.SetMonth(o.month);
    f.SetDay(o.day);
    f.SetRA(o.ra);
    f.SetDec(o.dec);
    f.SetMagnitude(o.mag);
    f.SetBand(o.band);
    f.SetObservatoryCode(o.code);
    // Both setters get sub whatever the kind; the parser then looks for it in column 5 for a comet
    // and in column 1 for a satellite.
    f.SetPlanet(o.sub);
    f.SetOrbitType(o.sub);
    std::string row = f.Line;
    for (const std::string& field :
         {kp::IntToStr(o.kind), kp::IntToStr(o.digitsRA), kp::IntToStr(o.digitsDEC), kp::IntToStr(o.digitsMAG), o.ident,
          o.sub, o.year, o.month, Shortest(o.day), Shortest(o.ra), Shortest(o.dec), Shortest(o.mag), o.band, o.code})
        row += "\t" + field;
    return row + "\n";
}

TEST(ReportLineInterop, LinesParseByTheColumnTable)
{
    Lcg rng;
    std::string rows;
    int count = 0;
    // "C5" is shorter than the three code columns; the parser expects it padded with a blank on
    // the right.
    const char* const codes[] = {"500", "J95", "G96", "XXX", "C5"};
    for (int i = 0; i < 3000; ++i) {
        Observation o;
        o.kind = i % 3;
        o.digitsRA = i % 2 ? 2 : 3;
        o.digitsDEC = i % 5 < 2 ? 1 : 2;
        // Dividing by 3 first holds this setting for three rows, so each kind meets each setting.
        // Row 7 is a comet with two decimals, row 10 a comet with no magnitude.
        o.digitsMAG = (i / 3) % 4 == 3 ? -1 : (i / 3) % 4;
        if (o.kind == 0) {
            // One range for each way of writing a number: five digits, a letter with four digits
            // (100000 is A0000, 619999 is z9999), and "~" with four base-62 digits, whose largest
            // offset is 62^4 - 1 = 14776335.
            static const int lo[] = {1, 100000, 620000}, hi[] = {99999, 619999, 620000 + 14776335};
            const int r = i % 4;
            // The bounds have three entries, so the fourth case must branch off here; it makes a
            // seven-character designation that fills columns 6 to 12.
            if (r == 3) {
                o.ident = std::string(1, static_cast<char>('J' + rng.Below(2))) + Two(rng.Below(100)) +
                          static_cast<char>('A' + rng.Below(25)) + Two(rng.Below(100)) +
                          static_cast<char>('A' + rng.Below(25));
            } else {
                // The + 1 lets the upper bound itself be drawn.
                o.ident = kp::IntToStr(lo[r] + static_cast<int>(rng.Uniform() * (hi[r] - lo[r] + 1)));
            }
        } else if (o.kind == 1) {
            o.ident = kp::IntToStr(1 + rng.Below(9999));
            o.sub = std::string(1, "CPDXA"[rng.Below(5)]);
        } else {
            o.ident = kp::IntToStr(1 + rng.Below(999));
            o.sub = std::string(1, "JSUN"[rng.Below(4)]);
        }
        o.year = kp::IntToStr(1990 + rng.Below(40));
        o.month = Two(1 + rng.Below(12));
        // Stays below 28.99, so the day exists in every month, February included.
        o.day = 1 + rng.Uniform() * 27.99;
        o.ra = rng.Uniform() * 360;
        o.dec = -90 + rng.Uniform() * 180;
        // Below 20, so two digits stand before the point, which the parser wants in column 68.
        o.mag = 5 + rng.Uniform() * 15;
        o.band = std::string(1, "RVBI"[rng.Below(4)]);
        o.code = codes[i % 5];
        rows += Row(o);
        ++count;
    }
    // Carries and the wrap at 24 hours.
    const double edges[][4] = {
        // day, RA (degrees), Dec (degrees), magnitude
        {5.9999994, (3600 + 59.9996) / 240, 29 + (59 + 59.996 / 60) / 60, 9.9996},
        {5.5, 359.9999999, -(29 + (59 + 59.996 / 60) / 60), 19.99999},
        {1.0, 0.0, -0.5, 0.0},
        {27.0000001, 10.0, 90.0, 12.0},
    };
    // In the first edge, RA is 3659.9996 seconds of time, which rounds at three decimals to 01 01
    // 00.000, and Dec is 29 59 59.996, which carries to +30 00 00.00. In the second, RA rounds to
    // 24 hours and must be written as 00. The Dec of -0.5 must keep its sign although its degrees
    // are zero.
    for (const auto& e : edges)
        for (int digits = 0; digits < 2; ++digits) {
            // The first pass writes the most decimals (3, 2, 2), the second one fewer of each, so
            // the carries happen at both roundings.
            rows += Row(Observation{0, 3 - digits, 2 - digits, 2 - digits, "433", "", "2004", "12", e[0], e[1], e[2],
                                    e[3], "V", "500"});
            ++count;
        }

    kt::TempDir dir;
    kt::WriteFile(dir.file("lines.tsv"), rows);
    const std::string out = kt::RunPython(kParser, {dir.file("lines.tsv")});
    // The count, 3000 + 8 rows, makes a lost row or a parser that stopped early fail too. Up to 20
    // failing rows are printed before the summary and so show in the mismatch.
    EXPECT_EQ(out, "checked " + kp::IntToStr(count) + ", failed 0\n");
}

} // namespace
