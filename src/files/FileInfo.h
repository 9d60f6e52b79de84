// The header of one image file: the SBIG items as key=value lines, the items
// only a FITS file carries, the file name and kind, the pixel offset and the
// values derived when the header was read.
//
// Items: line 0 is the kind line ("SBIG ST-7 Image"), then key=value lines
// (only the first '=' separates), the last line "End". Keys match without
// regard to case, the first match wins, a missing item reads "".
//
// The SBIG ST-x file: 2048 header bytes (text lines "key = value" ended by
// LF CR, "End", zero bytes to 2048), then Height rows of Width unsigned
// 16-bit little-endian pixels. The header is rewritten in place; the bytes
// after the first 2048 are never touched.
//
// Reading an SBIG header (ReadFileInfo) refuses with a message and -1, and
// leaves this header exactly as it was:
//  1) a file that is missing, not a regular file or cannot be opened;
//  2) a file shorter than 2048 bytes;
//  3) Exposure, Height or Width missing or not an integer (the conversion
//     error's text is shown);
//  4) a Width or Height below 1, or an image size no file can have.
// A text without an "End" line shows a message and is read as it is. A
// compressed file reads (IsCompressed tells); its callers refuse it.
// Writing (WriteFileInfo) refuses a text that would not fit the header
// whole (more than MaxHeaderText bytes as written) instead of cutting it.
//
// Units: Exposure and Each_exposure in hundredths of a second (the derived
// ExposureSeconds, EachExposureSeconds in seconds), Focal_length in inches,
// pixel sizes in mm, Right_ascension and Declination in degrees of the image
// centre (1000 = not set), Shiftime in seconds of time per image row.
//
// Where the members live: this file's .cpp holds construction, the SBIG file,
// the typed items and the file name; FileInfoLines.cpp the drift-scan line
// geometry and the headers of parts; FileInfoFits.cpp the FITS branches of the
// reader and writer and the keyword mappings.
#pragma once
#include "files/CalcTime.h"
#include "files/Cxx.h"
#include "files/FitsFileInfo.h"
#include "platform/StringList.h"

#include <memory>
#include <string>

// True for ".fit", ".FIT", ".Fit", ".fits", ".FITS", ".Fits", ".fts", ".FTS",
// ".Fts" (case counts); any other extension, or none, is an SBIG file.
bool IsFitsExtension(const std::string& fileName);

class TFileInfo {
public:
    static constexpr int ValidValue = 1234;
    static constexpr int SbigHeaderSize = 2048;
    // The most header text bytes (as written, LF CR and " = " counted) that
    // fit the 2048-byte header whole.
    static constexpr int MaxHeaderText = 2000;

    TFileInfo();
    TFileInfo(const TFileInfo& other);
    ~TFileInfo();
    // Copies everything but CalcTime.
    TFileInfo& operator=(const TFileInfo& other);

    // --- Fields, in the order of the header's data model ---
    int MirroredFlag = 0;
    std::string SourceFileName;
    int HeaderSize = SbigHeaderSize; // byte offset of the pixels
    kp::TStringList Items;
    kp::TStringList FitsItems; // Object, Telescope, CROTA1, CROTA2, Comment6, DRIFTSCN
    TCalcTime CalcTime;
    std::unique_ptr<TCxx> Wcs;
    double ExposureSeconds = 0;
    double EachExposureSeconds = 0;
    long double ImageBytes = 0; // Height x Width x 2, as read
    std::unique_ptr<TFitsFileInfo> FitsHeader;
    std::string Instrument = "CCD";
    int ValidMark = 0;
    std::string FileName;
    int IsFits = 0;

    // --- Validity ---
    // Shows " TFileInfo is not a valid object " when not valid.
    bool IsValid() const;
    bool IsValidQuiet() const { return ValidMark == ValidValue; }
    bool HasFitsExtension() const { return IsFitsExtension(FileName); }

