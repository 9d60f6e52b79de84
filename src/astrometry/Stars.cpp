/*
 * Keeps the measured and reference stars of an image, the list of computed results, and the
 * reference-star file. Each list entry pairs a name with a star it owns, so removing an entry
 * frees the star. SaveToFile and LoadFromFile share one layout of equal text fields, a header of
 * four and 21 for each star, and must be changed together. Loading builds a complete new list
 * before it replaces the old one and drops the results along with it.
 */
#include "astrometry/Stars.h"

#include "platform/Dialogs.h"
#include "platform/File.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

// --- Records ---

void TAStar::Clear()
{
    Kind = Spare1 = Spare2 = 0;
    XMm = YMm = RA = Dec = XP = YP = Spare3 = 0;
    Year = Month = 0;
    Day = Error = ErrRA = ErrDEC = Intens = MagGSC = MagCalc = Spare4 = Spare5 = 0;
    RACalc = DECCalc = RACat = DECCat = 0;
    MagBand = 0;
    XStd = YStd = 0;
    Spare6 = Spare7 = 0;
}

TAStar::TAStar(int kind, long double xMm, long double yMm, long double ra, long double dec, long double xp,
               long double yp, int year, int month, long double day, long double intens, long double magGSC,
               int magBand)
{
    // Comes before the assignments, so that the fields without a parameter, such as Error, MagCalc
    // and RACalc, start at 0 and not with random content.
    Clear();
    Kind = kind;
    XMm = xMm;
    YMm = yMm;
    RA = ra;
    Dec = dec;
    XP = xp;
    YP = yp;
    Year = year;
    Month = month;
    Day = day;
    Intens = intens;
    MagGSC = magGSC;
    MagBand = magBand;
}

TAStar::TAStar(int kind, long double xMm, long double yMm, long double ra, long double dec, long double xp,
               long double yp, int year, int month, long double day, long double intens, long double magGSC,
               int magBand, uint32_t spare6, uint32_t spare7)
    : TAStar(kind, xMm, yMm, ra, dec, xp, yp, year, month, day, intens, magGSC, magBand)
{
    // The delegated constructor has already cleared the record, so these two must be set after it.
    Spare6 = spare6;
    Spare7 = spare7;
}

TAStarOutput::TAStarOutput(int kind, long double xMm, long double yMm, long double xStd, long double yStd,
                           long double ra, long double dec, long double error, long double xp, long double yp, int year,
                           int month, long double day, long double errRA, long double errDEC, long double intens,
                           long double magGSC, long double magCalc, int magBand)
{
    Kind = kind;
    XMm = xMm;
    YMm = yMm;
    XStd = xStd;
    YStd = yStd;
    RA = ra;
    Dec = dec;
    Error = error;
    XP = xp;
    YP = yp;
    Year = year;
    Month = month;
    Day = day;
    ErrRA = errRA;
    ErrDEC = errDEC;
    Intens = intens;
    MagGSC = magGSC;
    MagCalc = magCalc;
    MagBand = magBand;
}

TAStarOutput::TAStarOutput(int kind, long double xMm, long double yMm, long double xStd, long double yStd,
                           long double ra, long double dec, long double error, long double xp, long double yp, int year,
                           int month, long double day, long double errRA, long double errDEC, long double intens,
                           long double magGSC, long double magCalc, int magBand, uint32_t spare6, uint32_t spare7)
    : TAStarOutput(kind, xMm, yMm, xStd, yStd, ra, dec, error, xp, yp, year, month, day, errRA, errDEC, intens, magGSC,
                   magCalc, magBand)
{
    Spare6 = spare6;
    Spare7 = spare7;
}

// Copies field by field. XStd and YStd are not among the fields taken over; the two texts come
// from the caller, as the record itself has no name.
void TAStarOutputReport::Assign(const TAStarOutput& o, const std::string& objectName, const std::string& imageFile)
{
    Kind = o.Kind;
    XMm = o.XMm;
    YMm = o.YMm;
    RA = o.RA;
    Dec = o.Dec;
    XP = o.XP;
    YP = o.YP;
    Spare3 = o.Spare3;
    Year = o.Year;
    Month = o.Month;
    Day = o.Day;
    Error = o.Error;
    ErrRA = o.ErrRA;
    ErrDEC = o.ErrDEC;
    Intens = o.Intens;
    MagGSC = o.MagGSC;
    MagCalc = o.MagCalc;
    MagBand = o.MagBand;
    Spare6 = o.Spare6;
    Spare7 = o.Spare7;
    ObjectName = objectName;
    ImageFile = imageFile;
}

