/*
 * Holds an image header as lists of key=value lines and converts between them, typed values and
 * the fixed-size SBIG block on disk. Reading fills a separate object, checks the image size, adds
 * items the header lacks, and only then moves the result into the caller's object; writing turns
 * the lines back into bytes and updates the file name, kind and header size after success. The
 * typed getters and setters work directly on the text lines, so the lists are the one store of
 * these values. Most operations first test a validity mark that is set once the owned parts are
 * allocated. The file extension chooses between the SBIG and the FITS form, and the closing
 * section splits and joins the path.
 */
#include "files/FileInfo.h"

#include "files/Cxx.h"
#include "files/FitsFileInfo.h"
#include "files/RightAscension.h"
#include "platform/Dialogs.h"
#include "platform/File.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <new>

namespace {

const char* const kNotValid = " TFileInfo is not a valid object ";
const char* const kAllocCtor = " Error allocating Memory in TFileInfo::FileInfo() ";
const char* const kAllocCopy = " Error allocating Memory in TFileInfo::FileInfo() / operator = ";
const char* const kCanAdd = " Can add an item, fileinfo must be < 2048 bytes ";
const char* const kNoEnd = " Is this realy a *.st? file (SBIG file format?) ";
// GetSecondsPerLine skips exactly 18 characters from "Sekunden" to reach the number, which is the
// length of this text with its closing blank. Changing the text means changing that count.
const char* const kSeconds = "Sekunden je Reihe ";

// Two FITS blocks of 2880 bytes. SetFileName assumes this size until the real data offset is
// known, for instance through RefreshDataOffset.
constexpr int kFitsDefaultHeaderSize = 5760;
// Larger images than these exist in no file: a header claiming them is damaged.
constexpr int kMaxWidth = 1 << 20;
// Kept as long double because the product it is compared with is formed in long double too. At the
// greatest width of 1048576 pixels and 2 bytes each it leaves room for 524288 rows.
constexpr long double kMaxImageBytes = 1099511627776.0L; // 1 TiB

// The first line is the kind line and has no key; the last must be "End", since InsertItem places
// new items in front of it. Shiftime has to be present because SetShiftime changes only an
// existing item. The coordinates 1000 mean "not set", and the number in Note equals Shiftime.
const char* const kDefaultHeader[] = {
    "SBIG ST-7 Image",
    "File_version=3",
    "Data_version=1",
    "Exposure=-999",
    "Focal_length=-999",
    "Aperture=-999",
    "Response_factor=-999",
    "Note=Sekunden je Reihe 0.17140030555676",
    "Background=200",
    "Range=1000",
    "Height=2865",
    "Width=765",
    "Date=12/06/01",
    "Time=21:12:01",
    "Exposure_state=-999",
    "Temperature=-999",
    "Number_exposures=-999",
    "Each_exposure=-999",
    "History=R",
    "Observer=Observer",
    "X_pixel_size=-999",
    "Y_pixel_size=-999",
    "Pedestal=-999",
    "E_gain=-999",
    "User_1=-",
    "User_2=-",
    "User_3=-",
    "User_4=Y2KYear=2002",
    "Filter=None",
    "Readout_mode=-999",
    "Track_time=-999",
    "Sat_level=65535",
    "Shiftime=0.17140030555676",
    "An_other_note=An other note",
    "Declination=1000.0000000000",
    "Right_ascension=1000.0000000000",
    "TIME_OBS=21:12:01.15",
    "KindImg=AnImage",
    "CCDHeight=-999",
    "RampStart=-999",
    "RampEnd=-999",
    "End",
};

// Reading rules of the typed getters.
enum class Trim { No, Yes };

std::string Raw(const kp::TStringList& list, const std::string& key, Trim trim)
{
    const std::string v = list.Values(key);
    return trim == Trim::Yes ? kp::Trim(v) : v;
}

// An int item whose text must be a number: the conversion error otherwise,
// naming the item and the file.
int IntStrict(const TFileInfo& fi, const char* key, Trim trim, int invalid)
{
    if (!fi.IsValid())
        return invalid;
    const std::string v = Raw(fi.Items, key, trim);
    try {
        return kp::StrToInt(v);
    } catch (const kp::EConvertError&) {
        // The plain conversion error is replaced by one that carries the key and the file name.
        // ReadFileInfo catches it during a read; a getter called elsewhere passes it on to its
        // caller.
        throw kp::ItemConvertError(key, v, fi.FileName, true);
    }
}

// item: the whole text of the item that v was taken from (v itself when empty).
long double FloatOf(const TFileInfo& fi, const std::string& key, const std::string& v, const std::string& item = "")
{
    try {
        return kp::StrToFloat(v);
    } catch (const kp::EConvertError&) {
        // When v is only a piece of an item, as with the number inside the Note, the message gets
        // the whole item text instead of the piece.
        throw kp::ItemConvertError(key, item.empty() ? v : item, fi.FileName, false);
    }
}

// An int item with a value for text that is not a number.
int IntOr(const TFileInfo& fi, const char* key, Trim trim, int fallback, int invalid)
{
    if (!fi.IsValid())
        return invalid;
    return kp::StrToIntDef(Raw(fi.Items, key, trim), fallback);
}

// A floating item; emptyValue stands for the empty text where the item has one.
double FloatItem(const TFileInfo& fi, const kp::TStringList& list, const char* key, Trim trim, int invalid,
                 const double* emptyValue = nullptr)
{
    if (!fi.IsValid())
        return invalid;
    const std::string v = Raw(list, key, trim);
    // Only empty or blank text takes the substitute value. Text such as "abc" still goes to the
    // conversion and raises its error, also for items that have a substitute.
    if (emptyValue && kp::Trim(v).empty())
        return *emptyValue;
    return static_cast<double>(FloatOf(fi, key, v));
}

std::string TextItem(const TFileInfo& fi, const kp::TStringList& list, const char* key)
{
    if (!fi.IsValid())
        return "Error";
    return list.Values(key);
}

void SetText(TFileInfo& fi, const char* key, const std::string& v, bool check = true)
{
    // With check false the item is written whatever the state of the validity mark, and no message
    // appears. The setters of KindImg, CCDHeight, RampStart and RampEnd use it that way.
    if (check && !fi.IsValid())
        return;
    fi.Items.SetValue(key, v);
}

void SetInt(TFileInfo& fi, const char* key, int v, bool check = true)
{
    SetText(fi, key, kp::IntToStr(v), check);
}

// The list is a parameter because the same formatting serves Items and, for CROTA1 and CROTA2,
// FitsItems.
void SetFixed(TFileInfo& fi, kp::TStringList& list, const char* key, long double v, int precision, int digits)
{
    if (!fi.IsValid())
        return;
    list.SetValue(key, kp::FixedStr(v, precision, digits));
}

// Right ascension into 0 .. < 360; 740 and more (1000: not set) stay.
double NormaliseRa(double x)
{
    // NaN fails the comparison with 740, so the second test is what keeps it, and minus infinity,
    // away from the folding.
    if (x >= 740 || !std::isfinite(x))
        return x;
    // A hair below 360 in long double rounds up to 360 as a double.
    const double r = static_cast<double>(FoldRa(x));
    return r < 360.0 ? r : 0.0;
}

// A colon separates only at index 1, right after a drive letter: "C:a.st7" splits into "C:" and
// "a.st7", while a colon further on belongs to the name.
bool IsSeparator(const std::string& path, size_t i)
{
    const char c = path[i];
    return c == '/' || c == '\\' || (c == ':' && i == 1);
}

// Length of the folder part, its closing separator included.
size_t FolderLength(const std::string& path)
{
    // Searches from the end, so the last separator decides: "/data/a.st7" gives 6, the length of
    // "/data/". Counting i down to 1 and looking at i - 1 keeps the unsigned index from wrapping
    // below zero.
    for (size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path, i - 1))
            return i;
    return 0;
}

