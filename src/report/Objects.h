// One observation as a line of the Minor Planet Center's 80-column optical
// format, built field by field. Every setter rewrites only the columns of its
// own field; columns are counted from 1 as in the published format.
//
//          1         2         3         4         5         6         7         8
// 12345678901234567890123456789012345678901234567890123456789012345678901234567890
// 00500         C2000 03 26.12345618 20 29.630+45 07 24.44         16.30R      500
//
// Units: day of the month with its fraction (UTC), right ascension and
// declination in degrees, magnitude in magnitudes.
// Bad input:
//  1) a number that the field cannot hold (0 or less, or too large even packed)
//     leaves the number columns blank rather than naming another object;
//  2) a non-finite value, a day outside [0, 100), a declination beyond +-90
//     degrees or a magnitude outside [0, 100) leaves its field blank;
//  3) right ascension is taken modulo 360 degrees;
//  4) seconds or a fraction that round up to the next unit carry into the
//     minutes, hours or degrees (a day fraction stays within its day).
#pragma once
#include <cstdint>
#include <string>

// The packed form (seven characters) of a provisional designation typed in
// its unpacked form: "1998 SF36" -> "J98S36F", "2007 TA" -> "K07T00A",
// "1995 O1" (a comet) -> "J95O010", "2040 P-L" -> "PLS2040". Surrounding
// blanks are dropped; any other text, a packed designation included, comes
// back as it is.
std::string PackProvisionalDesignation(const std::string& designation);

// Columns 1-12 of an observation line all blank: the line names no object.
bool NamesNoObject(const std::string& line);
inline const char* const NoObjectMessage =
    " The observation names no object: fill in a number or a designation (columns 1 - 12 are empty) ";

class DesingationObservedObject {
public:
    DesingationObservedObject();
    // Line becomes 80 blanks.
    void ClearLine();

    std::string Line; // always 80 characters

protected:
    // Writes text into the columns from `column` (1-based) on, within the line.
    void Put(int column, const std::string& text);
};

class DesignationMinorPlanet : public virtual DesingationObservedObject {
public:
    // Columns 1-5: five digits, or the packed form from 100000 on
    // (A0000 = 100000 ... z9999 = 619999, then "~" and four base-62 digits).
    void SetNumber(int32_t number);
    // Columns 6-12, left-aligned, packed (PackProvisionalDesignation).
    void SetProvisionalDesignation(const std::string& designation);
    // Column 13.
    void SetDiscovery(bool discovery);
};

class DesignationComet : public virtual DesingationObservedObject {
public:
    // Columns 1-4, four digits.
    void SetNumber(int32_t number);
    // Columns 6-12, right-aligned, packed (PackProvisionalDesignation).
    void SetProvisionalDesignation(const std::string& designation);
    // Column 5.
    void SetOrbitType(const std::string& orbitType);
};

class DesignationNaturalSatellite : public virtual DesingationObservedObject {
public:
    // Columns 2-4, three digits, and "S" in column 5.
    void SetNumber(int32_t number);
    // Columns 6-12, right-aligned, and "S" in column 5.
    void SetProvisionalDesignation(const std::string& designation);
    // Column 1.
    void SetPlanet(const std::string& planet);
};

class OpticalFormat1 : public DesignationMinorPlanet, public DesignationComet, public DesignationNaturalSatellite {
public:
    enum : uint8_t { MINOR_PLANETS = 0, COMETS = 1, NATURAL_SATELLITES = 2 };

    OpticalFormat1();

    // Set before the setters: the designation setters read ObjectKind, the
    // magnitude and band setters DigitsMAG.
    uint8_t ObjectKind = MINOR_PLANETS;
    uint8_t DigitsRA = 3;  // 3, or 2 (the third decimal cut)
    uint8_t DigitsDEC = 2; // 2, or 1 (the second decimal cut)
    int8_t DigitsMAG = 2;  // 2, 1, 0, or -1 for no magnitude

    std::string RulerUnits; // "1234567890" eight times
    std::string RulerTens;  // each of 0..7 ten times

    // By ObjectKind; an unknown kind changes nothing.
    void SetNumber(int32_t number);
    void SetProvisionalDesignation(const std::string& designation);
    void SetDiscovery(bool discovery);               // minor planets only
    void SetOrbitType(const std::string& orbitType); // comets only
    void SetPlanet(const std::string& planet);       // natural satellites only

    void SetNote1(const std::string& note);           // column 14
    void SetNote2(const std::string& note);           // column 15
    void SetYear(const std::string& year);            // columns 16-19
    void SetMonth(const std::string& month);          // columns 21-22
    void SetDay(long double day);                     // columns 24-32
    void SetRA(long double degrees);                  // columns 33-44
    void SetDec(long double degrees);                 // columns 45-56
    void SetMagnitude(long double magnitude);         // columns 66-70
    void SetBand(const std::string& band);            // column 71
    void SetObservatoryCode(const std::string& code); // columns 78-80
};
