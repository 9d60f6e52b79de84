// Images of another program, written by astropy with the world coordinates
// of a plate solution (gnomonic, north up or turned, a CD matrix, polynomial
// distortion; a plate carree north up): the image window's sky read-out at
// the corners and the centre must be astropy's within 1", its catalogue
// predictions (sky to pixel) astropy's pixel, and the header's centre
// astropy's centre. Coordinates the
// program cannot use give no sky position and a message saying why.
#include "astrometry/OneStar.h"
#include "files/BildN.h"
#include "files/BildNFixtures.h"
#include "files/FileInfo.h"
#include "files/FitsWcs.h"
#include "frame/CursorLogic.h"
#include "frame/FormBildausschnitt.h"

#include "frame/FrameTestSupport.h"
#include "support/TestSupport.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes the files into argv[1]; prints "name x y ra dec" for the corners
// and the centre of each file with sky coordinates.
const char* const Writer = R"PY(
import sys, warnings
import numpy as np
from astropy.io import fits
from astropy.wcs import WCS
warnings.simplefilter('ignore')
W, H = 2000, 1500
s = 1.2 / 3600
def rotated(deg):
    c, n = np.cos(np.radians(deg)), np.sin(np.radians(deg))
    return [[c, -n], [n, c]]
def header(kind, crval, crpix, cards):
    h = fits.Header()
    h['CTYPE1'], h['CTYPE2'] = kind
    h['CRVAL1'], h['CRVAL2'] = crval
    h['CRPIX1'], h['CRPIX2'] = crpix
    for k, v in cards:
        h[k] = v
    h['RADESYS'] = 'ICRS'
    h['DATE-OBS'] = '2026-03-01T22:10:00'
    h['OBJECT'] = 'field'
    return h
pc = rotated(35)
cd = np.array(rotated(-120)) @ np.diag([-s, s])
files = {
    'north': header(('RA---TAN', 'DEC--TAN'), (150.355, 20.167), (1000.5, 750.5),
                    [('CDELT1', -s), ('CDELT2', s)]),
    'turned': header(('RA---TAN', 'DEC--TAN'), (150.355, 20.167), (412.0, 1203.0),
                     [('CDELT1', -s), ('CDELT2', s), ('PC1_1', pc[0][0]), ('PC1_2', pc[0][1]),
                      ('PC2_1', pc[1][0]), ('PC2_2', pc[1][1])]),
    'cd': header(('RA---TAN', 'DEC--TAN'), (359.95, -62.5), (1300.0, 200.0),
                 [('CD1_1', cd[0][0]), ('CD1_2', cd[0][1]), ('CD2_1', cd[1][0]), ('CD2_2', cd[1][1])]),
    'sip': header(('RA---TAN-SIP', 'DEC--TAN-SIP'), (150.355, 20.167), (1000.5, 750.5),
                  [('CD1_1', -s), ('CD1_2', 0.0), ('CD2_1', 0.0), ('CD2_2', s), ('A_ORDER', 2), ('B_ORDER', 2),
                   ('A_2_0', 2e-5), ('A_0_2', -1e-5), ('B_1_1', 1.5e-5), ('B_2_0', 4e-6)]),
    'galactic': header(('GLON-TAN', 'GLAT-TAN'), (210.0, 50.0), (1000.5, 750.5),
                       [('CDELT1', -s), ('CDELT2', s)]),
}
# A plate carree as astropy writes it: no matrix and no rotation, east left.
car = WCS(naxis=2)
car.wcs.ctype = ['RA---CAR', 'DEC--CAR']
car.wcs.crval, car.wcs.crpix, car.wcs.cdelt = [150.355, 20.167], [1000.5, 750.5], [-s, s]
car.wcs.radesys, car.wcs.dateobs = 'ICRS', '2026-03-01T22:10:00'
files['car'] = car.to_header()
files['car']['OBJECT'] = 'field'
for name, h in files.items():
    fits.PrimaryHDU(np.zeros((H, W), dtype=np.int16), h).writeto(sys.argv[1] + '/' + name + '.fits')
    if name == 'galactic':
        continue
    w = WCS(fits.getheader(sys.argv[1] + '/' + name + '.fits'))
    for x, y in [(0, 0), (W - 1, 0), (0, H - 1), (W - 1, H - 1), (W * 0.5, H * 0.5)]:
        ra, dec = w.all_pix2world([[x, y]], 0)[0]
        print(name, repr(float(x)), repr(float(y)), repr(float(ra)), repr(float(dec)))
)PY";