std::string FolderOf(const std::string& path)
{
    return path.substr(0, FolderLength(path));
}
std::string NameExtOf(const std::string& path)
{
    return path.substr(FolderLength(path));
}
std::string ExtOf(const std::string& path)
{
    // Only the name is searched, so a dot in a folder does not count: "/run.1/image" has no
    // extension. The result includes the dot, and the last dot wins.
    const std::string n = NameExtOf(path);
    const size_t dot = n.rfind('.');
    return dot == std::string::npos ? std::string() : n.substr(dot);
}

bool HasDrive(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Header bytes of the file to header text: " =" and the byte after it become
// '=', LF and CR change places, the text ends at its first zero byte.
std::string SbigBytesToText(const char* raw)
{
    std::string out;
    out.reserve(TFileInfo::SbigHeaderSize);
    int i = 0;
    // Two limits end the loop: the raw block and a text of 2046 characters. The skip by 3 below
    // may step past the block, which the first test catches.
    while (i < TFileInfo::SbigHeaderSize && out.size() <= 2045) {
        const char c = raw[i];
        // "Width = 765" becomes "Width=765", the form the key lookup needs. The character after
        // '=' is dropped without being looked at, which matches the blank WriteSbigFileInfo puts
        // there.
        if (c == ' ' && i + 1 < TFileInfo::SbigHeaderSize && raw[i + 1] == '=') {
            out += '=';
            i += 3;
        } else {
            // The file ends its lines with LF CR; exchanging the two gives the usual CR LF in
            // memory. WriteSbigFileInfo makes the same exchange on the way out.
            out += c == '\n' ? '\r' : c == '\r' ? '\n' : c;
            ++i;
        }
    }
    // The block is padded with zero bytes after the text, so everything from the first one on is
    // no header text.
    const size_t nul = out.find('\0');
    if (nul != std::string::npos)
        out.resize(nul);
    return out;
}

// Position of the first line that reads "End", npos when there is none.
size_t FindEndLine(const std::string& text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find_first_of("\r\n", pos);
        if (eol == std::string::npos)
            eol = text.size();
        // The line must be exactly these three characters in this case; "Ending" or
        // "Each_exposure=5" do not match. Between the CR and LF of a pair an empty line is seen,
        // which does no harm.
        if (eol - pos == 3 && text.compare(pos, 3, "End") == 0)
            return pos;
        pos = eol + 1;
    }
    return std::string::npos;
}

// Bytes one line takes in the file: its text, 2 for the line end, and 2 more for each '=' that is
// written as " = ". "Width=765" costs 9 + 2 + 2 = 13, "User_4=Y2KYear=2002" costs 19 + 2 + 4 = 25.
int ConvertedLength(const std::string& line)
{
    return static_cast<int>(line.size() + 2 + 2 * std::count(line.begin(), line.end(), '='));
}

} // namespace

// Chooses between the FITS and the SBIG form for reading, writing and SetFileName. The comparison
// is exact, so only the listed spellings count as FITS and every other extension is handled as
// SBIG.
bool IsFitsExtension(const std::string& fileName)
{
    static const char* const forms[] = {".fit", ".FIT", ".Fit", ".fits", ".FITS", ".Fits", ".fts", ".FTS", ".Fts"};
    const std::string ext = ExtOf(fileName);
    return std::any_of(std::begin(forms), std::end(forms), [&](const char* f) { return ext == f; });
}

// --- Life ---

TFileInfo::TFileInfo()
{
    try {
        FitsHeader = std::make_unique<TFitsFileInfo>();
        Wcs = std::make_unique<TCxx>();
    } catch (const std::bad_alloc&) {
        kp::ShowMessage(kAllocCtor);
        return;
    }
    // Set only after both parts exist; after a failed allocation the constructor has already
    // returned, and the methods that test the mark refuse to work.
    ValidMark = ValidValue;
    IsFits = 0;
    Instrument = "CCD";
    ImageBytes = 0;
    SetDefault();
}

// Builds a default object first, so that the assignment has a complete one to replace. The quiet
// test avoids a second message when that construction has already reported a failure.
TFileInfo::TFileInfo(const TFileInfo& other) : TFileInfo()
{
    if (IsValidQuiet())
        *this = other;
}

TFileInfo::~TFileInfo()
{
    ValidMark = 0;
}

