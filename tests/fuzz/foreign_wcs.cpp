// Another program's world coordinates from header cards: the input's bytes
// are cards after the mandatory ones of a small 16-bit image (its size from
// the first two bytes). The header is read as a file, its sky read out, the
// window's one-star model set from it, and a part of the image written. A
// sky position lies in 0..360 and -90..90, and the written part shows the
// sky of the image's pixels at its own, shifted pixels.
#include "astrometry/OneStar.h"
#include "files/BildN.h"
#include "files/FitsWcs.h"

#include "platform/ScriptedDialogs.h"

#include "synthetic/CatalogueFixtures.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#ifdef KESTRAVA_FUZZ_SEEDS
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    const std::vector<std::vector<std::string>> seeds = {
        {"CTYPE1  = 'RA---TAN'", "CTYPE2  = 'DEC--TAN'", "CRVAL1  = 150.0", "CRVAL2  = 20.0", "CRPIX1  = 10.0",
         "CRPIX2  = 8.0", "CDELT1  = -0.0003", "CDELT2  = 0.0003", "DATE-OBS= '2002-07-30T21:15:00'"},
        {"CTYPE1  = 'RA---TAN-SIP'", "CTYPE2  = 'DEC--TAN-SIP'", "CRVAL1  = 359.99", "CRVAL2  = -89.9",
         "CRPIX1  = 3.5", "CRPIX2  = 4.5", "CD1_1   = -2.0E-4", "CD1_2   = 1.0E-5", "CD2_1   = 1.0E-5",
         "CD2_2   = 2.0E-4", "A_ORDER = 2", "A_2_0   = 1.0E-6", "B_ORDER = 2", "B_0_2   = -1.0E-6",
         "EQUINOX = 2000.0", "RADESYS = 'FK5'"},
        {"CTYPE1  = 'RA---CAR'", "CTYPE2  = 'DEC--CAR'", "CRVAL1  = 100.0", "CRVAL2  = 60.0", "CDELT1  = 0.0041",
         "CDELT2  = -0.0002", "PC1_1   = 0.0", "PC1_2   = 1.0", "PC2_1   = 1.0", "PC2_2   = 0.0"},
        {"CTYPE1  = 'RA---ZEA'", "CTYPE2  = 'DEC--ZEA'", "CRVAL1  = 10.0", "CRVAL2  = 45.0", "CDELT1  = -0.01",
         "CDELT2  = 0.01", "CROTA2  = 30.0", "LONPOLE = 180.0", "PV2_1   = 0.5"},
        {"CTYPE1  = 'DEC--TAN'", "CTYPE2  = 'RA---TAN'", "CRVAL1  = -30.0", "CRVAL2  = 200.0",
         "CD1_1   = 0.0", "CD1_2   = 0.001", "CD2_1   = 0.001", "CD2_2   = 0.0", "RADESYS = 'ICRS'"},
    };
    int k = 0;
    for (const auto& cards : seeds) {
        std::string bytes = {static_cast<char>(20), static_cast<char>(16)};
        for (const std::string& c : cards)
            bytes += kf::CardText(c);
        kf::WriteBytes(dir + "/seed" + std::to_string(k++), bytes);
    }
    return 0;
}
#else

