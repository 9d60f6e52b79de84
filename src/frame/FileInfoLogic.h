// What the file-information window and the FITS header viewer compute, apart
// from their widgets: the explanation and change tables of the header items,
// the read-out texts of the header tools, the access word of the expert mode,
// and the byte layer of the FITS header viewer (cards, checks, rewrite).
#pragma once
#include "files/FileInfo.h"
#include "platform/EditConfirm.h"

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- listing

// The lines the window lists: the header's Items as they stand (the kind line
// first, "End" last); the FITS-only items are not listed.
std::vector<std::string> FileInfoListing(const TFileInfo& info);
std::string FileInfoCaption(const TFileInfo& info);

// The item under the mouse: line is the index into the listing, -1 when the
// click lies below the last line (nothing is selected then).
struct TItemSelection {
    std::string Name;        // Edit13
    std::string Value;       // Edit14
    std::string Message;     // Label4
    std::string Explanation; // Label5
    bool ShowButton8 = false;
};
TItemSelection SelectListedItem(const TFileInfo& info, const std::vector<std::string>& listing, int line);
// Label4 and Label5 for an item name and the value shown with it.
void ExplainItem(const std::string& name, const std::string& value, TItemSelection& out);

// ---------------------------------------------------------------- changing

// Every question the window asks itself: a warning with Yes, No and Cancel;
// true only for Yes.
bool AskWarning(const std::string& text);

enum class TChangeResult {
    Changed,         // a table item was written
    Refused,         // the check refused the text (the control is red)
    Declined,        // a confirmation was not answered Yes
    UnknownChanged,  // an item outside the table, written with SetItem
    UnknownMissing,  // an item outside the table that the header lacks
    UnknownDeclined, // the unknown-item question was not answered Yes
};
// The "Change" command on work: name is Edit13's text, value Edit14.
TChangeResult ChangeFileInfoItem(TFileInfo& work, const std::string& name, TEditControl& value);

// ---------------------------------------------------------------- expert mode

// 1 when text equals one of params exactly (params[0] is the program's path).
int IsParameter(const std::string& text, const std::vector<std::string>& params);
// The access word: AccessWord= in set/expert.ini of the program folder,
// "tawny" when the file or the key is missing. Never shown or logged.
std::string ExpertAccessWord();

// ---------------------------------------------------------------- read-outs

std::string SecPerLineText(const TFileInfo& info);
std::string RaAtLineText(const TFileInfo& info, int line);
std::string DecAtColumnText(const TFileInfo& info, int column);
std::string RaBeginText(const TFileInfo& info);
std::string ImageSizeText(const TFileInfo& info);
std::string ItemsSizeText(const TFileInfo& info);
std::string FileNamePartsText(const TFileInfo& info);
// The compressed-mark questions.
std::string CompressedQuestion(bool compress);
// Adds seconds to the header's Date and Time through calc.
void AddSecondsToStart(TFileInfo& info, TCalcTime& calc, long double seconds);
// A line number typed into an edit: 0 when it is no integer.
int LineNumberOf(const std::string& text);
// "copy part": nullptr when the range is usable, else the refusal text.
const char* CheckPartRange(const TFileInfo& info, int first, int last);
// Keeps target's own file name, kind and pixel offset when work is copied
// back into it, so that a window's image stays tied to its file.
void CopyBackFileInfo(const TFileInfo& work, TFileInfo& target);

// ---------------------------------------------------------------- FITS viewer

constexpr int FitsCardsMax = 540;

struct TFitsCards {
    std::vector<std::string> Lines; // the memo's lines, one per card read
    int Naxis1 = 0;
    int Naxis2 = 0;
    int Bitpix = 0;
};
// Reads up to 540 cards of 80 bytes; false when the file cannot be opened.
// The three values are 0 when their cards are missing.
bool ReadFitsCards(const std::string& path, TFitsCards& out);
// ((lines - 1) div 36 + 1) x 2880.
int64_t FitsHeaderBytes(int lineCount);

// The header check against the four lists in setFolder (with its closing
// separator). Throws kp::EFOpenError when a list is missing. Returns the
// collected messages, empty when the header is ok.
std::string CheckFitsHeaderLines(const std::vector<std::string>& lines, const std::string& setFolder);

// The file check; returns the collected messages, empty when the file is ok.
// opened is false when the file cannot be opened.
std::string CheckFitsFileBytes(const std::string& path, int naxis1, int naxis2, int bitpix, int64_t headerBytes,
                               int lineCount, bool& opened);

// Rewrites source into target with the lines as the new header (up to and
// with the first END line), the data moved to start right after it; target
// may be source. Returns the number of cards written, or -1 with the refusal
// or failure text in message; nothing is replaced then.
int SaveFitsHeader(const std::string& source, const std::string& target, const std::vector<std::string>& lines,
                   int64_t headerBytes, std::string& message);

// Writes the lines as text (trimmed first 70 characters, three blanks, CR LF)
// up to the END line; -1 with the failure text in message when it could not
// be written.
int WriteFitsHeaderText(const std::vector<std::string>& lines, const std::string& target, std::string& message);

extern const char* const ShowFitsHelpText;