TFileInfo& TFileInfo::operator=(const TFileInfo& other)
{
    if (this == &other)
        return *this;
    // The mark is down while the parts are exchanged. If an allocation fails, the old contents are
    // still there but the mark stays 0, so the object counts as not valid.
    ValidMark = 0;
    try {
        // All copies are made in locals before any member changes; the moves below then replace
        // the members. A source without a FITS or WCS part yields a default one here.
        auto fits = std::make_unique<TFitsFileInfo>();
        auto wcs = std::make_unique<TCxx>();
        if (other.FitsHeader)
            *fits = *other.FitsHeader;
        if (other.Wcs)
            *wcs = *other.Wcs;
        kp::TStringList items = other.Items;
        kp::TStringList fitsItems = other.FitsItems;
        FitsHeader = std::move(fits);
        Wcs = std::move(wcs);
        Items = std::move(items);
        FitsItems = std::move(fitsItems);
    } catch (const std::bad_alloc&) {
        kp::ShowMessage(kAllocCopy);
        return *this;
    }
    // Must come before the copies of IsFits and HeaderSize: SetFileName sets both from the
    // extension, and a FITS header longer than the default would lose its real size if the order
    // were turned round.
    SetFileName(other.FileName);
    ImageBytes = other.ImageBytes;
    ValidMark = ValidValue;
    IsFits = other.IsFits;
    HeaderSize = other.HeaderSize;
    MirroredFlag = other.MirroredFlag;
    SourceFileName = other.SourceFileName;
    ExposureSeconds = other.ExposureSeconds;
    EachExposureSeconds = other.EachExposureSeconds;
    Instrument = other.Instrument;
    return *this;
}

// Moves everything out of fresh, which is left without its FITS and WCS parts and is fit only to
// be destroyed. FileName is assigned directly, because SetFileName would put the default header
// size over the one just read. The validity mark is not touched; the caller has tested it.
void TFileInfo::TakeOver(TFileInfo& fresh)
{
    MirroredFlag = fresh.MirroredFlag;
    SourceFileName = std::move(fresh.SourceFileName);
    HeaderSize = fresh.HeaderSize;
    Items = std::move(fresh.Items);
    FitsItems = std::move(fresh.FitsItems);
    Wcs = std::move(fresh.Wcs);
    ExposureSeconds = fresh.ExposureSeconds;
    EachExposureSeconds = fresh.EachExposureSeconds;
    ImageBytes = fresh.ImageBytes;
    FitsHeader = std::move(fresh.FitsHeader);
    Instrument = std::move(fresh.Instrument);
    FileName = std::move(fresh.FileName);
    IsFits = fresh.IsFits;
}

// Shows a message on failure, so each refused call is visible to the user. IsValidQuiet is the
// test for places where the failure was already reported.
bool TFileInfo::IsValid() const
{
    if (IsValidQuiet())
        return true;
    kp::ShowMessage(kNotValid);
    return false;
}

void TFileInfo::SetFitsDataFlag(int flag)
{
    if (FitsHeader)
        FitsHeader->FitsDataFlag = flag;
}

// Replaces only the SBIG items; FitsItems, the file name, the header size and the typed fields
// keep their values.
void TFileInfo::SetDefault()
{
    Items.Clear();
    for (const char* line : kDefaultHeader)
        Items.Add(line);
}

// --- The SBIG header file ---

int TFileInfo::ReadFileInfo(const std::string& fileName)
{
    if (!IsValid())
        return -1;
    // The file is read into a new header and taken over only when it read
    // whole, so a failed read leaves nothing of itself and keeps nothing stale.
    TFileInfo fresh;
    if (!fresh.IsValidQuiet())
        return -1;
    int result;
    try {
        // The strict getters used while reading raise a conversion error for a Height, Width or
        // Exposure that is no number. It ends here as a message and -1, with this object
        // unchanged.
        result = IsFitsExtension(fileName) ? fresh.ReadFitsFileInfo(fileName) : fresh.ReadSbigFileInfo(fileName);
    } catch (const kp::EConvertError& e) {
        kp::ShowMessage(e.what());
        return -1;
    }
    if (result != 0)
        return result;
    TakeOver(fresh);
    return 0;
}

int TFileInfo::ReadSbigFileInfo(const std::string& fileName)
{
    kp::TFile file;
    if (!kp::FileExists(fileName) || !file.Open(fileName, kp::TFile::Mode::Read)) {
        kp::ShowMessage(kp::OpenFailureText(fileName, "Can not open File"));
        return -1;
    }
    std::array<char, SbigHeaderSize> raw{};
    // A file shorter than the header block fails here, even when its text would be complete.
    if (!file.ReadExactAt(0, raw.data(), raw.size())) {
        kp::ShowMessage(" Can not read File");
        return -1;
    }
    file.Close();

    std::string text = SbigBytesToText(raw.data());
    // A missing "End" line brings a message but does not stop the reading. Otherwise end + 5 is
    // the place after "End" and its two line-end characters; a Ctrl-Z (0x1A) there marks the end
    // of the text, and it is cut together with what follows.
    const size_t end = FindEndLine(text);
    if (end == std::string::npos)
        kp::ShowMessage(kNoEnd);
    else if (end + 5 < text.size() && text[end + 5] == '\x1A')
        text.resize(end + 5);
    Items.SetText(text);

    IsFits = 0;
    SetFitsDataFlag(0);
    HeaderSize = SbigHeaderSize;
    // Set before the getters below run, because their conversion errors name the file.
    FileName = fileName;

    const int exposure = GetExposure();
    const int each = GetEachExposure();
    const int height = GetHeight();
    const int width = GetWidth();
    // Formed in long double, since damaged values could overflow an int product: 100000 by 100000
    // pixels are already 2e10 bytes. The limits are tested before the size is used for anything.
    const long double bytes = static_cast<long double>(height) * width * 2;
    if (height < 1 || width < 1 || width > kMaxWidth || bytes > kMaxImageBytes) {
        kp::ShowMessage(" Not a possible image size in the File Info: Width " + kp::IntToStr(width) + ", Height " +
                        kp::IntToStr(height) + " ");
        return -1;
    }
    // The items count hundredths of a second: 500 gives 5 s. An Each_exposure that is no number
    // reads as 999 and so gives 9.99 s.
    ExposureSeconds = exposure * 0.01;
    EachExposureSeconds = each * 0.01;
    ImageBytes = GetImageSizeBytes();

    AddNewItems();
    SbigToFitsInfo();
    return 0;
}

