// One image opened for display and processing: its header, the band of pixels
// in memory, the row buffers of the row-by-row operations, and the derived
// files written from it (parts, rectangles, text tables, dark and flat lines,
// calibrated and enlarged copies).
//
// Pixels: pixel index = row x Width + column, rows from 0 at the first row of
// the file. The band in memory holds host-order unsigned 16-bit values (the
// rows of a FITS file are converted at the edge of the band reader). Offsets
// into files are 64-bit; the memory held depends on the band asked for and
// the image's width, never on its height.
//
// Band reads (ReadPixels) return a status and never leave the previous band
// in place of the new one:
//  1) a file that cannot be opened (gone, renamed): ReadNoFile, band all 0;
//  2) a file shorter than its header says (shrunk): ReadShort, the pixels
//     that were read and 0 behind them; BandPixels tells how many were read;
//  3) a header without a usable size, or a FITS file whose header can no
//     longer be read: ReadBadHeader, band all 0;
//  4) no memory for the band: ReadNoMemory, nothing read.
// No band read shows a message; the caller reports with ReadFailureText. The
// one exception is NoteNegativePixels below, once per file.
//
// Derived files are written through kp::TAtomicFile, which says how each kind
// of target takes the new content; on any failure the writer shows one
// message naming the file (and the temporary file, when that keeps the only
// whole copy) and returns -1 (the caller then shows its own failure message
// and no "  Ready "). The header is written first at its real size, so rows
// never land under a header. A target that is the image's own file is
// refused, except by the three corrections, which then correct the file in
// place (through the same kp::TAtomicFile).
#pragma once
#include "files/FileInfo.h"
#include "platform/File.h"

#include <cstdint>
#include <string>
#include <vector>

// A rectangle in image pixels: columns Left .. Right - 1, rows Top .. Bottom - 1.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    TRect() = default;
    TRect(int left, int top, int right, int bottom) : Left(left), Top(top), Right(right), Bottom(bottom) {}
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

// The program-wide dark and flat lines (one value per column), owned by the
// frame and handed to the images that create, load or apply them.
// Capacity rule: a line of W columns needs a capacity of at least W; a smaller
// array is replaced by one of W + 5 values with capacity W + 3 (old values
// dropped). The arrays never shrink. The width is the number of columns of the
// line last created or loaded (0: none yet); a correction refuses an image
// whose width is not the line's.
struct TCalibrationLines {
    static constexpr int InitialSize = 2200;

    std::vector<uint16_t> DarkLine; // DarkLineSize values used, all 0 at start
    int DarkLineSize = 0;
    int DarkLineWidth = 0;
    std::vector<uint16_t> FlatLine;
    int FlatLineSize = 0;
    int FlatLineWidth = 0;
    long double FlatLineMean = 0;

    TCalibrationLines();
    // Grows the dark (flat) array by the capacity rule above.
    void GrowDarkLine(int width);
    void GrowFlatLine(int width);
};

class TBildN {
public:
    // Results of ReadPixels.
    enum : int { ReadOk = 0, ReadNoFile = -1, ReadShort = -2, ReadBadHeader = -3, ReadNoMemory = -4 };

    static constexpr int InitialBufSize = 14000; // bytes of RowBuffer
    static constexpr int64_t InitialPixelCapacity = 1000000;
    static constexpr int64_t InitialPixelAlloc = 1006000;

    TBildN();
    // A copy as by operator= (closes the source's file).
    TBildN(TBildN& bbild);
    ~TBildN();
    // Deep copy of the band, the row buffers, the display values and the header;
    // the last-written fields keep this object's values. Closes bbild's file.
    TBildN& operator=(TBildN& bbild);

    // --- Fields, in the order of the data model ---
    int bufsize = 0;                  // bytes of RowBuffer
    std::vector<uint8_t> RowBuffer;   // one row of file bytes
    int MirroredFlag = 0;             // rectangles are written with their rows reversed
    std::vector<uint16_t> Pixels;     // the band: Pixels[i] is image pixel BandFirst + i
    int64_t PixelCapacity = 0;        // pixels Pixels may hold
    std::vector<uint16_t> DarkRow;    // this image's copy of the dark line
    std::vector<uint64_t> ColumnSums; // one running sum per column (64-bit: no overflow on tall frames)
    std::vector<uint16_t> FlatRow;    // this image's copy of the flat line
    // Working pointers of the row-by-row operations, into buffers those
    // operations own; null outside them.
    uint16_t* ReadRow = nullptr;
    uint16_t* MiddleRow = nullptr;
    uint16_t* UpperRow = nullptr;
    uint16_t* EnlargedRow = nullptr;
    long double LastWrittenRA = 0;  // degrees, of the part written last
    long double LastWrittenDec = 0; // degrees
    std::string LastWrittenFileName;
    int LastWrittenIsDrift = 1;     // its seconds per line are above 0
    std::string LastWrittenDate;    // MM/DD/YY
    std::string LastWrittenTimeObs; // hh:mm:ss.hh
    int LastWrittenIsFits = 0;
    kp::TFile FileHandle; // meaningful only while FileIsOpen is 1
    int FileIsOpen = 0;
    int ShowPositive = 1;   // display polarity of the owning window
    int ShowBackground = 0; // the owning window's own display values
    int ShowRange = 0;
    int FirstLine = 0;          // first image row of the band shown
    long double Background = 0; // display values from the header, reset at every band read
    long double Range = 0;
    TFileInfo FileInfo;
    long double GuideRefRA = 0; // seconds of time; only copied here
    long double GuideRefRow = 0;

