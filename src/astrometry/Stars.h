// Star records of a plate and the star lists of one plate solution.
//
// Units: angles in decimal degrees, errors and residuals in arc seconds, plate
// offsets (XMm, YMm) in mm from the plate centre, XP the pixel column and YP the
// image line counted from the file's first line, both sub-pixel.
//
// The reference-star file (".bin" beside the image): 20-byte text fields, each
// a value's text padded with NUL bytes (a text of 20 characters fills the field
// without a terminator); no separators, no line ends. Header: RA0, Dec0,
// Background, n; then n entries of 21 fields (see Stars.cpp for the order).
// Reals are written in the general form with up to 15 significant digits, and
// with fewer when that is needed to keep the text within 19 characters, so that
// every reader finds the value before the field's last byte; integers in plain
// digits.
//
// Reading (LoadFromFile) refuses with one message and -1, and leaves both lists
// and the header values exactly as they were:
//  1) a file shorter than its 80-byte header, or that cannot be read;
//  2) a count that is not a whole number in plain digits, is negative, or
//     names more entries than the file holds whole;
//  3) a real field that is not a number (an empty field included).
// Integer fields that are not numbers read as 0.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAStar {
public:
    TAStar() { Clear(); }
    TAStar(int kind, long double xMm, long double yMm, long double ra, long double dec, long double xp, long double yp,
           int year, int month, long double day, long double intens, long double magGSC, int magBand);
    // The from-file form: the values form followed by the two kept spares.
    TAStar(int kind, long double xMm, long double yMm, long double ra, long double dec, long double xp, long double yp,
           int year, int month, long double day, long double intens, long double magGSC, int magBand, uint32_t spare6,
           uint32_t spare7);
    virtual ~TAStar() = default;
    TAStar(const TAStar&) = default;
    TAStar& operator=(const TAStar&) = default;

    void Clear();

    int Kind; // 0 object, anything else a reference star
    int Spare1;
    int Spare2;
    long double XMm;
    long double YMm;
    long double RA;
    long double Dec;
    long double XP;
    long double YP;
    long double Spare3;
    int Year;
    int Month;
    long double Day; // with its fraction
    long double Error;
    long double ErrRA; // times cos Dec
    long double ErrDEC;
    long double Intens;
    long double MagGSC;
    long double MagCalc;
    long double Spare4;
    long double Spare5;
    long double RACalc;
    long double DECCalc;
    long double RACat;
    long double DECCat;
    int MagBand;
    long double XStd; // standard coordinates, radians of the tangent plane
    long double YStd;
    uint32_t Spare6;
    uint32_t Spare7;
};

class TAStarOutput : public TAStar {
public:
    TAStarOutput() = default;
    TAStarOutput(int kind, long double xMm, long double yMm, long double xStd, long double yStd, long double ra,
                 long double dec, long double error, long double xp, long double yp, int year, int month,
                 long double day, long double errRA, long double errDEC, long double intens, long double magGSC,
                 long double magCalc, int magBand);
    TAStarOutput(int kind, long double xMm, long double yMm, long double xStd, long double yStd, long double ra,
                 long double dec, long double error, long double xp, long double yp, int year, int month,
                 long double day, long double errRA, long double errDEC, long double intens, long double magGSC,
                 long double magCalc, int magBand, uint32_t spare6, uint32_t spare7);
};

// A row of the frame's report list: the calculated position in RA and Dec.
class TAStarOutputReport : public TAStarOutput {
public:
    TAStarOutputReport() = default;
    void Assign(const TAStarOutput& output, const std::string& objectName, const std::string& imageFile);

    std::string ObjectName;
    std::string ImageFile; // full path of the image the row was measured on
};

struct TStarEntry {
    std::string Name;
    std::unique_ptr<TAStar> Star;
};

struct TOutputEntry {
    std::string Name;
    std::unique_ptr<TAStarOutput> Star;
};

class TStars {
public:
    TStars() = default;
    ~TStars();
    TStars(const TStars&) = delete;
    TStars& operator=(const TStars&) = delete;

    // -1 and nothing added when the star list holds MaxNumberRefStars entries, else 1.
    int AddStar(int kind, const std::string& name, long double xMm, long double yMm, long double ra, long double dec,
                long double xp, long double yp, int year, int month, long double day, long double intens,
                long double magGSC, int magBand);
    int AddOutput(int kind, const std::string& name, long double xMm, long double yMm, long double xStd,
                  long double yStd, long double ra, long double dec, long double error, long double xp, long double yp,
                  int year, int month, long double day, long double errRA, long double errDEC, long double intens,
                  long double magGSC, long double magCalc, int magBand);
    TAStarOutput* AddOutput2(int kind, const std::string& name, long double xMm, long double yMm, long double xStd,
                             long double yStd, long double ra, long double dec, long double error, long double xp,
                             long double yp, int year, int month, long double day, long double errRA,
                             long double errDEC, long double intens, long double magGSC, long double magCalc,
                             int magBand, uint32_t spare6, uint32_t spare7);
    int ClearStars();
    int ClearOutput();
    // Removes every entry whose Kind is not 0; objects stay. 1.
    int DeleteReferenceStars();
    // The number of entries removed whose Error is above limit.
    int DeleteRefStarsWithPosError(long double limit);
    // The number of entries removed whose |MagCalc - MagGSC| is above limit.
    int DeleteRefStarsWithMagError(long double limit);

    // 1 written; 0 when the file could not be opened or written. An existing
    // file is overwritten from its first byte and keeps any longer old tail.
    int SaveToFile(const std::string& path);
    // 1 read, 0 when the file does not exist (nothing changed), -1 refused
    // with a message (nothing changed).
    int LoadFromFile(const std::string& path);

    long double RA0 = 0;
    long double Dec0 = 0;
    long double Background = 0;
    int MaxNumberRefStars = 9500;
    // Whether AddStar would refuse the next entry.
    bool Full() const { return static_cast<long long>(StarList.size()) >= MaxNumberRefStars; }
    std::vector<TStarEntry> StarList;
    std::vector<TOutputEntry> OutputList;
    TAStarOutput* LastOutput = nullptr; // the entry of the last AddOutput2; not owned

    static constexpr int FieldSize = 20;
    static constexpr int HeaderSize = 4 * FieldSize;
    static constexpr int EntryFields = 21;
    static constexpr int EntrySize = EntryFields * FieldSize;
};

// What the user is told when a full star list refuses an entry: nothing was
// added, and the setting that makes room.
std::string StarListFullMessage(const TStars& stars);

// The general form with at most 15 significant digits ("0.5", "1e-05",
// "8.99999999999181e-05"), shortened in precision until it has at most
// maxLength characters. Used for the reals of the reference-star file.
std::string ReferenceFileReal(long double v, int maxLength = TStars::FieldSize - 1);