// The length WriteSbigFileInfo will produce, blanks around '=' and line ends included. It depends
// on ConvertedLength following the same rules as the conversion loop there.
int TFileInfo::GetWrittenSize() const
{
    int n = 0;
    for (const std::string& line : Items.Lines())
        n += ConvertedLength(line);
    return n;
}

// Returns 0 when the header was written and -1 on failure; the SBIG writer also returns -2 when
// the user declines to overwrite. A noAsk other than 0 suppresses that question.
int TFileInfo::WriteFileInfo(const std::string& fileName, int noAsk)
{
    if (!IsValid())
        return -1;
    if (IsFitsExtension(fileName))
        return WriteFitsFileInfo(fileName, noAsk);
    return WriteSbigFileInfo(fileName, noAsk);
}

int TFileInfo::WriteSbigFileInfo(const std::string& fileName, int noAsk)
{
    // A text that does not fit is refused whole: cutting it would lose the
    // last items and the "End" line without a word.
    if (GetWrittenSize() > MaxHeaderText) {
        kp::ShowMessage(" Can not write File, fileinfo must be < " + kp::IntToStr(MaxHeaderText) + " bytes ");
        return -1;
    }
    // A zero byte would end the header's text and a line end would split its
    // line (an item taken from a FITS card can hold either): such an item is
    // written empty, with a message naming it, so the file reads back whole.
    kp::TStringList items = Items;
    std::string emptied;
    // Only the copy is changed, so the object keeps the full text. The length 3 is given because
    // the set begins with a zero byte, which would otherwise end the literal at once.
    for (int i = 0; i < items.Count(); ++i)
        if (items[i].find_first_of(std::string("\0\r\n", 3)) != std::string::npos) {
            const std::string name = items.Names(i);
            emptied += (emptied.empty() ? "" : ", ") + name;
            items[i] = name + "=";
        }
    // Starts as all zeros, so the rest of the block after the text is the padding at which
    // SbigBytesToText stops. The loop below does not check its index and relies on the size test
    // at the top.
    std::array<char, SbigHeaderSize> bytes{};
    size_t n = 0;
    for (const char c : items.Text("\r\n")) {
        if (c == '=') {
            bytes[n++] = ' ';
            bytes[n++] = '=';
            bytes[n++] = ' ';
        } else {
            bytes[n++] = c == '\r' ? '\n' : c == '\n' ? '\r' : c;
        }
    }

    // Tested before the question and before opening, so a path that names something other than a
    // regular file is never opened for writing.
    if (kp::IsNotRegularFile(fileName)) {
        kp::ShowMessage(kp::NotRegularFileMessage(fileName));
        return -1;
    }
    std::error_code ec;
    const bool exists = std::filesystem::exists(fileName, ec);
    if (exists && !noAsk && !kp::AskOkCancel("File exists, overwrite? ", "Overwrite?"))
        return -2;
    // An existing file is opened without truncation: its pixels stay.
    kp::TFile file;
    if (!file.Open(fileName, exists ? kp::TFile::Mode::ReadWrite : kp::TFile::Mode::Create)) {
        kp::ShowMessage(kp::OpenFailureText(fileName, "Can not open File (to write)"));
        return -1;
    }
    if (!file.WriteExactAt(0, bytes.data(), bytes.size())) {
        kp::ShowMessage(" Can not write File");
        return -1;
    }
    file.Close();
    // The object takes on the new name and kind only now, after the write succeeded; a failed or
    // declined write leaves it describing the earlier file.
    IsFits = 0;
    SetFitsDataFlag(0);
    HeaderSize = SbigHeaderSize;
    FileName = fileName;
    if (!emptied.empty())
        kp::ShowMessage(" Items that an SBIG header can not hold were left empty: " + emptied + " ");
    return 0;
}

// Returns 1 for either answer. The result of the write is not passed on; the writer reports its
// own failures.
int TFileInfo::AskSaveFileInfo(int noAsk)
{
    if (kp::AskYesNo(FileName, " Do you want to save the File Info "))
        WriteFileInfo(FileName, noAsk);
    return 1;
}

int TFileInfo::LoadDefaultFileInfo()
{
    if (!IsValid())
        return -1;
    const std::string path = kp::ProgramFile("set/filest7.ini");
    if (kp::FileExists(path))
        return ReadFileInfo(path);
    // Without the settings file the object gets the built-in defaults and the file is created from
    // them. The result is still -1, so 0 means that the values came from an existing file.
    kp::ShowMessage(" Can not open file " + path + " Set all to default ");
    SetDefault();
    FileName = path;
    WriteFileInfo(path, 1);
    return -1;
}

// A rough size: 4 extra bytes per line cover the line end and one '='. A line with more '=' takes
// more in the file, which is why InsertItem also asks GetWrittenSize.
int TFileInfo::GetItemsSize() const
{
    int n = 1;
    for (const std::string& line : Items.Lines())
        n += static_cast<int>(line.size()) + 4;
    return n;
}

// Puts the line just before "End" and returns 1, or shows a message and returns 0 when there is no
// room. It does not look for an item with the same key; AddNewItems tests that before calling.
int TFileInfo::InsertItem(const std::string& line)
{
    int end = -1;
    for (int i = 0; i < Items.Count(); ++i)
        if (kp::SameText(Items[i], "End")) {
            end = i;
            break;
        }
    // A list without "End" gets one below, so its 5 bytes must be counted before deciding whether
    // the new line fits.
    const int endCost = end < 0 ? ConvertedLength("End") : 0;
    const bool fitsEstimate = GetItemsSize() + static_cast<int>(line.size()) + 8 < 2048;
    // The writer's own limit as well, so that an inserted item is never refused on saving.
    const bool fitsWriter = GetWrittenSize() + endCost + ConvertedLength(line) <= MaxHeaderText;
    if (!fitsEstimate || !fitsWriter) {
        kp::ShowMessage(kCanAdd);
        return 0;
    }
    if (end < 0) {
        Items.Add("End");
        end = Items.Count() - 1;
    }
    // Inserting at the index of "End" pushes that line down by one, so the new item stays inside
    // the header text.
    Items.Insert(end, line);
    return 1;
}

