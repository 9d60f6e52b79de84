#include "report/Objects.h"

#include "files/RightAscension.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>

namespace {

std::string Blanks(size_t n)
{
    return std::string(n, ' ');
}

// "0" in front until the text has `width` characters.
std::string ZeroPadded(int64_t value, size_t width)
{
    std::string s = kp::IntToStr(value);
    if (s.size() < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

std::string FirstOrBlank(const std::string& text)
{
    return text.empty() ? std::string(" ") : text.substr(0, 1);
}

std::string PadRight(std::string s, size_t width)
{
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s.substr(0, width);
}

std::string PadLeft(std::string s, size_t width)
{
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s.substr(0, width);
}

// Digits of a whole number in 1..limit, or blanks when it has no place in the field.
std::string NumberField(int32_t number, int32_t limit, size_t width)
{
    if (number < 1 || number > limit)
        return Blanks(width);
    return ZeroPadded(number, width);
}

char Base62(int v)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return digits[v];
}

// Values are rounded once, in units of the last written decimal, and then
// split, so that 59.9996 s becomes the next minute and never "60.000". Values
// beyond maxAbs are refused before rounding, which could not hold them.
bool RoundedUnits(long double value, long double unitsPerWhole, long double maxAbs, int64_t& units)
{
    if (!std::isfinite(value) || std::fabs(value) > maxAbs)
        return false;
    units = std::llroundl(value * unitsPerWhole);
    return true;
}

bool IsDigits(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

std::string Trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

} // namespace

namespace {

bool IsLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A packed or temporary designation, written as it is: one word of at most
// 7 letters and digits, or an extended packed form ("_OA004S").
bool IsOneWord(const std::string& d)
{
    if (d.empty() || d.size() > 7)
        return false;
    return std::all_of(d.begin() + (d[0] == '_' ? 1 : 0), d.end(), IsLetterOrDigit) && d != "_";
}

// Half-month letters A-Y and second letters A-Z skip I; Z is no half-month.
bool HalfMonthLetter(char c)
{
    return IsUpper(c) && c != 'I' && c != 'Z';
}
bool SecondLetter(char c)
{
    return IsUpper(c) && c != 'I';
}

// "YYYY" of an unpacked designation as the century letter and two digits
// (1800 -> "I00", 2000 -> "K00"); false outside the years A to Z stand for.
bool PackedYear(const std::string& year, std::string& out)
{
    if (year.size() != 4 || !IsDigits(year))
        return false;
    const int century = (year[0] - '0') * 10 + (year[1] - '0');
    if (century < 10 || century > 35)
        return false;
    out = std::string(1, static_cast<char>('A' + century - 10)) + year.substr(2, 2);
    return true;
}

// An order or cycle number of 0..619 as two characters, the tens in base 62;
// digits empty reads 0.
bool PackedCount(const std::string& digits, int& n, std::string& out)
{
    n = 0;
    if (!digits.empty()) {
        if (!IsDigits(digits) || digits.size() > 6)
            return false;
        n = std::stoi(digits);
    }
    if (n > 619)
        return false;
    out = std::string(1, Base62(n / 10)) + static_cast<char>('0' + n % 10);
    return true;
}

// "YYYY" and the rest after its one blank.
bool SplitYear(const std::string& d, std::string& year, std::string& rest)
{
    if (d.size() < 6 || d[4] != ' ' || !IsDigits(d.substr(0, 4)))
        return false;
    year = d.substr(0, 4);
    rest = d.substr(5);
    return true;
}

// "YYYY HLn": a minor planet's provisional designation, cycle count n.
bool PackMinorPlanetForm(const std::string& year, const std::string& rest, std::string& packed)
{
    if (rest.size() < 2 || !HalfMonthLetter(rest[0]) || !SecondLetter(rest[1]))
        return false;
    const std::string digits = rest.substr(2);
    if (!digits.empty() && !IsDigits(digits))
        return false;
    std::string head, count;
    int n = 0;
    if (PackedYear(year, head) && PackedCount(digits, n, count)) {
        packed = head + rest[0] + count + rest[1];
        return true;
    }
    // The extended form of cycle counts from 620: "_", the year since 2000
    // in base 62, the half-month letter, then (count - 620) * 25 plus the
    // second letter's place (A = 0, I left out) in four base-62 digits.
    if (digits.empty() || digits.size() > 6 || std::stoi(digits) < 620)
        return false;
    const int y = std::stoi(year) - 2000;
    if (y < 0 || y > 61)
        return false;
    const int64_t letter = rest[1] - 'A' - (rest[1] > 'I' ? 1 : 0);
    int64_t v = (std::stoll(digits) - 620) * 25 + letter;
    if (v >= 62LL * 62 * 62 * 62)
        return false;
    std::string tail(4, '0');
    for (int i = 3; i >= 0; --i, v /= 62)
        tail[static_cast<size_t>(i)] = Base62(static_cast<int>(v % 62));
    packed = std::string("_") + Base62(y) + rest[0] + tail;
    return true;
}

} // namespace

bool PackMinorPlanetDesignation(const std::string& unpacked, std::string& packed)
{
    std::string year, rest;
    if (!SplitYear(Trimmed(unpacked), year, rest))
        return false;
    // Survey designations: "2040 P-L", "3138 T-1", "T-2", "T-3".
    if (rest == "P-L") {
        packed = "PLS" + year;
        return true;
    }
    if (rest.size() == 3 && rest[0] == 'T' && rest[1] == '-' && rest[2] >= '1' && rest[2] <= '3') {
        packed = std::string("T") + rest[2] + "S" + year;
        return true;
    }
    return PackMinorPlanetForm(year, rest, packed);
}

char OrbitTypeOfDesignation(const std::string& designation)
{
    const std::string d = Trimmed(designation);
    if (d.size() > 2 && d[1] == '/' && std::string("CPDXIA").find(d[0]) != std::string::npos)
        return d[0];
    return 0;
}

bool PackCometDesignation(const std::string& unpacked, std::string& packed, char& orbitType)
{
    std::string d = Trimmed(unpacked);
    orbitType = OrbitTypeOfDesignation(d);
    if (orbitType)
        d.erase(0, 2);
    std::string year, rest;
    if (!SplitYear(d, year, rest) || rest.size() < 2 || !HalfMonthLetter(rest[0]))
        return false;
    // One that was found as a minor planet keeps that designation.
    if (IsUpper(rest[1]))
        return PackMinorPlanetForm(year, rest, packed);
    // Half-month letter, number, optional fragment "-B" (lower case when packed).
    std::string digits = rest.substr(1);
    char fragment = '0';
    if (digits.size() >= 3 && digits[digits.size() - 2] == '-' && IsUpper(digits.back())) {
        fragment = static_cast<char>(digits.back() - 'A' + 'a');
        digits.resize(digits.size() - 2);
    }
    std::string head, count;
    int n = 0;
    if (digits.empty() || !PackedYear(year, head) || !PackedCount(digits, n, count) || n == 0)
        return false;
    packed = head + rest[0] + count + fragment;
    return true;
}

bool PackSatelliteDesignation(const std::string& unpacked, std::string& packed)
{
    // "S/YYYY P n": the planet's letter where a comet has its half-month.
    const std::string d = Trimmed(unpacked);
    std::string year, rest;
    if (d.size() < 2 || d.compare(0, 2, "S/") != 0 || !SplitYear(d.substr(2), year, rest))
        return false;
    if (rest.size() < 2 || !IsUpper(rest[0]))
        return false;
    const std::string digits = rest[1] == ' ' ? rest.substr(2) : rest.substr(1);
    std::string head, count;
    int n = 0;
    if (digits.empty() || !PackedYear(year, head) || !PackedCount(digits, n, count) || n == 0)
        return false;
    packed = head + rest[0] + count + "0";
    return true;
}

bool NamesNoObject(const std::string& line)
{
    // Column 1 (a planet letter) and column 5 (an orbit type, the "S" of a
    // satellite) name no object alone; every number fills columns 2-4.
    auto blank = [&line](size_t from, size_t n) {
        return line.substr(from, n).find_first_not_of(' ') == std::string::npos;
    };
    return blank(1, 3) && blank(5, 7);
}

DesingationObservedObject::DesingationObservedObject() : Line(80, ' ') {}

void DesingationObservedObject::ClearLine()
{
    Line.assign(80, ' ');
    Refusal.clear();
    MagnitudeBlank = false;
}

void DesingationObservedObject::Refuse(const std::string& what, const std::string& text, const char* columns,
                                       const char* kind)
{
    // The first one is said: it is the one the user sees in the line.
    if (Refusal.empty())
        Refusal = " " + what + " \"" + text + "\" has no place in " + columns + " of a " + kind +
                  " line: the line is not built ";
}

void DesingationObservedObject::Put(int column, const std::string& text)
{
    if (Line.size() != 80)
        Line.resize(80, ' ');
    const size_t at = static_cast<size_t>(column - 1);
    Line.replace(at, std::min(text.size(), Line.size() - at), text, 0, Line.size() - at);
}

void DesignationMinorPlanet::SetNumber(int32_t number)
{
    // The packed forms keep numbers of 100000 and more in five columns; cutting
    // the digits would name another minor planet.
    std::string field;
    if (number >= 1 && number < 100000) {
        field = ZeroPadded(number, 5);
    } else if (number >= 100000 && number < 620000) {
        field = std::string(1, Base62(number / 10000)) + ZeroPadded(number % 10000, 4);
    } else if (number >= 620000 && number < 620000 + 62 * 62 * 62 * 62) {
        int rest = number - 620000;
        field = "~    ";
        for (int i = 4; i >= 1; --i) {
            field[static_cast<size_t>(i)] = Base62(rest % 62);
            rest /= 62;
        }
    } else {
        field = Blanks(5);
        Refuse("Number", kp::IntToStr(number), "columns 1 - 5", "minor planet");
    }
    Put(1, field);
}

void DesignationMinorPlanet::SetProvisionalDesignation(const std::string& designation)
{
    const std::string d = Trimmed(designation);
    std::string packed;
    if (PackMinorPlanetDesignation(d, packed) || IsOneWord(d) || d.empty()) {
        Put(6, PadRight(packed.empty() ? d : packed, 7));
        return;
    }
    Put(6, Blanks(7));
    Refuse("Designation", designation, "columns 6 - 12", "minor planet");
}

void DesignationMinorPlanet::SetDiscovery(bool discovery)
{
    Put(13, discovery ? "*" : " ");
}

void DesignationComet::SetNumber(int32_t number)
{
    if (number < 1 || number > 9999)
        Refuse("Number", kp::IntToStr(number), "columns 1 - 4", "comet");
    Put(1, NumberField(number, 9999, 4));
}

void DesignationComet::SetProvisionalDesignation(const std::string& designation)
{
    const std::string d = Trimmed(designation);
    std::string packed;
    char type = 0;
    if (PackCometDesignation(d, packed, type)) {
        if (type)
            Put(5, std::string(1, type));
        Put(6, packed);
        return;
    }
    if (IsOneWord(d) || d.empty()) {
        Put(6, PadLeft(d, 7));
        return;
    }
    Put(6, Blanks(7));
    Refuse("Designation", designation, "columns 5 - 12", "comet");
}

void DesignationComet::SetOrbitType(const std::string& orbitType)
{
    const std::string type = FirstOrBlank(orbitType);
    if (std::string("CPDXIA").find(type[0]) == std::string::npos) {
        Put(5, " ");
        Refuse("Orbit type", orbitType, "column 5", "comet");
        return;
    }
    Put(5, type);
}

void DesignationNaturalSatellite::SetNumber(int32_t number)
{
    if (number < 1 || number > 999)
        Refuse("Number", kp::IntToStr(number), "columns 2 - 4", "natural satellite");
    Put(2, NumberField(number, 999, 3) + "S");
}

void DesignationNaturalSatellite::SetProvisionalDesignation(const std::string& designation)
{
    const std::string d = Trimmed(designation);
    std::string packed;
    if (PackSatelliteDesignation(d, packed) || IsOneWord(d) || d.empty()) {
        Put(5, "S" + PadLeft(packed.empty() ? d : packed, 7));
        return;
    }
    Put(5, "S" + Blanks(7));
    Refuse("Designation", designation, "columns 5 - 12", "natural satellite");
}

void DesignationNaturalSatellite::SetPlanet(const std::string& planet)
{
    const std::string letter = FirstOrBlank(planet);
    if (!IsUpper(letter[0])) {
        Put(1, " ");
        Refuse("Planet identifier", planet, "column 1", "natural satellite");
        return;
    }
    Put(1, letter);
}

OpticalFormat1::OpticalFormat1()
{
    for (int i = 0; i < 80; ++i) {
        RulerUnits += static_cast<char>('0' + (i + 1) % 10);
        RulerTens += static_cast<char>('0' + i / 10);
    }
}

void OpticalFormat1::SetNumber(int32_t number)
{
    switch (ObjectKind) {
    case MINOR_PLANETS:
        DesignationMinorPlanet::SetNumber(number);
        break;
    case COMETS:
        DesignationComet::SetNumber(number);
        break;
    case NATURAL_SATELLITES:
        DesignationNaturalSatellite::SetNumber(number);
        break;
    default:
        break;
    }
}

void OpticalFormat1::SetNumber(const std::string& typed)
{
    const int32_t number = kp::StrToIntDef(typed, 0);
    if (number > 0) {
        SetNumber(number);
        return;
    }
    switch (ObjectKind) {
    case MINOR_PLANETS:
        Put(1, Blanks(5));
        Refuse("Number", typed, "columns 1 - 5", "minor planet");
        break;
    case COMETS:
        Put(1, Blanks(4));
        Refuse("Number", typed, "columns 1 - 4", "comet");
        break;
    case NATURAL_SATELLITES:
        Put(2, Blanks(3) + "S");
        Refuse("Number", typed, "columns 2 - 4", "natural satellite");
        break;
    default:
        break;
    }
}

void OpticalFormat1::SetProvisionalDesignation(const std::string& designation)
{
    switch (ObjectKind) {
    case MINOR_PLANETS:
        DesignationMinorPlanet::SetProvisionalDesignation(designation);
        break;
    case COMETS:
        DesignationComet::SetProvisionalDesignation(designation);
        break;
    case NATURAL_SATELLITES:
        DesignationNaturalSatellite::SetProvisionalDesignation(designation);
        break;
    default:
        break;
    }
}

void OpticalFormat1::SetDiscovery(bool discovery)
{
    if (ObjectKind == MINOR_PLANETS)
        DesignationMinorPlanet::SetDiscovery(discovery);
}

void OpticalFormat1::SetOrbitType(const std::string& orbitType)
{
    if (ObjectKind == COMETS)
        DesignationComet::SetOrbitType(orbitType);
}

void OpticalFormat1::SetPlanet(const std::string& planet)
{
    if (ObjectKind == NATURAL_SATELLITES)
        DesignationNaturalSatellite::SetPlanet(planet);
}

void OpticalFormat1::SetNote1(const std::string& note)
{
    Put(14, FirstOrBlank(note));
}

void OpticalFormat1::SetNote2(const std::string& note)
{
    Put(15, FirstOrBlank(note));
}

void OpticalFormat1::SetYear(const std::string& year)
{
    std::string s = year;
    if (s.empty())
        s = "2000";
    else if (s.size() == 1)
        s = "200" + s;
    else if (s.size() == 2)
        s = "20" + s;
    else if (s.size() == 3)
        s = "2" + s;
    Put(16, PadRight(s, 4));
}

void OpticalFormat1::SetMonth(const std::string& month)
{
    std::string s = month;
    if (s.empty())
        s = "00";
    else if (s.size() == 1)
        s = "0" + s;
    Put(21, PadRight(s, 2));
}

void OpticalFormat1::SetDay(long double day)
{
    // Rounded at seven decimals, then cut after the sixth. A fraction that
    // rounds up to a whole day stays .999999, the day cut at six decimals: a
    // carry could run into the month and year, which are not this setter's.
    int64_t units = 0;
    if (!RoundedUnits(day, 1e7L, 100, units) || day < 0 || day >= 100) {
        Put(24, Blanks(9));
        return;
    }
    const int64_t whole = static_cast<int64_t>(std::floor(day));
    int64_t fraction = units - whole * 10000000;
    if (fraction >= 10000000)
        fraction = 9999999;
    if (fraction < 0)
        fraction = 0;
    Put(24, ZeroPadded(whole, 2) + "." + ZeroPadded(fraction / 10, 6));
}

void OpticalFormat1::SetRA(long double degrees)
{
    int64_t ms = 0; // milliseconds of time
    if (!RoundedUnits(FoldRa(degrees), 240000.0L, 360, ms)) {
        Put(33, Blanks(12));
        return;
    }
    const int64_t day = 24LL * 3600 * 1000;
    ms = ((ms % day) + day) % day;
    std::string seconds = ZeroPadded(ms / 1000 % 60, 2) + "." + ZeroPadded(ms % 1000, 3);
    if (DigitsRA == 2)
        seconds = seconds.substr(0, 5) + " ";
    Put(33, ZeroPadded(ms / 3600000, 2) + " " + ZeroPadded(ms / 60000 % 60, 2) + " " + seconds);
}

void OpticalFormat1::SetDec(long double degrees)
{
    int64_t cs = 0; // hundredths of an arc second
    if (!RoundedUnits(std::fabs(degrees), 360000.0L, 91, cs) || cs > 90LL * 360000) {
        Put(45, Blanks(12));
        return;
    }
    std::string seconds = ZeroPadded(cs / 100 % 60, 2) + "." + ZeroPadded(cs % 100, 2);
    if (DigitsDEC == 1)
        seconds = seconds.substr(0, 4) + " ";
    Put(45, std::string(degrees >= 0 ? "+" : "-") + ZeroPadded(cs / 360000, 2) + " " + ZeroPadded(cs / 6000 % 60, 2) +
                " " + seconds);
}

void OpticalFormat1::SetMagnitude(long double magnitude)
{
    int64_t mm = 0; // thousandths of a magnitude
    // 99.9 is the measurer's "no magnitude" (no photometric zero point): no
    // band either, whichever setter comes first.
    MagnitudeBlank = !RoundedUnits(magnitude, 1000.0L, 100, mm) || mm < 0 || mm >= 99900;
    if (MagnitudeBlank) {
        Put(66, Blanks(6));
        return;
    }
    std::string text = ZeroPadded(mm / 1000, 2) + "." + ZeroPadded(mm % 1000, 3);
    switch (DigitsMAG) {
    case -1:
        text.clear();
        break;
    // The decimal point stays in column 68: without it a reader of the
    // format's F5.2 field takes "16" as 0.16.
    case 0:
        text = text.substr(0, 3);
        break;
    case 1:
        text = text.substr(0, 4);
        break;
    default:
        text = text.substr(0, 5);
        break;
    }
    Put(66, PadRight(text, 5));
}

void OpticalFormat1::SetBand(const std::string& band)
{
    Put(71, DigitsMAG == -1 || MagnitudeBlank ? std::string(" ") : FirstOrBlank(band));
}

void OpticalFormat1::SetObservatoryCode(const std::string& code)
{
    Put(78, PadRight(code, 3));
}