// --- Lists ---

TStars::~TStars()
{
    ClearStars();
    ClearOutput();
}

int TStars::AddStar(int kind, const std::string& name, long double xMm, long double yMm, long double ra,
                    long double dec, long double xp, long double yp, int year, int month, long double day,
                    long double intens, long double magGSC, int magBand)
{
    // At the limit nothing is added and -1 tells the caller, who can show StarListFullMessage; a
    // star that was added gives 1.
    if (Full())
        return -1;
    StarList.push_back(
        {name, std::make_unique<TAStar>(kind, xMm, yMm, ra, dec, xp, yp, year, month, day, intens, magGSC, magBand)});
    return 1;
}

std::string StarListFullMessage(const TStars& stars)
{
    return " The star list is full (" + kp::IntToStr(static_cast<int64_t>(stars.StarList.size())) + " of " +
           kp::IntToStr(stars.MaxNumberRefStars) +
           " entries, \"Max number of reference stars\"). Nothing was added; raise that number in the astrometry "
           "settings or delete stars ";
}

int TStars::AddOutput(int kind, const std::string& name, long double xMm, long double yMm, long double xStd,
                      long double yStd, long double ra, long double dec, long double error, long double xp,
                      long double yp, int year, int month, long double day, long double errRA, long double errDEC,
                      long double intens, long double magGSC, long double magCalc, int magBand)
{
    // LastOutput is not changed here; it goes on pointing to the star of the last AddOutput2.
    OutputList.push_back(
        {name, std::make_unique<TAStarOutput>(kind, xMm, yMm, xStd, yStd, ra, dec, error, xp, yp, year, month, day,
                                              errRA, errDEC, intens, magGSC, magCalc, magBand)});
    return 1;
}

TAStarOutput* TStars::AddOutput2(int kind, const std::string& name, long double xMm, long double yMm, long double xStd,
                                 long double yStd, long double ra, long double dec, long double error, long double xp,
                                 long double yp, int year, int month, long double day, long double errRA,
                                 long double errDEC, long double intens, long double magGSC, long double magCalc,
                                 int magBand, uint32_t spare6, uint32_t spare7)
{
    OutputList.push_back(
        {name, std::make_unique<TAStarOutput>(kind, xMm, yMm, xStd, yStd, ra, dec, error, xp, yp, year, month, day,
                                              errRA, errDEC, intens, magGSC, magCalc, magBand, spare6, spare7)});
    // The star lives on the heap, so the pointer stays good when the vector grows and moves its
    // entries. The list still owns it: the pointer ends with ClearOutput and must not be deleted
    // by the caller.
    LastOutput = OutputList.back().Star.get();
    return LastOutput;
}

int TStars::ClearStars()
{
    StarList.clear();
    return 1;
}

int TStars::ClearOutput()
{
    OutputList.clear();
    LastOutput = nullptr; // it pointed into the list
    return 1;
}

namespace {

// Removes the entries that qualify; a removal re-tests the same index, so
// neighbours that both qualify both go.
template <class Pred> int RemoveStars(std::vector<TStarEntry>& list, Pred pred)
{
    // remove_if moves the kept entries to the front in their old order and erase destroys the
    // rest. Indices into the list shift, while pointers to the kept stars remain good because only
    // their owners move.
    const auto before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const TStarEntry& e) { return pred(*e.Star); }),
               list.end());
    return static_cast<int>(before - list.size());
}

} // namespace

int TStars::DeleteReferenceStars()
{
    // Stars of kind 0 stay. The result is 1 whatever was removed, unlike the two functions below,
    // which return the number of stars removed.
    RemoveStars(StarList, [](const TAStar& s) { return s.Kind != 0; });
    return 1;
}

int TStars::DeleteRefStarsWithPosError(long double limit)
{
    // An error equal to the limit stays. Error is 0 in a star that was just added or loaded, so
    // this has an effect only after the errors have been worked out.
    return RemoveStars(StarList, [limit](const TAStar& s) { return s.Error > limit; });
}

