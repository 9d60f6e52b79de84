/*
 * Backs a window that lists and edits image header items and a viewer that checks and rewrites
 * FITS headers. A click goes from the listing through SelectListedItem to ExplainItem; a change
 * goes from ChangeFileInfoItem through one table row that holds the limits, questions and setter
 * for the item. The FITS functions share the 2880-byte block and the 80-byte card: ReadFitsCards
 * supplies lines and image dimensions, the two checks collect messages, and SaveFitsHeader writes
 * a new header in front of the old data. State is passed in by the caller, so the functions keep
 * none between calls.
 */
#include "frame/FileInfoLogic.h"

#include "platform/Dialogs.h"
#include "platform/File.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/StringList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

// ---------------------------------------------------------------- listing

std::vector<std::string> FileInfoListing(const TFileInfo& info)
{
    return info.Items.Lines();
}

std::string FileInfoCaption(const TFileInfo& info)
{
    return " File Info  Filename: " + info.GetFileName();
}

namespace {

// One row of fixed help texts. Both texts are assigned to std::string, so an unused one must be an
// empty literal and not null.
struct TExplanation {
    const char* Item;
    const char* Message;     // Label4
    const char* Explanation; // Label5
};

// Empty texts leave the line empty.
const TExplanation Explanations[] = {
    {"CameraTyp", "", " The ST-? will be ST-4X, ST-5, ST-6, ST-7, ST-8 or ST-9 "},
    {"File_version", " Should not be changed ", " This field should be 3 to indicate the file is Type 3."},
    {"Data_version", " Should not be changed ", " This field describes the version of the image data and will be 1. "},
    {"Exposure", " in 1/100 second ", ""},
    {"Focal_length", " in inch  ", ""},
    {"Aperture", " in inch^2  ", ""},
    {"Response_factor", " the CCDs response calibration factor. ", ""},
    {"Background", "Should be >0  AND <20000 (max 65535)  ", " the Background parameter used to display the image "},
    {"Range", "Should be  >16 (min 1)  AND <65535  ", "  the Range parameter used to display the image "},
    {"Height", " Should not be changed, may destroy the file ", " This is the height of the image in pixels. "},
    {"Width", " Should not be changed, may destroy the file ", " This is the width of the image in pixels. "},
    {"Date", " Use the same format ", ""},
    {"Time", " Use the same format ", " Time at the begin of the exposure "},
    {"Exposure_state", "", " Indicates AGB, Double Correlated Sampling, DC Restore  "},
    {"Number_exposures", "", "Indicates how many images were co-added to produce a composite image"},
    {"Each_exposure", " in 1/100 sec ", ""},
    {"History", "", " Indicating image processing "},
    {"X_pixel_size", "", " This field indicates the width in millimeters of the pixels in the image"},
    {"Y_pixel_size", "", " This field indicates the height in millimeters of the pixels in the image"},
    {"Pedestal", "", "Indicates any pedestal (constant value) that has been subtracted from each pixel in the image."},
    {"E_gain", "",
     "This field gives the conversion factor between pixel values and electrons of charge in the CCD. The units are "
     "e-/count"},
    {"Shiftime", " You should not change this item. It is made by Quarnel or KELM",
     "It may be needed by astrometry programs like Charon "},
    {"Track_time", " Indicates the exposure used for the Tracking CCD in Self-Guided images.", ""},
    {"Sat_level", " Feld indicates the maximum level you should expect in the pixel data", ""},
    {"Declination", " Declination of the middle of the image in degree ", ""},
    {"Right_ascension", " Right ascension of the middle of the image in degree ", ""},
};

} // namespace

// The references name and value may point into out itself, as in the call from SelectListedItem.
// Only the two texts and the button flag may therefore be reset here; clearing out.Name or
// out.Value would wipe the input before it is compared.
void ExplainItem(const std::string& name, const std::string& value, TItemSelection& out)
{
    out.Message.clear();
    out.Explanation.clear();
    out.ShowButton8 = false;
    // Note is handled apart from the table because its help depends on the value: only a note
    // containing "Sekunden" gets texts and the button, other notes leave both lines empty.
    if (name == "Note") {
        if (value.find("Sekunden") != std::string::npos) {
            out.Message = " You should not change this note. It is made by Quarnel or KELM";
            out.Explanation = "It may be needed by astrometry programs like Charon ";
            out.ShowButton8 = true;
        }
        return;
    }
    // The first row with an exactly equal name wins. An unknown name falls through with the
    // cleared texts and the button off.
    for (const TExplanation& e : Explanations) {
        if (name == e.Item) {
            out.Message = e.Message;
            out.Explanation = e.Explanation;
            out.ShowButton8 = name == "Shiftime";
            return;
        }
    }
}

