// Every derived file we write, read by tools nobody here wrote: SBIG files by
// netpbm's sbigtopgm, FITS files by fitsverify and astropy. The expected
// pixels are computed here from the source (the enlargement by a numpy
// long double rendering of the weight table).
#include "files/BildN.h"
#include "files/BildNFixtures.h"

#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The tests let TBildN write cut-outs, averaged lines, calibrated images and enlargements, and
// compare what outside programs read back with pixels worked out here. ExpectSbig goes through a
// PGM conversion held in Pgm, ExpectFits through fitsverify and an astropy script. The fixture
// writes one small scan with known pixels and opens it before each test, so px serves both as the
// source and as the basis of the expected values.
struct Pgm {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
};

// "P5", width, height, maxval, one whitespace byte, big-endian samples.
Pgm SbigToPgm(const std::string& file)
{
    std::string b, err;
    EXPECT_EQ(kt::RunTool("/usr/bin/sbigtopgm", {file}, &b, &err), 0) << file << err;
    Pgm p;
    size_t pos = 0;
    // Skips leading whitespace and stops on the whitespace after the word without consuming it. It
    // moves the shared pos, so the header fields must be asked for in file order.
    auto token = [&]() {
        while (pos < b.size() && isspace(static_cast<unsigned char>(b[pos])))
            ++pos;
        const size_t start = pos;
        while (pos < b.size() && !isspace(static_cast<unsigned char>(b[pos])))
            ++pos;
        return b.substr(start, pos - start);
    };
    // Without the magic the result stays 0 by 0 and empty, so the caller's comparisons fail and
    // std::stoi never sees an empty word.
    if (token() != "P5")
        return p;
    p.width = std::stoi(token());
    p.height = std::stoi(token());
    token();
    // Exactly one byte is skipped here: a further whitespace skip would swallow a first sample
    // whose high byte happens to be 0x0A or 0x20.
    ++pos;
    // The casts to unsigned char keep bytes from 0x80 up from being sign-extended: 0x80 0x00 has
    // to give 32768.
    for (; pos + 1 < b.size(); pos += 2)
        p.pixels.push_back(
            static_cast<uint16_t>(static_cast<unsigned char>(b[pos]) << 8 | static_cast<unsigned char>(b[pos + 1])));
    return p;
}

void ExpectSbig(const std::string& file, int width, int height, const std::vector<uint16_t>& pixels)
{
    SCOPED_TRACE(file);
    const Pgm p = SbigToPgm(file);
    EXPECT_EQ(p.width, width);
    EXPECT_EQ(p.height, height);
    EXPECT_EQ(p.pixels, pixels);
}

// fitsverify's summary, then astropy's NAXIS1, NAXIS2 and pixels (BZERO applied).
const char* const AstropyPixels = R"PY(
import sys
from astropy.io import fits
with fits.open(sys.argv[1]) as h:
    h.verify('exception')
    d = h[0].data
    print(h[0].header['NAXIS1'], h[0].header['NAXIS2'], str(d.dtype))
    print(' '.join(str(int(x)) for x in d.ravel()))
)PY";

void ExpectFits(const std::string& file, int width, int height, const std::vector<uint16_t>& pixels)
{
    SCOPED_TRACE(file);
    std::string out, err;
    const int rc = kt::RunTool("/usr/bin/fitsverify", {file}, &out, &err);
    EXPECT_NE(out.find("**** Verification found 0 warning(s) and 0 error(s). ****"), std::string::npos) << out << err;
    EXPECT_EQ(rc, 0);
    // FITS has no unsigned 16-bit type of its own; astropy reports uint16 when signed data carry a
    // BZERO of 32768, so the type name checks that header entry as well.
    std::string expected = std::to_string(width) + " " + std::to_string(height) + " uint16\n";
    for (size_t i = 0; i < pixels.size(); ++i)
        expected += (i ? " " : "") + std::to_string(pixels[i]);
    EXPECT_EQ(kt::RunPython(AstropyPixels, {file}), expected + "\n");
}

// The enlargement written out independently: numpy long double, the weights
// as the decimals of the table, a zero row above the first row and the last
// row as its own lower neighbour.
const char* const Enlarge = R"PY(
import sys
import numpy as np
w, h = int(sys.argv[2]), int(sys.argv[3])
src = np.fromfile(sys.argv[1], dtype='<u2').reshape(h, w).astype(np.longdouble)
k18, k22, k36, k66, k33 = [np.longdouble(float(x)) for x in
                           ('0.18084', '0.22874', '0.36168', '0.666666666667', '0.3333333333')]
