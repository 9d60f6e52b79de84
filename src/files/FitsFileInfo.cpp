#include "files/FitsFileInfo.h"

#include "files/DerivedFile.h"
#include "files/FitsWcs.h"
#include "files/PixelKernels.h"
#include "files/RowPipeline.h"
#include "platform/Dialogs.h"
#include "platform/File.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <new>

namespace {

const char* const NumericKeys[] = {
    "SIMPLE",   "BITPIX",   "NAXIS",    "NAXIS1",   "NAXIS2",   "BZERO",    "BSCALE",   "EXPTIME",
    "EXPOSURE", "SNAPSHOT", "EACHSNAP", "PIXWIDTH", "PIXHEIGH", "RESMODE",  "CCD-TEMP", "RESPONSE",
    "GAIN",     "FOCALLEN", "APERTURE", "BACKGRND", "RANGE",    "PEDESTAL", "TRAKTIME", "DATAMAX",
    "SHIFTIME", "DECLINAT", "RIGHTACE", "CCDHEIGH", "RAMPSTAR", "RAMPEND",  "CRVAL1",   "CRVAL2",
    "CRPIX1",   "CRPIX2",   "CDELT1",   "CDELT2",   "CROTA1",   "CROTA2",   "EQUINOX",  "PC1_1",
    "PC1_2",    "PC2_1",    "PC2_2"};

const char* const StringKeys[] = {"OBJECT",   "DATE",     "DATE-OBS", "TIME-OBS", "ORIGIN",   "INSTRUME",
                                  "TELESCOP", "OBSERVER", "EXPSTATE", "FILTER",   "KINDIMG",  "DRIFTSCN",
                                  "CTYPE1",   "CTYPE2",   "OBJCTRA",  "OBJCTDEC"};

const char* const MandatoryKeys[] = {"SIMPLE", "BITPIX", "NAXIS", "NAXIS1", "NAXIS2"};

// Cards the header writer sets: each is written once, as a value card, so
// that no kept card can stand in front of it.
const char* const WriterKeys[] = {"SIMPLE", "BITPIX", "NAXIS",  "NAXIS1", "NAXIS2", "BZERO",  "BSCALE", "CTYPE1",
                                  "CTYPE2", "CRVAL1", "CRVAL2", "CRPIX1", "CRPIX2", "CDELT1", "CDELT2", "PC1_1",
                                  "PC1_2",  "PC2_1",  "PC2_2",  "CROTA1", "CROTA2", "EQUINOX"};

const char* const DefaultComments[][2] = {
    {"SIMPLE", "this file conforms to the FITS standard"},
    {"BITPIX", " it consists of 16 -bit 2s complement integers"},
    {"NAXIS", " the data is an image(two-dimensional)"},
    {"NAXIS1", " width of the image in pixels "},
    {"NAXIS2", " height of the image in pixels "},
    {"OBJECT", "subject of this image "},
    {"DATE-OBS", " UT date of integration "},
    {"TIME-OBS", " UT time "},
    {"INSTRUME", " Camera Type "},
    {"TELESCOP", " telescope used to take this image "},
    {"OBSERVER", " name of the observer "},
    {"BZERO", " pixel_value=BZERO+BSCALE*array_value"},
    {"BSCALE", " pixel_value=BZERO+BSCALE*array_value"},
    {"ORIGIN", " software to take this image "},
    {"EXPTIME", " effective exposure time "},
    {"EXPOSURE", " effective exposure time "},
    {"SNAPSHOT", " number of exposures "},
    {"EACHSNAP", " each exposure "},
    {"PIXWIDTH", " in mm "},
    {"PIXHEIGH", " in mm "},
    {"CCD-TEMP", " temperature of the CCD in Celsius "},
    {"RESPONSE", " response faktor "},
    {"GAIN", " e-gain "},
    {"FOCALLEN", " in inch "},
    {"APERTURE", "in  square_inch "},
    {"FILTER", " filter used "},
    {"BACKGRND", " to display the image "},
    {"RANGE", " to display the image "},
    {"DATAMAX", " max value in the data "},
    {"SHIFTIME", " interval to read out one line "},
    {"DECLINAT", " center of the image "},
    {"RIGHTACE", " center of the image "},
    {"KINDIMG", " kind of image:standard, drift scan ... "},
    {"CCDHEIGH", " number of lines on the CCD "},
    {"RAMPSTAR", " ramping, lines at the start of the image "},
    {"RAMPEND", " ramping, lines at the end of the image "},
    {"CTYPE1", " RA  - plate carree projection "},
    {"CTYPE2", " DEC - plate carree projection "},
    {"CRVAL1", " RA  in decimal degrees."},
    {"CRVAL2", " DEC in decimal degrees. "},
    {"CRPIX1", "  X pixel reference point  "},
    {"CRPIX2", "  Y pixel reference point  "},
    {"CDELT1", " Y degrees per pixel "},
    {"CDELT2", " X degrees per pixel "},
    {"CROTA1", " rotation of the axis "},
    {"CROTA2", " rotation of the axis "},
    {"DRIFTSCN", " SHIFTIME increases in ... direction "},
};

const char CommentLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

template <size_t N>
bool InList(const char* const (&list)[N], const std::string& key)
{
    for (const char* k : list)
        if (key == k)
            return true;
    return false;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string Card80(std::string text)
{
    text.resize(80, ' ');
    return text;
}

std::string PadRight(std::string s, size_t n)
{
    if (s.size() < n)
        s.resize(n, ' ');
    return s;
}

// A FITS integer, real (E or D exponent) or logical, as it may stand unquoted.
bool IsBareValue(const std::string& text)
{
    const std::string v = kp::Trim(text);
    if (v == "T" || v == "F")
        return true;
    size_t i = 0;
    if (i < v.size() && (v[i] == '+' || v[i] == '-'))
        ++i;
    size_t digits = 0;
    bool dot = false;
    for (; i < v.size(); ++i) {
        if (v[i] >= '0' && v[i] <= '9')
            ++digits;
        else if (v[i] == '.' && !dot)
            dot = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < v.size() && (v[i] == 'E' || v[i] == 'e' || v[i] == 'D' || v[i] == 'd')) {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-'))
            ++i;
        size_t ed = 0;
        for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
            ++ed;
        if (ed == 0)
            return false;
    }
    return i == v.size();
}

bool FitsNumber(const std::string& text, long double& out)
{
    if (!IsBareValue(text))
        return false;
    std::string v = kp::Trim(text);
    if (v == "T" || v == "F")
        return false;
    for (char& c : v)
        if (c == 'D' || c == 'd')
            c = 'E';
    return kp::TryStrToFloat(v, out);
}

// Values the same for a reader: equal text, equal but for trailing blanks, or
// the same number.
bool SameValue(const std::string& a, const std::string& b)
{
    if (a == b || kp::TrimRight(a) == kp::TrimRight(b))
        return true;
    long double x, y;
    return FitsNumber(a, x) && FitsNumber(b, y) && x == y;
}

// COMMENT1, COMMENT2, ...: the program's own items, read back by their place.
bool NumberedComment(const std::string& upper)
{
    return upper.size() > 7 && upper.compare(0, 7, "COMMENT") == 0 && kp::AllDigits(upper, 7, upper.size());
}

bool Printable(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Only printable ASCII may stand in a card.
std::string Ascii(const std::string& s, bool& replaced)
{
    std::string r = s;
    for (char& c : r) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E) {
            c = '?';
            replaced = true;
        }
    }
    return r;
}

// The quoted form of a string value, split over CONTINUE cards when it does
// not fit one card. Doubled quotes are never split.
std::string QuotedCards(const std::string& key8, const std::string& value, const std::string& comment)
{
    std::vector<std::string> tokens;
    for (char c : value)
        tokens.push_back(c == '\'' ? std::string("''") : std::string(1, c));
    size_t total = 0;
    for (auto& t : tokens)
        total += t.size();
    std::string first = key8 + "= '";
    if (total <= 68) {
        std::string card = first;
        for (auto& t : tokens)
            card += t;
        card += "'";
        if (!comment.empty())
            card = PadRight(card, 36) + " /" + comment;
        return Card80(card.substr(0, std::min<size_t>(card.size(), 80)));
    }
    std::string out;
    std::string card = first;
    size_t room = 67; // leaves space for '&' and the closing quote
    size_t i = 0;
    while (i < tokens.size()) {
        size_t rest = 0;
        for (size_t k = i; k < tokens.size(); ++k)
            rest += tokens[k].size();
        if (rest <= room + 1) {
            for (; i < tokens.size(); ++i)
                card += tokens[i];
            card += "'";
            if (!comment.empty() && card.size() + 3 + comment.size() <= 80)
                card += " / " + comment;
            out += Card80(card);
            return out;
        }
        size_t used = 0;
        while (i < tokens.size() && used + tokens[i].size() <= room) {
            card += tokens[i];
            used += tokens[i].size();
            ++i;
        }
        card += "&'";
        out += Card80(card);
        card = "CONTINUE  '";
    }
    card += "'";
    out += Card80(card);
    return out;
}

struct CardText {
    std::string keyword; // columns 1-8, trimmed
    bool valueCard;      // '=' in column 9
};

CardText Keyword(const char* card)
{
    CardText t;
    t.keyword = kp::Trim(std::string(card, 8));
    t.valueCard = card[8] == '=';
    return t;
}

// Where the value field of a card starts: behind "= " or "=" in column 9, or
// behind "= " directly after a keyword shorter than 8 characters ("BZERO= 0"),
// which other readers take for a value card as well; 0 for no value card.
size_t ValueStart(const char* card)
{
    if (card[8] == '=')
        return card[9] == ' ' ? 10 : 9;
    const char* eq = static_cast<const char*>(std::memchr(card, '=', 8));
    if (!eq || eq == card || eq[1] != ' ')
        return 0;
    const bool word = std::all_of(card, eq, [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
               ch == '_';
    });
    return word ? static_cast<size_t>(eq - card) + 2 : 0;
}

// The value field of a value card: a quoted string (doubled quotes undone) or
// a token, then an optional comment after '/'.
void ParseValue(const char* card, TFitsFileInfo::Card& c)
{
    const size_t start = ValueStart(card);
    const std::string field(card + start, 80 - start);
    size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    if (i < field.size() && field[i] == '\'') {
        c.quoted = true;
        std::string v;
        ++i;
        bool closed = false;
        while (i < field.size()) {
            if (field[i] == '\'') {
                if (i + 1 < field.size() && field[i + 1] == '\'') {
                    v += '\'';
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            v += field[i++];
        }
        if (!closed)
            v = kp::TrimRight(v);
        c.value = v;
        const size_t slash = field.find('/', i);
        if (slash != std::string::npos)
            c.comment = kp::Trim(field.substr(slash + 1));
        return;
    }
    const size_t slash = field.find('/');
    const std::string part = field.substr(0, slash);
    c.value = kp::Trim(part);
    // A blank value stays blank rather than empty, so the card keeps a line.
    if (c.value.empty())
        c.value = part;
    if (slash != std::string::npos)
        c.comment = kp::Trim(field.substr(slash + 1));
}

bool IsEndCard(const char* card) { return std::memcmp(card, "END     ", 8) == 0; }

using ReadFn = std::function<int64_t(int64_t offset, char* buffer, size_t count)>;

enum class HeaderScan { Ok, Short, NotFits, NoEnd };

// A card that can stand in a header: all zero bytes (skipped, as some writers
// pad with them), or a keyword field of printable ASCII.
bool HeaderCard(const char* card)
{
    if (card[0] == 0)
        return std::all_of(card, card + 80, [](char ch) { return ch == 0; });
    return std::all_of(card, card + 8, [](char ch) { return ch >= 0x20 && ch <= 0x7E; });
}

// The rest of the block behind END is fill (blanks or zero bytes); pixel data
// that happens to hold END's 80 bytes is not.
bool FillOnly(const char* from, const char* to)
{
    return std::all_of(from, to, [](char ch) { return ch == ' ' || ch == 0; });
}

// The header blocks at the start of a file, up to the block holding END. A
// card that is no header card ends the search: the blocks behind it are data.
HeaderScan ScanHeader(const ReadFn& read, std::string& header)
{
    header.clear();
    char block[TFitsFileInfo::BlockSize];
    for (int b = 0; b < TFitsFileInfo::MaxHeaderBlocks; ++b) {
        if (read(int64_t(b) * TFitsFileInfo::BlockSize, block, sizeof block) != int64_t(sizeof block))
            return b == 0 ? HeaderScan::Short : HeaderScan::NoEnd;
        if (b == 0 && std::memcmp(block, "SIMPLE  =", 9) != 0)
            return HeaderScan::NotFits;
        header.append(block, sizeof block);
        for (int k = 0; k < 36; ++k) {
            const char* card = block + k * 80;
            if (card[0] != 0 && IsEndCard(card))
                return FillOnly(card + 8, block + sizeof block) ? HeaderScan::Ok : HeaderScan::NoEnd;
            if (!HeaderCard(card))
                return HeaderScan::NoEnd;
        }
    }
    return HeaderScan::NoEnd;
}

const std::string& NotFitsMessage()
{
    static const std::string m = " Not a FITS file, the first card is not SIMPLE ";
    return m;
}

const std::string& NoEndMessage()
{
    static const std::string m = " Can not read File, no END card in the FITS header ";
    return m;
}

std::string Shown(const std::string& value) { return value.empty() ? std::string("missing") : value; }

// The refusals that protect 16-bit two-axis images; "" when the header is one.
std::string FormatRefusal(const kp::TStringList& keys)
{
    const std::string bitpix = kp::Trim(keys.Values("BITPIX"));
    if (kp::StrToIntDef(bitpix, 0) != 16)
        return " Can only read 16 bit FITS files, BITPIX is " + Shown(bitpix) + " ";
    const std::string naxis = kp::Trim(keys.Values("NAXIS"));
    if (kp::StrToIntDef(naxis, 0) != 2)
        return " NAXIS is " + Shown(naxis) + " , can only read FITS images with NAXIS 2 ";
    return "";
}

} // namespace

TFitsFileInfo::TFitsFileInfo() : CardBuffer(5760, 0) {}

TFitsFileInfo::TFitsFileInfo(const TFitsFileInfo& other) { *this = other; }

TFitsFileInfo& TFitsFileInfo::operator=(const TFitsFileInfo& other)
{
    if (this == &other) {
        kp::ShowMessage(" Self Assignment in TFitsFileInfo& TFitsFileInfo::operator=(TFitsFileInfo& FI)   // ? \n"
                        " can be ignored ");
        return *this;
    }
    CardBuffer.assign(5760, 0);
    std::copy_n(other.CardBuffer.begin(), std::min<size_t>(5760, other.CardBuffer.size()), CardBuffer.begin());
    KeyValues = other.KeyValues;
    KeyComments = other.KeyComments;
    cardsRead_ = other.cardsRead_;
    HeaderSize = other.HeaderSize;
    Bzero = other.Bzero;
    Bscale = other.Bscale;
    FitsDataFlag = other.FitsDataFlag;
    HeaderState = other.HeaderState;
    Simple = other.Simple;
    return *this;
}

void TFitsFileInfo::Clear()
{
    Bzero = 32768;
    Bscale = 1;
    Simple = 1;
    HeaderState = 0;
    CardBuffer.assign(5760, 0);
    KeyValues.Clear();
    KeyComments.Clear();
    AllocFailed = 0;
    HeaderSize = 5760;
    cardsRead_.clear();
}

std::vector<TFitsFileInfo::Card> TFitsFileInfo::ParseCards(const char* data, size_t size, bool* endSeen)
{
    std::vector<Card> cards;
    int nLettered = 0, nComment = 0, nHistory = 0, nBlank = 0;
    if (endSeen)
        *endSeen = false;
    const size_t n = size / 80;
    for (size_t k = 0; k < n; ++k) {
        const char* card = data + k * 80;
        if (card[0] == 0)
            continue;
        CardText t = Keyword(card);
        Card c;
        const size_t valueStart = ValueStart(card);
        if (valueStart > 0 && card[8] != '=') {
            t.keyword = std::string(card, valueStart - 2);
            t.valueCard = true;
        }
        // Only the standard form is written back as read: a card that readers
        // take in different ways is written anew.
        c.standard = !t.valueCard || (valueStart == 10 && t.keyword == kp::UpperCase(t.keyword) &&
                                      std::string(card, 8) == PadRight(t.keyword, 8));
        // Any other value indicator in columns 1-8 ("BZERO  =" with blanks
        // before it): no value card, and a name the lists cannot hold; it is
        // kept as commentary.
        std::string commentary;
        if (!t.valueCard && t.keyword.find('=') != std::string::npos) {
            c.key = kp::UpperCase(kp::Trim(t.keyword.substr(0, t.keyword.find('='))));
            c.standard = false;
            commentary = Card80("COMMENT " + kp::Trim(std::string(card, 72)));
            card = commentary.data();
            t = Keyword(card);
        } else {
            c.key = kp::UpperCase(t.keyword);
        }
        c.raw.assign(card, 80);
        const std::string text9 = std::string(card + 8, 72);
        if (t.keyword == "COMMENT") {
            if (card[8] == ',') {
                ++nLettered;
                c.name = nLettered < 50 ? std::string("COMMENT") + CommentLetters[nLettered - 1]
                                        : "COMMENTA" + std::to_string(nLettered);
            } else {
                c.name = "COMMENT" + std::to_string(++nComment);
            }
            c.value = kp::Trim(text9);
        } else if (t.keyword == "HISTORY") {
            c.name = "HISTORY" + std::to_string(++nHistory);
            c.value = kp::Trim(text9);
        } else if (t.keyword.empty()) {
            c.name = "BLank" + std::to_string(++nBlank);
            c.value = kp::Trim(text9);
        } else if (t.keyword == "END" && IsEndCard(card)) {
            c.name = "END";
            cards.push_back(std::move(c));
            if (endSeen)
                *endSeen = true;
            break;
        } else if (t.valueCard) {
            c.name = t.keyword;
            c.valueCard = true;
            ParseValue(card, c);
            // A long string goes on in CONTINUE cards while it ends with '&'.
            while (c.quoted && k + 1 < n) {
                const std::string head = kp::TrimRight(c.value);
                if (head.empty() || head.back() != '&')
                    break;
                const char* next = data + (k + 1) * 80;
                if (std::memcmp(next, "CONTINUE  ", 10) != 0)
                    break;
                Card part;
                std::string fake(next, 80);
                fake[8] = '=';
                fake[9] = ' ';
                ParseValue(fake.data(), part);
                if (!part.quoted)
                    break;
                c.value = head.substr(0, head.size() - 1) + part.value;
                if (c.comment.empty())
                    c.comment = part.comment;
                c.raw.append(next, 80);
                ++k;
            }
        } else {
            // Cards without a value indicator (CONTINUE, HIERARCH, free text).
            c.name = t.keyword;
            c.value = kp::Trim(text9);
        }
        cards.push_back(std::move(c));
    }
    return cards;
}

int TFitsFileInfo::LoadFileInfo(const std::string& fileName) { return Load(fileName, nullptr); }

int TFitsFileInfo::LoadFromBytes(const std::string& bytes) { return Load("", &bytes); }

int TFitsFileInfo::Load(const std::string& fileName, const std::string* bytes)
{
    // Every read starts from a new header, so nothing of an earlier file stays.
    Clear();
    kp::TFile file;
    ReadFn read;
    if (bytes) {
        read = [bytes](int64_t offset, char* buffer, size_t count) -> int64_t {
            if (offset < 0 || static_cast<uint64_t>(offset) >= bytes->size())
                return 0;
            const size_t n = std::min(count, bytes->size() - static_cast<size_t>(offset));
            std::memcpy(buffer, bytes->data() + offset, n);
            return static_cast<int64_t>(n);
        };
    } else {
        if (!file.Open(fileName, kp::TFile::Mode::Read)) {
            kp::ShowMessage(kp::OpenFailureText(fileName, "Can not open File"));
            return -1;
        }
        read = [&file](int64_t offset, char* buffer, size_t count) { return file.ReadAt(offset, buffer, count); };
    }
    std::string header;
    const HeaderScan scan = ScanHeader(read, header);
    file.Close();
    if (scan != HeaderScan::Ok) {
        kp::ShowMessage(scan == HeaderScan::Short     ? std::string(" Can not read File")
                        : scan == HeaderScan::NotFits ? NotFitsMessage()
                                                      : NoEndMessage());
        return -1;
    }
    try {
        cardsRead_ = ParseCards(header.data(), header.size());
        for (const Card& c : cardsRead_) {
            KeyValues.Add(c.name + "=" + c.value);
            KeyComments.Add(c.name + "=" + c.comment);
        }
    } catch (const std::bad_alloc&) {
        Clear();
        kp::ShowMessage(" Error allocating Memory in TFitsFileInfo::LoadFileInfo ");
        return -1;
    }
    HeaderSize = static_cast<int>(header.size());
    if (Check() != 0) {
        Clear();
        return -1;
    }
    HeaderState = 3;
    return 0;
}

int64_t TFitsFileInfo::DataOffsetOf(const kp::TFile& file)
{
    std::string header;
    const ReadFn read = [&file](int64_t offset, char* buffer, size_t count) {
        return file.ReadAt(offset, buffer, count);
    };
    if (ScanHeader(read, header) != HeaderScan::Ok)
        return -1;
    return static_cast<int64_t>(header.size());
}

int TFitsFileInfo::Check()
{
    long double v;
    const std::string bzero = kp::Trim(KeyValues.Values("BZERO"));
    Bzero = FitsNumber(bzero, v) ? static_cast<double>(v) : 0.0;
    const std::string bscale = kp::Trim(KeyValues.Values("BSCALE"));
    Bscale = FitsNumber(bscale, v) ? static_cast<double>(v) : 1.0;
    Simple = kp::Trim(KeyValues.Values("SIMPLE")) == "T" ? 1 : 0;

    const std::string refusal = FormatRefusal(KeyValues);
    if (!refusal.empty()) {
        kp::ShowMessage(refusal);
        return -1;
    }
    // Sizes that later become buffer sizes: at least one pixel, and a row
    // whose byte count fits an int.
    const std::string w = kp::Trim(KeyValues.Values("NAXIS1"));
    const std::string h = kp::Trim(KeyValues.Values("NAXIS2"));
    const int width = kp::StrToIntDef(w, 0);
    const int height = kp::StrToIntDef(h, 0);
    if (width < 1 || width > MaxWidth || height < 1 ||
        static_cast<long double>(width) * height * 2 > MaxImageBytes) {
        kp::ShowMessage(" Not a possible image size in the FITS header: NAXIS1 " + Shown(w) + ", NAXIS2 " +
                        Shown(h) + " ");
        return -1;
    }
    if (Bscale != 1)
        kp::ShowMessage(" BSCALE is " + bscale + " , the pixel values are shown without it ");
    return 0;
}

bool TFitsFileInfo::StandardScaling() const
{
    if (Bscale != 1)
        return false;
    int bzero = 0, bscale = 0;
    for (const Card& c : cardsRead_) {
        if (c.key != "BZERO" && c.key != "BSCALE")
            continue;
        if (!c.standard || !c.valueCard)
            return false;
        ++(c.key == "BZERO" ? bzero : bscale);
    }
    return bzero <= 1 && bscale <= 1;
}

void TFitsFileInfo::SetDefaultComments()
{
    KeyComments.Clear();
    for (const auto& c : DefaultComments)
        KeyComments.Add(std::string(c[0]) + "=" + c[1]);
}

namespace {

// The card text of one list line that is not written back as read.
std::string FormatCard(const std::string& name, const std::string& rawValue, const std::string& rawComment,
                       const TFitsFileInfo::Card* original, bool& replaced)
{
    const std::string value = Ascii(rawValue, replaced);
    const std::string comment = Ascii(rawComment, replaced);
    if (StartsWith(name, "COMMENT"))
        return Card80(("COMMENT " + value).substr(0, std::min<size_t>(80, 8 + value.size())));
    if (StartsWith(name, "HISTORY"))
        return Card80(("HISTORY " + value).substr(0, std::min<size_t>(80, 8 + value.size())));
    if (StartsWith(name, "BLank"))
        return Card80(("        " + value).substr(0, std::min<size_t>(80, 8 + value.size())));
    std::string key8 = kp::UpperCase(Ascii(name, replaced)).substr(0, 8);
    key8 = PadRight(key8, 8);
    if (original && !original->valueCard) {
        const std::string t = key8 + "  " + value;
        return Card80(t.substr(0, std::min<size_t>(80, t.size())));
    }
    const bool bare = IsBareValue(value);
    if (InList(NumericKeys, name) && bare) {
        std::string v = kp::Trim(value);
        std::string t = key8 + "= " + (v.size() < 20 ? std::string(20 - v.size(), ' ') + v : v);
        if (!comment.empty())
            t = PadRight(t, 30) + " /" + comment;
        return Card80(t.substr(0, std::min<size_t>(80, t.size())));
    }
    if (InList(StringKeys, name) || InList(NumericKeys, name) || (original && original->quoted) || !bare)
        return QuotedCards(key8, value, comment);
    std::string t = key8 + "= " + kp::Trim(value);
    if (!comment.empty())
        t = PadRight(t, 36) + " /" + comment;
    return Card80(t.substr(0, std::min<size_t>(80, t.size())));
}

} // namespace

std::string TFitsFileInfo::BuildHeader(std::string& replaced, std::string& leftOut) const
{
    // Cards read, by name, in file order; each is matched to one line at most.
    std::map<std::string, std::vector<size_t>> byName;
    for (size_t i = 0; i < cardsRead_.size(); ++i)
        byName[kp::UpperCase(cardsRead_[i].name)].push_back(i);
    std::vector<bool> used(cardsRead_.size(), false);
    // The comment of a keyword: its first line in KeyComments.
    std::map<std::string, std::string> comments;
    for (int i = 0; i < KeyComments.Count(); ++i)
        comments.emplace(kp::UpperCase(KeyComments.Names(i)), KeyComments.ValueFromIndex(i));
    auto commentOf = [&](const std::string& upper) {
        auto c = comments.find(upper);
        return c == comments.end() ? std::string() : c->second;
    };

    auto cardOf = [&](const std::string& name, const std::string& given) -> std::string {
        const std::string upper = kp::UpperCase(name);
        std::string value = given;
        if (UncarriedValue(upper, value)) {
            leftOut += (leftOut.empty() ? "" : ", ") + name;
            // A numbered comment is read back by its place: it stays, bare,
            // so that those after it keep theirs.
            if (!NumberedComment(upper))
                return "";
            value.clear();
        }
        const Card* original = nullptr;
        auto it = byName.find(upper);
        const bool writerKey = InList(WriterKeys, upper);
        if (it != byName.end()) {
            const std::string comment = kp::Trim(commentOf(upper));
            const bool sameComment = comment == kp::Trim(cardsRead_[it->second.front()].comment);
            for (size_t i : it->second)
                if (!used[i] && sameComment && cardsRead_[i].standard && SameValue(cardsRead_[i].value, value) &&
                    (cardsRead_[i].valueCard || !writerKey) && Printable(cardsRead_[i].raw)) {
                    used[i] = true;
                    return cardsRead_[i].raw;
                }
            for (size_t i : it->second)
                if (!used[i]) {
                    used[i] = true;
                    if (cardsRead_[i].valueCard || !writerKey)
                        original = &cardsRead_[i];
                    break;
                }
        }
        bool bad = false;
        std::string card = FormatCard(name, value, commentOf(upper), original, bad);
        if (bad)
            replaced += (replaced.empty() ? "" : ", ") + name;
        return card;
    };

    const auto& lines = KeyValues.Lines();
    std::vector<bool> done(lines.size(), false);
    std::string out;
    std::vector<std::string> writerKeysDone;
    // The mandatory keywords lead in their fixed order, wherever the list has them.
    for (const char* key : MandatoryKeys) {
        const int i = KeyValues.IndexOfName(key);
        if (i >= 0) {
            out += cardOf(KeyValues.Names(i), KeyValues.ValueFromIndex(i));
            done[static_cast<size_t>(i)] = true;
            writerKeysDone.push_back(key);
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (done[i])
            continue;
        const int k = static_cast<int>(i);
        if (lines[i].find('=') == std::string::npos)
            continue;
        const std::string name = KeyValues.Names(k);
        const std::string upper = kp::UpperCase(name);
        if (InList(WriterKeys, upper)) {
            // A second card of such a name would contradict the first.
            if (std::find(writerKeysDone.begin(), writerKeysDone.end(), upper) != writerKeysDone.end())
                continue;
            writerKeysDone.push_back(upper);
        }
        // END goes last; checksums would no longer match what is written;
        // empty blank cards are filling, made anew for the size written.
        if (kp::SameText(name, "END") || kp::SameText(name, "CHECKSUM") || kp::SameText(name, "DATASUM"))
            continue;
        if (StartsWith(name, "BLank") && kp::Trim(KeyValues.ValueFromIndex(k)).empty())
            continue;
        out += cardOf(name, KeyValues.ValueFromIndex(k));
    }
    // Long strings need their convention named, or readers warn.
    bool continued = false, named = false;
    for (size_t at = 0; at < out.size(); at += 80) {
        continued = continued || out.compare(at, 10, "CONTINUE  ") == 0;
        named = named || out.compare(at, 9, "LONGSTRN=") == 0;
    }
    if (continued && !named)
        out += Card80("LONGSTRN= 'OGIP 1.0'           / The OGIP long string convention may be used.");
    return out;
}

namespace {

// The header ends with the block that holds END: blank cards go before END so
// that it is the last card of `size` bytes.
std::string Assemble(const std::string& body, size_t size)
{
    std::string h = body;
    h.resize(size - 80, ' ');
    return h + Card80("END");
}

// The blocks in which a file is streamed into its replacement, as the calibration streams its rows.
constexpr size_t StreamBlockBytes = 256 << 10;

size_t BlocksFor(size_t bodyBytes) { return (bodyBytes + 80 + TFitsFileInfo::BlockSize - 1) / TFitsFileInfo::BlockSize; }

} // namespace

int TFitsFileInfo::RequiredHeaderSize() const
{
    std::string replaced, leftOut;
    const size_t blocks = std::max<size_t>(2, BlocksFor(BuildHeader(replaced, leftOut).size()));
    return static_cast<int>(blocks * BlockSize);
}

int TFitsFileInfo::SaveFileInfo(const std::string& fileName, int64_t dataOffset)
{
    if (HeaderState != 3)
        SetDefaultComments();
    std::string header, replaced, leftOut;
    try {
        header = BuildHeader(replaced, leftOut);
    } catch (const std::bad_alloc&) {
        kp::ShowMessage(" Error allocating Memory in int TFitsFileInfo::SaveFileInfo(const AnsiString &FileName) ");
        AllocFailed = 1;
        return -1;
    }
    const std::string refusal = FormatRefusal(KeyValues);
    if (!refusal.empty()) {
        kp::ShowMessage(refusal);
        return -1;
    }

    kp::TFile file;
    if (!file.Open(fileName, kp::TFile::Mode::ReadWrite)) {
        kp::ShowMessage(kp::OpenFailureText(fileName, "Can not open File"));
        return -1;
    }
    const int64_t fileSize = file.Size();
    // Where the pixels are: behind the header the file already has, or, in a
    // new file, where its writer put them.
    int64_t offset = dataOffset >= 0 ? dataOffset : HeaderSize;
    std::string onDisk;
    const HeaderScan scan =
        ScanHeader([&file](int64_t o, char* b, size_t n) { return file.ReadAt(o, b, n); }, onDisk);
    if (scan == HeaderScan::Ok) {
        offset = static_cast<int64_t>(onDisk.size());
        // Never redefine the data of an image this program cannot read.
        kp::TStringList diskKeys;
        for (const Card& c : ParseCards(onDisk.data(), onDisk.size()))
            diskKeys.Add(c.name + "=" + c.value);
        const std::string diskRefusal = FormatRefusal(diskKeys);
        if (!diskRefusal.empty()) {
            kp::ShowMessage(diskRefusal);
            return -1;
        }
    } else if (scan == HeaderScan::NoEnd) {
        kp::ShowMessage(NoEndMessage());
        return -1;
    }

    const int64_t needed = static_cast<int64_t>(BlocksFor(header.size())) * BlockSize;
    if (needed <= offset && offset % BlockSize == 0) {
        header = Assemble(header, static_cast<size_t>(offset));
        CardBuffer.assign(header.begin(), header.end());
        if (!file.WriteExactAt(0, header.data(), header.size())) {
            kp::ShowMessage(" Error writing File");
            return -1;
        }
        const int64_t size = file.Size();
        const int64_t pad = (BlockSize - size % BlockSize) % BlockSize;
        if (pad > 0) {
            const std::string zeros(static_cast<size_t>(pad), '\0');
            if (!file.WriteExactAt(size, zeros.data(), zeros.size())) {
                kp::ShowMessage(" Error writing File");
                return -1;
            }
        }
        HeaderSize = static_cast<int>(offset);
    } else {
        // The header needs more room than lies before the pixels: the whole file
        // is written anew and takes the original's place (kp::TAtomicFile says
        // how for a linked one), the rows read ahead and written behind as the
        // calibration streams them.
        header = Assemble(header, static_cast<size_t>(std::max<int64_t>(2 * BlockSize, needed)));
        TDerivedFile out(fileName);
        if (!out.Append(header.data(), header.size()) ||
            StreamInto(file, offset, fileSize - offset, StreamBlockBytes, {}, out) != TRowPipeline::Done ||
            !out.PadTo(BlockSize)) {
            kp::ShowMessage(out.FailureText(" Error writing File"));
            return -1;
        }
        file.Close();
        if (!out.Commit(true)) {
            kp::ShowMessage(out.FailureText(" Error writing File"));
            return -1;
        }
        CardBuffer.assign(header.begin(), header.end());
        HeaderSize = static_cast<int>(header.size());
    }
    if (!leftOut.empty())
        kp::ShowMessage(" Cards that a FITS header can not hold were left out: " + leftOut + " ");
    if (!replaced.empty())
        kp::ShowMessage(" Characters that a FITS header can not hold were replaced by ? in: " + replaced + " ");
    return 0;
}

uint16_t TFitsFileInfo::OffsetWord() const
{
    if (!std::isfinite(Bzero))
        return 0;
    const double t = std::fmod(std::trunc(Bzero), 65536.0);
    return static_cast<uint16_t>(static_cast<int32_t>(t) & 0xFFFF);
}

void TFitsFileInfo::FitsToHost(uint16_t* buffer, int64_t lengthBytes) const
{
    if (!FitsDataFlag || !buffer || lengthBytes < 2)
        return;
    // Below 0 is no value of this program's pixels: such a pixel is 0.
    FitsWordsToHost(buffer, lengthBytes / 2, OffsetWord(), SignedPixels());
}

int64_t TFitsFileInfo::CountNegative(const void* rows, int64_t lengthBytes)
{
    // The sign bit is the high bit of the first (big-endian) byte of a word.
    const unsigned char* p = static_cast<const unsigned char*>(rows);
    int64_t count = 0;
    for (int64_t i = 0; i + 1 < lengthBytes; i += 2)
        count += p[i] >> 7;
    return count;
}

void TFitsFileInfo::HostToFits(uint16_t* buffer, int64_t lengthBytes) const
{
    if (!buffer || lengthBytes < 2)
        return;
    HostWordsToFits(buffer, lengthBytes / 2, OffsetWord());
}

void TFitsFileInfo::HostToFitsIfClear(uint16_t* buffer, int64_t lengthBytes) const
{
    if (!FitsDataFlag)
        HostToFits(buffer, lengthBytes);
}