// Looks the line up in the listing the caller displays, so the index must refer to that same
// vector. A line outside it gives a selection with every text empty.
TItemSelection SelectListedItem(const TFileInfo& info, const std::vector<std::string>& listing, int line)
{
    TItemSelection s;
    if (line < 0 || line >= static_cast<int>(listing.size()))
        return s;
    // The first line is the kind line and has no name in front of an equals sign, so name and
    // value come from a fixed name and the getter instead of the text.
    if (line == 0) {
        s.Name = "CameraTyp";
        s.Value = info.GetCameraType();
    } else {
        const std::string& text = listing[static_cast<size_t>(line)];
        // The split is at the first equals sign, so a value may contain more of them: "Note=a=b"
        // gives the name Note and the value "a=b". A line without one, such as the closing End,
        // leaves the name empty and matches no explanation.
        const size_t eq = text.find('=');
        if (eq != std::string::npos) {
            s.Name = text.substr(0, eq);
            s.Value = text.substr(eq + 1);
        }
    }
    ExplainItem(s.Name, s.Value, s);
    return s;
}

// ---------------------------------------------------------------- changing

bool AskWarning(const std::string& text)
{
    // No and Cancel both count as a refusal, so callers cannot tell them apart.
    return kp::dialogs().MessageBox(text, "Warning", kp::TButtons::YesNoCancel, kp::TIcon::Warning) == kp::mrYes;
}

