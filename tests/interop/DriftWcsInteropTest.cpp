// The world coordinates of the drift-scan FITS files we write, as astropy.wcs
// (wcslib) reads them, against the program's own pixel-to-sky model: the
// sky position TOneStar gives a pixel must come back from astropy's
// world2pix (origin 0) within half a pixel of that pixel. Every file also
// passes fitsverify and astropy's WCS without a warning.
#include "astrometry/OneStar.h"
#include "files/BildN.h"
#include "files/BildNFixtures.h"
#include "files/Cxx.h"
#include "files/FileInfo.h"

#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line per point: path x y ra dec. Prints, per point, the pixel astropy
// finds for (ra, dec), or WARN lines for anything astropy complains about.
const char* const WorldToPixel = R"PY(
import sys, warnings
from astropy.io import fits
from astropy.wcs import WCS
headers = {}
for line in open(sys.argv[1]):
    path, x, y, ra, dec = line.split()
    if path not in headers:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter('always')
            headers[path] = WCS(fits.getheader(path))
        for c in caught:
            # The date keywords completed from DATE-OBS are a note, not a fault.
            if "'datfix'" not in str(c.message):
                print('WARN', path, str(c.message).replace('\n', ' '))
    px, py = headers[path].all_world2pix([[float(ra), float(dec)]], 0)[0]
    print(repr(float(px)), repr(float(py)))
)PY";

std::string Num(long double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v));
    return std::string(buf, r.ptr);
}

struct Point {
    std::string path;
    long double x, y, ra, dec;
};

// The corners and the centre of an image of w x h pixels.
std::vector<std::pair<long double, long double>> Probes(int w, int h)
{
    return {{0, 0}, {w - 1.0L, 0}, {0, h - 1.0L}, {w - 1.0L, h - 1.0L}, {w * 0.5L, h * 0.5L}};
}

// The program's sky of the probes of a FITS file, through the header it reads
// back from that file and the model an image window builds from it.
void AddProgramSky(const std::string& path, std::vector<Point>& points)
{
    TFileInfo info;
    ASSERT_EQ(info.ReadFileInfo(path), 0) << path;
    TOneStar star;
    InitOneStarFromHeader(star, info);
    for (const auto& [x, y] : Probes(info.GetWidth(), info.GetHeight())) {
        long double ra = 0, dec = 0;
        ASSERT_EQ(star.PixelToSky(x, y, ra, dec), 1) << path;
        points.push_back({path, x, y, ra, dec});
    }
}

// astropy's pixels for the points, each within 0.5 of the program's.
void ExpectAstropyAgrees(const kt::TempDir& dir, const std::vector<Point>& points)
{
    std::string jobs;
    for (const Point& p : points)
        jobs += p.path + " " + Num(p.x) + " " + Num(p.y) + " " + Num(p.ra) + " " + Num(p.dec) + "\n";
    const std::string jobFile = dir.file("points.txt");
    kt::WriteFile(jobFile, jobs);
    std::istringstream out(kt::RunPython(WorldToPixel, {jobFile}));
    std::string line;
    size_t i = 0;
    while (std::getline(out, line)) {
        ASSERT_NE(line.rfind("WARN", 0), 0u) << line;
        ASSERT_LT(i, points.size());
        const Point& p = points[i++];
        std::istringstream words(line);
        double px = 0, py = 0;
        words >> px >> py;
        EXPECT_NEAR(px, static_cast<double>(p.x), 0.5) << p.path << " at " << Num(p.x) << ", " << Num(p.y);
        EXPECT_NEAR(py, static_cast<double>(p.y), 0.5) << p.path << " at " << Num(p.x) << ", " << Num(p.y);
    }
    EXPECT_EQ(i, points.size());
}

constexpr long double PixelMm = 0.009L;
constexpr long double FocalInches = 1000.0L / 25.4L;

// Seconds per line at which the sky drifts one pixel at declination dec.
long double SiderealLineTime(long double dec)
{
    const long double pixelArcsec = std::atan(PixelMm / 1000.0L) * 180.0L / M_PI * 3600.0L;
    return pixelArcsec / (TCxx::SiderealRate * std::cos(dec * M_PI / 180.0L));
}

class DriftWcs : public testing::Test {
protected:
    kt::TempDir dir;
    kp::ScopedScriptedDialogs dialogs;
};