void TFileInfo::AddNewItems()
{
    struct NewItem {
        const char* key;
        const char* line;
    };
    // Three groups, because Shiftime goes between the first two and TIME_OBS between the last two.
    // Since InsertItem appends before "End", the order of the calls is the order in the file.
    static const NewItem before[] = {
        {"User_1", "User_1=-"}, {"User_2", "User_2=-"},         {"User_3", "User_3=-"},
        {"User_4", "User_4=-"}, {"Track_time", "Track_time=0"}, {"Sat_level", "Sat_level=65535"},
    };
    static const NewItem after[] = {
        {"An_other_note", "An_other_note=An other note"},
        {"Declination", "Declination=1000.0000000000"},
        {"Right_ascension", "Right_ascension=1000.0000000000"},
    };
    static const NewItem last[] = {
        {"KindImg", "KindImg=AnImage"},
        {"CCDHeight", "CCDHeight=512"},
        {"RampStart", "RampStart=509"},
        {"RampEnd", "RampEnd=0"},
    };
    // An item with an empty value counts as missing. The result is true only when the line was
    // really inserted, so the Shiftime step below does not run for a header that already has a
    // rate.
    auto add = [this](const NewItem& item) { return Items.Values(item.key).empty() && InsertItem(item.line) == 1; };
    for (const NewItem& item : before)
        add(item);
    // The line has to exist first, because SetShiftime ignores a missing item. Its value 0 also
    // makes GetSecondsPerLine turn to the Note: "Sekunden je Reihe 0.1714" leads to a Shiftime of
    // 0.1714.
    if (add({"Shiftime", "Shiftime=0.0000000000"})) {
        // The rate comes from a Note in this program's form; any other Note
        // is the observer's own text and stays.
        const double spl = GetSecondsPerLine();
        if (Items.Values("Note").find("Sekunden") != std::string::npos)
            SetSecondsPerLine(spl);
        else
            SetShiftime(spl);
    }
    for (const NewItem& item : after)
        add(item);
    // Older headers have whole seconds only: a Time of "21:12:01" gives "21:12:01.00".
    if (Items.Values("TIME_OBS").empty()) {
        const std::string time = Items.Values("Time");
        InsertItem("TIME_OBS=" + (time.empty() ? std::string("00:00:00.00") : time + ".00"));
    }
    for (const NewItem& item : last)
        add(item);
}

// --- The kind line ---

namespace {

std::string KindLine(const TFileInfo& fi)
{
    return fi.Items.Count() > 0 ? fi.Items[0] : std::string();
}

// 1-based position of the camera type's end mark, 0 when there is none.
size_t CameraMark(const std::string& kind)
{
    // "Compressed" is looked for first because it stands before "Image" when both are present, and
    // the camera type ends before the earlier word.
    size_t p = kind.find("Compressed");
    if (p == std::string::npos)
        p = kind.find("Image");
    return p == std::string::npos ? 0 : p + 1;
}

} // namespace

std::string TFileInfo::GetCameraType() const
{
    if (!IsValid())
        return "Error";
    const std::string kind = KindLine(*this);
    const size_t p = CameraMark(kind);
    // Takes off the 1-based count and the blank before the mark: in "SBIG ST-7 Image" the mark is
    // 11, so 9 characters remain, "SBIG ST-7". A mark below 3 leaves no room for a type.
    return p < 3 ? std::string() : kind.substr(0, p - 2);
}

void TFileInfo::SetCameraType(const std::string& type)
{
    if (!IsValid())
        return;
    if (Items.Count() == 0)
        Items.Add("");
    std::string& kind = Items[0];
    const size_t p = CameraMark(kind);
    // The blank before the mark stays in the line, so the new type is passed without a closing
    // blank.
    if (p >= 3)
        kind.erase(0, p - 2);
    kind.insert(0, type);
}

bool TFileInfo::IsCompressed() const
{
    if (!IsValid())
        return false;
    return KindLine(*this).find("Compressed") != std::string::npos;
}

void TFileInfo::SetCompressed(bool compressed)
{
    if (!IsValid())
        return;
    if (Items.Count() == 0)
        Items.Add("");
    std::string& kind = Items[0];
    const size_t c = kind.find("Compressed");
    if (compressed && c == std::string::npos) {
        const size_t image = kind.find("Image");
        // The word goes in with a blank after it, giving "SBIG ST-7 Compressed Image"; the removal
        // below takes the same 11 characters. A line already in the wanted state is not changed.
        kind.insert(image == std::string::npos ? 0 : image, "Compressed ");
    } else if (!compressed && c != std::string::npos) {
        kind.erase(c, 11);
    }
}

// --- Typed items ---