namespace {

// Selects the check that runs on the edit control, and with it whether the int, the double or the
// text itself is the result to store.
enum class TCheck { Text, Int, Double };
// Says under which state of the header the Confirm question is put. It has no effect in a row
// whose Confirm is null.
enum class TAsk { Always, DriftScanOnly, SekundenNoteOnly };

// One changeable item with its limits, questions and setter. Exactly one of the three setters is
// filled in each row and it has to fit Check: ChangeFileInfoItem picks the setter by pointer, so
// an Int check paired with SetDouble would store the untouched 0 instead of the typed number.
struct TChangeRule {
    const char* Item;
    TCheck Check;
    long double Min, Max; // hard limits, or shortest and longest length
    int ZeroAllowed;
    // Handed on to the number checks together with Min, Max and ZeroAllowed. Text rows leave these
    // at 0 because the length check takes only Min and Max.
    long double WarnLow, WarnHigh;
    const char* Confirm;  // null: none
    const char* Confirm2; // a second question after Yes
    TAsk When;
    // Plain function pointers suffice because the lambdas in the table capture nothing; the header
    // to change is passed in as an argument.
    void (*SetText)(TFileInfo&, const std::string&);
    void (*SetInt)(TFileInfo&, int);
    void (*SetDouble)(TFileInfo&, double);
};

// Each of these macros expands to three initialisers, in the order SetText, SetInt, SetDouble.
// They must stand last in a row, and reordering those members in TChangeRule means reordering them
// here. They are undefined again after the table to keep such short names from spreading.
#define TEXT(setter) [](TFileInfo& f, const std::string& v) { f.setter(v); }, nullptr, nullptr
#define INT(setter) nullptr, [](TFileInfo& f, int v) { f.setter(v); }, nullptr
#define DBL(setter) nullptr, nullptr, [](TFileInfo& f, double v) { f.setter(v); }

const char* const PixelSizeQuestion =
    " Do you realy want to change the pixel size ? This information may be needed by astrometrie programs ? ";

// The order is the order of comparison; names match exactly.
const TChangeRule ChangeRules[] = {
    {"CameraTyp", TCheck::Text, 1, 20, 0, 0, 0, nullptr, nullptr, TAsk::Always, TEXT(SetCameraType)},
    {"File_version", TCheck::Int, -10000, 16777716, 1, 0, 6480000,
     " Do you realy want to change the File_version in the file info? This may destroy the file (it can not be "
     "acessed) ?",
     nullptr, TAsk::Always, INT(SetFileVersion)},
    {"Data_version", TCheck::Int, -10000, 16777716, 1, 0, 6480000,
     " Do you realy want to change the Data_version in the file info? This may destroy the file (it can not be "
     "acessed) ?",
     nullptr, TAsk::Always, INT(SetDataVersion)},
    {"Exposure", TCheck::Int, 11, 16777716, 0, 0, 6480000,
     " Do you realy want to change this ? This is an drift scan image, so Exposure is calculated by "
     "SecPerLine*LinesOfTheCCD. Some astrometrie programs may need this information. ",
     nullptr, TAsk::DriftScanOnly, INT(SetExposure)},
    {"Focal_length", TCheck::Double, 0, 1000000000, 0, 0, 50000, nullptr, nullptr, TAsk::Always, DBL(SetFocalLength)},
    {"Aperture", TCheck::Double, 0, 1000000000, 0, 0, 50000, nullptr, nullptr, TAsk::Always, DBL(SetAperture)},
    {"Response_factor", TCheck::Double, 0, 1000000000, 0, 0, 50000, nullptr, nullptr, TAsk::Always,
     DBL(SetResponseFactor)},
    {"Note", TCheck::Text, 1, 50, 0, 0, 0,
     " Do you realy want to change this, ist contains information about the readout speed in seconds, wich may be "
     "acessed by astrometrie programs ? ",
     nullptr, TAsk::SekundenNoteOnly, TEXT(SetNote)},
    {"Background", TCheck::Int, 0, 65534, 1, 0, 65500, nullptr, nullptr, TAsk::Always, INT(SetBackground)},
    {"Range", TCheck::Int, 1, 65535, 0, 16, 65535, nullptr, nullptr, TAsk::Always, INT(SetRange)},
    {"Height", TCheck::Int, 0, 2000000000, 1, 1, 1000000,
     " Do you realy want to change the Height in the file info? This may destroy the file (lines > height can not be "
     "acessed) ?",
     nullptr, TAsk::Always, INT(SetHeight)},
    {"Width", TCheck::Int, 0, 2000000000, 1, 0, 1000000,
     " Do you realy want to change the Width in the file info? This will destroy the file (it can not be acessed / "
     "the pixels are not shown at the correct place) ?",
     " Are you shure ????????", TAsk::Always, INT(SetWidth)},
    {"Date", TCheck::Text, 5, 15, 0, 0, 0, nullptr, nullptr, TAsk::Always, TEXT(SetDate)},
    {"Time", TCheck::Text, 5, 15, 0, 0, 0, nullptr, nullptr, TAsk::Always, TEXT(SetTime)},
    {"Exposure_state", TCheck::Int, 0, 2000000000, 1, 0, 2000000000, nullptr, nullptr, TAsk::Always,
     INT(SetExposureState)},
    {"Temperature", TCheck::Double, -274, 300, 1, -70, 50, nullptr, nullptr, TAsk::Always, DBL(SetTemperature)},
    {"Number_exposures", TCheck::Int, 1, 2000000000, 0, 0, 100000, nullptr, nullptr, TAsk::Always,
     INT(SetNumberExposures)},
    {"Each_exposure", TCheck::Int, 1, 2000000000, 0, 0, 100000, nullptr, nullptr, TAsk::Always, INT(SetEachExposure)},
    {"History", TCheck::Text, 1, 90, 0, 0, 0, nullptr, nullptr, TAsk::Always, TEXT(SetHistory)},
    {"Observer", TCheck::Text, 1, 90, 0, 0, 0, nullptr, nullptr, TAsk::Always, TEXT(SetObserver)},
    {"X_pixel_size", TCheck::Double, 0, 100, 1, 0, 0.1L, PixelSizeQuestion, nullptr, TAsk::Always, DBL(SetXPixelSize)},
    {"Y_pixel_size", TCheck::Double, 0, 100, 1, 0, 0.1L, PixelSizeQuestion, nullptr, TAsk::Always, DBL(SetYPixelSize)},
    {"Pedestal", TCheck::Int, 1, 2000000000, 0, 0, 100000, nullptr, nullptr, TAsk::Always, INT(SetPedestal)},
    {"E_gain", TCheck::Double, 0, 10000, 1, 0.1L, 10, nullptr, nullptr, TAsk::Always, DBL(SetEGain)},
    {"User_1", TCheck::Text, 1, 90, 0, 0, 0, nullptr, nullptr, TAsk::Always, TEXT(SetUser1)},
    {"User_2", TCheck::Text, 1, 90, 0, 0, 0, nullptr, nullptr, TAsk::Always, TEXT(SetUser2)},
    {"User_3", TCheck::Text, 1, 90, 0, 0, 0, nullptr, nullptr, TAsk::Always, TEXT(SetUser3)},
    {"User_4", TCheck::Text, 1, 90, 0, 0, 0, nullptr, nullptr, TAsk::Always, TEXT(SetUser4)},
    {"Filter", TCheck::Text, 1, 30, 0, 0, 0, nullptr, nullptr, TAsk::Always, TEXT(SetFilter)},
    {"Readout_mode", TCheck::Int, 0, 2000000000, 1, 0, 8,
     " Do you realy want to change the Readout_mode ? This information is stored by the CCD control program. ", nullptr,
     TAsk::Always, INT(SetReadoutMode)},
    {"Track_time", TCheck::Int, 0, 2000000000, 1, 1, 4000, " Do you realy want to change the track time ?", nullptr,
     TAsk::Always, INT(SetTrackTime)},
    {"Sat_level", TCheck::Int, 0, 2000000000, 1, 1024, 65535, " Do you realy want to change the Sat_level ?", nullptr,
     TAsk::Always, INT(SetSatLevel)},
    {"An_other_note", TCheck::Text, 1, 90, 0, 0, 0, nullptr, nullptr, TAsk::Always, TEXT(SetAnOtherNote)},
    {"Shiftime", TCheck::Double, 0, 1000000000, 1, 0, 2,
     " Do you realy want to change Shiftime (lines per second)? This information may be needed by astrometrie "
     "programs. Both informations, Note=Sekunden je Reihe    and Shiftime may be needed. ",
     nullptr, TAsk::Always, DBL(SetShiftime)},
    {"Declination", TCheck::Double, -91, 1001, 1, -90, 90, nullptr, nullptr, TAsk::Always, DBL(SetDeclination)},
    {"Right_ascension", TCheck::Double, -600, 1001, 1, 0, 360, nullptr, nullptr, TAsk::Always, DBL(SetRightAscension)},
};

#undef TEXT
#undef INT
#undef DBL

// Decides from the header as it is before the change. For Note this means that the stored note is
// searched for "Sekunden", not the newly typed one.
bool Confirmed(const TChangeRule& r, const TFileInfo& work)
{
    // No question in the row means consent, and the same holds below when the condition of the row
    // is not met.
    if (!r.Confirm)
        return true;
    // Zero seconds per line marks an image that is no drift scan, so its Exposure can be changed
    // without a question.
    if (r.When == TAsk::DriftScanOnly && work.GetSecondsPerLine() == 0)
        return true;
    if (r.When == TAsk::SekundenNoteOnly && work.GetNote().find("Sekunden") == std::string::npos)
        return true;
    if (!AskWarning(r.Confirm))
        return false;
    // The second question is reached only after Yes to the first, and both need a Yes. Width is
    // the row that uses it.
    return !r.Confirm2 || AskWarning(r.Confirm2);
}

} // namespace