    // --- The header file ---
    // 0 read, -1 failed (this header unchanged).
    int ReadFileInfo(const std::string& fileName);
    // 0 written, -1 failed, -2 cancelled at the overwrite question (noAsk 0).
    // The name and kind change only when the header was written.
    int WriteFileInfo(const std::string& fileName, int noAsk);
    // Yes/No question; Yes writes the header to FileName. Always 1.
    int AskSaveFileInfo(int noAsk);
    // Items := the 42 lines of the default header; nothing else changes.
    void SetDefault();
    // Reads set/filest7.ini of the program folder: 0 read; -1 failed, or the
    // file was missing and has been written anew from the default header.
    int LoadDefaultFileInfo();
    // Inserts the line before "End" when the header stays within its limits:
    // 1 inserted, 0 refused with a message.
    int InsertItem(const std::string& line);
    // Estimated header text size: 1 + for each line its length + 4.
    int GetItemsSize() const;
    // Inserts the items that the program relies on when they are empty.
    void AddNewItems();

    // --- Typed items (on an invalid object: a message, then -1, 0 or "Error") ---
    std::string GetCameraType() const;
    void SetCameraType(const std::string& type);
    bool IsCompressed() const;
    void SetCompressed(bool compressed);

    void SetFileVersion(int v);
    void SetDataVersion(int v);
    int GetExposure() const; // hundredths of a second
    void SetExposure(int v);
    double GetFocalLength() const; // inches
    void SetFocalLength(double v);
    double GetAperture() const;
    void SetAperture(double v);
    double GetResponseFactor() const;
    void SetResponseFactor(double v);
    std::string GetNote() const;
    void SetNote(const std::string& v);
    int GetBackground() const;
    void SetBackground(int v);
    int GetRange() const;
    void SetRange(int v);
    int GetHeight() const;
    void SetHeight(int v);
    int GetWidth() const;
    void SetWidth(int v);
    std::string GetDate() const; // MM/DD/YY
    // Also writes the four-digit year into User_4 when it holds "Y2KYear=".
    void SetDate(const std::string& v);
    std::string GetTime() const; // hh:mm:ss
    void SetTime(const std::string& v);
    void SetExposureState(int v);
    double GetTemperature() const;
    void SetTemperature(double v);
    int GetNumberExposures() const;
    void SetNumberExposures(int v);
    int GetEachExposure() const; // hundredths of a second
    void SetEachExposure(int v);
    std::string GetHistory() const;
    void SetHistory(const std::string& v);
    std::string GetObserver() const;
    void SetObserver(const std::string& v);
    double GetXPixelSize() const; // mm
    void SetXPixelSize(double v);
    double GetYPixelSize() const; // mm
    void SetYPixelSize(double v);
    int GetPedestal() const;
    void SetPedestal(int v);
    double GetEGain() const;
    void SetEGain(double v);
    std::string GetUser1() const;
    void SetUser1(const std::string& v);
    std::string GetUser2() const;
    void SetUser2(const std::string& v);
    std::string GetUser3() const;
    void SetUser3(const std::string& v);
    std::string GetUser4() const;
    void SetUser4(const std::string& v);
    std::string GetFilter() const;
    void SetFilter(const std::string& v);
    void SetReadoutMode(int v);
    int GetTrackTime() const;
    void SetTrackTime(int v);
    int GetSatLevel() const;
    void SetSatLevel(int v);
    double GetShiftime() const; // seconds per row; empty reads 0
    void SetShiftime(double v); // only into an existing, non-empty item
    std::string GetAnOtherNote() const;
    void SetAnOtherNote(const std::string& v);
    double GetDeclination() const; // degrees; empty reads 1000
    void SetDeclination(double v);
    double GetRightAscension() const; // degrees, normalised to 0..360 below 740
    void SetRightAscension(double v);
    std::string GetTimeObs() const; // hh:mm:ss.hh; Time + ".00" when empty
    // Also sets Time to the value rounded to whole seconds.
    void SetTimeObs(const std::string& v);
    std::string GetKindImg() const;
    void SetKindImg(const std::string& v);
    int GetCCDHeight() const;
    void SetCCDHeight(int v);
    int GetRampStart() const;
    void SetRampStart(int v);
    int GetRampEnd() const;
    void SetRampEnd(int v);

    // FITS-only items, in FitsItems.
    std::string GetObject() const;
    void SetObject(const std::string& v);
    std::string GetTelescope() const;
    void SetTelescope(const std::string& v);
    double GetCrota1() const; // degrees; empty reads 0
    void SetCrota1(long double v);
    double GetCrota2() const;
    void SetCrota2(long double v);
    std::string GetComment6() const;
    void SetComment6(const std::string& v);
    std::string GetDriftScan() const; // "+Y" or "-Y"
    void SetDriftScan(const std::string& v);

