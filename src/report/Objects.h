// One observation as a line of the Minor Planet Center's 80-column optical
// format, built field by field. Every setter rewrites only the columns of its
// own field, save that a comet designation's orbit type goes into column 5
// and no magnitude blanks the band too; columns are counted from 1 as in the
// published format.
//
//          1         2         3         4         5         6         7         8
// 12345678901234567890123456789012345678901234567890123456789012345678901234567890
// 00500         C2000 03 26.12345618 20 29.630+45 07 24.44         16.30R      500
//
// Units: day of the month with its fraction (UTC), right ascension and
// declination in degrees, magnitude in magnitudes.
// Bad input:
//  1) a number, designation, orbit type or planet letter that its columns
//     cannot hold (a number of 0 or less or too large even packed, a
//     designation of no packed form) leaves them blank and is named in
//     Refusal: nothing is cut into another object's designation;
//  2) a non-finite value, a day outside [0, 100), a declination beyond +-90
//     degrees leaves its field blank; no magnitude blanks 66-71;
//  3) right ascension is taken modulo 360 degrees;
//  4) seconds or a fraction that round up to the next unit carry into the
//     minutes, hours or degrees (a day fraction stays within its day).
#pragma once
#include <cstdint>
#include <string>

// The packed forms of the Minor Planet Center ("Packed Provisional and
// Permanent Designations") of designations typed unpacked. Each gives false
// when the text is not of its form (surrounding blanks aside) or beyond what
// the packed form can hold; nothing is ever cut.
// Minor planets, columns 6-12: "1998 SF36" -> "J98S36F", "2008 AA360" ->
// "K08Aa0A"; cycle counts from 620 in the extended form, "2024 AB631" ->
// "_OA004S" (years 2000 to 2061); the surveys "2040 P-L" -> "PLS2040",
// "3138 T-1" -> "T1S3138". Half-month letters A-Y and second letters A-Z,
// I never.
bool PackMinorPlanetDesignation(const std::string& unpacked, std::string& packed);
// Comets, columns 6-12, with an optional orbit type in front ("C/", "P/",
// "D/", "X/", "I/", "A/"; 0 without one): "C/1995 O1" -> 'C', "J95O010";
// "P/1994 P1-B" (fragment B) -> 'P', "J94P01b"; one that kept a minor
// planet's designation, "C/2013 UQ4" -> 'C', "K13U04Q".
bool PackCometDesignation(const std::string& unpacked, std::string& packed, char& orbitType);
// Natural satellites, columns 6-12, after the "S" of column 5:
// "S/2000 J 11" -> "K00J110" (the whole packed form "SK00J110").
bool PackSatelliteDesignation(const std::string& unpacked, std::string& packed);
// The orbit type a comet designation carries in front ("C/2019 Y4" -> 'C'), or 0.
char OrbitTypeOfDesignation(const std::string& designation);

// Neither a number (columns 2-4) nor a designation (columns 6-12): the line
// names no object, whatever columns 1 and 5 hold.
bool NamesNoObject(const std::string& line);
inline const char* const NoObjectMessage =
    " The observation names no object: fill in a number or a designation (columns 1 - 12 hold none) ";

class DesingationObservedObject {
public:
    DesingationObservedObject();
    // Line becomes 80 blanks; Refusal becomes empty.
    void ClearLine();

    std::string Line; // always 80 characters
    // Why a number, designation, orbit type or planet letter given since
    // ClearLine has no place in its columns, naming it (they stay blank); empty
    // when every one was written. A line with a refusal is not to be reported.
    std::string Refusal;

protected:
    // Writes text into the columns from `column` (1-based) on, within the line.
    void Put(int column, const std::string& text);
    // Refusal for `what` (its text quoted) in `columns` ("columns 1 - 5") of a `kind` line.
    void Refuse(const std::string& what, const std::string& text, const char* columns, const char* kind);
    // The magnitude columns were left blank: no band either.
    bool MagnitudeBlank = false;
};

class DesignationMinorPlanet : public virtual DesingationObservedObject {
public:
    // Columns 1-5: five digits, or the packed form from 100000 on
    // (A0000 = 100000 ... z9999 = 619999, then "~" and four base-62 digits).
    void SetNumber(int32_t number);
    // Columns 6-12, left-aligned: packed (PackMinorPlanetDesignation), or as it
    // is when it is already one word of at most 7 letters and digits (a packed
    // or a temporary designation).
    void SetProvisionalDesignation(const std::string& designation);
    // Column 13.
    void SetDiscovery(bool discovery);
};

class DesignationComet : public virtual DesingationObservedObject {
public:
    // Columns 1-4, four digits.
    void SetNumber(int32_t number);
    // Columns 6-12, right-aligned: packed (PackCometDesignation), its orbit type
    // into column 5, or as it is when already one word of at most 7 letters
    // and digits.
    void SetProvisionalDesignation(const std::string& designation);
    // Column 5: C, P, D, X, I or A.
    void SetOrbitType(const std::string& orbitType);
};

class DesignationNaturalSatellite : public virtual DesingationObservedObject {
public:
    // Columns 2-4, three digits, and "S" in column 5.
    void SetNumber(int32_t number);
    // "S" in column 5 and columns 6-12, right-aligned: packed
    // (PackSatelliteDesignation), or as it is when already one word of at most
    // 7 letters and digits. Columns 1-4 stay: the planet is in the designation.
    void SetProvisionalDesignation(const std::string& designation);
    // Column 1: the planet's capital letter.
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
    // The number field's text: a whole number above 0, else refused naming it.
    void SetNumber(const std::string& typed);
    void SetProvisionalDesignation(const std::string& designation);
    void SetDiscovery(bool discovery);               // minor planets only
    void SetOrbitType(const std::string& orbitType); // comets only
    void SetPlanet(const std::string& planet);       // natural satellites only

    void SetNote1(const std::string& note);  // column 14
    void SetNote2(const std::string& note);  // column 15
    void SetYear(const std::string& year);   // columns 16-19
    void SetMonth(const std::string& month); // columns 21-22
    void SetDay(long double day);            // columns 24-32
    void SetRA(long double degrees);         // columns 33-44
    void SetDec(long double degrees);        // columns 45-56
    // Columns 66-70. No magnitude (the system's mark 99.9, or a value the
    // field cannot hold) leaves 66-71 blank, the band included.
    void SetMagnitude(long double magnitude);
    void SetBand(const std::string& band);            // column 71
    void SetObservatoryCode(const std::string& code); // columns 78-80
};