// Runs in a fixed order: check the text, ask, then write. Each early return comes before the
// setter, so a refused or declined change leaves work as it was.
TChangeResult ChangeFileInfoItem(TFileInfo& work, const std::string& name, TEditControl& value)
{
    EditConfirm confirm;
    for (const TChangeRule& r : ChangeRules) {
        if (name != r.Item)
            continue;
        // Only the variable that belongs to the row's check is filled; the other keeps its 0 and
        // is not used by the matching setter.
        int i = 0;
        double d = 0;
        int ok = 0;
        switch (r.Check) {
        case TCheck::Text:
            ok = confirm.CheckTextLength(value, r.Min, r.Max);
            break;
        case TCheck::Int:
            ok = confirm.CheckInt(value, i, r.Min, r.Max, r.ZeroAllowed, r.WarnLow, r.WarnHigh);
            break;
        case TCheck::Double:
            ok = confirm.CheckDouble(value, d, r.Min, r.Max, r.ZeroAllowed, r.WarnLow, r.WarnHigh);
            break;
        }
        // A refused text ends the command before any table question appears, so the user is not
        // asked to confirm a value that cannot be stored.
        if (!ok)
            return TChangeResult::Refused;
        if (!Confirmed(r, work))
            return TChangeResult::Declined;
        // Text is taken from the control itself, while numbers come from the variables the check
        // has filled, so they are not parsed a second time.
        if (r.SetText)
            r.SetText(work, value.GetText());
        else if (r.SetInt)
            r.SetInt(work, i);
        else
            r.SetDouble(work, d);
        return TChangeResult::Changed;
    }
    // Reached only for names outside the table, since a matching row returns on every path. No
    // limits apply to such an item; this question takes the place of the checks.
    if (!AskWarning(" This is an unknown item, are your shure, that you want to change it ?"))
        return TChangeResult::UnknownDeclined;
    // An empty result counts as a missing item. This command changes existing items and does not
    // add new ones, so it points to the insert function instead.
    if (work.GetItem(name).empty()) {
        kp::ShowMessage(" No item of File Info, you may use the >> Insert Item << function");
        return TChangeResult::UnknownMissing;
    }
    work.SetItem(name, value.GetText());
    return TChangeResult::UnknownChanged;
}

// ---------------------------------------------------------------- expert mode

int IsParameter(const std::string& text, const std::vector<std::string>& params)
{
    // The comparison is exact, including upper and lower case and any leading dash or slash.
    return std::find(params.begin(), params.end(), text) != params.end() ? 1 : 0;
}

std::string ExpertAccessWord()
{
    kp::TStringList settings;
    try {
        // Only a failure to open the file leads to the default; any other exception from loading
        // passes on to the caller.
        settings.LoadFromFile(kp::ProgramFile("set/expert.ini"));
    } catch (const kp::EFOpenError&) {
        return "tawny";
    }
    const std::string word = settings.Values("AccessWord");
    // An empty entry is treated like a missing one, so the returned word is not empty in either
    // case.
    return word.empty() ? std::string("tawny") : word;
}

// ---------------------------------------------------------------- read-outs

std::string SecPerLineText(const TFileInfo& info)
{
    return " Seconds per line " + kp::FloatToStr(info.GetSecondsPerLine());
}

std::string RaAtLineText(const TFileInfo& info, int line)
{
    return "  Right ascension : " + kp::FloatToStr(info.GetRaAtLine(line));
}

