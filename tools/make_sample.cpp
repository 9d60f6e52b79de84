// Writes a synthetic drift scan as an SBIG ST-7 file, so that the program has
// a real image to show on its first start:
//   make_sample OUT.st7 [WIDTH HEIGHT]
// Default 1024 x 8000: a noisy sky near 1000 with stars of many brightnesses
// (a few saturated), a header with date, start time and seconds per line.
// The output depends on nothing but the arguments (fixed seed).
#include "files/FileInfo.h"
#include "platform/File.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

struct Star {
    double x, y, peak, sigma;
};

int Fail(const char* why)
{
    std::fprintf(stderr, "make_sample: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fputs("usage: make_sample OUT.st7 [WIDTH HEIGHT]\n", stderr);
        return 2;
    }
    const std::string out = argv[1];
    int W = 1024, H = 8000;
    if (argc == 4) {
        W = kp::StrToIntDef(argv[2], 0);
        H = kp::StrToIntDef(argv[3], 0);
        if (W < 16 || W > 16000 || H < 16 || H > 1000000)
            return Fail("WIDTH must be 16..16000 and HEIGHT 16..1000000");
    }

    std::mt19937_64 rng(20240412);
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    auto gauss = [&] {
        // Box-Muller, so the pixels do not depend on the library's normal distribution.
        const double u1 = std::max(uni(rng), 1e-300), u2 = uni(rng);
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
    };

    // About 3 stars per 10,000 pixels; brightness from a steep power law.
    std::vector<Star> stars(static_cast<size_t>(static_cast<double>(W) * H * 3e-4));
    for (Star& s : stars) {
        s.x = uni(rng) * W;
        s.y = uni(rng) * H;
        s.peak = 40.0 * std::pow(1.0 / std::max(uni(rng), 1e-4), 0.9);
        s.sigma = 1.1 + 0.5 * uni(rng);
    }
    std::sort(stars.begin(), stars.end(), [](const Star& a, const Star& b) { return a.y < b.y; });

    const double secondsPerLine = 0.1714003;
    TFileInfo fi;
    fi.SetWidth(W);
    fi.SetHeight(H);
    fi.SetDate("04/12/24");
    fi.SetTimeObs("22:15:30.00");
    fi.SetSecondsPerLine(secondsPerLine);
    fi.SetCCDHeight(510);
    fi.SetExposure(static_cast<int>(std::lround(510 * secondsPerLine * 100)));
    fi.SetBackground(960);
    fi.SetRange(400);
    fi.SetFocalLength(39.37);
    fi.SetXPixelSize(0.009);
    fi.SetYPixelSize(0.009);
    fi.SetRightAscension(150.25);
    fi.SetDeclination(12.5);
    fi.SetObserver("Sample");
    fi.SetNote("Sekunden je Reihe " + kp::FloatToStr(secondsPerLine));

    const std::string part = out + ".part";
    if (fi.WriteFileInfo(part, 1) != 0)
        return Fail("cannot write the header");
    kp::TFile file;
    if (!file.Open(part, kp::TFile::Mode::ReadWrite))
        return Fail("cannot open the file for the pixels");

    std::vector<double> row(static_cast<size_t>(W));
    std::vector<uint16_t> bytes(static_cast<size_t>(W));
    size_t firstStar = 0;
    for (int y = 0; y < H; ++y) {
        for (double& v : row)
            v = 1000.0 + 15.0 * gauss();
        while (firstStar < stars.size() && stars[firstStar].y < y - 12)
            ++firstStar;
        for (size_t k = firstStar; k < stars.size() && stars[k].y < y + 12; ++k) {
            const Star& s = stars[k];
            const double dy = y - s.y;
            const int x0 = std::max(0, static_cast<int>(s.x - 6 * s.sigma));
            const int x1 = std::min(W - 1, static_cast<int>(s.x + 6 * s.sigma));
            for (int x = x0; x <= x1; ++x) {
                const double dx = x - s.x;
                row[static_cast<size_t>(x)] += s.peak * std::exp(-(dx * dx + dy * dy) / (2 * s.sigma * s.sigma));
            }
        }
        for (int x = 0; x < W; ++x) {
            const double v = std::clamp(std::round(row[static_cast<size_t>(x)]), 0.0, 65535.0);
            const auto u = static_cast<uint16_t>(v);
            // Little-endian, as the SBIG file stores its pixels.
            const uint8_t le[2] = {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>(u >> 8)};
            std::memcpy(&bytes[static_cast<size_t>(x)], le, 2);
        }
        const int64_t offset = TFileInfo::SbigHeaderSize + static_cast<int64_t>(y) * W * 2;
        if (!file.WriteExactAt(offset, bytes.data(), bytes.size() * 2))
            return Fail("cannot write the pixels");
    }
    file.Close();
    std::error_code ec;
    std::filesystem::rename(part, out, ec);
    if (ec)
        return Fail("cannot rename the finished file");
    return 0;
}
