// Prints the stars of a box on the sky from the USNO-A zone files in a folder,
// one line each (RA and Dec in degrees, blue and red magnitudes):
//   usno_stars FOLDER RA_DEG DEC_DEG HALF_DEG
// The box is HALF_DEG either side in Dec and HALF_DEG / cos(Dec) in RA.
#include "catalogues/UData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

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
    std::vector<char> out(1 << 20);
    std::setvbuf(stdout, out.data(), _IOFBF, out.size());
    for (int i = 0; i < data.GetCount(); ++i) {
        const USNOStar& s = data.Stars[static_cast<size_t>(i)];
        std::printf("%10.6f %+10.6f %5.1f %5.1f\n", s.RaHours() * 15, s.DecDegrees(), s.MagBlue(), s.MagRed());
    }
    std::fflush(stdout);
    return 0;
}