std::string DecAtColumnText(const TFileInfo& info, int column)
{
    return "  Declination : " + kp::FloatToStr(info.GetDecAtColumn(column));
}

std::string RaBeginText(const TFileInfo& info)
{
    return "  Ra begin  " + kp::FloatToStr(info.GetRaBegin());
}

std::string ImageSizeText(const TFileInfo& info)
{
    // Pixels are counted as two bytes each, and rounding down drops an odd last byte: 2001 bytes
    // show as 1000 pixels.
    const long double bytes = info.GetImageSizeBytes();
    return " Size in bytes ( without header ) = \n   " + kp::FloatToStr(bytes) + "  \n  = Pixel " +
           kp::FloatToStr(std::floor(bytes / 2));
}

std::string ItemsSizeText(const TFileInfo& info)
{
    return " Size of File Info in Bytes " + kp::IntToStr(info.GetItemsSize());
}

std::string FileNamePartsText(const TFileInfo& info)
{
    return "  FileName:  " + info.GetFileName() + " \n  Path:  " + info.GetPath() + " \n ext:    " + info.GetExt() +
           " \n Name:   " + info.GetNameExt() + " \n part:   " + info.GetName() + " \n drive:  " + info.GetDrive();
}

// Builds only the question text; the mark in the header is not touched here, so the caller has to
// act on the answer.
std::string CompressedQuestion(bool compress)
{
    if (compress)
        return " This will only add the word \n \"Compressed\" \n to the fist line of the file Info \n"
               " Quarnel or Kestrava do not suport compressed files and they can not compress files \n"
               " Do you realy want to do this ? \n";
    return " This will only remove the word \n \"Compressed\" \n from the fist line of the file Info \n"
           " Quarnel or Kestrava do not suport compressed files and they can not change compressed files to "
           "uncompressed files \n"
           " Do you realy want to do this ? \n";
}

// Date and time are both fetched before the calculation and both stored after it, because adding
// seconds can carry past midnight into another day.
void AddSecondsToStart(TFileInfo& info, TCalcTime& calc, long double seconds)
{
    std::string date = info.GetDate();
    std::string time = info.GetTime();
    calc.AddSeconds(date, time, seconds);
    info.SetDate(date);
    info.SetTime(time);
}

int LineNumberOf(const std::string& text)
{
    // Text that is no integer gives the same 0 as a typed 0, so the caller cannot tell the two
    // apart by the result.
    return kp::StrToIntDef(text, 0);
}

const char* CheckPartRange(const TFileInfo& info, int first, int last)
{
    // Both ends are inclusive here, and last may equal the height: with a height of 100, 0 to 100
    // and 100 to 100 pass, while 0 to 101 and 5 to 4 are refused. The returned text is a literal
    // and must not be freed.
    if (first < 0 || first > last || last > info.GetHeight())
        return " The lines must lie within the image, the first before the last ";
    return nullptr;
}

void CopyBackFileInfo(const TFileInfo& work, TFileInfo& target)
{
    // The four values must be saved before the whole-object assignment, which overwrites them, and
    // put back after it. A further field that ties target to its file would have to be saved and
    // restored in the same way.
    const std::string fileName = target.FileName;
    const std::string source = target.SourceFileName;
    const int isFits = target.IsFits;
    const int headerSize = target.HeaderSize;
    target = work;
    target.FileName = fileName;
    target.SourceFileName = source;
    target.IsFits = isFits;
    target.HeaderSize = headerSize;
}

// ---------------------------------------------------------------- FITS viewer

namespace {

// FITS files are built from blocks of this size, which hold 36 cards of 80 bytes. The 64-bit type
// keeps products with it from overflowing an int.
constexpr int64_t Block = 2880;

// The key keeps its padding blanks, so comparisons need the full eight characters, as in "NAXIS1
// ". A line shorter than eight gives a shorter key: "END" alone does not equal "END" followed by
// five blanks.
std::string Key(const std::string& line)
{
    return line.substr(0, std::min<size_t>(8, line.size()));
}

// Columns 11 to 30 (1-based).
std::string ValueField(const std::string& line)
{
    // Asking for 20 characters is fine on a shorter line, as substr stops at its end; the size
    // test guards the start position, which would otherwise throw.
    return line.size() > 10 ? line.substr(10, 20) : std::string();
}

// With duplicate keys the first line counts. The result points into lines and is valid only while
// that vector is unchanged; nullptr means the key does not occur.
const std::string* FirstWithKey(const std::vector<std::string>& lines, const std::string& key)
{
    for (const std::string& l : lines)
        if (Key(l) == key)
            return &l;
    return nullptr;
}

// Blanks before the digits, nothing after them.
bool IsIntegerField(const std::string& field, long long& value)
{
    size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    size_t j = i;
    if (j < field.size() && (field[j] == '+' || field[j] == '-'))
        ++j;
    const size_t digits = j;
    while (j < field.size() && field[j] >= '0' && field[j] <= '9')
        ++j;
    // Needs at least one digit, with the digits reaching the end of the field. At most 18 digits
    // are accepted, and these always fit a long long. An empty or all-blank field fails here,
    // before field[i] is read below.
    if (j == digits || j != field.size() || j - digits > 18)
        return false;
    // from_chars understands a minus but not a plus, so a leading plus is stepped over: for "
    // +42" parsing starts at the 4.
    const char* b = field.data() + (field[i] == '+' ? i + 1 : i);
    return std::from_chars(b, field.data() + j, value).ec == std::errc();
}

bool IsFloatField(const std::string& field, long double& value)
{
    return kp::TryStrToFloat(field, value);
}

} // namespace