struct Probe {
    double x, y, ra, dec;
};

std::map<std::string, std::vector<Probe>> WriteFiles(const kt::TempDir& dir)
{
    std::map<std::string, std::vector<Probe>> probes;
    std::istringstream out(kt::RunPython(Writer, {dir.path()}));
    std::string name;
    Probe p{};
    while (out >> name >> p.x >> p.y >> p.ra >> p.dec)
        probes[name].push_back(p);
    return probes;
}

// What the window said on opening, the note of the fixture's missing history
// file left out; nothing was asked.
std::vector<std::string> SaidOnOpening(const ft::FrameFixture& f)
{
    std::vector<std::string> said;
    for (const std::string& m : f.dialogs.Messages())
        if (m.rfind(" Can not open ", 0) != 0 || m.find("history.ini") == std::string::npos)
            said.push_back(m);
    for (const kp::DialogCall& c : f.dialogs.calls)
        EXPECT_NE(c.kind, kp::DialogCall::Input);
    return said;
}

// The difference of two right ascensions in degrees, across 0/360.
double RaDiff(double a, double b)
{
    return std::remainder(a - b, 360.0);
}

TEST(ForeignWcs, ReadOutAndPredictionsAreAstropys)
{
    kt::TempDir dir;
    const auto probes = WriteFiles(dir);
    ASSERT_EQ(probes.size(), 5u);
    const double arcsec = 1.0 / 3600;
    for (const auto& [name, points] : probes) {
        ft::FrameFixture f;
        f.Open({dir.file(name + ".fits")});
        ASSERT_EQ(f.Windows().size(), 1u) << name;
        TFormBildausschnitt& w = *f.Windows()[0];
        // No focal length question and no message: the file's own
        // coordinates serve.
        EXPECT_EQ(SaidOnOpening(f), std::vector<std::string>{}) << name;
        for (const Probe& p : points) {
            const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
            const double cosDec = std::cos(p.dec * M_PI / 180);
            w.GotoLine(y > 200 ? y - 200 : 0);
            w.Label15->clear();
            w.Image1MouseMove(Qt::NoButton, x, y - w.Bild->FirstLine);
            ASSERT_FALSE(w.Label15->text().isEmpty()) << name << " " << x << ", " << y;
            EXPECT_NEAR(RaDiff(w.Label15->text().toDouble(), p.ra) * cosDec, 0, arcsec)
                << name << " " << x << ", " << y;
            EXPECT_NEAR(w.Label16->text().toDouble(), p.dec, arcsec) << name << " " << x << ", " << y;

            long double px = 0, py = 0;
            // The file's coordinates are J2000 whatever its date: a catalogue
            // star is not carried to the date before them.
            ASSERT_EQ(CatalogueSkyToPixel(*w.OneStar, ScanEquator(w.Bild->FileInfo), p.ra, p.dec, px, py), 1) << name;
            EXPECT_NEAR(static_cast<double>(px), p.x, 0.01) << name;
            EXPECT_NEAR(static_cast<double>(py), p.y, 0.01) << name;
        }
        const Probe& centre = points.back();
        const TFileInfo& info = w.Bild->FileInfo;
        EXPECT_NEAR(RaDiff(info.GetRightAscension(), centre.ra) * std::cos(centre.dec * M_PI / 180), 0, arcsec) << name;
        EXPECT_NEAR(info.GetDeclination(), centre.dec, arcsec) << name;
    }
}

TEST(ForeignWcs, CoordinatesOfAnotherFrameGiveNoPositionAndSayWhy)
{
    kt::TempDir dir;
    WriteFiles(dir);
    ft::FrameFixture f;
    f.Open({dir.file("galactic.fits")});
    ASSERT_EQ(f.Windows().size(), 1u);
    TFormBildausschnitt& w = *f.Windows()[0];
    EXPECT_EQ(SaidOnOpening(f), std::vector<std::string>{NoSkyPositionText("no right ascension and declination")});
    w.Image1MouseMove(Qt::NoButton, 100, 100);
    EXPECT_EQ(w.Label15->text().trimmed(), "");
    EXPECT_EQ(w.Label16->text().trimmed(), "");
    long double x = 0, y = 0;
    EXPECT_EQ(w.OneStar->SkyToPixel(x, y, 150, 20), -1);
}

