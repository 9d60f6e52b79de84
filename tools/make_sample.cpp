// Writes the sample drift scan as an SBIG ST-7 file, so that the program has
// a real image to show on its first start:
//   make_sample OUT.st7 [WIDTH HEIGHT]
// Default 1024 x 8000. Its stars are those of the synthetic catalogue that
// gen_catalogues --sample writes (one star list, tools/synthetic/SampleSky.h),
// plus one moving object; the header carries date, start time, seconds per
// line, focal length and the centre position. Depends on nothing but the
// arguments.
#include "files/FileInfo.h"
#include "platform/File.h"
#include "platform/NumText.h"
#include "synthetic/SampleSky.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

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
    kf::SampleGeometry g;
    if (argc == 4) {
        g.Width = kp::StrToIntDef(argv[2], 0);
        g.Height = kp::StrToIntDef(argv[3], 0);
        if (g.Width < 64 || g.Width > 16000 || g.Height < 64 || g.Height > 1000000)
            return Fail("WIDTH must be 64..16000 and HEIGHT 64..1000000");
    }
    const int W = g.Width, H = g.Height;
    const int count = static_cast<int>(1600.0 * W * H / (1024.0 * 8000.0));
    const std::vector<kf::SampleStar> stars = kf::SampleStars(g, std::max(count, 1));
    const kf::SampleObject object = kf::SampleMovingObject(g);

    TFileInfo fi;
    fi.SetWidth(W);
    fi.SetHeight(H);
    fi.SetDate(g.Date);
    fi.SetTimeObs(g.TimeObs);
    fi.SetSecondsPerLine(g.SecondsPerLine);
    fi.SetCCDHeight(g.CCDHeight);
    fi.SetExposure(g.Exposure());
    fi.SetBackground(1000); // the sky: measuring subtracts it
    fi.SetRange(400);
    fi.SetFocalLength(g.FocalLengthInches);
    fi.SetXPixelSize(g.PixelSize);
    fi.SetYPixelSize(g.PixelSize);
    // The centre as a solved plate gives it, in J2000.
    const auto [ra, dec] = g.SkyOf(W / 2.0, H / 2.0);
    fi.SetRightAscension(ra);
    fi.SetDeclination(dec);
    fi.SetObserver("Sample");
    fi.SetNote("Sekunden je Reihe " + kp::FloatToStr(g.SecondsPerLine));

    const std::string part = out + ".part";
    if (fi.WriteFileInfo(part, 1) != 0)
        return Fail("cannot write the header");
    kp::TFile file;
    if (!file.Open(part, kp::TFile::Mode::ReadWrite))
        return Fail("cannot open the file for the pixels");

    std::vector<uint16_t> rows;
    std::vector<uint8_t> bytes;
    for (int y0 = 0; y0 < H; y0 += 256) {
        const int y1 = std::min(H, y0 + 256);
        kf::RenderSampleRows(g, stars, object, y0, y1, rows);
        // Little-endian, as the SBIG file stores its pixels.
        bytes.resize(rows.size() * 2);
        for (size_t i = 0; i < rows.size(); ++i) {
            bytes[2 * i] = static_cast<uint8_t>(rows[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8_t>(rows[i] >> 8);
        }
        const int64_t offset = TFileInfo::SbigHeaderSize + static_cast<int64_t>(y0) * W * 2;
        if (!file.WriteExactAt(offset, bytes.data(), bytes.size()))
            return Fail("cannot write the pixels");
    }
    file.Close();
    std::error_code ec;
    std::filesystem::rename(part, out, ec);
    if (ec)
        return Fail("cannot rename the finished file");
    return 0;
}
