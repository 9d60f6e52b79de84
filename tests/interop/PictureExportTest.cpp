// Exported pictures read by Pillow: the BMP as an 8-bit palette picture with
// the expected indices, the JPEG as a baseline RGB picture at the quality
// asked for. The source of the FITS case is written by astropy, and the
// expected indices are computed in numpy from astropy's pixels.
#include "files/BildN.h"
#include "files/Palette.h"
#include "frame/PictureExportLogic.h"

#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pillow's view of a picture file: "mode w h progressive q00" and, for a
// palette picture, a check that its indices and palette are the expected ones.
const char* const PillowScript = R"(
import sys
from PIL import Image
img = Image.open(sys.argv[1])
img.load()
out = [img.format, img.mode, str(img.width), str(img.height)]
if img.format == 'JPEG':
    out.append('progressive' if img.info.get('progressive') or img.info.get('progression') else 'baseline')
    out.append(str(img.quantization[0][0]))
    px = img.getdata()
    spread = max(max(p) - min(p) for p in px)
    want = open(sys.argv[2], 'rb').read()
    grey = open(sys.argv[3], 'rb').read()
    err = max(abs(px[i][0] - grey[want[i]]) for i in range(len(want)))
    out.append('spread%d' % spread)
    out.append('err%d' % (0 if err <= 12 else err))
else:
    want = open(sys.argv[2], 'rb').read()
    out.append('same' if bytes(img.getdata()) == want else 'differ')
    pal = img.getpalette()
    grey = open(sys.argv[3], 'rb').read()
    out.append('palette' if all(pal[3 * i] == grey[i] for i in range(250)) else 'badpalette')
print(' '.join(out))
)";

std::string Bytes(const std::vector<uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

std::string GreyBytes(const TPalette& p)
{
    std::string g;
    for (uint32_t c : p)
        g += static_cast<char>(c & 0xFF);
    return g;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
};

Picture Gradient(int w, int h)
{
    Picture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.pixels.push_back(ExportGreyIndex(x * 97 + y * 53, 100, 4000, true));
    return p;
}

TEST(PictureExportInterop, PillowReadsTheBmpAsPalettePicture)
{
    kt::TempDir dir;
    const TPalette palette = DefaultPalette();
    // 37 wide: every row needs padding to four bytes.
    const Picture p = Gradient(37, 21);
    const std::string bmp = dir.file("p.bmp");
    ASSERT_TRUE(WriteBmp8(bmp, p.pixels.data(), p.w, p.h, p.w, palette));
    kt::WriteFile(dir.file("want"), Bytes(p.pixels));
    kt::WriteFile(dir.file("grey"), GreyBytes(palette));
    EXPECT_EQ(kt::RunPython(PillowScript, {bmp, dir.file("want"), dir.file("grey")}), "BMP P 37 21 same palette\n");
}

TEST(PictureExportInterop, PillowReadsABaselineColourJpegAtTheQuality)
{
    kt::TempDir dir;
    const TPalette palette = DefaultPalette();
    const Picture p = Gradient(64, 48);
    kt::WriteFile(dir.file("want"), Bytes(p.pixels));
    kt::WriteFile(dir.file("grey"), GreyBytes(palette));
    // The first luminance quantiser is libjpeg's 16 scaled by the quality:
    // 90 gives 3; 1 (and 0, taken as 1) gives 800, limited to 255 in baseline.
    struct Row {
        int quality;
        const char* want;
    };
    const Row rows[] = {
        {90, "JPEG RGB 64 48 baseline 3 spread0 err0\n"},
        {100, "JPEG RGB 64 48 baseline 1 spread0 err0\n"},
        {0, "JPEG RGB 64 48 baseline 255 spread"},
        {1, "JPEG RGB 64 48 baseline 255 spread"},
    };
    for (const Row& r : rows) {
        const std::string jpg = dir.file("q" + std::to_string(r.quality) + ".jpg");
        std::string error;
        ASSERT_TRUE(WriteJpeg(jpg, p.pixels, p.w, p.h, palette, r.quality, error)) << error;
        const std::string got = kt::RunPython(PillowScript, {jpg, dir.file("want"), dir.file("grey")});
        EXPECT_EQ(got.substr(0, std::string(r.want).size()), r.want) << r.quality;
    }
}

TEST(PictureExportInterop, FitsPartExportMatchesNumpyMappingOfAstropyPixels)
{
    kt::TempDir dir;
    kp::ScopedScriptedDialogs dialogs;
    const std::string fits = dir.file("src.fit");
    // Unsigned 16-bit through BZERO 32768, values across the whole range.
    kt::RunPython(R"(
import sys, numpy as np
from astropy.io import fits
y, x = np.mgrid[0:50, 0:70]
data = ((x * 911 + y * 1237) % 65536).astype(np.uint16)
fits.PrimaryHDU(data).writeto(sys.argv[1], overwrite=True)
)",
                  {fits});
    TBildN bild;
    ASSERT_EQ(bild.FileInfo.ReadFileInfo(fits), 0);
    const TRect part(7, 4, 61, 45);
    const TExportLut lut(3000, 20000, false);
    std::vector<uint8_t> picture;
    ASSERT_EQ(ReadExportPicture(bild, part, lut, picture), TExportRead::Ok);
    const std::string bmp = dir.file("part.bmp");
    ASSERT_TRUE(WriteBmp8(bmp, picture.data(), part.Width(), part.Height(), part.Width(), DefaultPalette()));
    const std::string got = kt::RunPython(R"(
import sys, numpy as np
from astropy.io import fits
from PIL import Image
data = fits.getdata(sys.argv[1]).astype(np.float64)[4:45, 7:61]
q = np.trunc((data - 3000) / (20000 * 0.00401606425702811245))
want = (249 - np.clip(q, 0, 249)).astype(np.uint8)
img = np.asarray(Image.open(sys.argv[2]))
print(img.shape, int((img != want).sum()))
)",
                                          {fits, bmp});
    EXPECT_EQ(got, "(41, 54) 0\n");
}

} // namespace