int64_t FitsHeaderBytes(int lineCount)
{
    // Rounds up to whole blocks: 1 to 36 lines give 2880, 37 lines give 5760. Zero lines still
    // give one block, because -1 divided by 36 truncates to 0.
    return (static_cast<int64_t>(lineCount - 1) / 36 + 1) * Block;
}

bool ReadFitsCards(const std::string& path, TFitsCards& out)
{
    // Cleared before the file is opened, so a failed open does not leave the cards of an earlier
    // file in out.
    out = TFitsCards{};
    kp::TFile f;
    if (!f.Open(path, kp::TFile::Mode::Read))
        return false;
    for (int n = 0; n < FitsCardsMax; ++n) {
        char card[80];
        const int64_t got = f.Read(card, sizeof card);
        if (got <= 0)
            break;
        std::string line(card, static_cast<size_t>(got));
        // The text of a card ends at its first zero byte, so the stored line may be shorter than
        // 80 characters, or empty.
        const size_t zero = line.find('\0');
        if (zero != std::string::npos)
            line.resize(zero);
        // Stored before the end tests below, so the END card, or the zero or short card that stops
        // the reading, is part of the listing too.
        out.Lines.push_back(line);
        const std::string key = Key(line);
        if (key == "NAXIS1  " || key == "NAXIS2  " || key == "BITPIX  ") {
            // A value that is no integer gives 0. If a key occurs more than once the last card
            // wins here, unlike in FirstWithKey.
            const int value = kp::StrToIntDef(ValueField(line), 0);
            (key == "NAXIS1  " ? out.Naxis1 : key == "NAXIS2  " ? out.Naxis2 : out.Bitpix) = value;
        }
        // Stops at a card starting with a zero byte, at a line beginning with END, or at a card
        // cut short by the end of the file. What follows is data or padding and must not be shown
        // as header text.
        if (card[0] == 0 || line.compare(0, 3, "END") == 0 || got < 80)
            break;
    }
    return true;
}

// The checks do not stop at the first finding: every step appends to one message, so a single run
// reports all of them. The lists in setFolder supply the keys, and only min.fit demands that a key
// is present; the other three test just the cards that exist.
std::string CheckFitsHeaderLines(const std::vector<std::string>& lines, const std::string& setFolder)
{
    std::string msg;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() > 80)
            msg += " line " + kp::IntToStr(static_cast<int64_t>(i)) + " to long, will be cut: \n" + lines[i] + "\n \n ";

    kp::TStringList list;
    list.LoadFromFile(setFolder + "min.fit");
    for (const std::string& l : list.Lines())
        if (!FirstWithKey(lines, Key(l)))
            msg += "missing:\"" + Key(l) + "\"\n\n";

    // A first line too short to reach column 30 holds neither T nor F.
    const char c30 = !lines.empty() && lines[0].size() >= 30 ? lines[0][29] : '\0';
    if (c30 != 'T' && c30 != 'F')
        msg += "Line 1, SIMPLE, must be \"T\" or \"F\" \n\n";

    list.LoadFromFile(setFolder + "strings1.fit");
    for (const std::string& l : list.Lines()) {
        const std::string* m = FirstWithKey(lines, Key(l));
        // Compares the key, columns 9 and 10 and the first column of the value, so for a string
        // card the opening quote has to stand in column 11. The rest of the string may differ.
        if (m && m->substr(0, 11) != l.substr(0, 11))
            msg +=
                "String:chars 9-11 differ, should be:\"" + l.substr(0, 11) + "\" are:\"" + m->substr(0, 11) + "\"\n\n";
    }

    list.LoadFromFile(setFolder + "int1.fit");
    for (const std::string& l : list.Lines()) {
        const std::string* m = FirstWithKey(lines, Key(l));
        if (!m)
            continue;
        long long v = 0;
        // The field is not trimmed, so blanks after the number fail. On a full 80-character card
        // the integer must therefore end exactly in column 30. The value -123456789 is reported
        // just like text that is no integer.
        if (!IsIntegerField(ValueField(*m), v) || v == -123456789)
            msg += "Should be an integer value: \n" + *m + "\n\n";
        // A separate test, since a card can hold a proper number and still lack the equals sign
        // and blank in columns 9 and 10. The size test keeps substr from throwing on a very short
        // line.
        if (m->size() < 10 || m->substr(8, 2) != "= ")
            msg += Key(*m) + "should be followed by \"= \" \n";
    }

    list.LoadFromFile(setFolder + "float1.fit");
    for (const std::string& l : list.Lines()) {
        const std::string* m = FirstWithKey(lines, Key(l));
        if (!m)
            continue;
        const std::string field = ValueField(*m);
        long double f = 0;
        long long v = 0;
        if (!IsFloatField(field, f) || f == -1234.12357L)
            msg += "Should be a floating point value: \n" + *m + "\n\n";
        else if (IsIntegerField(kp::TrimRight(field), v))
            msg += "Should be a floating point value with a decimal separator \".\" \n" + *m + "\n\n";
        if (m->size() < 10 || m->substr(8, 2) != "= ")
            msg += Key(*m) + "should be followed by \"= \" \n";
    }
    return msg;
}