// Long strips at three declinations and two line rates. The pixels are not
// written (the file is sparse): only the header matters here.
TEST_F(DriftWcs, LongStripsAgreeWithTheDriftModel)
{
    struct Size {
        int w, h;
    } sizes[] = {{1000, 20000}, {4096, 50000}};
    std::vector<Point> points;
    std::vector<std::string> verify;
    for (const Size& s : sizes) {
        for (long double dec : {20.0L, 60.0L, -30.0L}) {
            for (long double rate : {1.0L, 2.0L}) {
                const std::string path = dir.file("strip_" + std::to_string(s.w) + "_" +
                                                  std::to_string(static_cast<int>(dec)) + "_" +
                                                  std::to_string(static_cast<int>(rate)) + ".fits");
                {
                    kp::TFile f;
                    ASSERT_TRUE(f.Open(path, kp::TFile::Mode::Create));
                }
                std::filesystem::resize_file(path, 5760 + 2 * uint64_t(s.w) * s.h);
                TFileInfo fi;
                fi.SetWidth(s.w);
                fi.SetHeight(s.h);
                fi.SetXPixelSize(static_cast<double>(PixelMm));
                fi.SetYPixelSize(static_cast<double>(PixelMm));
                fi.SetFocalLength(static_cast<double>(FocalInches));
                fi.SetRightAscension(100);
                fi.SetDeclination(static_cast<double>(dec));
                fi.SetShiftime(static_cast<double>(rate * SiderealLineTime(dec)));
                fi.SetFileName(path);
                ASSERT_EQ(fi.WriteFileInfo(path, 1), 0) << path;
                AddProgramSky(path, points);
                if (s.w == 1000 || (dec == 60 && rate == 2))
                    verify.push_back(path);
            }
        }
    }
    ExpectAstropyAgrees(dir, points);
    for (const std::string& path : verify)
        kt::ExpectFitsVerified(path);
}

// A FITS file of the earlier form (the reference pixel at NAXIS x 0.5, CRVAL2
// the centre declination, CROTA 90) reads to its own drift values; the part,
// the slice and the calibrated copy written from it carry cards that astropy
// reads to the program's sky.
TEST_F(DriftWcs, FilesDerivedFromAnEarlierFileAgreeWithTheDriftModel)
{
    constexpr int W = 300, H = 1201;
    const long double dec = 45, ra = 100;
    const long double spl = 1.5L * SiderealLineTime(dec);
    const long double cdelt1 = TCxx::ShiftTimeToDegrees(spl, dec);
    const long double cdelt2 = TCxx::PixelToDegrees2(FocalInches, PixelMm);
    auto real = [](const std::string& key, long double v) {
        const std::string t = Num(v);
        return fixture::Card(key + std::string(8 - key.size(), ' ') + "= " +
                             std::string(t.size() < 20 ? 20 - t.size() : 0, ' ') + t);
    };
    std::string h;
    h += fixture::Card("SIMPLE  =                    T");
    h += fixture::Card("BITPIX  =                   16");
    h += fixture::Card("NAXIS   =                    2");
    h += real("NAXIS1", W);
    h += real("NAXIS2", H);
    h += real("BZERO", 32768);
    h += real("BSCALE", 1);
    h += fixture::Card("DATE-OBS= '2002-07-30T21:15:00'");
    h += fixture::Card("TIME-OBS= '21:15:00'");
    h += real("PIXWIDTH", PixelMm);
    h += real("PIXHEIGH", PixelMm);
    h += real("FOCALLEN", FocalInches);
    h += fixture::Card("DRIFTSCN= '+Y'");
    h += real("SHIFTIME", spl);
    h += real("DECLINAT", dec);
    h += real("RIGHTACE", ra);
    h += fixture::Card("CTYPE1  = 'RA---CAR'");
    h += fixture::Card("CTYPE2  = 'DEC--CAR'");
    h += real("CRVAL1", ra);
    h += real("CRVAL2", dec);
    h += real("CRPIX1", W * 0.5L);
    h += real("CRPIX2", H * 0.5L);
    h += real("CDELT1", cdelt1);
    h += real("CDELT2", cdelt2);
    h += real("CROTA1", 90);
    h += real("CROTA2", 90);
    h += real("EQUINOX", 2000);
    h += fixture::Card("KINDIMG = 'DriftScan'");
    h += fixture::Card("END");
    h.resize(5760, ' ');
    std::vector<uint16_t> px = fixture::Pattern(W, H);
    for (uint16_t v : px) {
        const uint16_t s = static_cast<uint16_t>(v - 32768);
        h += static_cast<char>(s >> 8);
        h += static_cast<char>(s & 0xFF);
    }
    h.resize((h.size() + 2879) / 2880 * 2880, '\0');
    const std::string source = dir.file("earlier.fits");
    kt::WriteFile(source, h);

    TBildN image;
    fixture::Open(image, source);
    EXPECT_EQ(image.FileInfo.GetRightAscension(), 100);
    EXPECT_EQ(image.FileInfo.GetDeclination(), 45);
    EXPECT_NEAR(image.FileInfo.GetSecondsPerLine(), static_cast<double>(spl), 1e-12);

    ASSERT_EQ(image.WritePartOfImage(101, 777, dir.file("part.fit")), 0);
    ASSERT_EQ(image.WritePartOfImageRect(TRect(17, 230, 251, 1100), dir.file("slice.fits")), 0);
    TCalibrationLines lines;
    dialogs.inputAnswers = {"0"};
    ASSERT_EQ(image.CreateDarkLine(dir.file("dark.st7"), lines), 0);
    ASSERT_EQ(image.DarkLineCorrect(dir.file("calibrated.fts"), lines, 0), 0);

    std::vector<Point> points;
    for (const char* name : {"part.fit", "slice.fits", "calibrated.fts"}) {
        AddProgramSky(dir.file(name), points);
        kt::ExpectFitsVerified(dir.file(name));
    }
    ExpectAstropyAgrees(dir, points);
}

} // namespace