out = np.zeros((3 * h, 3 * w), dtype=np.uint32)
t = lambda v: int(np.trunc(v))
for r in range(h):
    U = np.zeros(w, dtype=np.longdouble) if r == 0 else src[r - 1]
    M = src[r]
    L = src[r + 1] if r + 1 < h else src[r]
    for c in range(w):
        cl, cr = max(c - 1, 0), min(c + 1, w - 1)
        out[3*r, 3*c] = t(k18*U[cl] + k22*U[c] + k22*M[cl] + k36*M[c])
        out[3*r, 3*c+1] = t(k66*M[c] + k33*U[c])
        out[3*r, 3*c+2] = t(k18*U[cr] + k22*U[c] + k22*M[cr] + k36*M[c])
        out[3*r+1, 3*c] = int(M[0]) if c == 0 else t(k33*M[cl] + k66*M[c])
        out[3*r+1, 3*c+1] = int(M[c])
        out[3*r+1, 3*c+2] = t(k33*M[cr] + k66*M[c])
        out[3*r+2, 3*c] = t(k18*L[cl] + k22*L[c] + k22*M[cl] + k36*M[c])
        out[3*r+2, 3*c+1] = t(k66*M[c] + k33*L[c])
        out[3*r+2, 3*c+2] = t(k18*L[cr] + k22*L[c] + k22*M[cr] + k36*M[c])
print(' '.join(str(int(x)) for x in out.ravel()))
)PY";

// Width and height differ, so swapping them cannot go unnoticed. Members are destroyed in reverse
// order, which means image is gone before dir.
class DerivedFiles : public ::testing::Test {
protected:
    static constexpr int W = 37, H = 23;
    kp::ScopedScriptedDialogs dlg;
    kt::TempDir dir;
    std::vector<uint16_t> px = fixture::Pattern(W, H);
    TBildN image;

    void SetUp() override
    {
        // Both ends of the 16-bit range and its middle, where signed storage changes sign. They
        // must be set before the file is written, because px is also what the tests expect.
        px[0] = 0;
        px[1] = 65535;
        px[2] = 32768;
        fixture::WriteSbig(dir.file("scan.st7"), W, H, px, [](TFileInfo& fi) {
            fi.SetRampStart(4);
            fi.SetSecondsPerLine(0.25);
        });
        fixture::Open(image, dir.file("scan.st7"));
    }

    // Reverses the order of the rows and leaves the columns alone; right and bottom are exclusive.
    // For (1, 0, 36, 23) the first value is row 22, column 1, that is px[815].
    std::vector<uint16_t> Mirrored(int left, int top, int right, int bottom) const
    {
        std::vector<uint16_t> m;
        for (int r = bottom - 1; r >= top; --r)
            for (int c = left; c < right; ++c)
                m.push_back(px[r * W + c]);
        return m;
    }
};

TEST_F(DerivedFiles, PartsAndRectangles)
{
    // The arguments are first row and row count: 5 and 13 cover rows 5 to 17, hence the exclusive
    // 18 in the expected cut-out.
    ASSERT_EQ(image.WritePartOfImage(5, 13, dir.file("part.st7")), 0);
    ExpectSbig(dir.file("part.st7"), W, 13, fixture::Sub(px, W, 0, 5, W, 18));
    ASSERT_EQ(image.WritePartOfImage(0, H, dir.file("part.fit")), 0);
    ExpectFits(dir.file("part.fit"), W, H, px);

    ASSERT_EQ(image.WritePartOfImageRect(TRect(3, 2, 30, 20), dir.file("rect.st7")), 0);
    ExpectSbig(dir.file("rect.st7"), 27, 18, fixture::Sub(px, W, 3, 2, 30, 20));
    // The same rectangle with its corners swapped must give the same 27 by 18 pixels.
    ASSERT_EQ(image.WritePartOfImageRect(TRect(30, 20, 3, 2), dir.file("rect.FITS")), 0);
    ExpectFits(dir.file("rect.FITS"), 27, 18, fixture::Sub(px, W, 3, 2, 30, 20));

    // The flag stays set on image for the writes that follow; the cut from part.fit below uses a
    // TBildN of its own and expects rows in plain order.
    image.MirroredFlag = 1;
    ASSERT_EQ(image.WritePartOfImageRect(TRect(1, 0, 36, 23), dir.file("mirror.st7")), 0);
    ExpectSbig(dir.file("mirror.st7"), 35, 23, Mirrored(1, 0, 36, 23));
    ASSERT_EQ(image.WritePartOfImageRect(TRect(1, 0, 36, 23), dir.file("mirror.fts")), 0);
    ExpectFits(dir.file("mirror.fts"), 35, 23, Mirrored(1, 0, 36, 23));

    // A FITS source cut again, into both kinds.
    TBildN fits;
    fixture::Open(fits, dir.file("part.fit"));
    ASSERT_EQ(fits.WritePartOfImageRect(TRect(2, 3, 9, 11), dir.file("again.st7")), 0);
    ExpectSbig(dir.file("again.st7"), 7, 8, fixture::Sub(px, W, 2, 3, 9, 11));
    ASSERT_EQ(fits.WritePartOfImage(3, 8, dir.file("again.fit")), 0);
    ExpectFits(dir.file("again.fit"), W, 8, fixture::Sub(px, W, 0, 3, W, 11));
}