    // The band last read: its first image pixel and how many of its pixels
    // came from the file (the rest of the band is 0 and has no value).
    int64_t BandFirst = 0;
    int64_t BandPixels = 0;

    // --- Band reading ---
    void CloseFile();
    // Opens the image's file for reading and takes the pixel offset from the
    // file as it is now: ReadOk, ReadNoFile or ReadBadHeader (no FITS header
    // any more; the file closed again). No message.
    int OpenFile();
    // Pixels holds at least Bildgr pixels afterwards (content lost when it grows);
    // false after an allocation failure (shown; PixelCapacity 0).
    bool Speicherz(int64_t Bildgr);
    // The largest reserve Speicherz makes, in pixels; a larger one fails as if
    // memory had run out. Tests lower it to see that failure.
    static inline int64_t ReserveLimit = INT64_MAX;
    // The row buffers hold a row of ww pixels afterwards; false after an
    // allocation failure (shown; bufsize 0).
    bool GetMemBuf(int ww);
    // Reads count pixels from image pixel first into Pixels[0 .. count - 1]
    // (a band of more pixels than the image holds: the whole image from pixel 0;
    // a band past the image's end: the pixels up to the end, 0 behind them).
    // Resets Background and Range from the header. One of the Read* results.
    int ReadPixels(int64_t first, int64_t count);
    // The message for a failed band read, naming the file.
    std::string ReadFailureText(int status) const;
    // A signed FITS file (BZERO 0) may hold pixels below 0, which read as 0:
    // the first band read or derived file of such a file counts them and says
    // how many, once per file. Needs the file open (FileHandle).
    void NoteNegativePixels();
    std::string NegativesNotedFor; // the file whose count was said

    // True when band pixel i holds a value read from the file.
    bool HasBandPixel(int64_t i) const { return i >= 0 && i < BandPixels; }

    // --- Parts and rectangles (0 written, -1 refused or failed: reason shown) ---
    // Rows start .. start + height - 1 as a new SBIG or FITS file (by the name).
    int WritePartOfImage(int start, int height, const std::string& FileName);
    // The rectangle (rows and columns ordered first, then required inside the
    // image) as a new SBIG or FITS file, or as a text table for ".txt", ".Txt"
    // and ".TXT" names (asking for the column separator first).
    int WritePartOfImageRect(TRect Rect1, const std::string& FileName);

    // --- Dark and flat lines, corrections, enlargement (0 done, -1 failed) ---
    // The ramp-height answer that is no integer raises kp::EConvertError before
    // any file is touched; heights outside 0 .. Height - 1 are refused.
    // Line from this image (a dark / flat frame): the column means of the rows
    // ramp .. Height - 1, written as a one-row file, copied into DarkRow / FlatRow
    // and into the program-wide line; the flat line also sets FlatLineMean.
    int CreateDarkLine(const std::string& FileName, TCalibrationLines& lines);
    int CreateFlatLine(const std::string& FileName, TCalibrationLines& lines);
    // The first row of this image's file (whose header was just read) as the
    // line; a file too short for one row leaves the line as it was.
    int LoadDarkLine(TCalibrationLines& lines);
    int LoadFlatLine(TCalibrationLines& lines);
    // The rows after the ramp corrected into FileName; FileName the image's own
    // file corrects it in place. ask 1 asks for the ramp height (default: the
    // header's RampStart), ask 0 takes RampStart. The flat corrections set
    // FlatLineMean from the flat line first.
    int DarkLineCorrect(const std::string& FileName, TCalibrationLines& lines, int ask);
    int FlatLineCorrect(const std::string& FileName, TCalibrationLines& lines, int ask);
    // writeHeader 0 keeps the target's header bytes as the source's (in place:
    // untouched).
    int DarkFlatLineCorrect(const std::string& FileName, TCalibrationLines& lines, int ask, int writeHeader);
    // Every pixel as 3 x 3 interpolated pixels; the row below the last row is
    // that row itself.
    int Enlarge3times(const std::string& FileName);

private:
    enum class LineKind { Dark, Flat };
    enum class CorrectKind { Dark, Flat, DarkFlat };
    int CreateLine(const std::string& FileName, TCalibrationLines& lines, LineKind kind);
    int LoadLine(TCalibrationLines& lines, LineKind kind);
    int Correct(const std::string& FileName, TCalibrationLines& lines, int ask, int writeHeader, CorrectKind kind);
    void CopyFrom(TBildN& bbild);
    void RecordLastWritten(const TFileInfo& written);
    // The header's pixel geometry, checked: false (with a message) when the
    // header cannot describe the pixels of a file.
    bool CheckGeometry(int& width, int& height) const;
};

// The input box for a text table's column separator; TAB for "tab", a blank
// for "no" or nothing, else the character given.
char AskColumnSeparator();
// count pixels as one text-table row into cells: each value right-aligned in 7
// characters and the separator, then CR LF; length := 8 x count + 2. Nothing
// happens (length 0) when bufferSize is less than count or capacity is less
// than 8 x count + 3.
void FormatTextRow(const uint16_t* pixels, char* cells, int count, int& length, int bufferSize, int capacity,
                   char separator);