// For each "part left top" argument: the largest distance in arc seconds
// between astropy's sky of a part's pixels and of the same pixels of the
// source; "none" for a part without celestial coordinates.
const char* const PartSky = R"PY(
import sys, warnings
import numpy as np
from astropy.io import fits
from astropy.wcs import WCS
warnings.simplefilter('ignore')
source = WCS(fits.getheader(sys.argv[1]))
for arg in sys.argv[2:]:
    path, left, top = arg.split(',')
    h = fits.getheader(path)
    w = WCS(h)
    if not w.has_celestial:
        print('none')
        continue
    px = np.array([[x, y] for x in (0, h['NAXIS1'] - 1) for y in (0, h['NAXIS2'] - 1)], dtype=float)
    a = w.all_pix2world(px, 0)
    b = source.all_pix2world(px + [float(left), float(top)], 0)
    dra = ((a[:, 0] - b[:, 0] + 180) % 360 - 180) * np.cos(np.radians(b[:, 1]))
    print(float(np.max(np.hypot(dra, a[:, 1] - b[:, 1]))) * 3600)
)PY";

// Parts keep the sky of their pixels; reversed and enlarged copies carry no
// solution that no longer fits them. The window model of a part is astropy's.
TEST(ForeignWcs, DerivedFilesKeepTheSkyOfTheirPixelsOrCarryNone)
{
    kt::TempDir dir;
    WriteFiles(dir);
    kp::ScopedScriptedDialogs dialogs;
    TBildN image;
    fixture::Open(image, dir.file("turned.fits"));
    ASSERT_EQ(image.WritePartOfImageRect(TRect(300, 250, 1700, 1400), dir.file("rect.fits")), 0);
    ASSERT_EQ(image.WritePartOfImage(600, 500, dir.file("rows.fits")), 0);
    ASSERT_EQ(image.Enlarge3times(dir.file("big.fits")), 0);
    image.MirroredFlag = 1;
    ASSERT_EQ(image.WritePartOfImageRect(TRect(300, 250, 1700, 1400), dir.file("mirrored.fits")), 0);

    const std::string out = kt::RunPython(PartSky, {dir.file("turned.fits"), dir.file("rect.fits") + ",300,250",
                                                    dir.file("rows.fits") + ",0,600", dir.file("big.fits") + ",0,0",
                                                    dir.file("mirrored.fits") + ",300,250"});
    std::istringstream lines(out);
    std::string rect, rows, big, mirrored;
    lines >> rect >> rows >> big >> mirrored;
    EXPECT_LT(std::stod(rect), 0.01) << out;
    EXPECT_LT(std::stod(rows), 0.01) << out;
    EXPECT_EQ(big, "none");
    EXPECT_EQ(mirrored, "none");

    // The part's centre in its header and its window model are the source's.
    TFileInfo part;
    ASSERT_EQ(part.ReadFileInfo(dir.file("rect.fits")), 0);
    TOneStar star;
    InitOneStarFromHeader(star, part);
    long double ra = 0, dec = 0, sra = 0, sdec = 0;
    ASSERT_EQ(star.PixelToSky(100, 200, ra, dec), 1);
    ASSERT_TRUE(image.FileInfo.ForeignSkyAt(400, 450, sra, sdec));
    EXPECT_NEAR(static_cast<double>(ra), static_cast<double>(sra), 1e-7);
    EXPECT_NEAR(static_cast<double>(dec), static_cast<double>(sdec), 1e-7);
    ASSERT_TRUE(image.FileInfo.ForeignSkyAt(1000, 825, sra, sdec));
    EXPECT_NEAR(part.GetRightAscension(), static_cast<double>(sra), 1e-7);
    EXPECT_NEAR(part.GetDeclination(), static_cast<double>(sdec), 1e-7);
}

} // namespace