TEST_F(DerivedFiles, LinesAndCalibratedImages)
{
    TCalibrationLines lines;
    // One answer for each of the two lines created below; the expected averages start at row 4
    // accordingly.
    dlg.inputAnswers = {"4", "4"};
    ASSERT_EQ(image.CreateDarkLine(dir.file("dark.st7"), lines), 0);
    ASSERT_EQ(image.CreateFlatLine(dir.file("flat.fit"), lines), 0);
    std::vector<uint16_t> dark(W), flat(W);
    for (int c = 0; c < W; ++c) {
        uint64_t sum = 0;
        for (int r = 4; r < H; ++r)
            sum += px[r * W + c];
        // Rows 4 to 22 are 19 rows, and the integer division drops the fraction.
        dark[c] = static_cast<uint16_t>(sum / (H - 4));
    }
    flat = dark;
    ExpectSbig(dir.file("dark.st7"), W, 1, dark);
    ExpectFits(dir.file("flat.fit"), W, 1, flat);

    // A line of its own for the flat: columns of 100 .. 460.
    for (int c = 0; c < W; ++c)
        lines.FlatLine[c] = static_cast<uint16_t>(100 + 10 * c);
    long double sum = 0;
    for (int c = 0; c < W; ++c)
        sum += lines.FlatLine[c];
    // The flat values 100 to 460 average 280, so column 4 with 140 is doubled and column 18 with
    // 280 is left as it is.
    const long double mean = sum / W;
    std::vector<uint16_t> want(px);
    // Rows 0 to 4 keep their source values through the copy in want, although row 4 does count in
    // the averages above.
    for (int r = 5; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            // A pixel below the dark value becomes 0 instead of going negative.
            long double v = px[r * W + c] > dark[c] ? px[r * W + c] - dark[c] : 0;
            v = mean / lines.FlatLine[c] * v;
            // The limit comes before the conversion, since converting a floating value outside the
            // integer's range is undefined. In column 4, 700 above dark gives 1400, while 40000
            // gives 80000 and ends as 65535.
            want[r * W + c] = static_cast<uint16_t>(static_cast<uint32_t>(v > 65535 ? 65535 : v));
        }
    }
    ASSERT_EQ(image.DarkFlatLineCorrect(dir.file("cal.st7"), lines, 0, 1), 0);
    ExpectSbig(dir.file("cal.st7"), W, H, want);
    ASSERT_EQ(image.DarkFlatLineCorrect(dir.file("cal.fit"), lines, 0, 1), 0);
    ExpectFits(dir.file("cal.fit"), W, H, want);

    // The batch's way: the file itself, its header kept.
    ASSERT_EQ(image.DarkFlatLineCorrect(dir.file("scan.st7"), lines, 0, 0), 0);
    ExpectSbig(dir.file("scan.st7"), W, H, want);
}

TEST_F(DerivedFiles, Enlargements)
{
    // Raw little-endian samples without a header, as the script's '<u2' expects.
    kt::WriteFile(dir.file("raw.u16"), fixture::LittleEndian(px));
    std::vector<uint16_t> want;
    // The four corner weights add up to 1, so an even area keeps its value. The top output row is
    // darker because the row above counts as zero: for an even 1000 its corners get 0.22874 +
    // 0.36168 of it, truncated to 590.
    std::string text = kt::RunPython(Enlarge, {dir.file("raw.u16"), std::to_string(W), std::to_string(H)});
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = text.find_first_of(" \n", pos);
        want.push_back(static_cast<uint16_t>(std::stoul(text.substr(pos, end - pos))));
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    // 9 * 37 * 23 is 7659 values; a short or broken script output stops the test here, before any
    // file is compared.
    ASSERT_EQ(want.size(), 9u * W * H);
    ASSERT_EQ(image.Enlarge3times(dir.file("big.st7")), 0);
    ExpectSbig(dir.file("big.st7"), 3 * W, 3 * H, want);
    ASSERT_EQ(image.Enlarge3times(dir.file("big.fit")), 0);
    ExpectFits(dir.file("big.fit"), 3 * W, 3 * H, want);
}

} // namespace
