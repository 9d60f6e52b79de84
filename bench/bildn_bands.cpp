// Reading every band of a 4096 x 50,000 drift scan (400 MB, in the page
// cache) through TBildN, as the image window scrolls through it:
//  1) SBIG, against a pread of each band into a buffer of one band (target <= 1.2);
//  2) FITS, against cfitsio's fits_read_pix of the same rows, band by band
//     (target <= 1.0), and against the floor of a pread of each band and its
//     conversion to host values in a plain loop;
//  4) the peak resident memory of a process that reads every band (target
//     <= 64 MB), measured in a child process of its own.
#include "bildn_fixture.h"
#include "paired.h"

#include "files/BildN.h"
#include "platform/Process.h"

#include <fitsio.h>

#include <charconv>
#include <cstring>

namespace {

using namespace bildn_bench;

std::string g_sbig, g_fits;

int64_t ReadAllBands(TBildN& image)
{
    int64_t sum = 0;
    for (int first = 0; first < Height; first += BandRows) {
        image.FirstLine = first;
        const int status = image.ReadPixels(int64_t(first) * Width, int64_t(BandRows) * Width);
        if (status != TBildN::ReadOk) {
            std::fprintf(stderr, "%s\n", image.ReadFailureText(status).c_str());
            std::exit(1);
        }
        sum += image.Pixels[0];
    }
    return sum;
}

constexpr int Pairs = 15;

// The peer of the SBIG figure: the same bands, one pread each into a buffer of one band.
void PreadBands(std::vector<uint16_t>& band)
{
    kp::TFile f;
    if (!f.Open(g_sbig, kp::TFile::Mode::Read))
        std::exit(1);
    for (int first = 0; first < Height; first += BandRows) {
        const size_t bytes = size_t(std::min(BandRows, Height - first)) * Width * 2;
        if (!f.ReadExactAt(TFileInfo::SbigHeaderSize + int64_t(first) * Width * 2, band.data(), bytes))
            std::exit(1);
        benchmark::DoNotOptimize(band.data());
    }
}

// Big-endian values less BZERO into host values, in one plain loop. Built for
// AVX2 as well where the processor has it, as the band read's own kernel is
// chosen at run time: a floor in narrower vectors than ours is no floor.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void SwapToHost(uint16_t* __restrict v, size_t n)
{
    for (size_t k = 0; k < n; ++k)
        v[k] = static_cast<uint16_t>(__builtin_bswap16(v[k]) ^ 0x8000);
}

// The floor of the FITS figure: the same bands, one pread each, turned from
// big-endian values less BZERO into host values.
void PreadSwapBands(std::vector<uint16_t>& band)
{
    kp::TFile f;
    if (!f.Open(g_fits, kp::TFile::Mode::Read))
        std::exit(1);
    for (int first = 0; first < Height; first += BandRows) {
        const size_t n = size_t(std::min(BandRows, Height - first)) * Width;
        if (!f.ReadExactAt(2880 + int64_t(first) * Width * 2, band.data(), n * 2))
            std::exit(1);
        SwapToHost(band.data(), n);
        benchmark::DoNotOptimize(band.data());
    }
}

void CfitsioAll(std::vector<uint16_t>& band)
{
    fitsfile* f = nullptr;
    int status = 0;
    fits_open_file(&f, g_fits.c_str(), READONLY, &status);
    for (int first = 0; first < Height && status == 0; first += BandRows) {
        const int rows = std::min(BandRows, Height - first);
        long firstPixel[2] = {1, first + 1};
        fits_read_pix(f, TUSHORT, firstPixel, static_cast<LONGLONG>(rows) * Width, nullptr, band.data(), nullptr,
                      &status);
    }
    fits_close_file(f, &status);
    if (status != 0) {
        fits_report_error(stderr, status);
        std::exit(1);
    }
    benchmark::DoNotOptimize(band.data());
}

// The child of the memory figure: a TBildN as the image window holds one,
// reading every band of the file; prints its own peak resident set (VmHWM,
// which starts anew with the program, unlike ru_maxrss across a fork).
int RssChild(const std::string& path)
{
    TBildN image;
    if (image.FileInfo.ReadFileInfo(path) != 0) {
        std::fprintf(stderr, "cannot read the header of %s\n", path.c_str());
        return 1;
    }
    ReadAllBands(image);
    return PrintPeakMemory();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--rss-child") == 0)
        return RssChild(argv[2]);

    TempFolder tmp;
    g_sbig = tmp.File("scan.st7");
    g_fits = tmp.File("scan.fit");
    MakeSbig(g_sbig);
    MakeFits(g_fits);
    Warm(g_sbig);
    Warm(g_fits);

    paired::PrintLoad("before");
    bool met = true;
    std::vector<uint16_t> band(size_t(BandRows) * Width, 1);
    {
        // SBIG: every band through TBildN, against a pread of each band into a
        // buffer of one band (touched before), the access pattern of the window.
        TBildN image;
        image.FileInfo.ReadFileInfo(g_sbig);
        const paired::TFigure f = paired::Pairs(
            Pairs, [&] { benchmark::DoNotOptimize(ReadAllBands(image)); }, [&] { PreadBands(band); });
        met &= paired::Verdict("1) SBIG bands through TBildN / pread band by band", f, 1.2);
    }
    {
        // FITS: every band through TBildN, against cfitsio reading the same rows
        // band by band as unsigned 16-bit values, and against the floor.
        TBildN image;
        image.FileInfo.ReadFileInfo(g_fits);
        const paired::TFigure f = paired::Pairs(
            Pairs, [&] { benchmark::DoNotOptimize(ReadAllBands(image)); }, [&] { CfitsioAll(band); });
        met &= paired::Verdict("2) FITS bands through TBildN / cfitsio fits_read_pix", f, 1.0);
        const paired::TFigure floor = paired::Pairs(
            Pairs, [&] { benchmark::DoNotOptimize(ReadAllBands(image)); }, [&] { PreadSwapBands(band); });
        std::printf("2b) FITS bands through TBildN / pread and swap band by band: %s\n",
                    paired::Text(floor).c_str());
    }

    const double kib = bildn_bench::ChildPeakKiB(tmp, {"--rss-child", g_sbig});
    const double mb = kib / 1024.0;
    const bool rssMet = kib > 0 && mb <= 64.0;
    std::printf("4) peak resident memory reading every band of the 400 MB file: %.1f MB, ratio %.3f to 64 MB "
                "(target at most 1.00): %s\n",
                mb, mb / 64.0, rssMet ? "met" : "NOT met");
    paired::PrintLoad("after");
    return met && rssMet ? 0 : 1;
}