// Compares the real file size with the one that follows from the dimensions and the header, then
// looks at the padding. The caller passes the dimensions and header size, so they have to belong
// to this same file. When opened is false, the empty result does not mean that the file is ok.
std::string CheckFitsFileBytes(const std::string& path, int naxis1, int naxis2, int bitpix, int64_t headerBytes,
                               int lineCount, bool& opened)
{
    kp::TFile f;
    opened = f.Open(path, kp::TFile::Mode::Read);
    if (!opened)
        return {};
    std::string msg;
    const int64_t S = f.Size();
    // 64-bit, and the size of a pixel whatever the sign of BITPIX.
    const int64_t D = static_cast<int64_t>(naxis1) * naxis2 * std::llabs(bitpix) / 8;
    // Header and data rounded up to whole blocks. A 100 x 100 image of 16 bits has 20000 data
    // bytes; with a 2880-byte header that makes 22880, and 22879 / 2880 + 1 = 8 blocks give 23040.
    // A sum that is already a multiple stays as it is.
    const int64_t E = ((D + headerBytes - 1) / Block + 1) * Block;
    if (S % Block != 0)
        msg += " File size mod 2880  <> 0      \n\n";
    if (E < S)
        msg += " File size  larger :" + kp::IntToStr(S) + "  then it should be " + kp::IntToStr(E) + "   \n\n";
    if (S < E)
        msg += " File size  smaler :" + kp::IntToStr(S) + " then it should be " + kp::IntToStr(E) +
               " , trailer missing? \n\n";

    // Tests the bytes from from up to but not including to, in pieces of 1 MiB, so that a large
    // range does not have to fit in memory. An empty range gives true.
    auto allBytes = [&f](int64_t from, int64_t to, char want) {
        std::vector<char> buf(1 << 20);
        for (int64_t p = from; p < to;) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(to - p, static_cast<int64_t>(buf.size())));
            const int64_t got = f.ReadAt(p, buf.data(), n);
            if (got <= 0)
                return true; // past the end: nothing more to check
            for (int64_t k = 0; k < got; ++k)
                if (buf[static_cast<size_t>(k)] != want)
                    return false;
            // Moves on by what was really read, so a short read continues at the right place.
            p += got;
        }
        return true;
    };
    if (S % Block != 0 && S >= D + headerBytes && !allBytes(D + headerBytes, S, '\0'))
        msg += " Trailer is not 0 padded  \n\n ";
    // Stricter than the size comparison above: here pixel data itself is missing and not just
    // padding. In the example of 22880 needed bytes, a file of exactly 22880 lacks only its
    // trailer, while one of 20000 gets this message as well.
    if (S < D + headerBytes)
        msg += "(NAXIS1 * NAXIS2 * BITPIX/8) + Header size > File size  \n\n ";
    // Covers the gap between the last card and the end of the header: with 10 lines and a
    // 2880-byte header, bytes 800 to 2879 must be blanks. The end is limited to the file size for
    // a file shorter than its header.
    if (!allBytes(80 * static_cast<int64_t>(lineCount), std::min(headerBytes, S), ' '))
        msg += " Header is not 0x20 padded  \n\n ";
    return msg;
}