namespace {

std::string Number(const char* key, int v) { return kf::Card(key, std::to_string(v)); }

// The image file: the input's cards between the mandatory ones and END, then
// width x height zero pixels.
std::string ImageFile(int width, int height, const std::string& cards)
{
    std::string h = kf::CardText("SIMPLE  =                    T") + kf::CardText("BITPIX  =                   16") +
                    Number("NAXIS", 2) + Number("NAXIS1", width) + Number("NAXIS2", height) + cards;
    h.resize((h.size() + 79) / 80 * 80, ' ');
    h += kf::CardText("END");
    kf::PadBlock(h, ' ');
    std::string data(static_cast<size_t>(width) * height * 2, '\0');
    kf::PadBlock(data, '\0');
    return h + data;
}

bool Finite(long double a, long double b)
{
    return std::isfinite(a) && std::isfinite(b);
}

bool OnTheSky(long double ra, long double dec)
{
    return Finite(ra, dec) && ra >= 0 && ra <= 360 && dec >= -90 && dec <= 90;
}

// The same sky position to a millionth of a degree (right ascension modulo 360).
bool Near(long double ra1, long double dec1, long double ra2, long double dec2)
{
    long double dra = std::fabs(ra1 - ra2);
    dra = std::fmin(dra, 360 - dra) * std::cos(dec1 * M_PI / 180);
    return std::fabs(dra) < 1e-6L && std::fabs(dec1 - dec2) < 1e-6L;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static kp::ScopedScriptedDialogs* quiet = new kp::ScopedScriptedDialogs;
    static const std::string dir = kf::FuzzFolder("fuzz-wcs") + "/";
    if (size < 2)
        return 0;
    quiet->Reset();
    const int width = 1 + data[0] % 64, height = 1 + data[1] % 64;
    const std::string image = dir + "scan.fit";
    kf::WriteBytes(image, ImageFile(width, height, std::string(reinterpret_cast<const char*>(data) + 2, size - 2)));

    // One image object for all inputs, as a window keeps its own: a new one
    // fills a band of a million pixels first.
    static TBildN& b = *new TBildN;
    b.NegativesNotedFor.clear();
    if (b.FileInfo.ReadFileInfo(image) != 0)
        return 0;
    const TFileInfo& fi = b.FileInfo;
    const int w = fi.GetWidth(), h = fi.GetHeight();
    const long double points[][2] = {{0, 0}, {w - 1.0L, h - 1.0L}, {w * 0.5L, h * 0.5L}, {-3.5L, h + 7.25L}};

    const TFitsWcs wcs(fi.FitsHeader->KeyValues, w, h);
    for (const auto& p : points) {
        long double ra = -1, dec = -1;
        if (wcs.PixelToSky(p[0], p[1], ra, dec)) {
            if (!OnTheSky(ra, dec))
                __builtin_trap();
            long double x = 0, y = 0;
            if (wcs.SkyToPixel(x, y, ra, dec) && !Finite(x, y))
                __builtin_trap();
        }
        long double ra2 = -1, dec2 = -1;
        if (fi.ForeignSkyAt(p[0], p[1], ra2, dec2) && !OnTheSky(ra2, dec2))
            __builtin_trap();
    }

    // The image window's model and the read-out of its cursor.
    TOneStar star;
    InitOneStarFromHeader(star, fi);
    const TEquatorOfDate date = ScanEquator(fi);
    for (const auto& p : points) {
        long double ra = 0, dec = 0, x = 0, y = 0;
        if (CataloguePixelToSky(star, date, p[0], p[1], ra, dec) == 1) {
            if (!Finite(ra, dec))
                __builtin_trap();
            CatalogueSkyToPixel(star, date, ra, dec, x, y);
        }
        star.PixelToSky(p[0], p[1], ra, dec);
    }

    // A part of the image keeps the sky of its pixels.
    if (w < 2 || h < 2 || size < 4)
        return 0;
    const int left = data[2] % (w - 1), top = data[3] % (h - 1);
    const TRect part(left, top, left + 1 + (w - left - 1) / 2, top + 1 + (h - top - 1) / 2);
    const std::string partFile = dir + "part.fit";
    if (b.WritePartOfImageRect(part, partFile) != 0)
        return 0;
    TFileInfo written;
    if (written.ReadFileInfo(partFile) != 0 || written.GetWidth() != part.Width() ||
        written.GetHeight() != part.Height())
        __builtin_trap();
    if (!fi.HasForeignWcs() || !wcs.Valid())
        return 0;
    const TFitsWcs moved(written.FitsHeader->KeyValues, part.Width(), part.Height());
    long double ra1 = 0, dec1 = 0, ra2 = 0, dec2 = 0;
    if (wcs.PixelToSky(left + 0.5L, top + 0.5L, ra1, dec1) &&
        !(moved.PixelToSky(0.5L, 0.5L, ra2, dec2) && Near(ra1, dec1, ra2, dec2)))
        __builtin_trap();
    return 0;
}
#endif