void TFileInfo::SetFileVersion(int v)
{
    SetInt(*this, "File_version", v);
}
void TFileInfo::SetDataVersion(int v)
{
    SetInt(*this, "Data_version", v);
}
int TFileInfo::GetExposure() const
{
    // Strict: text that is no number raises the conversion error, as for Height and Width.
    // Background, Range and similar items return a substitute number instead, and -1 stands for an
    // object that is not valid.
    return IntStrict(*this, "Exposure", Trim::No, -1);
}
void TFileInfo::SetExposure(int v)
{
    SetInt(*this, "Exposure", v);
}
double TFileInfo::GetFocalLength() const
{
    return FloatItem(*this, Items, "Focal_length", Trim::No, -1);
}
void TFileInfo::SetFocalLength(double v)
{
    SetFixed(*this, Items, "Focal_length", v, 14, 3);
}
double TFileInfo::GetAperture() const
{
    return FloatItem(*this, Items, "Aperture", Trim::No, -1);
}
void TFileInfo::SetAperture(double v)
{
    SetFixed(*this, Items, "Aperture", v, 14, 4);
}
double TFileInfo::GetResponseFactor() const
{
    return FloatItem(*this, Items, "Response_factor", Trim::Yes, -1);
}
void TFileInfo::SetResponseFactor(double v)
{
    SetFixed(*this, Items, "Response_factor", v, 14, 3);
}
std::string TFileInfo::GetNote() const
{
    return TextItem(*this, Items, "Note");
}
void TFileInfo::SetNote(const std::string& v)
{
    SetText(*this, "Note", v);
}
int TFileInfo::GetBackground() const
{
    return IntOr(*this, "Background", Trim::Yes, 99, -1);
}
void TFileInfo::SetBackground(int v)
{
    SetInt(*this, "Background", v);
}
int TFileInfo::GetRange() const
{
    return IntOr(*this, "Range", Trim::Yes, 999, -1);
}
void TFileInfo::SetRange(int v)
{
    SetInt(*this, "Range", v);
}
int TFileInfo::GetHeight() const
{
    return IntStrict(*this, "Height", Trim::Yes, -1);
}
void TFileInfo::SetHeight(int v)
{
    SetInt(*this, "Height", v);
}
int TFileInfo::GetWidth() const
{
    return IntStrict(*this, "Width", Trim::Yes, -1);
}
void TFileInfo::SetWidth(int v)
{
    SetInt(*this, "Width", v);
}
std::string TFileInfo::GetDate() const
{
    return TextItem(*this, Items, "Date");
}
std::string TFileInfo::GetTime() const
{
    return TextItem(*this, Items, "Time");
}
// Changes only the whole-second time. SetTimeObs is the setter that keeps Time and TIME_OBS
// together.
void TFileInfo::SetTime(const std::string& v)
{
    SetText(*this, "Time", v);
}
void TFileInfo::SetExposureState(int v)
{
    SetInt(*this, "Exposure_state", v);
}
double TFileInfo::GetTemperature() const
{
    // No substitute is given for empty text, so it goes to the number conversion like any other
    // text. The same holds for the focal length, aperture, response factor, pixel sizes and gain.
    return FloatItem(*this, Items, "Temperature", Trim::Yes, -1);
}
void TFileInfo::SetTemperature(double v)
{
    SetFixed(*this, Items, "Temperature", v, 14, 2);
}
int TFileInfo::GetNumberExposures() const
{
    return IntOr(*this, "Number_exposures", Trim::Yes, 999, -1);
}
void TFileInfo::SetNumberExposures(int v)
{
    SetInt(*this, "Number_exposures", v);
}
int TFileInfo::GetEachExposure() const
{
    return IntOr(*this, "Each_exposure", Trim::Yes, 999, -1);
}
void TFileInfo::SetEachExposure(int v)
{
    SetInt(*this, "Each_exposure", v);
}
std::string TFileInfo::GetHistory() const
{
    return TextItem(*this, Items, "History");
}
void TFileInfo::SetHistory(const std::string& v)
{
    SetText(*this, "History", v);
}
std::string TFileInfo::GetObserver() const
{
    return TextItem(*this, Items, "Observer");
}
void TFileInfo::SetObserver(const std::string& v)
{
    SetText(*this, "Observer", v);
}
double TFileInfo::GetXPixelSize() const
{
    return FloatItem(*this, Items, "X_pixel_size", Trim::Yes, -1);
}
void TFileInfo::SetXPixelSize(double v)
{
    SetFixed(*this, Items, "X_pixel_size", v, 6, 4);
}
double TFileInfo::GetYPixelSize() const
{
    return FloatItem(*this, Items, "Y_pixel_size", Trim::Yes, -1);
}
void TFileInfo::SetYPixelSize(double v)
{
    SetFixed(*this, Items, "Y_pixel_size", v, 6, 4);
}
int TFileInfo::GetPedestal() const
{
    return IntOr(*this, "Pedestal", Trim::Yes, 999, -1);
}
void TFileInfo::SetPedestal(int v)
{
    SetInt(*this, "Pedestal", v);
}
double TFileInfo::GetEGain() const
{
    return FloatItem(*this, Items, "E_gain", Trim::Yes, -1);
}
void TFileInfo::SetEGain(double v)
{
    SetFixed(*this, Items, "E_gain", v, 6, 2);
}
std::string TFileInfo::GetUser1() const
{
    return TextItem(*this, Items, "User_1");
}
void TFileInfo::SetUser1(const std::string& v)
{
    SetText(*this, "User_1", v);
}
std::string TFileInfo::GetUser2() const
{
    return TextItem(*this, Items, "User_2");
}
void TFileInfo::SetUser2(const std::string& v)
{
    SetText(*this, "User_2", v);
}
std::string TFileInfo::GetUser3() const
{
    return TextItem(*this, Items, "User_3");
}
void TFileInfo::SetUser3(const std::string& v)
{
    SetText(*this, "User_3", v);
}
std::string TFileInfo::GetUser4() const
{
    return TextItem(*this, Items, "User_4");
}
void TFileInfo::SetUser4(const std::string& v)
{
    SetText(*this, "User_4", v);
}
std::string TFileInfo::GetFilter() const
{
    return TextItem(*this, Items, "Filter");
}
void TFileInfo::SetFilter(const std::string& v)
{
    SetText(*this, "Filter", v);
}
void TFileInfo::SetReadoutMode(int v)
{
    SetInt(*this, "Readout_mode", v);
}
int TFileInfo::GetTrackTime() const
{
    return IntOr(*this, "Track_time", Trim::Yes, 99, -1);
}
void TFileInfo::SetTrackTime(int v)
{
    SetInt(*this, "Track_time", v);
}
int TFileInfo::GetSatLevel() const
{
    return IntOr(*this, "Sat_level", Trim::Yes, 99999, -1);
}
void TFileInfo::SetSatLevel(int v)
{
    SetInt(*this, "Sat_level", v);
}

double TFileInfo::GetShiftime() const
{
    // An empty item reads as 0, which GetSecondsPerLine takes as "no rate here" and then looks in
    // the Note.
    static const double zero = 0;
    return FloatItem(*this, Items, "Shiftime", Trim::Yes, -1, &zero);
}

void TFileInfo::SetShiftime(double v)
{
    // Unlike the other setters, this one does not create the item: without a Shiftime value the
    // call has no effect.
    if (!IsValid() || Items.Values("Shiftime").empty())
        return;
    Items.SetValue("Shiftime", kp::FixedStr(v, 14, 14));
}