    // --- Combined values ---
    // Shiftime when above 0, else the number after "Sekunden je Reihe " in Note.
    double GetSecondsPerLine() const;
    // Note := "Sekunden je Reihe " + x; Shiftime := x when it exists.
    void SetSecondsPerLine(double x);
    double GetRaBegin() const;             // right ascension of row 0
    void SetRaBegin(double x);             // stores the centre matching row 0 at x
    long double GetImageSizeBytes() const; // Height x Width x 2
    std::string GetItem(const std::string& key) const;
    void SetItem(const std::string& key, const std::string& value);

    // --- The file name and its parts (no validity check) ---
    // Folder: up to and with the last '/' or '\\' (or the ':' of a drive).
    // Extension: from the last '.' of the name, with the dot.
    std::string GetFileName() const { return FileName; }
    // Also sets IsFits, FitsDataFlag and HeaderSize (5760 FITS, 2048 SBIG).
    void SetFileName(const std::string& name);
    // HeaderSize from the open file as it is now: a FITS header may have grown
    // since it was read here (saved from another window). False when the file
    // no longer holds a readable FITS header.
    bool RefreshDataOffset(const kp::TFile& file);
    std::string GetPath() const;
    void SetPath(const std::string& folder); // the folder with its closing separator
    std::string GetExt() const;
    void SetExt(const std::string& ext);
    std::string GetNameExt() const;
    void SetNameExt(const std::string& nameExt);
    std::string GetName() const; // the name without its last extension
    void SetName(const std::string& name);
    std::string GetDrive() const; // "C:" of a Windows path, "" otherwise
    void SetDrive(const std::string& drive);

    // --- Drift-scan line geometry and headers of parts (FileInfoLines.cpp) ---
    // Rows from 0 at the first row of the file, columns from 0 at the first
    // pixel of a row; degrees.
    void GetDateTimeAtLine(std::string& date, std::string& time, int line) const;
    void GetDateTimeObsAtLine(std::string& date, std::string& timeObs, int line) const;
    void GetMidExposureDateTimeAtLine(std::string& date, std::string& time, int line) const;
    void GetMidExposureDateTimeObsAtLine(std::string& date, std::string& timeObs, int line) const;
    void GetMidExposureDateOfLine(int& year, int& month, long double& day, long double line) const;
    void GetDateAtSeconds(int& year, int& month, long double& day, long double seconds) const;
    long double GetRaAtLine(double row) const;
    long double GetDecAtColumn(double column) const;
    // dest := the header of rows begin .. ende - 1.
    void CopyPartFileInfo(int begin, int ende, TFileInfo* dest) const;
    void CopyRectFileInfo(int left, int top, int right, int bottom, TFileInfo* dest) const;

    // --- FITS keyword mappings (FileInfoFits.cpp) ---
    void SbigToFitsInfo();
    void FitsToSbigInfo();
    void DeleteFitsItem(const std::string& key);
    bool GetIsFits() const { return IsFits != 0; }
    // The header's world coordinates are another program's (ForeignWcsCards):
    // their sky is read as the standard defines it, never by the drift model.
    bool HasForeignWcs() const;
    // The sky of pixel (x, y) by another program's world coordinates; false
    // when the header has none that can be read.
    bool ForeignSkyAt(long double x, long double y, long double& ra, long double& dec) const;

private:
    // The FITS branches of ReadFileInfo and WriteFileInfo (FileInfoFits.cpp).
    // ReadFitsFileInfo runs on a new header that is taken over on 0.
    int ReadFitsFileInfo(const std::string& fileName);
    int WriteFitsFileInfo(const std::string& fileName, int noAsk);

    // Exact size of the header text as the SBIG writer writes it.
    int GetWrittenSize() const;
    int ReadSbigFileInfo(const std::string& fileName);
    int WriteSbigFileInfo(const std::string& fileName, int noAsk);
    void TakeOver(TFileInfo& fresh);
    void SetFitsDataFlag(int flag);
};
