/*
 * Takes one sky position from slew.dat and forms the bytes of slew_out.dat. On the way in,
 * ReadSlewDatFile supplies raw bytes and ParseSlewDat turns them into two angles; on the way out,
 * SlewOutBytes joins two fixed fields that WriteSlewOutFile stores. The functions share no state.
 */
#include "astrometry/SlewFiles.h"

#include "files/RightAscension.h"
#include "platform/File.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

namespace {

// bytes [from, from + count), ended early at a NUL.
std::string Field(const std::string& bytes, size_t from, size_t count)
{
    std::string s = bytes.substr(from, count);
    if (const size_t nul = s.find('\0'); nul != std::string::npos)
        s.resize(nul);
    return kp::Trim(s);
}

std::string Blanks(int n)
{
    return std::string(static_cast<size_t>(n), ' ');
}

std::string Cut9(const std::string& s)
{
    return s.substr(0, 9);
}

std::string Padded9(const std::string& s)
{
    // Cut first, then filled with NULs, so the field has nine bytes whatever the length of the
    // text.
    std::string f = Cut9(s);
    f.resize(9, '\0');
    return f;
}

} // namespace

TSlewRead ParseSlewDat(const std::string& bytes, long double& ra, long double& dec)
{
    // The declination ends at byte 28, so with fewer bytes substr would return a shortened number
    // without complaint.
    if (bytes.size() < static_cast<size_t>(SlewDatSize))
        return TSlewRead::TooShort;
    long double r = 0;
    long double d = 0;
    if (!kp::TryStrToFloat(Field(bytes, 1, 10), r) || !kp::TryStrToFloat(Field(bytes, 19, 10), d))
        return TSlewRead::NoNumber;
    if (r < 0 || r > 360 || d < -90 || d > 90)
        return TSlewRead::OutOfRange;
    ra = FoldRa(r);
    dec = d;
    return TSlewRead::Ok;
}

std::string SlewRaText(long double ra)
{
    ra = FoldRa(ra);
    // The integer part right-aligned in three places.
    const int n = (ra < 1) + (ra < 10) + (ra < 100);
    return Cut9(Blanks(n + 1) + kp::FloatToStr(ra) + Blanks(4));
}

std::string SlewDecText(long double ra, long double dec)
{
    ra = FoldRa(ra);
    const int n = (dec < 1) + (dec < 10) + (ra > 0);
    return Blanks(n + 1) + kp::FloatToStr(dec) + Blanks(4);
}

std::string SlewOutBytes(long double ra, long double dec)
{
    return Padded9(SlewRaText(ra)) + Padded9(SlewDecText(ra, dec));
}

bool ReadSlewDatFile(const std::string& path, std::string& bytes)
{
    kp::TFile f;
    if (!f.Open(path, kp::TFile::Mode::Read))
        return false;
    bytes.assign(SlewDatSize, '\0');
    const int64_t n = f.Read(bytes.data(), bytes.size());
    if (n < 0)
        return false;
    // A short file leaves a short string, which ParseSlewDat answers with TooShort.
    bytes.resize(static_cast<size_t>(n));
    return true;
}

bool WriteSlewOutFile(const std::string& path, const std::string& bytes)
{
    kp::TFile f;
    const bool opened =
        kp::FileExists(path) ? f.Open(path, kp::TFile::Mode::ReadWrite) : f.Open(path, kp::TFile::Mode::Create);
    return opened && f.WriteExactAt(0, bytes.data(), bytes.size());
}

std::string FileInFolder(const std::string& folder, const std::string& name)
{
    const std::string path = kp::IncludeTrailingPathDelimiter(kp::NormalizeSeparators(folder)) + name;
    const std::string found = kp::FindFileCaseInsensitive(path);
    return found.empty() ? path : found;
}