std::string TFileInfo::GetAnOtherNote() const
{
    return TextItem(*this, Items, "An_other_note");
}
void TFileInfo::SetAnOtherNote(const std::string& v)
{
    SetText(*this, "An_other_note", v);
}

double TFileInfo::GetDeclination() const
{
    // 1000 is the "not set" value of the default header, so an empty item and a default one read
    // alike.
    static const double unset = 1000;
    return FloatItem(*this, Items, "Declination", Trim::Yes, -1, &unset);
}

void TFileInfo::SetDeclination(double v)
{
    SetFixed(*this, Items, "Declination", v, 10, 10);
}

double TFileInfo::GetRightAscension() const
{
    static const double unset = 1000;
    // Tested here as well, because the error value -1 from FloatItem would otherwise be folded
    // into a plausible 359 degrees.
    if (!IsValid())
        return -1;
    return NormaliseRa(FloatItem(*this, Items, "Right_ascension", Trim::Yes, -1, &unset));
}

void TFileInfo::SetRightAscension(double v)
{
    // Folded before it is stored, so 370 is kept as 10, while 1000 stays as "not set".
    SetFixed(*this, Items, "Right_ascension", NormaliseRa(v), 10, 10);
}

std::string TFileInfo::GetTimeObs() const
{
    if (!IsValid())
        return "Error";
    const std::string t = Items.Values("TIME_OBS");
    return t.empty() ? Items.Values("Time") + ".00" : t;
}

void TFileInfo::SetTimeObs(const std::string& v)
{
    if (!IsValid())
        return;
    // TIME_OBS keeps the text as given; Time is derived from it, rounded to whole seconds.
    // "21:12:59.60" gives a Time of 21:13:00, and "23:59:59.70" gives 23:59:59, because the date
    // must not change here.
    Items.SetValue("TIME_OBS", v);
    TDateAndTime dt;
    CalcTime.ReadDateTimeObs(dt, Items.Values("Date"), v);
    if (dt.Hundredths >= 50) {
        int h = dt.Hour, m = dt.Minute, s = dt.Second + 1;
        if (s >= 60) {
            s = 0;
            ++m;
        }
        if (m >= 60) {
            m = 0;
            ++h;
        }
        // At the end of the day the seconds are cut rather than carried into the date.
        if (h < 24) {
            dt.Hour = static_cast<uint8_t>(h);
            dt.Minute = static_cast<uint8_t>(m);
            dt.Second = static_cast<uint8_t>(s);
        }
    }
    // The rounding is done, so the hundredths are cleared; otherwise WriteDateTime would round up
    // a second time for values above 50. The date it returns is not used.
    dt.Hundredths = 0;
    std::string date, time;
    CalcTime.WriteDateTime(dt, date, time);
    Items.SetValue("Time", time);
}

void TFileInfo::SetDate(const std::string& v)
{
    if (!IsValid())
        return;
    Items.SetValue("Date", v);
    // Only a User_4 that already carries the year mark is updated, so an observer's own text
    // stays. When it is updated, the whole item is replaced.
    if (Items.Values("User_4").find("Y2KYear=") == std::string::npos)
        return;
    const std::string t = kp::Trim(v);
    // The message does not stop the work: the short date is already stored, and a missing year
    // part counts as 0, which gives 2000.
    if (t.size() < 8)
        kp::ShowMessage(" Error reading Date ");
    int year;
    if (t.size() > 8) {
        // A longer year part: "100" is 2000 as the FITS date conversion
        // writes it, four digits are the year itself, others as two digits.
        const int n = kp::StrToIntDef(t.substr(6), 0);
        // "100" gives 2000, "2002" stays 2002, and "101" gives 101 + 1900 = 2001.
        year = n == 100 ? 2000 : n >= 1000 ? n : n >= 60 ? n + 1900 : n + 2000;
    } else {
        // The length test keeps substr from being asked for a position past the end. "12/06/01"
        // gives 2001 and a year of 98 gives 1998.
        const int yy = t.size() > 6 ? kp::StrToIntDef(t.substr(6, 2), 0) : 0;
        year = yy >= 60 ? yy + 1900 : yy + 2000;
    }
    Items.SetValue("User_4", "Y2KYear=" + kp::IntToStr(year));
}

std::string TFileInfo::GetKindImg() const
{
    return TextItem(*this, Items, "KindImg");
}
void TFileInfo::SetKindImg(const std::string& v)
{
    SetText(*this, "KindImg", v, false);
}
int TFileInfo::GetCCDHeight() const
{
    return IntOr(*this, "CCDHeight", Trim::No, 509, 0);
}
void TFileInfo::SetCCDHeight(int v)
{
    SetInt(*this, "CCDHeight", v, false);
}
int TFileInfo::GetRampStart() const
{
    return IntOr(*this, "RampStart", Trim::No, 0, 0);
}
void TFileInfo::SetRampStart(int v)
{
    SetInt(*this, "RampStart", v, false);
}
int TFileInfo::GetRampEnd() const
{
    return IntOr(*this, "RampEnd", Trim::No, 0, 0);
}
void TFileInfo::SetRampEnd(int v)
{
    SetInt(*this, "RampEnd", v, false);
}

std::string TFileInfo::GetObject() const
{
    // Object, Telescope, CROTA1, CROTA2, Comment6 and DRIFTSCN live in FitsItems.
    // WriteSbigFileInfo writes only Items, so these values do not reach an SBIG file.
    return TextItem(*this, FitsItems, "Object");
}
void TFileInfo::SetObject(const std::string& v)
{
    FitsItems.SetValue("Object", v);
}
std::string TFileInfo::GetTelescope() const
{
    return TextItem(*this, FitsItems, "Telescope");
}
void TFileInfo::SetTelescope(const std::string& v)
{
    FitsItems.SetValue("Telescope", v);
}

double TFileInfo::GetCrota1() const
{
    static const double zero = 0;
    return FloatItem(*this, FitsItems, "CROTA1", Trim::Yes, 0, &zero);
}

void TFileInfo::SetCrota1(long double v)
{
    SetFixed(*this, FitsItems, "CROTA1", v, 14, 12);
}