int TStars::DeleteRefStarsWithMagError(long double limit)
{
    // The difference counts in both directions. MagCalc must have been computed first: while it is
    // 0, a star with MagGSC 12 has a difference of 12.
    return RemoveStars(StarList, [limit](const TAStar& s) { return std::fabs(s.MagCalc - s.MagGSC) > limit; });
}

// --- The reference-star file ---

std::string ReferenceFileReal(long double v, int maxLength)
{
    char buf[64];
    // Gives up digits one at a time until the text fits, since cutting it would damage the
    // exponent. With maxLength 20, -1.23456789012346e-05 has 21 characters at 15 digits and
    // becomes -1.2345678901235e-05 at 14. With one digit the text is returned even if it is still
    // too long.
    for (int precision = 15; precision >= 1; --precision) {
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
        if (r.ptr - buf <= maxLength || precision == 1)
            return std::string(buf, r.ptr);
    }
    return std::string();
}

namespace {

template <class T> std::string Digits(T v)
{
    // Enough for a 64-bit integer, which needs at most 20 characters.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

void PutField(std::string& out, const std::string& text)
{
    // Each field must come out at exactly FieldSize bytes, because the reader finds fields by
    // offset alone. A text that fills the field has no NUL after it.
    std::string field = text.substr(0, TStars::FieldSize);
    field.resize(TStars::FieldSize, '\0');
    out += field;
}

// The text of a field: up to its first NUL, at most the first maxChars bytes.
std::string FieldText(const char* field, size_t maxChars)
{
    size_t n = 0;
    // The bound is tested before the byte, so a field without a NUL is not read past its end.
    while (n < maxChars && field[n] != '\0')
        ++n;
    return std::string(field, n);
}

// Thrown by the field readers and checks, and caught at the end of LoadFromFile, which turns the
// reason into its message.
struct BadFile {
    std::string reason;
};

// Reals are read from the whole field: a writer that filled all 20 bytes
// still gets its value back.
long double RealField(const char* field)
{
    const std::string t = FieldText(field, TStars::FieldSize);
    long double v;
    // One unreadable real rejects the whole file, whereas the two integer readers below fall back
    // to 0.
    if (!kp::TryStrToFloat(t, v))
        throw BadFile{"'" + t + "' is no number"};
    return v;
}

int IntField(const char* field, size_t maxChars)
{
    return kp::StrToIntDef(FieldText(field, maxChars), 0);
}

uint32_t UnsignedField(const char* field)
{
    const std::string t = kp::Trim(FieldText(field, TStars::FieldSize - 1));
    uint32_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be digits: "12x", "-1" or a number above 4294967295 gives 0.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return 0;
    return v;
}

} // namespace

int TStars::SaveToFile(const std::string& path)
{
    // The whole file is built first and written with one call.
    std::string out;
    out.reserve(HeaderSize + StarList.size() * EntrySize);
    PutField(out, ReferenceFileReal(RA0));
    PutField(out, ReferenceFileReal(Dec0));
    PutField(out, ReferenceFileReal(Background));
    // Integers in plain digits, all of them: the exponent form of 8
    // significant digits would lose larger values.
    PutField(out, Digits(StarList.size()));
    for (const TStarEntry& e : StarList) {
        const TAStar& s = *e.Star;
        PutField(out, Digits(s.Kind));
        PutField(out, Digits(s.Spare1));
        PutField(out, Digits(s.Spare2));
        // One byte is left for a NUL, so a name of 25 characters is stored as its first 19.
        PutField(out, e.Name.substr(0, FieldSize - 1));
        // The order here fixes fields 5 to 15, which LoadFromFile picks by number. Error, MagCalc
        // and the other computed values are not stored.
        for (long double v : {s.XMm, s.YMm, s.RA, s.Dec, s.XP, s.YP, s.Spare3, s.Intens, s.MagGSC, s.Spare4, s.Spare5})
            PutField(out, ReferenceFileReal(v));
        PutField(out, Digits(s.Year));
        PutField(out, Digits(s.Month));
        PutField(out, ReferenceFileReal(s.Day));
        PutField(out, Digits(s.MagBand));
        PutField(out, Digits(s.Spare6));
        PutField(out, Digits(s.Spare7));
    }

    // An existing file is overwritten in place, not shortened.
    std::error_code ec;
    // With an error code the call does not throw; a path that cannot be examined counts as
    // missing, and the attempt to open it then decides.
    const bool exists = std::filesystem::exists(path, ec);
    kp::TFile f;
    if (!f.Open(path, exists ? kp::TFile::Mode::ReadWrite : kp::TFile::Mode::Create))
        return 0;
    if (!f.WriteExactAt(0, out.data(), out.size()))
        return 0;
    return 1;
}

int TStars::LoadFromFile(const std::string& path)
{
    std::error_code ec;
    // A missing file gives 0 without a message; a file that exists but is bad gives -1 with one.
    if (!std::filesystem::exists(path, ec))
        return 0;

    try {
        std::string bytes;
        if (!kp::ReadWholeFile(path, bytes))
            throw BadFile{kp::IsNotRegularFile(path) ? "it is not a regular file" : "the file cannot be read"};
        if (bytes.size() < static_cast<size_t>(HeaderSize))
            throw BadFile{"the file is shorter than its header"};
        const char* p = bytes.data();
        const long double ra0 = RealField(p);
        const long double dec0 = RealField(p + FieldSize);
        const long double background = RealField(p + 2 * FieldSize);
        const std::string countText = FieldText(p + 3 * FieldSize, FieldSize);
        int64_t count = 0;
        try {
            count = kp::StrToInt64(countText);
        } catch (const kp::EConvertError&) {
            throw BadFile{"the count '" + countText + "' is no whole number"};
        }
        // The division drops an incomplete last entry: room for two and a half stars counts as
        // two.
        const int64_t present = static_cast<int64_t>((bytes.size() - HeaderSize) / EntrySize);
        // A file may be longer than its count says, since SaveToFile does not shorten it: five
        // stars saved over eight leave three old ones behind, which are ignored. Checking the
        // count here also keeps a damaged one from reaching the cast and the reserve below.
        if (count < 0 || count > present)
            throw BadFile{"the file does not hold the " + countText + " stars it names"};
        const size_t n = static_cast<size_t>(count);

        std::vector<TStarEntry> list;
        list.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const char* f = p + HeaderSize + i * EntrySize;
            // Fields are numbered from 1, so at(1) is the start of the entry and at(4) the name.
            auto at = [f](int no) { return f + (no - 1) * FieldSize; };
            const int kind = IntField(at(1), FieldSize - 1);
            const int spare1 = IntField(at(2), FieldSize - 1);
            const int spare2 = IntField(at(3), FieldSize - 1);
            std::string name = FieldText(at(4), FieldSize);
            const long double xMm = RealField(at(5)), yMm = RealField(at(6));
            const long double ra = RealField(at(7)), dec = RealField(at(8));
            const long double xp = RealField(at(9)), yp = RealField(at(10));
            // Field 11 (Spare3) is not read back.
            const long double intens = RealField(at(12)), magGSC = RealField(at(13));
            const long double spare4 = RealField(at(14)), spare5 = RealField(at(15));
            const int year = IntField(at(16), FieldSize - 1);
            const int month = IntField(at(17), FieldSize - 1);
            const long double day = RealField(at(18));
            const int magBand = IntField(at(19), FieldSize - 1);
            const uint32_t spare6 = UnsignedField(at(20));
            const uint32_t spare7 = UnsignedField(at(21));
            auto star = std::make_unique<TAStar>(kind, xMm, yMm, ra, dec, xp, yp, year, month, day, intens, magGSC,
                                                 magBand, spare6, spare7);
            // These four have no constructor parameter and are set afterwards; Spare3 stays at the
            // 0 given by Clear.
            star->Spare4 = spare4;
            star->Spare5 = spare5;
            star->Spare1 = spare1;
            star->Spare2 = spare2;
            list.push_back({std::move(name), std::move(star)});
        }

        // Only a file read whole replaces the lists.
        ClearStars();
        // The results were computed from the stars just replaced; this also resets LastOutput,
        // which would otherwise point to a freed star.
        ClearOutput();
        StarList = std::move(list);
        RA0 = ra0;
        Dec0 = dec0;
        Background = background;
        return 1;
    } catch (const BadFile& bad) {
        // Reached before the lists or the header values were touched, so the previous stars, RA0,
        // Dec0 and Background are still in place.
        kp::ShowMessage(" Error in reference star file " + path + " : " + bad.reason + " ");
        return -1;
    }
}
