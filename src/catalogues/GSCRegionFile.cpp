#include "catalogues/GSCRegionFile.h"

#include "platform/File.h"
#include "platform/Paths.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

namespace kc {

std::string RegionDigits(int region)
{
    std::string digits = std::to_string(region < 0 ? -static_cast<int64_t>(region) : region);
    while (digits.size() < 4)
        digits.insert(digits.begin(), '0');
    return region < 0 ? "-" + digits : digits;
}

std::string RegionFileName(const std::string& folder, int region, int useAct)
{
    return folder + RegionDigits(region) + (useAct == 1 ? ".gsa" : ".GSC");
}

std::string FindRegionFileOnDisk(const std::string& folder, int region, int useAct)
{
    const std::string found = kp::FindFileCaseInsensitive(RegionFileName(folder, region, useAct));
    return !found.empty() && kp::FileExists(found) ? found : std::string();
}

namespace {

// Skips leading blanks and one '+' (which from_chars does not take).
const char* NumberStart(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-')
        ++p;
    return p;
}

// A plain decimal of up to 18 digits (every number of a region file): its
// digits and the power of ten under them are both exact in a long double, so
// the one rounding of their quotient is the correctly rounded value that the
// full conversion gives. Anything else is left to that conversion.
std::optional<long double> PlainDecimal(const char* p, const char* end)
{
    static constexpr long double Tens[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L, 1e9L,
                                           1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L};
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    uint64_t digits = 0;
    int count = 0, scale = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (++count > 18)
                return std::nullopt;
            digits = digits * 10 + static_cast<uint64_t>(*p - '0');
            scale += point ? 1 : 0;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (count == 0 || (p < end && (*p == 'e' || *p == 'E')))
        return std::nullopt;
    const long double v = static_cast<long double>(digits) / Tens[scale];
    return negative ? -v : v;
}

} // namespace

// Fields are copied into a terminated buffer first, as the number conversion of
// the run-time library may look past the end it is given for the terminator.
int PrefixInt(const char* field, int length)
{
    char buf[32] = {};
    const int n = length < 31 ? length : 31;
    std::memcpy(buf, field, static_cast<size_t>(n));
    const char* p = NumberStart(buf, buf + n);
    int v = 0;
    if (std::from_chars(p, buf + n, v).ec != std::errc())
        return 0;
    return v;
}

long double PrefixFloat(const char* field, int length)
{
    char buf[32] = {};
    const int n = length < 31 ? length : 31;
    std::memcpy(buf, field, static_cast<size_t>(n));
    const char* p = NumberStart(buf, buf + n);
    if (const std::optional<long double> plain = PlainDecimal(p, buf + n))
        return *plain;
    long double v = 0;
    if (std::from_chars(p, buf + n, v, std::chars_format::general).ec != std::errc())
        return 0;
    return v;
}

GSCRow ParseRow(const char* row)
{
    GSCRow r;
    r.number = PrefixInt(row, 5);
    r.ra = PrefixFloat(row + 5, 9);
    r.dec = PrefixFloat(row + 14, 9);
    r.posError = PrefixFloat(row + 23, 5);
    r.mag = PrefixFloat(row + 28, 5);
    r.magError = PrefixFloat(row + 33, 4);
    r.band = PrefixInt(row + 37, 2);
    r.cls = PrefixInt(row + 39, 1);
    std::memcpy(r.plate, row + 40, 4);
    r.plate[4] = 0;
    r.multiple = row[44];
    return r;
}

int ReadNaxis2(const std::string& path)
{
    kp::TFile f;
    if (!f.Open(path, kp::TFile::Mode::Read) || !f.Seek(50))
        return -1;
    char piece[90];
    for (int i = 0; i < 96; ++i) {
        const int64_t got = f.Read(piece, sizeof piece);
        if (got < 6)
            return -1;
        if (std::memcmp(piece, "NAXIS2", 6) == 0)
            return got > 9 ? PrefixInt(piece + 9, static_cast<int>(std::min<int64_t>(got - 9, 21))) : 0;
    }
    return -1;
}

bool IsCompleteRegionFile(const std::string& path)
{
    const int rows = ReadNaxis2(path);
    return rows >= 0 && kp::FileSize(path) >= GSCFirstRow + static_cast<int64_t>(rows) * GSCRowSize;
}

} // namespace kc
