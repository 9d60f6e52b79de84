// Prints the stars of a box on the sky from the USNO-A zone files in a folder,
// one line each (RA and Dec in degrees, blue and red magnitudes):
//   usno_stars FOLDER RA_DEG DEC_DEG HALF_DEG
// The box is HALF_DEG either side in Dec and HALF_DEG / cos(Dec) in RA.
#include "catalogues/UData.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Appends v in fixed notation, right-aligned in width, as printf's "%*.*f"
// (with '+' for a positive number when plus is set) writes it.
char* Fixed(char* out, double v, int width, int decimals, bool plus)
{
    char digits[64];
    char* end = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, decimals).ptr;
    const bool sign = plus && digits[0] != '-';
    const int length = static_cast<int>(end - digits) + (sign ? 1 : 0);
    for (int i = length; i < width; ++i)
        *out++ = ' ';
    if (sign)
        *out++ = '+';
    std::memcpy(out, digits, static_cast<size_t>(end - digits));
    return out + (end - digits);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: usno_stars FOLDER RA_DEG DEC_DEG HALF_DEG\n");
        return 2;
    }
    const double ra = std::atof(argv[2]), dec = std::atof(argv[3]), half = std::atof(argv[4]);
    TUData data;
    data.Drives = {argv[1]};
    const double halfRa = half / std::cos(dec * M_PI / 180);
    data.SetFilter(true, (ra - halfRa) / 15, (ra + halfRa) / 15, dec - half, dec + half, 0, -5, 30);
    if (data.ReadStars() != 1) {
        std::fprintf(stderr, "usno_stars: cannot read the zones in %s\n", argv[1]);
        return 1;
    }
    // The lines of "%10.6f %+10.6f %5.1f %5.1f\n", formatted without the
    // locale machinery of printf.
    std::vector<char> out(static_cast<size_t>(data.GetCount()) * 96 + 1);
    char* p = out.data();
    for (int i = 0; i < data.GetCount(); ++i) {
        const USNOStar& s = data.Stars[static_cast<size_t>(i)];
        p = Fixed(p, s.RaHours() * 15, 10, 6, false);
        *p++ = ' ';
        p = Fixed(p, s.DecDegrees(), 10, 6, true);
        *p++ = ' ';
        p = Fixed(p, s.MagBlue(), 5, 1, false);
        *p++ = ' ';
        p = Fixed(p, s.MagRed(), 5, 1, false);
        *p++ = '\n';
    }
    return std::fwrite(out.data(), 1, static_cast<size_t>(p - out.data()), stdout) ==
                       static_cast<size_t>(p - out.data()) &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}