// Validates the lines before any file is opened, then writes header and data to an atomic file
// that replaces target only on Commit. This is what allows target to be source: the old data can
// still be read while the new file grows.
int SaveFitsHeader(const std::string& source, const std::string& target, const std::vector<std::string>& lines,
                   int64_t headerBytes, std::string& message)
{
    // Only a FITS header with its END line is written: anything else would
    // leave a file no reader can open, or cut an SBIG file's pixels.
    if (lines.empty() || lines[0].compare(0, 9, "SIMPLE  =") != 0 || lines[0].size() < 30 || lines[0][29] != 'T') {
        message = " This is no FITS file (the first line must be SIMPLE = T), nothing is stored ";
        return -1;
    }
    size_t n = 0;
    while (n < lines.size() && lines[n].compare(0, 3, "END") != 0)
        ++n;
    if (n == lines.size()) {
        message = " The header has no END line, nothing is stored ";
        return -1;
    }
    // From here n is a count that includes the END line. Lines after it are not written.
    ++n;
    kp::TFile in;
    if (!in.Open(source, kp::TFile::Mode::Read)) {
        message = kp::OpenFailureText(source, "Can not read file " + source);
        return -1;
    }
    // Block counts of the new and the old header, both rounded up. They may differ: 37 cards need
    // 2 blocks, so data that began at byte 2880 behind a one-block header moves to 5760.
    const int64_t bn = (80 * static_cast<int64_t>(n) - 1) / Block + 1;
    const int64_t bo = (headerBytes - 1) / Block + 1;
    kp::TAtomicFile out(target);
    if (!out.IsOpen()) {
        message = out.FailureText(" Can not write file " + target);
        return -1;
    }
    std::string header;
    header.reserve(static_cast<size_t>(bn * Block));
    // Each card becomes exactly 80 bytes, longer lines cut and shorter ones filled with blanks.
    // Otherwise all following cards would be out of step.
    for (size_t i = 0; i < n; ++i) {
        std::string card = lines[i].substr(0, 80);
        card.resize(80, ' ');
        header += card;
    }
    // Fills the rest of the last header block with blanks, so that the data starts on a block
    // boundary.
    header.resize(static_cast<size_t>(bn * Block), ' ');
    bool ok = out.File().WriteExact(header.data(), header.size());

    const int64_t size = in.Size();
    std::vector<char> buf(static_cast<size_t>(Block) * 364); // about 1 MiB, whole blocks
    // Reading starts behind the old header, whatever the size of the new one. A source without
    // data skips the loop and yields just a header.
    for (int64_t p = bo * Block; ok && p < size;) {
        const int64_t got = in.ReadAt(p, buf.data(), buf.size());
        // As p is still below the file size, reading nothing is an error and not the end; going on
        // would commit a file with its data cut off.
        if (got <= 0) {
            ok = false;
            break;
        }
        size_t w = static_cast<size_t>(got);
        // Applies only to the piece that reaches the end of the source: 20000 remaining bytes are
        // filled up to 20160, which is 7 blocks. The buffer is a whole number of blocks, so the
        // rounded size fits. A short read in the middle must not be padded, as that would put
        // zeros between pixels.
        if (p + got >= size && w % Block != 0) { // the short last block, completed with zeros
            const size_t full = (w / Block + 1) * Block;
            std::fill(buf.begin() + static_cast<long>(w), buf.begin() + static_cast<long>(full), '\0');
            w = full;
        }
        ok = out.File().WriteExact(buf.data(), w);
        // Advances by the bytes read and not by w, which may include padding that the source does
        // not have.
        p += got;
    }
    // Closed before Commit, since source and target may be the same file and an open file can
    // block its replacement.
    in.Close();
    // Commit is tried only if every write succeeded; otherwise the unfinished file is discarded.
    if (!ok || !out.Commit()) {
        out.Discard();
        message = out.FailureText(" Can not write file " + target);
        return -1;
    }
    // Counts the blank filling cards as well, so the result is a multiple of 36: 37 lines return
    // 72.
    return static_cast<int>(bn * 36);
}

int WriteFitsHeaderText(const std::vector<std::string>& lines, const std::string& target, std::string& message)
{
    std::string text;
    int count = 0;
    // Collects the whole text first and writes it in one call. END is tested after the line has
    // been added and counted, so it is included in both; without an END line all lines are
    // written.
    for (const std::string& l : lines) {
        const std::string t = kp::Trim(l.substr(0, 70));
        text += t + "   \r\n";
        ++count;
        if (t.compare(0, 3, "END") == 0)
            break;
    }
    const kp::TWriteResult written = kp::WriteWholeFile(target, text);
    // On success message keeps what the caller had in it, so the return value decides and not an
    // empty text.
    if (!written)
        message = written.Message(" Can not write file " + target);
    return written ? count : -1;
}

// A const pointer at namespace scope is local to its source file by default. The extern
// declaration in the included header gives it external linkage, so that include must stay for
// other files to link to it.
const char* const ShowFitsHelpText = " Use this form to edit the FITS file header or to check a fits file \n"
                                     " To check the file header press: \"Check Header\" \n"
                                     " To check the FITS file press: \"Check Fits File\" \n"
                                     " You may edit the header (carfully) \n"
                                     "  Then press \"Check Header\" \n"
                                     " To save the edited FITS file at the same file name press the save button \n"
                                     " To save it at an other file name press save as \n"
                                     " If there is an error in the FITS file format, a message will be shown \n";
