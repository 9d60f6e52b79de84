// The 80-column observation line: whole lines for the report window's
// initial fields, then each field's rules. Expected texts are hand computed
// from the format's column table unless a row says otherwise.
#include "report/Objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Stands for a measurement that could not be made. Comparisons with it are false, so a range check
// that looks only for values too small or too large would let it through; the rows using it expect
// blank columns.
const long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// The report window's initial fields.
void SetInitialFields(OpticalFormat1& f)
{
    // Columns 1 to 13 are left to the caller, because what goes there depends on ObjectKind.
    // Numbers of decimals other than the defaults must be set before this call, since the setters
    // below write their text into Line at once.
    f.SetNote1(" ");
    f.SetNote2("C");
    f.SetYear("2000");
    f.SetMonth("03");
    // The day has room for six decimals and the seventh is cut: 26.1234567 gives 26.123456.
    f.SetDay(26.1234567L);
    // Degrees, written as time at 240 seconds to the degree: 275.12345678 is 66029.6296 s, that is
    // 18 h 20 min 29.6296 s, which three decimals show as 29.630.
    f.SetRA(275.12345678L);
    // 0.1234567 degrees are 444.444 arc seconds, that is 7 minutes 24.444 seconds, so the line
    // shows +45 07 24.44.
    f.SetDec(45.1234567L);
    f.SetMagnitude(16.3L);
    f.SetBand("R");
    f.SetObservatoryCode("500");
}