double TFileInfo::GetCrota2() const
{
    static const double zero = 0;
    return FloatItem(*this, FitsItems, "CROTA2", Trim::Yes, 0, &zero);
}

void TFileInfo::SetCrota2(long double v)
{
    SetFixed(*this, FitsItems, "CROTA2", v, 14, 12);
}
std::string TFileInfo::GetComment6() const
{
    return TextItem(*this, FitsItems, "Comment6");
}
void TFileInfo::SetComment6(const std::string& v)
{
    FitsItems.SetValue("Comment6", v);
}
std::string TFileInfo::GetDriftScan() const
{
    return TextItem(*this, FitsItems, "DRIFTSCN");
}
void TFileInfo::SetDriftScan(const std::string& v)
{
    FitsItems.SetValue("DRIFTSCN", v);
}

// --- Combined values ---

double TFileInfo::GetSecondsPerLine() const
{
    if (!IsValid())
        return -1;
    const double s = GetShiftime();
    // A positive Shiftime takes precedence over the Note. Otherwise the Note is tried, and without
    // a number there the 0 or negative Shiftime itself is returned, such as -999.
    if (s > 0)
        return s;
    const std::string note = Items.Values("Note");
    const size_t p = note.find("Sekunden");
    // The number starts 18 characters after the beginning of "Sekunden". The length test covers a
    // Note that ends before it, and the full Note goes along for the error message.
    if (p != std::string::npos && p + 18 < note.size())
        return static_cast<double>(FloatOf(*this, "Note", kp::Trim(note.substr(p + 18)), note));
    return s;
}

void TFileInfo::SetSecondsPerLine(double x)
{
    if (!IsValid())
        return;
    // Replaces the whole Note, which is why AddNewItems calls this only when the Note already
    // holds the rate.
    Items.SetValue("Note", kSeconds + kp::FloatToStr(x));
    SetShiftime(x);
}

double TFileInfo::GetRaBegin() const
{
    if (!IsValid())
        return -1;
    return static_cast<double>(GetRaAtLine(0));
}

void TFileInfo::SetRaBegin(double x)
{
    if (!IsValid())
        return;
    // Read before anything is stored: a Height that is no number raises its error here, with the
    // right ascension still unchanged.
    const int h = GetHeight();
    // A temporary centre for the calculation below. With 1000 rows of 0.001 degrees and x = 10,
    // row 1000 lies at 10.5; an image centred there has its row 0 at 10.
    SetRightAscension(x);
    // The geometry is linear in the row: row h seen from a centre at x is the
    // centre of an image whose row 0 is at x.
    SetRightAscension(static_cast<double>(GetRaAtLine(h)));
}

long double TFileInfo::GetImageSizeBytes() const
{
    if (!IsValid())
        return -1;
    // The cast comes before the first multiplication, so the product cannot overflow an int.
    return static_cast<long double>(GetHeight()) * GetWidth() * 2;
}

std::string TFileInfo::GetItem(const std::string& key) const
{
    if (!IsValid())
        return "Error";
    return Items.Values(key);
}

// Writes the bare text. The side effects of the typed setters, such as the year in User_4 after
// SetDate or the Time after SetTimeObs, do not happen here.
void TFileInfo::SetItem(const std::string& key, const std::string& value)
{
    if (!IsValid())
        return;
    Items.SetValue(key, value);
}

// --- The file name ---

bool TFileInfo::RefreshDataOffset(const kp::TFile& file)
{
    // An SBIG header has a fixed size, so there is nothing to look up.
    if (!IsFits)
        return true;
    const int64_t offset = TFitsFileInfo::DataOffsetOf(file);
    if (offset < 0)
        return false;
    // The size is held here and in FitsHeader, and both must agree. A failed lookup returns before
    // this point and leaves the old values.
    HeaderSize = static_cast<int>(offset);
    FitsHeader->HeaderSize = HeaderSize;
    return true;
}

// More than a rename: the extension also sets the kind, and the header size returns to that kind's
// default. A caller that knows the real size must set it afterwards, as TDerivedFile::WriteHeader
// does.
void TFileInfo::SetFileName(const std::string& name)
{
    FileName = name;
    const bool fits = IsFitsExtension(name);
    IsFits = fits ? 1 : 0;
    SetFitsDataFlag(fits ? 1 : 0);
    HeaderSize = fits ? kFitsDefaultHeaderSize : SbigHeaderSize;
}

std::string TFileInfo::GetPath() const
{
    return FolderOf(FileName);
}
void TFileInfo::SetPath(const std::string& folder)
{
    // The parts are joined without adding a separator, so folder must end with one. Like the other
    // setters of path parts, this changes the name alone; IsFits and HeaderSize stay as they were.
    FileName = folder + NameExtOf(FileName);
}
std::string TFileInfo::GetExt() const
{
    return ExtOf(FileName);
}
void TFileInfo::SetExt(const std::string& ext)
{
    // ext is expected with its dot, in the form GetExt returns.
    FileName = FolderOf(FileName) + GetName() + ext;
}
std::string TFileInfo::GetNameExt() const
{
    return NameExtOf(FileName);
}
void TFileInfo::SetNameExt(const std::string& nameExt)
{
    FileName = FolderOf(FileName) + nameExt;
}

std::string TFileInfo::GetName() const
{
    const std::string n = NameExtOf(FileName);
    // Cuts only the last extension: "field.1.st7" gives "field.1".
    return n.substr(0, n.size() - ExtOf(FileName).size());
}

void TFileInfo::SetName(const std::string& name)
{
    FileName = FolderOf(FileName) + name + ExtOf(FileName);
}

std::string TFileInfo::GetDrive() const
{
    return HasDrive(FileName) ? FileName.substr(0, 2) : std::string();
}

void TFileInfo::SetDrive(const std::string& drive)
{
    // A path without a drive (every path on this system) has none to replace.
    if (!HasDrive(FileName))
        return;
    const std::string folder = FolderOf(FileName);
    // The first two characters of the folder are the old drive, since the colon at index 1 counts
    // as a separator. With "D:", "C:/a/x.st7" becomes "D:/a/x.st7".
    FileName = drive + folder.substr(std::min<size_t>(2, folder.size())) + NameExtOf(FileName);
}
