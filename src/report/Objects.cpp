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

std::string PackProvisionalDesignation(const std::string& designation)
{
    const std::string d = Trimmed(designation);
    // "YYYY " and the rest; centuries 10 to 35 have their letters A to Z.
    if (d.size() < 6 || d[4] != ' ' || !IsDigits(d.substr(0, 4)))
        return designation;
    const std::string year = d.substr(0, 4);
    const std::string rest = d.substr(5);
    // Survey designations: "2040 P-L", "3138 T-1", "T-2", "T-3".
    if (rest == "P-L")
        return "PLS" + year;
    if (rest.size() == 3 && rest[0] == 'T' && rest[1] == '-' && rest[2] >= '1' && rest[2] <= '3')
        return std::string("T") + rest[2] + "S" + year;
    const int century = (year[0] - '0') * 10 + (year[1] - '0');
    if (century < 10 || century > 35)
        return designation;
    const std::string head = std::string(1, static_cast<char>('A' + century - 10)) + year.substr(2, 2);
    // The order number: 0..619 as two characters, the tens in base 62.
    auto packNumber = [](const std::string& digits, std::string& out) {
        if (digits.empty()) {
            out = "00";
            return true;
        }
        if (!IsDigits(digits) || digits.size() > 3)
            return false;
        const int n = std::stoi(digits);
        if (n > 619)
            return false;
        out = std::string(1, Base62(n / 10)) + static_cast<char>('0' + n % 10);
        return true;
    };
    std::string number;
    // Minor planet: half-month letter, second letter, order number.
    if (rest.size() >= 2 && IsUpper(rest[0]) && IsUpper(rest[1]) && packNumber(rest.substr(2), number))
        return head + rest[0] + number + rest[1];
    // Comet: half-month letter, number, optional fragment "-A".
    if (rest.size() >= 2 && IsUpper(rest[0])) {
        std::string digits = rest.substr(1);
        char fragment = '0';
        if (digits.size() >= 3 && digits[digits.size() - 2] == '-' && IsUpper(digits.back())) {
            fragment = static_cast<char>(digits.back() - 'A' + 'a');
            digits.resize(digits.size() - 2);
        }
        if (!digits.empty() && packNumber(digits, number))
            return head + rest[0] + number + fragment;
    }
    return designation;
}

bool NamesNoObject(const std::string& line)
{
    return line.substr(0, 12).find_first_not_of(' ') == std::string::npos;
}

DesingationObservedObject::DesingationObservedObject() : Line(80, ' ') {}

void DesingationObservedObject::ClearLine()
{
    Line.assign(80, ' ');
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
    }
    Put(1, field);
}

void DesignationMinorPlanet::SetProvisionalDesignation(const std::string& designation)
{
    Put(6, PadRight(PackProvisionalDesignation(designation), 7));
}

void DesignationMinorPlanet::SetDiscovery(bool discovery)
{
    Put(13, discovery ? "*" : " ");
}

void DesignationComet::SetNumber(int32_t number)
{
    Put(1, NumberField(number, 9999, 4));
}

void DesignationComet::SetProvisionalDesignation(const std::string& designation)
{
    Put(6, PadLeft(PackProvisionalDesignation(designation), 7));
}

void DesignationComet::SetOrbitType(const std::string& orbitType)
{
    Put(5, FirstOrBlank(orbitType));
}

void DesignationNaturalSatellite::SetNumber(int32_t number)
{
    Put(2, NumberField(number, 999, 3) + "S");
}

void DesignationNaturalSatellite::SetProvisionalDesignation(const std::string& designation)
{
    Put(5, "S" + PadLeft(designation, 7));
}

void DesignationNaturalSatellite::SetPlanet(const std::string& planet)
{
    Put(1, FirstOrBlank(planet));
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
    std::string text;
    if (RoundedUnits(magnitude, 1000.0L, 100, mm) && mm >= 0 && mm < 100000) {
        text = ZeroPadded(mm / 1000, 2) + "." + ZeroPadded(mm % 1000, 3);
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
    }
    Put(66, PadRight(text, 5));
}

void OpticalFormat1::SetBand(const std::string& band)
{
    Put(71, DigitsMAG == -1 ? std::string(" ") : FirstOrBlank(band));
}

void OpticalFormat1::SetObservatoryCode(const std::string& code)
{
    Put(78, PadRight(code, 3));
}