// Takes columns as the format counts them, from 1 and with both ends included: 16 to 19 becomes
// substr(15, 4). A line shorter than from - 1 characters makes substr throw, and one that ends
// inside the range gives a shorter text.
std::string Columns(const std::string& line, int from, int to)
{
    return line.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

// The day ends in column 32 and the right ascension starts in column 33 with no blank between
// them, so 26.123456 and 18 20 29.630 run together in the expected text. The declination's sign
// follows the right ascension in the same way, in column 45.
TEST(OpticalFormat1, InitialFieldsGiveTheWholeLine)
{
    OpticalFormat1 f;
    f.ClearLine();
    f.ObjectKind = OpticalFormat1::MINOR_PLANETS;
    f.SetNumber(500);
    f.SetDiscovery(false);
    SetInitialFields(f);
    //                          1         2         3         4         5         6         7         8
    //                 12345678901234567890123456789012345678901234567890123456789012345678901234567890
    EXPECT_EQ(f.Line, "00500         C2000 03 26.12345618 20 29.630+45 07 24.44         16.30R      500");
}

TEST(OpticalFormat1, ReducedDecimalsAndDesignation)
{
    OpticalFormat1 f;
    f.ClearLine();
    f.ObjectKind = OpticalFormat1::MINOR_PLANETS;
    // The decimals are chosen before SetInitialFields, as the setters use the values in force when
    // they are called. A dropped decimal leaves a blank in its column, so the fields after it do
    // not move: 29.630 becomes 29.63 and a blank, and the band stays in column 71.
    f.DigitsRA = 2;
    f.DigitsDEC = 1;
    f.DigitsMAG = 1;
    f.SetProvisionalDesignation("A00001");
    SetInitialFields(f);
    //                          1         2         3         4         5         6         7         8
    //                 12345678901234567890123456789012345678901234567890123456789012345678901234567890
    EXPECT_EQ(f.Line, "     A00001   C2000 03 26.12345618 20 29.63 +45 07 24.4          16.3 R      500");
}

TEST(OpticalFormat1, RulersAndDefaults)
{
    OpticalFormat1 f;
    // A new object already holds 80 blanks. The tests below that set fields without calling
    // ClearLine first rely on this.
    EXPECT_EQ(f.Line, std::string(80, ' '));
    EXPECT_EQ(f.DigitsRA, 3);
    EXPECT_EQ(f.DigitsDEC, 2);
    EXPECT_EQ(f.DigitsMAG, 2);
    //                                1         2         3         4         5         6         7         8
    //                       12345678901234567890123456789012345678901234567890123456789012345678901234567890
    EXPECT_EQ(f.RulerUnits, "12345678901234567890123456789012345678901234567890123456789012345678901234567890");
    // Each tens digit covers ten columns, so the digit 1 stands above columns 11 to 20. Both
    // rulers are as long as the line, which lets them be shown over it.
    EXPECT_EQ(f.RulerTens, "00000000001111111111222222222233333333334444444444555555555566666666667777777777");
}

// Each setter writes its own columns and no other.
TEST(OpticalFormat1, SettersKeepOtherColumns)
{
    // from and to are columns counted from 1, both included, and name the whole range the setter
    // must write for the given kind.
    struct Row {
        const char* name;
        int kind;
        std::function<void(OpticalFormat1&)> set;
        int from, to;
    };
    // The same setter has other columns for another kind: SetNumber fills 1 to 5 for a minor
    // planet, 1 to 4 for a comet, and 2 to 5 for a satellite, where it also writes the S in column
    // 5. A missing magnitude owns one column more than a present one, because it blanks the band
    // in column 71 too.
    const std::vector<Row> rows = {
        {"minor planet number", 0, [](OpticalFormat1& f) { f.SetNumber(7); }, 1, 5},
        {"minor planet designation", 0, [](OpticalFormat1& f) { f.SetProvisionalDesignation("K05F02A"); }, 6, 12},
        {"discovery", 0, [](OpticalFormat1& f) { f.SetDiscovery(true); }, 13, 13},
        {"comet number", 1, [](OpticalFormat1& f) { f.SetNumber(7); }, 1, 4},
        {"orbit type", 1, [](OpticalFormat1& f) { f.SetOrbitType("P"); }, 5, 5},
        {"comet designation", 1, [](OpticalFormat1& f) { f.SetProvisionalDesignation("K05F020"); }, 6, 12},
        {"planet", 2, [](OpticalFormat1& f) { f.SetPlanet("J"); }, 1, 1},
        {"satellite number", 2, [](OpticalFormat1& f) { f.SetNumber(7); }, 2, 5},
        {"satellite designation", 2, [](OpticalFormat1& f) { f.SetProvisionalDesignation("S03J01"); }, 5, 12},
        {"note 1", 0, [](OpticalFormat1& f) { f.SetNote1("K"); }, 14, 14},
        {"note 2", 0, [](OpticalFormat1& f) { f.SetNote2("C"); }, 15, 15},
        {"year", 0, [](OpticalFormat1& f) { f.SetYear("2004"); }, 16, 19},
        {"month", 0, [](OpticalFormat1& f) { f.SetMonth("11"); }, 21, 22},
        {"day", 0, [](OpticalFormat1& f) { f.SetDay(3.25L); }, 24, 32},
        {"right ascension", 0, [](OpticalFormat1& f) { f.SetRA(10); }, 33, 44},
        {"declination", 0, [](OpticalFormat1& f) { f.SetDec(-10); }, 45, 56},
        {"magnitude", 0, [](OpticalFormat1& f) { f.SetMagnitude(12.5L); }, 66, 70},
        {"band", 0, [](OpticalFormat1& f) { f.SetBand("V"); }, 71, 71},
        {"observatory code", 0, [](OpticalFormat1& f) { f.SetObservatoryCode("G96"); }, 78, 80},
        {"no magnitude, no band", 0, [](OpticalFormat1& f) { f.SetMagnitude(kNaN); }, 66, 71},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        OpticalFormat1 f;
        f.ObjectKind = static_cast<uint8_t>(r.kind);
        // None of the setters writes this character, so a column that still holds it was not
        // touched. On a blank line, a setter that wrongly blanked a neighbour's column would go
        // unseen.
        f.Line.assign(80, '#');
        r.set(f);
        ASSERT_EQ(f.Line.size(), 80u);
        for (int c = 1; c <= 80; ++c) {
            // Comparing for equality checks both directions: a column outside the range that was
            // written fails, and so does one inside the range that was skipped. Blanks written as
            // padding count as written.
            const bool own = c >= r.from && c <= r.to;
            EXPECT_EQ(f.Line[static_cast<size_t>(c - 1)] != '#', own) << "column " << c;
        }
    }
}

// One setter call, or a short sequence of them, and the text it must leave in columns from to to.
// The expected text needs its padding blanks as well, since exactly to - from + 1 characters are
// compared.
struct FieldCase {
    const char* name;
    std::function<void(OpticalFormat1&)> set;
    int from, to;
    const char* expected;
};

void CheckFields(const std::vector<FieldCase>& rows)
{
    // Each row works on an object of its own, so digits, kind or a refused magnitude from one row
    // cannot reach the next. The length check finds a setter that inserts or drops characters,
    // which could leave the compared columns right while shifting those after them.
    for (const FieldCase& r : rows) {
        SCOPED_TRACE(r.name);
        OpticalFormat1 f;
        r.set(f);
        EXPECT_EQ(f.Line.size(), 80u);
        EXPECT_EQ(Columns(f.Line, r.from, r.to), r.expected);
    }
}

// Returns the object it was given, so a row can choose the kind and call the setter in one
// expression. The kind has to come first because it decides which columns the setter writes, and
// whether it writes at all.
OpticalFormat1& Kind(OpticalFormat1& f, int kind)
{
    f.ObjectKind = static_cast<uint8_t>(kind);
    return f;
}

TEST(OpticalFormat1, Designations)
{
    // Up to 619999 the number divided by 10000 becomes one character, with A for 10 and a for 36:
    // 123456 is 12 and 3456, so C3456. From 620000 on, the rest is written after ~ as four digits
    // to the base 62: 3140113 - 620000 = 2520113 = 10 * 62^3 + 35 * 62^2 + 36 * 62 + 61, so ~AZaz.
    // As 62^4 is 14776336, 620000 + 14776336 is the first number with no form, and its columns
    // stay blank.
    CheckFields({
        {"number 500", [](OpticalFormat1& f) { Kind(f, 0).SetNumber(500); }, 1, 5, "00500"},
        {"number 99999", [](OpticalFormat1& f) { Kind(f, 0).SetNumber(99999); }, 1, 5, "99999"},
        // Packed numbers: the format's own examples (100000 = A0000, 3140113 = ~AZaz).
        {"number 100000 packed", [](OpticalFormat1& f) { Kind(f, 0).SetNumber(100000); }, 1, 5, "A0000"},
        {"number 123456 packed", [](OpticalFormat1& f) { Kind(f, 0).SetNumber(123456); }, 1, 5, "C3456"},
        {"number 619999 packed", [](OpticalFormat1& f) { Kind(f, 0).SetNumber(619999); }, 1, 5, "z9999"},
        {"number 620000 packed", [](OpticalFormat1& f) { Kind(f, 0).SetNumber(620000); }, 1, 5, "~0000"},
        {"number 3140113 packed", [](OpticalFormat1& f) { Kind(f, 0).SetNumber(3140113); }, 1, 5, "~AZaz"},
        {"number beyond packing", [](OpticalFormat1& f) { Kind(f, 0).SetNumber(620000 + 14776336); }, 1, 5, "     "},
        {"number 0", [](OpticalFormat1& f) { Kind(f, 0).SetNumber(0); }, 1, 5, "     "},
        {"negative number", [](OpticalFormat1& f) { Kind(f, 0).SetNumber(-5); }, 1, 5, "     "},
        {"designation left-aligned", [](OpticalFormat1& f) { Kind(f, 0).SetProvisionalDesignation("A00001"); }, 6, 12,
         "A00001 "},
        {"designation typed unpacked is packed", [](OpticalFormat1& f) { Kind(f, 0).SetProvisionalDesignation("1998 SF36"); },
         6, 12, "J98S36F"},
        {"comet designation typed unpacked is packed",
         [](OpticalFormat1& f) { Kind(f, 1).SetProvisionalDesignation("1995 O1"); }, 6, 12, "J95O010"},
        {"discovery", [](OpticalFormat1& f) { Kind(f, 0).SetDiscovery(true); }, 13, 13, "*"},
        {"comet 0001P",
         [](OpticalFormat1& f) {
             // SetNumber fills columns 1 to 4 and SetOrbitType column 5; only together do they
             // give the whole identification.
             Kind(f, 1).SetNumber(1);
             f.SetOrbitType("P");
         },
         1, 5, "0001P"},
        {"comet designation right-aligned", [](OpticalFormat1& f) { Kind(f, 1).SetProvisionalDesignation("K05F2"); }, 6,
         12, "  K05F2"},
        {"comet number too large", [](OpticalFormat1& f) { Kind(f, 1).SetNumber(12345); }, 1, 4, "    "},
        {"empty orbit type", [](OpticalFormat1& f) { Kind(f, 1).SetOrbitType(""); }, 5, 5, " "},
        {"satellite J013S",
         [](OpticalFormat1& f) {
             // The number is padded to three digits in columns 2 to 4 and followed by S; the
             // planet's letter is added in column 1.
             Kind(f, 2).SetNumber(13);
             f.SetPlanet("J");
         },
         1, 5, "J013S"},
        {"satellite designation keeps columns 1-4",
         [](OpticalFormat1& f) {
             // S03J01 has six characters and is set to the right in columns 6 to 12, which leaves
             // column 6 blank. The S in column 5 is written by both the number and the
             // designation, so a satellite can carry the two side by side.
             Kind(f, 2).SetNumber(13);
             f.SetPlanet("J");
             f.SetProvisionalDesignation("S03J01");
         },
         1, 12, "J013S S03J01"},
        {"satellite number too large", [](OpticalFormat1& f) { Kind(f, 2).SetNumber(1000); }, 2, 5, "   S"},
        {"unknown kind writes nothing",
         [](OpticalFormat1& f) {
             // Kind 3 is none of the three known kinds. The setters for the identification columns
             // then leave the line as it was, without falling back to the layout of another kind.
             Kind(f, 3).SetNumber(5);
             f.SetProvisionalDesignation("A1");
             f.SetPlanet("J");
             f.SetOrbitType("P");
             f.SetDiscovery(true);
         },
         1, 13, "             "},
        {"discovery off for minor planets",
         [](OpticalFormat1& f) {
             // For a minor planet, false is an instruction to blank column 13, not merely to skip
             // the asterisk, so an earlier true can be taken back.
             Kind(f, 0).SetDiscovery(true);
             f.SetDiscovery(false);
         },
         13, 13, " "},
        {"discovery ignored for comets",
         [](OpticalFormat1& f) {
             // The asterisk is set while the kind is minor planet. For comets and satellites
             // SetDiscovery does not touch column 13, not even to blank it, so the old asterisk
             // stays until the line is cleared.
             Kind(f, 0).SetDiscovery(true);
             Kind(f, 1).SetDiscovery(false);
             Kind(f, 2).SetDiscovery(false);
         },
         13, 13, "*"},
        {"planet only for satellites", [](OpticalFormat1& f) { Kind(f, 0).SetPlanet("J"); }, 1, 1, " "},
    });
}

// Expected packed forms: the examples of the Minor Planet Center's page
// "Packed Provisional and Permanent Designations" where marked (MPC), else
// packed by hand by its rules.
TEST(OpticalFormat1, DesignationsArePackedAsTheMinorPlanetCenterPacksThem)
{
    // The century becomes one letter (19 is J, 20 is K) and the second letter moves to the end:
    // 1998 SF36 gives J98, S, 36, F. Cycles from 100 on pack their tens the same way, so 108 is A8
    // and 619 is z9. From 620 on the form is _, the year, the half-month and four digits to the
    // base 62. For 2024 AB631 the count is (631 - 620) * 25 + 1 = 276 = 4 * 62 + 28, so 004S; the
    // 25 is the number of letters without I.
    const struct {
        const char* typed;
        const char* packed;
    } minorPlanets[] = {
        {"1995 XA", "J95X00A"},    {"1995 XL1", "J95X01L"},   {"1995 FB13", "J95F13B"},  // MPC
        {"1998 SQ108", "J98SA8Q"}, {"1998 SV127", "J98SC7V"}, {"1998 SS162", "J98SG2S"}, // MPC
        {"2099 AZ193", "K99AJ3Z"}, {"2008 AA360", "K08Aa0A"}, {"2007 TA418", "K07Tf8A"}, // MPC
        {"1998 SF36", "J98S36F"},  {" 1995 XA1 ", "J95X01A"}, {"2099 AZ619", "K99Az9Z"},
        {"2024 AB631", "_OA004S"}, // MPC, cycle from 620
        {"2019 AB620", "_JA0001"}, {"2025 YZ620", "_PY000O"}, {"2061 AA591673", "_zAzzzp"},
        {"2040 P-L", "PLS2040"},   {"3138 T-1", "T1S3138"},   {"1010 T-2", "T2S1010"}, // MPC
        {"4101 T-3", "T3S4101"},                                                       // MPC
    };
    for (const auto& r : minorPlanets) {
        std::string packed;
        EXPECT_TRUE(PackMinorPlanetDesignation(r.typed, packed)) << r.typed;
        EXPECT_EQ(packed, r.packed) << r.typed;
    }
    // type is the letter before the slash, or 0 if there is none. The last packed character is the
    // fragment in lower case, 0 without a fragment, or the second letter of a designation that has
    // two: 1994 P1-B ends in b, 2019 Y4 in 0, 2013 UQ4 in Q.
    const struct {
        const char* typed;
        char type;
        const char* packed;
    } comets[] = {
        {"1995 A1", 0, "J95A010"},      {"1994 P1-B", 0, "J94P01b"},     {"1994 P1", 0, "J94P010"}, // MPC
        {"C/2019 Y4", 'C', "K19Y040"},  {"P/1994 P1-B", 'P', "J94P01b"}, {"D/1993 F2-A", 'D', "J93F02a"},
        {"X/1106 C1", 'X', "B06C010"},  {"I/2017 U1", 'I', "K17U010"},   {"A/2017 U7", 'A', "K17U070"},
        {"C/2013 UQ4", 'C', "K13U04Q"}, {"P/2010 A2", 'P', "K10A020"},
    };
    for (const auto& r : comets) {
        std::string packed;
        // No row expects this value, so the check below shows that the function sets the type even
        // when the text has no prefix and the answer is 0.
        char type = '?';
        EXPECT_TRUE(PackCometDesignation(r.typed, packed, type)) << r.typed;
        EXPECT_EQ(packed, r.packed) << r.typed;
        EXPECT_EQ(type, r.type) << r.typed;
        // The type can also be asked for without packing; both functions must give the same answer
        // for the same text.
        EXPECT_EQ(OrbitTypeOfDesignation(r.typed), r.type) << r.typed;
    }
    // The planet's letter where a comet has its half-month letter.
    for (const auto& [typed, out] : {std::pair{"S/2000 J 11", "K00J110"},
                                     {"S/2003 J 2", "K03J020"},
                                     {"S/2004 S 12", "K04S120"},
                                     {"S/1999 U 1", "J99U010"}}) {
        // S/2000 J 11 gives K00 for the year, J for the planet, 11 for the number and a closing 0.
        // A number of one digit is padded, so S/2003 J 2 has 02.
        std::string packed;
        EXPECT_TRUE(PackSatelliteDesignation(typed, packed)) << typed;
        EXPECT_EQ(packed, out) << typed;
    }
}

TEST(OpticalFormat1, DesignationsWithoutAPackedFormAreRefused)
{
    const char* const minorPlanets[] = {
        "433 Eros",
        "1998 SF36x",
        "1998 IA",
        "1998 ZA",
        "1998 Sf36",
        "1998 sf36",
        "0998 SF36",
        "C/2019 Y4",
        "1999 AB620" /* extended forms from 2000 on */,
        "2062 AB620",
        "2061 AA591674" /* past zzzz */,
        "ABCDEFGH",
        "2040 P-L2",
        "0998 SA",
        "1998 SA1234567",
    };
    for (const char* typed : minorPlanets) {
        std::string packed;
        EXPECT_FALSE(PackMinorPlanetDesignation(typed, packed)) << typed;
    }
    // A comet's cycle must lie between 1 and 619, since two columns end at z9 and comets have no
    // extended form here. A fragment is a single capital letter, so -b and -BC both fail, and a
    // permanent number such as 73P or 1P is not a provisional designation.
    for (const char* typed : {"C/2019 Y0", "C/2019 Y620", "Q/2019 Y4", "C/2019 Z4", "C/2019 I4", "C/2019 Y4-b",
                              "2019 Y4-BC", "73P-B", "1P/Halley", "C/2019"}) {
        std::string packed;
        char type = 0;
        EXPECT_FALSE(PackCometDesignation(typed, packed, type)) << typed;
    }
    // The S/ prefix is required here, the planet must be a capital letter, and the number must be
    // present and lie between 1 and 619.
    for (const char* typed : {"2000 J 11", "S/2000 j 11", "S/2000 J 0", "S/2000 J 620", "S/2000 J"}) {
        std::string packed;
        EXPECT_FALSE(PackSatelliteDesignation(typed, packed)) << typed;
    }
}

// Cut to seven columns, these would name another object: each is packed, or
// refused naming the text.
TEST(OpticalFormat1, TheDesignationColumnsHoldThePackedFormOrNothing)
{
    // columns holds the whole identification, not only the designation, so a row also shows what a
    // refusal leaves in the columns before it.
    struct Row {
        const char* name;
        int kind;
        const char* typed;
        const char* columns; // 1-12
        const char* refusal; // empty when packed
    };
    // A text that is already in packed form, or a short temporary name such as A00001, is taken as
    // it stands. For a comet the letter before the slash goes to column 5, and a refused comet
    // designation leaves that column blank too. A refused satellite designation still leaves the S
    // in column 5, so a line that is not blank may yet name no object.
    const Row rows[] = {
        {"cycle 620", 0, "2019 AB620", "     _JA0001", ""},
        {"comet with its orbit type", 1, "C/2019 Y4", "    CK19Y040", ""},
        {"natural satellite", 2, "S/2000 J 11", "    SK00J110", ""},
        {"temporary designation", 0, "A00001", "     A00001 ", ""},
        {"packed one kept", 1, "J95O010", "     J95O010", ""},
        {"not a designation", 0, "433 Eros", "            ",
         " Designation \"433 Eros\" has no place in columns 6 - 12 of a minor planet line: the line is not built "},
        {"comet cycle too large", 1, "C/2019 Y620", "            ",
         " Designation \"C/2019 Y620\" has no place in columns 5 - 12 of a comet line: the line is not built "},
        {"satellite without its S/", 2, "2000 J 11", "    S       ",
         " Designation \"2000 J 11\" has no place in columns 5 - 12 of a natural satellite line: the line is not "
         "built "},
    };
    for (const Row& r : rows) {
        OpticalFormat1 f;
        f.ClearLine();
        f.ObjectKind = static_cast<uint8_t>(r.kind);
        f.SetProvisionalDesignation(r.typed);
        EXPECT_EQ(f.Line.size(), 80u);
        EXPECT_EQ(Columns(f.Line, 1, 12), r.columns) << r.name;
        EXPECT_EQ(f.Refusal, r.refusal) << r.name;
        // The refusal belongs to the line being built. Clearing the line has to clear it as well,
        // or the next object would be reported with the text of the one before.
        f.ClearLine();
        EXPECT_EQ(f.Refusal, "") << r.name;
    }
    // A whole comet line with the designation's own orbit type.
    OpticalFormat1 f;
    // SetOrbitType is not called here: the C in column 5 comes from the designation's own prefix,
    // and the fields set afterwards must not disturb it.
    f.ClearLine();
    f.ObjectKind = OpticalFormat1::COMETS;
    f.SetProvisionalDesignation("C/2019 Y4");
    SetInitialFields(f);
    //                          1         2         3         4         5         6         7         8
    //                 12345678901234567890123456789012345678901234567890123456789012345678901234567890
    EXPECT_EQ(f.Line, "    CK19Y040  C2000 03 26.12345618 20 29.630+45 07 24.44         16.30R      500");
}

TEST(OpticalFormat1, NumbersOrbitTypesAndPlanetsThatHaveNoPlaceAreRefused)
{
    struct Row {
        const char* name;
        std::function<void(OpticalFormat1&)> set;
        const char* refusal;
    };
    // SetNumber takes either a number or the text typed for it. Text must be a number as a whole,
    // so 13a is refused and not read as 13, and a typed 0 is refused too. The message quotes what
    // was given and the columns it was meant for: 620000 + 14776336 appears as 15396336. An empty
    // refusal means that the value was accepted.
    const Row rows[] = {
        {"typed number no number", [](OpticalFormat1& f) { Kind(f, 0).SetNumber(std::string("abc")); },
         " Number \"abc\" has no place in columns 1 - 5 of a minor planet line: the line is not built "},
        {"typed number 0", [](OpticalFormat1& f) { Kind(f, 1).SetNumber(std::string("0")); },
         " Number \"0\" has no place in columns 1 - 4 of a comet line: the line is not built "},
        {"typed number with a letter", [](OpticalFormat1& f) { Kind(f, 2).SetNumber(std::string("13a")); },
         " Number \"13a\" has no place in columns 2 - 4 of a natural satellite line: the line is not built "},
        {"beyond ~zzzz", [](OpticalFormat1& f) { Kind(f, 0).SetNumber(620000 + 14776336); },
         " Number \"15396336\" has no place in columns 1 - 5 of a minor planet line: the line is not built "},
        {"comet number 10000", [](OpticalFormat1& f) { Kind(f, 1).SetNumber(10000); },
         " Number \"10000\" has no place in columns 1 - 4 of a comet line: the line is not built "},
        {"satellite number 1000", [](OpticalFormat1& f) { Kind(f, 2).SetNumber(1000); },
         " Number \"1000\" has no place in columns 2 - 4 of a natural satellite line: the line is not built "},
        {"orbit type Q", [](OpticalFormat1& f) { Kind(f, 1).SetOrbitType("Q"); },
         " Orbit type \"Q\" has no place in column 5 of a comet line: the line is not built "},
        {"no orbit type", [](OpticalFormat1& f) { Kind(f, 1).SetOrbitType(""); },
         " Orbit type \"\" has no place in column 5 of a comet line: the line is not built "},
        {"no planet", [](OpticalFormat1& f) { Kind(f, 2).SetPlanet(" "); },
         " Planet identifier \" \" has no place in column 1 of a natural satellite line: the line is not built "},
        {"typed number 123456", [](OpticalFormat1& f) { Kind(f, 0).SetNumber(std::string("123456")); }, ""},
        {"orbit type I", [](OpticalFormat1& f) { Kind(f, 1).SetOrbitType("I"); }, ""},
    };
    for (const Row& r : rows) {
        OpticalFormat1 f;
        f.ClearLine();
        r.set(f);
        EXPECT_EQ(f.Refusal, r.refusal) << r.name;
        // Asked only for the refused rows, since an accepted number such as 123456 does name an
        // object. A refusal must leave nothing in the line that could be taken for an
        // identification.
        if (*r.refusal)
            EXPECT_TRUE(NamesNoObject(f.Line)) << r.name;
    }
}

TEST(OpticalFormat1, ALineWithoutIdentificationNamesNoObject)
{
    OpticalFormat1 f;
    f.ClearLine();
    // The steps build on the same line: nothing that is set before the real designation may count
    // as an identification, neither alone nor together with the others.
    f.SetNumber(0); // a number field that was no number
    f.SetObservatoryCode("500");
    EXPECT_TRUE(NamesNoObject(f.Line));
    f.SetProvisionalDesignation("   ");
    EXPECT_TRUE(NamesNoObject(f.Line));
    f.SetDiscovery(true); // column 13 is no identification
    EXPECT_TRUE(NamesNoObject(f.Line));
    // Packed to J98S36F in columns 6 to 12, the first text in this line that identifies something.
    f.SetProvisionalDesignation("1998 SF36");
    EXPECT_FALSE(NamesNoObject(f.Line));
    // An orbit type or a planet letter alone names no object.
    f.ClearLine();
    f.ObjectKind = OpticalFormat1::COMETS;
    f.SetOrbitType("P");
    EXPECT_TRUE(NamesNoObject(f.Line));
    // The orbit type in column 5 is still there; the number in columns 1 to 4 is what makes the
    // difference.
    f.SetNumber(1);
    EXPECT_FALSE(NamesNoObject(f.Line));
    f.ClearLine();
    f.ObjectKind = OpticalFormat1::NATURAL_SATELLITES;
    f.SetPlanet("J");
    // An empty designation beside a planet letter adds no identification, so the line still names
    // nothing.
    f.SetProvisionalDesignation("");
    EXPECT_TRUE(NamesNoObject(f.Line));
}

TEST(OpticalFormat1, NotesDateAndCode)
{
    struct Text {
        const char* in;
        const char* out;
    };
    // A short year replaces the end of 2000: 2 gives 2002 and 102 gives 2102. A longer text is cut
    // after its fourth character, so 20021 gives 2002.
    for (const Text& t :
         {Text{"", "2000"}, {"2", "2002"}, {"02", "2002"}, {"102", "2102"}, {"2002", "2002"}, {"20021", "2002"}}) {
        OpticalFormat1 f;
        f.SetYear(t.in);
        EXPECT_EQ(Columns(f.Line, 16, 19), t.out) << "year '" << t.in << "'";
    }
    // A short month is filled with zeros in front, so an empty text gives 00 and not blanks. A
    // text that is too long keeps its first two characters.
    for (const Text& t : {Text{"", "00"}, {"7", "07"}, {"12", "12"}, {"123", "12"}}) {
        OpticalFormat1 f;
        f.SetMonth(t.in);
        EXPECT_EQ(Columns(f.Line, 21, 22), t.out) << "month '" << t.in << "'";
    }
    // Fields of one column take the first character, or a blank for an empty text. The observatory
    // code is set to the left and filled with blanks, or cut after three characters.
    CheckFields({
        {"empty note 1", [](OpticalFormat1& f) { f.SetNote1(""); }, 14, 14, " "},
        {"note 2 first character", [](OpticalFormat1& f) { f.SetNote2("CCD"); }, 15, 15, "C"},
        {"short code", [](OpticalFormat1& f) { f.SetObservatoryCode("5"); }, 78, 80, "5  "},
        {"long code", [](OpticalFormat1& f) { f.SetObservatoryCode("5001"); }, 78, 80, "500"},
        {"band", [](OpticalFormat1& f) { f.SetBand("V"); }, 71, 71, "V"},
        {"empty band", [](OpticalFormat1& f) { f.SetBand(""); }, 71, 71, " "},
    });
}

TEST(OpticalFormat1, DayRoundedAtSevenDecimalsAndCut)
{
    // 5.9999994 is unchanged at seven decimals and loses the last one, so it ends in 999999.
    // 5.99999996 would round up to 6, yet it must not move to the next day and stays at 05.999999.
    // There are two columns for whole days, so negative values and values from 100 on leave the
    // field blank, as does a value that is no number.
    CheckFields({
        {"5.5", [](OpticalFormat1& f) { f.SetDay(5.5L); }, 24, 32, "05.500000"},
        {"5.9999994 cut, not rounded", [](OpticalFormat1& f) { f.SetDay(5.9999994L); }, 24, 32, "05.999999"},
        {"5.99999996 stays in its day", [](OpticalFormat1& f) { f.SetDay(5.99999996L); }, 24, 32, "05.999999"},
        {"0.25", [](OpticalFormat1& f) { f.SetDay(0.25L); }, 24, 32, "00.250000"},
        {"31.0000001", [](OpticalFormat1& f) { f.SetDay(31.0000001L); }, 24, 32, "31.000000"},
        {"negative", [](OpticalFormat1& f) { f.SetDay(-1); }, 24, 32, "         "},
        {"100", [](OpticalFormat1& f) { f.SetDay(100); }, 24, 32, "         "},
        {"huge", [](OpticalFormat1& f) { f.SetDay(1e30L); }, 24, 32, "         "},
        {"not a number", [](OpticalFormat1& f) { f.SetDay(kNaN); }, 24, 32, "         "},
    });
}

TEST(OpticalFormat1, RightAscension)
{
    // 12.3456 s of time is 12.3456 / 240 degrees.
    CheckFields({
        {"10 degrees", [](OpticalFormat1& f) { f.SetRA(10); }, 33, 44, "00 40 00.000"},
        {"two decimals cut",
         [](OpticalFormat1& f) {
             // Seconds are rounded at three decimals and then cut to the digits asked for: 12.3456
             // becomes 12.346 and then 12.34. Rounding straight to two decimals would give 12.35.
             f.DigitsRA = 2;
             f.SetRA(12.3456L / 240);
         },
         33, 44, "00 00 12.34 "},
        {"59.9996 s carries", [](OpticalFormat1& f) { f.SetRA((3600 + 59.9996L) / 240); }, 33, 44, "01 01 00.000"},
        {"59.9996 s carries with two decimals",
         [](OpticalFormat1& f) {
             // The rounding at three decimals comes first here as well: 59.9996 s becomes 60.000
             // and carries into the minutes before the cut. Cutting alone would give 01 00 59.99,
             // a different minute from the line with three decimals.
             f.DigitsRA = 2;
             f.SetRA((3600 + 59.9996L) / 240);
         },
         33, 44, "01 01 00.00 "},
        {"9.9996 s", [](OpticalFormat1& f) { f.SetRA(9.9996L / 240); }, 33, 44, "00 00 10.000"},
        {"just below 360 wraps to 0h", [](OpticalFormat1& f) { f.SetRA(359.9999999L); }, 33, 44, "00 00 00.000"},
        {"360.1 degrees", [](OpticalFormat1& f) { f.SetRA(360.1L); }, 33, 44, "00 00 24.000"},
        {"-15 degrees", [](OpticalFormat1& f) { f.SetRA(-15); }, 33, 44, "23 00 00.000"},
        {"many turns", [](OpticalFormat1& f) { f.SetRA(10 + 360.0L * 1000); }, 33, 44, "00 40 00.000"},
        {"not a number", [](OpticalFormat1& f) { f.SetRA(kNaN); }, 33, 44, "            "},
        {"infinite", [](OpticalFormat1& f) { f.SetRA(std::numeric_limits<long double>::infinity()); }, 33, 44,
         "            "},
    });
}

TEST(OpticalFormat1, Declination)
{
    // The sign is taken from the angle and not from its whole degrees, or -0.5 would lose it at 00
    // degrees. Rounding carries through minutes and degrees: 29 59 59.996 becomes 30 00 00.00.
    // Unlike the right ascension, a declination does not wrap, so anything past 90 degrees on
    // either side gives blanks, while 90 itself is allowed.
    CheckFields({
        {"-0.5", [](OpticalFormat1& f) { f.SetDec(-0.5L); }, 45, 56, "-00 30 00.00"},
        {"0 has a plus sign", [](OpticalFormat1& f) { f.SetDec(0); }, 45, 56, "+00 00 00.00"},
        {"one decimal cut",
         [](OpticalFormat1& f) {
             // 24.444 arc seconds are cut to 24.4, and the blank after it keeps the field at
             // twelve columns.
             f.DigitsDEC = 1;
             f.SetDec(45.1234567L);
         },
         45, 56, "+45 07 24.4 "},
        {"59.996 arc seconds carry", [](OpticalFormat1& f) { f.SetDec(-(29 + (59 + 59.996L / 60) / 60)); }, 45, 56,
         "-30 00 00.00"},
        {"-90", [](OpticalFormat1& f) { f.SetDec(-90); }, 45, 56, "-90 00 00.00"},
        {"beyond the pole", [](OpticalFormat1& f) { f.SetDec(90.001L); }, 45, 56, "            "},
        {"far beyond the pole", [](OpticalFormat1& f) { f.SetDec(-1e30L); }, 45, 56, "            "},
        {"not a number", [](OpticalFormat1& f) { f.SetDec(kNaN); }, 45, 56, "            "},
    });
}

TEST(OpticalFormat1, MagnitudeAndBand)
{
    // Builds the setter for a row. The digits come first because SetMagnitude reads them, and the
    // band comes last, so each row without a magnitude also shows that a later SetBand is ignored.
    // Both arguments are captured by value, as the returned function runs after this call has
    // ended.
    auto mag = [](int digits, long double m) {
        return [digits, m](OpticalFormat1& f) {
            f.DigitsMAG = static_cast<int8_t>(digits);
            f.SetMagnitude(m);
            f.SetBand("R");
        };
    };
    // -1 digits asks for no magnitude, and a number of digits that is not known counts as two.
    // Rounding comes before the cut, so 9.9996 carries to 10.00, while 16.789 with one decimal is
    // cut to 16.7. 99.9 is kept for a missing magnitude, but 99.85 just below it is an ordinary
    // value; negative values and those from 100 on do not fit and give blanks.
    CheckFields({
        {"16.3 two decimals", mag(2, 16.3L), 66, 71, "16.30R"},
        {"16.3 one decimal", mag(1, 16.3L), 66, 71, "16.3 R"},
        // The point stays in column 68 so that an F5.2 reader gets 16, not 0.16.
        {"16.3 no decimals", mag(0, 16.3L), 66, 71, "16.  R"},
        {"no magnitude", mag(-1, 16.3L), 66, 71, "      "},
        {"9.87 leading zero", mag(2, 9.87L), 66, 71, "09.87R"},
        {"16.789 cut", mag(1, 16.789L), 66, 71, "16.7 R"},
        {"9.9996 rounds to 10", mag(2, 9.9996L), 66, 71, "10.00R"},
        {"unknown digits as two", mag(5, 16.3L), 66, 71, "16.30R"},
        // No magnitude leaves the band out too, set before or after it.
        {"99.9, the measurer's no magnitude", mag(2, 99.9L), 66, 71, "      "},
        {"99.9 with the band set first",
         [](OpticalFormat1& f) {
             // The band is already in column 71 when the magnitude turns out to be missing, so
             // SetMagnitude has to remove it.
             f.SetBand("R");
             f.SetMagnitude(99.9L);
         },
         66, 71, "      "},
        {"99.85", mag(2, 99.85L), 66, 71, "99.85R"},
        {"negative", mag(2, -0.5L), 66, 71, "      "},
        {"100", mag(2, 100), 66, 71, "      "},
        {"huge", mag(2, 1e30L), 66, 71, "      "},
        {"not a number", mag(2, kNaN), 66, 71, "      "},
        {"a new line takes the band again",
         [](OpticalFormat1& f) {
             // The missing magnitude is remembered so that later bands are dropped. ClearLine has
             // to reset that too, or the next line would lose its band although no magnitude was
             // refused for it.
             f.SetMagnitude(kNaN);
             f.ClearLine();
             f.SetBand("V");
         },
         66, 71, "     V"},
    });
}

} // namespace
